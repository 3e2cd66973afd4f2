/* Service profiles: what an ONU offers on its user side (port capability, ONU-wide switches,
 * VLAN policies) and how each of its Ethernet ports is served. Every ONU is bound to one; a
 * commit of a changed profile has the driver push the changed items to every bound ONU. */
#ifndef PON_PROFILES_SRVPROFILE_H
#define PON_PROFILES_SRVPROFILE_H

#include <stdint.h>

#include "core/eponDevError.h"

#ifdef __cplusplus
extern "C" {
#endif

#define SRV_PROFILE_NUM      1025 /* profiles 0-1024; the commands use 0-512 */
#define SRV_ETH_PORT_NUM     4
#define SRV_VLAN_POLICY_NUM  8
#define SRV_MC_VLAN_NUM      4
#define SRV_VLAN_ENTRY_NUM   4
#define SRV_PRIORITY_NONE    255
#define SRV_CLASSIF_FIRST    9000
#define SRV_CLASSIF_LAST     9499
#define SRV_NATIVE_VLAN_MASK 0x0fff
#define SRV_NATIVE_PRI_SHIFT 13

/* VLAN service of a port */
enum { SRV_VLAN_TRANSPARENT = 0, SRV_VLAN_LIST = 1, SRV_VLAN_POOL = 2 };
/* Multicast tag handling downstream */
enum { SRV_MC_TAG = 0, SRV_MC_UNTAG = 1, SRV_MC_TRANSLATION = 2 };

/* Change bits a commit hands to the driver. */
#define SRV_ONU_BIT_RING_CHECK   0x200
#define SRV_ONU_BIT_FAST_LEAVE   0x1000
#define SRV_PORT_BIT_VLAN        0x2
#define SRV_PORT_BIT_MC_VLAN     0x40
#define SRV_PORT_BIT_MC_TAGSTRIP 0x80
#define SRV_PORT_BIT_GROUP_NUM   0x100
#define SRV_PORT_BIT_MAC_LIMIT   0x200
#define SRV_PORT_BIT_US_POLICING 0x400
#define SRV_PORT_BIT_DS_POLICING 0x800
#define SRV_PORT_BIT_CLASSIF     0x4000

/* The ONU port capability. An adaptive flag is 1 when set by "ont-port auto". */
struct srv_profile_cap {
    uint8_t catv_count; /* 0-1 */
    uint8_t catv_adaptive;
    uint8_t eth_count; /* 0-4: the eth_port entries in use */
    uint8_t eth_adaptive;
    uint8_t pots_count; /* 0-2 */
    uint8_t pots_adaptive;
};

struct srv_vlan_policy {
    uint8_t valid;                  /* non-zero when in use */
    uint8_t eth_same;               /* 1 eth-same, 0 eth-create */
    uint8_t trunk;                  /* 1 trunk, 0 tag */
    uint8_t ont_first, ont_last;    /* 1-64 */
    uint8_t eth_first, eth_last;    /* 1-24 */
    uint16_t vlan_first, vlan_last; /* 1-4094 */
};

struct srv_mc_translation {
    uint16_t mc_vlan; /* 0: free entry */
    uint16_t user_vlan;
};

/* A tagged VLAN is an entry whose svlan equals its user_vlan. */
struct srv_vlan_entry {
    uint8_t reserved; /* nothing sets it */
    uint16_t svlan;
    uint8_t svlan_priority; /* 0-7, 255 none */
    uint16_t user_vlan;     /* 0: free entry */
    uint8_t user_priority;  /* 0-7, 255 none */
};

struct srv_eth_port {
    uint8_t max_mac_count;             /* 1-64, 0 unlimited */
    uint8_t group_num_max;             /* 0-255 */
    uint16_t up_traffic_profile;       /* 1-256, 0 no policing */
    uint16_t down_traffic_profile;     /* 1-256, 0 no policing */
    uint16_t native_vlan;              /* bits 0-11 VLAN, 13-15 priority; 0 none */
    uint16_t classification;           /* 9000-9499, 0 none */
    uint16_t mc_vlan[SRV_MC_VLAN_NUM]; /* 0: free slot */
    uint32_t mc_tag_strip;             /* SRV_MC_* */
    struct srv_mc_translation mc_translation[SRV_MC_VLAN_NUM];
    uint8_t vlan_mode; /* SRV_VLAN_* */
    struct srv_vlan_entry vlan_entry[SRV_VLAN_ENTRY_NUM];
    uint8_t vlan_pool; /* pool number - 1, in SRV_VLAN_POOL mode */
};

struct srv_profile_cfg {
    struct srv_profile_cap cap;
    uint8_t mc_fast_leave;      /* 0 disable, 1 enable */
    uint8_t ring_check;         /* 0 disable, 1 enable */
    uint8_t ring_auto_shutdown; /* 0 disable, 1 enable, 2 no-recovery */
    struct srv_vlan_policy vlan_policy[SRV_VLAN_POLICY_NUM];
    struct srv_eth_port eth_port[SRV_ETH_PORT_NUM];
};

/* What a commit hands to the driver. */
struct srv_cfg_change_bits {
    uint32_t onu_bits;
    uint32_t port_bits[SRV_ETH_PORT_NUM];
    uint8_t port_count; /* the Ethernet ports whose bits apply: the new eth_count */
};

#ifdef __cplusplus
static_assert(sizeof(struct srv_profile_cfg) <= 1024, "the working copy lives in the scratch");
#endif

struct lyr_ctx;
struct cli_context;

/* ---- Store. Numbers above 1024 are outside the table. ---- */
app_return_code gax_gpon_srvprofile_module_init(void);
/* name: 17 bytes or NULL; count, block: NULL when not wanted. 0, 54, 4. */
app_return_code gax_gpon_srvprofile_get(uint16_t number, char *name, uint32_t *count,
                                        struct srv_profile_cfg *block);
app_return_code gax_gpon_srvprofile_get_cap(uint16_t number, struct srv_profile_cap *cap);
app_return_code gax_gpon_srvprofile_counter_plus_val(uint16_t number, uint32_t n);
app_return_code gax_gpon_srvprofile_counter_minus_val(uint16_t number, uint32_t n);
app_return_code gax_gpon_srvprofile_counter_plus(uint16_t number);
app_return_code gax_gpon_srvprofile_counter_minus(uint16_t number);
/* 53 and the number, or 54. */
app_return_code gax_gpon_srvprofile_find_by_name(const char *name, uint16_t *number);
app_return_code gax_gpon_srvprofile_is_exist(uint16_t number);
app_return_code gax_gpon_srvprofile_is_same(uint16_t number, const struct srv_profile_cfg *block);
/* number in/out (65535: none), name or NULL. 0 or 53: *number is the profile to edit. */
app_return_code gax_gpon_srvprofile_enter(uint16_t *number, const char *name);
/* The commit: stores the block, moves the references it holds and has the driver mark the
 * changed items of every bound ONU. */
app_return_code gax_gpon_srvprofile_set(uint16_t number, const struct srv_profile_cfg *block);
/* 1 when profile 0 differs from its start-up state. */
int gax_gpon_srvprofile0_alter(void);
app_return_code gax_gpon_srvprofile_delete_by_id(uint16_t number);

/* ---- Shows, writer, web export. ---- */
void gax_gpon_srvprofile_show_data(struct cli_context *cli, const struct srv_profile_cfg *block);
void gax_gpon_srvprofile_show(struct cli_context *cli, uint16_t number);
void gax_gpon_srvprofile_show_all(struct cli_context *cli);
void gax_gpon_srvprofile_show_cache(struct cli_context *cli);
void gax_gpon_srvprofile_show_bound(struct cli_context *cli, uint16_t number);
/* Writer of node 125: the number of profiles written. */
int gax_gpon_srv_profile_config_write(struct cli_context *cli);
/* Web data service only (origin 4); number 65535: every profile. */
void gax_gpon_srvprofile_show_port_attitute(struct cli_context *cli, uint16_t number);

/* ---- Command handlers the web data service runs directly. ---- */
int vty_srv_profile_del_by_id(struct cli_context *cli, int argc, char **argv);
int vty_srv_profile_show_by_id(struct cli_context *cli, int argc, char **argv);
int vty_srv_profile_show_all(struct cli_context *cli, int argc, char **argv);
int vty_srv_profile_show_cur(struct cli_context *cli, int argc, char **argv);
int vty_srv_profile_show_bound_by_id(struct cli_context *cli, int argc, char **argv);

/* Installs node 125 (writer, default commands) and the service profile commands. */
void epon_vty_srv_profile_install(struct lyr_ctx *lc);

#ifdef __cplusplus
}
#endif

#endif
