/* The OAM stack: requests to each ONU's OAM channel with one request in flight per LLID,
 * retransmission, give-up and answer matching; the receive path for answers and event
 * notifications; the discovery requests (version negotiation, authentication, identity). */
#ifndef PON_OAM_OLT_OAM_H
#define PON_OAM_OLT_OAM_H

#include <semaphore.h>
#include <stdint.h>

#include "driver/epon_drv_onu_cfg.h"
#include "driver/epon_drv_onu_db.h"

#ifdef __cplusplus
#include "platform/lyr/checked_mutex.h"

extern "C" {
#endif

/* Sizes the send buffer in each queue entry as well as the receive buffer of each unit, so raising
   it costs memory in both places. */
#define OAM_FRAME_MAX  1518
#define OAM_WINDOW     1
/* Counted in ticks; with the 150 ms timer period below, 10 ticks come to 1500 ms. */
#define OAM_RETX_TICKS 10
#define OAM_TIMER_MS   150

/* Request statuses besides 0. */
#define OAM_STATUS_LOST    0xFC
/* Both statuses are positive and fit the uint8_t status of a unit. A caller that tests only for
   negative results would take a lost or timed-out request for success, so compare with 0 instead. */
#define OAM_STATUS_TIMEOUT 0xFF

#define OAM_ALARM_RESPONSE_TIMEOUT 0x06010601u

/* One frame with its destination. The PON number is relative to a chip, so the message alone does
   not say which chip it is for; the send calls get that from a unit or a dev argument. */
struct oam_send_msg {
    uint32_t pon;  /* within the chip */
    uint32_t llid; /* 0xFFFF: every ONU of the PON port */
    /* Bytes used in frame, at most OAM_FRAME_MAX. */
    uint32_t len;
    uint8_t frame[OAM_FRAME_MAX];
};

/* Compared as one unit against the key of a received frame. */
struct __attribute__((packed)) oam_match_key {
    /* Packing matters for the comparison as one unit: the key is exactly 1 + 1 + 1 + 2 = 5 bytes.
       Without it the compiler would normally put a padding byte before leaf, and its undefined
       content could make equal keys differ. */
    uint8_t code;
    uint8_t opcode; /* the answer's extended opcode */
    uint8_t branch;
    /* The leaf of a received frame has to be converted before the keys are compared; on a
       little-endian host a leaf of 0x0A02 left in wire order would read as 0x020A and match
       nothing. */
    uint16_t leaf; /* host order */
};

/* An entry is a node of a doubly linked list. The pool and the unit queues both use this type and
   the one pair of links, so an entry can be on just one list at a time and must be taken off
   before it is put on another. */
struct oam_tx_entry {
    struct oam_tx_entry *next;
    struct oam_tx_entry *prev;
    uint32_t phy_unit;
    struct oam_send_msg msg;
    struct oam_match_key key;
    /* Zero marks a message that is sent without waiting for an answer; for such an entry the queue
       call can return the send hook's own result. */
    uint8_t ar; /* answer awaited */
    /* Retransmission state is kept per entry, so each request has its own tick, its count of
       transmissions and its limit. The limit comes from the max_tx argument given when the entry
       is created. */
    uint8_t tick;
    uint8_t tx_count;
    uint8_t max_tx;
};

/* State of one unit: its queue of requests, the number in flight, and the outcome of the current
   request. There is one status and one receive buffer, so a second requester on the same unit
   would overwrite the first one's answer; the request mutex is what keeps requesters apart. */
typedef struct ONU_OAM_CLASS {
    struct oam_tx_entry *head;
    struct oam_tx_entry *tail;
    uint32_t in_flight;
    uint8_t status;
    /* Number of valid bytes in rx; the rest of the buffer may be left over from an earlier answer. */
    uint16_t rx_len;
    uint8_t rx[OAM_FRAME_MAX];
} ONU_OAM_CLASS;

/* The one instance, olt_oam, holds what the queues of every unit share. */
struct olt_oam_module {
    /* Comes between the other two locks: after a unit's request mutex and before the lock of the
       entry pool. */
    lyr::mutex tx_lock{"olt_oam.tx_lock"};
    /* Two semaphores a unit, so 2 * unit_num in all. A semaphore used as a mutex has no owner: a
       holder that takes it again blocks on itself, which is why a caller that keeps it over
       several exchanges must say so to them. */
    sem_t *sem_table; /* per unit: request mutex, response semaphore */
    uint32_t unit_num;
    /* An array of pointers, one per unit, so a unit's state is reached by its physical unit
       number. */
    ONU_OAM_CLASS **units;
    uint8_t window;
    uint8_t retx_ticks;
};
extern struct olt_oam_module olt_oam;

/* Send entries come from a block of fixed size set up at the start, so requests need no heap
   allocation of their own. The free entries form a list between head and tail. */
struct oam_mem_pool {
    /* The list ends carry the guard annotation, so they are to be touched only with sem held. The
       three block pointers below them carry none. */
    struct oam_tx_entry *head LYR_GUARDED_BY(sem);
    struct oam_tx_entry *tail LYR_GUARDED_BY(sem);
    struct oam_tx_entry *block;
    struct oam_tx_entry *first;
    /* Being one past the last, this pointer is a limit to compare with and must not be
       dereferenced. */
    struct oam_tx_entry *end; /* just past the last entry */
    /* Fixes the lock order: a thread that holds tx_lock may take sem, but one that holds sem must
       not go on to take tx_lock. With the request mutex in front, the full order is request mutex,
       tx_lock, sem; taking them in another order can deadlock. */
    lyr::mutex sem LYR_ACQUIRED_AFTER(olt_oam.tx_lock){"oam_mem_pool.sem"};
};
extern struct oam_mem_pool oam_mem_pool;

/* Debug selector of the "[OAM] llid(..)" lines and broadcast dumps. */
struct oam_debug_info {
    /* One record describes one selection at a time: a chip, a PON port on it and either one LLID
       or all of them. */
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

/* The platform's transmit function. It gets the message as plain bytes with no length argument, so
   whatever length it needs has to come from the message itself. */
typedef int32_t (*oam_send_hook_t)(uint16_t chip, const uint8_t *msg);

/* ---- module and request operation ---- */
int qel_olt_oam_init(uint32_t llid_num);
/* There is no size argument: the caller's frame must have room for the whole header. */
void qel_epon_build_org_spec_ctc_oam_header(uint32_t dev, uint32_t pon, uint8_t opcode,
                                            uint8_t *frame);
/* Code, opcode, branch and leaf are the same four values that make up oam_match_key. The opcode in
   the key is that of the answer, which need not be the one sent. */
struct oam_tx_entry *gax_oam_msg_create_and_init_header(uint32_t phy_unit, uint8_t code,
                                                        uint8_t opcode, uint8_t branch,
                                                        uint16_t leaf, uint8_t max_tx);
/* Returns an unsigned status: 0, or one of the OAM_STATUS values above. Since it is unsigned, a
   test for a negative result can never be true. */
uint32_t qel_olt_oam_me_info_operate(uint32_t phy_unit, struct oam_tx_entry *entry);
/* Has no LLID argument: it addresses a whole PON port, unlike the laser calls for one ONU further
   down. */
int32_t qel_epon_onu_laser_control_set_all(uint32_t dev, uint32_t pon, int32_t action,
                                           int32_t transmitter);
/* Request mutex of a unit (taken before the transmit-queue lock). */
int qel_olt_oam_req_lock(uint32_t phy_unit);
/* Call this once for each lock call that returned 0, and not after one that failed. The digit map
   setter shows the pattern: lock, several exchanges, then one unlock on success and failure alike. */
void qel_olt_oam_req_unlock(uint32_t phy_unit);

/* ---- reliable delivery ---- */
int qel_olt_oam_mempool_init(uint32_t n);
/* Entries belong to the pool and go back through the free call below; they must not be passed to
   the C library's free. */
struct oam_tx_entry *qel_olt_oam_malloc_tx_entry(void);
void qel_olt_oam_free_tx_entry(struct oam_tx_entry *entry);
/* Queues the entry and sends what the window allows; for an entry that awaits no answer and went
 * out at once, the send hook's result, else 0. */
int32_t qel_olt_oam_add_tx_packet_to_queue(struct oam_tx_entry *entry);
/* The key is built from the received frame and compared with that of the waiting entry. The frame
   and its length are passed along because the requester needs the answer itself, not just the news
   of its arrival. */
int qel_olt_oam_release_tx_packets_from_queue(uint32_t phy_unit, const struct oam_match_key *key,
                                              const uint8_t *frame, uint32_t len);
/* Takes and returns void * in the form that pthread_create expects of a thread function. */
void *qel_olt_oam_timer_handelr(void *arg);
void qel_olt_oam_packet_clear(uint32_t phy_unit);

/* ---- send and receive ---- */
int qel_olt_oam_send_packet_func_reg(oam_send_hook_t hook);
int qel_olt_oam_send_packet(struct oam_tx_entry *entry);
/* Returns a result of its own, as does the variant below that works on a copied message and
   therefore needs the unit as a separate argument. */
int32_t qel_olt_oam_send_packet_physically(struct oam_tx_entry *entry);
/* The same for a copy of an entry's message, of the given unit. */
int32_t qel_olt_oam_send_frame_physically(uint32_t unit, const struct oam_send_msg *msg);
/* dev is needed next to the message because msg->pon counts within one chip. The message is not
   const, so a caller should not rely on its content afterwards. */
int32_t qel_olt_oam_send_packet_broadcast(uint32_t dev, struct oam_send_msg *msg);
/* Indexes and length are 16 bits wide here, against 32 in the request calls, so values are
   narrowed when passed on from 32-bit variables. */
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
/* Like the call above, this expects a pointer into the record, at its ONU type. Passing the start
   of a ctc_onu_base_info would put the capabilities over the fields that come first. */
int32_t qel_epon_onu_ctc_onu_cap3_get(uint32_t dev, uint32_t pon, uint32_t llid, uint8_t *cap);
/* out: u32 count, then up to six u32 modes. */
int32_t qel_epon_onu_ctc_onu_fastleave_abt_get(uint32_t dev, uint32_t pon, uint32_t llid,
                                               uint32_t *out);

/* ---- ONU and UNI port settings: port builders take the wire port number (index + 1) ---- */
struct onu_tag_strip_cfg {
    uint8_t mode;
    /* Counts pairs and not ids: a value of 3 means that pairs points to 6 ids. */
    uint16_t pair_num;
    /* Borrowed from the caller, so the array must stay valid for the length of the call. */
    const uint16_t *pairs; /* two VLAN ids a pair */
};
struct onu_storm_cfg {
    uint8_t enable;
    uint8_t type;
    /* A rate of 0x01000000 or more loses its top byte; 0x01000005 would be sent as 5. */
    uint32_t rate; /* the low 24 bits are sent */
};
/* The SNMP record is the configuration store's onu_snmp_cfg. */
struct onu_ctc_ip_cfg {
    uint32_t ip;
    uint32_t mask;
    uint32_t gateway;
    uint16_t cvlan;
    uint16_t svlan;
    uint8_t priority;
};

/* Has the same argument list as the call below, so the two can be swapped without a compiler
   error; take care to name the intended one. */
int32_t qel_epon_onu_laser_control_set_v3(uint32_t dev, uint32_t pon, uint32_t llid,
                                          uint32_t action, const uint8_t *onu_mac,
                                          uint32_t transmitter);
int32_t qel_epon_onu_laser_control_set(uint32_t dev, uint32_t pon, uint32_t llid, uint32_t action,
                                       const uint8_t *onu_mac, uint32_t transmitter);
/* The port here is the wire number, so the first UNI port is 1. The status calls further down take
   0 for that same port, and a value passed from one group to the other without adjusting it hits
   the neighbouring port. */
int32_t qel_epon_onu_eth_mc_tagstrip(uint32_t dev, uint32_t pon, uint32_t llid, uint32_t port,
                                     const struct onu_tag_strip_cfg *cfg);
int32_t qel_epon_onu_disable_loop_detect(uint32_t dev, uint32_t pon, uint32_t llid, uint32_t port,
                                         uint32_t mode);
int32_t qel_epon_onu_loop_detect(uint32_t dev, uint32_t pon, uint32_t llid, uint32_t port,
                                 uint32_t on);
/* Downstream limits are a rate pair, while the upstream call below takes a rate and two burst
   sizes. The port information record keeps them apart in the same way, as ds_cir and ds_pir
   against us_cir, us_cbs and us_ebs. */
int32_t qel_epon_onu_eth_ds_policing(uint32_t dev, uint32_t pon, uint32_t llid, uint32_t port,
                                     uint8_t on, uint32_t cir, uint32_t pir);
int32_t qel_epon_onu_eth_up_policing(uint32_t dev, uint32_t pon, uint32_t llid, uint32_t port,
                                     uint8_t on, uint32_t cir, uint32_t cbs, uint32_t ebs);
int32_t qel_epon_onu_eth_nscrtv_learned_mac_clear(uint32_t dev, uint32_t pon, uint32_t llid,
                                                  uint32_t port, uint8_t flag);
int32_t qel_epon_onu_eth_storm_ctrl_config(uint32_t dev, uint32_t pon, uint32_t llid, uint32_t port,
                                           const struct onu_storm_cfg *cfg);
int32_t qel_epon_onu_nscrtv_eth_max_mac_count(uint32_t dev, uint32_t pon, uint32_t llid,
                                              uint32_t port, uint8_t count);
int32_t qel_epon_onu_eth_max_mac_count(uint32_t dev, uint32_t pon, uint32_t llid, uint32_t port,
                                       uint8_t count);
int32_t qel_epon_onu_eth_speed_duplex(uint32_t dev, uint32_t pon, uint32_t llid, uint32_t port,
                                      uint8_t mode);
int32_t qel_epon_onu_eth_neg_restart_set(uint32_t dev, uint32_t pon, uint32_t llid, uint32_t port);
int32_t qel_epon_onu_eth_neg_admin(uint32_t dev, uint32_t pon, uint32_t llid, uint32_t port,
                                   uint32_t value);
int32_t qel_epon_onu_eth_op_state_config(uint32_t dev, uint32_t pon, uint32_t llid, uint32_t port,
                                         uint32_t off);
int32_t qel_epon_onu_eth_maxgrp_set(uint32_t dev, uint32_t pon, uint32_t llid, uint32_t port,
                                    uint8_t count);
int32_t qel_epon_onu_eth_flow_ctrl(uint32_t dev, uint32_t pon, uint32_t llid, uint32_t port,
                                   uint8_t value);
int32_t qel_epon_onu_catv_admin(uint32_t dev, uint32_t pon, uint32_t llid, uint8_t value);
int32_t qel_epon_onu_ctc_fec(uint32_t dev, uint32_t pon, uint32_t llid, uint32_t mode);
int32_t qel_epon_onu_port_isolate(uint32_t dev, uint32_t pon, uint32_t llid, uint8_t value);
int32_t qel_epon_onu_nscrtv_port_isolate(uint32_t dev, uint32_t pon, uint32_t llid, uint8_t value);
int32_t qel_epon_onu_ctc_mc_fast_leave(uint32_t dev, uint32_t pon, uint32_t llid, uint32_t on);
int32_t qel_epon_onu_ctc_mc_mode(uint32_t dev, uint32_t pon, uint32_t llid, uint8_t mode);
int32_t qel_epon_onu_ctc_snmp_config(uint32_t dev, uint32_t pon, uint32_t llid,
                                     const struct onu_snmp_cfg *cfg);
int32_t qel_epon_onu_ctc_mac_aging(uint32_t dev, uint32_t pon, uint32_t llid, uint32_t seconds);
int32_t qel_epon_onu_ctc_ipconfig(uint32_t dev, uint32_t pon, uint32_t llid,
                                  const struct onu_ctc_ip_cfg *cfg);
int32_t qel_epon_onu_ctc_reset(uint32_t dev, uint32_t pon, uint32_t llid);

/* ---- alarm switches and thresholds ----
 * Tables: one leading u32 the builders neither read nor write, then 12-byte entries {u32
 * enabled, u32 raise, u32 clear}: 32 port, 32 PON, 20 optical. Port tables take the 0-based UNI
 * port, PON and optical tables the instance (0). 0; 1 when some alarm was refused or not
 * echoed; -1, 0xFF, 0xFC. */
#define OAM_ALARM_PORT_NUM    32
/* The tables come in as void pointers, so nothing checks their size. Port and PON tables need 4 +
   32 * 12 = 388 bytes, the optical one 4 + 20 * 12 = 244. */
#define OAM_ALARM_PON_NUM     32
#define OAM_ALARM_OPTICAL_NUM 20
/* Declares eight functions for one family: switches or thresholds, get or set, in a v21 and a v3
   form. The names are pasted together, so a text search for a full name such as
   qel_epon_onu_port_alarm_config_get_v21_all will not find its declaration here. The unnamed
   arguments are dev, pon, llid, the instance and the table. */
#define OAM_ALARM_DECL(fam)                                                                        \
    int32_t qel_epon_onu_##fam##_alarm_config_get_v21_all(uint32_t, uint32_t, uint32_t, uint32_t,  \
                                                          void *);                                 \
    int32_t qel_epon_onu_##fam##_alarm_config_set_v21_all(uint32_t, uint32_t, uint32_t, uint32_t,  \
                                                          const void *);                           \
    int32_t qel_epon_onu_##fam##_alarm_threshold_get_v21_all(uint32_t, uint32_t, uint32_t,         \
                                                             uint32_t, void *);                    \
    int32_t qel_epon_onu_##fam##_alarm_threshold_set_v21_all(uint32_t, uint32_t, uint32_t,         \
                                                             uint32_t, const void *);              \
    int32_t qel_epon_onu_##fam##_alarm_config_get_v3_all(uint32_t, uint32_t, uint32_t, uint32_t,   \
                                                         void *);                                  \
    int32_t qel_epon_onu_##fam##_alarm_config_set_v3_all(uint32_t, uint32_t, uint32_t, uint32_t,   \
                                                         const void *);                            \
    int32_t qel_epon_onu_##fam##_alarm_threshold_get_v3_all(uint32_t, uint32_t, uint32_t,          \
                                                            uint32_t, void *);                     \
    int32_t qel_epon_onu_##fam##_alarm_threshold_set_v3_all(uint32_t, uint32_t, uint32_t,          \
                                                            uint32_t, const void *);
