// QoS service: LLID service levels, port policers and shapers, queue weights, port priority
// maps, the chip's QoS maps and the QoS mode of an LLID or a port.
#include "sdk/api/ess_internal.h"
#include "sdk/api/sc_fields.h"
#include "sdk/api/sc_api.h"

using namespace ess;

namespace {

// Translates service levels, rates, queue weights and priority maps into the chip's records and
// back. Setters check their arguments first, print a console line for most refusals, and then
// write either a record built from zero under a mask or one that was read and changed. Rates pass
// through a calc function into units and scale, and getters turn these back with rate_readback and
// the chip's te mode. Bursts are stored halved. Nothing is cached here, so getters report what the
// chip holds, and a failed chip call is returned as it came.
const uint8_t kLevels[16] = {16,  32,  48,  64,  80,  96,  112, 128,
                             144, 160, 176, 192, 208, 224, 240, 255};

// Rate of a policer or shaper setting as the chip applies it.
uint32_t rate_readback(const uint8_t *police, uint8_t te_mode) {
    uint16_t scale = get16(police, scf::police::scale);
    uint32_t units = get32(police, scf::police::units);
    // Scale 0 is how the setters here store rate 0, so it reads back as 0. The test also keeps the
    // divisions below from dividing by zero.
    if (scale == 0) return 0;
    // In mode 0 the quotient 250 / scale is taken before multiplying: 3 units at scale 2 give 125
    // x 3 = 375. In the other case the product comes first: 4 units at scale 1 give 40.
    return te_mode == 0 ? (250u / scale) * units : units * 10u / scale;
}

// Serves policers and shapers alike; at is where the setting begins inside the larger record.
// Scale and burst are cut to 16 bits, units keep 32.
void put_police(uint8_t *rec, uint32_t at, uint32_t units, uint32_t scale, uint32_t burst) {
    put16(rec, at + scf::police::scale, uint16_t(scale));
    put16(rec, at + scf::police::burst, uint16_t(burst));
    put32(rec, at + scf::police::units, units);
}

// Returns true when a value is refused, after printing why. The limits bound what follows: a burst
// of 32767 is stored as 16383, and a rate stays below the calc functions' special case of 1000000.
bool rate_burst_bad(const char *fn, uint32_t rate, uint32_t burst) {
    if (rate > 999999) {
        cs_printf("%s()  check rate failed, rate = %d, valid range(%d - %d)\n", fn, int(rate), 0,
                  999999);
        return true;
    }
    if (burst > 32767) {
        cs_printf("%s()  check burst failed, burst = %d, valid range(%d - %d)\n", fn, int(burst), 0,
                  32767);
        return true;
    }
    return false;
}

// True means refused, with the message already printed. Callers pass 3 as hi for PON-port settings
// and 7 where the ports 4 to 7 count too.
bool port_bad(const char *fn, uint16_t port, uint16_t hi) {
    if (port <= hi) return false;
    ESS_RANGE_FAIL(fn, "port", port, 0, hi);
    return true;
}

// 65535, the whole port, passes this check. A caller that needs a single LLID must refuse it
// separately, as the service-level functions do.
bool llid_arg_bad(const char *fn, uint16_t llid) {
    if (!llid_bad(llid)) return false;
    ESS_LLID_FAIL(fn, "llid", llid);
    return true;
}

bool value_bad(const char *fn, const char *name, uint32_t v, uint32_t lo, uint32_t hi) {
    if (v >= lo && v <= hi) return false;
    ESS_RANGE_FAIL(fn, name, v, lo, hi);
    return true;
}

// Chip codes for the three QoS mode numbers, filled by mode_codes_of. The p_ pair goes to the pri
// fields and the d_ pair to the dscp fields of a record.
struct mode_codes {
    uint8_t cos, p_flag, p_level, d_code, d_level;
};

} // namespace

