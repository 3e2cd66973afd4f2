// The NSCRTV variables of an ONU's CATV receiver (admin state, receiver information, gain
// control, alarm thresholds), the classification, queuing and marking rules of a UNI port, and
// the two private variables of customer variant 1 (port speed and duplex, system performance).
#include <cstring>

#include "driver/eponDrv.h"
#include "oam/oam_var.h"
#include "oam/olt_oam_internal.h"
#include "onu/classif.h"

namespace {

int32_t set_value(uint32_t dev, uint32_t pon, uint32_t llid, oam_var_id id, const uint8_t *v,
                  uint32_t n) {
    oam_var_call c;
    c.value = v;
    c.value_len = n;
    return oam_var_exchange(dev, pon, llid, id, c);
}

template <typename T, typename F>
int32_t get_into(uint32_t dev, uint32_t pon, uint32_t llid, oam_var_id id, T *out, uint32_t need,
                 F fill) {
    if (!out) return -1;
    oam_var_call c;
    c.decode = [&](const oam_answer &a) -> int32_t {
        if (a.refused()) return 1;
        if (!a.value_has(need)) return -1;
        T r = *out;
        fill(a.value(), r);
        *out = r;
        return 0;
    };
    return oam_var_exchange(dev, pon, llid, id, c);
}

// Field selects below this carry 6 value bytes, the others all 16.
constexpr uint8_t kShortFieldEnd = 12;

} // namespace

