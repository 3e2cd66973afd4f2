/* ONU admission facade: authorised ONUs, the auto-find list and the static black list of a PON
 * port. Results are app_return_code values (0 success). */
#ifndef PON_PON_ONURA_H
#define PON_PON_ONURA_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* The view of one authorised ONU. */
struct onu_auth_info {
    uint8_t onu_id; /* in; for get-first the first id to consider, out the id found */
    uint8_t llid;   /* 0xFF without an LLID */
    uint8_t key_type;
    uint8_t mac[6];
    char loid[25];
    char password[13];
    uint16_t srv_profile_id;
    uint16_t line_profile_id;
    char description[65];
    uint16_t online; /* 1 online */
    uint8_t deactivated;
    uint8_t proc_state;
    uint32_t distance;
    uint32_t last_online;
    uint32_t last_offline;
    uint32_t last_dying_gasp;
    uint8_t last_offline_reason;
    uint8_t time_mode;
    uint32_t expiry;
    uint32_t times_online;
    uint32_t times_offline;
    uint16_t rtt;
    uint8_t history[9][12];
};

/* One auto-found ONU. */
struct onu_autofind_info {
    uint8_t llid;
    uint8_t mac[6];
    char loid[25];
    char password[13];
    uint8_t identity[40];
    uint8_t ctc_oam_version;
    char ext_model[32];
    uint32_t found_time;
};

/* Cursor record of the static black list. */
struct blacklist_entry {
    uint8_t mac[6];
    uint32_t cursor;
    uint32_t expiry;
};

#ifdef __cplusplus
static_assert(sizeof(onu_auth_info) == 268, "onu_auth_info");
static_assert(offsetof(onu_auth_info, mac) == 3, "MAC");
static_assert(offsetof(onu_auth_info, online) == 118, "online flag");
static_assert(offsetof(onu_autofind_info, mac) == 1, "auto-find MAC");
static_assert(sizeof(blacklist_entry) == 16 && offsetof(blacklist_entry, cursor) == 8, "cursor");
#endif

/* Fills the view of the ONU whose id is in info->onu_id; 19 when it is not authorised. */
uint32_t qel_epon_onura_onu_auth_info_get(uint32_t slot, uint32_t port, struct onu_auth_info *info);
/* Fills the first authorised ONU at or after info->onu_id and sets onu_id to it; 19 when none. */
uint32_t qel_epon_onura_onu_info_get_first(uint32_t slot, uint32_t port,
                                           struct onu_auth_info *info);
/* Stores the deactivation flag (1 deactivate, 0 activate); 8 when it already had that value. */
uint32_t qel_epon_onura_onu_auth_deactive_set(uint32_t slot, uint32_t port, uint32_t onu_id,
                                              uint32_t flag);
/* Removes the ONU's authorisation and stored configuration (an online ONU is deregistered);
 * 19 when the id is not authorised, 4 when out of range. */
uint32_t qel_epon_onura_onu_auth_del(uint32_t slot, uint32_t port, uint8_t onu_id);
/* Adds a static black-list entry for the MAC on the port. */
uint32_t qel_epon_onura_blacklist_add(uint32_t slot, uint32_t port, const uint8_t mac[6]);
/* Fills the first static black-list entry at or after entry->cursor; 14 when none. */
uint32_t qel_epon_onura_blacklist_get_first(uint32_t slot, uint32_t port,
                                            struct blacklist_entry *entry);
/* Fills the auto-find entry of the LLID in entry->llid; 16 when the list has none. */
uint32_t qel_epon_onura_autofind_get_by_llid(uint32_t slot, uint32_t port,
                                             struct onu_autofind_info *entry);

#ifdef __cplusplus
}
#endif

#endif
