/* Alarm profiles: raise and restore thresholds of sixteen Ethernet counters of an ONU port, each
 * at an alarm and a warning level. Created and changed by one-line commands. */
#ifndef PON_PROFILES_ALARMPROFILE_H
#define PON_PROFILES_ALARMPROFILE_H

#include <stdint.h>

#include "core/eponDevError.h"

#ifdef __cplusplus
extern "C" {
#endif

#define ALARM_PROFILE_NUM     51 /* profiles 0-50 */
#define ALARM_PROFILE_ENTRIES 32 /* 0-15 alarm levels, 16-31 warning levels */

struct alarm_threshold_entry {
    uint32_t enabled; /* 1 configured, 0 off */
    uint32_t threshold;
    uint32_t restore;
};

struct alarm_profile_thresholds {
    uint32_t reserved; /* always 0 */
    struct alarm_threshold_entry entry[ALARM_PROFILE_ENTRIES];
};

struct lyr_ctx;
struct cli_context;

app_return_code qel_epon_alarmprofile_init(void);
app_return_code qel_epon_alarmprofile_is_exist(uint16_t number);
/* 0 or 72 (also outside the table). */
app_return_code qel_epon_alarmprofile_get(uint16_t number, char *name, uint32_t *count,
                                          struct alarm_profile_thresholds *block);
app_return_code qel_epon_alarmprofile_find_by_name(const char *name, uint16_t *number);
app_return_code qel_epon_alarmprofile_is_used(uint16_t number);
app_return_code gax_gpon_alarmprofile_counter_plus(uint16_t number);
app_return_code gax_gpon_alarmprofile_counter_minus(uint16_t number);
app_return_code qel_epon_alarmprofile_delete_by_id(uint16_t number);
int qel_epon_alarmprofile0_alter(void);
app_return_code qel_epon_alarmprofile_add_by_id_and_name(uint16_t number, const char *name);
app_return_code qel_epon_alarmprofile_modify_name(uint16_t number, const char *name);

/* One setter per entry: enables it with the two values; 72 absent, 73 bound. */
#define ALARM_PROFILE_SETTER(x)                                                                    \
    app_return_code qel_epon_alarmprofile_modify_##x##_a(uint16_t number, uint32_t threshold,      \
                                                         uint32_t restore);                        \
    app_return_code qel_epon_alarmprofile_modify_##x##_w(uint16_t number, uint32_t threshold,      \
                                                         uint32_t restore);
ALARM_PROFILE_SETTER(rx_drop)
ALARM_PROFILE_SETTER(tx_drop)
ALARM_PROFILE_SETTER(rx_crcerr)
ALARM_PROFILE_SETTER(tx_crcerr)
ALARM_PROFILE_SETTER(rx_undersize)
ALARM_PROFILE_SETTER(tx_undersize)
ALARM_PROFILE_SETTER(rx_oversize)
ALARM_PROFILE_SETTER(tx_oversize)
ALARM_PROFILE_SETTER(rx_fragment)
ALARM_PROFILE_SETTER(tx_fragment)
ALARM_PROFILE_SETTER(rx_jabber)
ALARM_PROFILE_SETTER(tx_jabber)
ALARM_PROFILE_SETTER(rx_discard)
ALARM_PROFILE_SETTER(tx_discard)
ALARM_PROFILE_SETTER(rx_error)
ALARM_PROFILE_SETTER(tx_error)
#undef ALARM_PROFILE_SETTER

void qel_epon_alarmprofile_show(struct cli_context *cli, uint16_t number);
void qel_epon_alarmprofile_show_all(struct cli_context *cli);
void qel_epon_alarmprofile_show_data(struct cli_context *cli,
                                     const struct alarm_profile_thresholds *block);
void qel_epon_alarmprofile_show_bound(struct cli_context *cli, uint16_t number);
int qel_epon_alarm_profile_config_write(struct cli_context *cli);

/* Registers node 130 (writer, default commands) and the alarm profile commands. */
void eponVty_AlarmProfile_install(struct lyr_ctx *lc);

#ifdef __cplusplus
}
#endif

#endif
