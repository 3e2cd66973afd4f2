/* Line profiles: FEC, the ONU's LLID (DBA profile, encryption, rate limit by a traffic profile)
 * and up to four DBA queue sets. Every authorised ONU is bound to one. */
#ifndef PON_PROFILES_LINEPROFILE_H
#define PON_PROFILES_LINEPROFILE_H

#include <stdint.h>

#include "core/eponDevError.h"

#ifdef __cplusplus
extern "C" {
#endif

#define LINE_PROFILE_NUM    1025 /* profiles 0-1024; the commands use 0-512 */
#define LINE_QUEUE_SETS     4
#define LINE_QUEUES_PER_SET 8

struct line_queue_set {
    uint8_t queue_mask; /* bit q: queue q+1 has a threshold */
    uint16_t threshold[LINE_QUEUES_PER_SET];
};

struct line_profile_cfg {
    uint8_t fec; /* 0 off, 1 on */
    struct line_queue_set queue_set[LINE_QUEUE_SETS];
    uint8_t encrypt;             /* 0 off, 1 on (triple churning) */
    uint16_t dba_profile_id;     /* always an existing DBA profile */
    uint16_t traffic_profile_id; /* 1-256, 0 none */
};

struct lyr_ctx;
struct cli_context;

app_return_code gax_gpon_lineprofile_init(void);
app_return_code gax_gpon_lineprofile_is_exist(uint16_t number);
app_return_code gax_gpon_lineprofile_get(uint16_t number, char *name, uint32_t *count,
                                         struct line_profile_cfg *block);
app_return_code gax_gpon_lineprofile_find_by_name(const char *name, uint16_t *number);
app_return_code gax_gpon_lineprofile_counter_plus(uint16_t number);
app_return_code gax_gpon_lineprofile_counter_minus(uint16_t number);
app_return_code gax_gpon_lineprofile_counter_plus_val(uint16_t number, uint32_t n);
app_return_code gax_gpon_lineprofile_counter_minus_val(uint16_t number, uint32_t n);
app_return_code gax_gpon_lineprofile_is_same(uint16_t number, const struct line_profile_cfg *block);
/* Releases the profile's DBA and traffic profile references. */
app_return_code gax_gpon_lineprofile_delete_by_id(uint16_t number);
int gax_gpon_lineprofile0_alter(void);
app_return_code gax_gpon_lineprofile_enter(uint16_t *number, const char *name);
/* The commit: moves the references, stores, then has the driver mark the bound ONUs. */
app_return_code gax_gpon_lineprofile_set_var_vty(uint16_t number,
                                                 const struct line_profile_cfg *block);
/* The DBA profile (dba may be NULL) and its fix + assure. */
app_return_code gax_gpon_lineprofile_calculate_bw(uint16_t number, uint16_t *dba, uint32_t *bw);
app_return_code gax_gpon_lineprofile_get_dba_profile_id(uint16_t number, uint16_t *dba);

void gax_gpon_lineprofile_show(struct cli_context *cli, uint16_t number);
void gax_gpon_lineprofile_show_all(struct cli_context *cli);
void gax_gpon_lineprofile_show_bound(struct cli_context *cli, uint16_t number);
int gax_gpon_line_profile_config_write(struct cli_context *cli);

/* Command handlers the web data service runs directly. */
int vty_line_profile_del_by_id(struct cli_context *cli, int argc, char **argv);
int vty_line_profile_show_by_id(struct cli_context *cli, int argc, char **argv);
int vty_line_profile_show_all(struct cli_context *cli, int argc, char **argv);

/* Installs node 123 (writer, default commands) and the line profile commands. */
void GponVty_LineProfile_install(struct lyr_ctx *lc);

#ifdef __cplusplus
}
#endif

#endif
