/* SLA profiles: the upstream service queues of an ONU (DBA cycle length and up to eight
 * services). Every profile is named "sla_%d" after its number. */
#ifndef PON_PROFILES_SLAPROFILE_H
#define PON_PROFILES_SLAPROFILE_H

#include <stdint.h>

#include "core/eponDevError.h"

#ifdef __cplusplus
extern "C" {
#endif

#define SLA_PROFILE_NUM  257 /* profiles 0-256 */
#define SLA_SERVICES     8
#define SLA_BW_MAX       999936 /* 3906 x 256 kbit/s */
#define SLA_CYCLE_LENGTH 25000  /* TQ, of a created profile */

struct sla_service {
    uint32_t packet_size; /* bytes, 0 or 64-2000 */
    uint32_t fix_bw;      /* kbit/s, multiples of 256 */
    uint32_t guarantee_bw;
    uint32_t best_effort_bw;
    uint32_t wrr_weight; /* 0-100; 0: strict priority */
};

struct sla_profile_cfg {
    uint8_t sched_mode;   /* 0 no WRR, 1 WRR up to the last service, 2 strict services follow */
    uint8_t wrr_boundary; /* services up to where the weights reach 100 */
    uint32_t cycle_length;
    uint32_t services_num; /* 1-8; only the low byte counts */
    struct sla_service service[SLA_SERVICES];
};

struct lyr_ctx;
struct cli_context;

app_return_code qel_epon_slaprofile_module_init(void);
app_return_code qel_epon_slaprofile_is_exist(uint16_t number);
app_return_code qel_epon_slaprofile_get(uint16_t number, char *name, uint32_t *count,
                                        struct sla_profile_cfg *block);
app_return_code qel_epon_slaprofile_find_by_name(const char *name, uint16_t *number);
app_return_code gax_gpon_slaprofile_counter_plus(uint16_t number);
app_return_code gax_gpon_slaprofile_counter_minus(uint16_t number);
/* 66 absent, 67 bound, 68 not bound. */
app_return_code gax_gpon_slaprofile_is_used(uint16_t number);
app_return_code qel_epon_slaprofile_is_same(uint16_t number, const struct sla_profile_cfg *block);
app_return_code qel_epon_slaprofile_delete_by_id(uint16_t number);
int qel_epon_slaprofile0_alter(void);
app_return_code qel_epon_slaprofile_enter(uint16_t *number, const char *name);
/* Stores the block when it differs; the driver is not told, so a changed block of a profile with
 * ONUs bound is refused (67). An unchanged block gives 0. */
app_return_code qel_epon_slaprofile_set(uint16_t number, const struct sla_profile_cfg *block);

void qel_epon_slaprofile_show(struct cli_context *cli, uint16_t number);
void qel_epon_slaprofile_show_all(struct cli_context *cli);
void qel_epon_slaprofile_show_bound(struct cli_context *cli, uint16_t number);
int qel_epon_sla_profile_config_write(struct cli_context *cli);

/* Installs node 124 (writer, default commands) and the SLA profile commands. */
void epon_vty_sla_profile_install(struct lyr_ctx *lc);

#ifdef __cplusplus
}
#endif

#endif
