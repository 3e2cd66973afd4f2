// ONU admission operations: the profile bindings, bandwidth and black-list checks around the
// authorisation table's add and confirm primitives, the key and profile changes, the auto-find
// reads and the views of one ONU.
#include "driver/epon_drv_onu_auth.h"

#include <string.h>

#include <optional>

#include "core/ponDaemon.h"
#include "driver/epon_drv_db.h"
#include "driver/epon_drv_onu_db.h"
#include "driver/epon_drv_onu_db_internal.h"
#include "driver/epon_drv_onu_cfg.h"
#include "driver/epon_drv_onu_db_silence.h"
#include "driver/epon_drv_onu.h"
#include "driver/epon_drv_onu_cfg_disp.h"
#include "platform/lyr/lyr.h"
#include "profiles/dbaProfile.h"
#include "profiles/lineProfile.h"
#include "profiles/srvProfile.h"

namespace {

// Admits ONUs to a PON port: profile references are taken first and the authorisation table is
// written last, so a refusal can hand back what was taken. Add and confirm share one path through
// binding, bandwidth check, key checks and table call, then run the configuration hook and wake
// the ONU. Confirm all reserves references in bulk and returns the surplus. Profile and key
// changes check their request and leave the stored entry to the table's own setters. The reads
// fetch an entry or LLID record into locals and copy it to the caller's buffer only after the
// lookup succeeds.
bool dev_pon_ok(uint32_t dev, uint32_t pon) {
    return dev < g_drv_dim.dev_num && pon < g_drv_dim.dev_pon_num;
}

// The profile bindings an add or confirm holds until the table takes the entry.
struct Bindings {
    // Both ids stay unset until bind_profiles fills them; release reads them only under the held
    // flags.
    uint16_t line, srv;
    uint32_t count = 0;
    bool line_held = false, srv_held = false;
    // Gives back whatever is held and clears the flags, so a second call does nothing. There is no
    // destructor: each failure return after a binding has to call this, and the success path must
    // not.
    void release() {
        if (srv_held) gax_gpon_srvprofile_counter_minus_val(srv, count);
        if (line_held) gax_gpon_lineprofile_counter_minus_val(line, count);
        srv_held = line_held = false;
    }
};

// Line binding, bandwidth check and service binding of add and confirm.
uint32_t bind_profiles(uint8_t port_id, const onu_auth_add_req &req, const char *what,
                       Bindings &b) {
    b.line = req.line_profile_id;
    b.srv = req.srv_profile_id;
    b.count = 1;
    // A refusal here leaves nothing held, so it returns without a release.
    if (uint32_t rc = gax_gpon_lineprofile_counter_plus(b.line)) return rc;
    b.line_held = true;
    uint32_t profile_bw = 0, port_bw = 0;
    uint32_t rc = gax_gpon_lineprofile_calculate_bw(b.line, nullptr, &profile_bw);
    // The port is walked only if the profile figure was obtained, so rc carries the first failure
    // of the two.
    if (rc == 0) rc = qel_epon_epon_port_bw_calculate_without_sem(port_id, &port_bw);
    if (rc != 0) {
        b.release();
        return rc;
    }
    if (qel_epon_drv_debug_info_check(DRV_DEBUG_ONU, port_id, req.onu_id, 0))
        zlog_debug(ponm, "[DRV ] onu(%d-%d) %s onu while port_bw:%d profile_bw:%d", port_id,
                   req.onu_id, what, static_cast<int>(port_bw), static_cast<int>(profile_bw));
    // The sum is taken in 64 bits so that two large 32-bit figures cannot wrap to a small one.
    // Reaching the limit exactly is allowed: 600000 + 400000 = 1000000 passes, 600001 + 400000 is
    // refused.
    if (static_cast<uint64_t>(profile_bw) + port_bw > ONU_AUTH_PORT_BW_LIMIT) {
        b.release();
        return APP_NO_BANDWIDTH;
    }
    // On refusal srv_held is still false, so the release returns the line reference alone.
    if (uint32_t rc2 = gax_gpon_srvprofile_counter_plus(b.srv)) {
        b.release();
        return rc2;
    }
    b.srv_held = true;
    return 0;
}

bool blacklisted(uint8_t port_id, const uint8_t *mac) {
    return qel_pon_drv_onu_db_onu_silence_tbl_is_static(PORT_ID_TO_DEV_ID(port_id),
                                                        PORT_ID_TO_PON_ID(port_id), mac) != 0;
}

// Selects the table call and the word in the debug line. Add uses the ONU id given in the request;
// Confirm has the table write the chosen id into it.
enum class AddKind { Add, Confirm };

// Returns the code of the first step that refuses, with the bindings given back. After success the
// request's onu_id names the admitted ONU for either kind.
uint32_t add_or_confirm(uint8_t port_id, onu_auth_add_req *req, AddKind kind) {
    if (!req) return APP_INVALID_PARAM;
    // The port's bandwidth walk and the table's checks judge expiry at one instant.
    std::optional<onu_auth_clock_pass> pass(std::in_place);
    Bindings b;
    if (uint32_t rc = bind_profiles(port_id, *req, kind == AddKind::Add ? "add" : "confirm", b))
        return rc;
    // Only with a MAC key is req->mac the identity being admitted, so the lookup is limited to
    // that type.
    if (req->key_type == AUTH_KEY_TYPE_MAC && blacklisted(port_id, req->mac)) {
        b.release();
        return APP_ONT_IN_BLACKLIST;
    }
    // The table calls below treat whatever is not a MAC key as a LOID key, so an unknown type has
    // to be stopped before them.
    if (req->key_type > AUTH_KEY_TYPE_LOID_PASSWORD) {
        b.release();
        return APP_UNKNOWN_AUTH_MODE;
    }
    uint32_t rc;
    if (kind == AddKind::Add) {
        rc = req->key_type == AUTH_KEY_TYPE_MAC
                 ? qel_pon_drv_onu_db_onu_auth_info_tbl_add_mac(
                       port_id, req->onu_id, req->mac, req->time_mode, req->aging, b.line, b.srv)
                 : qel_pon_drv_onu_db_onu_auth_info_tbl_add_loid(
                       port_id, req->onu_id, req->key_type, req->loid, req->password,
                       req->time_mode, req->aging, b.line, b.srv);
    } else {
        // The id travels back through &req->onu_id, and the hook after the table call depends on
        // it.
        rc = req->key_type == AUTH_KEY_TYPE_MAC
                 ? qel_pon_drv_onu_db_onu_auth_info_tbl_confirm_mac(
                       port_id, req->mac, req->time_mode, req->aging, b.line, b.srv, &req->onu_id)
                 : qel_pon_drv_onu_db_onu_auth_info_tbl_confirm_loid(
                       port_id, req->key_type, req->loid, req->password, req->time_mode, req->aging,
                       b.line, b.srv, &req->onu_id);
    }
    // The table call is the last step that can refuse; until it succeeds the profile references
    // still belong to this function.
    if (rc != 0) {
        b.release();
        return rc;
    }
    // Ends the clock pass ahead of the scope's end, which is why it sits in an optional. The
    // follow-up calls run outside it, and the wake-up reads the uptime for itself.
    pass.reset();
    // Has to follow the table call, since a confirm learns its ONU id there. No LLID is named to
    // the hook.
    _qel_pon_onucfg_onu_auth_hook(port_id, req->onu_id, EPON_LLID_NONE);
    qel_epon_drv_onu_auth_awake(port_id, req);
    // The bindings are not released here: one reference on each profile now stands for the new
    // entry.
    return 0;
}

// Tells whether a port in this mode accepts a key of this type. A MAC key is refused by the two
// LOID-only modes and accepted in others, while LOID keys need a mode listed for them. For
// example, PORT_AUTH_MODE_MAC_OR_LOID takes a MAC or a plain LOID, but not a LOID with password.
bool key_suits_mode(uint8_t mode, uint8_t type) {
    switch (type) {
    case AUTH_KEY_TYPE_MAC:
        return mode != PORT_AUTH_MODE_LOID_PASSWORD && mode != PORT_AUTH_MODE_LOID;
    case AUTH_KEY_TYPE_LOID:
        return mode == PORT_AUTH_MODE_ADAPTIVE || mode == PORT_AUTH_MODE_LOID ||
               mode == PORT_AUTH_MODE_MAC_OR_LOID;
    // Whatever is neither MAC nor plain LOID is judged as LOID with password; the caller has
    // already refused types above that one.
    default:
        return mode == PORT_AUTH_MODE_ADAPTIVE || mode == PORT_AUTH_MODE_LOID_PASSWORD ||
               mode == PORT_AUTH_MODE_MAC_OR_LOID_PWD;
    }
}

// Fills the caller's record from an LLID record. Without ext_model the caller's ext_model field is
// left untouched, as the lookups by MAC and by LLID do.
void copy_autofind(uint8_t llid, const llid_info &l, onu_autofind_info *out, bool ext_model) {
    out->llid = llid;
    memcpy(out->mac, l.mac, 6);
    memcpy(out->loid, l.loid.loid, sizeof out->loid);
    memcpy(out->password, l.loid.password, sizeof out->password);
    // The copies fill both arrays to the end, so the last byte of each is overwritten to keep them
    // terminated strings.
    out->loid[sizeof out->loid - 1] = 0;
    out->password[sizeof out->password - 1] = 0;
    // The identity fields are copied as one block of 4 + 4 + 9 + 17 + 6 = 40 bytes, from offset 45
    // up to ctc_oam_version at 85. The assertion compares only the length, so the order of fields
    // inside the block must be kept alike in both structs by hand.
    static_assert(offsetof(onu_autofind_info, ctc_oam_version) -
                          offsetof(onu_autofind_info, vendor_id) ==
                      offsetof(ctc_onu_base_info, fw_version),
                  "identity block");
    memcpy(out->vendor_id, &l.base_info, offsetof(ctc_onu_base_info, fw_version));
    out->ctc_oam_version = l.ctc_ver;
    if (ext_model) memcpy(out->ext_model, l.ext_model, sizeof out->ext_model);
    out->found_time = l.autofind_ts;
}

// The view of one ONU from its entry and, while it has one, its LLID record.
uint32_t fill_view(uint8_t port_id, const onu_auth_ident &id, const onu_auth_profile_ids &ids,
                   onu_auth_info *out, bool full) {
    // out->onu_id must hold the ONU's id before the call: it is not set here, yet the state lookup
    // at the end reads it.
    uint8_t dev = PORT_ID_TO_DEV_ID(port_id), pon = PORT_ID_TO_PON_ID(port_id);
    // An LLID within the chip's range has a live record, which supplies the MAC and LOID whatever
    // the key type. Other values, such as EPON_LLID_NONE, take the branch that knows only the key.
    if (id.llid < g_drv_dim.pon_llid_num) {
        llid_info l;
        if (uint32_t rc = qel_pon_drv_onu_db_llid_info_tbl_get(dev, pon, id.llid, &l)) return rc;
        out->llid = id.llid;
        memcpy(out->mac, l.mac, 6);
        memcpy(out->loid, l.loid.loid, ONU_LOID_LEN);
        memcpy(out->password, l.loid.password, ONU_PASSWORD_LEN);
        out->distance = l.distance;
        // The round-trip time, the counters and the history belong to the full view; otherwise
        // those fields keep what the buffer held.
        if (full) out->rtt = l.rtt;
    } else {
        out->llid = EPON_LLID_NONE;
        if (full) out->rtt = 0;
        // Without a record the key is the only identity known, so either the MAC or the LOID and
        // password are written.
        if (id.key.type == AUTH_KEY_TYPE_MAC) {
            memcpy(out->mac, id.key.key, 6);
        } else {
            memcpy(out->loid, id.key.key, ONU_LOID_LEN);
            memcpy(out->password, id.key.password, ONU_PASSWORD_LEN);
        }
    }
    // The copies above take the bare field lengths, so both strings are ended here for either
    // branch.
    out->loid[ONU_LOID_LEN] = 0;
    out->password[ONU_PASSWORD_LEN] = 0;
    out->key_type = id.key.type;
    out->srv_profile_id = ids.srv_profile_id;
    out->line_profile_id = ids.line_profile_id;
    memcpy(out->description, id.desc, sizeof out->description);
    out->description[sizeof out->description - 1] = 0;
    out->online = id.online;
    out->deactivated = id.deactive;
    out->last_online = id.online_ts;
    out->last_offline = id.offline_ts;
    out->last_dying_gasp = id.dying_gasp_ts;
    out->last_offline_reason = id.offline_reason;
    out->time_mode = id.time_mode;
    out->expiry = id.expire_time;
    if (full) {
        out->times_online = id.online_count;
        out->times_offline = id.offline_count;
        for (int i = 0; i < ONU_AUTH_HISTORY_NUM; i++) {
            // Each history row is a packed byte record: online time in bytes 0-3, offline time in
            // 4-7, both in host byte order, and the reason in byte 8. Bytes 9-11 are not written.
            memcpy(out->history[i], &id.history[i].online_ts, 4);
            memcpy(out->history[i] + 4, &id.history[i].offline_ts, 4);
            out->history[i][8] = id.history[i].offline_reason;
        }
    }
    // Read last, so a failure here is returned with the rest of the view already filled in. The
    // starting 0 equals ONU_CFG_OFFLINE.
    uint8_t state = 0;
    uint32_t rc = qel_epon_drv_onu_db_onu_cfg_get_proc_state(port_id, out->onu_id, &state);
    out->proc_state = state;
    return rc;
}

} // namespace

