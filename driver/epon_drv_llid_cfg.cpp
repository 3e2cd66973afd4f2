// The LLID setting operations: each applies one configuration item of one ONU, to the ONU through
// one OAM builder or to the OLT chip on the LLID's behalf, and returns the result unchanged. They
// hold no lock of their own; the builders hold their phy unit's request mutex for one request.
#include "driver/epon_drv_llid_cfg.h"

#include <math.h>
#include <stdio.h>
#include <string.h>

#include <initializer_list>

#include "core/ponDaemon.h"
#include "core/ponStart.h"
#include "core/utilities.h"
#include "driver/eponDrv.h"
#include "driver/eponDrvDim.h"
#include "driver/epon_drv_dba.h"
#include "driver/epon_drv_onu_db.h"
#include "oam/olt_oam.h"
#include "onu/classif.h"
#include "platform/lyr/lyr.h"
#include "pon/acl.h"
#include "sdk/api/ess.h"
#include "sdk/api/sc_api.h"
#include "sdk/api/sc_fields.h"
#include "sdk/link/link.h"
#include "sdk/runtime/sdk_runtime.h"

namespace {

// Applies single settings to an ONU addressed by chip index, PON and LLID. Most setters follow one
// path: CHECK refuses an address out of range or a null record, the value is reshaped for the
// request builder or SDK call, and the result is logged through LLID_DEBUG and returned. Alarm
// setters first read the negotiated version to choose between two request forms. The chip-side
// part adds or flushes classification and VLAN rules bound to the LLID and keeps some of their
// indexes in the ONU database. The last functions edit rule blocks of two slots directly.
bool addr_ok(uint8_t dev, uint8_t pon, uint8_t llid) {
    return dev < qel_epon_drv_db_sys_max_dev_num_get() &&
           pon < qel_epon_drv_db_dev_max_pon_num_get() &&
           llid < qel_pon_drv_onu_db_pon_max_llid_num();
}

bool llid_dbg(uint8_t dev, uint8_t pon, uint8_t llid) {
    return qel_epon_drv_debug_info_check(DRV_DEBUG_LLID, dev, pon, llid) != 0;
}

// Uses dev, pon and llid by name from the enclosing function, so these must be in scope. The
// arguments are evaluated only when debugging is on for that LLID and must therefore have no side
// effects. fmt has to be a string literal, since it is joined to the prefix.
#define LLID_DEBUG(fmt, ...)                                                                       \
    do {                                                                                           \
        if (llid_dbg(dev, pon, llid))                                                              \
            zlog_debug(ponm, "[DRV ] llid(%d-%d-%d) " fmt, dev, pon, llid, ##__VA_ARGS__);         \
    } while (0)

// Returns from the enclosing function, so it fits only functions with an integer result and
// parameters named dev, pon and llid. Pointers to test go in as arguments; with none, the array is
// empty, which relies on a compiler extension, and only the address is checked. It stands first in
// a setter, before a record is read.
#define CHECK(...)                                                                                 \
    do {                                                                                           \
        if (!addr_ok(dev, pon, llid)) return APP_INVALID_PARAM;                                    \
        const void *ptrs_[] = {__VA_ARGS__};                                                       \
        for (const void *p_ : ptrs_)                                                               \
            if (!p_) return APP_INVALID_PARAM;                                                     \
    } while (0)

// Only the value 1 selects the first text. A 2 is logged like a 0, even where the request itself
// carries the 2.
const char *on_off(uint32_t v, const char *on, const char *off) {
    return v == 1 ? on : off;
}

uint32_t device_of(uint8_t dev) {
    return (uint32_t)epon_device_id_find_by_index(dev);
}

// Chip-wide key of an LLID: the PON in bits 9 and up, the LLID below. PON 3 with LLID 5 gives 3 *
// 512 + 5 = 1541.
uint32_t llid_key(uint8_t pon, uint8_t llid) {
    return ((uint32_t)pon << 9) + llid;
}

// The negotiated CTC version, or false when the LLID record cannot be read.
bool ctc_ver(uint8_t dev, uint8_t pon, uint8_t llid, uint8_t *ver) {
    // v is read only after the lookup succeeded. The alarm setters take false as nothing to do and
    // return 0 without sending a request.
    onu_ver_info v;
    if (qel_pon_drv_onu_db_llid_info_tbl_get_ver_info(dev, pon, llid, &v) != 0) return false;
    *ver = v.ctc_ver;
    return true;
}

// A whole alarm family goes as its switches, then (only when they were taken) its thresholds.
using AlarmAllSet = int32_t (*)(uint32_t, uint32_t, uint32_t, uint32_t, const void *);
// Both functions get the same record t. When the switches are refused, their error is returned and
// the thresholds are not sent; otherwise the answer to the thresholds is the result.
uint32_t alarm_all_set(uint8_t dev, uint8_t pon, uint8_t llid, uint32_t port, const void *t,
                       AlarmAllSet config, AlarmAllSet threshold) {
    uint32_t ret = (uint32_t)config(dev, pon, llid, port, t);
    if (ret == 0) ret = (uint32_t)threshold(dev, pon, llid, port, t);
    return ret;
}

// Puts the priority into the top three bits of the 802.1Q tag: VLAN 100 with priority 5 gives 100
// + 40960 = 41060. A priority above 7 means none was given and leaves the VLAN as it is.
uint16_t vlan_tag(uint16_t vlan, uint8_t priority) {
    return priority <= 7 ? (uint16_t)(vlan | priority << 13) : vlan;
}

// The driver's own classification rules: what a cfg leaves out, and the console lines of a
// refused argument as the switch services print them.
constexpr uint8_t kAbsent = 255;
// As bind_llid this value stands for a rule on the whole port; it lies outside the LLID range of 0
// to 127, so the two cannot collide.
constexpr uint16_t kWholePort = 65535;
// Key type that qel_epon_drv_llid_cls_delete writes to release a slot.
constexpr uint8_t kKeyUnused = 5;

void assert_fail(const char *fn, int line) {
    cs_printf("%s() _%d_: assert fail\n", fn, line);
}
void range_fail(const char *fn, const char *name, uint32_t v, int lo, int hi) {
    cs_printf("%s()  check parameter %s failed, %s = %d, valid range(%d - %d)\n", fn, name, name,
              (int)v, lo, hi);
}
void llid_fail(const char *fn, const char *name, uint32_t v) {
    cs_printf("%s() check parameter %s failed, %s = %d ,valid range (0 - %d) \n", fn, name, name,
              (int)v, 127);
}
void flag_fail(const char *fn, const char *name, uint32_t v) {
    cs_printf("%s() check parameter %s failed, %s = %d ,valid vlaue [%d, %d] \n", fn, name, name,
              (int)v, 1, 0);
}
// Rule fields are addressed by byte offset, so memcpy is used to stay independent of alignment. at
// counts bytes, not elements: the second port of an array starts at offset + 2.
void put16(uint8_t *r, uint32_t at, uint16_t v) {
    memcpy(r + at, &v, 2);
}
void put32(uint8_t *r, uint32_t at, uint32_t v) {
    memcpy(r + at, &v, 4);
}

} // namespace

extern "C" {

/* ---- VoIP and POTS ---- */

// The store keeps the map as its text; the ONU gets the digit map record made of it (two bytes
// not read, the map, its length), so that no character of the text is lost on the way.
uint32_t qel_epon_drv_llid_set_sip_digit_map(uint8_t dev, uint8_t pon, uint8_t llid,
                                             const char *map) {
    CHECK(map);
    uint8_t rec[ONU_DIGIT_MAP_RECORD] = {};
    // strnlen stops at ONU_DIGIT_MAP_MAX, so a map that fills its field without a terminator is
    // still read within bounds. The rest of the record stays zero.
    uint32_t len = (uint32_t)strnlen(map, ONU_DIGIT_MAP_MAX);
    memcpy(rec + ONU_DIGIT_MAP_OFFSET, map, len);
    memcpy(rec + ONU_DIGIT_MAP_LEN_OFFSET, &len, sizeof len);
    uint32_t ret = (uint32_t)qel_epon_onu_voip_sip_digit_map(dev, pon, llid, rec);
    LLID_DEBUG("sip_digit_map set, ret %d", ret);
    return ret;
}

// The VoIP records go to the ONU as they are stored.
#define LLID_VOIP_SET(fn, rec, builder, what)                                                      \
    uint32_t fn(uint8_t dev, uint8_t pon, uint8_t llid, const rec *cfg) {                          \
        CHECK(cfg);                                                                                \
        uint32_t ret = (uint32_t)builder(dev, pon, llid, cfg);                                     \
        LLID_DEBUG(what " set, ret %d", ret);                                                      \
        return ret;                                                                                \
    }
// Each use of the macro defines one complete setter: the function name, its record type, the
// builder that sends it and the text for the log. The text must be a literal because it is joined
// into the format string.
LLID_VOIP_SET(qel_epon_drv_llid_set_sip_para, voip_sip_cfg, qel_epon_onu_voip_sip_para_config,
              "sip_para")
LLID_VOIP_SET(qel_epon_drv_llid_set_global_para, voip_global_cfg, qel_epon_onu_voip_global_para,
              "global_para")
LLID_VOIP_SET(qel_epon_drv_llid_set_h248_para, voip_h248_cfg, qel_epon_onu_voip_h248_para_config,
              "h248_para")
LLID_VOIP_SET(qel_epon_drv_llid_set_h248_rtp_rid, voip_rtp_tid_cfg,
              qel_epon_onu_voip_h248_rip_tid_config, "h248_rtp_tid")

uint32_t qel_epon_drv_llid_set_fax_modem(uint8_t dev, uint8_t pon, uint8_t llid,
                                         const voip_fax_modem_cfg *cfg) {
    // The log shows two derived words: fax_mode 1 as t38, any other value as t30, and modem 1 as
    // auto-vbd, any other as neg. The builder gets the record unchanged.
    CHECK(cfg);
    uint32_t ret = (uint32_t)qel_epon_onu_voip_fax_modem(dev, pon, llid, cfg);
    LLID_DEBUG("voiceT38Enable=%s faxModemControl=%s, ret %d", on_off(cfg->fax_mode, "t38", "t30"),
               on_off(cfg->modem, "auto-vbd", "neg"), ret);
    return ret;
}

// pots is passed on as it is, without the step of one that many of the UNI port setters below add.
uint32_t qel_epon_drv_llid_pots_set_op(uint8_t dev, uint8_t pon, uint8_t llid, uint8_t pots,
                                       uint8_t state) {
    CHECK();
    uint32_t ret = (uint32_t)qel_epon_onu_voip_pots_admin(dev, pon, llid, pots, state);
    LLID_DEBUG("pots %d admin=%s, ret %d", pots, on_off(state, "enable", "disable"), ret);
    return ret;
}

uint32_t qel_epon_drv_llid_pots_set_sip_user_para(uint8_t dev, uint8_t pon, uint8_t llid,
                                                  uint8_t pots, const voip_sip_user_cfg *user) {
    CHECK(user);
    uint32_t ret = (uint32_t)qel_epon_onu_voip_pots_sip_user_para(dev, pon, llid, pots, user);
    LLID_DEBUG("pots %d sip_user_para set, ret %d", pots, ret);
    return ret;
}

uint32_t qel_epon_drv_llid_pots_set_h248_user_tid(uint8_t dev, uint8_t pon, uint8_t llid,
                                                  uint8_t pots, const char *tid) {
    CHECK(tid);
    uint32_t ret = (uint32_t)qel_epon_onu_voip_pots_h248_user_tid_set(dev, pon, llid, pots, tid);
    LLID_DEBUG("pots %d h248_user_tid=%s, ret %d", pots, tid, ret);
    return ret;
}

/* ---- UNI ports ---- */

uint32_t qel_epon_drv_llid_port_set_catv_op_state(uint8_t dev, uint8_t pon, uint8_t llid,
                                                  uint8_t uni, uint8_t state) {
    CHECK();
    // The NSCRTV form first; the CTC form only for an ONU that refuses it.
    uint32_t ret = (uint32_t)qel_epon_onu_nscrtv_catv_admin(dev, pon, llid, state == 0 ? 1 : 2);
    // State 0 means on. The forms use different codes: the first sends 1 for on and 2 for off, the
    // second 1 for on and 0 for off. The answer to the second attempt replaces the first, so an
    // ONU that takes either form yields 0. uni appears only in the log.
    if (ret != 0) ret = (uint32_t)qel_epon_onu_catv_admin(dev, pon, llid, state == 0 ? 1 : 0);
    LLID_DEBUG("eth %d catv op state %s, ret %d", uni, state == 0 ? "on" : "off", ret);
    return ret;
}

uint32_t qel_epon_drv_llid_port_set_pm_period(uint8_t dev, uint8_t pon, uint8_t llid, uint8_t uni,
                                              uint32_t period) {
    CHECK();
    // Ports are counted from 0 here and from 1 in the request, hence uni + 1. The last argument is
    // 0 for a single port; the ONU-wide setter below sends port 0 with a 1 there.
    uint32_t ret = (uint32_t)qel_epon_onu_ctc_pm_period_set(dev, pon, llid, uni + 1u, period, 0);
    LLID_DEBUG("eth %d pm period %#4x, ret %d", uni, period, ret);
    return ret;
}

uint32_t qel_epon_drv_llid_set_pm_period(uint8_t dev, uint8_t pon, uint8_t llid, uint32_t period) {
    CHECK();
    uint32_t ret = (uint32_t)qel_epon_onu_ctc_pm_period_set(dev, pon, llid, 0, period, 1);
    LLID_DEBUG("pm period %d, ret %d", period, ret);
    return ret;
}

uint32_t qel_epon_drv_llid_port_set_dn_policing(uint8_t dev, uint8_t pon, uint8_t llid, uint8_t uni,
                                                const port_dn_policing_cfg *cfg) {
    CHECK(cfg);
    // Any nonzero enable becomes true. The rates are passed also when policing is off, so the
    // builder gets the full set in both cases.
    uint32_t ret = (uint32_t)qel_epon_onu_eth_ds_policing(dev, pon, llid, uni + 1u,
                                                          cfg->enable != 0, cfg->cir, cfg->pir);
    LLID_DEBUG("eth %d cir %#4x pir %#4x, ret %d", uni, cfg->cir, cfg->pir, ret);
    return ret;
}

uint32_t qel_epon_drv_llid_port_set_up_policing(uint8_t dev, uint8_t pon, uint8_t llid, uint8_t uni,
                                                const port_up_policing_cfg *cfg) {
    CHECK(cfg);
    uint32_t ret = (uint32_t)qel_epon_onu_eth_up_policing(
        dev, pon, llid, uni + 1u, cfg->enable != 0, cfg->cir, cfg->cbs, cfg->ebs);
    LLID_DEBUG("eth %d cbs %#4x ebs %#4x cir %#4x, ret %d", uni, cfg->cbs, cfg->ebs, cfg->cir, ret);
    return ret;
}

// A count of 0 has a code of its own on the wire, and that code depends on the customer mode. The
// log shows the count as the caller gave it, not the value sent.
uint32_t qel_epon_drv_llid_port_set_max_mac(uint8_t dev, uint8_t pon, uint8_t llid, uint8_t uni,
                                            uint8_t count) {
    CHECK();
    uint32_t ret;
    if (qel_epon_customer_mode() == 1) {
        // Here 0 goes out as 255 and every other count unchanged, 255 included.
        ret = (uint32_t)qel_epon_onu_eth_max_mac_count(dev, pon, llid, uni + 1u,
                                                       count == 0 ? 255 : count);
    } else {
        // In this form 0 and 255 trade places: 0 is sent as 255 and 255 as 0, while a count such
        // as 16 stays 16.
        uint8_t sent = count == 0 ? 255 : count == 255 ? 0 : count;
        ret = (uint32_t)qel_epon_onu_nscrtv_eth_max_mac_count(dev, pon, llid, uni + 1u, sent);
    }
    LLID_DEBUG("eth %d max mac %d, ret %d", uni, count, ret);
    return ret;
}

uint32_t qel_epon_drv_llid_port_set_max_group(uint8_t dev, uint8_t pon, uint8_t llid, uint8_t uni,
                                              uint8_t count) {
    CHECK();
    uint32_t ret = (uint32_t)qel_epon_onu_eth_maxgrp_set(dev, pon, llid, uni + 1u, count);
    LLID_DEBUG("eth %d max group %d, ret %d", uni, count, ret);
    return ret;
}

uint32_t qel_epon_drv_llid_port_set_storm_control(uint8_t dev, uint8_t pon, uint8_t llid,
                                                  uint8_t uni, const port_storm_ctrl_cfg *cfg) {
    CHECK(cfg);
    // The fields are filled by position, so this line depends on the order of the members of
    // onu_storm_cfg.
    onu_storm_cfg s{cfg->admin, cfg->type, cfg->rate};
    uint32_t ret = (uint32_t)qel_epon_onu_eth_storm_ctrl_config(dev, pon, llid, uni + 1u, &s);
    LLID_DEBUG("eth %d storm control %s, type %d rate %d, ret %d", uni,
               on_off(cfg->admin, "enable", "disable"), cfg->type, cfg->rate, ret);
    return ret;
}

uint32_t qel_epon_drv_llid_port_set_op_state(uint8_t dev, uint8_t pon, uint8_t llid, uint8_t uni,
                                             uint8_t state) {
    CHECK();
    // The state goes through unchanged. The log prints 1 as off and anything else as on, so 1 is
    // the value that closes the port as far as the log tells.
    uint32_t ret = (uint32_t)qel_epon_onu_eth_op_state_config(dev, pon, llid, uni + 1u, state);
    LLID_DEBUG("eth %d op state %s, ret %d", uni, on_off(state, "off", "on"), ret);
    return ret;
}

uint32_t qel_epon_drv_llid_port_set_flow_control(uint8_t dev, uint8_t pon, uint8_t llid,
                                                 uint8_t uni, uint8_t on) {
    CHECK();
    uint32_t ret = (uint32_t)qel_epon_onu_eth_flow_ctrl(dev, pon, llid, uni + 1u, on);
    LLID_DEBUG("eth %d flow control %s, ret %d", uni, on_off(on, "on", "off"), ret);
    return ret;
}

// Translates the stored speed code for one of two request families. With customer code 1 a single
// request carries speed and duplex from a table; otherwise auto-negotiation is set first and the
// speed goes in a second request.
uint32_t qel_epon_drv_llid_port_set_speed(uint8_t dev, uint8_t pon, uint8_t llid, uint8_t uni,
                                          uint8_t code) {
    CHECK();
    if (gax_customer_code == 1) {
        // Rows are code, speed, duplex: code 18 is sent as speed 2 with duplex 1, and code 1 as
        // speed 1 with duplex 2. A code without a row is refused below with APP_INVALID_PARAM
        // before anything is sent.
        static const struct {
            uint8_t code, speed, duplex;
        } map[] = {{0, 0, 0},  {1, 1, 2},  {2, 2, 2},  {3, 3, 2},  {4, 0, 2},  {16, 1, 0},
                   {17, 1, 1}, {18, 2, 1}, {19, 3, 1}, {20, 0, 1}, {32, 3, 0}, {48, 2, 0}};
        for (const auto &m : map) {
            if (m.code != code) continue;
            uint32_t ret = (uint32_t)ctc_epon_onu_port_kadrel_speed_duplex_set(
                dev, pon, llid, uni + 1u, m.speed, m.duplex);
            LLID_DEBUG("eth %d speed_duplex %d, ret %d", uni, code, ret);
            return ret;
        }
        return APP_INVALID_PARAM;
    }
    // Codes not listed in the switch keep their own value: 17 is sent as 1 and 18 as 3, but 5
    // stays 5.
    uint8_t mapped = code;
    switch (code) {
    case 0: mapped = 0; break;
    case 1: mapped = 2; break;
    case 2: mapped = 4; break;
    case 3: mapped = 5; break;
    case 17: mapped = 1; break;
    case 18: mapped = 3; break;
    case 19: mapped = 5; break;
    default: break;
    }
    // Code 0 asks for auto-negotiation with a 2; every other code sends a 1, which must be
    // accepted before a speed is set.
    uint32_t ret =
        (uint32_t)qel_epon_onu_eth_neg_admin(dev, pon, llid, uni + 1u, code == 0 ? 2 : 1);
    // Only the auto-negotiation answer counts; the speed follows it.
    if (ret == 0) qel_epon_onu_eth_speed_duplex(dev, pon, llid, uni + 1u, mapped);
    LLID_DEBUG("eth %d speed_duplex %d, ret %d", uni, mapped, ret);
    return ret;
}

// Picks the plainest request that expresses the configuration. Mode 2 tags with a pool VLAN and
// mode 0 is transparent. Any other mode looks at the entries: none, or one that equals the native
// VLAN, gives a tag; entries that keep their VLAN give a trunk; entries that share a network VLAN
// give an aggregation; the rest is a translation. uni is passed without adding one in all of these
// calls.
uint32_t qel_epon_drv_llid_port_set_vlan(uint8_t dev, uint8_t pon, uint8_t llid, uint8_t uni,
                                         uint16_t native_vlan, const port_vlan_cfg *cfg) {
    CHECK(cfg);
    LLID_DEBUG("eth %d vlan mode %d", uni, cfg->mode);
    if (cfg->mode == 2) {
        // Pool VLANs are stored from 0, so an alloc_vlan of 99 becomes VID 100. ONU_POOL_VLAN_NONE
        // must be caught before the addition, or it would turn into an ordinary-looking number.
        if (cfg->alloc_vlan == ONU_POOL_VLAN_NONE) return APP_INVALID_PARAM;
        uint16_t vid = (uint16_t)(cfg->alloc_vlan + 1);
        LLID_DEBUG("eth %d vlan pool %d", uni, vid);
        return (uint32_t)qel_epon_onu_eth_vlan_tag(dev, pon, llid, uni, vid);
    }
    if (cfg->mode == 0) return (uint32_t)qel_epon_onu_eth_vlan_tp(dev, pon, llid, uni);

    // A user_vlan of 0 marks a free entry. The array keeps pointers to the occupied ones in their
    // order, so that the steps below can count from 0 to n without gaps.
    const port_vlan_entry *used[ONU_CFG_VLAN_NUM];
    int n = 0;
    for (const port_vlan_entry &e : cfg->entry)
        if (e.user_vlan != 0) used[n++] = &e;
    if (n == 0) return (uint32_t)qel_epon_onu_eth_vlan_tag(dev, pon, llid, uni, native_vlan);
    // native_vlan may carry a priority in its top bits, so it is masked to 12 bits for the
    // comparison, yet passed to the builder whole.
    if (n == 1 && used[0]->svlan == used[0]->user_vlan && used[0]->svlan == (native_vlan & 0xFFF))
        return (uint32_t)qel_epon_onu_eth_vlan_tag(dev, pon, llid, uni, native_vlan);
    bool all_same = true;
    for (int i = 0; i < n; i++) all_same = all_same && used[i]->svlan == used[i]->user_vlan;
    // Word 0 holds a count and the items follow. The size fits the largest aggregation, four
    // groups of ten words. A trunk uses 1 + n words and a translation 1 + 2 * n, so n must stay at
    // 20 or below.
    uint32_t setting[1 + 4 * 10] = {};
    if (all_same) {
        setting[0] = (uint32_t)n;
        // As in vlan_tag, a priority up to 7 goes to bits 13 to 15 and a higher one is left out;
        // here the VLAN is masked to 12 bits as well.
        for (int i = 0; i < n; i++)
            setting[1 + i] = (used[i]->user_vlan & 0xFFF) |
                             (used[i]->user_priority <= 7 ? used[i]->user_priority << 13 : 0);
        return (uint32_t)qel_epon_onu_eth_vlan_trunk(dev, pon, llid, uni, native_vlan, setting);
    }
    // Aggregation groups by network-side VLAN; two entries sharing one make it N:1.
    struct Group {
        // The layout is the wire order of the aggregation setting, copied as a block: count,
        // network tag, eight user tags, ten words in all. Adding or moving a member would shift
        // what the builder reads.
        uint32_t count, target, member[8];
    } groups[4] = {};
    int ng = 0;
    bool shared = false;
    // Entries are gathered by svlan in order of first appearance. With user VLANs 10 and 11 on
    // svlan 200 and 12 on svlan 300, group 0 gets target 200 with two members and group 1 gets
    // target 300 with one; the second entry finds group 0 and sets shared.
    for (int i = 0; i < n; i++) {
        const port_vlan_entry &e = *used[i];
        // The search compares only the low 12 bits of the target, because vlan_tag may have put a
        // priority above them. When it ends with g equal to ng, the VLAN is new.
        int g = 0;
        while (g < ng && (groups[g].target & 0xFFF) != e.svlan) g++;
        if (g < ng) {
            shared = true;
            if (groups[g].count < 8)
                groups[g].member[groups[g].count++] = vlan_tag(e.user_vlan, e.user_priority);
        } else if (ng < 4) {
            groups[ng].target = vlan_tag(e.svlan, e.svlan_priority);
            groups[ng].member[0] = vlan_tag(e.user_vlan, e.user_priority);
            groups[ng++].count = 1;
        } else {
            break;
        }
    }
    if (shared) {
        // Only the groups in use are copied: two groups take 2 * 10 words behind the count in word
        // 0.
        setting[0] = (uint32_t)ng;
        memcpy(&setting[1], groups, sizeof(Group) * (size_t)ng);
        return (uint32_t)qel_epon_onu_eth_vlan_ag(dev, pon, llid, uni, native_vlan, setting);
    }
    // Without a shared svlan each entry is a one-to-one pair: entry 0 fills words 1 and 2, entry 1
    // words 3 and 4, the user tag before the network tag.
    setting[0] = (uint32_t)n;
    for (int i = 0; i < n; i++) {
        setting[1 + 2 * i] = vlan_tag(used[i]->user_vlan, used[i]->user_priority);
        setting[2 + 2 * i] = vlan_tag(used[i]->svlan, used[i]->svlan_priority);
    }
    return (uint32_t)qel_epon_onu_eth_vlan_tl(dev, pon, llid, uni, native_vlan, setting);
}

uint32_t qel_epon_drv_llid_port_set_mc_tag_mode(uint8_t dev, uint8_t pon, uint8_t llid, uint8_t uni,
                                                const port_mc_vlan_cfg *cfg) {
    CHECK(cfg);
    // Filled only in mode 2. In the other modes pair_num stays 0, which tells the builder that
    // pairs holds nothing to read.
    uint16_t pairs[2 * ONU_CFG_MVLAN_NUM];
    onu_tag_strip_cfg s{(uint8_t)cfg->mode, 0, pairs};
    if (cfg->mode == 2) {
        for (const auto &t : cfg->translation) {
            if (t.mc_vlan == 0) continue;
            // Pairs lie side by side as multicast VLAN and user VLAN. A missing user VLAN maps the
            // multicast VLAN to itself, so 500 with 0 gives the pair 500, 500.
            pairs[2 * s.pair_num] = t.mc_vlan;
            pairs[2 * s.pair_num + 1] = t.user_vlan ? t.user_vlan : t.mc_vlan;
            s.pair_num++;
        }
        // A translation without a single pair is refused before a request is sent.
        if (s.pair_num == 0) return APP_INVALID_PARAM;
    }
    uint32_t ret = (uint32_t)qel_epon_onu_eth_mc_tagstrip(dev, pon, llid, uni + 1u, &s);
    LLID_DEBUG("eth %d mc mode %d, ret %d", uni, cfg->mode, ret);
    return ret;
}

uint32_t qel_epon_drv_llid_port_set_mvlan(uint8_t dev, uint8_t pon, uint8_t llid, uint8_t uni,
                                          uint8_t op, const uint16_t *list) {
    CHECK(list);
    uint16_t vlans[ONU_CFG_MVLAN_NUM];
    uint8_t count = 0;
    // Zeros mark free places in the list and are squeezed out, so 0, 100, 0, 200 becomes 100, 200
    // with a count of 2.
    for (int i = 0; i < ONU_CFG_MVLAN_NUM; i++)
        if (list[i]) vlans[count++] = list[i];
    // Op 2 needs no VLANs and is always sent, with a count of 0. With any other op an empty list
    // means nothing to do and counts as success.
    if (op != 2 && count == 0) return 0;
    uint32_t ret = (uint32_t)qel_epon_onu_port_mc_vlan_set(dev, pon, llid, uni + 1u, op,
                                                           op == 2 ? 0 : count, vlans);
    LLID_DEBUG("set mvlan, ret %d", ret);
    return ret;
}

uint32_t qel_epon_drv_llid_port_set_classif(uint8_t dev, uint8_t pon, uint8_t llid, uint8_t uni,
                                            uint16_t rule_id, uint8_t rules) {
    CHECK();
    LLID_DEBUG("eth %d classification %d", uni, rule_id);
    // This request goes out first in every case, also when a rule follows, so the port does not
    // carry the old rule over. With rule_id 0 it is the whole job.
    qel_epon_onu_port_classif_set(dev, pon, llid, uni, 2, nullptr);
    if (rule_id == 0) return 0;
    classif_entry entry;
    uint32_t ret = qel_epon_classif_rule_entry_get(rule_id, rules, &entry);
    printf("[%s:%d]llid(%d-%d-%d) eth %d classification %d\r\n", __func__, __LINE__, dev, pon, llid,
           uni, rule_id);
    // entry is filled only when the lookup succeeded, so it must not be used otherwise. The
    // function returns the lookup's result, not the answer of the port request.
    if (ret == 0) qel_epon_onu_port_classif_set(dev, pon, llid, uni, 1, &entry);
    return ret;
}

// Sends one alarm profile to a port in the form of the negotiated version: 0x30 takes the v3 pair
// of builders and every other version the v21 pair. uni goes through unchanged here, whereas the
// setters for a single alarm add one for a UNI port.
uint32_t qel_epon_drv_llid_port_set_alarm(uint8_t dev, uint8_t pon, uint8_t llid, uint8_t uni,
                                          const alarm_profile_thresholds *t) {
    CHECK(t);
    uint8_t ver;
    if (!ctc_ver(dev, pon, llid, &ver)) return 0;
    uint32_t ret =
        ver == 0x30
            ? alarm_all_set(dev, pon, llid, uni, t, qel_epon_onu_port_alarm_config_set_v3_all,
                            qel_epon_onu_port_alarm_threshold_set_v3_all)
            : alarm_all_set(dev, pon, llid, uni, t, qel_epon_onu_port_alarm_config_set_v21_all,
                            qel_epon_onu_port_alarm_threshold_set_v21_all);
    LLID_DEBUG("set port alarm, ret %d", ret);
    return ret;
}

uint32_t qel_epon_drv_llid_pon_set_alarm(uint8_t dev, uint8_t pon, uint8_t llid,
                                         const alarm_profile_thresholds *t) {
    CHECK(t);
    uint8_t ver;
    if (!ctc_ver(dev, pon, llid, &ver)) return 0;
    // The same choice as for a UNI port, with port 0, since the target is the PON side of the ONU.
    uint32_t ret =
        ver == 0x30 ? alarm_all_set(dev, pon, llid, 0, t, qel_epon_onu_pon_alarm_config_set_v3_all,
                                    qel_epon_onu_pon_alarm_threshold_set_v3_all)
                    : alarm_all_set(dev, pon, llid, 0, t, qel_epon_onu_pon_alarm_config_set_v21_all,
                                    qel_epon_onu_pon_alarm_threshold_set_v21_all);
    LLID_DEBUG("set alarm, ret %d", ret);
    return ret;
}

// Converts the thresholds in place before sending them, so t no longer holds hundredths
// afterwards. The same record must not be passed twice, or it would be converted twice. When the
// version cannot be read, the function returns before the conversion and t is unchanged.
uint32_t qel_epon_drv_llid_set_optical_alarm(uint8_t dev, uint8_t pon, uint8_t llid,
                                             optical_alarm_thresholds *t) {
    CHECK(t);
    uint8_t ver;
    if (!ctc_ver(dev, pon, llid, &ver)) return 0;
    // 0.01 dBm to 0.1 uW, 0.01 mA to 2 uA, 0.01 V to 100 uV, 0.01 C to 1/256 C.
    for (int i = 0; i < OPTICAL_THRESHOLD_NUM; i++) {
        optical_threshold &e = t->entry[i];
        // A disabled entry is zeroed, so that no unconverted number is left in the record.
        if (e.enabled == 0) {
            e.threshold = e.restore = 0;
            continue;
        }
        // The kinds repeat every ten entries: 0 to 3 are power, 4 and 5 current, 6 and 7 voltage,
        // 8 and 9 temperature. Entry 14 therefore converts like entry 4.
        int k = i % 10;
        auto conv = [k](int32_t v) -> int32_t {
            // Examples for input in hundredths: a power of 0 gives 10000 + 1 = 10001, a current of
            // 1000 (10 mA) gives 5000, a voltage of 300 (3 V) gives 30000 and a temperature of
            // 7050 (70.5 C) gives 18048. The casts cut toward zero.
            double x = v / 100.0;
            if (k < 4) return (int32_t)(pow(10.0, x / 10.0) * 10000.0) + 1;
            if (k < 6) return (int32_t)(x * 500.0);
            if (k < 8) return (int32_t)(x * 10000.0);
            return (int32_t)(x * 256.0);
        };
        e.threshold = conv(e.threshold);
        e.restore = conv(e.restore);
    }
    uint32_t ret =
        ver == 0x30
            ? alarm_all_set(dev, pon, llid, 0, t, qel_epon_onu_optical_alarm_config_set_v3_all,
                            qel_epon_onu_optical_alarm_threshold_set_v3_all)
            : alarm_all_set(dev, pon, llid, 0, t, qel_epon_onu_optical_alarm_config_set_v21_all,
                            qel_epon_onu_optical_alarm_threshold_set_v21_all);
    LLID_DEBUG("set optical-alarm, ret %d", ret);
    return ret;
}

uint32_t qel_epon_drv_llid_port_alarm_admin(uint8_t dev, uint8_t pon, uint8_t llid, uint8_t uni,
                                            const llid_alarm_admin *a, uint8_t is_pon) {
    CHECK(a);
    uint8_t ver;
    if (!ctc_ver(dev, pon, llid, &ver)) return 0;
    // UNI ports are counted from 1 in the request, while a PON number is passed as it stands.
    uint32_t port = is_pon ? uni : uni + 1u;
    uint16_t id = (uint16_t)a->alarm_id;
    // The two versions code the switch differently: the v3 builder takes true or false, the older
    // one 2 for enable and 1 for disable.
    uint32_t ret = ver == 0x30 ? (uint32_t)qel_epon_onu_port_alarm_config_set_v3(
                                     dev, pon, llid, port, id, a->state != 0, is_pon)
                               : (uint32_t)qel_epon_onu_port_alarm_config(dev, pon, llid, port, id,
                                                                          a->state ? 2 : 1, is_pon);
    LLID_DEBUG("is_pon %d port %d alarm 0x%04x %s, ret %d", is_pon, uni, id,
               a->state ? "enable" : "disable", ret);
    return ret;
}

uint32_t qel_epon_drv_llid_port_alarm_threshold(uint8_t dev, uint8_t pon, uint8_t llid, uint8_t uni,
                                                const llid_alarm_threshold *t, uint8_t is_pon) {
    CHECK(t);
    uint8_t ver;
    if (!ctc_ver(dev, pon, llid, &ver)) return 0;
    // The port follows the same rule as in qel_epon_drv_llid_port_alarm_admin: one is added for a
    // UNI port only. Unlike the switch, raise and clear are the same in both versions.
    uint32_t port = is_pon ? uni : uni + 1u;
    uint16_t id = (uint16_t)t->alarm_id;
    uint32_t ret = ver == 0x30 ? (uint32_t)qel_epon_onu_port_alarm_threshold_set_v3(
                                     dev, pon, llid, port, id, t->raise, t->clear, is_pon)
                               : (uint32_t)qel_epon_onu_port_alarm_threshold_set(
                                     dev, pon, llid, port, id, t->raise, t->clear, is_pon);
    LLID_DEBUG("is_pon %d port %d alarm 0x%04x %d %d, ret %d", is_pon, uni, id, t->raise, t->clear,
               ret);
    return ret;
}

uint32_t qel_epon_drv_llid_alarm_admin(uint8_t dev, uint8_t pon, uint8_t llid,
                                       const llid_alarm_admin *a) {
    CHECK(a);
    uint8_t ver;
    if (!ctc_ver(dev, pon, llid, &ver)) return 0;
    uint16_t id = (uint16_t)a->alarm_id;
    // Alarms of the ONU as a whole carry no port; the coding of the state is the one used for a
    // port alarm, true or false for 0x30 and 2 or 1 before it.
    uint32_t ret =
        ver == 0x30 ? (uint32_t)qel_epon_onu_ctc_alarm_config_v3(dev, pon, llid, id, a->state != 0)
                    : (uint32_t)qel_epon_onu_ctc_alarm_config(dev, pon, llid, id, a->state ? 2 : 1);
    LLID_DEBUG("alarm 0x%04x %s, ret %d", id, a->state ? "enable" : "disable", ret);
    return ret;
}

uint32_t qel_epon_drv_llid_alarm_threshold(uint8_t dev, uint8_t pon, uint8_t llid,
                                           const llid_alarm_threshold *t) {
    CHECK(t);
    uint8_t ver;
    if (!ctc_ver(dev, pon, llid, &ver)) return 0;
    uint16_t id = (uint16_t)t->alarm_id;
    // Only the builder depends on the version; id, raise and clear are passed alike to both.
    uint32_t ret =
        ver == 0x30
            ? (uint32_t)qel_epon_onu_ctc_alarm_threshold_set_v3(dev, pon, llid, id, t->raise,
                                                                t->clear)
            : (uint32_t)qel_epon_onu_alarm_threshold_set(dev, pon, llid, id, t->raise, t->clear);
    LLID_DEBUG("alarm 0x%04x %d %d, ret %d", id, t->raise, t->clear, ret);
    return ret;
}

// Two requests in a fixed order: loop detection itself, then what happens to a looped port. If the
// first is refused its error is returned and the second is not sent, so the ONU keeps its former
// shutdown setting.
uint32_t qel_epon_drv_llid_set_ring_check(uint8_t dev, uint8_t pon, uint8_t llid, uint8_t uni,
                                          uint8_t ring_check, uint8_t ring_shutdown) {
    CHECK();
    uint32_t ret = (uint32_t)qel_epon_onu_loop_detect(dev, pon, llid, uni + 1u, ring_check);
    if (ret != 0) {
        LLID_DEBUG("ring_check %s, ret %d", on_off(ring_check, "enable", "disable"), ret);
        return ret;
    }
    ret = (uint32_t)qel_epon_onu_disable_loop_detect(dev, pon, llid, uni + 1u, ring_shutdown);
    LLID_DEBUG("ring_check %s ring_shutdown %s, ret %d", on_off(ring_check, "enable", "disable"),
               ring_shutdown == 0   ? "disable"
               : ring_shutdown == 1 ? "enable"
                                    : "no-recovery",
               ret);
    return ret;
}

uint32_t qel_epon_drv_llid_port_set_pvlan(uint8_t, uint8_t, uint8_t, uint8_t) {
    return APP_INVALID_PARAM;
}

/* ---- ONU-wide ---- */

uint32_t qel_epon_drv_llid_set_mc_fast_leave(uint8_t dev, uint8_t pon, uint8_t llid, uint32_t on) {
    CHECK();
    uint32_t ret = (uint32_t)qel_epon_onu_ctc_mc_fast_leave(dev, pon, llid, on);
    LLID_DEBUG("mc fast leave %s, ret %d", on_off(on, "enable", "disable"), ret);
    return ret;
}

// seconds goes to the ONU as given; no range is applied here.
uint32_t qel_epon_drv_llid_set_mac_aging(uint8_t dev, uint8_t pon, uint8_t llid, uint32_t seconds) {
    CHECK();
    uint32_t ret = (uint32_t)qel_epon_onu_ctc_mac_aging(dev, pon, llid, seconds);
    LLID_DEBUG("mac aging time %ds, ret %d", seconds, ret);
    return ret;
}

uint32_t qel_epon_drv_llid_set_port_isolate(uint8_t dev, uint8_t pon, uint8_t llid, uint32_t on) {
    CHECK();
    // In customer mode 1 the flag is inverted: on 1 is sent as 0 and on 0 as 1. Values above 1
    // count as on and send 0, which also keeps 1 - on from going below zero. The other form takes
    // a plain true or false.
    uint32_t ret =
        qel_epon_customer_mode() == 1
            ? (uint32_t)qel_epon_onu_port_isolate(dev, pon, llid, on <= 1 ? (uint8_t)(1 - on) : 0)
            : (uint32_t)qel_epon_onu_nscrtv_port_isolate(dev, pon, llid, on != 0);
    LLID_DEBUG("port isolate %s, ret %d", on_off(on, "enable", "disable"), ret);
    return ret;
}

uint32_t qel_epon_drv_llid_set_encrypt(uint8_t dev, uint8_t pon, uint8_t llid, uint32_t on) {
    CHECK();
    // This setting goes to the OLT chip and not to the ONU, which is why the chip index is turned
    // into a device id.
    uint32_t ret = (uint32_t)olt_crypto_llid_enable_set(device_of(dev), pon, llid, on);
    LLID_DEBUG("encrypt_sw %s, ret %d", on_off(on, "enable", "disable"), ret);
    return ret;
}

uint32_t qel_epon_drv_llid_set_fec(uint8_t dev, uint8_t pon, uint8_t llid, uint32_t on) {
    CHECK();
    uint32_t ret = (uint32_t)qel_epon_onu_ctc_fec(dev, pon, llid, on);
    LLID_DEBUG("fec %s, ret %d", on_off(on, "enable", "disable"), ret);
    return ret;
}

uint32_t qel_epon_drv_llid_set_dn_bw(uint8_t dev, uint8_t pon, uint8_t llid, uint32_t bw) {
    CHECK();
    // Bandwidth is handed to the DBA module and no OAM builder is called here; the upstream setter
    // below does the same with its three rates.
    uint32_t ret = qel_epon_drv_dba_llid_ds_bw_set(dev, pon, llid, bw);
    LLID_DEBUG("dn bw %d, ret %d", bw, ret);
    return ret;
}

uint32_t qel_epon_drv_llid_set_dba(uint8_t dev, uint8_t pon, uint8_t llid, const dba_bw_cfg *dba) {
    CHECK(dba);
    uint32_t ret = qel_epon_drv_dba_llid_us_dba_set(dev, pon, llid, dba);
    LLID_DEBUG("dba fix %d assure %d max %d, ret %d", dba->fix, dba->assure, dba->max, ret);
    return ret;
}

uint32_t qel_epon_drv_llid_set_sla(uint8_t dev, uint8_t pon, uint8_t llid,
                                   const sla_profile_cfg *sla) {
    CHECK(sla);
    uint32_t ret = (uint32_t)qel_epon_onu_ctc_sla_set(dev, pon, llid, sla);
    LLID_DEBUG("sla service mode %d cycle length %#4x num %d, ret %d", sla->sched_mode,
               sla->cycle_length, sla->services_num, ret);
    return ret;
}

// Sets the multicast mode after sending each Ethernet port a clearing VLAN request, so that lists
// made for the old mode do not stay behind. The answers to the clearing are not counted; the
// result is that of the mode request alone.
uint32_t qel_epon_drv_llid_set_mc_mode(uint8_t dev, uint8_t pon, uint8_t llid, uint32_t mode) {
    CHECK();
    ctc_onu_base_info info;
    // The database delivers only the capability part, so the pointer aims at its place inside
    // info. Nothing outside that part is set, and ge_num and fe_num are read only when the lookup
    // succeeded.
    uint8_t *cap = reinterpret_cast<uint8_t *>(&info) + CTC_BASE_INFO_CAP_OFFSET;
    if (qel_pon_drv_onu_db_llid_info_tbl_get_cap(dev, pon, llid, cap) == 0) {
        static const uint16_t none[ONU_CFG_MVLAN_NUM] = {};
        // p runs from 0 because the called setter adds the one itself: one GE and three FE ports
        // give p 0 to 3, sent as ports 1 to 4. The zero list exists only to pass its null check,
        // as op 2 sends a count of 0.
        for (uint32_t p = 0; p < (uint32_t)info.ge_num + info.fe_num; p++)
            qel_epon_drv_llid_port_set_mvlan(dev, pon, llid, (uint8_t)p, 2, none);
    }
    uint32_t ret = (uint32_t)qel_epon_onu_ctc_mc_mode(dev, pon, llid, (uint8_t)mode);
    LLID_DEBUG("mc mode %#x, ret %d", mode, ret);
    return ret;
}

uint32_t qel_epon_drv_llid_set_snmp(uint8_t dev, uint8_t pon, uint8_t llid,
                                    const onu_snmp_cfg *cfg) {
    CHECK(cfg);
    uint32_t ret = (uint32_t)qel_epon_onu_ctc_snmp_config(dev, pon, llid, cfg);
    // The communities are secrets: never logged.
    LLID_DEBUG("snmp trap host %08x port %d trap port %d name %.33s, ret %d", cfg->trap_host,
               cfg->snmp_port, cfg->trap_port, cfg->security_name, ret);
    return ret;
}

uint32_t qel_epon_drv_llid_set_ipconfig(uint8_t dev, uint8_t pon, uint8_t llid,
                                        const onu_cfg_record::onu_ip_cfg_rec *cfg) {
    CHECK(cfg);
    // Filled by position, so the order of the members of onu_ctc_ip_cfg decides where each value
    // lands; a new member in the middle would shift the rest.
    onu_ctc_ip_cfg ip{cfg->ip, cfg->mask, cfg->gateway, cfg->vlan, cfg->reserved, cfg->priority};
    uint32_t ret = (uint32_t)qel_epon_onu_ctc_ipconfig(dev, pon, llid, &ip);
    LLID_DEBUG("ip %08x mask %08x gw %08x cvlan %d svlan %d pri %d, ret %d", ip.ip, ip.mask,
               ip.gateway, ip.cvlan, ip.svlan, ip.priority, ret);
    return ret;
}

uint32_t qel_epon_drv_llid_do_reset(uint8_t, uint8_t, uint8_t) {
    return APP_INVALID_PARAM;
}

/* ---- home gateway ---- */

uint32_t qel_epon_drv_llid_ssid_set_ssid_para(uint8_t dev, uint8_t pon, uint8_t llid, uint8_t ssid,
                                              const llid_ssid_para *p) {
    CHECK(p);
    // Starts from zero so that members not set below go out as 0. SSIDs are counted from 0 by the
    // caller and from 1 in the request.
    onu_wifi_ssid_cfg cfg{};
    cfg.ssid = (uint8_t)(ssid + 1);
    cfg.admin = p->admin;
    cfg.broadcast = p->broadcast;
    // The copy takes the full size of the destination, so the source field must be at least as
    // long. The last byte is then set to 0, which ends a name that fills the field; the key below
    // is treated the same way.
    memcpy(cfg.name, p->name, sizeof cfg.name);
    cfg.name[sizeof cfg.name - 1] = 0;
    cfg.encryption = p->encryption;
    memcpy(cfg.key, p->key, sizeof cfg.key);
    cfg.key[sizeof cfg.key - 1] = 0;
    uint32_t ret = (uint32_t)qel_epon_onu_wifi_nscrtv_ssid_config(dev, pon, llid, &cfg);
    // The key is a secret: never logged.
    LLID_DEBUG("SSID %d admin %d broadcast %d name %s encryption %d, ret %d", ssid, cfg.admin,
               cfg.broadcast, cfg.name, cfg.encryption, ret);
    return ret;
}

uint32_t qel_epon_drv_llid_ssid_set_max_user(uint8_t dev, uint8_t pon, uint8_t llid, uint8_t ssid,
                                             uint16_t count) {
    CHECK();
    // The middle member is set to 0 and the SSID is again sent counted from 1.
    onu_ssid_maxsta m{(uint8_t)(ssid + 1), 0, count};
    uint32_t ret = (uint32_t)qel_epon_onu_wifi_nscrtv_ssid_maxsta_set(dev, pon, llid, &m);
    LLID_DEBUG("SSID %d  max-user-count %d, ret %d", ssid, count, ret);
    return ret;
}

uint32_t qel_epon_drv_llid_set_wifi_para(uint8_t dev, uint8_t pon, uint8_t llid, uint8_t channel,
                                         uint8_t standard, uint8_t bandwidth, uint8_t power_mode) {
    CHECK();
    // standard comes before bandwidth in the parameters, and all four are small integers, so
    // swapped arguments would not be noticed by the compiler.
    onu_wifi_info info{};
    info.channel = channel;
    info.standard = standard;
    info.bandwidth = bandwidth;
    info.power_mode = power_mode;
    uint32_t ret = (uint32_t)qel_epon_onu_wifi_nscrtv_para_set(dev, pon, llid, &info);
    LLID_DEBUG("channelID %d  channelBandWidth %d  wlanStandard %d   txPowerMode %d, ret %d",
               channel, bandwidth, standard, power_mode, ret);
    return ret;
}

uint32_t qel_epon_drv_llid_set_wlan_sw(uint8_t dev, uint8_t pon, uint8_t llid, uint32_t on) {
    CHECK();
    uint32_t ret = (uint32_t)qel_epon_onu_wifi_nscrtv_admin(dev, pon, llid, on);
    LLID_DEBUG("wlan_sw %s, ret %d", on_off(on, "enable", "disable"), ret);
    return ret;
}

// Sends the WAN connection and, when set_mtu asks for it, the MTU in a request of its own. The
// second goes out only after the first was accepted, because it refers to the connection by name;
// its answer then becomes the result.
uint32_t qel_epon_drv_llid_set_wan_conn_para(uint8_t dev, uint8_t pon, uint8_t llid,
                                             const llid_wan_conn_para *p) {
    CHECK(p);
    onu_wan_conn_cfg cfg{};
    // The name fills its 32-byte field from the start, zero-padded, without a terminator at 32.
    memcpy(cfg.name, p->name, strnlen(p->name, sizeof cfg.name));
    cfg.mtu = p->mtu;
    cfg.vlan_id = p->vlan_id;
    cfg.vlan_priority = p->vlan_priority;
    cfg.conn_mode = p->conn_mode;
    cfg.addr_mode = p->addr_mode;
    cfg.service_type = p->service_type;
    cfg.bound_ifs = p->bound_ifs;
    // Unlike the name, these two are copied at full field size, so whatever follows a terminator
    // in the source is carried along.
    memcpy(cfg.pppoe_user, p->pppoe_user, sizeof cfg.pppoe_user);
    memcpy(cfg.pppoe_password, p->pppoe_password, sizeof cfg.pppoe_password);
    cfg.ip = p->ip;
    cfg.mask = p->mask;
    cfg.gateway = p->gateway;
    cfg.dns = p->dns;
    cfg.backup_dns = p->backup_dns;
    uint32_t ret = (uint32_t)qel_epon_onu_wifi_nscrtv_wan_conn_config(dev, pon, llid, &cfg);
    if (ret == 0 && p->set_mtu) {
        onu_wan_mtu m{};
        // Taken from cfg, not from p, so that both requests name the connection with the same
        // zero-padded bytes.
        memcpy(m.name, cfg.name, sizeof m.name);
        m.mtu = p->mtu;
        ret = (uint32_t)qel_epon_onu_wifi_nscrtv_wan_mtu_config(dev, pon, llid, &m);
    }
    LLID_DEBUG("set_wan_conn_para, ret %d", ret);
    return ret;
}

/* ---- forwarding-table limit ---- */

uint32_t qel_epon_drv_llid_mac_limit_set(uint8_t dev, uint8_t pon, uint8_t llid, uint32_t limit) {
    uint32_t device = device_of(dev);
    olt_l2_fdb_sub_limit_set(device, llid_key(pon, llid), limit, 1);
    uint8_t rec[scf::fdb_cfg::size] = {};
    // The record is zeroed and the mask names only the cap and its two enables, so the other chip
    // settings in fdb_cfg, such as the aging time, are not meant to change with this call.
    uint16_t cap = 511;
    memcpy(rec + scf::fdb_cfg::cap, &cap, 2);
    rec[scf::fdb_cfg::cap_en_a] = 0;
    rec[scf::fdb_cfg::cap_en_b] = 1;
    uint32_t ret = (uint32_t)olt_l2_fdb_cfg_set(
        device, scf::fdb_cfg::MB_CAP | scf::fdb_cfg::MB_CAP_EN_A | scf::fdb_cfg::MB_CAP_EN_B, rec);
    LLID_DEBUG("mac_limit_set, ret %d", ret);
    return ret;
}

uint32_t qel_epon_drv_llid_mac_limit_get(uint8_t dev, uint8_t pon, uint8_t llid, uint32_t *limit) {
    CHECK(limit);
    // Uses the same key as the setter, so PON 3 with LLID 5 reads entry 1541.
    uint32_t ret = (uint32_t)olt_l2_fdb_sub_limit_get(device_of(dev), llid_key(pon, llid), limit);
    LLID_DEBUG("mac_limit_get, ret %d", ret);
    return ret;
}

/* ---- chip-side classification and VLAN rules ---- */

uint32_t qel_epon_drv_llid_set_acl(uint8_t dev, uint8_t pon, uint8_t llid,
                                   const acl_binding *slots) {
    if (!slots) return APP_INVALID_PARAM;
    uint32_t device = device_of(dev);
    ess_cls_flush_llid((uint16_t)device, pon, llid);
    uint8_t port_id = PON_ID_TO_PORT_ID(dev, pon), onu_id = 0;
    bool failed = false;
    for (uint8_t i = 0; i < ONU_CFG_ACL_NUM; i++) {
        if (slots[i].state == 0) continue;
        ess_cls_cfg cfg;
        // A binding from which no rule can be built is passed over and does not count as a
        // failure.
        if (qel_epon_ess_cls_cfg_build(&slots[i], &cfg) != 0) continue;
        // The binding is set after the build, which is handed the whole cfg and fills it.
        cfg.bind_port = pon;
        cfg.bind_llid = llid;
        if (qel_epon_ess_cls_add(device, &cfg) != 0) {
            failed = true;
            continue;
        }
        // Once a step has failed, the remaining slots are still added to the chip, but their
        // indexes are no longer stored and the result is an error.
        if (failed) continue;
        if (qel_pon_drv_onu_db_onu_auth_info_tbl_get_onu_id_by_llid(port_id, llid, &onu_id) != 0 ||
            qel_epon_drv_onu_db_onu_cfg_set_acl_entry(port_id, onu_id, i, cfg.index) != 0)
            failed = true;
    }
    return failed ? APP_GENERAL_ERROR : 0;
}

// Copies the system-wide capture switches to one LLID. Each switch becomes 1 when its bit is set
// and 2 when it is clear: bits 5 gives spec_b 1, spec_c 2 and spec_d 1, while spec_a is 2 in every
// case. Any chip error is returned as 2.
uint32_t qel_epon_drv_llid_set_spec_pkt_capture(uint8_t dev, uint8_t pon, uint8_t llid) {
    uint8_t bits = qel_epon_drv_db_sys_spec_pkt_capture_cfg_get();
    uint8_t rec[scf::sub_ingress::size] = {};
    rec[scf::sub_ingress::spec_a] = 2;
    rec[scf::sub_ingress::spec_b] = (bits & 0x4) ? 1 : 2;
    rec[scf::sub_ingress::spec_c] = (bits & 0x2) ? 1 : 2;
    rec[scf::sub_ingress::spec_d] = (bits & 0x1) ? 1 : 2;
    int32_t r = olt_sub_ingress_behavior_set(device_of(dev), llid_key(pon, llid), 100, rec);
    uint32_t ret = r != 0 ? 2 : 0;
    LLID_DEBUG("llid up cls set completed, ret:%d", ret);
    return ret;
}

// Works like the ACL setter: flush, then one chip operation per used slot, with its index stored
// under the slot number. The caller supplies onu_id, so no lookup by LLID is needed.
uint32_t qel_epon_drv_llid_set_vlan_agg(uint8_t dev, uint8_t pon, uint8_t llid, uint8_t onu_id,
                                        const onu_vlan_agg_slot *slots) {
    if (!slots) return APP_INVALID_PARAM;
    uint16_t device = (uint16_t)device_of(dev);
    ess_vlan_op_flush_llid(device, pon, llid);
    uint8_t port_id = PON_ID_TO_PORT_ID(dev, pon);
    bool failed = false;
    for (uint8_t i = 0; i < ONU_CFG_VLAN_AGG_NUM; i++) {
        const onu_vlan_agg_slot &s = slots[i];
        if (s.state == 0) continue;
        // Zeroed for each slot, so nothing of the previous one remains. The range cvlan_start to
        // cvlan_end is rewritten to svlan; 0x0800 is the EtherType of IPv4. op.index is read only
        // after the add has succeeded.
        ess_vlan_op_cfg op{};
        op.port = pon;
        op.llid = llid;
        op.op_code = 34;
        op.vid_start = s.cvlan_start;
        op.vid_end = s.cvlan_end;
        op.ether_type = 0x0800;
        op.new_vid = s.svlan;
        op.new_priority = s.priority;
        if (ess_vlan_op_trans_add(device, &op) != 0) {
            failed = true;
            continue;
        }
        if (!failed &&
            qel_epon_drv_onu_db_onu_cfg_set_vlan_agg_entry(port_id, onu_id, i, op.index) != 0)
            failed = true;
    }
    return failed ? APP_GENERAL_ERROR : 0;
}

// Installs ten fixed rules, five for each direction, and then records the VLAN in the ONU
// database. The first refused rule ends the function with 1; rules added before it stay on the
// chip and the VLAN is not recorded.
uint32_t qel_epon_drv_llid_set_vlan_access(uint8_t dev, uint8_t pon, uint8_t llid, uint8_t onu_id,
                                           uint16_t vlan) {
    struct Rule {
        uint8_t dir, prec, tags;
        bool match;
        uint16_t high, low;
        uint8_t action; // 255 discard
        bool set_vid;
    };
    // For VLAN 100, direction 0 sets the VLAN on untagged frames and accepts one tag in the range
    // 100 to 100; one tag of 1 to 4094 otherwise, and two or three tags, are discard rows.
    // Direction 1 accepts one tag of 100 and has discard rows for the rest. Accepting rows have
    // precedence 3 and discarding ones 2.
    const Rule rules[10] = {
        {0, 3, 0, false, 0, 0, 1, true},      {0, 3, 1, true, vlan, vlan, 3, true},
        {0, 2, 1, true, 4094, 1, 255, false}, {0, 2, 2, false, 0, 0, 255, false},
        {0, 2, 3, false, 0, 0, 255, false},   {1, 3, 1, true, vlan, vlan, 2, false},
        {1, 2, 1, true, 4094, 1, 255, false}, {1, 2, 0, false, 0, 0, 255, false},
        {1, 2, 2, false, 0, 0, 255, false},   {1, 2, 3, false, 0, 0, 255, false},
    };
    uint32_t device = device_of(dev);
    for (const Rule &r : rules) {
        ess_cls_cfg cfg;
        // Initialised for each rule, so the fields a row does not set hold their defaults and
        // nothing of the row before.
        qel_epon_ess_cls_cfg_init(&cfg);
        cfg.bind_port = pon;
        cfg.bind_llid = llid;
        cfg.direction = r.dir;
        cfg.precedence = r.prec;
        cfg.tag_num = r.tags;
        if (r.match) {
            cfg.vlan_match = cfg.vlan_opt1 = cfg.vlan_opt2 = 1;
            cfg.vid_high = r.high;
            cfg.vid_low = r.low;
        }
        // The table marks a discard with 255, which becomes act_code 254 here; no VLAN action is
        // set for it. Other values go to vid_act_top as they are.
        if (r.action == 255) {
            cfg.act_code = 254;
        } else {
            cfg.vid_act_top = r.action;
            if (r.set_vid) cfg.set_vlan_id = vlan;
        }
        if (qel_epon_ess_cls_add(device, &cfg) != 0) return 1;
    }
    return qel_epon_drv_onu_db_onu_cfg_set_vlan_access_value(PON_ID_TO_PORT_ID(dev, pon), onu_id,
                                                             vlan) != 0
               ? 1
               : 0;
}

// Only resets the stored access VLAN to 0; no chip call is made. The reset happens before the mode
// is judged, so a mode above 2 returns 1 although the value has been cleared.
uint32_t qel_epon_drv_llid_set_vlan_mode(uint8_t dev, uint8_t pon, uint8_t llid, uint8_t onu_id,
                                         uint32_t mode, uint32_t) {
    uint32_t r =
        qel_epon_drv_onu_db_onu_cfg_set_vlan_access_value(PON_ID_TO_PORT_ID(dev, pon), onu_id, 0);
    if (r != 0) LLID_DEBUG("qel_epon_drv_onu_db_onu_cfg_set_vlan_access_value fail, ret:%d", r);
    return mode > 2 || r != 0 ? 1 : 0;
}

uint32_t qel_epon_drv_onu_db_onu_cfg_set_vlan_mode_release_cls(uint32_t device_id, uint8_t pon,
                                                               uint8_t llid) {
    // The bitwise or makes both flushes run even when one fails; a logical or would skip the
    // second. The result is therefore only zero or nonzero, not a usable error code.
    return (uint32_t)(ess_vlan_op_flush_llid((uint16_t)device_id, pon, llid) |
                      ess_cls_flush_llid((uint16_t)device_id, pon, llid));
}

/* ---- the driver's own classification rules ---- */

int qel_epon_drv_llid_cls_type_judge(const ess_cls_cfg *c, uint8_t *type) {
    if (!c || !type) return 0;
    // The key types a match allows: one key half, the whole rule in its first or second form.
    enum : uint8_t { HALF = 1, WHOLE_A = 2, WHOLE_B = 4 };
    uint8_t s = HALF | WHOLE_A | WHOLE_B;
    // The MAC kind comes first and may assign instead of narrowing, since no other match has been
    // applied yet.
    if (c->mac_match <= 2)
        s = HALF;
    else if (c->mac_match == 3 || c->mac_match == 4)
        s = WHOLE_B;
    for (uint8_t kind : {c->vlan_match, c->pri_match}) {
        if (kind <= 2) s &= HALF | WHOLE_A;
        if (kind == 3) s &= WHOLE_B;
    }
    // An address kind up to 2 needs the first whole form. With vlan_match 1 the set goes from 7 to
    // 3 and then to 2, giving T_WHOLE_A; with mac_match 1 it goes from 1 to 0 and the rule is
    // refused.
    if (c->ip_match <= 2) s &= WHOLE_A;
    if (c->ip_match == 5 || c->ip_match == 6) s &= WHOLE_B;
    if (c->l4_match <= 2) s &= HALF | WHOLE_A;
    if (c->dscp_flag != kAbsent || c->proto_flag != kAbsent || c->extra_match_1 != kAbsent ||
        c->extra_match_2 != kAbsent || c->extra_match_3 != kAbsent || c->extra_match_4 != kAbsent)
        s &= WHOLE_B;
    if (s == 0) return 0;
    namespace kf = scf::cls_key;
    // One half wherever it fits (also when nothing narrowed the choice).
    *type = (s & HALF) ? kf::T_HALF : s == WHOLE_A ? kf::T_WHOLE_A : kf::T_WHOLE_B;
    return 1;
}

// Writes one rule into slot 0 or 1 of a rule block. All arguments are checked first, then the
// block is read, the slot cleared and filled, and the whole block written back. Reading first is
// what preserves the rule in the other slot.
int32_t qel_epon_drv_llid_cls_add(uint32_t device_id, uint32_t index, uint32_t slot,
                                  ess_cls_cfg *c) {
    static const char fn[] = "qel_epon_drv_llid_cls_add";
    if (!c) {
        assert_fail(fn, __LINE__);
        return SDK_LINK_BAD_ARGUMENT;
    }
    if (c->bind_port > 7) {
        range_fail(fn, "cfg->bind_port", c->bind_port, 0, 7);
        return SDK_LINK_BAD_ARGUMENT;
    }
    if (c->bind_llid > 127 && c->bind_llid != kWholePort) {
        llid_fail(fn, "cfg->bind_llid", c->bind_llid);
        return SDK_LINK_BAD_ARGUMENT;
    }
    // Required of every rule, because set_vid is written below whether or not a VLAN action is
    // enabled.
    if (c->set_vlan_id < 1 || c->set_vlan_id > 4094) {
        range_fail(fn, "cfg->set_vlan_id", c->set_vlan_id, 1, 4094);
        return SDK_LINK_BAD_ARGUMENT;
    }
    if (c->direction > 1) {
        flag_fail(fn, "cfg->direction", c->direction);
        return SDK_LINK_BAD_ARGUMENT;
    }
    // The block holds two rules; any other slot would write past it.
    if (slot > 1) {
        range_fail(fn, "slot", slot, 0, 1);
        return SDK_LINK_BAD_ARGUMENT;
    }
    // Matches that no key type holds together are refused before the chip is asked anything.
    uint8_t type = 0;
    if (!qel_epon_drv_llid_cls_type_judge(c, &type)) return SDK_LINK_BAD_ARGUMENT;

    namespace rf = scf::cls_rule;
    namespace kf = scf::cls_key;
    namespace af = scf::cls_fib;
    // The same form as llid_key: port 2 with LLID 5 gives 1029.
    uint32_t key_word = ((uint32_t)c->bind_port << 9) + c->bind_llid;
    uint8_t rule[rf::size] = {};
    if (olt_cls_s_rule_get(device_id, key_word, c->direction, index, rule) != 0) return -1;
    uint8_t *key = rule + rf::key_at(slot);
    uint8_t *act = rule + rf::fib_at(slot);
    // The slot is built afresh: nothing of the rule it held before (a remark, a VLAN action)
    // goes on applying to the new one.
    memset(key, 0, rf::key_size);
    memset(act, 0, rf::fib_size);

    key[kf::precedence] = c->precedence;
    // Collects one bit for each match that is present. The chip record has to say which key fields
    // count, as a zero in a field is a legal value to match.
    uint32_t items = 0;
    if (c->mac_match != kAbsent) {
        key[kf::mac_kind] = c->mac_match;
        memcpy(key + kf::mac1, c->mac_addr_a, 6);
        memcpy(key + kf::mac2, c->mac_addr_b, 6);
        items |= kf::M_MAC;
    }
    if (c->tag_num != kAbsent) {
        key[kf::tag_count] = c->tag_num;
        items |= kf::M_TAGS;
    }
    if (c->vlan_match != kAbsent) {
        key[kf::vlan_kind] = c->vlan_match;
        key[kf::vlan_flag1] = c->vlan_opt1;
        key[kf::vlan_flag2] = c->vlan_opt2;
        put16(key, kf::vid_top, c->vid_high);
        put16(key, kf::vid_inner, c->vid_low);
        items |= kf::M_VLAN;
    }
    if (c->pri_match != kAbsent) {
        key[kf::pri_kind] = c->pri_match;
        key[kf::pri_top] = c->pri_high;
        key[kf::pri_inner] = c->pri_low;
        items |= kf::M_PRI;
    }
    if (c->dscp_flag != kAbsent) key[kf::dscp] = c->dscp, items |= kf::M_DSCP;
    if (c->proto_flag != kAbsent) key[kf::ip_proto] = c->proto, items |= kf::M_PROTO;
    if (c->extra_match_1 != kAbsent) key[kf::extra1] = c->extra_match_1, items |= kf::M_EXTRA1;
    if (c->ip_match != kAbsent) {
        key[kf::ip_kind] = c->ip_match;
        memcpy(key + kf::ip1, c->ip_addr_a, 16);
        memcpy(key + kf::ip2, c->ip_addr_b, 16);
        key[kf::prefix1] = c->ip_prefix_a;
        key[kf::prefix2] = c->ip_prefix_b;
        items |= kf::M_IP;
    }
    if (c->extra_match_2 != kAbsent) key[kf::extra2] = c->extra_match_2, items |= kf::M_EXTRA2;
    if (c->extra_match_3 != kAbsent) key[kf::extra3] = c->extra_match_3, items |= kf::M_EXTRA3;
    if (c->l4_match != kAbsent) {
        key[kf::l4_kind] = c->l4_match;
        for (int i = 0; i < 4; ++i) put16(key, kf::l4_ports + 2 * i, c->l4_ports[i]);
        items |= kf::M_L4;
    }
    if (c->extra_match_4 != kAbsent) key[kf::extra4] = c->extra_match_4, items |= kf::M_EXTRA4;
    key[kf::type] = type;
    if (c->ethtype_flag != kAbsent) {
        // The key holds a slot number for the Ethertype and not the type itself. This is asked
        // before the block is written, so running out of slots leaves the rule on the chip as it
        // was.
        uint8_t ether = ess_ether_type_id_get((uint16_t)device_id, c->ethtype);
        if (ether == 31) return -1; // no free Ethertype slot
        key[kf::ether_slot] = ether;
        items |= kf::M_ETHER;
    }
    // Written last, when all matches have added their bits.
    put32(key, kf::mask, items);

    act[af::valid] = act[af::enable] = 1;
    // Each action has a value and an enable byte. A value out of range means the action is not
    // wanted, and its enable then stays 0 from the clearing above: set_8021p 5 sets pri 5 and
    // pri_en 1, while 255 sets neither.
    if (c->set_8021p < 8) act[af::pri] = c->set_8021p, act[af::pri_en] = 1;
    if (c->act_prio < 8) act[af::cos] = c->act_prio, act[af::cos_en] = 1;
    // act_value is wider than a byte, so that all 256 values remain usable and anything above 255
    // can mean no action.
    if (c->act_value <= 255) act[af::dscp] = (uint8_t)c->act_value, act[af::dscp_en] = 1;
    act[af::pass] = c->act_code == 254 ? 0 : 1; // 254 discards
    if (c->vid_act_top < 4) act[af::top_act] = c->vid_act_top, act[af::top_en] = 1;
    if (c->vid_act_inner < 4) act[af::inner_act] = c->vid_act_inner, act[af::inner_en] = 1;
    put16(act, af::set_vid, c->set_vlan_id);
    // A rule of the whole port has no LLID block to go to.
    if (c->bind_llid == kWholePort) return 0;
    // The all-ones mask writes the complete block, including the neighbouring slot just as it was
    // read.
    return olt_cls_s_rule_set(device_id, key_word, c->direction, index, 0xFFFFFFFFu, rule);
}

// Releases one slot by rewriting its key type; the other slot is written back unchanged. Unlike
// the add, it takes no whole-port value for llid. The chip's own error code is returned, and when
// the read fails nothing is written, since the zeroed block would wipe both rules.
int32_t qel_epon_drv_llid_cls_delete(uint32_t device_id, uint32_t pon, uint32_t llid,
                                     uint32_t direction, uint32_t index, uint32_t slot) {
    static const char fn[] = "qel_epon_drv_llid_cls_delete";
    if (pon > 7) {
        range_fail(fn, "pon_id", pon, 0, 7);
        return SDK_LINK_BAD_ARGUMENT;
    }
    if (llid > 127) {
        llid_fail(fn, "llid_id", llid);
        return SDK_LINK_BAD_ARGUMENT;
    }
    if (direction > 1) {
        flag_fail(fn, "direction", direction);
        return SDK_LINK_BAD_ARGUMENT;
    }
    if (slot > 1) {
        range_fail(fn, "slot", slot, 0, 1);
        return SDK_LINK_BAD_ARGUMENT;
    }
    uint32_t key_word = (pon << 9) + llid;
    uint8_t rule[scf::cls_rule::size] = {};
    int32_t rc = olt_cls_s_rule_get(device_id, key_word, direction, index, rule);
    if (rc != 0) return rc;
    rule[scf::cls_rule::key_at(slot) + scf::cls_key::type] = kKeyUnused;
    return olt_cls_s_rule_set(device_id, key_word, direction, index, 0xFFFFFFFFu, rule);
}

} // extern "C"
