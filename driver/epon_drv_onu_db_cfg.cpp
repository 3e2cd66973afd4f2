// The ONU configuration store: one table row per item with its set, clear and get forms over
// the ONU's configuration image, the forms that are more than a compare-and-store, the checkout
// of the push, the processing state, the bandwidth views and the profile bindings.
#include <stddef.h>
#include <string.h>

#include "core/utilities.h"
#include "driver/eponCmdId.h"
#include "driver/eponDrvProfile.h"
#include "driver/epon_drv_onu_db_cfg_internal.h"
#include "driver/epon_drv_onu_cfg_record.h"
#include "profiles/alarmProfile.h"
#include "profiles/lineProfile.h"
#include "profiles/opticalAlarmProfile.h"
#include "profiles/slaProfile.h"
#include "profiles/srvProfile.h"

using namespace onu_cfg;

namespace {

// Selects the branch run_row takes. SET brings a prepared value into the record, CLEAR zeroes the
// field and does not look at the caller's buffer, GET copies the field out.
enum Form : uint8_t { SET, CLEAR, GET };

// Setters: when a value counts as already configured. Getters: what must hold before the copy.
enum Test : uint8_t {
    COMMON,   // own bit set and value equal
    // With this test, writing 0 over a field that still holds 0 is answered as repeated, even if
    // the item was never configured.
    VALUE,    // value equal, own bit not consulted
    NONE,     // always stores / always copies
    OWN,      // get: 10 unless the own bit is set
    OWN_ZERO, // get: as OWN, and the caller's buffer is zeroed
    // The alarm profile bindings sit in the profile word, so their getters cannot use the own bit:
    // there the same bit belongs to the alarm switch.
    PROFILE,  // get: 10 unless the profile bit is set
};

enum Flags : uint8_t {
    // Applies to the first byte only: state 1 is stored as 0, state 0 as 1, and a state such as 5
    // as 0.
    INVERT = 1,   // the stored value is 1 - state for states 0 and 1, else 0
    // run_row accepts a null buffer for such a row and stores the zeros its local value starts
    // with.
    ZERO_VAL = 2, // no buffer: the value is 0
    MISS_10 = 4,  // clear: 10 (not 8) when the item is not configured
    TEXT = 8,     // a NUL-terminated text: its last byte is kept 0
};

// The text fields of a value: what follows a text's end is zeroed, so that nothing the caller's
// buffer happened to hold there is stored and later sent.
struct Span {
    // Byte offset and length inside one value. A length of 0xFFFF stands for the size of the row's
    // whole field.
    uint16_t off, len;
};
// Takes offset and length from the same member, so a span follows its field when the struct
// changes.
#define SPAN(T, f)                                                                                 \
    { static_cast<uint16_t>(offsetof(T, f)), sizeof(T::f) }
// The row size replaces 0xFFFF in pad_texts, which lets this one span serve text fields of
// different lengths.
const Span kWholeText[] = {{0, 0xFFFF}};
const Span kSnmpTexts[] = {SPAN(onu_snmp_cfg, security_name), SPAN(onu_snmp_cfg, read_community),
                           SPAN(onu_snmp_cfg, write_community)};
const Span kRtpTexts[] = {SPAN(voip_rtp_tid_cfg, prefix)};
const Span kH248Texts[] = {SPAN(voip_h248_cfg, mid)};
const Span kGlobalTexts[] = {SPAN(voip_global_cfg, pppoe_user),
                             SPAN(voip_global_cfg, pppoe_password)};
const Span kSipUserTexts[] = {SPAN(voip_sip_user_cfg, account), SPAN(voip_sip_user_cfg, name),
                              SPAN(voip_sip_user_cfg, password)};

// Rows that name no texts leave this member out of their initialiser. It is then a null pointer
// with count 0, and pad_texts does nothing for them.
struct Texts {
    const Span *spans;
    uint8_t count;
};
#define TEXTS(a)                                                                                   \
    { a, sizeof(a) / sizeof(a[0]) }

// Finds the end of each text and zeroes the rest of its span. In a 5-byte span holding "ab", NUL,
// "x", "y", n is 2 and the last three bytes become 0. Two requests with the same text then also
// compare equal bytewise in run_row. A text that fills its span is left as it is: no terminator is
// added here.
void pad_texts(uint8_t *val, uint16_t size, Texts t) {
    for (uint8_t i = 0; i < t.count; i++) {
        uint16_t len = t.spans[i].len == 0xFFFF ? size : t.spans[i].len;
        uint8_t *s = val + t.spans[i].off;
        size_t n = strnlen(reinterpret_cast<const char *>(s), len);
        memset(s + n, 0, len - n);
    }
}

// One item form, found by table and cmd. The offset counts from the base that words_of gives for
// the block, and the bit names the item in that block's words. The size is also the number of
// bytes the caller's buffer must hold, as run_row has no length to check against.
struct Row {
    uint8_t table;
    uint16_t cmd;
    Form form;
    Block block;
    uint16_t off, size;
    uint32_t bit;
    Test test;
    uint8_t flags;
    Texts texts;
};

// Expands to two initialisers, offset and size, so one R_ column in a row fills two members of
// Row. The block column must match the struct the macro names, or the offset is applied to the
// wrong base.
#define R_ONU(f) static_cast<uint16_t>(offsetof(onu_cfg_record, f)), sizeof(onu_cfg_record::f)
#define R_ETH(f) static_cast<uint16_t>(offsetof(onu_eth_port_cfg, f)), sizeof(onu_eth_port_cfg::f)
#define R_CATV(f)                                                                                  \
    static_cast<uint16_t>(offsetof(onu_catv_port_cfg, f)), sizeof(onu_catv_port_cfg::f)
#define R_POTS(f)                                                                                  \
    static_cast<uint16_t>(offsetof(onu_pots_port_cfg, f)), sizeof(onu_pots_port_cfg::f)

// The request of ONU set 103 is the packed onu_ip_cfg: the record's fields up to the priority.
constexpr uint16_t kIpLen = offsetof(onu_cfg_record::onu_ip_cfg_rec, priority) + 1;

constexpr uint8_t S = HW_ONU_SET, G = HW_ONU_GET, PS = HW_ONU_PORT_SET, PG = HW_ONU_PORT_GET;

// A table and command pair should stand here once, since the search stops at the first match.
// Items may share a bit: the ring check and ring shutdown switches both use ONU_ITEM_RING_CHECK.
// Once one of them is stored, the own bit no longer tells whether the other was, and only the
// value comparison decides about a repeat.
const Row kRows[] = {
    // ONU-wide items
    {S, ONU_SET_FEC_SW, SET, ONU, R_ONU(fec), ONU_ITEM_FEC, COMMON, 0},
    {S, ONU_SET_FEC_SW_CLEAR, CLEAR, ONU, R_ONU(fec), ONU_ITEM_FEC, COMMON, 0},
    {S, ONU_SET_ENCRYPT_SW, SET, ONU, R_ONU(encrypt), ONU_ITEM_ENCRYPT, COMMON, 0},
    {S, ONU_SET_ENCRYPT_SW_CLEAR, CLEAR, ONU, R_ONU(encrypt), ONU_ITEM_ENCRYPT, COMMON, 0},
    {S, ONU_SET_ENCRYPT_SW_GET, GET, ONU, R_ONU(encrypt), 0, NONE, 0},
    {S, ONU_SET_RING_CHECK_SW, SET, ONU, R_ONU(ring_check), ONU_ITEM_RING_CHECK, COMMON, 0},
    {G, ONU_GET_RING_CHECK_SW, GET, ONU, R_ONU(ring_check), 0, NONE, 0},
    {S, ONU_SET_RING_SHUTDOWN_SW, SET, ONU, R_ONU(ring_auto_shutdown), ONU_ITEM_RING_CHECK, COMMON,
     0},
    {G, ONU_GET_RING_SHUTDOWN_SW, GET, ONU, R_ONU(ring_auto_shutdown), 0, NONE, 0},
    {S, ONU_SET_RING_DEACTIVATE_SW, SET, ONU, R_ONU(ring_auto_deactivate), 0, VALUE, 0},
    {G, ONU_GET_RING_DEACTIVATE_SW, GET, ONU, R_ONU(ring_auto_deactivate), 0, NONE, 0},
    {S, ONU_SET_PORT_ISOLATE_SW, SET, ONU, R_ONU(port_isolate), ONU_ITEM_PORT_ISOLATE, COMMON, 0},
    {S, ONU_SET_MAC_AGING, SET, ONU, R_ONU(mac_aging), ONU_ITEM_MAC_AGING, COMMON, 0},
    {S, ONU_SET_MC_FAST_LEAVE_SW, SET, ONU, R_ONU(mc_fast_leave), ONU_ITEM_MC_FAST_LEAVE, COMMON,
     0},
    {S, ONU_SET_MC_FAST_LEAVE_SW_CLEAR, CLEAR, ONU, R_ONU(mc_fast_leave), ONU_ITEM_MC_FAST_LEAVE,
     COMMON, 0},
    {G, ONU_GET_MC_MODE, GET, ONU, R_ONU(mc_mode), 0, NONE, 0},
    {S, ONU_SET_DN_BW, SET, ONU, R_ONU(dn_bw), ONU_ITEM_DN_BW, COMMON, 0},
    {S, ONU_SET_DN_BW_CLEAR, CLEAR, ONU, R_ONU(dn_bw), ONU_ITEM_DN_BW, COMMON, MISS_10},
    {G, ONU_GET_DN_BW, GET, ONU, R_ONU(dn_bw), ONU_ITEM_DN_BW, OWN, 0},
    {S, ONU_SET_DBA, SET, ONU, R_ONU(dba), ONU_ITEM_DBA, COMMON, 0},
    {S, ONU_SET_DBA_CLEAR, CLEAR, ONU, R_ONU(dba), ONU_ITEM_DBA, COMMON, 0},
    {S, ONU_SET_SNMP, SET, ONU, R_ONU(snmp_cfg), ONU_ITEM_SNMP, COMMON, 0, TEXTS(kSnmpTexts)},
    {S, ONU_SET_SNMP_CLEAR, CLEAR, ONU, R_ONU(snmp_cfg), ONU_ITEM_SNMP, COMMON, 0},
    {G, ONU_GET_SNMP, GET, ONU, R_ONU(snmp_cfg), ONU_ITEM_SNMP, OWN, 0},
    {S, ONU_SET_IPCONFIG_CLEAR, CLEAR, ONU, offsetof(onu_cfg_record, ip_cfg), kIpLen, ONU_ITEM_IP,
     COMMON, 0},
    {G, ONU_GET_IPCONFIG, GET, ONU, offsetof(onu_cfg_record, ip_cfg), kIpLen, ONU_ITEM_IP, OWN, 0},
    {S, ONU_SET_DBA_THRESHOLD_CLEAR, CLEAR, ONU, R_ONU(dba_threshold), ONU_ITEM_DBA_THRESHOLD,
     COMMON, 0},
    {S, ONU_SET_MAC_LIMIT, SET, ONU, R_ONU(mac_limit), ONU_ITEM_MAC_LIMIT, VALUE, 0},
    {S, ONU_SET_DISP_OPTICAL_ALARM, SET, ONU, R_ONU(optical_alarm), ONU_ITEM_OPTICAL_ALARM, COMMON,
     0},
    {G, ONU_GET_DISP_OPTICAL_ALARM, GET, ONU, R_ONU(optical_alarm), 0, NONE, 0},
    {S, ONU_SET_DISP_STAT_ALARM, SET, ONU, R_ONU(stat_alarm), ONU_ITEM_STAT_ALARM, NONE, 0},
    {G, ONU_GET_DISP_STAT_ALARM, GET, ONU, R_ONU(stat_alarm), 0, NONE, 0},
    {S, ONU_SET_VOIP_FAX_MODEM, SET, ONU, R_ONU(voip_fax_modem), ONU_ITEM_VOIP_FAX_MODEM, COMMON,
     0},
    {S, ONU_SET_VOIP_GLOBAL_PARA, SET, ONU, R_ONU(voip_global), ONU_ITEM_VOIP_GLOBAL, COMMON, 0,
     TEXTS(kGlobalTexts)},
    {S, ONU_SET_VOIP_H248_PARA, SET, ONU, R_ONU(voip_h248), ONU_ITEM_VOIP_H248, COMMON, 0,
     TEXTS(kH248Texts)},
    {S, ONU_SET_VOIP_H248_RIP_TID, SET, ONU, R_ONU(voip_rtp_tid), ONU_ITEM_VOIP_RTP_TID, COMMON, 0,
     TEXTS(kRtpTexts)},
    {G, ONU_GET_VOIP_H248_RIP_TID, GET, ONU, R_ONU(voip_rtp_tid), ONU_ITEM_VOIP_RTP_TID, OWN, 0},
    {S, ONU_SET_VOIP_SIP_PARA, SET, ONU, R_ONU(voip_sip), ONU_ITEM_VOIP_SIP, COMMON, 0},
    {S, ONU_SET_SIP_DIGIT_MAP, SET, ONU, R_ONU(voip_digit_map), ONU_ITEM_DIGIT_MAP, NONE, TEXT,
     TEXTS(kWholeText)},
    {G, ONU_GET_SLA, GET, ONU, R_ONU(sla_profile_id), ONU_ITEM_SLA, OWN, 0},
    {G, ONU_GET_ALARM, GET, ONU, R_ONU(alarm_profile_id), ONU_ITEM_STAT_ALARM, PROFILE, 0},
    {G, ONU_GET_OPTICAL_ALARM, GET, ONU, R_ONU(optical_alarm_profile_id), ONU_ITEM_OPTICAL_ALARM,
     PROFILE, 0},
    {G, ONU_GET_VLAN_MODE, GET, ONU, R_ONU(vlan_mode), 0, NONE, 0},
    {G, ONU_GET_VLAN_ACCESS, GET, ONU, R_ONU(vlan_access), 0, NONE, 0},
    {G, ONU_GET_CFG, GET, ONU, ONU_CFG_GLOBAL_OFFSET, ONU_CFG_GLOBAL_LEN, 0, NONE, 0},
    // Ethernet UNI port items
    {PS, ONU_PORT_SET_ETH_OP_STATE, SET, ETH, R_ETH(admin_off), PORT_ITEM_OP_STATE, VALUE, INVERT},
    {PS, ONU_PORT_SET_FLOW_CONTROL_SW, SET, ETH, R_ETH(flow_control), PORT_ITEM_FLOW_CTRL, VALUE,
     0},
    {PS, ONU_PORT_SET_SPEED_DUPLEX, SET, ETH, R_ETH(speed_duplex), PORT_ITEM_SPEED_DUPLEX, VALUE,
     0},
    {PS, ONU_PORT_SET_MAX_MAC, SET, ETH, R_ETH(max_mac), PORT_ITEM_MAX_MAC, COMMON, 0},
    {PS, ONU_PORT_SET_MAX_MAC_CLEAR, CLEAR, ETH, R_ETH(max_mac), PORT_ITEM_MAX_MAC, COMMON, 0},
    {PS, ONU_PORT_SET_MC_MAX_GROUP, SET, ETH, R_ETH(mc_max_group), PORT_ITEM_MC_MAX_GROUP, COMMON,
     0},
    {PS, ONU_PORT_SET_MC_MAX_GROUP_CLEAR, CLEAR, ETH, R_ETH(mc_max_group), PORT_ITEM_MC_MAX_GROUP,
     COMMON, 0},
    {PG, ONU_PORT_GET_MC_MAX_GROUP, GET, ETH, R_ETH(mc_max_group), PORT_ITEM_MC_MAX_GROUP, OWN_ZERO,
     0},
    {PS, ONU_PORT_SET_UP_POLICING, SET, ETH, R_ETH(up_policing), PORT_ITEM_UP_POLICING, COMMON, 0},
    {PS, ONU_PORT_SET_UP_POLICING_CLEAR, CLEAR, ETH, R_ETH(up_policing), PORT_ITEM_UP_POLICING,
     COMMON, 0},
    {PG, ONU_PORT_GET_UP_POLICING, GET, ETH, R_ETH(up_policing), PORT_ITEM_UP_POLICING, OWN, 0},
    {PS, ONU_PORT_SET_DN_POLICING, SET, ETH, R_ETH(dn_policing), PORT_ITEM_DN_POLICING, COMMON, 0},
    {PS, ONU_PORT_SET_DN_POLICING_CLEAR, CLEAR, ETH, R_ETH(dn_policing), PORT_ITEM_DN_POLICING,
     COMMON, 0},
    {PG, ONU_PORT_GET_DN_POLICING, GET, ETH, R_ETH(dn_policing), PORT_ITEM_DN_POLICING, OWN, 0},
    {PS, ONU_PORT_SET_STORM_CONTROL, SET, ETH, R_ETH(storm_ctrl), PORT_ITEM_STORM_CTRL, VALUE, 0},
    {PS, ONU_PORT_SET_CLASSIFICATION, SET, ETH, R_ETH(classif_id), PORT_ITEM_CLASSIF, COMMON, 0},
    {PS, ONU_PORT_SET_CLASSIF_UNBIND, SET, ETH, R_ETH(classif_id), PORT_ITEM_CLASSIF, COMMON,
     ZERO_VAL},
    {PG, ONU_PORT_GET_CLASSIFICATION, GET, ETH, R_ETH(classif_id), 0, NONE, 0},
    {PS, ONU_PORT_SET_DISP_STAT_ALARM, SET, ETH, R_ETH(stat_alarm), PORT_ITEM_STAT_ALARM, NONE, 0},
    {PG, ONU_PORT_GET_DISP_STAT_ALARM, GET, ETH, R_ETH(stat_alarm), 0, NONE, 0},
    {PS, ONU_PORT_SET_MC_VLAN_CLEAR, CLEAR, ETH, R_ETH(mc_vlan), PORT_ITEM_MC_TAG, COMMON, 0},
    {PG, ONU_PORT_GET_MVLAN, GET, ETH, R_ETH(mvlan), PORT_ITEM_MVLAN, OWN_ZERO, 0},
    {PG, ONU_PORT_GET_MC_VLAN, GET, ETH, R_ETH(mc_vlan), PORT_ITEM_MC_TAG, OWN_ZERO, 0},
    {PG, ONU_PORT_GET_ETH_CFG, GET, ETH, 0, sizeof(onu_eth_port_cfg), 0, NONE, 0},
    // CATV and POTS
    {PS, ONU_PORT_SET_CATV_OP_STATE, SET, CATV, R_CATV(admin_off), CATV_ITEM_OP_STATE, NONE,
     INVERT},
    {PS, ONU_PORT_SET_POTS_ADMIN, SET, POTS, R_POTS(admin), POTS_ITEM_ADMIN, COMMON, 0},
    {PS, ONU_PORT_SET_POTS_H248_USER_TID, SET, POTS, R_POTS(h248_user_tid), POTS_ITEM_H248_USER,
     COMMON, 0, TEXTS(kWholeText)},
    {PS, ONU_PORT_SET_POTS_SIP_USER_PARA, SET, POTS, R_POTS(sip_user), POTS_ITEM_SIP_USER, COMMON,
     0, TEXTS(kSipUserTexts)},
};

// Searches in table order. A null result is no error yet: the caller goes on to the special forms.
const Row *row_of(uint32_t table, uint32_t cmd) {
    for (const Row &r : kRows)
        if (r.table == table && r.cmd == cmd) return &r;
    return nullptr;
}

// Runs a plain item in two stages. The arguments are checked and the new value is fully prepared
// in a local buffer first; then the record is compared and changed inside one with_record
// callback. A refused request therefore leaves the stored field as it was.
uint32_t run_row(const Row &r, uint8_t port, uint8_t onu, uint8_t uni, void *buf) {
    // ONU-wide rows ignore uni. For the port blocks it indexes an array in the record, so it has
    // to be checked before words_of uses it.
    if (r.block != ONU && uni >= block_count(r.block)) return APP_INVALID_PARAM;
    if (!buf && !(r.form == CLEAR || (r.flags & ZERO_VAL))) return APP_INVALID_PARAM;
    // Starts as zeros because ZERO_VAL rows store it unfilled. They then pass through the same
    // compare and store as other setters.
    uint8_t val[1024] = {};
    // Only setters go through the local buffer. Getters copy straight from the record and may be
    // larger, such as the whole global block.
    if (r.form == SET && r.size > sizeof val) return APP_INVALID_PARAM;
    if (r.form == SET && buf && !(r.flags & ZERO_VAL)) {
        memcpy(val, buf, r.size);
        if (r.flags & INVERT) val[0] = val[0] <= 1 ? static_cast<uint8_t>(1 - val[0]) : 0;
        // Done before the padding: with a 4-byte field "abcd" becomes "abc" and a NUL, and
        // pad_texts then finds a proper end.
        if (r.flags & TEXT) val[r.size - 1] = 0;
        pad_texts(val, r.size, r.texts);
    }
    return with_record(port, onu, [&](onu_auth_entry &e, Lock &) -> uint32_t {
        Words w = words_of(e.cfg, r.block, uni);
        // Points into the live record, not at a copy, so it must not be used outside the callback.
        uint8_t *field = w.base + r.off;
        switch (r.form) {
        case SET: {
            // Compares raw bytes over the full size. Stray bytes behind a text would make equal
            // settings look different, which is why the value was padded first.
            bool equal = memcmp(field, val, r.size) == 0;
            // Equality alone is not enough for COMMON: a first request for 0 on a zeroed field
            // still goes through, so that the own bit gets set. NONE rows never stop here and
            // store the same value again.
            if (equal && (r.test == VALUE || (r.test == COMMON && w.has_own(r.bit))))
                return APP_CONFIG_REPEATED;
            memcpy(field, val, r.size);
            w.stored(r.bit);
            return 0;
        }
        case CLEAR:
            // An item that is not configured is left untouched. Which of the two codes the caller
            // sees depends on the row, as the forms do not agree on it.
            if (!w.has_own(r.bit))
                return (r.flags & MISS_10) ? APP_CONFIG_NOT_EXIST : APP_CONFIG_REPEATED;
            // Zeroing the field matters beyond the bit: getters with the NONE test return it
            // without asking whether the item is configured.
            memset(field, 0, r.size);
            w.cleared(r.bit);
            return 0;
        default:
            // In own_items the bits of the two alarm profile items mean the alarm switches.
            // Reading the own word for a PROFILE row would report a binding as soon as a switch
            // was set.
            bool have = r.test == PROFILE ? (*w.profile & r.bit) != 0 : w.has_own(r.bit);
            if ((r.test == OWN || r.test == OWN_ZERO || r.test == PROFILE) && !have) {
                // The buffer is changed although the call fails, so a caller that shows the result
                // anyway sees zeros. Under the other tests a failing get leaves the buffer alone.
                if (r.test == OWN_ZERO) memset(buf, 0, r.size);
                return APP_CONFIG_NOT_EXIST;
            }
            memcpy(buf, field, r.size);
            return 0;
        }
    });
}

// ---- Forms that are more than a compare-and-store. ----

struct Req {
    // For forms that carry their own port number, such as the PM ones, uni here is not used.
    uint8_t port, onu, uni;
    void *buf;
};
// Reads by memcpy because the buffer is plain bytes and a field at an odd offset may not be
// aligned for T. The buffer must hold off + sizeof(T) bytes; nothing here can check that.
template <typename T> T in(const Req &q, size_t off = 0) {
    T v;
    memcpy(&v, static_cast<const uint8_t *>(q.buf) + off, sizeof v);
    return v;
}

// Compares the value only and does not ask for the own bit, so asking for the mode the record
// already holds is a repeat even when it was never configured.
uint32_t set_mc_mode(const Req &q) {
    uint8_t mode = in<uint8_t>(q);
    return with_record(q.port, q.onu, [&](onu_auth_entry &e, Lock &) -> uint32_t {
        onu_cfg_record &c = e.cfg;
        if (c.mc_mode == mode) return APP_CONFIG_REPEATED;
        c.mc_mode = mode;
        words_of(c, ONU, 0).stored(ONU_ITEM_MC_MODE);
        // Another mode drops the ports' multicast VLAN lists; their own words stay.
        for (onu_eth_port_cfg &p : c.eth) {
            // The list is emptied and its bit made pending in one go. Checkout then reports the
            // item for each port, with the empty list in the copied record.
            memset(p.mvlan, 0, sizeof p.mvlan);
            p.pending_items |= PORT_ITEM_MVLAN;
        }
        return 0;
    });
}

// Compares and copies only the first kIpLen bytes of the record's struct. What lies behind them is
// not part of the request and keeps its value.
uint32_t set_ipconfig(const Req &q) {
    onu_cfg_record::onu_ip_cfg_rec ip{};
    memcpy(&ip, q.buf, kIpLen);
    return with_record(q.port, q.onu, [&](onu_auth_entry &e, Lock &) -> uint32_t {
        Words w = words_of(e.cfg, ONU, 0);
        // Comes before the gateway check, so a repeated request is answered as repeated and not
        // checked again.
        if (w.has_own(ONU_ITEM_IP) && memcmp(&e.cfg.ip_cfg, &ip, kIpLen) == 0)
            return APP_CONFIG_REPEATED;
        if (ip.gateway == ip.ip || ((ip.gateway ^ ip.ip) & ip.mask) != 0) return APP_INVALID_PARAM;
        memcpy(&e.cfg.ip_cfg, &ip, kIpLen);
        w.stored(ONU_ITEM_IP);
        return 0;
    });
}

// Request: u8 queue-set index, one byte, the queue set.
uint32_t set_dba_threshold(const Req &q) {
    uint8_t i = in<uint8_t>(q);
    // Must precede the callback, which uses i to index the array and its neighbours.
    if (i >= ONU_CFG_DBA_QSET_NUM) return APP_INVALID_PARAM;
    dba_queue_set qs;
    memcpy(&qs, static_cast<const uint8_t *>(q.buf) + offsetof(dba_threshold_req, set), sizeof qs);
    return with_record(q.port, q.onu, [&](onu_auth_entry &e, Lock &) -> uint32_t {
        onu_cfg_record &c = e.cfg;
        Words w = words_of(c, ONU, 0);
        // One own bit covers all queue sets. After any of them was stored, a request that equals
        // the current content of its slot is a repeat, even if that slot itself was never set.
        if (w.has_own(ONU_ITEM_DBA_THRESHOLD) && memcmp(&c.dba_threshold[i], &qs, sizeof qs) == 0)
            return APP_CONFIG_REPEATED;
        // Queue sets are used from the first one up without gaps.
        if (qs.queue_mask != 0 && i > 0 && c.dba_threshold[i - 1].queue_mask == 0)
            return APP_CONFIG_CONFLICT;
        // The reverse of the rule above: sets are emptied from the last one down. With sets 0 and
        // 1 in use, emptying set 0 is a conflict until set 1 is empty. The bound on i + 1 keeps
        // the last set from reading past the array.
        if (qs.queue_mask == 0 && i + 1 < ONU_CFG_DBA_QSET_NUM &&
            c.dba_threshold[i + 1].queue_mask != 0)
            return APP_CONFIG_CONFLICT;
        c.dba_threshold[i] = qs;
        w.stored(ONU_ITEM_DBA_THRESHOLD);
        return 0;
    });
}

// Stores the period either for the ONU or for one port, chosen by onu_wide in the request. The
// port number also comes from the request, not from the call's uni.
uint32_t set_pm_cfg(const Req &q) {
    pm_cfg_req r;
    memcpy(&r, q.buf, sizeof r);
    // Applies to ONU-wide requests too, so their unused uni must still be in range.
    if (r.uni >= ONU_CFG_ETH_NUM) return APP_INVALID_PARAM;
    return with_record(q.port, q.onu, [&](onu_auth_entry &e, Lock &) -> uint32_t {
        // The words, the field and the bit must be chosen by the same flag. A mix would mark an
        // item in one block while the value changed in another.
        Words w = words_of(e.cfg, r.onu_wide ? ONU : ETH, r.onu_wide ? 0 : r.uni);
        uint32_t &period = r.onu_wide ? e.cfg.pm_period : e.cfg.eth[r.uni].pm_period;
        uint32_t bit = r.onu_wide ? ONU_ITEM_PM_PERIOD : PORT_ITEM_PM_PERIOD;
        if (w.has_own(bit) && period == r.period) return APP_CONFIG_REPEATED;
        period = r.period;
        w.stored(bit);
        return 0;
    });
}

// Uses the buffer in both directions: onu_wide and uni select the value, and the request is
// written back with period filled in. The own bit is not checked, so a period that was never
// configured is returned as it stands in the record.
uint32_t get_pm_cfg(const Req &q) {
    pm_cfg_req r;
    memcpy(&r, q.buf, sizeof r);
    if (r.uni >= ONU_CFG_ETH_NUM) return APP_INVALID_PARAM;
    return with_record(q.port, q.onu, [&](onu_auth_entry &e, Lock &) -> uint32_t {
        r.period = r.onu_wide ? e.cfg.pm_period : e.cfg.eth[r.uni].pm_period;
        memcpy(q.buf, &r, sizeof r);
        return 0;
    });
}

// Every Ethernet port of every live ONU of the PON port; the ONU id is not used.
uint32_t set_pm_all(const Req &q) {
    uint32_t period = in<uint32_t>(q);
    // The loop below works on the table directly, without with_record, so the table pointer and
    // the port are checked here.
    if (!p_auth_info_tbl || q.port >= p_auth_info_tbl->ports) return APP_INVALID_PARAM;
    // One lock is held over the whole loop, so no other holder of it sees a PON port with only
    // some of its ONUs changed.
    Lock lk;
    if (!lk.ok) return APP_INNER_ERROR;
    for (uint32_t id = 0; id < p_auth_info_tbl->port_onus; id++) {
        onu_auth_entry *e = live(q.port, id);
        // Ids without a live entry are skipped and are no error. A port with no ONU at all still
        // returns 0.
        if (!e) continue;
        for (onu_eth_port_cfg &p : e->cfg.eth) {
            // No comparison with the old value: ports that already have this period are marked
            // pending again as well.
            p.pm_period = period;
            p.own_items |= PORT_ITEM_PM_PERIOD;
            p.pending_items |= PORT_ITEM_PM_PERIOD;
            // A count above 2 is taken as given up by the processing state, so the new value
            // starts with a fresh series of attempts.
            p.retry_count = 0;
        }
    }
    return 0;
}

// Request: u16 classification id, u16 rule number 1-8.
uint32_t classif_rule(const Req &q, bool set) {
    uint16_t id = in<uint16_t>(q), rule = in<uint16_t>(q, 2);
    if (q.uni >= ONU_CFG_ETH_NUM) return APP_INVALID_PARAM;
    // Only rules 1-8 exist; another number would name a bit beyond the rule byte.
    if (rule == 0 || rule > 8) return APP_INVALID_PARAM;
    return with_record(q.port, q.onu, [&](onu_auth_entry &e, Lock &) -> uint32_t {
        onu_eth_port_cfg &p = e.cfg.eth[q.uni];
        // Rule 1 gives 0x01 and rule 8 gives 0x80, which is why rule 0 had to be refused before
        // the shift.
        uint8_t bit = static_cast<uint8_t>(1u << (rule - 1));
        if (set) {
            p.classif_rules |= bit;
            // The new id applies to all rules already set on the port, since their bits stay and
            // there is no id per rule.
            p.classif_id = id;
        } else {
            p.classif_rules &= static_cast<uint8_t>(~bit);
            // With rules 1 and 3 set the byte is 0x05. Clearing rule 1 leaves 0x04 and the id is
            // kept from the request; clearing rule 3 then leaves 0 and the id becomes 0 as well.
            p.classif_id = p.classif_rules ? id : 0;
        }
        // Runs for both directions, and also when the bit already had the wanted value: there is
        // no repeat answer for rules.
        words_of(e.cfg, ETH, q.uni).stored(PORT_ITEM_CLASSIF);
        return 0;
    });
}

// The SLA binding lives in own_items, the alarm and optical-alarm bindings in profile_items.
struct Binding {
    // A pointer to member, so that bind and unbind serve all three profile kinds with the same
    // code.
    uint16_t onu_cfg_record::*id;
    uint32_t bit;
    // The alarm profile bits equal those of the alarm switches in own_items. Kept in the same
    // word, binding a profile would look like setting the switch.
    bool in_profile_word;
    // A non-zero result means the profile cannot be bound, and bind hands it to the caller. The
    // result of minus is not looked at.
    app_return_code (*plus)(uint16_t);
    app_return_code (*minus)(uint16_t);
};
const Binding kSla{&onu_cfg_record::sla_profile_id, ONU_ITEM_SLA, false,
                   gax_gpon_slaprofile_counter_plus, gax_gpon_slaprofile_counter_minus};
const Binding kAlarm{&onu_cfg_record::alarm_profile_id, ONU_ITEM_STAT_ALARM, true,
                     gax_gpon_alarmprofile_counter_plus, gax_gpon_alarmprofile_counter_minus};
const Binding kOptical{&onu_cfg_record::optical_alarm_profile_id, ONU_ITEM_OPTICAL_ALARM, true,
                       gax_gpon_optical_alarmprofile_counter_plus,
                       gax_gpon_optical_alarmprofile_counter_minus};

// Moves a profile's use count together with the id in the record. Going from profile 3 to 7 calls
// plus(7), then minus(3), and then stores 7. Each bound record must account for exactly one count,
// so id, bit and counter may not be changed separately.
uint32_t bind(const Req &q, const Binding &b) {
    uint16_t id = in<uint16_t>(q);
    return with_record(q.port, q.onu, [&](onu_auth_entry &e, Lock &) -> uint32_t {
        onu_cfg_record &c = e.cfg;
        uint32_t &word = b.in_profile_word ? c.profile_items : c.own_items;
        bool bound = (word & b.bit) != 0;
        // Both conditions are needed: in an unbound record the id field may happen to equal the
        // request, but no count has been taken for it.
        if (bound && c.*b.id == id) return APP_CONFIG_REPEATED;
        // The new profile's binding is taken before the old one is given back.
        if (uint32_t rc = b.plus(id)) return rc;
        // Without a binding there is no count to return, and the old id is only a leftover value.
        if (bound) b.minus(c.*b.id);
        c.*b.id = id;
        word |= b.bit;
        // Unlike the binding itself, the pending mark goes to pending_items whichever word holds
        // the binding.
        c.pending_items |= b.bit;
        c.retry_count = 0;
        return 0;
    });
}

uint32_t unbind(const Req &q, const Binding &b) {
    return with_record(q.port, q.onu, [&](onu_auth_entry &e, Lock &) -> uint32_t {
        onu_cfg_record &c = e.cfg;
        uint32_t &word = b.in_profile_word ? c.profile_items : c.own_items;
        // Stops a second unbind from giving back a count this record no longer holds.
        if (!(word & b.bit)) return APP_CONFIG_REPEATED;
        // Has to run while the record still has the old id, which the next line erases.
        b.minus(c.*b.id);
        c.*b.id = 0;
        word &= ~b.bit;
        if (b.in_profile_word) c.pending_items |= b.bit; // the SLA clear marks nothing pending
        c.retry_count = 0;
        return 0;
    });
}

// ACL slots 0-3 take upstream bindings, 4-7 downstream ones.
uint32_t acl(const Req &q, int op) {
    olt_acl_req r;
    memcpy(&r, q.buf, sizeof r);
    const uint32_t half = ONU_CFG_ACL_NUM / 2, first = r.binding.direction ? half : 0;
    return with_record(q.port, q.onu, [&](onu_auth_entry &e, Lock &) -> uint32_t {
        onu_cfg_record &c = e.cfg;
        if (op == 0) {
            acl_binding *free_slot = nullptr;
            for (uint32_t i = first; i < first + half; i++) {
                acl_binding &s = c.acl[i];
                // The scan runs to the end of the half before a slot is taken: a duplicate may sit
                // behind the first free slot.
                if (s.state != 0 && s.acl_id == r.binding.acl_id) return APP_ACL_INSTALLED;
                if (s.state == 0 && !free_slot) free_slot = &s;
            }
            if (!free_slot) return APP_ACL_INSTALL_FULL;
            *free_slot = r.binding;
            // Overwrites the state that came with the request. State 1 is what the later report of
            // the rule index looks for.
            free_slot->state = 1;
        } else {
            // Deleting resets only the state and the other fields keep their old content, so a
            // slot's state has to be tested before its acl_id means anything. Finding no match is
            // no error.
            for (uint32_t i = first; i < first + half; i++)
                if (c.acl[i].state != 0 && (op == 2 || c.acl[i].acl_id == r.binding.acl_id))
                    c.acl[i].state = 0;
        }
        c.pending_items |= ONU_ITEM_ACL;
        c.retry_count = 0;
        return 0;
    });
}

// The index counts through both directions, so the downstream slots start at half of
// ONU_CFG_ACL_NUM. An empty slot and an index out of range give the same answer, and the caller's
// binding is then left unchanged.
uint32_t get_acl(const Req &q) {
    auto *r = static_cast<olt_acl_req *>(q.buf);
    uint32_t slot = r->index;
    return with_record(q.port, q.onu, [&](onu_auth_entry &e, Lock &) -> uint32_t {
        if (slot >= ONU_CFG_ACL_NUM || e.cfg.acl[slot].state == 0) return APP_ACL_NOT_INSTALLED;
        r->binding = e.cfg.acl[slot];
        return 0;
    });
}

// Both ends belong to a range: 100-200 and 200-300 overlap, 100-199 and 200-300 do not.
bool overlap(const onu_vlan_agg_slot &a, const vlan_agg_cfg &b) {
    return a.cvlan_start <= b.cvlan_end && b.cvlan_start <= a.cvlan_end;
}

// Keeps the customer VLAN ranges of an ONU apart. An identical entry is refused as configured, the
// same range with another svlan or priority replaces the entry in place, and a partly overlapping
// range is refused. Otherwise the first free slot is taken.
uint32_t set_vlan_agg(const Req &q) {
    vlan_agg_entry r;
    memcpy(&r, q.buf, sizeof r);
    return with_record(q.port, q.onu, [&](onu_auth_entry &e, Lock &) -> uint32_t {
        onu_cfg_record &c = e.cfg;
        onu_vlan_agg_slot *target = nullptr, *free_slot = nullptr;
        for (onu_vlan_agg_slot &s : c.vlan_agg) {
            // Only the low byte says whether a slot is in use, so the upper bits must be masked
            // off before the test.
            if ((s.state & 0xFF) == 0) {
                if (!free_slot) free_slot = &s;
                continue;
            }
            bool same_range = s.cvlan_start == r.cfg.cvlan_start && s.cvlan_end == r.cfg.cvlan_end;
            if (same_range && s.svlan == r.cfg.svlan && s.priority == r.cfg.priority)
                return APP_VLAN_AGGR_CONFIGURED;
            if (same_range) {
                // The scan goes on after a match, as the remaining slots still have to be checked
                // for overlap before anything is written.
                target = &s;
            } else if (overlap(s, r.cfg)) {
                return APP_CVLAN_RANGE_OVERLAP;
            }
        }
        // A full table can still have an entry changed: the free slot matters only when no entry
        // has the same range.
        if (!target) target = free_slot;
        if (!target) return APP_VLAN_AGGR_FULL;
        *target = r.cfg;
        // Must follow the copy, which brings the request's own state and chip values into the
        // slot.
        target->state = 1;
        target->chip = PORT_ID_TO_DEV_ID(q.port);
        c.pending_items |= ONU_ITEM_VLAN_AGG;
        c.retry_count = 0;
        return 0;
    });
}

// Removes entries that match in svlan and both ends of the range; the priority is not compared.
// Slots are reset completely, unlike the ACL ones. The item becomes pending even if nothing
// matched.
uint32_t del_vlan_agg(const Req &q, bool all) {
    vlan_agg_entry r;
    // The request is copied for the delete-all form as well, so its buffer must also hold a full
    // entry.
    memcpy(&r, q.buf, sizeof r);
    return with_record(q.port, q.onu, [&](onu_auth_entry &e, Lock &) -> uint32_t {
        onu_cfg_record &c = e.cfg;
        for (onu_vlan_agg_slot &s : c.vlan_agg) {
            if ((s.state & 0xFF) == 0) continue;
            if (all || (s.svlan == r.cfg.svlan && s.cvlan_start == r.cfg.cvlan_start &&
                        s.cvlan_end == r.cfg.cvlan_end))
                s = onu_vlan_agg_slot{};
        }
        c.pending_items |= ONU_ITEM_VLAN_AGG;
        c.retry_count = 0;
        return 0;
    });
}

// Addresses slots, not entries. After a deletion a slot in the middle may be empty, so
// APP_VLAN_AGGR_NOT_EXIST does not mean that no further entry follows.
uint32_t get_vlan_agg(const Req &q) {
    auto *r = static_cast<vlan_agg_entry *>(q.buf);
    uint32_t slot = r->index;
    return with_record(q.port, q.onu, [&](onu_auth_entry &e, Lock &) -> uint32_t {
        if (slot >= ONU_CFG_VLAN_AGG_NUM || (e.cfg.vlan_agg[slot].state & 0xFF) == 0)
            return APP_VLAN_AGGR_NOT_EXIST;
        r->cfg = e.cfg.vlan_agg[slot];
        return 0;
    });
}

// Request: u32 mode, u32 push flag.
uint32_t set_vlan_mode(const Req &q) {
    uint32_t mode = in<uint32_t>(q), push = in<uint32_t>(q, 4);
    return with_record(q.port, q.onu, [&](onu_auth_entry &e, Lock &) -> uint32_t {
        onu_cfg_record &c = e.cfg;
        // Returning early also protects prev_vlan_mode: going on would overwrite the real previous
        // mode with the current one. An unchanged mode counts as success here, not as a repeat.
        if (c.vlan_mode == mode) return 0;
        c.prev_vlan_mode = c.vlan_mode;
        c.vlan_mode = mode;
        // With push 0 the mode is only recorded. Nothing becomes pending, and a change marked
        // earlier stays marked.
        if (push) {
            c.pending_items |= ONU_ITEM_VLAN_MODE;
            c.retry_count = 0;
        }
        return 0;
    });
}

// Stores the value and marks it to be pushed. An unchanged value returns 0 and marks nothing.
uint32_t set_vlan_access(const Req &q) {
    uint16_t v = in<uint16_t>(q);
    return with_record(q.port, q.onu, [&](onu_auth_entry &e, Lock &) -> uint32_t {
        if (e.cfg.vlan_access == v) return 0;
        e.cfg.vlan_access = v;
        e.cfg.pending_items |= ONU_ITEM_VLAN_ACCESS;
        e.cfg.retry_count = 0;
        return 0;
    });
}

uint32_t get_opm_stored(const Req &q) {
    return qel_pon_drv_onu_db_optical_get(q.port, q.onu, static_cast<uint8_t *>(q.buf));
}

struct Special {
    uint8_t table;
    uint16_t cmd;
    // One signature for all forms. Lambdas without captures convert to it, which lets a table
    // entry fix an extra argument such as the binding or the operation.
    uint32_t (*fn)(const Req &);
};

// Searched only when kRows has no match. An entry that works without a request buffer must also be
// named in the list of clears in the run function, or a null buffer is refused before it is
// called.
const Special kSpecial[] = {
    {S, ONU_SET_MC_MODE, set_mc_mode},
    {S, ONU_SET_IPCONFIG, set_ipconfig},
    {S, ONU_SET_DBA_THRESHOLD, set_dba_threshold},
    {S, ONU_SET_PM_CFG, set_pm_cfg},
    {G, ONU_GET_PM_CFG, get_pm_cfg},
    {S, ONU_SET_PM_ALL, set_pm_all},
    {PS, ONU_PORT_SET_CLASSIF_RULE, [](const Req &q) { return classif_rule(q, true); }},
    {PS, ONU_PORT_SET_CLASSIF_RULE_CLEAR, [](const Req &q) { return classif_rule(q, false); }},
    {S, ONU_SET_SLA, [](const Req &q) { return bind(q, kSla); }},
    {S, ONU_SET_SLA_CLEAR, [](const Req &q) { return unbind(q, kSla); }},
    {S, ONU_SET_ALARM, [](const Req &q) { return bind(q, kAlarm); }},
    {S, ONU_SET_ALARM_CLEAR, [](const Req &q) { return unbind(q, kAlarm); }},
    {S, ONU_SET_OPTICAL_ALARM, [](const Req &q) { return bind(q, kOptical); }},
    {S, ONU_SET_OPTICAL_ALARM_CLEAR, [](const Req &q) { return unbind(q, kOptical); }},
    {S, ONU_SET_ACL, [](const Req &q) { return acl(q, 0); }},
    {S, ONU_SET_ACL_DEL, [](const Req &q) { return acl(q, 1); }},
    {S, ONU_SET_ACL_DEL_ALL, [](const Req &q) { return acl(q, 2); }},
    {G, ONU_GET_ACL, get_acl},
    {S, ONU_SET_VLAN_AGG, set_vlan_agg},
    {S, ONU_SET_VLAN_AGG_DEL, [](const Req &q) { return del_vlan_agg(q, false); }},
    {S, ONU_SET_VLAN_AGG_DEL_ALL, [](const Req &q) { return del_vlan_agg(q, true); }},
    {G, ONU_GET_VLAN_AGG, get_vlan_agg},
    {S, ONU_SET_VLAN_MODE, set_vlan_mode},
    {S, ONU_SET_VLAN_ACCESS, set_vlan_access},
    {G, ONU_GET_CFG_CAP,
     [](const Req &q) {
         return qel_epon_drv_onu_db_onu_cfg_get_cap(q.port, q.onu,
                                                    static_cast<onu_port_cap *>(q.buf));
     }},
    {G, ONU_GET_OPM_DIAG_STORED, get_opm_stored},
    {PS, ONU_PORT_SET_VLAN,
     [](const Req &q) {
         return qel_epon_drv_onu_db_onu_port_cfg_set_vlan(
             q.port, q.onu, q.uni, static_cast<const port_vlan_req *>(q.buf));
     }},
    {PS, ONU_PORT_SET_VLAN_DEL,
     [](const Req &q) {
         return qel_epon_drv_onu_db_onu_port_cfg_del_vlan(
             q.port, q.onu, q.uni, static_cast<const port_vlan_req *>(q.buf));
     }},
    {PS, ONU_PORT_SET_VLAN_CLEAR,
     [](const Req &q) {
         return qel_epon_drv_onu_db_onu_port_cfg_clear_vlan(q.port, q.onu, q.uni);
     }},
    {PS, ONU_PORT_SET_NATIVE_VLAN,
     [](const Req &q) {
         return qel_epon_drv_onu_db_onu_port_cfg_set_native_vlan(q.port, q.onu, q.uni,
                                                                 in<uint16_t>(q));
     }},
    {PS, ONU_PORT_SET_MVLAN,
     [](const Req &q) {
         return qel_epon_drv_onu_db_onu_port_cfg_set_mvlan(q.port, q.onu, q.uni, in<uint16_t>(q));
     }},
    {PS, ONU_PORT_SET_MVLAN_DEL,
     [](const Req &q) {
         return qel_epon_drv_onu_db_onu_port_cfg_del_mvlan(q.port, q.onu, q.uni, in<uint16_t>(q));
     }},
    {PS, ONU_PORT_SET_MC_VLAN,
     [](const Req &q) {
         return qel_epon_drv_onu_db_onu_port_cfg_set_mc_vlan(
             q.port, q.onu, q.uni, static_cast<const port_mc_vlan_req *>(q.buf));
     }},
    {PS, ONU_PORT_SET_MC_VLAN_DEL,
     [](const Req &q) {
         return qel_epon_drv_onu_db_onu_port_cfg_del_mc_vlan(q.port, q.onu, q.uni, in<uint16_t>(q));
     }},
};

// The store's pending words are all clear.
bool nothing_pending(const onu_cfg_record &c) {
    // Has to cover every word that checkout takes. A change marked only in a word left out here
    // would be answered as nothing to do and would not be handed out.
    uint32_t any = c.pending_items | c.catv.pending_items;
    for (const onu_eth_port_cfg &p : c.eth) any |= p.pending_items;
    for (const onu_pots_port_cfg &p : c.pots) any |= p.pending_items;
    return any == 0;
}

// Writes dba only if the ONU has its own setting. Otherwise info->dba keeps what the caller had in
// it, so own_dba must be read first.
void fill_bw(const onu_auth_entry &e, uint8_t id, llid_bw_info *info) {
    info->onu_id = id;
    info->own_dba = (e.cfg.own_items & ONU_ITEM_DBA) ? 1 : 0;
    if (info->own_dba) info->dba = e.cfg.dba;
    info->line_profile_id = e.cfg.line_profile_id;
}

} // namespace

