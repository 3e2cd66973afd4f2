/*
 * Stands in for the driver's admission side in tests: it answers the adapter's set and get
 * requests from one in-memory state with eight ports and a system-wide part. install() registers
 * olt_set, olt_get and onu_set with the real adapter, so a command line travels through the
 * command engine and adapter before it lands here. Each handler logs the request first, then reads
 * or changes the object that fake_adm() returns, and answers 0 or a numeric driver error. Because
 * that object outlives a single test, SetUp() resets it before it installs the handlers and opens
 * the context.
 */
#include "admission_fixture.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "core/ponDaemon.h"
#include "driver/eponCmdId.h"
#include "driver/hwAdapter.h"
#include "platform/lyr/lyr_if.h"
#include "pon/onuraVty.h"
#include "pon/ponVty.h"

namespace {

// Gives the number of bytes log_call copies out of a set buffer. Nothing else bounds that copy, so
// a size must not exceed what the sender of the command supplies.
size_t set_size(uint32_t table, uint32_t cmd) {
    // Of the ONU sets only the deactivate flag is recorded; a description is logged with no bytes.
    if (table == HW_ONU_SET) return cmd == ONU_SET_DEACTIVE ? 1 : 0;
    switch (cmd) {
    case OLT_SET_ONU_AUTH_ADD:
    case OLT_SET_ONU_AUTH_CONFIRM:
    case OLT_SET_ONU_AUTH_MODIFY_AUTH_KEY: return sizeof(onu_auth_add_req);
    case OLT_SET_ONU_AUTH_MODIFY_PROFILE: return sizeof(onu_auth_profile_req);
    case OLT_SET_ONU_AUTH_CONFIRM_ALL: return sizeof(onu_confirm_all_req);
    case OLT_SET_SYS_AUTOAUTH_RULE_ADD: return sizeof(autoauth_rule);
    case OLT_SET_SYS_AUTOAUTH_MODE: return sizeof(autoauth_mode);
    case OLT_SET_BLACKLIST_ADD:
    case OLT_SET_BLACKLIST_DEL: return 6;
    case OLT_SET_PORT_POWERLIMIT: return 4;
    case OLT_SET_SYS_AUTOFIND_AGING:
    case OLT_SET_SYS_AUTOAUTH_RULE_DEL: return 2;
    case OLT_SET_SYS_AUTOAUTH_RULE_CLEAR: return 0;
    default: return 1;
    }
}

// Answers 8 and leaves the field alone when the value is already there, so a test can provoke the
// repeated-setting path by sending the same line twice. Both arguments must have the same type or
// T cannot be deduced.
template <typename T> uint32_t store(T &field, T value) {
    if (field == value) return 8;
    field = value;
    return 0;
}

// Runs before the handler acts, so refused requests are logged too, and the bytes are those the
// command sent, not what a handler later writes back into the buffer.
void log_call(uint32_t table, uint32_t cmd, uint32_t port, const void *buf) {
    AdmCall c{table, cmd, port, {}};
    // Gets are logged without bytes, as their buffer mostly receives the answer.
    if (buf && (table == HW_OLT_SET || table == HW_ONU_SET)) {
        auto *p = static_cast<const uint8_t *>(buf);
        c.bytes.assign(p, p + set_size(table, cmd));
    }
    fake_adm().calls.push_back(c);
}

// Turns an add or confirm request into the record that OLT_GET_ONU_AUTH later returns. The
// fixed-width fields are copied whole, without adding a terminator.
void fill_view(onu_auth_info &v, const onu_auth_add_req &r) {
    // Starting from a fresh record gives the fields that are not copied below, such as the
    // description, their initial values.
    v = onu_auth_info{};
    v.onu_id = r.onu_id;
    v.llid = 0xFF;
    v.key_type = r.key_type;
    memcpy(v.mac, r.mac, 6);
    memcpy(v.loid, r.loid, 24);
    memcpy(v.password, r.password, 12);
    v.line_profile_id = r.line_profile_id;
    v.srv_profile_id = r.srv_profile_id;
    v.time_mode = r.time_mode;
}

// Port 255 addresses the system-wide settings and ports 0 to 7 index the per-port arrays, so pon4
// on the command line is port 3 here. Some commands write results back into the request buffer.
uint32_t olt_set(const hw_olt_req *r) {
    FakeAdmission &d = fake_adm();
    log_call(HW_OLT_SET, r->cmd, r->port_id, r->buf);
    auto *b = static_cast<uint8_t *>(r->buf);
    // This must come before the range check on the port, which would otherwise answer 4 to every
    // system request.
    if (r->port_id == 255) {
        switch (r->cmd) {
        case OLT_SET_SYS_AUTOFIND_AGING: {
            uint16_t v;
            memcpy(&v, b, 2);
            return store(d.aging, v);
        }
        case OLT_SET_SYS_CONFLICT_CHECK: return store(d.conflict, b[0]);
        case OLT_SET_SYS_AUTOAUTH_SW: return store(d.sys_autoauth, b[0]);
        case OLT_SET_SYS_AUTOAUTH_MODE: {
            auto *m = static_cast<autoauth_mode *>(r->buf);
            // The policy cannot change while a rule is stored, because rules carry the policy they
            // were made for. Keeping the same policy and changing only the other mode fields is
            // accepted.
            for (auto &x : d.rules)
                if (x.type != 0 && m->policy != d.mode.policy) return 36;
            d.mode = *m;
            return 0;
        }
        case OLT_SET_SYS_AUTOAUTH_RULE_ADD: {
            auto *n = static_cast<autoauth_rule *>(r->buf);
            // A rule is taken only under its own policy, so the mode has to be set before the
            // rules, also when a saved configuration is replayed.
            if (n->type != d.mode.policy) return 35;
            // A rule with the same model, vendor and software version is replaced in place. The
            // search comes before the one for a free slot, so a replacement works even when all 20
            // slots are taken.
            for (auto &x : d.rules)
                if (x.type && !memcmp(x.model_id, n->model_id, 4) &&
                    !memcmp(x.vendor_id, n->vendor_id, 4) &&
                    !memcmp(x.sw_version, n->sw_version, 16)) {
                    // The slot keeps its own index, whatever index the request carried.
                    uint8_t i = x.index;
                    x = *n;
                    x.index = i;
                    return 0;
                }
            // Type 0 marks a free slot. The lowest one is used, so a deleted rule's place is
            // filled before later ones.
            for (uint8_t i = 0; i < 20; i++)
                if (d.rules[i].type == 0) {
                    d.rules[i] = *n;
                    d.rules[i].index = i;
                    return 0;
                }
            return 38;
        }
        case OLT_SET_SYS_AUTOAUTH_RULE_DEL: {
            uint16_t i;
            memcpy(&i, b, 2);
            // Slots count from 0 here, while the command line counts from 1: policy 5 is slot 4.
            // Deleting a slot that is already empty also answers 0.
            if (i >= 20) return 4;
            d.rules[i] = autoauth_rule{};
            return 0;
        }
        case OLT_SET_SYS_AUTOAUTH_RULE_CLEAR:
            for (auto &x : d.rules) x = autoauth_rule{};
            return 0;
        default: return 6;
        }
    }
    if (r->port_id >= 8) return 4;
    uint8_t p = r->port_id;
    auto &onus = d.onus[p];
    switch (r->cmd) {
    case OLT_SET_ONU_AUTH_ADD: {
        auto *q = static_cast<onu_auth_add_req *>(r->buf);
        if (q->onu_id >= 64) return 4;
        // An id in use is refused with 20 and its record is kept.
        if (onus.count(q->onu_id)) return 20;
        fill_view(onus[q->onu_id], *q);
        return 0;
    }
    case OLT_SET_ONU_AUTH_CONFIRM: {
        auto *q = static_cast<onu_auth_add_req *>(r->buf);
        // Picks the lowest free id: with 0, 1 and 3 taken the new ONU gets 2. When all 64 are
        // taken the answer is 23.
        for (uint8_t id = 0; id < 64; id++)
            if (!onus.count(id)) {
                // Set before fill_view, which copies the id from the request; it also tells the
                // caller which id was chosen.
                q->onu_id = id;
                fill_view(onus[id], *q);
                return 0;
            }
        return 23;
    }
    case OLT_SET_ONU_AUTH_CONFIRM_ALL: {
        auto *q = static_cast<onu_confirm_all_req *>(r->buf);
        // A canned answer: the counts are fixed and no ONU is added, so tests can only check how
        // they are reported.
        q->authorised = 2;
        q->left_over = 1;
        return 0;
    }
    case OLT_SET_ONU_AUTH_MODIFY_PROFILE:
    // Only the existence of the ONU is checked. The stored record stays as it was, so what was
    // modified has to be read from the logged bytes.
    case OLT_SET_ONU_AUTH_MODIFY_AUTH_KEY: return onus.count(b[0]) ? 0 : 19;
    case OLT_SET_ONU_AUTH_DEL: return onus.erase(b[0]) ? 0 : 19;
    case OLT_SET_ONU_AUTH_DEL_FIRST: {
        // Finds the first ONU at or above the given id. With ids 1 to 5 and a start of 0 it
        // removes 1 and reports 1; repeated calls empty the port until 19 ends the walk.
        auto it = onus.lower_bound(b[0]);
        if (it == onus.end()) return 19;
        // Read before the erase, which invalidates the iterator.
        b[0] = it->first;
        onus.erase(it);
        return 0;
    }
    case OLT_SET_BLACKLIST_ADD: {
        std::array<uint8_t, 6> m;
        memcpy(m.data(), b, 6);
        // Entries keep the order in which they were added, and a repeated address is stored twice.
        d.black[p].push_back(m);
        return 0;
    }
    case OLT_SET_BLACKLIST_DEL:
        for (auto it = d.black[p].begin(); it != d.black[p].end(); ++it)
            if (!memcmp(it->data(), b, 6)) {
                d.black[p].erase(it);
                return 0;
            }
        return 14;
    case OLT_SET_BLACKLIST_FLUSH: {
        uint32_t n;
        memcpy(&n, b, 4);
        // The number removed is added to the caller's count rather than replacing it, so the
        // caller must start it at a known value.
        n += static_cast<uint32_t>(d.black[p].size());
        memcpy(b, &n, 4);
        d.black[p].clear();
        return 0;
    }
    case OLT_SET_PORT_AUTH_MODE: return b[0] > 6 ? 4 : store(d.auth_mode[p], b[0]);
    case OLT_SET_PORT_AUTOFIND_SW: return store(d.autofind_sw[p], b[0]);
    case OLT_SET_PORT_AUTOAUTH_SW: return store(d.autoauth_sw[p], b[0]);
    case OLT_SET_PORT_POWERLIMIT: {
        uint32_t v;
        memcpy(&v, b, 4);
        return store(d.power_limit[p], v);
    }
    default: return 6;
    }
}

// Several gets use the buffer both ways: it brings the key, such as an id, index or cursor, and
// receives the record. On an error the record is not filled in.
uint32_t olt_get(const hw_olt_req *r) {
    FakeAdmission &d = fake_adm();
    log_call(HW_OLT_GET, r->cmd, r->port_id, r->buf);
    auto *b = static_cast<uint8_t *>(r->buf);
    if (r->port_id == 255) {
        switch (r->cmd) {
        case OLT_GET_SYS_AUTOFIND_AGING: memcpy(b, &d.aging, 2); return 0;
        case OLT_GET_SYS_CONFLICT_CHECK: b[0] = d.conflict; return 0;
        case OLT_GET_SYS_AUTOAUTH_SW: b[0] = d.sys_autoauth; return 0;
        case OLT_GET_SYS_AUTOAUTH_MODE: *static_cast<autoauth_mode *>(r->buf) = d.mode; return 0;
        case OLT_GET_SYS_AUTOAUTH_RULE: {
            auto *x = static_cast<autoauth_rule *>(r->buf);
            // The caller's index is the key and must be checked before it is used. The copy then
            // overwrites the whole buffer, index included, and an empty slot still answers 0,
            // recognisable by type 0.
            if (x->index >= 20) return 4;
            *x = d.rules[x->index];
            return 0;
        }
        default: return 6;
        }
    }
    if (r->port_id >= 8) return 4;
    uint8_t p = r->port_id;
    switch (r->cmd) {
    case OLT_GET_PORT_CFG: {
        // What the PON interface writer reads of the admission settings.
        pon_port_cfg_info c{};
        // These two are constants; the four settings below follow the port's state, which is how a
        // command's effect reaches the saved configuration.
        c.key_update_time = 100;
        c.alarm_dg = 1;
        c.auth_mode = d.auth_mode[p];
        c.autofind = d.autofind_sw[p];
        c.autoauth = d.autoauth_sw[p];
        c.power_limit = d.power_limit[p];
        *static_cast<pon_port_cfg_info *>(r->buf) = c;
        return 0;
    }
    case OLT_GET_ONU_AUTH: {
        auto *v = static_cast<onu_auth_info *>(r->buf);
        auto it = d.onus[p].find(v->onu_id);
        if (it == d.onus[p].end()) return 19;
        *v = it->second;
        return 0;
    }
    case OLT_GET_BLACKLIST_FIRST: {
        auto *e = static_cast<blacklist_entry *>(r->buf);
        // The cursor is a position in the list and is not advanced here. With two entries, cursors
        // 0 and 1 succeed and 2 answers 14.
        if (e->cursor >= d.black[p].size()) return 14;
        memcpy(e->mac, d.black[p][e->cursor].data(), 6);
        return 0;
    }
    case OLT_GET_AUTOFIND_FIRST:
    case OLT_GET_AUTOFIND_BY_LLID:
    case OLT_GET_AUTOFIND_BY_MAC: {
        auto *e = static_cast<autofind_entry *>(r->buf);
        // The first hit in list order wins, and the list is not sorted. A walk by rising llid
        // therefore needs the test to add entries in ascending order: with 3, 9 and 40, asking
        // from 4 gives 9.
        for (const autofind_entry &a : d.autofind[p]) {
            bool hit = r->cmd == OLT_GET_AUTOFIND_FIRST     ? a.llid >= e->llid
                       : r->cmd == OLT_GET_AUTOFIND_BY_LLID ? a.llid == e->llid
                                                            : !memcmp(a.mac, e->mac, 6);
            if (hit) {
                *e = a;
                return 0;
            }
        }
        return 16;
    }
    case OLT_GET_AUTOFIND_DEL_FIRST:
        for (auto it = d.autofind[p].begin(); it != d.autofind[p].end(); ++it)
            if (it->llid >= b[0]) {
                // Reports which entry goes, and has to be read before the erase invalidates the
                // iterator.
                b[0] = it->llid;
                d.autofind[p].erase(it);
                return 0;
            }
        b[0] = 64;
        return 16;
    case OLT_GET_AUTOFIND_DEL_BY_MAC:
        for (auto it = d.autofind[p].begin(); it != d.autofind[p].end(); ++it)
            if (!memcmp(it->mac, b, 6)) {
                d.autofind[p].erase(it);
                return 0;
            }
        return 16;
    default: return 6;
    }
}

// An unknown ONU is refused with 19 before the buffer is looked at.
uint32_t onu_set(const hw_onu_req *r) {
    FakeAdmission &d = fake_adm();
    log_call(HW_ONU_SET, r->cmd, r->port_id, r->buf);
    auto it = d.onus[r->port_id].find(r->onu_id);
    if (it == d.onus[r->port_id].end()) return 19;
    auto *b = static_cast<const uint8_t *>(r->buf);
    // install() registers this handler for two commands only, so whatever is not a deactivate is a
    // description.
    if (r->cmd == ONU_SET_DEACTIVE) return store(it->second.deactivated, b[0]);
    // Cuts a long text to the field and terminates it; the "%s" keeps percent signs in the text
    // from being read as a format.
    snprintf(it->second.description, sizeof it->second.description, "%s",
             static_cast<const char *>(r->buf));
    return 0;
}

} // namespace