/* Three uses give 24 declarations. No semicolon follows because the macro body ends with its own,
   and the macro is undefined right after so that it does not leak into files that include this
   header. */
OAM_ALARM_DECL(port)
OAM_ALARM_DECL(pon)
OAM_ALARM_DECL(optical)
#undef OAM_ALARM_DECL
int32_t qel_epon_onu_ctc_alarm_config(uint32_t dev, uint32_t pon, uint32_t llid, uint16_t alarm_id,
                                      uint32_t state);
int32_t qel_epon_onu_alarm_threshold_set(uint32_t dev, uint32_t pon, uint32_t llid,
                                         uint16_t alarm_id, uint32_t raise, uint32_t clear);
int32_t qel_epon_onu_port_alarm_config(uint32_t dev, uint32_t pon, uint32_t llid, uint32_t port,
                                       uint16_t alarm_id, uint32_t state, uint8_t pon_flag);
int32_t qel_epon_onu_port_alarm_threshold_set(uint32_t dev, uint32_t pon, uint32_t llid,
                                              uint32_t port, uint16_t alarm_id, uint32_t raise,
                                              uint32_t clear, uint8_t pon_flag);
/* This call and the three after it take exactly the arguments of their counterparts above without
   the v3 suffix, in the same order, so a caller can pick the form by ONU version and pass the same
   values. */
