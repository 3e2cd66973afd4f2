/* The ONU registry: the ONU authorisation table (one slot per PON port and ONU id, keyed by MAC
 * address, LOID or LOID and password) and the LLID table (one record per chip, PON and LLID,
 * with the ONU model capability table beside it). Results are app_return_code values.
 *
 * Lock order: the authorisation table's semaphore, then one LLID record's, then the silence
 * table's, the OLT database's, the VLAN pool's, the profile stores'; none is held while a chip
 * request waits for its answer. */
#ifndef PON_DRIVER_EPON_DRV_ONU_DB_H
#define PON_DRIVER_EPON_DRV_ONU_DB_H

#include <stdint.h>

#include "driver/eponDrv.h"
#include "driver/eponDrvDim.h"
#include "driver/eponDrvProfile.h"
#include "driver/eponDrvSrvProfile.h"
#include "driver/epon_drv_onu_cfg.h"

#ifdef __cplusplus
extern "C" {
#endif

/* ---- LLID table ---- */

#define LLID_STATUS_NONE       0
#define LLID_STATUS_LOST       1
#define LLID_STATUS_DISCOVERED 2
#define CTC_VER_NONE           0xFF /* the ONU has no CTC extended OAM */
#define ONU_LOID_LEN           24
#define ONU_PASSWORD_LEN       12
#define ONU_MODEL_CAP_NUM      100
#define ONU_OAM_OP_MAC_TABLE   0 /* the read of a UNI port's learned MAC table */

/* The ONU's CTC identity and capabilities. */
struct ctc_onu_base_info {
    uint8_t vendor_id[4];
    uint8_t onu_model[4];
    char hw_version[9];
    char sw_version[17];
    uint8_t mac[6];
    char fw_version[32];
    uint8_t chip_vendor_id[2];
    uint8_t chip_model[2];
    uint8_t chip_revision;
    uint8_t chip_date[3];
    /* capabilities */
    uint8_t onu_type;
    uint8_t ge_num;
    uint8_t fe_num;
    uint8_t pots_num;
    uint8_t catv_num;
    uint8_t wlan_num;
    uint8_t reserved1;
    uint8_t llid_num;
    uint8_t us_queues;
    uint8_t us_queues_per_port;
    uint8_t ds_queues;
    uint8_t ds_queues_per_port;
    uint8_t ipv6;
    uint8_t power_ctrl;
    uint8_t service_sla;
    uint8_t reserved2;
    uint32_t ge_bitmap[2]; /* low word first */
    uint32_t fe_bitmap[2];
};
#define CTC_BASE_INFO_CAP_OFFSET offsetof(struct ctc_onu_base_info, onu_type)

/* The LOID and password the ONU reported, moved as one block. */
struct onu_loid_info {
    char loid[ONU_LOID_LEN + 1];
    char password[ONU_PASSWORD_LEN + 1];
};

/* The data of one LLID record (the table keeps a semaphore beside it). */
struct llid_info {
    uint8_t status;       /* LLID_STATUS_* */
    uint8_t ctc_ver;      /* 0x20, 0x21, 0x30; CTC_VER_NONE */
    uint32_t autofind_ts; /* uptime s when it entered the auto-find list; 0 = not on it */
    uint16_t distance;
    uint16_t rtt;
    uint8_t mac[6];
    uint8_t remote_info[16];
    uint8_t ext_model[32];
    struct ctc_onu_base_info base_info;
    struct onu_loid_info loid;
    uint8_t rogue_flag;
};

/* The version view of ONU get 204. */
struct onu_ver_info {
    uint8_t vendor_id[4];
    uint8_t onu_model[4];
    char hw_version[9];
    char sw_version[17];
    uint8_t mac[6];
    uint8_t ctc_ver;
    char fw_version[32];
    uint8_t chip_vendor_id[2];
    uint8_t chip_model[2];
    uint8_t chip_revision;
    uint8_t chip_date[3];
};

struct onu_model_cap_entry {
    uint8_t in_use;
    uint32_t last_update; /* uptime s of the last learning step */
    uint32_t model;
    uint16_t unsupported; /* bit n: operation n unsupported */
    uint8_t fail_count[2];
};

#ifdef __cplusplus
static_assert(sizeof(ctc_onu_base_info) == 112, "ctc_onu_base_info");
static_assert(sizeof(onu_loid_info) == 38, "LOID block");
static_assert(sizeof(onu_model_cap_entry) == 16, "model capability entry");
#endif

/* Set-up: 3 when an allocation fails, else 0. */
uint32_t qel_epon_drv_onu_db_llid_info_tbl_init(uint8_t devs, uint8_t dev_pons, uint8_t pon_llids);
void qel_epon_drv_onu_db_onu_model_cap_init(void);

/* Getters: 4 bad ids or buffer, 16 for a record whose status is 0. */
uint32_t qel_pon_drv_onu_db_llid_info_tbl_get(uint8_t dev, uint8_t pon, uint8_t llid,
                                              struct llid_info *info);
uint32_t qel_pon_drv_onu_db_llid_info_tbl_get_model(uint8_t dev, uint8_t pon, uint8_t llid,
                                                    uint8_t *model);
uint32_t qel_pon_drv_onu_db_llid_info_tbl_get_ext_model(uint8_t dev, uint8_t pon, uint8_t llid,
                                                        uint8_t *ext_model);
uint32_t qel_pon_drv_onu_db_llid_info_tbl_get_ver_info(uint8_t dev, uint8_t pon, uint8_t llid,
                                                       struct onu_ver_info *ver);
/* The capability part of the base information (from the ONU type on). */
uint32_t qel_pon_drv_onu_db_llid_info_tbl_get_cap(uint8_t dev, uint8_t pon, uint8_t llid,
                                                  uint8_t *cap);
uint32_t qel_pon_drv_onu_db_llid_info_tbl_get_ctc_ver(uint8_t dev, uint8_t pon, uint8_t llid,
                                                      uint8_t *ver);
uint32_t qel_pon_drv_onu_db_llid_info_tbl_get_remote_info(uint8_t dev, uint8_t pon, uint8_t llid,
                                                          uint8_t *info);
uint32_t qel_pon_drv_onu_db_llid_info_tbl_get_loid(uint8_t dev, uint8_t pon, uint8_t llid,
                                                   struct onu_loid_info *loid);
uint32_t qel_pon_drv_onu_db_llid_info_tbl_get_mac(uint8_t dev, uint8_t pon, uint8_t llid,
                                                  uint8_t *mac);
/* Single-byte reads without the semaphore and without the status test. */
uint32_t qel_pon_drv_onu_db_llid_info_tbl_get_status(uint8_t dev, uint8_t pon, uint8_t llid,
                                                     uint8_t *status);
uint32_t qel_pon_drv_onu_db_llid_info_tbl_get_rogue_flag(uint8_t dev, uint8_t pon, uint8_t llid,
                                                         uint8_t *flag);
/* The CTC OAM version byte itself (4 for bad ids). */
uint32_t qel_pon_drv_onu_db_llid_info_tbl_check_ctc_ver(uint8_t dev, uint8_t pon, uint8_t llid);

/* Setters store whatever the status: 0, or 4. */
uint32_t qel_pon_drv_onu_db_llid_info_tbl_set_status(uint8_t dev, uint8_t pon, uint8_t llid,
                                                     uint8_t status);
uint32_t qel_pon_drv_onu_db_llid_info_tbl_set_ctc_ver(uint8_t dev, uint8_t pon, uint8_t llid,
                                                      uint8_t ver);
uint32_t qel_pon_drv_onu_db_llid_info_tbl_set_distance(uint8_t dev, uint8_t pon, uint8_t llid,
                                                       uint32_t distance);
uint32_t qel_pon_drv_onu_db_llid_info_tbl_set_rtt(uint8_t dev, uint8_t pon, uint8_t llid,
                                                  uint32_t rtt);
uint32_t qel_pon_drv_onu_db_llid_info_tbl_set_mac(uint8_t dev, uint8_t pon, uint8_t llid,
                                                  const uint8_t *mac);
uint32_t qel_pon_drv_onu_db_llid_info_tbl_set_remote_info(uint8_t dev, uint8_t pon, uint8_t llid,
                                                          const uint8_t *info);
uint32_t qel_pon_drv_onu_db_llid_info_tbl_set_loid(uint8_t dev, uint8_t pon, uint8_t llid,
                                                   const struct onu_loid_info *loid);
uint32_t qel_pon_drv_onu_db_llid_info_tbl_set_base_info(uint8_t dev, uint8_t pon, uint8_t llid,
                                                        const struct ctc_onu_base_info *info);
uint32_t qel_pon_drv_onu_db_llid_info_tbl_set_rogue_flag(uint8_t dev, uint8_t pon, uint8_t llid,
                                                         uint8_t flag);
/* A non-zero stamp first raises the auto-find event 0x06050003. */
uint32_t qel_pon_drv_onu_db_llid_info_tbl_set_autofind_ts(uint8_t dev, uint8_t pon, uint8_t llid,
                                                          uint32_t ts);

/* The auto-find list: 16 when nothing qualifies. */
uint32_t qel_pon_drv_onu_db_llid_info_tbl_get_autofind(uint8_t dev, uint8_t pon, uint8_t llid,
                                                       struct llid_info *info);
uint32_t qel_pon_drv_onu_db_llid_info_tbl_get_first_autofind(uint8_t dev, uint8_t pon,
                                                             uint8_t *llid, struct llid_info *info);
uint32_t qel_pon_drv_onu_db_llid_info_tbl_get_autofind_by_mac(uint8_t dev, uint8_t pon,
                                                              const uint8_t *mac, uint8_t *llid,
                                                              struct llid_info *info);
/* A count, not a result code (4 for bad ids). */
uint32_t qel_pon_drv_onu_db_llid_info_tbl_get_autofind_num(uint8_t dev, uint8_t pon);
uint32_t qel_pon_drv_onu_db_llid_info_tbl_del_first_autofind(uint8_t dev, uint8_t pon,
                                                             uint8_t *llid);
uint32_t qel_pon_drv_onu_db_llid_info_tbl_del_autofind_by_llid(uint8_t dev, uint8_t pon,
                                                               uint8_t llid);
uint32_t qel_pon_drv_onu_db_llid_info_tbl_del_autofind_by_mac(uint8_t dev, uint8_t pon,
                                                              const uint8_t *mac);

/* Registered records by MAC address or LOID, from the cursor up: 0 or 16. */
uint32_t qel_pon_drv_onu_db_llid_info_tbl_get_by_mac(uint8_t dev, uint8_t pon, const uint8_t *mac,
                                                     uint8_t *llid, struct llid_info *info);
uint32_t qel_pon_drv_onu_db_llid_info_tbl_get_first_by_loid(uint8_t dev, uint8_t pon,
                                                            const char *loid, const char *password,
                                                            uint8_t *llid, struct llid_info *info);

/* Model capability learning (the model read's result: 0, 4 or 16). */
uint32_t qel_epon_drv_onu_db_onu_set_oam_support(uint8_t dev, uint8_t pon, uint8_t llid, uint8_t op,
                                                 uint8_t success);
uint32_t qel_epon_drv_onu_db_onu_is_oam_support(uint8_t dev, uint8_t pon, uint8_t llid, uint8_t op,
                                                uint8_t *supported);

/* ---- ONU authorisation table ---- */

#define ONU_AUTH_HISTORY_NUM 9
#define ONU_AUTH_DESC_LEN    64

/* The authentication key: type (AUTH_KEY_TYPE_*), 24 key bytes (MAC in the first 6, or the
 * LOID), 12 password bytes (type 2 only). The hash covers the 24 key bytes. */
struct onu_auth_key {
    uint8_t type;
    uint8_t key[ONU_AUTH_KEY_LEN];
    uint8_t password[ONU_PASSWORD_LEN];
};

struct onu_auth_history {
    uint32_t online_ts;
    uint32_t offline_ts;
    uint8_t offline_reason;
    uint8_t zero[3];
} __attribute__((packed));

/* The identity block, copied as one (LLID through history). */
struct onu_auth_ident {
    uint8_t llid; /* EPON_LLID_NONE while offline */
    struct onu_auth_key key;
    uint8_t deactive;
    uint8_t online;
    uint32_t online_ts;
    uint32_t offline_ts; /* 0 = never offline */
    uint32_t dying_gasp_ts;
    char desc[ONU_AUTH_DESC_LEN + 1];
    uint8_t mac[6]; /* the MAC it came online with */
    uint8_t offline_reason;
    uint8_t time_mode; /* 0 always, 1 once with aging, 2 once without */
    uint32_t expire_time;
    uint32_t auth_ts;
    uint8_t authed;
    uint32_t online_count;
    uint32_t offline_count;
    struct onu_auth_history history[ONU_AUTH_HISTORY_NUM]; /* newest first */
} __attribute__((packed));

struct onu_auth_entry {
    struct drv_queue_node links;
    uint32_t onu_unit;
    struct onu_auth_ident ident;
    struct onu_cfg_record cfg;
    uint8_t optical[24];
};

/* The five profile ids of an entry, as the entry reads copy them. */
struct onu_auth_profile_ids {
    uint16_t line_profile_id;
    uint16_t srv_profile_id;
    uint16_t sla_profile_id;
    uint16_t alarm_profile_id;
    uint16_t optical_alarm_profile_id;
};

/* Cursor record of the static black-list read (OLT get 131). */
struct blacklist_entry {
    uint8_t mac[6];
    uint32_t cursor; /* in and out: silence table index */
    uint32_t expiry; /* always 0 */
};

#ifdef __cplusplus
static_assert(sizeof(onu_auth_key) == 37, "authentication key");
static_assert(sizeof(onu_auth_ident) == 250, "identity block");
static_assert(sizeof(onu_auth_profile_ids) == 10, "profile ids");
#endif

void qel_epon_drv_onu_db_auth_info_tbl_init(uint8_t ports, uint8_t port_onus);
/* Fills the adapter's cases the registry serves (run by the table's initialisation). */
void qel_epon_drv_onu_db_cmd_init(void);

/* Lookups and authentication checks. */
uint32_t qel_pon_drv_onu_db_onu_auth_info_tbl_get_onu_unit_by_mac(uint8_t port_id,
                                                                  const uint8_t *mac,
                                                                  uint16_t *unit);
uint32_t qel_pon_drv_onu_db_onu_auth_info_tbl_get_onu_unit_by_loid(uint8_t port_id,
                                                                   const uint8_t *loid,
                                                                   uint16_t *unit);
uint32_t qel_pon_drv_onu_db_onu_auth_info_tbl_get_onu_id_by_mac_no_check_expire(uint8_t port_id,
                                                                                const uint8_t *mac,
                                                                                uint8_t *onu_id);
uint32_t qel_pon_drv_onu_db_onu_auth_info_tbl_get_onu_id_by_llid(uint8_t port_id, uint8_t llid,
                                                                 uint8_t *onu_id);
uint32_t qel_pon_drv_onu_db_onu_auth_info_tbl_get_llid(uint8_t port_id, uint8_t onu_id,
                                                       uint8_t *llid);
uint32_t qel_pon_drv_onu_db_onu_auth_info_tbl_check_mac(uint8_t port_id, const uint8_t *mac,
                                                        uint16_t *unit);
uint32_t qel_pon_drv_onu_db_onu_auth_info_tbl_check_loid(uint8_t port_id, const uint8_t *loid,
                                                         const uint8_t *password, uint8_t *key_type,
                                                         uint16_t *unit);
/* 1 when the entry counts as expired (takes the entry; caller holds the semaphore). */
uint32_t qel_pon_drv_onu_db_onu_auth_info_tbl_check_expire(const struct onu_auth_entry *entry);

/* Adding entries. */
uint32_t qel_pon_drv_onu_db_onu_auth_info_tbl_add_mac(uint8_t port_id, uint8_t onu_id,
                                                      const uint8_t *mac, uint8_t time_mode,
                                                      uint32_t aging, uint16_t line_profile,
                                                      uint16_t srv_profile);
uint32_t qel_pon_drv_onu_db_onu_auth_info_tbl_add_loid(uint8_t port_id, uint8_t onu_id,
                                                       uint8_t key_type, const uint8_t *loid,
                                                       const uint8_t *password, uint8_t time_mode,
                                                       uint32_t aging, uint16_t line_profile,
                                                       uint16_t srv_profile);
uint32_t qel_pon_drv_onu_db_onu_auth_info_tbl_confirm_mac(uint8_t port_id, const uint8_t *mac,
                                                          uint8_t time_mode, uint32_t aging,
                                                          uint16_t line_profile,
                                                          uint16_t srv_profile, uint8_t *onu_id);
uint32_t qel_pon_drv_onu_db_onu_auth_info_tbl_confirm_loid(uint8_t port_id, uint8_t key_type,
                                                           const uint8_t *loid,
                                                           const uint8_t *password,
                                                           uint8_t time_mode, uint32_t aging,
                                                           uint16_t line_profile,
                                                           uint16_t srv_profile, uint8_t *onu_id);
uint32_t qel_pon_drv_onu_db_onu_auth_info_tbl_confirm_all(uint8_t port_id, uint8_t key_type,
                                                          uint8_t time_mode, uint32_t aging,
                                                          uint16_t line_profile,
                                                          uint16_t srv_profile, uint32_t bw_used,
                                                          uint32_t bw_per_onu, uint32_t *confirmed,
                                                          uint32_t *failed);

/* Deleting entries. */
uint32_t qel_pon_drv_onu_db_onu_auth_info_tbl_del(uint8_t port_id, uint8_t onu_id,
                                                  uint8_t keep_llid);
uint32_t qel_pon_drv_onu_db_onu_auth_info_tbl_del_first(uint8_t port_id, uint8_t *onu_id);
uint32_t qel_pon_drv_onu_db_onu_auth_info_tbl_del_first_by_auth_mode(uint8_t port_id, uint8_t match,
                                                                     uint8_t key_type,
                                                                     uint8_t *onu_id);
/* Releases what the entry holds (caller holds the semaphore). */
void qel_pon_drv_onu_db_onu_auth_info_tbl_entry_init(struct onu_auth_entry *entry);

/* Online state. */
uint32_t qel_pon_drv_onu_db_onu_auth_info_tbl_set_online_flag(uint8_t port_id, uint8_t onu_id,
                                                              uint8_t llid, uint8_t online);
uint32_t qel_pon_drv_onu_db_onu_auth_info_tbl_set_offline_flag_all(uint8_t port_id);
uint32_t qel_pon_drv_onu_db_onu_auth_info_tbl_set_dying_gasp_ts(uint8_t port_id, uint8_t onu_id);

/* Entry settings and reads. */
uint32_t qel_pon_drv_onu_db_onu_auth_info_tbl_set_key(uint8_t port_id, uint8_t onu_id,
                                                      const struct onu_auth_key *key);
uint32_t qel_pon_drv_onu_db_onu_auth_info_tbl_set_desc(uint8_t port_id, uint8_t onu_id,
                                                       const char *text);
uint32_t qel_pon_drv_onu_db_onu_auth_info_tbl_set_deactive(uint8_t port_id, uint8_t onu_id,
                                                           uint8_t flag);
uint32_t qel_pon_drv_onu_db_onu_auth_info_tbl_get_deactive(uint8_t port_id, uint8_t onu_id,
                                                           uint8_t *flag);
uint32_t qel_pon_drv_onu_db_onu_auth_info_tbl_should_deactive(uint8_t port_id, uint8_t onu_id);
uint32_t qel_pon_drv_onu_db_onu_auth_info_tbl_set_authed_flag(uint8_t port_id, uint8_t onu_id);
uint32_t qel_pon_drv_onu_db_onu_auth_info_tbl_set_ar_state(uint8_t port_id, uint8_t onu_id,
                                                           uint8_t state);
uint32_t qel_pon_drv_onu_db_onu_auth_info_tbl_get_cfg_state(uint8_t port_id, uint8_t onu_id,
                                                            uint8_t *state);
/* Each buffer may be NULL; settings receives ONU_CFG_GLOBAL_LEN bytes. */
uint32_t qel_pon_drv_onu_db_onu_auth_info_tbl_get(uint8_t port_id, uint8_t onu_id,
                                                  struct onu_auth_ident *ident,
                                                  struct onu_auth_profile_ids *ids, void *settings);
uint32_t qel_pon_drv_onu_db_onu_auth_info_tbl_get_first(uint8_t port_id, uint8_t *onu_id,
                                                        struct onu_auth_ident *ident,
                                                        struct onu_auth_profile_ids *ids,
                                                        void *settings);
uint32_t qel_pon_drv_onu_db_onu_auth_info_tbl_get_first_online(uint8_t port_id, uint8_t *onu_id,
                                                               struct onu_auth_ident *ident);
uint32_t qel_pon_drv_onu_db_onu_auth_info_tbl_get_cfg_info(uint8_t port_id, uint8_t onu_id,
                                                           struct onu_cfg_record *record);
uint32_t qel_pon_drv_onu_db_optical_store(uint8_t port_id, uint8_t onu_id, const uint8_t *optical);
uint32_t qel_pon_drv_onu_db_optical_get(uint8_t port_id, uint8_t onu_id, uint8_t *optical);
uint32_t qel_pon_drv_onu_db_onu_auth_info_tbl_get_statistics(uint8_t port_id, uint32_t *autofind,
                                                             uint32_t *authed, uint32_t *online);
uint32_t qel_pon_drv_onu_db_onu_auth_info_tbl_get_profile_bind_counter(uint16_t line_profile,
                                                                       uint16_t srv_profile,
                                                                       uint16_t *line_count,
                                                                       uint16_t *srv_count);

/* Profile marking (line, service and DBA in eponDrvProfile.h). */
uint32_t qel_pon_drv_onu_db_onu_auth_info_tbl_set_spec_pkt_capture_cfg_bit(void);

#ifdef __cplusplus
}

// While one lives on a thread, the expiry checks of that thread take the uptime once, at the
// first check that needs it, instead of at every entry: a walk over a port or a whole add or
// confirm judges every entry at one instant. Passes nest; the outermost one ends the reading.
class onu_auth_clock_pass {
  public:
    onu_auth_clock_pass();
    ~onu_auth_clock_pass();
    onu_auth_clock_pass(const onu_auth_clock_pass &) = delete;
    onu_auth_clock_pass &operator=(const onu_auth_clock_pass &) = delete;
};
#endif

#endif