FakeAdmission &fake_adm() {
    static FakeAdmission d;
    return d;
}

// Restores the settings a test starts from and empties the log, but leaves the handlers
// registered. Tests also call it midway, so that values found after read_config() can only come
// from the replayed text.
void FakeAdmission::reset() {
    for (int p = 0; p < 8; p++) {
        onus[p].clear();
        black[p].clear();
        autofind[p].clear();
        auth_mode[p] = 6;
        autofind_sw[p] = 1;
        autoauth_sw[p] = 1;
        power_limit[p] = 0;
    }
    aging = 300;
    conflict = 0;
    sys_autoauth = 0;
    mode = autoauth_mode{1, 0, 0};
    for (auto &r : rules) r = autoauth_rule{};
    calls.clear();
}

// A new command needs both a case in its handler and an entry in these lists. A failed ASSERT
// returns from this function at once and leaves the remaining commands unregistered.
void FakeAdmission::install() {
    qel_epon_hw_api_func_init();
    for (uint32_t cmd : {OLT_SET_ONU_AUTH_ADD,
                         OLT_SET_ONU_AUTH_DEL,
                         OLT_SET_ONU_AUTH_DEL_FIRST,
                         OLT_SET_ONU_AUTH_CONFIRM,
                         OLT_SET_ONU_AUTH_CONFIRM_ALL,
                         OLT_SET_ONU_AUTH_MODIFY_PROFILE,
                         OLT_SET_ONU_AUTH_MODIFY_AUTH_KEY,
                         OLT_SET_BLACKLIST_ADD,
                         OLT_SET_BLACKLIST_DEL,
                         OLT_SET_BLACKLIST_FLUSH,
                         OLT_SET_PORT_AUTH_MODE,
                         OLT_SET_PORT_AUTOFIND_SW,
                         OLT_SET_PORT_AUTOAUTH_SW,
                         OLT_SET_PORT_POWERLIMIT,
                         OLT_SET_SYS_AUTOFIND_AGING,
                         OLT_SET_SYS_CONFLICT_CHECK,
                         OLT_SET_SYS_AUTOAUTH_SW,
                         OLT_SET_SYS_AUTOAUTH_MODE,
                         OLT_SET_SYS_AUTOAUTH_RULE_ADD,
                         OLT_SET_SYS_AUTOAUTH_RULE_DEL,
                         OLT_SET_SYS_AUTOAUTH_RULE_CLEAR})
        ASSERT_EQ(0u, qel_epon_hw_olt_case_set(HW_OLT_SET, cmd, olt_set)) << cmd;
    for (uint32_t cmd :
         {OLT_GET_PORT_CFG, OLT_GET_ONU_AUTH, OLT_GET_BLACKLIST_FIRST, OLT_GET_AUTOFIND_FIRST,
          OLT_GET_AUTOFIND_BY_LLID, OLT_GET_AUTOFIND_BY_MAC, OLT_GET_AUTOFIND_DEL_FIRST,
          OLT_GET_AUTOFIND_DEL_BY_MAC, OLT_GET_SYS_AUTOFIND_AGING, OLT_GET_SYS_CONFLICT_CHECK,
          OLT_GET_SYS_AUTOAUTH_SW, OLT_GET_SYS_AUTOAUTH_MODE, OLT_GET_SYS_AUTOAUTH_RULE})
        ASSERT_EQ(0u, qel_epon_hw_olt_case_set(HW_OLT_GET, cmd, olt_get)) << cmd;
    for (uint32_t cmd : {ONU_SET_DEACTIVE, ONU_SET_DESC})
        ASSERT_EQ(0u, qel_epon_hw_onu_case_set(HW_ONU_SET, cmd, onu_set)) << cmd;
}

// Hands over the log and leaves it empty, so the next call returns only what arrived in between.
std::vector<AdmCall> FakeAdmission::take() {
    std::vector<AdmCall> out;
    out.swap(calls);
    return out;
}

// Compares the command number alone, not the table, and leaves the log as it is.
std::vector<AdmCall> FakeAdmission::of(uint32_t cmd) const {
    std::vector<AdmCall> out;
    for (const AdmCall &c : calls)
        if (c.cmd == cmd) out.push_back(c);
    return out;
}

void Adm::SetUp() {
    start_library("admission");
    // A fatal failure inside start_library only returns from that function, so SetUp has to stop
    // here by itself.
    if (HasFatalFailure()) return;
    epon_vty_port_install(lc_);
    GponVty_OnuRa_install(lc_);
    fake_adm().reset();
    fake_adm().install();
    open_context();
}

// Can be called from any node because it goes back to the configuration node first. It leaves the
// interface node active, so a test must switch to EXEC_MODE before a show command.
std::string Adm::at(const std::string &ifname, const std::string &line) {
    cli_->node = CONFIG_MODE;
    run("interface " + ifname);
    EXPECT_EQ(INTERFACE_EPON_MODE, cli_->node);
    return run(line);
}