int32_t qel_epon_onu_ctc_alarm_config_v3(uint32_t dev, uint32_t pon, uint32_t llid,
                                         uint16_t alarm_id, uint32_t state);
int32_t qel_epon_onu_ctc_alarm_threshold_set_v3(uint32_t dev, uint32_t pon, uint32_t llid,
                                                uint16_t alarm_id, uint32_t raise, uint32_t clear);
int32_t qel_epon_onu_port_alarm_config_set_v3(uint32_t dev, uint32_t pon, uint32_t llid,
                                              uint32_t port, uint16_t alarm_id, uint32_t state,
                                              uint8_t pon_flag);
int32_t qel_epon_onu_port_alarm_threshold_set_v3(uint32_t dev, uint32_t pon, uint32_t llid,
                                                 uint32_t port, uint16_t alarm_id, uint32_t raise,
                                                 uint32_t clear, uint8_t pon_flag);

/* ---- status and statistics: port arguments are 0-based UNI port indexes ---- */
/* Optical diagnostics: each u32 holds one 16-bit value as received. */
struct onu_opm_diag {
    /* The 16 bits are stored without sign extension, so a negative temperature looks like a large
       number: 0xFF80 reads as 65408 and becomes -128 only after a cast to int16_t. */
    uint32_t temperature; /* two's complement */
    uint32_t voltage;
    uint32_t bias;
    uint32_t tx_power;
    uint32_t rx_power;
};
/* Fixes the size of the record below: 4 + 37 * 8 = 300 bytes, which is asserted at the end of the
   header. */
