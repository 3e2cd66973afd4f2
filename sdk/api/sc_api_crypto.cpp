// Encryption requests: a PON port's encryption configuration and each LLID's switch, keys,
// software switch and active key.
#include "sdk/api/sc_api_internal.h"

SC_GET(2, olt_crypto_llid_enable_get, 183, uint8_t)
SC_ACT(3, olt_crypto_llid_enable_set, 184)
SC_GET(1, olt_crypto_pon_dbg_get, 185, uint32_t)
SC_GET(1, olt_crypto_pon_cfg_get, 186, uint8_t)
SC_SET(2, olt_crypto_pon_cfg_set, 187, uint8_t)
SC_GET(3, olt_crypto_llid_key_get, 276, uint8_t)
SC_SET(3, olt_crypto_llid_key_set, 277, uint8_t)
SC_GET(2, olt_crypto_llid_sw_enable_get, 278, uint32_t)
SC_SETV(2, olt_crypto_llid_sw_enable_set, 279, uint32_t)
SC_GET(2, olt_crypto_llid_key_active_id_get, 284, uint8_t)