extern "C" {

// Finds units and scale such that rate is 250 x units / scale: 1000 gives 4 and 1, 375 gives 3 and
// 2. Rate 0 would give scale 1, so callers skip the call for 0 and leave both values at 0.
void ess_te_calc_parameter(uint32_t rate, uint32_t *units, uint32_t *scale) {
    if (!units || !scale) return;
    // Full rate is marked by scale 0 alone. Units are not written here, so the caller must have
    // preset them.
    if (rate == 1000000) {
        *scale = 0;
    } else if (rate % 250 == 0) {
        *units = rate / 250;
        *scale = 1;
    } else if (rate % 125 == 0) {
        *units = rate / 125;
        *scale = 2;
    } else {
        // Dividing 16250000 by the rate keeps units at 65000 or less. Up to 65000 the scale is
        // capped at 250 and units equal the rate. For 100001 the scale is 162.
        uint64_t s = 16250000u / rate;
        if (s > 250) s = 250;
        // The division by 250 rounds to nearest, with a remainder of 125 or more going up: 100001
        // x 162 = 16200162 gives 64800, remainder 162, so 64801 units.
        uint64_t prod = uint64_t(rate) * s;
        *scale = uint32_t(s);
        *units = uint32_t(prod / 250 + (prod % 250 > 124 ? 1 : 0));
    }
}

// Calculation for the port egress shaper, in steps of 400, 200 and 100 where ess_te_calc_parameter
// uses 250 and 125. For example, 600 gives 3 units at scale 2, and 300 gives 3 units at scale 4.
void gax_te_calc_parameter(uint32_t rate, uint32_t *units, uint32_t *scale) {
    if (!units || !scale) return;
    // Rates above 51200 are rounded down to a multiple of 100, so 51250 becomes 51200. They
    // therefore end in one of the exact branches below, or in the full-rate case with both values
    // 0.
    if (rate > 51200) {
        rate = (rate / 100) * 100;
        if (rate == 1000000) {
            *units = 0;
            *scale = 0;
            return;
        }
    }
    if (rate % 400 == 0) {
        *units = rate / 400;
        *scale = 1;
    } else if (rate % 200 == 0) {
        *units = rate / 200;
        *scale = 2;
    } else if (rate % 100 == 0) {
        *units = rate / 100;
        *scale = 4;
    } else {
        // Reached by rates below 51200 that are not multiples of 100. The quotient is then at
        // least 317, so the cap applies and the result is scale 250 with units equal to the rate.
        uint64_t s = 16250000u / rate;
        if (s > 250) s = 250;
        uint64_t prod = uint64_t(rate) * s;
        *scale = uint32_t(s);
        *units = uint32_t(prod / 250 + (prod % 250 > 124 ? 1 : 0));
    }
}

int ess_llid_sla_set(uint16_t device, uint16_t port, uint16_t llid, const ess_llid_sla_cfg *cfg) {
    const char *fn = "ess_llid_sla_set";
    if (!cfg) {
        ESS_ASSERT_FAIL(fn);
        return SDK_LINK_BAD_ARGUMENT;
    }
    // The whole-port test comes last because llid_arg_bad lets 65535 through; that refusal prints
    // nothing. Checks stop at the first bad value, so one message appears per call.
    if (port_bad(fn, port, 3) || llid_arg_bad(fn, llid) ||
        value_bad(fn, "cfg->up_fir", cfg->up_fir, 0, 960000) ||
        (cfg->up_cir > 960000 && (ESS_RANGE_FAIL(fn, "cfg->up_cir", cfg->up_cir, 0, 1000000), 1)) ||
        value_bad(fn, "cfg->up_pir", cfg->up_pir, 512, 1000000) ||
        value_bad(fn, "cfg->dn_pir", cfg->dn_pir, 0, 1000000) ||
        value_bad(fn, "cfg->dn_pbs", cfg->dn_pbs, 0, 1000000) ||
        value_bad(fn, "cfg->up_weight", cfg->up_weight, 1, 16) ||
        value_bad(fn, "cfg->dn_weight", cfg->dn_weight, 1, 16) || llid == kWholePort)
        return SDK_LINK_BAD_ARGUMENT;
    namespace sf = scf::dba_sla;
    namespace of = scf::sched_onu;
    // The upstream record is built from zero and has no mask, so a field added to it must be
    // filled here as well.
    uint8_t sla[sf::size] = {};
    put32(sla, sf::fir, cfg->up_fir);
    put32(sla, sf::cir, cfg->up_cir);
    put32(sla, sf::pir, cfg->up_pir);
    put16(sla, sf::weight, cfg->up_weight);
    // Upstream goes to the chip before the downstream record is read. If a later step fails, the
    // new upstream levels stay in force although an error is returned.
    int rc = olt_dba_upstream_sla_cfg_set(device, port, llid, sla);
    if (rc != 0) return rc;
    uint8_t onu[of::size];
    rc = olt_sched_onu_cfg_get(device, port, llid, onu);
    if (rc != 0) return rc;
    // Weights 1 to 16 are stored as 0 to 15; ess_llid_sla_get adds the 1 again.
    onu[of::weight] = uint8_t(cfg->dn_weight - 1);
    uint32_t units = 0, scale = 0;
    // A dn_pir of 0 skips the calculation and one of 1000000 yields scale 0, so both are stored
    // with units and scale 0 and read back as 0.
    if (cfg->dn_pir != 0) ess_te_calc_parameter(cfg->dn_pir, &units, &scale);
    // Burst is kept in steps of two, so an odd value loses one: 101 is stored as 50 and reads back
    // as 100.
    put_police(onu, of::shaper, units, scale, cfg->dn_pbs / 2);
    return olt_sched_onu_cfg_set(device, port, llid, onu);
}

// Fills cfg after the three reads have succeeded, so a failure leaves it untouched. The te record
// is needed because its mode decides how units and scale become a rate.
int ess_llid_sla_get(uint16_t device, uint16_t port, uint16_t llid, ess_llid_sla_cfg *cfg) {
    const char *fn = "ess_llid_sla_get";
    if (!cfg) {
        ESS_ASSERT_FAIL(fn);
        return SDK_LINK_BAD_ARGUMENT;
    }
    if (port_bad(fn, port, 3) || llid_arg_bad(fn, llid) || llid == kWholePort)
        return SDK_LINK_BAD_ARGUMENT;
    namespace sf = scf::dba_sla;
    namespace of = scf::sched_onu;
    uint8_t sla[sf::size], onu[of::size], te[scf::te_cfg::size];
    int rc = olt_dba_upstream_sla_cfg_get(device, port, llid, sla);
    if (rc != 0) return rc;
    rc = olt_sched_onu_cfg_get(device, port, llid, onu);
    if (rc != 0) return rc;
    rc = olt_te_cfg_get(device, te);
    if (rc != 0) return rc;
    cfg->up_fir = get32(sla, sf::fir);
    cfg->up_cir = get32(sla, sf::cir);
    cfg->up_pir = get32(sla, sf::pir);
    cfg->up_weight = get16(sla, sf::weight);
    cfg->dn_weight = uint16_t(onu[of::weight] + 1);
    cfg->dn_pbs = uint32_t(get16(onu, of::shaper + scf::shaper::burst)) * 2;
    cfg->dn_pir = rate_readback(onu + of::shaper, te[scf::te_cfg::mode]);
    return 0;
}

// Does nothing and reports success, so ess_llid_init leaves the LLID's service levels as the chip
// has them.
int ess_llid_sla_init(uint16_t, uint16_t, uint16_t) {
    return 0;
}

int ess_port_rate_ingress_set(uint16_t device, uint16_t port, uint32_t rate, uint32_t burst) {
    const char *fn = "ess_port_rate_ingress_set";
    if (port_bad(fn, port, 7) || rate_burst_bad(fn, rate, burst)) return SDK_LINK_BAD_ARGUMENT;
    uint8_t rec[scf::te_port_rate::size] = {};
    uint32_t units = 0, scale = 0;
    // Rate 0 leaves units and scale at 0, the form that rate_readback reports as 0.
    if (rate != 0) ess_te_calc_parameter(rate, &units, &scale);
    put_police(rec, scf::te_port_rate::police, units, scale, burst / 2);
    // The mask names the main policer, since the rest of rec is zero and holds no settings for the
    // port's other policers.
    return olt_te_port_rate_set(device, port, scf::te_port_rate::MB_POLICE, rec);
}

// Both outputs stay as the caller set them when either read fails.
int ess_port_rate_ingress_get(uint16_t device, uint16_t port, uint32_t *rate, uint32_t *burst) {
    const char *fn = "ess_port_rate_ingress_get";
    if (!rate || !burst) {
        ESS_ASSERT_FAIL(fn);
        return SDK_LINK_BAD_ARGUMENT;
    }
    if (port_bad(fn, port, 7)) return SDK_LINK_BAD_ARGUMENT;
    uint8_t rec[scf::te_port_rate::size], te[scf::te_cfg::size];
    int rc = olt_te_port_rate_get(device, port, rec);
    if (rc != 0) return rc;
    rc = olt_te_cfg_get(device, te);
    if (rc != 0) return rc;
    const uint8_t *police = rec + scf::te_port_rate::police;
    *rate = rate_readback(police, te[scf::te_cfg::mode]);
    *burst = uint32_t(get16(police, scf::police::burst)) * 2;
    return 0;
}

int ess_port_rate_egress_set(uint16_t device, uint16_t port, uint32_t rate, uint32_t burst) {
    const char *fn = "ess_port_rate_egress_set";
    if (port_bad(fn, port, 7) || rate_burst_bad(fn, rate, burst)) return SDK_LINK_BAD_ARGUMENT;
    namespace pf = scf::sched_port;
    uint8_t rec[pf::size] = {};
    // The shaper is switched on even for rate 0, in which case it carries units and scale 0.
    rec[pf::shaper_en] = 1;
    uint32_t units = 0, scale = 0;
    // Egress uses the 400-step calculation, unlike ingress, so the same rate is stored with
    // different units and scale on the two sides: 1000 is 5 at scale 2 here and 4 at scale 1
    // there.
    if (rate != 0) gax_te_calc_parameter(rate, &units, &scale);
    put_police(rec, pf::shaper, units, scale, burst / 2);
    return olt_sched_port_cfg_set(device, port, pf::MB_SHAPER_EN | pf::MB_SHAPER, rec);
}

int ess_port_rate_egress_get(uint16_t device, uint16_t port, uint32_t *rate, uint32_t *burst) {
    const char *fn = "ess_port_rate_egress_get";
    if (!rate || !burst) {
        ESS_ASSERT_FAIL(fn);
        return SDK_LINK_BAD_ARGUMENT;
    }
    if (port_bad(fn, port, 7)) return SDK_LINK_BAD_ARGUMENT;
    namespace pf = scf::sched_port;
    uint8_t rec[pf::size], te[scf::te_cfg::size];
    int rc = olt_sched_port_cfg_get(device, port, rec);
    if (rc != 0) return rc;
    rc = olt_te_cfg_get(device, te);
    if (rc != 0) return rc;
    *rate = rate_readback(rec + pf::shaper, te[scf::te_cfg::mode]);
    *burst = uint32_t(get16(rec, pf::shaper + scf::shaper::burst)) * 2;
    return 0;
}

// Returns the index of the nearest entry in kLevels. A tie goes to the lower level: 24 lies 8 from
// both 16 and 32 and gives 0, while 25 gives 1.
uint8_t ess_qos_weight_ratio_get(uint16_t, uint32_t w) {
    if (w <= 16) return 0;
    for (uint8_t i = 1; i < 16; ++i) {
        if (w == kLevels[i]) return i;
        if (w < kLevels[i]) return w - kLevels[i - 1] <= kLevels[i] - w ? uint8_t(i - 1) : i;
    }
    // Reached by weights above 255, which take the top level.
    return 15;
}

int ess_port_sched_set(uint16_t device, uint16_t port, uint16_t llid, const uint8_t *weights) {
    const char *fn = "ess_port_sched_set";
    if (!weights) {
        ESS_ASSERT_FAIL(fn);
        return SDK_LINK_BAD_ARGUMENT;
    }
    if (port_bad(fn, port, 7) || llid_arg_bad(fn, llid)) return SDK_LINK_BAD_ARGUMENT;
    // Ports 4 to 7 have no LLID queues here, so they take the port record whatever llid says. A
    // PON port takes it when the whole port is meant.
    if (port >= 4 || llid == kWholePort) {
        namespace pf = scf::sched_port;
        uint8_t rec[pf::size] = {};
        // The first zero weight ends the list: 5, 3, 0, 9 stores 5, 3 and then zeros. The mask
        // covers the weights as a group, so the zeros replace older values.
        for (int q = 0; q < 8 && weights[q] != 0; ++q) rec[pf::weights + q] = weights[q];
        return olt_sched_port_cfg_set(device, port, pf::MB_WEIGHTS, rec);
    }
    namespace of = scf::sched_onu;
    uint8_t onu[of::size];
    int rc = olt_sched_onu_cfg_get(device, port, llid, onu);
    if (rc != 0) return rc;
    onu[of::mode] = 0;
    put16(onu, of::queues_on, 1);
    uint8_t *code = onu + of::queue_codes;
    // A nonzero weight becomes a level index of 0 to 15, which leaves the top bit clear. Weight 0
    // sets the top bit and keeps the low seven, so code 5 becomes 0x85 and the former level
    // remains visible.
    for (int q = 0; q < 8; ++q)
        code[q] = weights[q] ? ess_qos_weight_ratio_get(device, weights[q])
                             : uint8_t((code[q] & 0x7F) | 0x80);
    return olt_sched_onu_cfg_set(device, port, llid, onu);
}

// For an LLID the result is the level and not the weight once given, because ess_port_sched_set
// rounds to the nearest one. The levels come from the chip's own table, not from kLevels.
int ess_port_sched_get(uint16_t device, uint16_t port, uint16_t llid, uint8_t *weights) {
    const char *fn = "ess_port_sched_get";
    if (!weights) {
        ESS_ASSERT_FAIL(fn);
        return SDK_LINK_BAD_ARGUMENT;
    }
    if (port_bad(fn, port, 7) || llid_arg_bad(fn, llid)) return SDK_LINK_BAD_ARGUMENT;
    if (port >= 4 || llid == kWholePort) {
        uint8_t rec[scf::sched_port::size];
        int rc = olt_sched_port_cfg_get(device, port, rec);
        if (rc == 0) memcpy(weights, rec + scf::sched_port::weights, 8);
        return rc;
    }
    uint8_t onu[scf::sched_onu::size], sched[scf::sched_cfg::size];
    int rc = olt_sched_onu_cfg_get(device, port, llid, onu);
    if (rc != 0) return rc;
    rc = olt_sched_cfg_get(device, sched);
    if (rc != 0) return rc;
    for (int q = 0; q < 8; ++q) {
        uint8_t b = onu[scf::sched_onu::queue_codes + q];
        // A code with the top bit set reads as weight 0; otherwise its low four bits pick the
        // level.
        weights[q] = b < 128 ? sched[scf::sched_cfg::weight_levels + (b & 15)] : 0;
    }
    return 0;
}

// The map holds 16 bytes: entries 0 to 7 are the new priority and 8 to 15 the class of service,
// both indexed by the incoming priority. Four rules with two keys apiece cover the eight
// priorities.
int ess_qos_port_map_set(uint16_t device, uint16_t port, const uint8_t *map) {
    const char *fn = "ess_qos_port_map_set";
    if (!map) {
        ESS_ASSERT_FAIL(fn);
        return SDK_LINK_BAD_ARGUMENT;
    }
    if (port_bad(fn, port, 7)) return SDK_LINK_BAD_ARGUMENT;
    for (uint32_t j = 0; j < 4; ++j) {
        // Rules 26 to 29 of the port's block of 32: port 1 uses 58 to 61 and port 7 uses 250 to
        // 253, which still fits the byte.
        uint32_t idx = uint8_t(((port << 5) | 26) + j);
        namespace rf = scf::cls_rule;
        namespace kf = scf::cls_key;
        namespace af = scf::cls_fib;
        uint8_t rule[rf::size];
        int rc = olt_cls_g_rule_get(device, idx, rule);
        if (rc != 0) return rc;
        rule[rf::valid] = 1;
        rule[rf::two_keys] = 1;
        rule[rf::zero2] = 0;
        for (uint32_t s = 0; s < 2; ++s) {
            uint8_t *key = rule + rf::key_at(s);
            uint8_t *fib = rule + rf::fib_at(s);
            // Rule j and key s stand for priority 2j + s, so rule 2, key 1 handles 5.
            // ess_qos_port_map_get relies on the same numbering.
            uint8_t p = uint8_t(2 * j + s);
            key[kf::type] = kf::T_HALF;
            key[kf::zero1] = 0;
            key[kf::precedence] = 1;
            put32(key, kf::mask, kf::M_PRI);
            key[kf::pri_kind] = 1;
            key[kf::pri_top] = key[kf::pri_inner] = p;
            fib[af::pri] = map[p];
            fib[af::cos] = map[8 + p];
            fib[af::pri_en] = fib[af::cos_en] = 1;
            fib[af::pass] = 1;
            fib[af::tail_a] = 3;
            fib[af::tail_b] = 1;
            fib[af::tail_c] = 0;
        }
        rc = olt_cls_g_rule_set(device, idx, kMaskAll, rule);
        // A failure stops here with the earlier rules already changed, so the port can be left
        // with a partly new map.
        if (rc != 0) return rc;
    }
    return 0;
}

int ess_qos_port_map_get(uint16_t device, uint16_t port, uint8_t *map) {
    const char *fn = "ess_qos_port_map_get";
    if (!map) {
        ESS_ASSERT_FAIL(fn);
        return SDK_LINK_BAD_ARGUMENT;
    }
    if (port_bad(fn, port, 7)) return SDK_LINK_BAD_ARGUMENT;
    int result = 0;
    for (uint32_t j = 0; j < 4; ++j) {
        uint8_t rule[scf::cls_rule::size];
        int rc = olt_cls_g_rule_get(device, uint8_t(((port << 5) | 26) + j), rule);
        if (rc != 0) return rc;
        // Map entries of a rule that is not valid are not written, so they keep the caller's
        // values.
        if (rule[scf::cls_rule::valid] != 1) {
            result = 3;
            continue;
        }
        result = 0;
        for (uint32_t s = 0; s < 2; ++s) {
            const uint8_t *fib = rule + scf::cls_rule::fib + scf::cls_rule::fib_size * s;
            map[2 * j + s] = fib[scf::cls_fib::pri];
            map[8 + 2 * j + s] = fib[scf::cls_fib::cos];
        }
    }
    return result;
}

} // extern "C"