#define ONU_PM_COUNTERS 37
struct __attribute__((packed)) onu_pm_data {
    uint8_t number;  /* 0-based UNI port, or the PON interface number */
    uint8_t object;  /* 0 UNI port, other PON interface */
    uint8_t current; /* other than 0: current data; 0: history */
    uint8_t reserved;
    /* The counters start at byte 4 because the struct is packed, so they may not be aligned for
       64-bit access. Read them through the struct and do not take a uint64_t pointer to them. */
    uint64_t counters[ONU_PM_COUNTERS];
};
/* Not packed; the reserved members fill the gaps that alignment would create, which puts each
   32-bit field on a multiple of 4. Adding a byte field means taking it from a reserved array, or
   all later offsets move. */
struct onu_port_phy_info {
    uint8_t link;
    uint8_t pause;
    uint8_t reserved1[2];
    uint8_t us_op;
    uint8_t reserved2[3];
    uint32_t us_cir, us_cbs, us_ebs;
    uint8_t ds_op;
    uint8_t reserved3[3];
    uint32_t ds_cir, ds_pir;
    /* the PHY read */
    uint8_t phy_admin;
    uint8_t autoneg_admin;
    uint8_t reserved4[2];
    /* Number of entries in use in the array that follows, at most 64; the same holds for the
       advertised list. */
    uint32_t local_num;
    uint32_t local[64];
    uint32_t advertised_num;
    uint32_t advertised[64];
};
/* Offset of phy_admin: everything before it belongs to the port read, everything from it on to the
   PHY read. */
#define ONU_PORT_INFO_PORT_PART 32
struct __attribute__((packed)) onu_mc_ctrl_entry {
    /* Ten bytes an entry, 2 + 2 + 6, with no padding. */
    uint16_t user_id;
    uint16_t vlan;
    uint8_t mac[6];
};
struct __attribute__((packed)) onu_mc_ctrl_list {
    /* A byte counts to 255 at most, which is just the length of the array, so no count can point
       past its end. */
    uint8_t count;
    uint8_t reserved;
    struct onu_mc_ctrl_entry entry[255];
};
/* The one-entry form of the multicast control set. */
struct __attribute__((packed)) onu_mc_ctrl_one {
    uint8_t reserved[4];
    uint8_t action;
    uint8_t type;
    uint8_t count;
    /* This byte puts the entry at offset 8. The raw buffer of qel_epon_onu_mc_ctrl_set has its
       entries from byte 7, so a pointer to this struct cannot be handed to that call. */
    uint8_t reserved2;
    struct onu_mc_ctrl_entry entry;
};
/* MAC table record: u8 count, u8 reserved, up to 255 entries of 16 bytes. */
#define ONU_MAC_TABLE_LEN 4082

/* The call is not told how large the record is, so it must have the full ONU_MAC_TABLE_LEN: 2 +
   255 * 16 = 4082 bytes. */
int32_t qel_epon_onu_port_mac_table_get(uint32_t dev, uint32_t pon, uint32_t llid, uint32_t port,
                                        uint8_t *record);
int32_t qel_epon_onu_port_mac_table_get_by_normal(uint32_t dev, uint32_t pon, uint32_t llid,
                                                  uint32_t port, uint8_t *record);
/* Unlike its neighbours it takes a page number, so one call covers one page and not the whole
   table. */
int32_t qel_epon_onu_port_mac_table_get_by_boda(uint32_t dev, uint32_t pon, uint32_t llid,
                                                uint32_t port, uint8_t page, uint8_t *scratch);
int32_t qel_epon_onu_port_mac_table_get_by_peluna(uint32_t dev, uint32_t pon, uint32_t llid,
                                                  uint32_t port, uint8_t *record);
int32_t qel_epon_onu_catv_admin_get(uint32_t dev, uint32_t pon, uint32_t llid, uint8_t *record);
int32_t qel_epon_onu_mc_ctrl_get(uint32_t dev, uint32_t pon, uint32_t llid,
                                 struct onu_mc_ctrl_list *record);
int32_t ctc_epon_onu_snmp_config_get(uint32_t dev, uint32_t pon, uint32_t llid,
                                     struct onu_snmp_cfg *record);