extern "C" {

// Single entry for both tables: plain rows first, then the special forms. Buffer and port checks
// for rows are left to run_row, because they depend on the row's form and block; those for special
// forms are made here before the call.
uint32_t qel_epon_drv_onu_db_onu_cfg_run(uint32_t table, uint32_t cmd, uint8_t port_id,
                                         uint8_t onu_id, uint8_t uni, void *buf) {
    if (const Row *r = row_of(table, cmd)) return run_row(*r, port_id, onu_id, uni, buf);
    for (const Special &s : kSpecial)
        if (s.table == table && s.cmd == cmd) {
            // Every special form but the clears reads its request.
            bool clear = cmd == ONU_PORT_SET_VLAN_CLEAR || cmd == ONU_SET_SLA_CLEAR ||
                         cmd == ONU_SET_ALARM_CLEAR || cmd == ONU_SET_OPTICAL_ALARM_CLEAR;
            if (!buf && !clear) return APP_INVALID_PARAM;
            // The special port forms use uni as an Ethernet port index. CATV and POTS items exist
            // only as rows, where the block's own count is the limit.
            if (table == PS && uni >= ONU_CFG_ETH_NUM) return APP_INVALID_PARAM;
            return s.fn(Req{port_id, onu_id, uni, buf});
        }
    return APP_NOT_SUPPORT;
}

// Passing the address of the parameter works because the row copies the value into the record
// before the call returns.
uint32_t qel_epon_drv_onu_db_onu_cfg_set_dn_bw(uint8_t port_id, uint8_t onu_id, uint32_t kbps) {
    return qel_epon_drv_onu_db_onu_cfg_run(HW_ONU_SET, ONU_SET_DN_BW, port_id, onu_id, 0, &kbps);
}

// Looks up the ONU's service profile and translates its port counts. The result is collected in a
// local struct, so the caller's cap is written only when both the record and the profile were
// found.
uint32_t qel_epon_drv_onu_db_onu_cfg_get_cap(uint8_t port_id, uint8_t onu_id,
                                             struct onu_port_cap *cap) {
    if (!cap) return APP_INVALID_PARAM;
    srv_profile_cap sc{};
    uint32_t rc = with_record(port_id, onu_id, [&](onu_auth_entry &e, Lock &) -> uint32_t {
        return gax_gpon_srvprofile_get_cap(e.cfg.srv_profile_id, &sc);
    });
    if (rc) return rc;
    *cap = onu_port_cap{1,
                        sc.eth_count,
                        sc.eth_adaptive,
                        sc.pots_count,
                        sc.pots_adaptive,
                        sc.catv_count,
                        sc.catv_adaptive};
    return 0;
}

// Hands the pending work to the caller: a copy of the record and the pending bits are taken in one
// callback, and the bits are cleared. A change stored later sets its bit anew and is found by the
// next checkout. The Ethernet and POTS outputs are arrays with one element per port of their kind.
uint32_t qel_epon_drv_onu_db_onu_cfg_checkout(uint8_t port_id, uint8_t onu_id,
                                              uint32_t *onu_pending, uint32_t *eth_pending,
                                              uint8_t *catv_pending, uint8_t *pots_pending,
                                              struct onu_cfg_record *copy) {
    if (!onu_pending || !eth_pending || !catv_pending || !pots_pending || !copy)
        return APP_INVALID_PARAM;
    return with_record(port_id, onu_id, [&](onu_auth_entry &e, Lock &) -> uint32_t {
        onu_cfg_record &c = e.cfg;
        // Nothing is written to the outputs in this case, so the caller must not use them after
        // this code.
        if (nothing_pending(c)) return APP_CONFIG_REPEATED;
        *copy = c;
        // Generic because the pending words differ in width: 32 bits for the ONU and Ethernet
        // ports, 8 bits for CATV and POTS. The record is copied before this runs, so the copy
        // still shows the pending bits and retry counts from before.
        auto take = [](auto &pending, auto &retry, auto *out) {
            *out = pending;
            pending = 0;
            // Counts 0 to 2 are kept, so a series in progress goes on. A count of 3 has ended its
            // series and starts again at 0.
            if (retry > 2) retry = 0; // a new series of attempts
        };
        take(c.pending_items, c.retry_count, onu_pending);
        for (int i = 0; i < ONU_CFG_ETH_NUM; i++)
            take(c.eth[i].pending_items, c.eth[i].retry_count, &eth_pending[i]);
        take(c.catv.pending_items, c.catv.retry_count, catv_pending);
        for (int i = 0; i < ONU_CFG_POTS_NUM; i++)
            take(c.pots[i].pending_items, c.pots[i].retry_count, &pots_pending[i]);
        return 0;
    });
}

// The order of the tests sets the priority: offline first, then busy, then a failure that was
// given up, then one still being retried. Pending items are not looked at.
uint32_t qel_epon_drv_onu_db_onu_cfg_get_proc_state(uint8_t port_id, uint8_t onu_id,
                                                    uint8_t *state) {
    if (!state) return APP_INVALID_PARAM;
    return with_record(port_id, onu_id, [&](onu_auth_entry &e, Lock &) -> uint32_t {
        const onu_cfg_record &c = e.cfg;
        if (!e.ident.online) {
            *state = ONU_CFG_OFFLINE;
            return 0;
        }
        if (c.busy) {
            *state = ONU_CFG_CONFIGURING;
            return 0;
        }
        bool given_up = false, retrying = false;
        // Only a word with failed items counts. With one port at retry count 3 and another at 1
        // both flags are set, and the result is ONU_CFG_FAILED.
        auto look = [&](uint32_t failed, uint8_t retry) {
            if (!failed) return;
            (retry > 2 ? given_up : retrying) = true;
        };
        look(c.failed_items, c.retry_count);
        for (const onu_eth_port_cfg &p : c.eth) look(p.failed_items, p.retry_count);
        look(c.catv.failed_items, c.catv.retry_count);
        *state = given_up ? ONU_CFG_FAILED : retrying ? ONU_CFG_CONFIGURING : ONU_CFG_CONFIGURED;
        return 0;
    });
}

// Uses info->onu_id as input and output: the search starts at that id, inclusive, and the id found
// is written back. To walk all ONUs, a caller adds 1 after each hit until APP_ONT_NOT_EXIST comes
// back. An id at or beyond port_onus gives that answer at once.
uint32_t qel_epon_drv_onu_db_onu_cfg_get_bw_first(uint8_t port_id, struct llid_bw_info *info) {
    if (!info || !p_auth_info_tbl || port_id >= p_auth_info_tbl->ports) return APP_INVALID_PARAM;
    Lock lk;
    if (!lk.ok) return APP_INNER_ERROR;
    for (uint32_t id = info->onu_id; id < p_auth_info_tbl->port_onus; id++)
        if (onu_auth_entry *e = live(port_id, id)) {
            fill_bw(*e, static_cast<uint8_t>(id), info);
            return 0;
        }
    return APP_ONT_NOT_EXIST;
}

// Asks for exactly the ONU named in info, where the variant above goes on to the next live one.
uint32_t qel_epon_drv_onu_db_onu_cfg_get_bw(uint8_t port_id, struct llid_bw_info *info) {
    if (!info) return APP_INVALID_PARAM;
    return with_record(port_id, info->onu_id, [&](onu_auth_entry &e, Lock &) -> uint32_t {
        fill_bw(e, info->onu_id, info);
        return 0;
    });
}

// Changes the line profile, the service profile or both; one that is not given keeps its current
// id. The callback moves the use counts and stores the ids, and an online ONU then has its
// configuration restored.
uint32_t qel_pon_drv_onu_db_onu_auth_info_tbl_set_profile(uint8_t port_id, uint8_t onu_id,
                                                          uint8_t line_given, uint16_t line_id,
                                                          uint8_t srv_given, uint16_t srv_id) {
    // Carries the online state out of the callback, because the restore is started only after
    // with_record has returned.
    bool online = false;
    uint32_t rc = with_record(port_id, onu_id, [&](onu_auth_entry &e, Lock &lk) -> uint32_t {
        onu_cfg_record &c = e.cfg;
        uint16_t line = line_given ? line_id : c.line_profile_id;
        uint16_t srv = srv_given ? srv_id : c.srv_profile_id;
        if (line == c.line_profile_id && srv == c.srv_profile_id) return APP_CONFIG_REPEATED;
        if (uint32_t r = gax_gpon_lineprofile_counter_plus(line)) return r;
        if (uint32_t r = gax_gpon_srvprofile_counter_plus(srv)) {
            // Returns the line count taken just above, so that a refused service profile leaves
            // both bindings as they were. After the release only the local line id is used, not
            // the record.
            lk.release();
            gax_gpon_lineprofile_counter_minus(line);
            return r;
        }
        gax_gpon_lineprofile_counter_minus(c.line_profile_id);
        gax_gpon_srvprofile_counter_minus(c.srv_profile_id);
        c.line_profile_id = line;
        c.srv_profile_id = srv;
        online = e.ident.online != 0;
        return 0;
    });
    // The result of the restore is not passed on: the caller learns whether the profiles were
    // stored.
    if (rc == 0 && online) qel_epon_drv_onu_db_onu_cfg_restore(port_id, onu_id);
    return rc;
}

// Sets the profiles reserved for an ONU id in a table of its own, so no live entry is needed. The
// counts move as for a live ONU, except that an entry not bound before has none to return.
uint32_t
qel_epon_drv_onu_db_onu_cfg_set_predetermine_profile(uint8_t port_id,
                                                     const struct predetermine_profile_req *req) {
    if (!req || !ids_ok(port_id, req->onu_id) || !p_predetermine_profile) return APP_INVALID_PARAM;
    Lock lk;
    if (!lk.ok) return APP_INNER_ERROR;
    // The table is flat, with port_onus entries per PON port: at 64 per port, ONU 5 of port 2 is
    // entry 2 * 64 + 5 = 133. The id check above keeps the index in range.
    predetermine_profile_entry &t =
        p_predetermine_profile[port_id * p_auth_info_tbl->port_onus + req->onu_id];
    uint16_t line = req->line_given ? req->line_profile_id : t.line_profile_id;
    uint16_t srv = req->srv_given ? req->srv_profile_id : t.srv_profile_id;
    if (line == t.line_profile_id && srv == t.srv_profile_id) return APP_CONFIG_REPEATED;
    if (uint32_t r = gax_gpon_lineprofile_counter_plus(line)) return r;
    if (uint32_t r = gax_gpon_srvprofile_counter_plus(srv)) {
        // Undoes the line count, as the service profile was refused. The entry has not been
        // changed yet at this point.
        lk.release();
        gax_gpon_lineprofile_counter_minus(line);
        return r;
    }
    // An entry never set holds no binding to give back.
    if (t.bound) {
        gax_gpon_lineprofile_counter_minus(t.line_profile_id);
        gax_gpon_srvprofile_counter_minus(t.srv_profile_id);
    }
    t.line_profile_id = line;
    t.srv_profile_id = srv;
    // From now on the entry holds one count on each profile, which the next change gives back.
    t.bound = 1;
    return 0;
}

// Fills in the two ids and nothing else in the request. An entry that was not set is no error, and
// its stored ids are returned as they are.
uint32_t
qel_epon_drv_onu_db_onu_cfg_get_predetermine_profile(uint8_t port_id,
                                                     struct predetermine_profile_req *req) {
    if (!req || !ids_ok(port_id, req->onu_id) || !p_predetermine_profile) return APP_INVALID_PARAM;
    Lock lk;
    if (!lk.ok) return APP_INNER_ERROR;
    const predetermine_profile_entry &t =
        p_predetermine_profile[port_id * p_auth_info_tbl->port_onus + req->onu_id];
    req->line_profile_id = t.line_profile_id;
    req->srv_profile_id = t.srv_profile_id;
    return 0;
}

// Records the rule index for a slot. Only state 1 moves on to 3: a slot emptied in the meantime
// stays empty, and one already at 3 keeps its rule. The call returns 0 in those cases too.
uint32_t qel_epon_drv_onu_db_onu_cfg_set_acl_entry(uint8_t port_id, uint8_t onu_id, uint8_t slot,
                                                   uint32_t rule) {
    if (slot >= ONU_CFG_ACL_NUM) return APP_INVALID_PARAM;
    return with_record(port_id, onu_id, [&](onu_auth_entry &e, Lock &) -> uint32_t {
        acl_binding &s = e.cfg.acl[slot];
        if (s.state == 1) {
            s.state = 3;
            s.rule_index = rule;
        }
        return 0;
    });
}

uint32_t qel_epon_drv_onu_db_onu_cfg_set_vlan_agg_entry(uint8_t port_id, uint8_t onu_id,
                                                        uint8_t slot, uint32_t rule) {
    if (slot >= ONU_CFG_VLAN_AGG_NUM) return APP_INVALID_PARAM;
    return with_record(port_id, onu_id, [&](onu_auth_entry &e, Lock &) -> uint32_t {
        onu_vlan_agg_slot &s = e.cfg.vlan_agg[slot];
        if ((s.state & 0xFF) != 0) {
            // Changes the low byte only: 0x0101 becomes 0x0103. Unlike the ACL variant it accepts
            // any slot in use, so a later call replaces the rule.
            s.state = (s.state & ~0xFFu) | 3;
            s.rule = rule;
        }
        return 0;
    });
}

// Stores the value without marking it pending, in contrast to the ONU_SET_VLAN_ACCESS form, so the
// change by itself causes no push.
uint32_t qel_epon_drv_onu_db_onu_cfg_set_vlan_access_value(uint8_t port_id, uint8_t onu_id,
                                                           uint16_t value) {
    return with_record(port_id, onu_id, [&](onu_auth_entry &e, Lock &) -> uint32_t {
        e.cfg.vlan_access = value;
        return 0;
    });
}

} // extern "C"

