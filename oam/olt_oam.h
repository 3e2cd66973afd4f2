/* The OAM stack: requests to each ONU's OAM channel with one request in flight per LLID,
 * retransmission, give-up and answer matching; the receive path for answers and event
 * notifications; the discovery requests (version negotiation, authentication, identity). */
#ifndef PON_OAM_OLT_OAM_H
#define PON_OAM_OLT_OAM_H

#include <semaphore.h>
#include <stdint.h>

#include "driver/epon_drv_onu_db.h"

#ifdef __cplusplus
extern "C" {
#endif

#define OAM_FRAME_MAX  1518
#define OAM_WINDOW     1
#define OAM_RETX_TICKS 10
#define OAM_TIMER_MS   150

/* Request statuses besides 0. */
#define OAM_STATUS_LOST    0xFC
#define OAM_STATUS_TIMEOUT 0xFF

#define OAM_ALARM_RESPONSE_TIMEOUT 0x06010601u

struct oam_send_msg {
    uint32_t pon;  /* within the chip */
    uint32_t llid; /* 0xFFFF: every ONU of the PON port */
    uint32_t len;
    uint8_t frame[OAM_FRAME_MAX];
};

/* Compared as one unit against the key of a received frame. */
struct __attribute__((packed)) oam_match_key {
    uint8_t code;
    uint8_t opcode; /* the answer's extended opcode */
    uint8_t branch;
    uint16_t leaf; /* host order */
};

struct oam_tx_entry {
    struct oam_tx_entry *next;
    struct oam_tx_entry *prev;
    uint32_t phy_unit;
    struct oam_send_msg msg;
    struct oam_match_key key;
    uint8_t ar; /* answer awaited */
    uint8_t tick;
    uint8_t tx_count;
    uint8_t max_tx;
};

typedef struct ONU_OAM_CLASS {
    struct oam_tx_entry *head;
    struct oam_tx_entry *tail;
    uint32_t in_flight;
    uint8_t status;
    uint16_t rx_len;
    uint8_t rx[OAM_FRAME_MAX];
} ONU_OAM_CLASS;

struct olt_oam_module {
    sem_t tx_lock;
    sem_t *sem_table; /* per unit: request mutex, response semaphore */
    uint32_t unit_num;
    ONU_OAM_CLASS **units;
    uint8_t window;
    uint8_t retx_ticks;
};
extern struct olt_oam_module olt_oam;

struct oam_mem_pool {
    struct oam_tx_entry *head;
    struct oam_tx_entry *tail;
    struct oam_tx_entry *block;
    struct oam_tx_entry *first;
    struct oam_tx_entry *end; /* just past the last entry */
    sem_t sem;
};
extern struct oam_mem_pool oam_mem_pool;

/* Debug selector of the "[OAM] llid(..)" lines and broadcast dumps. */
struct oam_debug_info {
    uint8_t enable;
    uint8_t dev;
    uint8_t pon;
    uint8_t llid; /* 0xFF every LLID of that PON */
    uint8_t console;
    uint8_t detail;
};

extern const uint8_t oam_group_addr[6];
extern const uint8_t oam_oui_ctc[3];
extern const uint8_t oam_oui_nscrtv[3];
extern const uint8_t oam_oui_gax[3];
extern const uint8_t oam_oui_gax_2[3];

typedef int32_t (*oam_send_hook_t)(uint16_t chip, const uint8_t *msg);

/* ---- module and request operation ---- */
int qel_olt_oam_init(uint32_t llid_num);
void qel_epon_build_org_spec_ctc_oam_header(uint32_t dev, uint32_t pon, uint8_t opcode,
                                            uint8_t *frame);
struct oam_tx_entry *gax_oam_msg_create_and_init_header(uint32_t phy_unit, uint8_t code,
                                                        uint8_t opcode, uint8_t branch,
                                                        uint16_t leaf, uint8_t max_tx);
uint32_t qel_olt_oam_me_info_operate(uint32_t phy_unit, struct oam_tx_entry *entry);
int32_t qel_epon_onu_laser_control_set_all(uint32_t dev, uint32_t pon, int32_t action,
                                           int32_t transmitter);
/* Request mutex of a unit (taken before the transmit-queue lock). */
int qel_olt_oam_req_lock(uint32_t phy_unit);
void qel_olt_oam_req_unlock(uint32_t phy_unit);

/* ---- reliable delivery ---- */
int qel_olt_oam_mempool_init(uint32_t n);
struct oam_tx_entry *qel_olt_oam_malloc_tx_entry(void);
void qel_olt_oam_free_tx_entry(struct oam_tx_entry *entry);
void qel_olt_oam_add_tx_packet_to_queue(struct oam_tx_entry *entry);
int qel_olt_oam_release_tx_packets_from_queue(uint32_t phy_unit, const struct oam_match_key *key,
                                              const uint8_t *frame, uint32_t len);
void *qel_olt_oam_timer_handelr(void *arg);
void qel_olt_oam_packet_clear(uint32_t phy_unit);

/* ---- send and receive ---- */
int qel_olt_oam_send_packet_func_reg(oam_send_hook_t hook);
int qel_olt_oam_send_packet(struct oam_tx_entry *entry);
int32_t qel_olt_oam_send_packet_physically(struct oam_tx_entry *entry);
int32_t qel_olt_oam_send_packet_broadcast(uint32_t dev, struct oam_send_msg *msg);
void qel_olt_oam_receive_packet_physically(uint16_t dev, uint16_t pon, uint16_t llid,
                                           uint8_t *frame, uint16_t len);
int qel_olt_oam_dump_info_set(const struct oam_debug_info *info);
int qel_olt_oam_debug_check(uint32_t phy_unit);
void epon_dump_ctc_oam_packet(const char *title, const uint8_t *frame, uint32_t len);

/* ---- discovery ---- */
int32_t qel_epon_onu_ctc_ver_nego(uint32_t dev, uint32_t pon, uint32_t llid,
                                  const uint8_t *versions, uint8_t count, uint8_t *out);
int32_t qel_epon_onu_ctc_auth_proc(uint32_t dev, uint32_t pon, uint32_t llid, uint32_t type,
                                   uint8_t cause, struct onu_loid_info *out);
int32_t qel_epon_onu_ctc_onu_base_info_get(uint32_t dev, uint32_t pon, uint32_t llid,
                                           struct ctc_onu_base_info *info);
/* `cap` is the capability part of ctc_onu_base_info (from its ONU type on). */
int32_t qel_epon_onu_ctc_onu_cap2_get(uint32_t dev, uint32_t pon, uint32_t llid, uint8_t *cap);
int32_t qel_epon_onu_ctc_onu_cap3_get(uint32_t dev, uint32_t pon, uint32_t llid, uint8_t *cap);
/* out: u32 count, then up to six u32 modes. */
int32_t qel_epon_onu_ctc_onu_fastleave_abt_get(uint32_t dev, uint32_t pon, uint32_t llid,
                                               uint32_t *out);

#ifdef __cplusplus
}
#endif

#endif