int32_t ctc_epon_onu_ipconfig_get(uint32_t dev, uint32_t pon, uint32_t llid,
                                  struct onu_ctc_ip_cfg *record);
int32_t ctc_epon_onu_mc_mode_get(uint32_t dev, uint32_t pon, uint32_t llid, uint8_t *mode);
int32_t ctc_epon_onu_opm_diag_get(uint32_t dev, uint32_t pon, uint32_t llid,
                                  struct onu_opm_diag *record);
/* record: the first four bytes of onu_pm_data, then the u32 period. */
int32_t qel_epon_onu_ctc_pm_status_get(uint32_t dev, uint32_t pon, uint32_t llid, uint8_t *record);
/* The first bytes of the record say which port or PON interface and which data period the counters
   belong to, so they have to be read together with the counters. */
int32_t qel_epon_onu_ctc_pm_data_get(uint32_t dev, uint32_t pon, uint32_t llid,
                                     struct onu_pm_data *record);
int32_t qel_epon_onu_ctc_pm_reset(uint32_t dev, uint32_t pon, uint32_t llid,
                                  struct onu_pm_data *record);
/* number and object together name the target, yet period stands between them. All three are plain
   integers, so a mix-up compiles without an error. */
int32_t qel_epon_onu_ctc_pm_period_set(uint32_t dev, uint32_t pon, uint32_t llid, uint32_t number,
                                       uint32_t period, uint8_t object);
/* Shares its record type with the call below. Each read has its own part of the record, so one
   record can be passed to both calls to collect the full picture. */
int32_t qel_epon_onu_phy_info_ctc_get(uint32_t dev, uint32_t pon, uint32_t llid, uint32_t port,
                                      struct onu_port_phy_info *record);
int32_t qel_epon_onu_port_info_ctc_get(uint32_t dev, uint32_t pon, uint32_t llid, uint32_t port,
                                       struct onu_port_phy_info *record);
/* buf: 4 reserved bytes, u8 action, u8 control type, u8 entry count, entries from byte 7. */
int32_t qel_epon_onu_mc_ctrl_set(uint32_t dev, uint32_t pon, uint32_t llid, const uint8_t *buf);
int32_t qel_epon_onu_ctc_mc_ctrl_set(uint32_t dev, uint32_t pon, uint32_t llid,
                                     const struct onu_mc_ctrl_one *one);

/* ---- port VLAN, SLA and DBA ---- */
#define ONU_PORT_VLAN_WORDS 43
/* With the list starting at byte 9, a block has 1015 bytes left for it. */
#define ONU_VLAN_BLOCK_LEN  1024
/* The record is counted in 32-bit words: ONU_PORT_VLAN_WORDS of them, 43 * 4 = 172 bytes. */
int32_t qel_epon_onu_port_vlan_ctc_get(uint32_t dev, uint32_t pon, uint32_t llid, uint32_t port,
                                       uint32_t *record);
/* block: 4 reserved bytes, u8 mode, u16 TPID, u16 VID, the mode's list from byte 9. */
int32_t qel_epon_onu_port_vlan_set(uint32_t dev, uint32_t pon, uint32_t llid, uint32_t port,
                                   uint8_t mode, const uint8_t *block);
/* This call and the four after it are one per VLAN mode, each with just the arguments its mode
   needs: none here, a single VID for the next, then a default VID and a list of words. A list that
   swaps 10 for 110 and 20 for 120 is {2, 10, 110, 20, 120}. */
int32_t qel_epon_onu_eth_vlan_tp(uint32_t dev, uint32_t pon, uint32_t llid, uint32_t port);
int32_t qel_epon_onu_eth_vlan_tag(uint32_t dev, uint32_t pon, uint32_t llid, uint32_t port,
                                  uint16_t vid);
/* setting: u32 pair count, then {u32 old VID, u32 new VID}. */
int32_t qel_epon_onu_eth_vlan_tl(uint32_t dev, uint32_t pon, uint32_t llid, uint32_t port,
                                 uint16_t def_vid, const uint32_t *setting);
/* setting: u32 VLAN count, then u32 VIDs. */
int32_t qel_epon_onu_eth_vlan_trunk(uint32_t dev, uint32_t pon, uint32_t llid, uint32_t port,
                                    uint16_t def_vid, const uint32_t *setting);
/* setting: u32 table count, then tables {u32 entry count, u32 target VID, u32 entries[8]}. */
int32_t qel_epon_onu_eth_vlan_ag(uint32_t dev, uint32_t pon, uint32_t llid, uint32_t port,
                                 uint16_t def_vid, const uint32_t *setting);
/* vlans must hold count ids; as count is a byte, one call carries at most 255. */
int32_t qel_epon_onu_port_mc_vlan_set(uint32_t dev, uint32_t pon, uint32_t llid, uint32_t port,
                                      uint8_t op, uint8_t count, const uint16_t *vlans);
/* Declared without a body because only pointers are needed here. In C the line also gives the name
   file scope; a struct first named inside a parameter list would be a separate type known to that
   one prototype. */
struct sla_profile_cfg;
struct line_queue_set;
int32_t qel_epon_onu_ctc_sla_set(uint32_t dev, uint32_t pon, uint32_t llid,
                                 const struct sla_profile_cfg *sla);
/* There is no output argument, so the caller learns just whether the read worked. */
int32_t qel_epon_onu_ctc_dba_get(uint32_t dev, uint32_t pon, uint32_t llid);
/* sets: n queue sets {u8 report bitmap, u16 thresholds[8]}. */
int32_t qel_epon_onu_ctc_dba_set(uint32_t dev, uint32_t pon, uint32_t llid, uint8_t n,
                                 const struct line_queue_set *sets);
/* The buffer has neither type nor length, so the compiler cannot catch one that is too small. */
int32_t qel_epon_onu_get_dba_threshold(uint32_t dev, uint32_t pon, uint32_t llid, void *buf);
/* sets: the four queue sets of a line profile. */
int32_t qel_epon_onu_set_dba_threshold(uint32_t dev, uint32_t pon, uint32_t llid,
                                       const struct line_queue_set *sets);

/* ---- VoIP (CTC) and the DHCP server (the maker's second OUI) ----
 * The VoIP records are the configuration store's (driver/epon_drv_onu_cfg.h); text fields are
 * right-aligned behind zero bytes on the wire and NUL-ended in the records. Every secret (SIP
 * and PPPoE passwords) passes through unchanged and is never logged. POTS index: 0-based. */
