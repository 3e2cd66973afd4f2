/* DBA profiles: the upstream bandwidth an ONU is granted, and the PON port bandwidth accounting
 * that keeps each port's guaranteed bandwidth within its budget. */
#ifndef PON_PROFILES_DBAPROFILE_H
#define PON_PROFILES_DBAPROFILE_H

#include <stdint.h>

#include "core/eponDevError.h"

#ifdef __cplusplus
extern "C" {
#endif

#define DBA_PROFILE_NUM   129     /* profiles 0-128 */
#define PON_PORT_BW_MAX   1000000 /* guaranteed kbit/s per PON port */
#define PON_PORT_BW_PORTS 8

/* Types: 1 fix, 2 assure, 3 assure and max, 4 max, 5 fix, assure and max. Unused fields are 0. */
struct dba_bw_cfg {
    uint8_t type;
    uint8_t pad[3]; /* always 0 */
    uint32_t fix;   /* kbit/s */
    uint32_t assure;
    uint32_t max;
};

struct lyr_ctx;
struct cli_context;

app_return_code gax_gpon_dbaprofile_init(void);
app_return_code gax_gpon_dbaprofile_is_exist(uint16_t number);
/* name: 17 bytes or NULL; count, block: NULL when not wanted. 0, 49, 4 outside the table. */
app_return_code gax_gpon_dbaprofile_get(uint16_t number, char *name, uint32_t *count,
                                        struct dba_bw_cfg *block);
app_return_code gax_gpon_dbaprofile_find_by_name(const char *name, uint16_t *number);
app_return_code gax_gpon_dbaprofile_counter_plus(uint16_t number);
app_return_code gax_gpon_dbaprofile_counter_minus(uint16_t number);
app_return_code gax_gpon_dbaprofile_is_same(uint16_t number, const struct dba_bw_cfg *block);
app_return_code gax_gpon_dbaprofile_delete_by_id(uint16_t number);
/* 1 when profile 0 differs from its start-up state. */
int gax_gpon_dbaprofile0_alter(void);
/* number in/out (65535: none), name or NULL. 0 or 48: *number is the profile to edit. */
app_return_code gax_gpon_dbaprofile_enter(uint16_t *number, const char *name);
/* The commit: stores the block and has the driver mark the ONUs that follow the profile; 28 when
 * a raise of fix + assure would take a PON port beyond its budget (nothing stored). */
app_return_code gax_gpon_dbaprofile_set(uint16_t number, const struct dba_bw_cfg *block);
/* fix + assure of the profile. */
app_return_code gax_gpon_dbaprofile_calculate_bw(uint16_t number, uint32_t *bw);

/* Whether raising profile `number`'s guaranteed bandwidth (fix + assure) to `want` keeps every
 * PON port within PON_PORT_BW_MAX with the ONUs that use the profile: 0, or 1 with *port the
 * first port (1-8) that would go over. Lowering it always fits. */
int gax_gpon_dbaprofile_bw_fits(uint16_t number, uint32_t want, uint32_t *port);
/* Whether an ONU of PON port port_id (0-7) whose guaranteed bandwidth is `current` may be
 * granted `want` of its own: 0 when the port's bandwidth in use, less current, plus want stays
 * within PON_PORT_BW_MAX, else 1. Lowering it always fits. */
int gax_gpon_dbaprofile_onu_bw_fits(uint32_t port_id, uint32_t current, uint32_t want);

/* Guaranteed bandwidth in use on a PON port (0-7), summed over its authorised ONUs. Always 0.
 * The caller holds no profile semaphore. */
app_return_code qel_epon_epon_port_bw_calculate_without_sem(uint32_t port_id, uint32_t *bw);
/* The port's bandwidth split around DBA profile `number`: oth_bw what the other ONUs need by
 * their profiles, pbc the ONUs on the profile, pcc those of them that follow it, pbw_wpc what the
 * port grants apart from the ONUs that follow it. Always 0. */
app_return_code
qel_epon_epon_port_bw_calculate_by_dba_profile_without_sem(uint32_t port_id, uint16_t number,
                                                           uint32_t *oth_bw, uint32_t *pbc,
                                                           uint32_t *pcc, uint32_t *pbw_wpc);

void gax_gpon_dbaprofile_show(struct cli_context *cli, uint16_t number);
void gax_gpon_dbaprofile_show_all(struct cli_context *cli);
void gax_gpon_dbaprofile_show_bound(struct cli_context *cli, uint16_t number);
int gax_gpon_dba_profile_config_write(struct cli_context *cli);

/* Command handlers the web data service runs directly. */
int vty_dba_profile_show_all(struct cli_context *cli, int argc, char **argv);
int vty_dba_profile_del_by_id(struct cli_context *cli, int argc, char **argv);

/* Installs node 121 (writer, default commands) and the DBA profile commands. */
void epon_vty_dba_profile_install(struct lyr_ctx *lc);

#ifdef __cplusplus
}
#endif

#endif
