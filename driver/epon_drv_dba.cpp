// LLID bandwidth: upstream SLA and downstream shaping of one LLID.
#include "driver/epon_drv_dba.h"

#include "core/ponDaemon.h"
#include "driver/eponDrv.h"
#include "platform/lyr/lyr.h"
#include "platform/lyr/lyr_sys.h"
#include "sdk/api/sc_api.h"
#include "sdk/api/sc_fields.h"
#include "sdk/link/link.h"

#include <string.h>
#include <unistd.h>

#include <algorithm>

namespace {

// Rates become chip records here. The upstream call clamps the requested rates, lets the type
// decide which of them count, and sends a newly built SLA record. The downstream call reads the
// LLID's scheduler record, replaces its shaper scale, burst and units, and writes it back. Both go
// through with_retry, and a failure that remains is reported as APP_GENERAL_ERROR.
constexpr uint32_t kAssuredMax = 960000;
constexpr uint32_t kLineRate = 1000000;
// A smaller maximum is raised to this, so a max of 0 counts as 512 and is not rejected.
constexpr uint32_t kMaxFloor = 512;
constexpr int32_t kNoAnswer = 5;
constexpr size_t kSchedLen = scf::sched_onu::size;

uint32_t device(uint8_t dev) {
    return static_cast<uint32_t>(epon_device_id_find_by_index(dev));
}

bool llid_dbg(uint8_t dev, uint8_t pon, uint8_t llid) {
    return qel_epon_drv_debug_info_check(DRV_DEBUG_LLID, dev, pon, llid) != 0;
}

// A request without an answer is sent once more after 500 us.
template <typename F> int32_t with_retry(F send) {
    int32_t rc = send();
    if (rc == kNoAnswer) {
        usleep(500);
        // The second result is final, even when it is kNoAnswer again.
        rc = send();
    }
    return rc;
}

// Copies bytes, so the offset need not be aligned for T; the caller keeps off + sizeof v inside
// the buffer.
template <typename T> void put(uint8_t *p, size_t off, T v) {
    memcpy(p + off, &v, sizeof v);
}

} // namespace