struct onu_pots_status {
    uint32_t port_status;
    uint32_t service_state;
    uint32_t codec_mode;
};
struct __attribute__((packed)) onu_rtp_tid_info {
    /* Packed to 33 bytes, the same as the length of the ONU's answer: a count and the first name
       of the series. */
    uint8_t count;
    char first_name[32];
};
struct __attribute__((packed)) onu_iad_info {
    uint8_t mac[6];
    uint8_t protocol;
    char sw_version[32];
    char sw_time[32];
    uint8_t user_count;
};
/* Digit map record: 2 bytes not read, the map, its length (host order, 0-1000). */
#define ONU_DIGIT_MAP_OFFSET     2
/* The longest map is a whole number of blocks, 1000 / 125 = 8, and so needs no padding. */
#define ONU_DIGIT_MAP_MAX        1000
/* Directly behind the map, 2 + 1000. The length comes last in the record, not first, and takes
   four bytes, which gives the total of 1006. */
#define ONU_DIGIT_MAP_LEN_OFFSET 1002
#define ONU_DIGIT_MAP_RECORD     1006
#define ONU_DIGIT_MAP_BLOCK      125
/* DHCP server: mask bit 0 state, bits 1-6 lease time, pool start and end, DNS 1-3. */
struct __attribute__((packed)) onu_dhcp_server_cfg {
    /* Selects what the set call sends, from 0x01 for the state to 0x40 for DNS 3; 0x7F selects all
       seven. The get call leaves this member alone, so a record that was read needs a mask before
       it is sent back. */
    uint16_t mask;
    uint8_t state;
    /* Kept as bytes and not as a number, so no order conversion is applied in either direction.
       The addresses below are converted. */
    uint8_t lease[4]; /* as the ONU has it, byte for byte */
    uint32_t start;
    uint32_t end;
    uint32_t dns[3];
};
struct onu_dhcp_lan_cfg {
    uint32_t ip;
    uint32_t mask;
};
/* Needs a name buffer of 32 bytes, which is read and written in full. Like the other gets built
   the same way, it gives 1 when the ONU refuses, and -1 for a null pointer or an answer that is
   too short; the buffer is then left as it was. */
int32_t qel_epon_onu_voip_pots_h248_user_tid_get(uint32_t dev, uint32_t pon, uint32_t llid,
                                                 uint32_t pots, char *name);
int32_t qel_epon_onu_voip_pots_h248_user_tid_set(uint32_t dev, uint32_t pon, uint32_t llid,
                                                 uint32_t pots, const char *name);
int32_t qel_epon_onu_voip_pots_sip_user_para_get(uint32_t dev, uint32_t pon, uint32_t llid,
                                                 uint32_t pots, struct voip_sip_user_cfg *user);
int32_t qel_epon_onu_voip_pots_sip_user_para(uint32_t dev, uint32_t pon, uint32_t llid,
                                             uint32_t pots, const struct voip_sip_user_cfg *user);
int32_t qel_epon_onu_voip_pots_admin_get(uint32_t dev, uint32_t pon, uint32_t llid, uint32_t pots,
                                         uint8_t *state);
int32_t qel_epon_onu_voip_pots_admin(uint32_t dev, uint32_t pon, uint32_t llid, uint32_t pots,
                                     uint8_t state);
int32_t qel_epon_onu_voip_pots_status_get(uint32_t dev, uint32_t pon, uint32_t llid, uint32_t pots,
                                          struct onu_pots_status *status);
/* The name says rip, but what it sends is the RTP TID setting; the matching read is the next call. */
int32_t qel_epon_onu_voip_h248_rip_tid_config(uint32_t dev, uint32_t pon, uint32_t llid,
                                              const struct voip_rtp_tid_cfg *cfg);
int32_t qel_epon_onu_voip_h248_rtp_tid_info_get(uint32_t dev, uint32_t pon, uint32_t llid,
                                                struct onu_rtp_tid_info *info);
int32_t qel_epon_onu_voip_h248_para_get(uint32_t dev, uint32_t pon, uint32_t llid,
                                        struct voip_h248_cfg *cfg);
int32_t qel_epon_onu_voip_h248_para_config(uint32_t dev, uint32_t pon, uint32_t llid,
                                           const struct voip_h248_cfg *cfg);
int32_t qel_epon_onu_voip_sip_para_get(uint32_t dev, uint32_t pon, uint32_t llid,
                                       struct voip_sip_cfg *cfg);
int32_t qel_epon_onu_voip_sip_para_config(uint32_t dev, uint32_t pon, uint32_t llid,
                                          const struct voip_sip_cfg *cfg);
/* The record is a plain byte pointer, so the caller must provide all of its 1006 bytes. Several
   exchanges may be made, and the unit is blocked for other requests until the last one ends. */
int32_t qel_epon_onu_voip_sip_digit_map(uint32_t dev, uint32_t pon, uint32_t llid,
                                        const uint8_t *record);
int32_t qel_epon_onu_voip_sip_digit_map_get(uint32_t dev, uint32_t pon, uint32_t llid,
                                            void *unused);
int32_t qel_epon_onu_voip_iad_info_get(uint32_t dev, uint32_t pon, uint32_t llid,
                                       struct onu_iad_info *info);
int32_t qel_epon_onu_voip_iad_op(uint32_t dev, uint32_t pon, uint32_t llid, uint32_t op);
int32_t qel_epon_onu_voip_h248_iad_op_get(uint32_t dev, uint32_t pon, uint32_t llid,
                                          uint8_t *status);
int32_t qel_epon_onu_voip_global_para_get(uint32_t dev, uint32_t pon, uint32_t llid,
                                          struct voip_global_cfg *cfg);
/* Which members count depends on ip_mode: 0 sends the static addresses, 2 the PPPoE fields. The
   voice VLAN fields are sent in either case. */
int32_t qel_epon_onu_voip_global_para(uint32_t dev, uint32_t pon, uint32_t llid,
                                      const struct voip_global_cfg *cfg);
int32_t qel_epon_onu_voip_fax_modem_get(uint32_t dev, uint32_t pon, uint32_t llid,
                                        struct voip_fax_modem_cfg *cfg);
int32_t qel_epon_onu_voip_fax_modem(uint32_t dev, uint32_t pon, uint32_t llid,
                                    const struct voip_fax_modem_cfg *cfg);
