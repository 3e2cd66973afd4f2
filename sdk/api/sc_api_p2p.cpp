// Point-to-point forwarding requests.
#include "sdk/api/sc_api_internal.h"

// Reads and writes point-to-point configuration and entries, one chip request per call.
SC_GET(0, olt_p2p_cfg_get, 188, uint8_t)
SC_SET(1, olt_p2p_cfg_set, 189, uint8_t)
SC_GET(2, olt_p2p_entry_get, 190, uint8_t)
SC_SET(3, olt_p2p_entry_set, 191, uint8_t)
