/* ONU admission facade: the authorisation table, the auto-find list, the static black list, the
 * port and system admission settings and the policy-authorisation rules, each a call of one
 * adapter command with a caller-owned buffer. Port ids are (slot x 8 + port) mod 256; system
 * settings use port id 255. Results are app_return_code values (0 success). */
#ifndef PON_PON_ONURA_H
#define PON_PON_ONURA_H

#include <stddef.h>
#include <stdint.h>

#include "driver/epon_drv_db.h"       /* autoauth_mode, autoauth_rule */
#include "driver/epon_drv_onu_auth.h" /* the admission records */

#ifdef __cplusplus
extern "C" {
#endif

struct onu_cfg_record;
struct onu_auto_update_req;

#define ONURA_KEY_MAC          0
#define ONURA_KEY_LOID         1
#define ONURA_KEY_LOID_PWD     2
#define ONURA_TIME_ALWAYS      0
#define ONURA_TIME_ONCE_AGING  1
#define ONURA_TIME_ONCE_NO_AGE 2

/* The driver's records under the names the front ends use. */
typedef struct onu_profile_modify_req onu_auth_profile_req;
typedef struct onu_auth_confirm_all_req onu_confirm_all_req;
typedef struct onu_autofind_info autofind_entry;

/* Cursor record of the static black list (OLT get 131). */
struct blacklist_entry {
    uint8_t mac[6];
    uint32_t cursor; /* in: first silence-table index, out: the index found */
    uint32_t expiry; /* 0 for static entries */
};

/* Key lookups (OLT get 115, 116 at port id 0): the key where the driver reads it, the MAC at
 * byte 5 and the LOID at byte 11. */
struct onu_locate_req {
    uint8_t port_id; /* in: the port to search, out: the port found */
    uint8_t slot;
    uint8_t port;
    uint8_t onu_id;
    uint8_t unused;
    uint8_t mac[6];
    char loid[24];
};

#ifdef __cplusplus
static_assert(sizeof(blacklist_entry) == 16 && offsetof(blacklist_entry, cursor) == 8, "cursor");
static_assert(offsetof(onu_locate_req, mac) == 5 && offsetof(onu_locate_req, loid) == 11, "keys");
#endif

/* Authorisation table. */
uint32_t qel_epon_onura_onu_auth_add(uint32_t slot, uint32_t port, struct onu_auth_add_req *req);
uint32_t qel_epon_onura_onu_auth_confirm(uint32_t slot, uint32_t port,
                                         struct onu_auth_add_req *req);
uint32_t qel_epon_onura_onu_auth_confirm_all(uint32_t slot, uint32_t port,
                                             onu_confirm_all_req *req);
uint32_t qel_epon_onura_onu_auth_modify_profile(uint32_t slot, uint32_t port,
                                                onu_auth_profile_req *req);
uint32_t qel_epon_onura_onu_auth_modify_auth_key(uint32_t slot, uint32_t port,
                                                 struct onu_auth_add_req *req);
/* Removes the ONU's authorisation and stored configuration (an online ONU is deregistered);
 * 19 when the id is not authorised, 4 when out of range. */
uint32_t qel_epon_onura_onu_auth_del(uint32_t slot, uint32_t port, uint8_t onu_id);
/* Deletes every authorised ONU of the port; the counts say how many. */
void qel_epon_onura_onu_auth_del_all(uint32_t slot, uint32_t port, uint32_t *deleted,
                                     uint32_t *failed);
/* Fills the view of the ONU whose id is in info->onu_id; 19 when it is not authorised. */
uint32_t qel_epon_onura_onu_auth_info_get(uint32_t slot, uint32_t port, struct onu_auth_info *info);
/* Fills the first authorised ONU at or after info->onu_id and sets onu_id to it; 19 when none. */
uint32_t qel_epon_onura_onu_info_get_first(uint32_t slot, uint32_t port,
                                           struct onu_auth_info *info);
uint32_t qel_epon_onura_onu_auth_get_statistics(uint32_t slot, uint32_t port,
                                                struct onu_reg_statistics *stats);
uint32_t qel_epon_onura_get_onu_cfg_info(uint32_t slot, uint32_t port, uint8_t onu_id,
                                         struct onu_cfg_record *record);
uint32_t qel_epon_onura_onu_auth_desc_set(uint32_t slot, uint32_t port, uint8_t onu_id,
                                          const char *text);
/* Stores the deactivation flag (1 deactivate, 0 activate); 8 when it already had that value. */
uint32_t qel_epon_onura_onu_auth_deactive_set(uint32_t slot, uint32_t port, uint32_t onu_id,
                                              uint32_t flag);
uint32_t qel_epon_onura_onu_auth_deactive_get(uint32_t slot, uint32_t port, uint8_t onu_id,
                                              uint8_t *flag);
void qel_epon_onura_onu_auth_deactive_set_all(uint32_t slot, uint32_t port, uint32_t flag,
                                              uint32_t *done, uint32_t *failed);
uint32_t qel_epon_onura_onu_set_predetermine_profile(uint32_t slot, uint32_t port,
                                                     onu_auth_profile_req *req);
uint32_t qel_epon_onura_onu_get_predetermine_profile(uint32_t slot, uint32_t port,
                                                     onu_auth_profile_req *req);

/* Auto-find list: 16 when the entry is not there. */
uint32_t qel_epon_onura_autofind_get_first(uint32_t slot, uint32_t port, autofind_entry *entry);
uint32_t qel_epon_onura_autofind_get_by_mac(uint32_t slot, uint32_t port, autofind_entry *entry);
/* Fills the auto-find entry of the LLID in entry->llid; 16 when the list has none. */
uint32_t qel_epon_onura_autofind_get_by_llid(uint32_t slot, uint32_t port, autofind_entry *entry);
uint32_t qel_epon_onura_autofind_del_first(uint32_t slot, uint32_t port, uint8_t *llid);
uint32_t qel_epon_onura_autofind_del_by_llid(uint32_t slot, uint32_t port, uint32_t llid);
uint32_t qel_epon_onura_autofind_del_by_mac(uint32_t slot, uint32_t port, const uint8_t mac[6]);
uint32_t qel_epon_onura_autofind_del_all(uint32_t slot, uint32_t port, uint32_t *deleted,
                                         uint32_t *failed);

/* Static black list. */
uint32_t qel_epon_onura_blacklist_add(uint32_t slot, uint32_t port, const uint8_t mac[6]);
uint32_t qel_epon_onura_blacklist_del(uint32_t slot, uint32_t port, const uint8_t mac[6]);
uint32_t qel_epon_onura_blacklist_del_all(uint32_t slot, uint32_t port, uint32_t *count);
/* Fills the first static black-list entry at or after entry->cursor; 14 when none. */
uint32_t qel_epon_onura_blacklist_get_first(uint32_t slot, uint32_t port,
                                            struct blacklist_entry *entry);

/* Port settings. */
uint32_t qel_epon_onura_set_port_auth_mode(uint32_t slot, uint32_t port, uint32_t mode);
uint32_t qel_epon_onura_get_port_auth_mode(uint32_t slot, uint32_t port, uint8_t *mode);
uint32_t qel_epon_onura_autofind_port_sw_set(uint32_t slot, uint32_t port, uint32_t on);
uint32_t qel_epon_onura_autofind_port_sw_get(uint32_t slot, uint32_t port, uint8_t *on);
uint32_t qel_epon_onura_autoauth_port_sw_set(uint32_t slot, uint32_t port, uint32_t on);
uint32_t qel_epon_onura_autoauth_port_sw_get(uint32_t slot, uint32_t port, uint8_t *on);
uint32_t qel_epon_onura_powerlimit_port_set(uint32_t slot, uint32_t port, uint32_t limit);
uint32_t qel_epon_onura_powerlimit_port_get(uint32_t slot, uint32_t port, uint32_t *limit);
uint32_t qel_epon_onura_predetermine_port_sw_set(uint32_t slot, uint32_t port, uint32_t on);
uint32_t qel_epon_onura_predetermine_port_sw_get(uint32_t slot, uint32_t port, uint8_t *on);

/* System settings (port id 255). */
uint32_t qel_epon_onura_autofind_aging_set(uint32_t seconds);
uint32_t qel_epon_onura_autofind_aging_get(uint16_t *seconds);
uint32_t qel_epon_onura_onu_auth_conflict_check_set(uint32_t on);
uint32_t qel_epon_onura_onu_auth_conflict_check_get(uint8_t *on);
uint32_t qel_epon_onura_onu_auth_aging_timer_set(uint32_t hours);
uint32_t qel_epon_onura_onu_auth_aging_timer_get(uint16_t *hours);
uint32_t qel_epon_onura_onu_auto_aging_set(uint32_t cmd, uint32_t value);
uint32_t qel_epon_onura_onu_auto_aging_get(uint32_t cmd, uint16_t *value);
uint32_t qel_epon_onura_onu_auto_update_timer_set(uint32_t cmd, struct onu_auto_update_req *req);
uint32_t qel_epon_onura_autoauth_sw_set(uint32_t on);
uint32_t qel_epon_onura_autoauth_sw_get(uint8_t *on);
uint32_t qel_epon_onura_autoauth_mode_set(struct autoauth_mode *mode);
uint32_t qel_epon_onura_autoauth_mode_get(struct autoauth_mode *mode);
uint32_t qel_epon_onura_autoauth_rule_add(struct autoauth_rule *rule);
uint32_t qel_epon_onura_autoauth_rule_del(uint32_t index);
uint32_t qel_epon_onura_autoauth_rule_clear(void);
uint32_t qel_epon_onura_autoauth_rule_get(struct autoauth_rule *rule);
uint32_t qel_epon_onura_onu_info_check_by_mac(struct onu_locate_req *req);
uint32_t qel_epon_onura_onu_info_check_by_loid(struct onu_locate_req *req);
uint32_t qel_epon_onura_onu_info_check_by_desc(void *req);

#ifdef __cplusplus
}
#endif

#endif
