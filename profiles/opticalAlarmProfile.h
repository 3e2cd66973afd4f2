/* Optical-alarm profiles: alarm and warning thresholds, each with its restore threshold, that an
 * ONU applies to its optical transceiver's diagnostics. Numbers 0-50; values in hundredths of the
 * unit (dBm, mA, V, degrees Celsius). */
#ifndef PON_PROFILES_OPTICALALARMPROFILE_H
#define PON_PROFILES_OPTICALALARMPROFILE_H

#include <stdint.h>

#include "core/eponDevError.h"

#ifdef __cplusplus
extern "C" {
#endif

#define OPTICAL_ALARM_PROFILE_NUM 51 /* profiles 0-50 */
#define OPTICAL_PROFILE_NAME_SIZE 24 /* the name field: at most 23 characters */
#define OPTICAL_THRESHOLD_NUM     20 /* 10 alarms, then 10 warnings */

struct optical_threshold {
    uint32_t enabled; /* 1 in force */
    int32_t threshold;
    int32_t restore;
};

/* Entries: rx power, tx power, bias, voltage, temperature, each high then low; alarms 0-9,
 * warnings 10-19 in the same order. */
struct optical_alarm_thresholds {
    uint32_t reserved; /* stays 0 */
    struct optical_threshold entry[OPTICAL_THRESHOLD_NUM];
};

struct lyr_ctx;
struct cli_context;

app_return_code qel_epon_optical_alarmprofile_init(void);
/* name: 24 bytes or NULL; count, block: NULL when not wanted. 0; 78 absent or above 50. */
app_return_code qel_epon_optical_alarmprofile_get(uint16_t number, char *name, uint32_t *count,
                                                  struct optical_alarm_thresholds *block);
app_return_code qel_epon_optical_alarmprofile_find_by_name(const char *name, uint16_t *number);
app_return_code qel_epon_optical_alarmprofile_is_exist(uint16_t number);
/* 78 absent, 79 bound, 80 not bound. */
app_return_code qel_epon_optical_alarmprofile_is_used(uint16_t number);
app_return_code gax_gpon_optical_alarmprofile_counter_plus(uint16_t number);
app_return_code gax_gpon_optical_alarmprofile_counter_minus(uint16_t number);
app_return_code qel_epon_optical_alarmprofile_add_by_id_and_name(uint16_t number, const char *name);
app_return_code qel_epon_optical_alarmprofile_modify_name(uint16_t number, const char *name);
app_return_code qel_epon_optical_alarmprofile_delete_by_id(uint16_t number);
/* 1 when profile 0 differs from its start-up state. */
int qel_epon_opprofile0_alter(void);

/* Threshold setters: 79 while the profile is bound; 78 absent; 4 above 50. */
#define OPTICAL_SETTER(name)                                                                       \
    app_return_code qel_epon_optical_alarmprofile_modify_##name(                                   \
        uint16_t number, int32_t threshold, int32_t restore);
OPTICAL_SETTER(rx_power_ah)
OPTICAL_SETTER(rx_power_al)
OPTICAL_SETTER(tx_power_ah)
OPTICAL_SETTER(tx_power_al)
OPTICAL_SETTER(bias_ah)
OPTICAL_SETTER(bias_al)
OPTICAL_SETTER(voltage_ah)
OPTICAL_SETTER(voltage_al)
OPTICAL_SETTER(temp_ah)
OPTICAL_SETTER(temp_al)
OPTICAL_SETTER(rx_power_wh)
OPTICAL_SETTER(rx_power_wl)
OPTICAL_SETTER(tx_power_wh)
OPTICAL_SETTER(tx_power_wl)
OPTICAL_SETTER(bias_wh)
OPTICAL_SETTER(bias_wl)
OPTICAL_SETTER(voltage_wh)
OPTICAL_SETTER(voltage_wl)
OPTICAL_SETTER(temp_wh)
OPTICAL_SETTER(temp_wl)
#undef OPTICAL_SETTER

/* A decimal text with at most two decimals ("12", "-3.5", "0.25") in hundredths: 0, or -1 for
 * any other form or a value that does not fit. */
int parseFloatStrTo100xInt(const char *text, int32_t *out);

/* Writer of node 131: the number of profiles written. */
int qel_epon_optical_alarm_profile_config_write(struct cli_context *cli);

/* Registers node 131 (writer, default commands) and the optical-alarm profile commands. */
void eponVty_OpticalAlarmProfile_install(struct lyr_ctx *lc);

#ifdef __cplusplus
}
#endif

#endif
