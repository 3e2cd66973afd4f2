/* The silence table (MAC addresses a PON port must not serve: timed entries after a refused or
 * withdrawn authorisation, static entries for the port's black list, which the chip also keeps),
 * its aging, and the two background functions on the authorisation table: ONU auto-aging and the
 * ONU automatic update. Results are app_return_code values.
 *
 * Lock order: the authorisation table's semaphore and an LLID record's come before the silence
 * table's; nothing else is taken and no chip request is made while the silence table is held. */
#ifndef PON_DRIVER_EPON_DRV_ONU_DB_SILENCE_H
#define PON_DRIVER_EPON_DRV_ONU_DB_SILENCE_H

#include <stdint.h>

#include "driver/epon_drv_onu_db.h"

#ifdef __cplusplus
extern "C" {
#endif

#define SILENCE_EXPIRE_STATIC    0u          /* a black-list entry: never expires */
#define SILENCE_EXPIRE_FREE      0xFFFFFFFFu /* an entry not in use */
#define SILENCE_STATIC_MAX       32          /* static entries per PON port */
#define ONU_AUTO_AGING_SCAN_DEF  7           /* days */
#define ONU_AUTO_AGING_TIME_DEF  30          /* days */
#define ONU_AUTO_UPDATE_TIME_DEF 31536000u   /* seconds (365 days) */
#define ONU_AUTO_UPDATE_FILE_LEN 128

struct silence_entry {
    struct drv_queue_node links;
    uint8_t mac[6];
    uint32_t expire; /* uptime s after which it no longer silences; SILENCE_EXPIRE_* */
    uint8_t dev;
    uint8_t pon;
    uint8_t llid; /* the LLID it last registered with while silenced; EPON_LLID_NONE unknown */
};

/* The request of OLT set 81-85; each command reads the fields it needs. */
struct onu_auto_update_req {
    uint16_t sw;
    uint32_t timer; /* seconds */
    char file[ONU_AUTO_UPDATE_FILE_LEN];
    uint8_t bitmap[64];  /* one bit per ONU of the 8 ports, as the ONU upgrade reads it */
    uint8_t status[512]; /* one byte per ONU, handed to the upgrade with the bitmap */
};

/* ONU auto-aging settings (days); the command path writes them, the threads re-read them. */
extern volatile uint16_t onu_auto_aging_switch;
extern volatile uint16_t onu_auto_aging_scan;
extern volatile uint16_t onu_auto_aging_time;

/* The 16-byte per-ONU records of the admission layer, index ((displayed slot x 8 + port within
 * the slot) x 64 + ONU id); a static black-list entry that deletes an ONU's authorisation clears
 * the ONU's record. */
extern uint8_t onu_port_info[512][16];

/* ---- silence table ---- */

void qel_epon_drv_onu_db_onu_silence_tbl_init(uint8_t ports, uint8_t port_onus);
/* expire 0: static (a black-list entry, written to the chip); otherwise now + the duration.
 * 0, 13 table full, 15 the port's black list full. */
uint32_t qel_pon_drv_onu_db_onu_silence_tbl_add(uint8_t dev, uint8_t pon, uint8_t llid,
                                                const uint8_t *mac, uint32_t expire);
/* 1 when silenced (and notes the LLID unless it is EPON_LLID_NONE), else 0. A table that cannot
 * be read counts as silencing: an ONU is never served because of a failed lock. */
uint32_t qel_pon_drv_onu_db_onu_silence_tbl_check_silence(uint8_t dev, uint8_t pon,
                                                          const uint8_t *mac, uint8_t llid);
/* 0, or 14 when the MAC address has no static entry on the port. */
uint32_t qel_pon_drv_onu_db_onu_silence_tbl_del_static(uint8_t dev, uint8_t pon,
                                                       const uint8_t *mac);
/* Adds 1 to *count for each static entry removed; 0. */
uint32_t qel_pon_drv_onu_db_onu_silence_tbl_flush_static(uint8_t dev, uint8_t pon, uint32_t *count);
/* The next static entry of the port from entry->cursor: 0 (cursor on it), or 14. */
uint32_t qel_pon_drv_onu_db_onu_silence_tbl_get_first_static(uint8_t dev, uint8_t pon,
                                                             struct blacklist_entry *entry);
/* 1 when the MAC address has a static entry on the port (is on its black list), else 0. */
uint32_t qel_pon_drv_onu_db_onu_silence_tbl_is_static(uint8_t dev, uint8_t pon, const uint8_t *mac);
/* One aging pass (the thread onu_db_aging runs one a second). */
void qel_pon_drv_onu_db_onu_silence_tbl_check_aging(void);
/* Writes every static entry of the chip into the chip's black list again: a chip that was
 * reset has lost it. Run by the chip's Link-Up configuration. */
void qel_pon_drv_onu_db_onu_silence_tbl_blacklist_write(uint8_t dev);
void *qel_epon_drv_onu_db_aging_handle(void *arg);

/* ---- ONU auto-aging (OLT set 75, 77, 79; get 76, 78, 80) ---- */

/* 0; 4 for a scan period or aging time of 0; 1 for another command. */
uint32_t qel_pon_drv_onu_db_onu_auto_aging_set(uint32_t cmd, uint16_t value);
uint32_t qel_pon_drv_onu_db_onu_auto_aging_get(uint32_t cmd, uint16_t *value);
/* Frees room in a full port before an add or confirm: 0, or 22 when every ONU is online. */
uint32_t qel_pon_drv_onu_auto_aging_check(uint8_t port_id);
/* One scan: deletes every offline authorisation older than the aging time; 0. */
uint32_t qel_pon_drv_onu_auto_aging_proc(void);
/* Deletes one offline entry; the caller holds the authorisation table's semaphore; 0. */
uint32_t qel_pon_drv_onu_auto_aging_del(uint8_t port_id, uint8_t onu_id);
/* Whether an offline time stamp t has aged at uptime now (64-bit day arithmetic; a stamp
 * later than now has not aged). */
int qel_pon_drv_onu_auto_aging_expired(uint32_t t, uint32_t now, uint16_t days);
void *qel_pon_drv_onu_auto_aging_handle(void *arg);

/* ---- ONU automatic update (OLT set 81-85) ---- */

uint32_t qel_pon_drv_onu_db_onu_auto_update_set(uint32_t cmd,
                                                const struct onu_auto_update_req *req);
void qel_pon_drv_onu_auto_update_proc(void);
void *qel_pon_drv_onu_auto_update_handle(void *arg);

/* The adapter's cases of the silence table, auto-aging and automatic update. */
void qel_epon_drv_onu_db_silence_cmd_init(void);

#ifdef __cplusplus
}
#endif

#endif
