/* ONU admission operations behind the adapter's OLT commands: add, confirm, confirm all, profile
 * and key changes, deletions, the auto-find reads, the registration statistics and the views of
 * one ONU. Each takes the PON port id (or its chip and PON) first and returns an
 * app_return_code. The records are the callers' buffers, laid out as the front ends fill them. */
#ifndef PON_DRIVER_EPON_DRV_ONU_AUTH_H
#define PON_DRIVER_EPON_DRV_ONU_AUTH_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Add, confirm and key change (OLT set 119, 122, 125). */
struct onu_auth_add_req {
    uint8_t onu_id; /* confirm: out, the id the driver chose */
    uint8_t key_type;
    uint8_t mac[6];
    uint8_t loid[24];     /* zero-padded */
    uint8_t password[12]; /* zero-padded */
    uint16_t line_profile_id;
    uint16_t srv_profile_id;
    uint8_t time_mode;
    uint32_t aging; /* seconds, once-aging only */
};

/* Confirm every auto-found ONU of the port (OLT set 123). */
struct onu_auth_confirm_all_req {
    uint8_t key_type;
    uint16_t line_profile_id;
    uint16_t srv_profile_id;
    uint8_t time_mode;
    uint32_t aging;
    uint32_t authorised; /* out */
    uint32_t left_over;  /* out */
};

/* Profile change (OLT set 124) and the predetermined profiles (set 126, get 127). */
struct onu_profile_modify_req {
    uint8_t onu_id;
    uint8_t change_line; /* 1 yes */
    uint8_t change_srv;  /* 1 yes */
    uint16_t line_profile_id;
    uint16_t srv_profile_id;
};

/* One auto-found ONU (OLT get 107-109). */
struct onu_autofind_info {
    uint8_t llid; /* in for 109; cursor in, found out for 107; out for 108 */
    uint8_t mac[6];
    char loid[25];
    char password[13];
    /* the first 40 bytes of the LLID's ctc_onu_base_info */
    uint8_t vendor_id[4];
    uint8_t model[4];
    char hw_version[9];
    char sw_version[17];
    uint8_t onu_mac[6];
    uint8_t ctc_oam_version; /* high nibble major, low nibble minor */
    char ext_model[32];      /* 107 only */
    uint32_t found_time;     /* uptime s */
};

/* Counts of one port (OLT get 118). */
struct onu_reg_statistics {
    uint8_t autofind;
    uint8_t authorised;
    uint8_t online;
};

/* The view of one authorised ONU (OLT get 113, 114). */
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

#ifdef __cplusplus
static_assert(sizeof(onu_auth_info) == 268, "onu_auth_info");
static_assert(offsetof(onu_auth_info, mac) == 3, "MAC");
static_assert(offsetof(onu_auth_info, online) == 118, "online flag");
static_assert(offsetof(onu_autofind_info, mac) == 1, "auto-find MAC");
static_assert(offsetof(onu_autofind_info, ctc_oam_version) == 85, "auto-find identity");
static_assert(offsetof(onu_auth_add_req, loid) == 8 && sizeof(onu_auth_add_req) == 56, "add");
#endif

/* Bandwidth a PON port grants in all, kbit/s. */
#define ONU_AUTH_PORT_BW_LIMIT 1000000u

uint32_t qel_epon_drv_onu_auth_add(uint8_t port_id, struct onu_auth_add_req *req);
uint32_t qel_epon_drv_onu_auth_confirm(uint8_t port_id, struct onu_auth_add_req *req);
uint32_t qel_epon_drv_onu_auth_confirm_all(uint8_t port_id, struct onu_auth_confirm_all_req *req);
uint32_t qel_epon_drv_onu_auth_modify_profile(uint8_t port_id, struct onu_profile_modify_req *req);
uint32_t qel_epon_drv_onu_auth_modify_auth_key(uint8_t port_id, struct onu_auth_add_req *req);
uint32_t qel_epon_drv_onu_auth_del(uint8_t port_id, uint8_t onu_id);
/* Deletes the first entry at or after *onu_id, leaving *onu_id on it. */
uint32_t qel_epon_drv_onu_auth_del_first(uint8_t port_id, uint8_t *onu_id);
/* Deletes the first entry at or after *onu_id whose key type equals (match 1) or differs from
 * (match 0) key_type, leaving *onu_id on it: 0, or 19 when there is none. */
uint32_t qel_epon_drv_onu_auth_del_first_by_auth_mode(uint8_t port_id, uint8_t match,
                                                      uint8_t key_type, uint8_t *onu_id);
/* Makes a registered ONU that holds the request's key run its discovery again. */
void qel_epon_drv_onu_auth_awake(uint8_t port_id, const struct onu_auth_add_req *req);

uint32_t qel_epon_drv_onu_autofind_get_first(uint8_t dev, uint8_t pon,
                                             struct onu_autofind_info *info);
uint32_t qel_epon_drv_onu_autofind_get_by_mac(uint8_t dev, uint8_t pon,
                                              struct onu_autofind_info *info);
uint32_t qel_epon_drv_onu_autofind_get_by_llid(uint8_t dev, uint8_t pon,
                                               struct onu_autofind_info *info);
uint32_t qel_epon_drv_onu_auth_get_reg_statistics(uint8_t port_id,
                                                  struct onu_reg_statistics *stats);

uint32_t qel_epon_drv_onu_auth_get(uint8_t dev, uint8_t pon, struct onu_auth_info *info);
uint32_t qel_epon_drv_onu_auth_get_first(uint8_t dev, uint8_t pon, struct onu_auth_info *info);

#ifdef __cplusplus
}
#endif

#endif
