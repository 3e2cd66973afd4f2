// ONU admission facade: each call hands one adapter command a caller-owned buffer; three loops
// walk a port. Scalars travel in the widths the driver reads.
#include <cstring>

#include "driver/eponCmdId.h"
#include "driver/hwAdapter.h"
#include "platform/lyr/lyr_sys.h"
#include "pon/onura.h"
#include "core/eponDevError.h"

namespace {

// Turns slot and port calls on ONU admission, autofind, blacklist and auto-authorisation settings
// into single commands to the hardware adapter. Port calls address the adapter by an id built from
// slot and port, system-wide settings use a reserved id, and per-ONU calls add the ONU id.
// Structures and read results pass through by the caller's pointer, while scalars to be set are
// first copied into a local of the right width. Apart from the port walks, which count results,
// functions hand back the adapter's status, where 0 means success. Nothing is cached here, so each
// read goes to the adapter.
constexpr uint8_t kSystem = 255;

// Packs eight ports to a slot into one byte: slot 1, port 3 gives 11. Port has to stay within 0 to
// 7, or it runs into the next slot: slot 1, port 8 gives 16, the same id as slot 2, port 0.
uint8_t port_id(uint32_t slot, uint32_t port) {
    return static_cast<uint8_t>(slot * 8 + port);
}

// Narrows before taking the address because the adapter gets an untyped buffer: on a big-endian
// CPU, the first byte of a 32-bit value would be its high byte. Only the low 8 bits survive, so
// 256 is sent as 0; range checks belong to the caller.
uint32_t set8(uint8_t id, uint32_t cmd, uint32_t v) {
    uint8_t b = static_cast<uint8_t>(v);
    return qel_epon_hw_olt_set(id, cmd, &b);
}
// Same scheme for commands with a 16-bit payload; values above 65535 lose their high bits.
uint32_t set16(uint8_t id, uint32_t cmd, uint32_t v) {
    uint16_t b = static_cast<uint16_t>(v);
    return qel_epon_hw_olt_set(id, cmd, &b);
}
// No narrowing is needed, and v is already a by-value copy, so its address can be passed directly.
uint32_t set32(uint8_t id, uint32_t cmd, uint32_t v) {
    return qel_epon_hw_olt_set(id, cmd, &v);
}

} // namespace

