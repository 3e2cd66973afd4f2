// Authorisation-list requests: per-PON-port MAC white and black lists and the white-list mode.
#include "sdk/api/sc_api_internal.h"

SC_GET(1, olt_auth_whitelist_mode_get, 145, uint8_t)
SC_SETV(1, olt_auth_whitelist_mode_set, 146, uint8_t)
SC_SET(1, olt_auth_whitelist_add, 147, uint8_t)
SC_SET(1, olt_auth_whitelist_del, 148, uint8_t)
SC_SET(1, olt_auth_blacklist_add, 149, uint8_t)
SC_SET(1, olt_auth_blacklist_del, 150, uint8_t)
SC_ACT(2, olt_auth_flush_set, 151)