namespace {

// Walks the QoS map tables in blocks, reading each block and, for a set, writing it back.
int qos_map_io(uint16_t device, ess_qos_map_cfg *cfg, bool set) {
    for (uint32_t p = 0; p < 8; ++p) {
        using namespace scf::qos_map;
        // The call moves all eight entries in one go, and a pass uses the one at p. On a set, the
        // read keeps an entry's other bytes intact.
        uint8_t t[8 * entry_8021p];
        int rc = olt_qos_8021p_get(device, 0, 0, 8, t);
        if (rc != 0) return rc;
        if (!set) {
            cfg->up_8021p[p] = t[entry_8021p * p + up];
            cfg->dn_8021p[p] = t[entry_8021p * p + dn];
            continue;
        }
        t[entry_8021p * p + up] = cfg->up_8021p[p];
        t[entry_8021p * p + dn] = cfg->dn_8021p[p];
        rc = olt_qos_8021p_set(device, 0, 0, 8, t);
        if (rc != 0) return rc;
    }
    // Describes one map table, so that the DSCP and TC tables can share the loop below: 64 entries
    // in blocks of 8 and 256 in blocks of 32. The remark calls take one argument fewer than the
    // map calls.
    struct table {
        uint32_t total, block;
        uint8_t *up, *dn, *up_rm, *dn_rm;
        int32_t (*get)(uint32_t, uint32_t, uint32_t, uint32_t, uint8_t *);
        int32_t (*put)(uint32_t, uint32_t, uint32_t, uint32_t, const uint8_t *);
        int32_t (*rm_get)(uint32_t, uint32_t, uint32_t, uint8_t *);
        int32_t (*rm_put)(uint32_t, uint32_t, uint32_t, const uint8_t *);
    } tables[2] = {
        {64, 8, cfg->up_dscp, cfg->dn_dscp, cfg->up_dscp_remark, cfg->dn_dscp_remark,
         olt_qos_dscp_get, olt_qos_dscp_set, olt_qos_dscp_te_remark_get,
         olt_qos_dscp_te_remark_set},
        {256, 32, cfg->up_tc, cfg->dn_tc, cfg->up_tc_remark, cfg->dn_tc_remark, olt_qos_tc_get,
         olt_qos_tc_set, olt_qos_tc_te_remark_get, olt_qos_tc_te_remark_set},
    };
    for (const table &t : tables)
        for (uint32_t first = 0; first < t.total; first += t.block) {
            using scf::qos_map::dn, scf::qos_map::up, scf::qos_map::entry_dscp,
                scf::qos_map::entry_remark;
            // The loop steps through both tables with entry_dscp, which is right only while a TC
            // entry has the same size.
            static_assert(scf::qos_map::entry_dscp == scf::qos_map::entry_tc);
            // Sized for the larger block, 32 entries of up to 8 bytes. A bigger block or entry
            // needs a bigger buffer.
            uint8_t buf[32 * 8];
            int rc = t.get(device, 0, first, t.block, buf);
            if (rc != 0) return rc;
            for (uint32_t i = 0; i < t.block; ++i) {
                if (set) {
                    buf[entry_dscp * i + up] = t.up[first + i];
                    buf[entry_dscp * i + dn] = t.dn[first + i];
                } else {
                    t.up[first + i] = buf[entry_dscp * i + up];
                    t.dn[first + i] = buf[entry_dscp * i + dn];
                }
            }
            if (set && (rc = t.put(device, 0, first, t.block, buf)) != 0) return rc;
            // The buffer is reused for the remark entries, so the map block must have been stored
            // or copied out by now.
            rc = t.rm_get(device, first, t.block, buf);
            if (rc != 0) return rc;
            for (uint32_t i = 0; i < t.block; ++i) {
                if (set) {
                    buf[entry_remark * i + up] = t.up_rm[first + i];
                    buf[entry_remark * i + dn] = t.dn_rm[first + i];
                } else {
                    t.up_rm[first + i] = buf[entry_remark * i + up];
                    t.dn_rm[first + i] = buf[entry_remark * i + dn];
                }
            }
            if (set && (rc = t.rm_put(device, first, t.block, buf)) != 0) return rc;
        }
    return 0;
}

bool mode_codes_of(uint16_t cos, uint16_t p, uint16_t d, mode_codes *c) {
    static const uint8_t cos_code[3] = {2, 1, 3};
    // Priority modes 0, 1 and 2 become flag and level 1/31, 1/1 and 0/31. ess_qos_mode_get needs
    // both values to tell them apart.
    static const uint8_t p_flag[3] = {1, 1, 0}, p_level[3] = {31, 1, 31};
    // Modes 0 and 3 share code 1 and differ in their level, 15 against 14.
    static const uint8_t d_code[4] = {1, 3, 0, 1}, d_level[4] = {15, 15, 15, 14};
    if (cos > 2 || p > 2 || d > 3) return false;
    *c = {cos_code[cos], p_flag[p], p_level[p], d_code[d], d_level[d]};
    return true;
}

} // namespace