int32_t qel_epon_onu_dhcp_server_info_set(uint32_t dev, uint32_t pon, uint32_t llid,
                                          const struct onu_dhcp_server_cfg *cfg);
int32_t qel_epon_onu_dhcp_server_info_get(uint32_t dev, uint32_t pon, uint32_t llid,
                                          struct onu_dhcp_server_cfg *cfg);
int32_t qel_epon_onu_dhcp_server_lan_info_set(uint32_t dev, uint32_t pon, uint32_t llid,
                                              const struct onu_dhcp_lan_cfg *cfg);
int32_t qel_epon_onu_dhcp_server_lan_info_get(uint32_t dev, uint32_t pon, uint32_t llid,
                                              struct onu_dhcp_lan_cfg *cfg);

/* ---- home gateway (NSCRTV): WAN connections by name, Wi-Fi, the four SSIDs ----
 * PPPoE, FTP and Wi-Fi secrets pass through unchanged and are never logged. */
#define ONU_WAN_NAME_LEN  32
/* Bounds the name list: with its count byte it takes 1 + 16 * 32 = 513 bytes. */
#define ONU_WAN_NAMES_MAX 16
struct __attribute__((packed)) onu_wan_conn_cfg {
    char name[32];
    uint16_t mtu;
    uint16_t vlan_id;
    uint8_t vlan_priority;
    uint8_t conn_mode;    /* 1 route, 2 bridge */
    uint8_t addr_mode;    /* 1 DHCP, 2 static, 3 PPPoE */
    uint8_t service_type; /* 1 internet, 2 VoD, 3 voice, 4 management, 5 TR-069 */
    /* SSID 1 is interface 1 and the first LAN port is interface 5, so a connection bound to both
       has 0x01 | 0x10 = 0x11. */
    uint32_t bound_ifs;   /* bit n-1: interface n (1-4 SSIDs, 5-8 LAN ports) */
    /* One byte more than the 32 characters it can hold, for the closing NUL; the password below
       likewise holds 16. */
    char pppoe_user[33];
    char pppoe_password[17];
    /* The odd text lengths put this at offset 94 in the packed struct, which is not a multiple of
       4. Access the addresses as members and not through a uint32_t pointer. */
    uint32_t ip;
    uint32_t mask;
    uint32_t gateway;
    uint32_t dns;
    uint32_t backup_dns;
};
struct __attribute__((packed)) onu_wan_status {
    char name[32];
    uint8_t addr_mode;
    uint8_t connected;
    uint16_t pppoe_error;
    uint32_t ip;
    uint32_t mask;
    uint32_t gateway;
    uint32_t dns1;
    uint32_t dns2;
};
struct __attribute__((packed)) onu_wan_mtu {
    char name[32];
    uint16_t mtu;
};
struct __attribute__((packed)) onu_wan_name_list {
    /* The byte could say more than the 16 names there is room for, so keep an index below
       ONU_WAN_NAMES_MAX. */
    uint8_t count;
    char name[ONU_WAN_NAMES_MAX][ONU_WAN_NAME_LEN];
};
struct __attribute__((packed)) onu_gw_upgrade {
    uint8_t clear_cfg;
    uint8_t file_type; /* 0 image, 1 configuration */
    char file_name[35];
    uint32_t server_ip;
    uint16_t server_port;
    char ftp_user[33];
    char ftp_password[17];
};
struct __attribute__((packed)) onu_ssid_maxsta {
    uint8_t ssid; /* 1-4 */
    uint8_t reserved;
    uint16_t max_sta; /* 0 no limit, up to 128 */
};
struct __attribute__((packed)) onu_ssid_maxsta_list {
    uint8_t count;
    /* Raw bytes, unlike onu_ssid_maxsta: an entry {2, 0x00, 0x40} is SSID 2 with a maximum of 64,
       found as entry[i][1] * 256 + entry[i][2]. */
    uint8_t entry[4][3]; /* {SSID index, big-endian maximum} as received */
};
struct __attribute__((packed)) onu_wifi_ssid_cfg {
    uint8_t ssid; /* 1-4 */
    uint8_t admin;
    uint8_t broadcast;
    char name[33];
    uint8_t encryption; /* 0 none, 1 WEP, 2 WPA, 3 WPA2, 4 WPA/WPA2 */
    /* Room for 128 characters and the closing NUL. */
    char key[129];
};
struct __attribute__((packed)) onu_wifi_info {
    /* One record serves three reads, for the admin state, the versions and the radio parameters,
       as well as the parameter set. */
    uint8_t admin;
    char ver_a[33];
    char ver_b[33];
    uint8_t channel; /* 0 automatic */
    uint8_t standard;
    uint8_t bandwidth;
    uint8_t power_mode;
};
int32_t qel_epon_onu_wifi_nscrtv_wan_conn_config(uint32_t dev, uint32_t pon, uint32_t llid,
                                                 const struct onu_wan_conn_cfg *cfg);
/* There is no separate name argument: the record itself carries the name of the connection that is
   asked for. */
int32_t qel_epon_onu_wifi_nscrtv_wan_conn_get(uint32_t dev, uint32_t pon, uint32_t llid,
                                              struct onu_wan_conn_cfg *cfg);
int32_t qel_epon_onu_wifi_nscrtv_wan_mtu_config(uint32_t dev, uint32_t pon, uint32_t llid,
                                                const struct onu_wan_mtu *mtu);
int32_t qel_epon_onu_wifi_nscrtv_wan_mtu_get(uint32_t dev, uint32_t pon, uint32_t llid,
                                             struct onu_wan_mtu *mtu);
int32_t qel_epon_onu_wifi_nscrtv_wan_conn_get_all(uint32_t dev, uint32_t pon, uint32_t llid,
                                                  struct onu_wan_name_list *list);
int32_t qel_epon_onu_wifi_nscrtv_cfg_restore(uint32_t dev, uint32_t pon, uint32_t llid);
int32_t qel_epon_onu_wifi_nscrtv_wan_del_by_name(uint32_t dev, uint32_t pon, uint32_t llid,
                                                 const char *name);
int32_t qel_epon_onu_wifi_nscrtv_wan_upgrade(uint32_t dev, uint32_t pon, uint32_t llid,
                                             const struct onu_gw_upgrade *up);
int32_t qel_epon_onu_wifi_nscrtv_wan_clear_all(uint32_t dev, uint32_t pon, uint32_t llid);
int32_t qel_epon_onu_wifi_nscrtv_admin(uint32_t dev, uint32_t pon, uint32_t llid, uint32_t state);
int32_t qel_epon_onu_wifi_nscrtv_admin_get(uint32_t dev, uint32_t pon, uint32_t llid,
                                           struct onu_wifi_info *info);
