/* Traffic profiles: named committed and peak rates, used by line profiles as the ONU rate limit
 * and by service profiles as per-port policing. Numbers 1-256; there is no profile 0. */
#ifndef PON_PROFILES_TRAFFICPROFILE_H
#define PON_PROFILES_TRAFFICPROFILE_H

#include <stdint.h>

#include "core/eponDevError.h"

#ifdef __cplusplus
extern "C" {
#endif

#define TRAFFIC_PROFILE_NUM 257 /* slots; numbers 1-256 in use */

struct traffic_rate {
    uint32_t cir; /* kbit/s */
    uint32_t pir; /* kbit/s, never below cir */
    uint32_t cbs; /* bytes */
    uint32_t pbs; /* bytes */
};

struct lyr_ctx;
struct cli_context;

app_return_code gax_gpon_trafficprofile_init(void);
app_return_code gax_gpon_trafficprofile_is_exist(uint16_t number);
app_return_code gax_gpon_trafficprofile_get(uint16_t number, char *name, uint32_t *count,
                                            struct traffic_rate *block);
app_return_code gax_gpon_trafficprofile_find_by_name(const char *name, uint16_t *number);
/* 90 absent, 91 bound, 92 not bound. */
app_return_code gax_gpon_trafficprofile_is_used(uint16_t number);
/* Called by the line and service stores while they hold their own semaphore. */
app_return_code gax_gpon_trafficprofile_counter_plus(uint16_t number);
app_return_code gax_gpon_trafficprofile_counter_minus(uint16_t number);
app_return_code gax_gpon_trafficprofile_delete_by_id(uint16_t number);
app_return_code gax_gpon_trafficprofile_add_by_id_and_name(uint16_t number, const char *name,
                                                           uint32_t cir, uint32_t pir, uint32_t cbs,
                                                           uint32_t pbs);
app_return_code gax_gpon_trafficprofile_modify_cir(uint16_t number, uint32_t value);
app_return_code gax_gpon_trafficprofile_modify_pir(uint16_t number, uint32_t value);
/* Both rates at once, judged as a pair: a null pointer keeps the stored rate; 4 when the
 * resulting cir would be above the resulting pir, nothing changes then. */
app_return_code gax_gpon_trafficprofile_modify_rates(uint16_t number, const uint32_t *cir,
                                                     const uint32_t *pir);
app_return_code gax_gpon_trafficprofile_modify_cbs(uint16_t number, uint32_t value);
app_return_code gax_gpon_trafficprofile_modify_pbs(uint16_t number, uint32_t value);
app_return_code gax_gpon_trafficprofile_modify_name(uint16_t number, const char *name);

void gax_gpon_trafficprofile_show(struct cli_context *cli, uint16_t number);
void gax_gpon_trafficprofile_show_all(struct cli_context *cli);
int gax_gpon_traffic_profile_config_write(struct cli_context *cli);

/* Command handlers the web data service runs directly. */
int vty_add_traffic_profile(struct cli_context *cli, int argc, char **argv);
int vty_modify_traffic_profile_by_id(struct cli_context *cli, int argc, char **argv);
int vty_del_traffic_profile_by_id(struct cli_context *cli, int argc, char **argv);
int vty_traffic_profile_show_all(struct cli_context *cli, int argc, char **argv);

/* Registers node 129 (writer, default commands) and the traffic profile commands. */
void GponVty_TrafficProfile_install(struct lyr_ctx *lc);

#ifdef __cplusplus
}
#endif

#endif
