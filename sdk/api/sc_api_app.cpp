// Application requests (the chip's own OAM, link encryption switch and PTP) and the OAM send
// hook through which the OAM stack sends every OAM frame.
#include <string.h>

#include "sdk/api/sc_api_internal.h"

using sc_api::kWhole;
using sc_api::request;

SC_GET(0, olt_app_cfg_get, 16, uint8_t)
SC_SET(1, olt_app_cfg_set, 17, uint8_t)
SC_ACT(3, olt_app_oam_loop_set, 18)
SC_GET(2, olt_app_oam_info_get, 243, uint8_t)
SC_GET(2, olt_app_oam_stats_get, 244, uint8_t)
SC_ACT(3, olt_app_oam_stats_clear, 245)
SC_SET(2, olt_app_oam_info_set, 254, uint8_t)
SC_GET(0, olt_app_ptp_gps_cfg_get, 255, uint8_t)
SC_SET(0, olt_app_ptp_gps_cfg_set, 256, uint8_t)
SC_ACT(1, olt_app_oam_pon_giveup, 271)
SC_SET(1, olt_app_oam_llid_giveup, 272, uint8_t)
SC_ACT(1, olt_app_oam_pon_activate, 274)
SC_GET(1, olt_app_crypto_cfg_get, 280, uint8_t)
SC_SET(1, olt_app_crypto_cfg_set, 281, uint8_t)
SC_GET(2, olt_app_crypto_llid_enable_get, 282, uint32_t)
SC_SETV(2, olt_app_crypto_llid_enable_set, 283, uint32_t)
SC_SET(0, olt_app_ptp_8021as_trigger_set, 285, uint8_t)

namespace {

constexpr uint32_t kPtpCfgLen = 48, kPtpScaled = 40;
constexpr uint32_t kOamFrameMax = 1536;

} // namespace

extern "C" {

int32_t olt_app_oam_send(uint32_t device_id, uint32_t pon, uint32_t llid, const uint8_t *frame,
                         uint16_t length) {
    if (!frame || length > kOamFrameMax) return SDK_LINK_BAD_ARGUMENT;
    return request(19, device_id, {pon, llid, length}, {{frame, kWhole}});
}

// The chip keeps the value at offset 40 as micro-units in an unsigned 64-bit integer.
int32_t olt_app_ptp_pon_cfg_set(uint32_t device_id, uint32_t pon, uint32_t mask,
                                const uint8_t *cfg) {
    if (!cfg) return SDK_LINK_BAD_ARGUMENT;
    uint8_t v[kPtpCfgLen];
    memcpy(v, cfg, sizeof v);
    double d;
    memcpy(&d, v + kPtpScaled, 8);
    // A negative, huge or NaN value has no unsigned integer: it saturates instead of being
    // undefined.
    double m = d * 1000000.0;
    uint64_t u = !(m > 0) ? 0 : m >= 18446744073709551616.0 ? UINT64_MAX : uint64_t(m);
    memcpy(v + kPtpScaled, &u, 8);
    return request(287, device_id, {pon, mask}, {{v, kWhole}});
}

int32_t olt_app_ptp_pon_cfg_get(uint32_t device_id, uint32_t pon, uint8_t *cfg) {
    if (!cfg) return SDK_LINK_BAD_ARGUMENT;
    int32_t rc = request(286, device_id, {pon}, {{cfg, kWhole}});
    if (rc == 0) {
        uint64_t u;
        memcpy(&u, cfg + kPtpScaled, 8);
        double d = double(u) / 1000000.0;
        memcpy(cfg + kPtpScaled, &d, 8);
    }
    return rc;
}

int32_t qel_olt_app_oam_send(uint16_t chip, const uint8_t *msg) {
    if (!msg) return SDK_LINK_BAD_ARGUMENT;
    uint32_t pon, llid, len;
    memcpy(&pon, msg, 4);
    memcpy(&llid, msg + 4, 4);
    memcpy(&len, msg + 8, 4);
    pkt_descriptor d;
    memset(&d, 0, sizeof d);
    d.port = uint16_t(pon);
    d.llid = uint16_t(llid);
    d.len = uint16_t(len);
    d.cos = 7;
    d.buf_num = 1;
    // The frame is used in place; the OAM stack keeps it.
    d.buf[0].data = const_cast<uint8_t *>(msg + 12);
    d.buf[0].len = uint16_t(len);
    return olt_pkt_tx(chip, &d);
}

} // extern "C"