extern "C" {

// ---- CATV receiver ----

int32_t qel_epon_onu_nscrtv_catv_admin(uint32_t dev, uint32_t pon, uint32_t llid, uint32_t state) {
    oam_var_call c;
    c.value_num = state & 0xFF;
    return oam_var_exchange(dev, pon, llid, VAR_NSCRTV_CATV_ADMIN_SET, c);
}

// The ONU reports 1 for an output that is off.
int32_t qel_epon_onu_nscrtv_catv_admin_get(uint32_t dev, uint32_t pon, uint32_t llid,
                                           uint8_t *state) {
    return get_into(dev, pon, llid, VAR_NSCRTV_CATV_ADMIN_GET, state, 1,
                    [](const uint8_t *v, uint8_t &r) { r = v[0] == 1 ? 0 : 1; });
}

int32_t qel_epon_onu_nscrtv_catv_info_get(uint32_t dev, uint32_t pon, uint32_t llid,
                                          struct onu_catv_info *info) {
    return get_into(dev, pon, llid, VAR_NSCRTV_CATV_INFO_GET, info, 16,
                    [](const uint8_t *v, onu_catv_info &r) {
                        for (int i = 0; i < 4; i++) r.value[i] = oam_get32(v + 4 * i);
                    });
}

// Automatic gain control sends its upper value and range, manual its attenuation; the fields
// of the other kind (and all of them for an unknown type) go as zeros.
int32_t qel_epon_onu_nscrtv_catv_gain_ctrl(uint32_t dev, uint32_t pon, uint32_t llid,
                                           const struct onu_catv_gain_ctrl *g) {
    if (!g) return -1;
    uint8_t v[13] = {g->type};
    if (g->type == 1) {
        oam_put32(v + 1, (uint32_t)g->agc_upper);
        oam_put32(v + 5, g->agc_range);
    } else if (g->type == 2) {
        oam_put32(v + 9, g->mgc_atten);
    }
    return set_value(dev, pon, llid, VAR_NSCRTV_CATV_GAIN_SET, v, sizeof v);
}

int32_t qel_epon_onu_nscrtv_catv_gain_ctrl_get(uint32_t dev, uint32_t pon, uint32_t llid,
                                               struct onu_catv_gain_ctrl *g) {
    return get_into(dev, pon, llid, VAR_NSCRTV_CATV_GAIN_GET, g, 13,
                    [](const uint8_t *v, onu_catv_gain_ctrl &r) {
                        r.type = v[0];
                        r.agc_upper = (int32_t)oam_get32(v + 1);
                        r.agc_range = oam_get32(v + 5);
                        r.mgc_atten = oam_get32(v + 9);
                    });
}

int32_t qel_epon_onu_nscrtv_catv_alarm_threshold_set(uint32_t dev, uint32_t pon, uint32_t llid,
                                                     const struct onu_catv_thresholds *t) {
    if (!t) return -1;
    uint32_t in[8];
    memcpy(in, t, sizeof in);
    uint8_t v[32];
    for (int i = 0; i < 8; i++) oam_put32(v + 4 * i, in[i]);
    return set_value(dev, pon, llid, VAR_NSCRTV_CATV_THRESH_SET, v, sizeof v);
}

int32_t qel_epon_onu_nscrtv_catv_alarm_threshold_get(uint32_t dev, uint32_t pon, uint32_t llid,
                                                     struct onu_catv_thresholds *t) {
    return get_into(dev, pon, llid, VAR_NSCRTV_CATV_THRESH_GET, t, 32,
                    [](const uint8_t *v, onu_catv_thresholds &r) {
                        uint32_t out[8];
                        for (int i = 0; i < 8; i++) out[i] = oam_get32(v + 4 * i);
                        memcpy(&r, out, sizeof out);
                    });
}

// ---- port classification ----

// Clear (2) sends the action alone; any other action the rules of the entry that are valid
// and selected. Rules that do not fit one container are refused before sending.
int32_t qel_epon_onu_port_classif_set(uint32_t dev, uint32_t pon, uint32_t llid, uint32_t port,
                                      uint8_t action, const struct classif_entry *entry) {
    if (action != 2 && !entry) return -1;
    bool debug = qel_epon_drv_debug_info_check(DRV_DEBUG_LLID, dev, pon, llid) != 0;
    oam_var_call c;
    c.inst_kind = INST_PORT;
    c.inst = port + 1;
    c.body = [&](oam_writer &w) {
        uint32_t at = w.open(0xC7, 0x0031);
        w.u8(action);
        if (action != 2) {
            uint32_t count_at = w.len;
            w.u8(0);
            uint8_t taken = 0;
            for (int i = 0; i < CLASSIF_RULES; i++) {
                const classif_rule &r = entry->rule[i];
                if (!r.valid || !(entry->port_rule_mask & (1u << i))) continue;
                uint32_t bytes = 0, matches = 0;
                for (const classif_match &m : r.match)
                    if (m.valid) bytes += m.field < kShortFieldEnd ? 8 : 18, matches++;
                uint8_t len = (uint8_t)(3 + bytes);
                w.u8(r.precedence);
                w.u8(len);
                w.u8(r.queue);
                w.u8(r.pri_mark);
                w.u8((uint8_t)matches);
                int mi = 0;
                for (const classif_match &m : r.match) {
                    if (!m.valid) continue;
                    w.u8(m.field);
                    if (m.field < kShortFieldEnd) {
                        w.bytes(m.value, 6);
                        if (debug)
                            zlog_debug(ponm,
                                       "[DRV ] [%s:%d]%d select %d vo %d val "
                                       "%02x:%02x:%02x:%02x:%02x:%02x",
                                       __func__, __LINE__, mi, m.field, m.op, m.value[0],
                                       m.value[1], m.value[2], m.value[3], m.value[4], m.value[5]);
                    } else {
                        w.bytes(m.value, 16);
                    }
                    w.u8(m.op);
                    mi++;
                }
                if (debug)
                    zlog_debug(ponm, "[DRV ] [%s:%d]rule %d pre %d qMap %d priMark %d len %#x\r\n",
                               __func__, __LINE__, i, r.precedence, r.queue, r.pri_mark, len);
                taken++;
            }
            if (w.ok) w.f[count_at] = taken;
        }
        w.close(at);
    };
    return oam_var_exchange(dev, pon, llid, VAR_PORT_CLASSIF_SET, c);
}

// The list is asked for; its answer is not decoded.
int32_t qel_epon_onu_port_classif_get(uint32_t dev, uint32_t pon, uint32_t llid, uint32_t port,
                                      void *) {
    oam_var_call c;
    c.inst_kind = INST_PORT;
    c.inst = port + 1;
    c.value_num = 0x03;
    c.decode = [](const oam_answer &) -> int32_t { return 0; };
    return oam_var_exchange(dev, pon, llid, VAR_PORT_CLASSIF_GET, c);
}

// ---- customer variant 1 ----

// One code per port: speed - 1 (3 for 0), bit 3 for half duplex, bit 2 for full, shifted to the
// port's place; ports above 16 fall out of the 16 bits sent.
int32_t ctc_epon_onu_port_kadrel_speed_duplex_set(uint32_t dev, uint32_t pon, uint32_t llid,
                                                  uint32_t port, uint8_t speed, uint8_t duplex) {
    uint32_t code = speed == 0 ? 3u : speed - 1u;
    if (duplex == 0) code |= 8;
    if (duplex == 1) code |= 4;
    uint32_t v = port >= 1 && port <= 32 ? code << (port - 1) : 0;
    oam_var_call c;
    c.value_num = v & 0xFFFF;
    return oam_var_exchange(dev, pon, llid, VAR_PORT_SPEED_DUPLEX_V1, c);
}

// The two value bytes in little-endian order; a refusal leaves the value alone and is 0.
int32_t ctc_epon_onu_kadrel_sys_perf_get(uint32_t dev, uint32_t pon, uint32_t llid,
                                         uint16_t *perf) {
    if (!perf) return -1;
    oam_var_call c;
    c.decode = [&](const oam_answer &a) -> int32_t {
        if (a.refused()) return 0;
        if (!a.value_has(2)) return -1;
        *perf = (uint16_t)(a.value()[0] | a.value()[1] << 8);
        return 0;
    };
    return oam_var_exchange(dev, pon, llid, VAR_SYS_PERF_V1, c);
}

} // extern "C"