extern "C" {

uint32_t qel_epon_drv_onu_auth_add(uint8_t port_id, onu_auth_add_req *req) {
    return add_or_confirm(port_id, req, AddKind::Add);
}

uint32_t qel_epon_drv_onu_auth_confirm(uint8_t port_id, onu_auth_add_req *req) {
    return add_or_confirm(port_id, req, AddKind::Confirm);
}

// The number of ONUs to be admitted is not known beforehand, so n references, the system's largest
// LLID count, are taken on both profiles first and the unused ones returned after the table call.
uint32_t qel_epon_drv_onu_auth_confirm_all(uint8_t port_id, onu_auth_confirm_all_req *req) {
    if (!req) return APP_INVALID_PARAM;
    onu_auth_clock_pass pass;
    uint32_t n = qel_pon_drv_onu_db_sys_max_llid_num();
    uint16_t line = req->line_profile_id, srv = req->srv_profile_id;
    uint32_t profile_bw = 0, port_bw = 0;
    uint32_t rc = gax_gpon_lineprofile_counter_plus_val(line, n);
    if (rc == 0) {
        // The limit is not compared here; both figures are handed to the table's bulk call.
        rc = gax_gpon_lineprofile_calculate_bw(line, nullptr, &profile_bw);
        if (rc == 0) rc = qel_epon_epon_port_bw_calculate_without_sem(port_id, &port_bw);
        if (rc == 0) rc = gax_gpon_srvprofile_counter_plus_val(srv, n);
        // The service binding is the last step of the chain, so on failure only the line
        // references need returning.
        if (rc != 0) gax_gpon_lineprofile_counter_minus_val(line, n);
    }
    if (rc != 0) {
        // Nothing was admitted on this path, so the ONUs left over are all those currently
        // auto-found.
        req->left_over = qel_pon_drv_onu_db_llid_info_tbl_get_autofind_num(
            PORT_ID_TO_DEV_ID(port_id), PORT_ID_TO_PON_ID(port_id));
        return rc;
    }
    if (qel_epon_drv_debug_info_check(DRV_DEBUG_PON, PORT_ID_TO_DEV_ID(port_id),
                                      PORT_ID_TO_PON_ID(port_id), 0))
        zlog_debug(ponm, "[DRV ] pon(%d) confirm all onu while port_bw:%d profile_bw:%d", port_id,
                   static_cast<int>(port_bw), static_cast<int>(profile_bw));
    // Cleared before the call because authorised is read below whatever the call returns.
    req->authorised = 0;
    req->left_over = 0;
    rc = qel_pon_drv_onu_db_onu_auth_info_tbl_confirm_all(
        port_id, req->key_type, req->time_mode, req->aging, line, srv, port_bw, profile_bw,
        &req->authorised, &req->left_over);
    // Runs on failure too, since some ONUs may have been admitted before it. With n = 64 and 10
    // authorised, 54 references go back on each profile. The comparison keeps the unsigned
    // subtraction from wrapping.
    uint32_t unused = req->authorised < n ? n - req->authorised : 0;
    if (unused) {
        gax_gpon_lineprofile_counter_minus_val(line, unused);
        gax_gpon_srvprofile_counter_minus_val(srv, unused);
    }
    return rc;
}

uint32_t qel_epon_drv_onu_auth_modify_profile(uint8_t port_id, onu_profile_modify_req *req) {
    if (!req) return APP_INVALID_PARAM;
    // Bandwidth depends on the line profile, so a request that changes only the service profile
    // skips these checks.
    if (req->change_line == 1) {
        llid_bw_info bw{};
        bw.onu_id = req->onu_id;
        // Takes the ONU id from bw and returns the line profile in force, which gives the old
        // bandwidth to compare with.
        if (uint32_t rc = qel_epon_drv_onu_db_onu_cfg_get_bw(port_id, &bw)) return rc;
        uint32_t old_bw = 0, new_bw = 0;
        if (uint32_t rc = gax_gpon_lineprofile_calculate_bw(bw.line_profile_id, nullptr, &old_bw))
            return rc;
        if (uint32_t rc = gax_gpon_lineprofile_calculate_bw(req->line_profile_id, nullptr, &new_bw))
            return rc;
        if (qel_epon_drv_debug_info_check(DRV_DEBUG_ONU, port_id, req->onu_id, 0))
            zlog_debug(ponm,
                       "[DRV ] onu(%d-%d) modify onu while old profile bw:%d new profile bw:%d",
                       port_id, req->onu_id, static_cast<int>(old_bw), static_cast<int>(new_bw));
        // An equal or smaller profile cannot raise the port's load, so the port is walked only for
        // an increase.
        if (new_bw > old_bw) {
            uint32_t port_bw = 0;
            onu_auth_clock_pass pass;
            if (uint32_t rc = qel_epon_epon_port_bw_calculate_without_sem(port_id, &port_bw))
                return rc;
            // The port figure counts the ONU's old share, which is therefore taken off. With
            // 900000 on the port, a change from 200000 to 300000 gives 300000 + 900000 - 200000 =
            // 1000000 and passes. Adding first, in 64 bits, keeps the value from wrapping.
            if (static_cast<uint64_t>(new_bw) + port_bw - old_bw > ONU_AUTH_PORT_BW_LIMIT)
                return APP_NO_BANDWIDTH;
        }
    }
    // The setter moves the profile references itself, so no counter is touched here. It returns 8
    // when neither profile is to change.
    return qel_pon_drv_onu_db_onu_auth_info_tbl_set_profile(port_id, req->onu_id, req->change_line,
                                                            req->line_profile_id, req->change_srv,
                                                            req->srv_profile_id);
}

// Replaces the key of an existing entry after checking that the port's authentication mode accepts
// the new type. The profiles, time mode and aging in the request are ignored.
uint32_t qel_epon_drv_onu_auth_modify_auth_key(uint8_t port_id, onu_auth_add_req *req) {
    if (!req) return APP_INVALID_PARAM;
    if (req->key_type > AUTH_KEY_TYPE_LOID_PASSWORD) return APP_INVALID_PARAM;
    uint8_t mode = 0;
    if (uint32_t rc = qel_epon_drv_db_port_auth_mode_get(port_id, &mode)) return rc;
    if (!key_suits_mode(mode, req->key_type)) return APP_PORT_AUTH_MODE_CONFLICT;
    // Starts zeroed so that the bytes behind a 6-byte MAC, and a password that does not apply, are
    // stored as zeros.
    onu_auth_key key{};
    key.type = req->key_type;
    if (req->key_type == AUTH_KEY_TYPE_MAC) {
        memcpy(key.key, req->mac, 6);
    } else {
        memcpy(key.key, req->loid, ONU_AUTH_KEY_LEN);
        // A plain LOID key drops the password even if the request carries one.
        if (req->key_type == AUTH_KEY_TYPE_LOID_PASSWORD)
            memcpy(key.password, req->password, ONU_PASSWORD_LEN);
    }
    uint32_t rc = qel_pon_drv_onu_db_onu_auth_info_tbl_set_key(port_id, req->onu_id, &key);
    // Only once the new key is stored can a rediscovered ONU be matched against it.
    if (rc == 0) qel_epon_drv_onu_auth_awake(port_id, req);
    return rc;
}

uint32_t qel_epon_drv_onu_auth_del(uint8_t port_id, uint8_t onu_id) {
    return qel_pon_drv_onu_db_onu_auth_info_tbl_del(port_id, onu_id, 0);
}

uint32_t qel_epon_drv_onu_auth_del_first(uint8_t port_id, uint8_t *onu_id) {
    return qel_pon_drv_onu_db_onu_auth_info_tbl_del_first(port_id, onu_id);
}

uint32_t qel_epon_drv_onu_auth_del_first_by_auth_mode(uint8_t port_id, uint8_t match,
                                                      uint8_t key_type, uint8_t *onu_id) {
    return qel_pon_drv_onu_db_onu_auth_info_tbl_del_first_by_auth_mode(port_id, match, key_type,
                                                                       onu_id);
}

// Looks up the LLID whose record matches the key and puts its MAC in the silence table with the
// time now + 1. If no LLID matches, nothing happens; callers get no result either way.
void qel_epon_drv_onu_auth_awake(uint8_t port_id, const onu_auth_add_req *req) {
    if (!req) return;
    uint8_t dev = PORT_ID_TO_DEV_ID(port_id), pon = PORT_ID_TO_PON_ID(port_id);
    uint8_t llid = 0;
    llid_info info;
    uint32_t now = onu_db_uptime();
    if (req->key_type == AUTH_KEY_TYPE_MAC) {
        if (qel_pon_drv_onu_db_llid_info_tbl_get_by_mac(dev, pon, req->mac, &llid, &info) != 0)
            return;
        qel_pon_drv_onu_db_llid_info_tbl_set_autofind_ts(dev, pon, llid, 0);
        qel_pon_drv_onu_db_onu_silence_tbl_add(dev, pon, llid, req->mac, now + 1);
    } else if (req->key_type <= AUTH_KEY_TYPE_LOID_PASSWORD) {
        // One byte longer than the request's fields and zeroed, so the strings stay terminated
        // even when a field is filled to its last byte.
        char loid[ONU_LOID_LEN + 1] = {}, password[ONU_PASSWORD_LEN + 1] = {};
        memcpy(loid, req->loid, ONU_LOID_LEN);
        if (req->key_type == AUTH_KEY_TYPE_LOID_PASSWORD)
            memcpy(password, req->password, ONU_PASSWORD_LEN);
        // An empty password matches any, as a LOID key without one should.
        if (qel_pon_drv_onu_db_llid_info_tbl_get_first_by_loid(dev, pon, loid, password, &llid,
                                                               &info) != 0)
            return;
        // The request is keyed by LOID here, so the MAC comes from the record just found.
        qel_pon_drv_onu_db_onu_silence_tbl_add(dev, pon, llid, info.mac, now + 1);
    }
}

// info->llid is the cursor to search from. A local copy is passed on, so the caller's record is
// unchanged when nothing is found.
uint32_t qel_epon_drv_onu_autofind_get_first(uint8_t dev, uint8_t pon, onu_autofind_info *info) {
    if (!info || !dev_pon_ok(dev, pon)) return APP_INVALID_PARAM;
    uint8_t llid = info->llid;
    llid_info l;
    uint32_t rc = qel_pon_drv_onu_db_llid_info_tbl_get_first_autofind(dev, pon, &llid, &l);
    if (rc == 0) copy_autofind(llid, l, info, true);
    return rc;
}

// info->mac is the search key, and the other fields are output.
uint32_t qel_epon_drv_onu_autofind_get_by_mac(uint8_t dev, uint8_t pon, onu_autofind_info *info) {
    if (!info || !dev_pon_ok(dev, pon)) return APP_INVALID_PARAM;
    uint8_t llid = 0;
    llid_info l;
    uint32_t rc =
        qel_pon_drv_onu_db_llid_info_tbl_get_autofind_by_mac(dev, pon, info->mac, &llid, &l);
    if (rc == 0) copy_autofind(llid, l, info, false);
    return rc;
}

uint32_t qel_epon_drv_onu_autofind_get_by_llid(uint8_t dev, uint8_t pon, onu_autofind_info *info) {
    if (!info || !dev_pon_ok(dev, pon)) return APP_INVALID_PARAM;
    llid_info l;
    uint32_t rc = qel_pon_drv_onu_db_llid_info_tbl_get_autofind(dev, pon, info->llid, &l);
    if (rc == 0) copy_autofind(info->llid, l, info, false);
    return rc;
}

// The counts are gathered in 32-bit locals and narrowed to the record's byte fields; on failure
// the record is left as it was.
uint32_t qel_epon_drv_onu_auth_get_reg_statistics(uint8_t port_id, onu_reg_statistics *stats) {
    if (!stats) return APP_INVALID_PARAM;
    uint32_t autofind = 0, authed = 0, online = 0;
    uint32_t rc =
        qel_pon_drv_onu_db_onu_auth_info_tbl_get_statistics(port_id, &autofind, &authed, &online);
    if (rc != 0) return rc;
    stats->autofind = static_cast<uint8_t>(autofind);
    stats->authorised = static_cast<uint8_t>(authed);
    stats->online = static_cast<uint8_t>(online);
    return 0;
}

// The range check comes before the chip and PON are folded into a port id. info->onu_id selects
// the entry and stays as given, which fill_view relies on.
uint32_t qel_epon_drv_onu_auth_get(uint8_t dev, uint8_t pon, onu_auth_info *info) {
    if (!info || !dev_pon_ok(dev, pon)) return APP_INVALID_PARAM;
    uint8_t port_id = PON_ID_TO_PORT_ID(dev, pon);
    onu_auth_ident id;
    onu_auth_profile_ids ids;
    if (uint32_t rc =
            qel_pon_drv_onu_db_onu_auth_info_tbl_get(port_id, info->onu_id, &id, &ids, nullptr))
        return rc;
    return fill_view(port_id, id, ids, info, true);
}

// Gives the short view of the first entry at or after info->onu_id. A caller walks the port by
// passing the id found plus one.
uint32_t qel_epon_drv_onu_auth_get_first(uint8_t dev, uint8_t pon, onu_auth_info *info) {
    if (!info || !dev_pon_ok(dev, pon)) return APP_INVALID_PARAM;
    uint8_t port_id = PON_ID_TO_PORT_ID(dev, pon);
    onu_auth_ident id;
    onu_auth_profile_ids ids;
    uint8_t onu_id = info->onu_id;
    if (uint32_t rc =
            qel_pon_drv_onu_db_onu_auth_info_tbl_get_first(port_id, &onu_id, &id, &ids, nullptr))
        return rc;
    // Has to be stored before fill_view, which reads the id from the record to look up the
    // configuration state.
    info->onu_id = onu_id;
    return fill_view(port_id, id, ids, info, false);
}

} // extern "C"