extern "C" {

uint32_t qel_epon_drv_dba_llid_us_dba_set(uint8_t dev, uint8_t pon, uint8_t llid,
                                          const struct dba_bw_cfg *cfg) {
    if (!cfg) return APP_INVALID_PARAM;
    uint32_t f = std::min(cfg->fix, kAssuredMax);
    if (f == 0) f = 1;
    // The assured rate includes the fixed one: fix 100000 and assure 200000 give a = 300000.
    // Adding in 64 bits keeps a large fix from wrapping to a small rate before the cap.
    uint64_t sum = static_cast<uint64_t>(cfg->fix) + cfg->assure;
    uint32_t a = static_cast<uint32_t>(std::min<uint64_t>(sum, kAssuredMax));
    if (a == 0) a = 1;
    uint32_t m = std::max(std::min(cfg->max, kLineRate), kMaxFloor);
    uint32_t fixed, assured, maximum;
    switch (cfg->type) {
    case 1: fixed = assured = maximum = f; break;
    case 2:
        fixed = 0;
        assured = maximum = a;
        break;
    case 3:
        // An assured rate above the maximum is refused, not cut: fix 300000 plus assure 400000
        // makes 700000, which fails against a max of 500000.
        if (a > m) return APP_INVALID_PARAM;
        fixed = 0;
        assured = a;
        maximum = m;
        break;
    case 4:
        fixed = 0;
        assured = 1;
        maximum = m;
        break;
    case 5:
        if (a > m) return APP_INVALID_PARAM;
        fixed = f;
        assured = a;
        maximum = m;
        break;
    default: return APP_INVALID_PARAM;
    }
    if (fixed > assured) return APP_INVALID_PARAM;
    namespace sf = scf::dba_sla;
    uint8_t sla[sf::size] = {};
    put<uint32_t>(sla, sf::fir, fixed);
    put<uint32_t>(sla, sf::cir, assured);
    put<uint32_t>(sla, sf::pir, maximum);
    // The weight follows the assured rate in 20 steps and is at least 1: 480000 gives 10, 47999
    // gives 0 and is raised to 1.
    uint32_t unit = static_cast<uint32_t>(static_cast<uint64_t>(assured) * 20 / kAssuredMax);
    put<uint16_t>(sla, sf::weight, static_cast<uint16_t>(unit ? unit : 1));
    uint32_t d = device(dev);
    int32_t rc = with_retry([&] { return olt_dba_upstream_sla_cfg_set(d, pon, llid, sla); });
    if (llid_dbg(dev, pon, llid))
        zlog_debug(ponm, "[DRV ] llid(%d-%d-%d) DBA type:%d fix:%d assure:%d max:%d ret:%d", dev,
                   pon, llid, cfg->type, static_cast<int>(cfg->fix), static_cast<int>(cfg->assure),
                   static_cast<int>(cfg->max), rc);
    return rc == 0 ? 0 : APP_GENERAL_ERROR;
}

void gaxCalcRatio(uint32_t bw, uint32_t *tokens, uint16_t *ratio) {
    uint32_t t = 0, r = 0;
    // Above 51200 the rate is first rounded down to a multiple of 100, so 1000050 becomes 1000000
    // and counts as the full line rate.
    if (bw > 51200) bw -= bw % 100;
    if (bw == 0 || bw == kLineRate) {
        // no shaping
    } else if (bw % 400 == 0) {
        // Tokens and ratio express the rate as tokens * 400 / ratio, with the smallest ratio that
        // is exact: 800 gives 2 and 1, 600 gives 3 and 2, 300 gives 3 and 4.
        t = bw / 400;
        r = 1;
    } else if (bw % 200 == 0) {
        t = bw / 200;
        r = 2;
    } else if (bw % 100 == 0) {
        t = bw / 100;
        r = 4;
    } else {
        r = std::min<uint32_t>((26000000u / bw) & 0xFFFF, 250);
        uint64_t prod = static_cast<uint64_t>(bw) * r;
        // Rounds to the nearest token: 1110 with ratio 250 makes 277500, which is 693 with
        // remainder 300, so 694 tokens stand for about 1110.4.
        t = static_cast<uint32_t>(prod / 400 + (prod % 400 > 199 ? 1 : 0));
    }
    *tokens = t;
    *ratio = static_cast<uint16_t>(r);
}

uint32_t qel_epon_drv_dba_llid_ds_bw_set(uint8_t dev, uint8_t pon, uint8_t llid, uint32_t bw) {
    uint32_t d = device(dev);
    uint8_t rec[kSchedLen] = {};
    int32_t rc = with_retry([&] { return olt_sched_onu_cfg_get(d, pon, llid, rec); });
    // Without the current record nothing is written, since a record built from zeros would wipe
    // the scheduler fields outside the shaper.
    if (rc != 0) {
        if (llid_dbg(dev, pon, llid))
            zlog_debug(ponm, "[DRV ] llid(%d-%d-%d) get onu sched failed, ret:%d", dev, pon, llid,
                       rc);
        return APP_GENERAL_ERROR;
    }
    uint32_t tokens = 0;
    uint16_t ratio = 0;
    gaxCalcRatio(bw, &tokens, &ratio);
    namespace sh = scf::shaper;
    constexpr uint32_t at = scf::sched_onu::shaper;
    put<uint16_t>(rec, at + sh::scale, ratio);
    put<uint16_t>(rec, at + sh::burst, 128);
    put<uint32_t>(rec, at + sh::units, tokens);
    rc = with_retry([&] { return olt_sched_onu_cfg_set(d, pon, llid, rec); });
    if (llid_dbg(dev, pon, llid))
        zlog_debug(ponm,
                   "[DRV ] llid(%d-%d-%d) down bandwidth bw:%d ratio:%d token:%d burst:%d "
                   "weight:%d ret:%d",
                   dev, pon, llid, static_cast<int>(bw), ratio, static_cast<int>(tokens), 128,
                   rec[2], rc);
    return rc == 0 ? 0 : APP_GENERAL_ERROR;
}

uint32_t qel_epon_drv_dba_dynamic_set(uint8_t, uint8_t, uint32_t, uint8_t) {
    return 0;
}

uint32_t qel_epon_drv_dba_llid_us_dba_get(void) {
    return 0;
}

uint32_t qel_epon_drv_dba_link_ds_bw_get(void) {
    return 0;
}

} // extern "C"