extern "C" {

int ess_qos_map_set(uint16_t device, const ess_qos_map_cfg *cfg) {
    const char *fn = "ess_qos_map_set";
    if (!cfg) {
        ESS_ASSERT_FAIL(fn);
        return SDK_LINK_BAD_ARGUMENT;
    }
    struct pair {
        const uint8_t *up, *dn;
        const char *up_name, *dn_name;
        int n;
    } pairs[3] = {
        {cfg->up_8021p, cfg->dn_8021p, "cfg->up_8021p[i]", "cfg->dn_8021p[i]", 8},
        {cfg->up_dscp, cfg->dn_dscp, "cfg->up_dscp[i]", "cfg->dn_dscp[i]", 64},
        {cfg->up_tc, cfg->dn_tc, "cfg->up_tc[i]", "cfg->dn_tc[i]", 256},
    };
    // Checks the three maps completely before the first write, so a refused value changes nothing
    // on the chip. Values 0 to 8 pass. The remark arrays are not checked.
    for (const pair &p : pairs)
        for (int i = 0; i < p.n; ++i)
            if (value_bad(fn, p.up_name, p.up[i], 0, 8) || value_bad(fn, p.dn_name, p.dn[i], 0, 8))
                return SDK_LINK_BAD_ARGUMENT;
    // qos_map_io also fills the struct on a get and so takes it non-const; the copy keeps the
    // caller's data const.
    ess_qos_map_cfg copy = *cfg;
    return qos_map_io(device, &copy, true);
}

int ess_qos_map_get(uint16_t device, ess_qos_map_cfg *cfg) {
    if (!cfg) {
        ESS_ASSERT_FAIL("ess_qos_map_get");
        return SDK_LINK_BAD_ARGUMENT;
    }
    // Entries are filled block by block, so after an error cfg may hold part of the chip's maps.
    return qos_map_io(device, cfg, false);
}

int ess_qos_map_global_init(uint16_t device) {
    ess_qos_map_cfg c;
    for (int i = 0; i < 8; ++i) c.up_8021p[i] = c.dn_8021p[i] = uint8_t(i);
    for (int i = 0; i < 64; ++i) {
        // The top three of the six DSCP bits give the priority: 46 / 8 is 5. Remarking is the
        // identity, so the DSCP value itself stays the same.
        c.up_dscp[i] = c.dn_dscp[i] = uint8_t(i / 8);
        c.up_dscp_remark[i] = c.dn_dscp_remark[i] = uint8_t(i);
    }
    for (int i = 0; i < 256; ++i) {
        // Splits the 256 TC values into eight bands of 32: 200 / 32 gives 6.
        c.up_tc[i] = c.dn_tc[i] = uint8_t(i / 32);
        c.up_tc_remark[i] = c.dn_tc_remark[i] = uint8_t(i);
    }
    return ess_qos_map_set(device, &c);
}

int ess_qos_mode_set(uint16_t device, uint16_t port, uint16_t llid, uint16_t mode_cos,
                     uint16_t mode_8021p, uint16_t mode_dscp) {
    const char *fn = "ess_qos_mode_set";
    // On ports 4 to 7 the llid is ignored, so any value passes there.
    if (port_bad(fn, port, 7) || (port < 4 && llid_arg_bad(fn, llid))) return SDK_LINK_BAD_ARGUMENT;
    mode_codes c;
    // An unknown mode number is refused without a console line, unlike a bad port or llid.
    if (!mode_codes_of(mode_cos, mode_8021p, mode_dscp, &c)) return SDK_LINK_BAD_ARGUMENT;
    if (port < 4 && llid != kWholePort) {
        namespace sf = scf::sub_ingress;
        uint8_t s[sf::size] = {};
        s[sf::cos] = c.cos;
        s[sf::cos_level] = 15;
        s[sf::dscp_code] = c.d_code;
        s[sf::dscp_level] = c.d_level;
        s[sf::pri_src] = 2;
        s[sf::pri_flag] = c.p_flag;
        s[sf::pri_level] = c.p_level;
        // The record is zero apart from the QoS fields, so the mask must stay limited to them; the
        // LLID's classifier block lives in the same record.
        return olt_sub_ingress_behavior_set(device, (uint32_t(port) << 9) + llid, sf::M_QOS_MODE,
                                            s);
    }
    namespace pf = scf::port_ingress;
    uint8_t r[pf::size] = {};
    r[pf::cos_level] = 15;
    r[pf::cos] = c.cos;
    r[pf::dscp_level] = c.d_level;
    r[pf::dscp_code] = c.d_code;
    r[pf::pri_src] = 2;
    r[pf::pri_level] = c.p_level;
    r[pf::pri_flag] = c.p_flag;
    return olt_port_ingress_behavior_set(device, port, pf::M_QOS_MODE, r);
}

// Reverses mode_codes_of. Callers should preset the outputs, because a combination that matches no
// mode can leave one unwritten while the result is still 0.
int ess_qos_mode_get(uint16_t device, uint16_t port, uint16_t llid, uint16_t *mode_cos,
                     uint16_t *mode_8021p, uint16_t *mode_dscp) {
    const char *fn = "ess_qos_mode_get";
    if (!mode_cos || !mode_8021p || !mode_dscp) {
        ESS_ASSERT_FAIL(fn);
        return SDK_LINK_BAD_ARGUMENT;
    }
    if (port_bad(fn, port, 7) || (port < 4 && llid_arg_bad(fn, llid))) return SDK_LINK_BAD_ARGUMENT;
    uint8_t cos, cos_level, p_flag, p_level, d_code, d_level;
    if (port < 4 && llid != kWholePort) {
        namespace sf = scf::sub_ingress;
        uint8_t s[sf::size];
        int rc = olt_sub_ingress_behavior_get(device, (uint32_t(port) << 9) + llid, s);
        if (rc != 0) return rc;
        cos = s[sf::cos], cos_level = s[sf::cos_level], d_code = s[sf::dscp_code],
        d_level = s[sf::dscp_level], p_flag = s[sf::pri_flag], p_level = s[sf::pri_level];
    } else {
        namespace pf = scf::port_ingress;
        uint8_t r[pf::size];
        int rc = olt_port_ingress_behavior_get(device, port, r);
        if (rc != 0) return rc;
        cos_level = r[pf::cos_level], cos = r[pf::cos], d_level = r[pf::dscp_level],
        d_code = r[pf::dscp_code], p_level = r[pf::pri_level], p_flag = r[pf::pri_flag];
    }
    // The class-of-service code is judged only at level 15, and an unknown code there returns -1
    // before the other two modes are looked at.
    if (cos_level == 15) {
        if (cos == 2)
            *mode_cos = 0;
        else if (cos == 1)
            *mode_cos = 1;
        else if (cos == 3)
            *mode_cos = 2;
        else
            return -1;
    }
    if (p_flag == 1 && p_level == 31)
        *mode_8021p = 0;
    else if (p_flag == 0 && p_level == 31)
        *mode_8021p = 2;
    else if (p_flag == 1 && p_level == 1)
        *mode_8021p = 1;
    // The level must be tested along with the code: code 1 means mode 0 at level 15 and mode 3 at
    // level 14.
    if (d_level == 15) {
        if (d_code == 1)
            *mode_dscp = 0;
        else if (d_code == 3)
            *mode_dscp = 1;
        else if (d_code == 0)
            *mode_dscp = 2;
    } else if (d_level == 14 && d_code == 1) {
        *mode_dscp = 3;
    }
    return 0;
}

// Gives the eight ports an identity map, with priority p kept as p and also used as class of
// service, and rate 0 in both directions. The burst of 256 is stored as 128. Results are not
// checked, so one failing port does not stop the others.
void ess_port_qos_init(uint16_t device) {
    uint8_t map[16];
    for (int p = 0; p < 8; ++p) map[p] = map[8 + p] = uint8_t(p);
    for (uint16_t port = 0; port < 8; ++port) {
        ess_qos_port_map_set(device, port, map);
        ess_port_rate_ingress_set(device, port, 0, 256);
        ess_port_rate_egress_set(device, port, 0, 256);
    }
}

void qos_mode_get(uint16_t device, uint16_t port, uint16_t llid) {
    // Preset because ess_qos_mode_get may succeed without writing all three.
    uint16_t c = 0, p = 0, d = 0;
    if (ess_qos_mode_get(device, port, llid, &c, &p, &d) == 0)
        cs_printf("ess_qos_mode_get mode_cos = %d mode_8021p = %d mode_dscp = %d\n", c, p, d);
    else
        cs_printf("ess_qos_mode_get failed \n");
}

void bdg_mode_get(uint16_t device) {
    uint8_t sys_mode = 0, mac_move = 0, mac_learn = 0;
    uint32_t age = 0;
    if (ess_bdg_mode_get(device, &sys_mode, &mac_move, &mac_learn, &age) == 0)
        cs_printf("ess_bdg_mode_get sys_mode = %d mac_move = %d mac_learn = %d age = %d\n",
                  sys_mode, mac_move, mac_learn, int(age));
    else
        cs_printf("ess_bdg_mode_get failed \n");
}

// Assigns the LLID's classifier blocks again, for instance after the classifier mode has changed.
// A port count of 0 or above 128 leads to blocks with count 0.
void qos_test(uint16_t device, uint16_t port, uint16_t llid) {
    uint16_t m = ess_max_llid_num_get(device, port);
    ess_llid_up_cls_init(device, port, llid, m);
    ess_llid_dn_cls_init(device, port, llid, m);
}

} // extern "C"
