// Classification requests: the classifier configuration, global and subscriber rules.
#include "sdk/api/sc_api_internal.h"

SC_GET(0, olt_cls_cfg_get, 177, uint8_t)
SC_SET(1, olt_cls_cfg_set, 178, uint8_t)
SC_GET(3, olt_cls_s_rule_get, 179, uint8_t)
SC_SET(4, olt_cls_s_rule_set, 180, uint8_t)
SC_GET(1, olt_cls_g_rule_get, 181, uint8_t)
SC_SET(2, olt_cls_g_rule_set, 182, uint8_t)
SC_SET(5, olt_cls_s_rule_mset, 259, uint8_t)
