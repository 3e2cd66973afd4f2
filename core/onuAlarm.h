/* ONU alarm and event processing: the handler the driver's alarm path calls, its deferral to the
 * alarm queue, the processing on onu_extra (log lines, reports, side actions), the ONU online
 * and offline events and the ONU up/down log. */
#ifndef PON_CORE_ONUALARM_H
#define PON_CORE_ONUALARM_H

#include <stdint.h>

#include "core/eponDevQueue.h"

#ifdef __cplusplus
extern "C" {
#endif

/* onu_alarm_id values with a processing of their own (the CTC families are ranges). */
#define ONU_ALARM_CTC_BASE          0x01010000u /* plus the CTC alarm id of an ONU event */
#define ONU_ALARM_CTC_OPTICAL_FIRST 0x01010101u
#define ONU_ALARM_CTC_OPTICAL_LAST  0x01010114u
#define ONU_ALARM_CTC_PONSTAT_FIRST 0x01010115u
#define ONU_ALARM_CTC_PONSTAT_LAST  0x01010134u
#define ONU_ALARM_CTC_ETH_AUTONEG   0x01010301u
#define ONU_ALARM_CTC_ETH_LOS       0x01010302u
#define ONU_ALARM_CTC_ETH_LOOPBACK  0x01010304u
#define ONU_ALARM_CTC_ETHSTAT_FIRST 0x01010306u
#define ONU_ALARM_CTC_ETHSTAT_GAP   0x01010316u /* inside the range, no statistics id */
#define ONU_ALARM_CTC_ETHSTAT_LAST  0x01010326u
#define ONU_ALARM_CTC_CATV_FIRST    0x010103e1u
#define ONU_ALARM_CTC_CATV_LAST     0x010103e8u
#define ONU_ALARM_CTC_WIFI_UPGRADE  0x010103e9u
#define ONU_ALARM_PON_LOS           0x03060002u
#define ONU_ALARM_PON_LOS_CLEAR     0x03061002u
#define ONU_ALARM_DYING_GASP        0x0306000du
#define ONU_ALARM_OAM_TIMEOUT       0x06010601u
#define ONU_ALARM_FW_UPGRADE_FAIL   0x06040013u
#define ONU_ALARM_FW_UPGRADE_OK     0x06040014u
#define ONU_ALARM_FW_COMMIT_FAIL    0x06040015u
#define ONU_ALARM_MAC_AUTH_FAIL     0x06050003u
#define ONU_ALARM_AUTOFIND          ONU_ALARM_MAC_AUTH_FAIL /* the driver raises it on auto-find */
#define ONU_ALARM_ONLINE            0x06050005u
#define ONU_ALARM_OFFLINE           0x06050006u
#define ONU_ALARM_REGISTERED        0x0605000bu /* customer variant 4 */
#define ONU_ALARM_DEREGISTERED      0x0605000cu /* customer variant 4 */
#define ONU_ALARM_NOTHING           0x06060001u
#define ONU_ALARM_OAM_ALERT         ONU_ALARM_NOTHING /* the driver raises it on an alert of type 2 */
#define ONU_ALARM_PON_SHUTDOWN      0x0606000fu
#define ONU_ALARM_CRITICAL_EVENT    0x06060012u
#define ONU_ALARM_LLID_EXCEEDED     0x06060017u
#define ONU_ALARM_ROGUE_ONU         0x0606001au
#define ONU_ALARM_VLAN_POOL_EXHAUST 0x0606001bu

#define ONU_ALARM_STATUS_SIZE 512 /* dying-gasp marks: 8 PON ports x 64 ONUs of slot 0 */

/* Dying-gasp marks, index (slot x 8 + PON) x 64 + ONU id; null before qel_epon_onu_alarm_init. */
extern uint8_t *p_alarm_status;

/* Allocates the marks and registers the handler with the driver. 0 or -1. */
int qel_epon_onu_alarm_init(void);
/* The handler: posts the report to the alarm queue without blocking. Always 0. */
uint32_t gax_onu_send_alarm_msg(uint32_t port_id, uint32_t onu_id, uint32_t alarm_id,
                                uint32_t clear_flag, uint32_t sub_index, uint32_t value);
/* What a full alarm queue drops first (ONU_QUEUE_RANK_*): online and offline events never,
 * reports whose processing only writes debug lines first. */
uint8_t gax_onu_alarm_rank(uint32_t alarm_id);
/* Onu_Alarm_Adepter (eponDevQueue.h) processes one report on onu_extra. */

/* CTC family processors: 0, or -1 for an id outside the processor's ids (or a refused value). */
int Onu_AlarmProc_Optical(struct onu_queue_msg_body *body);
int Onu_AlarmProc_PonStat(struct onu_queue_msg_body *body);
int Onu_AlarmProc_EthStat(struct onu_queue_msg_body *body);
int Onu_Catv_AlarmProc_Optical(struct onu_queue_msg_body *body);
int Onu_Wifi_AlarmProc_Upgrade(struct onu_queue_msg_body *body);

/* Reporters: 0; -1 for a PON port above 7, an ONU id above 63 or an Ethernet port outside the
 * ONU's four; a slot other than 0 reports nothing and gives 0. raise is 1 or 0. */
int gax_onu_dsReceive_sensitivity_high_alarm(uint32_t slot, uint32_t pon, uint32_t onu,
                                             uint32_t raise);
int gax_onu_dsReceive_sensitivity_low_alarm(uint32_t slot, uint32_t pon, uint32_t onu,
                                            uint32_t raise);
int gax_onu_usReceive_sensitivity_high_alarm(uint32_t slot, uint32_t pon, uint32_t onu,
                                             uint32_t raise);
int gax_onu_usReceive_sensitivity_low_alarm(uint32_t slot, uint32_t pon, uint32_t onu,
                                            uint32_t raise);
int gax_onu_vcc_high_alarm(uint32_t slot, uint32_t pon, uint32_t onu, uint32_t raise);
int gax_onu_vcc_low_alarm(uint32_t slot, uint32_t pon, uint32_t onu, uint32_t raise);
int gax_onu_temp_high_alarm(uint32_t slot, uint32_t pon, uint32_t onu, uint32_t raise);
int gax_onu_temp_low_alarm(uint32_t slot, uint32_t pon, uint32_t onu, uint32_t raise);
int gax_onu_criticalEvent_alarm(uint32_t slot, uint32_t pon, uint32_t onu, uint32_t raise);
int gax_onu_oam_response_timeout_alarm(uint32_t slot, uint32_t pon, uint32_t onu, uint32_t raise);
int gax_downStreamBER_alarm(uint32_t slot, uint32_t pon, uint32_t onu, uint32_t raise);
int gax_downStreamFER_alarm(uint32_t slot, uint32_t pon, uint32_t onu, uint32_t raise);
int gax_upStreamBER_alarm(uint32_t slot, uint32_t pon, uint32_t onu, uint32_t raise);
int gax_upStreamFER_alarm(uint32_t slot, uint32_t pon, uint32_t onu, uint32_t raise);
/* Also keeps raise as the ONU's dying-gasp mark. */
int gax_onu_power_down_alarm(uint32_t slot, uint32_t pon, uint32_t onu, uint32_t raise);
int gax_onu_optical_down_alarm(uint32_t slot, uint32_t pon, uint32_t onu, uint32_t raise);
/* -1 also without a MAC address. */
int gax_onu_macAuth_fail_alarm(uint32_t slot, uint32_t pon, uint32_t raise, const uint8_t *mac);
int gax_onu_eth_operation_disable_alarm(uint32_t slot, uint32_t pon, uint32_t onu, uint32_t port,
                                        uint32_t raise);
/* With the ONU's ring check on, a raise deactivates the ONU and black-lists its MAC address. */
int gax_onu_eth_loopback_alarm(uint32_t slot, uint32_t pon, uint32_t onu, uint32_t port,
                               uint32_t raise);
int gax_onu_eth_autoNegotiationFailure_alarm(uint32_t slot, uint32_t pon, uint32_t onu,
                                             uint32_t port, uint32_t raise);
/* Always 0; item is the counter's item number. */
int gax_onu_eth_stats_threshold_upper_crossed_alarm(uint32_t slot, uint32_t pon, uint32_t onu,
                                                    uint32_t port, uint32_t raise, uint32_t item);
int gax_onu_eth_stats_threshold_lower_crossed_alarm(uint32_t slot, uint32_t pon, uint32_t onu,
                                                    uint32_t port, uint32_t raise, uint32_t item);
int qel_pon_los_alarm(uint32_t slot, uint32_t pon, uint32_t raise);
int qel_pon_optical_module_faulty_alarm(uint32_t slot, uint32_t pon, uint32_t raise);
/* A raise also clears the port's too-many-LLIDs alarm. */
int qel_pon_operation_disable_alarm(uint32_t slot, uint32_t pon, uint32_t raise);
int gax_num_of_links_exceeded_alarm(uint32_t slot, uint32_t pon, uint32_t raise);
/* -1 unless a raise names an online ONU with a known MAC address. */
int qel_pon_long_emit_alarm(uint32_t slot, uint32_t pon, uint32_t onu, uint32_t raise);

/* Clears every alarm of a PON port and its 64 ONU ids. 0, or -1 for a PON port above 7. */
int qel_pon_admin_disable_alarm(uint32_t slot, uint32_t pon);
/* Clears link-down, loopback and auto-negotiation of one ONU Ethernet port (0-based): 0, 1 when a
 * clear failed, -1 for a PON port above 7 or an ONU id above 63. */
int gax_onu_eth_admin_disable_alarm(uint32_t slot, uint32_t pon, uint32_t onu, uint32_t port);

/* ONU events (PON port 0-7, ONU id 0-63): 0, or -1 for anything out of range. */
int gax_onu_registered_event(uint32_t slot, uint32_t pon, uint32_t onu);
int gax_onu_deregistered_event(uint32_t slot, uint32_t pon, uint32_t onu);
int gax_onu_registered_event_by_peluna(uint32_t slot, uint32_t pon, uint32_t onu);
int gax_onu_deregistered_event_by_peluna(uint32_t slot, uint32_t pon, uint32_t onu);
/* Called by the ONU configuration facade after it has rebooted an ONU. */
int gax_onu_device_reset_event(uint32_t slot, uint32_t pon, uint32_t onu);

/* The ONU up/down log (/tmp/onu_updown.log under the runtime root). */
#define ONU_UPDOWN_LOG          "/tmp/onu_updown.log"
#define ONU_UPDOWN_LOG_TMP      "/tmp/temporary"
#define ONU_UPDOWN_LOG_MAX      1048576 /* trimmed after an append that passes this size */
#define ONU_UPDOWN_LOG_KEEP_OFF 524288  /* lines that begin at or after this offset survive */
/* Appends "<time> slot/pon/onu onu is <state>!" (PON and ONU numbers 1-based) and trims the
 * log. 0, or -1 when a file cannot be opened or written. */
int gax_write_onu_runstate_to_updownlog(uint32_t slot, uint32_t pon_no, uint32_t onu_no,
                                        const char *state);

#ifdef __cplusplus
}
#endif

#endif