extern "C" {

uint32_t qel_epon_onura_onu_auth_add(uint32_t slot, uint32_t port, onu_auth_add_req *req) {
    return qel_epon_hw_olt_set(port_id(slot, port), OLT_SET_ONU_AUTH_ADD, req);
}
uint32_t qel_epon_onura_onu_auth_confirm(uint32_t slot, uint32_t port, onu_auth_add_req *req) {
    return qel_epon_hw_olt_set(port_id(slot, port), OLT_SET_ONU_AUTH_CONFIRM, req);
}
uint32_t qel_epon_onura_onu_auth_confirm_all(uint32_t slot, uint32_t port,
                                             onu_confirm_all_req *req) {
    return qel_epon_hw_olt_set(port_id(slot, port), OLT_SET_ONU_AUTH_CONFIRM_ALL, req);
}
uint32_t qel_epon_onura_onu_auth_modify_profile(uint32_t slot, uint32_t port,
                                                onu_auth_profile_req *req) {
    return qel_epon_hw_olt_set(port_id(slot, port), OLT_SET_ONU_AUTH_MODIFY_PROFILE, req);
}
uint32_t qel_epon_onura_onu_auth_modify_auth_key(uint32_t slot, uint32_t port,
                                                 onu_auth_add_req *req) {
    return qel_epon_hw_olt_set(port_id(slot, port), OLT_SET_ONU_AUTH_MODIFY_AUTH_KEY, req);
}

// Walks the port with a cursor that the driver moves forward. With ONUs 2, 9 and 40 the calls
// start at 0, 3, 10 and 41; the last finds nothing, returns non-zero and ends the loop with a
// count of 3. Either output pointer may be null.
void qel_epon_onura_onu_auth_del_all(uint32_t slot, uint32_t port, uint32_t *deleted,
                                     uint32_t *failed) {
    uint32_t del = 0;
    uint8_t cursor = 0;
    // The driver deletes the first authorised ONU at or after the cursor and leaves its id there.
    while (qel_epon_hw_olt_set(port_id(slot, port), OLT_SET_ONU_AUTH_DEL_FIRST, &cursor) == 0) {
        del++;
        // Id 255 is the last a byte can hold; adding 1 would wrap the cursor to 0 and start the
        // walk again.
        if (cursor >= 0xFF) break;
        cursor = static_cast<uint8_t>(cursor + 1);
        // Tests the cursor, not the number of deletions, so the pause comes only after removing an
        // id that ends in 9, such as 9 or 19.
        if (cursor % 10 == 0) lyr_sleep_ms(1); // let the driver's workers in
    }
    if (deleted) *deleted = del;
    if (failed) *failed = 0;
}

uint32_t qel_epon_onura_onu_auth_get_statistics(uint32_t slot, uint32_t port,
                                                onu_reg_statistics *stats) {
    return qel_epon_hw_olt_get(port_id(slot, port), OLT_GET_ONU_REG_STATISTICS, stats);
}
uint32_t qel_epon_onura_get_onu_cfg_info(uint32_t slot, uint32_t port, uint8_t onu_id,
                                         onu_cfg_record *record) {
    return qel_epon_hw_onu_get(port_id(slot, port), onu_id, ONU_GET_CFG_RECORD, record);
}
uint32_t qel_epon_onura_onu_auth_desc_set(uint32_t slot, uint32_t port, uint8_t onu_id,
                                          const char *text) {
    // The cast is there only because the adapter takes a non-const buffer for sets and gets alike.
    return qel_epon_hw_onu_set(port_id(slot, port), onu_id, ONU_SET_DESC, const_cast<char *>(text));
}
uint32_t qel_epon_onura_onu_auth_deactive_get(uint32_t slot, uint32_t port, uint8_t onu_id,
                                              uint8_t *flag) {
    return qel_epon_hw_onu_get(port_id(slot, port), onu_id, ONU_GET_DEACTIVE, flag);
}
// Applies one flag value to each possible ONU id on the port and carries on after errors. Ids with
// no ONU count in neither total, so the two need not add up to the maximum: with 64 ids, 3 set, 1
// repeated, 1 failing and 59 absent, done is 4 and failed is 1.
void qel_epon_onura_onu_auth_deactive_set_all(uint32_t slot, uint32_t port, uint32_t flag,
                                              uint32_t *done, uint32_t *failed) {
    uint32_t ok = 0, bad = 0;
    uint8_t b = static_cast<uint8_t>(flag);
    for (uint32_t id = 0; id < qel_epon_hw_pon_max_llid_num(); id++) {
        uint32_t rc = qel_epon_hw_onu_set(port_id(slot, port), static_cast<uint8_t>(id),
                                          ONU_SET_DEACTIVE, &b);
        // An ONU that reports the setting as repeated counts as done, so running the same request
        // twice gives no failures.
        if (rc == 0 || rc == APP_CONFIG_REPEATED)
            ok++;
        else if (rc != APP_ONT_NOT_EXIST)
            bad++;
    }
    if (done) *done = ok;
    if (failed) *failed = bad;
}
uint32_t qel_epon_onura_onu_set_predetermine_profile(uint32_t slot, uint32_t port,
                                                     onu_auth_profile_req *req) {
    return qel_epon_hw_olt_set(port_id(slot, port), OLT_SET_PREDETERMINE_PROFILE, req);
}
uint32_t qel_epon_onura_onu_get_predetermine_profile(uint32_t slot, uint32_t port,
                                                     onu_auth_profile_req *req) {
    return qel_epon_hw_olt_get(port_id(slot, port), OLT_GET_PREDETERMINE_PROFILE, req);
}

uint32_t qel_epon_onura_autofind_get_first(uint32_t slot, uint32_t port, autofind_entry *entry) {
    return qel_epon_hw_olt_get(port_id(slot, port), OLT_GET_AUTOFIND_FIRST, entry);
}
uint32_t qel_epon_onura_autofind_get_by_mac(uint32_t slot, uint32_t port, autofind_entry *entry) {
    return qel_epon_hw_olt_get(port_id(slot, port), OLT_GET_AUTOFIND_BY_MAC, entry);
}
// llid is both input and output: the search starts from the value passed in, and the driver leaves
// its position there. The delete-all walk below depends on that update.
uint32_t qel_epon_onura_autofind_del_first(uint32_t slot, uint32_t port, uint8_t *llid) {
    return qel_epon_hw_olt_get(port_id(slot, port), OLT_GET_AUTOFIND_DEL_FIRST, llid);
}
// Autofind deletions go through the adapter's get call, unlike the authorisation and blacklist
// deletions, because their commands belong to the OLT_GET family. Keep call and command family
// matched.
uint32_t qel_epon_onura_autofind_del_by_llid(uint32_t slot, uint32_t port, uint32_t llid) {
    uint8_t b = static_cast<uint8_t>(llid);
    return qel_epon_hw_olt_get(port_id(slot, port), OLT_GET_AUTOFIND_DEL_BY_LLID, &b);
}
uint32_t qel_epon_onura_autofind_del_by_mac(uint32_t slot, uint32_t port, const uint8_t mac[6]) {
    uint8_t buf[6];
    // The copy gives the adapter a writable buffer while the caller's address stays const.
    memcpy(buf, mac, 6);
    return qel_epon_hw_olt_get(port_id(slot, port), OLT_GET_AUTOFIND_DEL_BY_MAC, buf);
}
// Deletes entry by entry, skipping gaps by following the cursor. With a maximum of 64 and entries
// at 5 and 20, the calls start at 0, 6 and 21, and the third moves the cursor to the end. The
// return value is 0 even when entries fail, so callers must read the failed count.
uint32_t qel_epon_onura_autofind_del_all(uint32_t slot, uint32_t port, uint32_t *deleted,
                                         uint32_t *failed) {
    uint32_t del = 0, bad = 0;
    const uint32_t max = qel_epon_hw_pon_max_llid_num();
    for (uint32_t llid = 0; llid < max; llid++) {
        uint8_t cursor = static_cast<uint8_t>(llid);
        if (qel_epon_onura_autofind_del_first(slot, port, &cursor) == 0)
            del++;
        else if (cursor < max)
            bad++; // an exhausted list moves the cursor to the end
        // Resumes from where the driver stopped; the loop's increment then steps past that entry,
        // so one that failed at 7 is not retried and the walk goes on at 8.
        llid = cursor;
    }
    if (deleted) *deleted = del;
    if (failed) *failed = bad;
    return 0;
}

uint32_t qel_epon_onura_blacklist_del(uint32_t slot, uint32_t port, const uint8_t mac[6]) {
    uint8_t buf[6];
    memcpy(buf, mac, 6);
    return qel_epon_hw_olt_set(port_id(slot, port), OLT_SET_BLACKLIST_DEL, buf);
}
// count goes to the adapter as the command's own buffer, with no null check here, unlike the
// optional counters of the walks above.
uint32_t qel_epon_onura_blacklist_del_all(uint32_t slot, uint32_t port, uint32_t *count) {
    return qel_epon_hw_olt_set(port_id(slot, port), OLT_SET_BLACKLIST_FLUSH, count);
}

uint32_t qel_epon_onura_set_port_auth_mode(uint32_t slot, uint32_t port, uint32_t mode) {
    return set8(port_id(slot, port), OLT_SET_PORT_AUTH_MODE, mode);
}
uint32_t qel_epon_onura_get_port_auth_mode(uint32_t slot, uint32_t port, uint8_t *mode) {
    return qel_epon_hw_olt_get(port_id(slot, port), OLT_GET_PORT_AUTH_MODE, mode);
}
// The value is not reduced to 0 or 1: 2 is sent as 2, and 256 as 0.
uint32_t qel_epon_onura_autofind_port_sw_set(uint32_t slot, uint32_t port, uint32_t on) {
    return set8(port_id(slot, port), OLT_SET_PORT_AUTOFIND_SW, on);
}
uint32_t qel_epon_onura_autofind_port_sw_get(uint32_t slot, uint32_t port, uint8_t *on) {
    return qel_epon_hw_olt_get(port_id(slot, port), OLT_GET_PORT_AUTOFIND_SW, on);
}
uint32_t qel_epon_onura_autoauth_port_sw_set(uint32_t slot, uint32_t port, uint32_t on) {
    return set8(port_id(slot, port), OLT_SET_PORT_AUTOAUTH_SW, on);
}
uint32_t qel_epon_onura_autoauth_port_sw_get(uint32_t slot, uint32_t port, uint8_t *on) {
    return qel_epon_hw_olt_get(port_id(slot, port), OLT_GET_PORT_AUTOAUTH_SW_2, on);
}
// The limit travels as a full 32 bits in both directions, unlike the one-byte port switches around
// it.
uint32_t qel_epon_onura_powerlimit_port_set(uint32_t slot, uint32_t port, uint32_t limit) {
    return set32(port_id(slot, port), OLT_SET_PORT_POWERLIMIT, limit);
}
uint32_t qel_epon_onura_powerlimit_port_get(uint32_t slot, uint32_t port, uint32_t *limit) {
    return qel_epon_hw_olt_get(port_id(slot, port), OLT_GET_PORT_POWERLIMIT, limit);
}
uint32_t qel_epon_onura_predetermine_port_sw_set(uint32_t slot, uint32_t port, uint32_t on) {
    return set8(port_id(slot, port), OLT_SET_PORT_PREDETERMINE_SW, on);
}
uint32_t qel_epon_onura_predetermine_port_sw_get(uint32_t slot, uint32_t port, uint8_t *on) {
    return qel_epon_hw_olt_get(port_id(slot, port), OLT_GET_PORT_PREDETERMINE_SW, on);
}

// Sent to the system id, so it takes no slot or port. The payload is 16 bits: 65535 seconds is the
// longest time, and 70000 would arrive as 4464.
uint32_t qel_epon_onura_autofind_aging_set(uint32_t seconds) {
    return set16(kSystem, OLT_SET_SYS_AUTOFIND_AGING, seconds);
}
uint32_t qel_epon_onura_autofind_aging_get(uint16_t *seconds) {
    return qel_epon_hw_olt_get(kSystem, OLT_GET_SYS_AUTOFIND_AGING, seconds);
}
uint32_t qel_epon_onura_onu_auth_conflict_check_set(uint32_t on) {
    return set8(kSystem, OLT_SET_SYS_CONFLICT_CHECK, on);
}
uint32_t qel_epon_onura_onu_auth_conflict_check_get(uint8_t *on) {
    return qel_epon_hw_olt_get(kSystem, OLT_GET_SYS_CONFLICT_CHECK, on);
}
uint32_t qel_epon_onura_onu_auth_aging_timer_set(uint32_t hours) {
    return set16(kSystem, OLT_SET_SYS_AGING_TIMER, hours);
}
uint32_t qel_epon_onura_onu_auth_aging_timer_get(uint16_t *hours) {
    return qel_epon_hw_olt_get(kSystem, OLT_GET_SYS_AGING_TIMER, hours);
}
// The caller picks the command, and nothing here checks it: it must be a system-level set command
// with a 16-bit payload, since only two bytes are supplied.
uint32_t qel_epon_onura_onu_auto_aging_set(uint32_t cmd, uint32_t value) {
    return set16(kSystem, cmd, value);
}
uint32_t qel_epon_onura_onu_auto_aging_get(uint32_t cmd, uint16_t *value) {
    return qel_epon_hw_olt_get(kSystem, cmd, value);
}
// Here too the caller chooses the command, but it must be one whose payload is an
// onu_auto_update_req.
uint32_t qel_epon_onura_onu_auto_update_timer_set(uint32_t cmd, onu_auto_update_req *req) {
    return qel_epon_hw_olt_set(kSystem, cmd, req);
}
uint32_t qel_epon_onura_autoauth_sw_set(uint32_t on) {
    return set8(kSystem, OLT_SET_SYS_AUTOAUTH_SW, on);
}
uint32_t qel_epon_onura_autoauth_sw_get(uint8_t *on) {
    return qel_epon_hw_olt_get(kSystem, OLT_GET_SYS_AUTOAUTH_SW, on);
}
uint32_t qel_epon_onura_autoauth_mode_set(autoauth_mode *mode) {
    return qel_epon_hw_olt_set(kSystem, OLT_SET_SYS_AUTOAUTH_MODE, mode);
}
uint32_t qel_epon_onura_autoauth_mode_get(autoauth_mode *mode) {
    return qel_epon_hw_olt_get(kSystem, OLT_GET_SYS_AUTOAUTH_MODE, mode);
}
uint32_t qel_epon_onura_autoauth_rule_add(autoauth_rule *rule) {
    return qel_epon_hw_olt_set(kSystem, OLT_SET_SYS_AUTOAUTH_RULE_ADD, rule);
}
uint32_t qel_epon_onura_autoauth_rule_del(uint32_t index) {
    return set16(kSystem, OLT_SET_SYS_AUTOAUTH_RULE_DEL, index);
}
uint32_t qel_epon_onura_autoauth_rule_clear(void) {
    // The command carries no data, hence the null buffer.
    return qel_epon_hw_olt_set(kSystem, OLT_SET_SYS_AUTOAUTH_RULE_CLEAR, nullptr);
}
uint32_t qel_epon_onura_autoauth_rule_get(autoauth_rule *rule) {
    return qel_epon_hw_olt_get(kSystem, OLT_GET_SYS_AUTOAUTH_RULE, rule);
}
// The request holds the search key going in, so it must be filled before the call. This lookup and
// the two below pass id 0, not the system id, and take no slot or port from the caller.
uint32_t qel_epon_onura_onu_info_check_by_mac(onu_locate_req *req) {
    return qel_epon_hw_olt_get(0, OLT_GET_ONU_BY_MAC, req);
}
uint32_t qel_epon_onura_onu_info_check_by_loid(onu_locate_req *req) {
    return qel_epon_hw_olt_get(0, OLT_GET_ONU_BY_LOID, req);
}
// The untyped pointer means the compiler cannot catch a wrong structure; the caller must pass the
// layout this command expects.
uint32_t qel_epon_onura_onu_info_check_by_desc(void *req) {
    return qel_epon_hw_olt_get(0, OLT_GET_ONU_BY_DESC, req);
}

} // extern "C"
