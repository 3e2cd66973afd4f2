/*
 * Wraps driver reads for single ONUs, addressed by zero-based port and ONU number, and turns their
 * status codes into true or false for the web formatters. Callers use the output only after true.
 */
#include "mgmt/pon_web_records.h"

#include <string.h>

#include "driver/epon_drv_onu_db.h"
#include "driver/epon_drv_onu_ext_model.h"
#include "oam/olt_oam.h"
#include "onu/onucfg.h"

// The header repeats these driver sizes; if the driver's change, the build stops here instead of a
// read overrunning a caller's buffer.
static_assert(kPonWebVlanWords == ONU_PORT_VLAN_WORDS, "remote VLAN record");
static_assert(kPonWebExtModelLen == ONU_EXT_MODEL_LEN, "extended model");

bool pon_web_onu_version(uint8_t port, uint8_t onu, pon_web_version *out) {
    onu_ver_info v;
    memset(&v, 0, sizeof v);
    memset(out, 0, sizeof *out);
    uint32_t rc = qel_epon_onucfg_onu_ver_info_get(0, port, onu, &v);
    // An offline ONU's stored record passes too, so a caller that wants a live ONU must test that
    // itself.
    if (rc != 0 && rc != APP_ONT_OFFLINE) return false;
    memcpy(out->vendor_id, v.vendor_id, 4);
    memcpy(out->model, v.onu_model, 4);
    memcpy(out->hw_version, v.hw_version, sizeof v.hw_version);
    memcpy(out->sw_version, v.sw_version, sizeof v.sw_version);
    out->ctc_ver = v.ctc_ver;
    memcpy(out->fw_version, v.fw_version, sizeof v.fw_version);
    memcpy(out->chip_vendor, v.chip_vendor_id, 2);
    memcpy(out->chip_model, v.chip_model, 2);
    out->chip_revision = v.chip_revision;
    memcpy(out->chip_date, v.chip_date, 3);
    return true;
}

bool pon_web_srv_binding(uint8_t port, uint8_t onu, uint16_t *srv_id) {
    onu_auth_profile_ids ids{};
    if (qel_epon_onucfg_get_profile_info(0, port, onu, reinterpret_cast<uint16_t *>(&ids)) != 0)
        return false;
    *srv_id = ids.srv_profile_id;
    return true;
}

bool pon_web_ext_model(uint8_t port, uint8_t onu, char *text) {
    // The extra byte keeps the text terminated when the model fills all 32 characters.
    memset(text, 0, kPonWebExtModelLen + 1);
    return qel_epon_onucfg_onu_ext_model_get(0, port, onu, text) == 0;
}

bool pon_web_port_vlan(uint8_t port, uint8_t onu, uint8_t uni, uint32_t *words) {
    memset(words, 0, 4 * kPonWebVlanWords);
    return qel_epon_onucfg_eth_port_vlan_remote_get(0, port, onu, uni, words) == 0;
}