int32_t qel_epon_onu_wifi_nscrtv_wan_conn_status_get(uint32_t dev, uint32_t pon, uint32_t llid,
                                                     struct onu_wan_status *st);
int32_t qel_epon_onu_wifi_nscrtv_ssid_maxsta_set(uint32_t dev, uint32_t pon, uint32_t llid,
                                                 const struct onu_ssid_maxsta *m);
int32_t qel_epon_onu_wifi_nscrtv_ssid_maxsta_get(uint32_t dev, uint32_t pon, uint32_t llid,
                                                 struct onu_ssid_maxsta_list *list);
int32_t qel_epon_onu_wifi_nscrtv_ssid_config(uint32_t dev, uint32_t pon, uint32_t llid,
                                             const struct onu_wifi_ssid_cfg *cfg);
int32_t qel_epon_onu_wifi_nscrtv_ssid_get(uint32_t dev, uint32_t pon, uint32_t llid,
                                          struct onu_wifi_ssid_cfg *cfg);
int32_t qel_epon_onu_wifi_nscrtv_ver_get(uint32_t dev, uint32_t pon, uint32_t llid,
                                         struct onu_wifi_info *info);
int32_t qel_epon_onu_wifi_nscrtv_para_get(uint32_t dev, uint32_t pon, uint32_t llid,
                                          struct onu_wifi_info *info);
int32_t qel_epon_onu_wifi_nscrtv_para_set(uint32_t dev, uint32_t pon, uint32_t llid,
                                          const struct onu_wifi_info *info);

/* ---- CATV receiver (NSCRTV), port classification, customer variant 1 ---- */
struct __attribute__((packed)) onu_catv_gain_ctrl {
    uint8_t type; /* 1 AGC, 2 MGC; values in tenths of a dB */
    /* The only signed value in this record; -85 stands for -8.5 dB. */
    int32_t agc_upper;
    uint32_t agc_range;
    uint32_t mgc_atten;
};
struct onu_catv_thresholds {
    /* Mind the order of the pairs: power and level have the low limit first, supply and
       temperature the high one. Set the members by name, since a positional initialiser that
       assumes one order would swap half of them. */
    uint32_t rx_power_low, rx_power_high;
    uint32_t tx_level_low, tx_level_high;
    uint32_t supply_high, supply_low;
    uint32_t temp_high, temp_low;
};
struct __attribute__((packed)) onu_catv_info {
    uint8_t reserved;
    /* Packing puts the values at byte 1, right behind the reserved byte, so the record is 17 bytes
       long and the words are not aligned. */
    uint32_t value[4];
};
/* Forward declaration for the classification call below, which needs a pointer and nothing more. */
struct classif_entry;
/* The state is a 32-bit argument here, but the get call writes a single byte, so the variable
   passed to that one must be a uint8_t. */
int32_t qel_epon_onu_nscrtv_catv_admin(uint32_t dev, uint32_t pon, uint32_t llid, uint32_t state);
int32_t qel_epon_onu_nscrtv_catv_admin_get(uint32_t dev, uint32_t pon, uint32_t llid,
                                           uint8_t *state);
int32_t qel_epon_onu_nscrtv_catv_info_get(uint32_t dev, uint32_t pon, uint32_t llid,
                                          struct onu_catv_info *info);
int32_t qel_epon_onu_nscrtv_catv_gain_ctrl(uint32_t dev, uint32_t pon, uint32_t llid,
                                           const struct onu_catv_gain_ctrl *g);
int32_t qel_epon_onu_nscrtv_catv_gain_ctrl_get(uint32_t dev, uint32_t pon, uint32_t llid,
                                               struct onu_catv_gain_ctrl *g);
int32_t qel_epon_onu_nscrtv_catv_alarm_threshold_set(uint32_t dev, uint32_t pon, uint32_t llid,
                                                     const struct onu_catv_thresholds *t);
int32_t qel_epon_onu_nscrtv_catv_alarm_threshold_get(uint32_t dev, uint32_t pon, uint32_t llid,
                                                     struct onu_catv_thresholds *t);
/* action 1 add, 2 clear (the entry is not read), 3 list. port: 0-based. */
int32_t qel_epon_onu_port_classif_set(uint32_t dev, uint32_t pon, uint32_t llid, uint32_t port,
                                      uint8_t action, const struct classif_entry *entry);
int32_t qel_epon_onu_port_classif_get(uint32_t dev, uint32_t pon, uint32_t llid, uint32_t port,
                                      void *unused);
/* Speed and duplex are two arguments here, where qel_epon_onu_eth_speed_duplex takes both in one
   mode byte; it also expects a different port numbering from that call's section. */
int32_t ctc_epon_onu_port_kadrel_speed_duplex_set(uint32_t dev, uint32_t pon, uint32_t llid,
                                                  uint32_t port, uint8_t speed, uint8_t duplex);
int32_t ctc_epon_onu_kadrel_sys_perf_get(uint32_t dev, uint32_t pon, uint32_t llid, uint16_t *perf);

#ifdef __cplusplus
}
/* These checks stop the build when a member or the packing of a record changes its size. They
   stand inside the C++ part because they use struct names without the struct keyword, so a C
   compiler does not see them. */
static_assert(sizeof(onu_pm_data) == 300, "performance-monitoring record");
/* The 32-byte port part, 4 bytes of flags, and two lists of 4 + 64 * 4 = 260 bytes make 556. */
static_assert(sizeof(onu_port_phy_info) == 556, "port information record");
/* Eight bytes before the entry and ten for the entry itself. */
static_assert(sizeof(onu_mc_ctrl_one) == 18, "one multicast control entry");
/* 44 bytes up to the interface bitmap, 33 + 17 of texts and five 4-byte addresses, 114 in all;
   natural alignment would make it larger. */
static_assert(sizeof(onu_wan_conn_cfg) == 114, "WAN connection record");
static_assert(sizeof(onu_wifi_ssid_cfg) == 166, "SSID record");
static_assert(sizeof(onu_wifi_info) == 71, "Wi-Fi information record");
/* 2 + 35 + 4 + 2 + 33 + 17 = 93, which holds only as long as the struct stays packed. */
static_assert(sizeof(onu_gw_upgrade) == 93, "gateway upgrade record");
#endif

#endif
