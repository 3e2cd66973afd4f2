// Protection-switching requests.
#include "sdk/api/sc_api_internal.h"

// Reads and sets the protection-switching state of PON ports and LLIDs, and triggers actions that
// carry only key words. Each call is one request to the chip.
SC_GET(1, olt_psg_pon_cfg_get, 168, uint8_t)
SC_SET(2, olt_psg_pon_cfg_set, 169, uint8_t)
SC_ACT(1, olt_psg_pon_giveup, 170)
SC_ACT(1, olt_psg_pon_restore, 171)
SC_ACT(2, olt_psg_pon_remote_sync, 172)
SC_GET(2, olt_psg_llid_info_get, 173, uint8_t)
SC_SET(2, olt_psg_llid_info_set, 174, uint8_t)
SC_GET(1, olt_psg_pon_status_get, 175, uint32_t)
SC_SET(1, olt_psg_llid_giveup, 176, uint8_t)
SC_ACT(1, olt_psg_pon_activate, 273)
SC_SET(1, olt_psg_miss_report_enable, 299, uint8_t)