// ---- The adapter's store identifiers. ----

namespace {

// A case function is called with the request alone, so the table number is fixed as a template
// argument, giving one function per table.
template <uint32_t Table> uint32_t store_case(const hw_onu_req *r) {
    return qel_epon_drv_onu_db_onu_cfg_run(Table, r->cmd, r->port_id, r->onu_id, r->uni, r->buf);
}

// The H.248 RTP termination ids are read from the store once the ONU shows it has voice ports.
uint32_t rtp_tid_case(const hw_onu_req *r) {
    // A failed lookup is returned first, as the ids used below would mean nothing then.
    if (r->lookup) return r->lookup;
    // Sized to hold the base info from the capability offset to its end, the part the call fills.
    uint8_t cap[sizeof(ctc_onu_base_info) - CTC_BASE_INFO_CAP_OFFSET];
    if (uint32_t rc = qel_pon_drv_onu_db_llid_info_tbl_get_cap(r->dev_id, r->pon_id, r->llid, cap))
        return rc;
    // The buffer starts at the capability offset, not at the start of the struct, so that offset
    // has to be subtracted to find pots_num.
    constexpr size_t kPots = offsetof(ctc_onu_base_info, pots_num) - CTC_BASE_INFO_CAP_OFFSET;
    if (cap[kPots] == 0) return APP_ONT_VOIP_NOT_EXIST;
    return store_case<HW_ONU_GET>(r);
}

// Whatever is not one of the three named tables becomes HW_ONU_PORT_GET. Rows use only these four
// tables; another one would need a case of its own here.
hw_onu_case case_for(uint8_t table) {
    switch (table) {
    case HW_ONU_SET: return store_case<HW_ONU_SET>;
    case HW_ONU_GET: return store_case<HW_ONU_GET>;
    case HW_ONU_PORT_SET: return store_case<HW_ONU_PORT_SET>;
    default: return store_case<HW_ONU_PORT_GET>;
    }
}

// These requests address a PON port. Where an ONU is meant, its id is inside the buffer, and the
// functions called check the buffer for null.
const struct {
    uint32_t table, cmd;
    hw_olt_case fn;
} kOltCases[] = {
    {HW_OLT_SET, OLT_SET_PREDETERMINE_PROFILE,
     [](const hw_olt_req *r) {
         return qel_epon_drv_onu_db_onu_cfg_set_predetermine_profile(
             r->port_id, static_cast<const predetermine_profile_req *>(r->buf));
     }},
    {HW_OLT_GET, OLT_GET_PREDETERMINE_PROFILE,
     [](const hw_olt_req *r) {
         return qel_epon_drv_onu_db_onu_cfg_get_predetermine_profile(
             r->port_id, static_cast<predetermine_profile_req *>(r->buf));
     }},
    {HW_OLT_GET, OLT_GET_ONU_BW_FIRST,
     [](const hw_olt_req *r) {
         return qel_epon_drv_onu_db_onu_cfg_get_bw_first(r->port_id,
                                                         static_cast<llid_bw_info *>(r->buf));
     }},
    {HW_OLT_GET, OLT_GET_ONU_BW,
     [](const hw_olt_req *r) {
         return qel_epon_drv_onu_db_onu_cfg_get_bw(r->port_id, static_cast<llid_bw_info *>(r->buf));
     }},
};

} // namespace

// Registers the same tables the run function searches, so a new row or special form becomes
// reachable without further changes here.
extern "C" void qel_epon_drv_onu_db_cfg_cmd_init(void) {
    for (const Row &r : kRows) qel_epon_hw_onu_case_set(r.table, r.cmd, case_for(r.table));
    for (const Special &s : kSpecial) qel_epon_hw_onu_case_set(s.table, s.cmd, case_for(s.table));
    // The row table holds this command too, and the loop above has already registered it with the
    // plain store function. This line must therefore stay behind the loop; rtp_tid_case then reads
    // the row itself after its voice port check.
    qel_epon_hw_onu_case_set(HW_ONU_GET, ONU_GET_VOIP_H248_RIP_TID, rtp_tid_case);
    for (const auto &c : kOltCases) qel_epon_hw_olt_case_set(c.table, c.cmd, c.fn);
}
