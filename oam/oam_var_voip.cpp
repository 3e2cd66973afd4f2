// The VoIP variables of an ONU's integrated access device (per POTS port and ONU-wide, the SIP
// digit map in blocks) and the two variables of its built-in DHCP server. The passwords in
// these records go to the wire and back unchanged; nothing here logs a value.
#include <cstring>

#include "oam/oam_var.h"
#include "oam/olt_oam_internal.h"

namespace {

// POTS indexes are 0-based in the API while the instance on the wire counts from 1, so pots 0 goes
// out as instance 1. The caller's index is not range-checked here.
oam_var_call pots_call(uint32_t pots) {
    oam_var_call c;
    c.inst_kind = INST_POTS;
    c.inst = pots + 1;
    return c;
}

// A get decoded into a copy of the caller's record, written back only when it all fits.
template <typename T, typename F>
int32_t get_into(uint32_t dev, uint32_t pon, uint32_t llid, oam_var_id id, oam_var_call c, T *out,
                 uint32_t need, F fill) {
    // A null record ends the call before anything is sent to the ONU.
    if (!out) return -1;
    // The lambda holds out, need and fill by reference. They stay alive because the exchange runs
    // inside this same call; c is this function's own copy, so the caller's oam_var_call keeps no
    // pointer to them.
    c.decode = [&](const oam_answer &a) -> int32_t {
        // A refusal by the ONU is told apart from a bad answer: 1 for refused, -1 for a value
        // shorter than need.
        if (a.refused()) return 1;
        // need has to cover the highest byte that fill reads, since fill makes no length checks
        // itself. The global parameters, for example, read up to v[83] and so pass 84.
        if (!a.value_has(need)) return -1;
        // Starting from the caller's record keeps any member that fill does not set. It also means
        // that *out is read as well as written, so T must be copyable as a whole.
        T r = *out;
        fill(a.value(), r);
        *out = r;
        return 0;
    };
    return oam_var_exchange(dev, pon, llid, id, c);
}

// The call stores the pointer and not the bytes, so v must stay alive and unchanged until the
// exchange returns. The callers in this file pass a local array and return after it.
int32_t set_value(uint32_t dev, uint32_t pon, uint32_t llid, oam_var_id id, oam_var_call c,
                  const uint8_t *v, uint32_t n) {
    c.value = v;
    c.value_len = n;
    return oam_var_exchange(dev, pon, llid, id, c);
}

} // namespace

extern "C" {

// ---- per POTS port ----

int32_t qel_epon_onu_voip_pots_h248_user_tid_get(uint32_t dev, uint32_t pon, uint32_t llid,
                                                 uint32_t pots, char *name) {
    if (!name) return -1;
    // get_into copies its record by value, which a bare char pointer does not allow, so the name
    // is viewed as a 32-byte struct. The caller's buffer must therefore be at least 32 bytes long,
    // whatever the length of the text.
    struct tid {
        char n[32];
    };
    return get_into(dev, pon, llid, VAR_POTS_H248_USER_TID_GET, pots_call(pots),
                    reinterpret_cast<tid *>(name), 32,
                    [](const uint8_t *v, tid &r) { oam_text_get(r.n, 32, v, 32); });
}

int32_t qel_epon_onu_voip_pots_h248_user_tid_set(uint32_t dev, uint32_t pon, uint32_t llid,
                                                 uint32_t pots, const char *name) {
    if (!name) return -1;
    uint8_t v[32];
    // The source width is written out as 32 because name is a plain pointer here, and sizeof would
    // give the size of the pointer. The other setters can use sizeof on the array members of their
    // records.
    oam_text_put(v, 32, name, 32);
    return set_value(dev, pon, llid, VAR_POTS_H248_USER_TID_SET, pots_call(pots), v, sizeof v);
}

int32_t qel_epon_onu_voip_pots_sip_user_para_get(uint32_t dev, uint32_t pon, uint32_t llid,
                                                 uint32_t pots, struct voip_sip_user_cfg *user) {
    // The 64 bytes are account (16, from 0), name (32, from 16) and password (16, from 48). The
    // setter below builds the same layout, so a change to one offset has to be made in both.
    return get_into(dev, pon, llid, VAR_POTS_SIP_USER_GET, pots_call(pots), user, 64,
                    [](const uint8_t *v, voip_sip_user_cfg &r) {
                        oam_text_get(r.account, 16, v, 16);
                        oam_text_get(r.name, 32, v + 16, 32);
                        oam_text_get(r.password, 16, v + 48, 16);
                    });
}

int32_t qel_epon_onu_voip_pots_sip_user_para(uint32_t dev, uint32_t pon, uint32_t llid,
                                             uint32_t pots, const struct voip_sip_user_cfg *user) {
    if (!user) return -1;
    uint8_t v[64];
    oam_text_put(v, 16, user->account, sizeof user->account);
    oam_text_put(v + 16, 32, user->name, sizeof user->name);
    oam_text_put(v + 48, 16, user->password, sizeof user->password);
    int32_t rc = set_value(dev, pon, llid, VAR_POTS_SIP_USER_SET, pots_call(pots), v, sizeof v);
    memset(v, 0, sizeof v);
    return rc;
}

int32_t qel_epon_onu_voip_pots_admin_get(uint32_t dev, uint32_t pon, uint32_t llid, uint32_t pots,
                                         uint8_t *state) {
    return get_into(dev, pon, llid, VAR_POTS_ADMIN_GET, pots_call(pots), state, 1,
                    [](const uint8_t *v, uint8_t &r) { r = v[0]; });
}

int32_t qel_epon_onu_voip_pots_admin(uint32_t dev, uint32_t pon, uint32_t llid, uint32_t pots,
                                     uint8_t state) {
    // A single number travels in value_num rather than through set_value, so no byte buffer is
    // needed for it.
    oam_var_call c = pots_call(pots);
    c.value_num = state;
    return oam_var_exchange(dev, pon, llid, VAR_POTS_ADMIN_SET, c);
}

int32_t qel_epon_onu_voip_pots_status_get(uint32_t dev, uint32_t pon, uint32_t llid, uint32_t pots,
                                          struct onu_pots_status *status) {
    // Three 32-bit words follow each other without gaps, 3 * 4 = 12 bytes.
    return get_into(dev, pon, llid, VAR_POTS_STATUS_GET, pots_call(pots), status, 12,
                    [](const uint8_t *v, onu_pots_status &r) {
                        r.port_status = oam_get32(v);
                        r.service_state = oam_get32(v + 4);
                        r.codec_mode = oam_get32(v + 8);
                    });
}

// ---- H.248 ----

int32_t qel_epon_onu_voip_h248_rip_tid_config(uint32_t dev, uint32_t pon, uint32_t llid,
                                              const struct voip_rtp_tid_cfg *cfg) {
    if (!cfg) return -1;
    // The initialiser puts the count in byte 0 and zeros the remaining bytes. Bytes 17-20 rely on
    // this: no later line writes them. The layout adds up to 1 + 16 + 4 + 4 + 1 + 1 = 27.
    uint8_t v[27] = {cfg->count};
    oam_text_put(v + 1, 16, cfg->prefix, sizeof cfg->prefix);
    // Only the last four bytes of the digit begin are sent, behind four zero bytes.
    memcpy(v + 21, cfg->digit_begin + 4, 4);
    v[25] = cfg->align;
    v[26] = cfg->digit_len;
    return set_value(dev, pon, llid, VAR_H248_RTP_TID_SET, {}, v, sizeof v);
}

int32_t qel_epon_onu_voip_h248_rtp_tid_info_get(uint32_t dev, uint32_t pon, uint32_t llid,
                                                struct onu_rtp_tid_info *info) {
    // The value is a count byte and one 32-byte name, 33 in all, so however large the count is,
    // the caller gets just the first name.
    return get_into(dev, pon, llid, VAR_H248_RTP_TID_INFO_GET, {}, info, 33,
                    [](const uint8_t *v, onu_rtp_tid_info &r) {
                        r.count = v[0];
                        oam_text_get(r.first_name, 32, v + 1, 32);
                    });
}

int32_t qel_epon_onu_voip_h248_para_get(uint32_t dev, uint32_t pon, uint32_t llid,
                                        struct voip_h248_cfg *cfg) {
    // Fields are packed on the wire with no alignment: mid fills bytes 16-79, and the 16-bit
    // heartbeat cycle then sits at the odd offset 81. The same offsets are used by the config call
    // below.
    return get_into(dev, pon, llid, VAR_H248_PARA_GET, {}, cfg, 84,
                    [](const uint8_t *v, voip_h248_cfg &r) {
                        r.mg_port = oam_get16(v);
                        r.mgc_ip = oam_get32(v + 2);
                        r.mgc_port = oam_get16(v + 6);
                        r.backup_mgc_ip = oam_get32(v + 8);
                        r.backup_mgc_port = oam_get16(v + 12);
                        r.active_mgc = v[14];
                        r.reg_mode = v[15];
                        oam_text_get(r.mid, 64, v + 16, 64);
                        r.heartbeat_mode = v[80];
                        r.heartbeat_cycle = oam_get16(v + 81);
                        r.heartbeat_count = v[83];
                    });
}

int32_t qel_epon_onu_voip_h248_para_config(uint32_t dev, uint32_t pon, uint32_t llid,
                                           const struct voip_h248_cfg *cfg) {
    if (!cfg) return -1;
    // The buffer has no initialiser, so the writes below must cover it completely: 16 bytes of
    // addresses, ports and modes, 64 of mid, then 1 + 2 + 1, which makes 84. Dropping a field
    // would send whatever was on the stack.
    uint8_t v[84];
    oam_put16(v, cfg->mg_port);
    oam_put32(v + 2, cfg->mgc_ip);
    oam_put16(v + 6, cfg->mgc_port);
    oam_put32(v + 8, cfg->backup_mgc_ip);
    oam_put16(v + 12, cfg->backup_mgc_port);
    v[14] = cfg->active_mgc;
    v[15] = cfg->reg_mode;
    oam_text_put(v + 16, 64, cfg->mid, sizeof cfg->mid);
    v[80] = cfg->heartbeat_mode;
    oam_put16(v + 81, cfg->heartbeat_cycle);
    v[83] = cfg->heartbeat_count;
    return set_value(dev, pon, llid, VAR_H248_PARA_SET, {}, v, sizeof v);
}

// ---- SIP ----

int32_t qel_epon_onu_voip_sip_para_get(uint32_t dev, uint32_t pon, uint32_t llid,
                                       struct voip_sip_cfg *cfg) {
    // The layout resembles H.248 only up to byte 13. Here active_proxy takes four bytes where
    // active_mgc takes one, and the heartbeat count takes two bytes instead of one, so offsets
    // must not be carried over from one to the other.
    return get_into(dev, pon, llid, VAR_SIP_PARA_GET, {}, cfg, 45,
                    [](const uint8_t *v, voip_sip_cfg &r) {
                        r.mg_port = oam_get16(v);
                        r.proxy_ip = oam_get32(v + 2);
                        r.proxy_port = oam_get16(v + 6);
                        r.backup_proxy_ip = oam_get32(v + 8);
                        r.backup_proxy_port = oam_get16(v + 12);
                        r.active_proxy = oam_get32(v + 14);
                        r.registrar_ip = oam_get32(v + 18);
                        r.registrar_port = oam_get16(v + 22);
                        r.backup_registrar_ip = oam_get32(v + 24);
                        r.backup_registrar_port = oam_get16(v + 28);
                        r.outbound_ip = oam_get32(v + 30);
                        r.outbound_port = oam_get16(v + 34);
                        r.reg_interval = oam_get32(v + 36);
                        r.heartbeat_switch = v[40];
                        r.heartbeat_cycle = oam_get16(v + 41);
                        r.heartbeat_count = oam_get16(v + 43);
                    });
}

int32_t qel_epon_onu_voip_sip_para_config(uint32_t dev, uint32_t pon, uint32_t llid,
                                          const struct voip_sip_cfg *cfg) {
    if (!cfg) return -1;
    // As with the H.248 buffer, nothing is zeroed beforehand; the sixteen writes below fill bytes
    // 0-44 without a gap.
    uint8_t v[45];
    oam_put16(v, cfg->mg_port);
    oam_put32(v + 2, cfg->proxy_ip);
    oam_put16(v + 6, cfg->proxy_port);
    oam_put32(v + 8, cfg->backup_proxy_ip);
    oam_put16(v + 12, cfg->backup_proxy_port);
    oam_put32(v + 14, cfg->active_proxy);
    oam_put32(v + 18, cfg->registrar_ip);
    oam_put16(v + 22, cfg->registrar_port);
    oam_put32(v + 24, cfg->backup_registrar_ip);
    oam_put16(v + 28, cfg->backup_registrar_port);
    oam_put32(v + 30, cfg->outbound_ip);
    oam_put16(v + 34, cfg->outbound_port);
    oam_put32(v + 36, cfg->reg_interval);
    v[40] = cfg->heartbeat_switch;
    oam_put16(v + 41, cfg->heartbeat_cycle);
    oam_put16(v + 43, cfg->heartbeat_count);
    return set_value(dev, pon, llid, VAR_SIP_PARA_SET, {}, v, sizeof v);
}

// The map in blocks of 125 bytes, each its own exchange, with the LLID's request mutex held
// across all of them so that no other request comes between two blocks.
int32_t qel_epon_onu_voip_sip_digit_map(uint32_t dev, uint32_t pon, uint32_t llid,
                                        const uint8_t *record) {
    if (!record) return -1;
    uint32_t len;
    // The length is copied out with memcpy because the record is a plain byte pointer with no
    // promise of alignment at offset 1002. It is in host order, so no byte swap is done.
    memcpy(&len, record + ONU_DIGIT_MAP_LEN_OFFSET, 4);
    // A map that is too long is reported with the refused code and not -1, before anything is
    // sent. A length of exactly 1000 passes.
    if (len > ONU_DIGIT_MAP_MAX) return OAM_VAR_REFUSED;
    // This function takes the request mutex itself, so it must check the indexes first: they are
    // used for the unit number and are cut to uint8_t in the lookup that follows.
    if (dev >= g_drv_dim.llid_dev_num || pon >= g_drv_dim.llid_dev_pon_num ||
        llid >= g_drv_dim.pon_llid_num)
        return -1;
    // A lookup result of 0xFF ends the call while the mutex is still free, so this path needs no
    // unlock.
    if (qel_pon_drv_onu_db_llid_info_tbl_check_ctc_ver((uint8_t)dev, (uint8_t)pon, (uint8_t)llid) ==
        0xFF)
        return -1;
    const uint8_t *map = record + ONU_DIGIT_MAP_OFFSET;
    const uint32_t B = ONU_DIGIT_MAP_BLOCK;
    // Rounds up, with one block as the minimum: 0 and 125 bytes give 1 block, 126 give 2, and the
    // maximum of 1000 gives 8. The count therefore fits its single byte on the wire.
    uint32_t blocks = len < B ? 1 : len / B + (len % B ? 1 : 0);
    uint32_t unit = LLID_2_PHY_UNIT(dev, pon, llid);
    // When the lock fails nothing is held, so the function leaves without unlocking.
    if (qel_olt_oam_req_lock(unit) != 0) return -1;
    int32_t rc = 0;
    // The first nonzero result stops the loop and becomes the return value. Blocks sent before it
    // are not taken back, so after a failure a caller has to send the whole map again.
    for (uint32_t i = 0; i < blocks && rc == 0; i++) {
        // Each block starts with the total number of blocks and its own 0-based index. The rest of
        // the array starts as zeros, which pads a last block that is not full.
        uint8_t v[2 + ONU_DIGIT_MAP_BLOCK] = {(uint8_t)blocks, (uint8_t)i};
        // A short map still sends its field's first 125 bytes; the last of several blocks
        // carries the rest of the map and zeros.
        uint32_t n = len < B ? B : (len - B * i < B ? len - B * i : B);
        // For len 300 there are 3 blocks with n = 125, 125 and 50; the last copies from map byte
        // 250 and leaves 75 zeros. For len 40 the single block copies 125 bytes, which still lies
        // inside the record's 1000-byte map field.
        memcpy(v + 2, map + B * i, n);
        oam_var_call c;
        // Tells the exchange that the caller already holds the request mutex of this unit.
        c.locked = true;
        rc = set_value(dev, pon, llid, VAR_SIP_DIGIT_MAP, c, v, sizeof v);
    }
    // The loop has no return in it, so success and failure both pass through this unlock.
    qel_olt_oam_req_unlock(unit);
    return rc;
}

int32_t qel_epon_onu_voip_sip_digit_map_get(uint32_t, uint32_t, uint32_t, void *) {
    return 0;
}

// ---- IAD, global parameters, fax and modem ----

int32_t qel_epon_onu_voip_iad_info_get(uint32_t dev, uint32_t pon, uint32_t llid,
                                       struct onu_iad_info *info) {
    // 6 bytes of MAC, the protocol, two 32-byte texts from 7 and 39, and the user count at 71 make
    // 72 bytes.
    return get_into(dev, pon, llid, VAR_IAD_INFO_GET, {}, info, 72,
                    [](const uint8_t *v, onu_iad_info &r) {
                        memcpy(r.mac, v, 6);
                        r.protocol = v[6];
                        oam_text_get(r.sw_version, 32, v + 7, 32);
                        oam_text_get(r.sw_time, 32, v + 39, 32);
                        r.user_count = v[71];
                    });
}

int32_t qel_epon_onu_voip_iad_op(uint32_t dev, uint32_t pon, uint32_t llid, uint32_t op) {
    oam_var_call c;
    // Just the low byte is passed on, so 0x102 would go out as 2.
    c.value_num = op & 0xFF;
    return oam_var_exchange(dev, pon, llid, VAR_IAD_OP, c);
}

int32_t qel_epon_onu_voip_h248_iad_op_get(uint32_t dev, uint32_t pon, uint32_t llid,
                                          uint8_t *status) {
    return get_into(dev, pon, llid, VAR_IAD_OP_STATUS_GET, {}, status, 1,
                    [](const uint8_t *v, uint8_t &r) { r = v[0]; });
}

int32_t qel_epon_onu_voip_global_para_get(uint32_t dev, uint32_t pon, uint32_t llid,
                                          struct voip_global_cfg *cfg) {
    // The fields of both address modes are copied whatever ip_mode says, so a reader must look at
    // ip_mode to know which of them matter.
    return get_into(dev, pon, llid, VAR_VOIP_GLOBAL_GET, {}, cfg, 84,
                    [](const uint8_t *v, voip_global_cfg &r) {
                        r.ip_mode = v[0];
                        r.ip = oam_get32(v + 1);
                        r.mask = oam_get32(v + 5);
                        r.gateway = oam_get32(v + 9);
                        r.pppoe_auth = v[13];
                        oam_text_get(r.pppoe_user, 32, v + 14, 32);
                        oam_text_get(r.pppoe_password, 32, v + 46, 32);
                        r.voice_tagging = v[78];
                        r.voice_cvlan = oam_get16(v + 79);
                        r.voice_svlan = oam_get16(v + 81);
                        r.voice_priority = v[83];
                    });
}

int32_t qel_epon_onu_voip_global_para(uint32_t dev, uint32_t pon, uint32_t llid,
                                      const struct voip_global_cfg *cfg) {
    if (!cfg) return -1;
    // Zeroing the array here is what leaves the other mode's fields empty. With an ip_mode other
    // than 0 or 2 neither branch runs, and bytes 1-77 all go as zeros.
    uint8_t v[84] = {cfg->ip_mode};
    // The fields of the other address mode go as zero bytes.
    if (cfg->ip_mode == 0) {
        oam_put32(v + 1, cfg->ip);
        oam_put32(v + 5, cfg->mask);
        oam_put32(v + 9, cfg->gateway);
    } else if (cfg->ip_mode == 2) {
        v[13] = cfg->pppoe_auth;
        oam_text_put(v + 14, 32, cfg->pppoe_user, sizeof cfg->pppoe_user);
        oam_text_put(v + 46, 32, cfg->pppoe_password, sizeof cfg->pppoe_password);
    }
    // The voice fields are sent in every address mode, at fixed places behind the 32-byte password
    // field that ends at byte 77.
    v[78] = cfg->voice_tagging;
    oam_put16(v + 79, cfg->voice_cvlan);
    oam_put16(v + 81, cfg->voice_svlan);
    v[83] = cfg->voice_priority;
    int32_t rc = set_value(dev, pon, llid, VAR_VOIP_GLOBAL_SET, {}, v, sizeof v);
    memset(v, 0, sizeof v);
    return rc;
}

int32_t qel_epon_onu_voip_fax_modem_get(uint32_t dev, uint32_t pon, uint32_t llid,
                                        struct voip_fax_modem_cfg *cfg) {
    return get_into(dev, pon, llid, VAR_FAX_MODEM_GET, {}, cfg, 2,
                    [](const uint8_t *v, voip_fax_modem_cfg &r) {
                        r.fax_mode = v[0];
                        r.modem = v[1];
                    });
}

int32_t qel_epon_onu_voip_fax_modem(uint32_t dev, uint32_t pon, uint32_t llid,
                                    const struct voip_fax_modem_cfg *cfg) {
    if (!cfg) return -1;
    uint8_t v[2] = {cfg->fax_mode, cfg->modem};
    return set_value(dev, pon, llid, VAR_FAX_MODEM_SET, {}, v, sizeof v);
}

// ---- DHCP server ----
// Value: two zero bytes, the state, the lease time and five addresses at fixed places (frame
// bytes 26-52). The width byte is n - 2 for n = 1 (state) + 4 per selected 4-byte field, which
// the maker's ONU expects though it does not cover the value: 23 for every field, 0xFF for the
// state alone. The frame is n + 29 bytes, but always long enough to hold the last selected
// field, so that a field selected after an unselected one is not cut off. The lease time is the
// ONU's bytes as they are; the addresses go most significant byte first, as typed.

int32_t qel_epon_onu_dhcp_server_info_set(uint32_t dev, uint32_t pon, uint32_t llid,
                                          const struct onu_dhcp_server_cfg *cfg) {
    if (!cfg) return -1;
    // The zeros serve the two leading bytes and any field that the mask leaves out.
    uint8_t v[27] = {};
    // The two counters differ as soon as the mask has gaps. With DNS 3 alone, n is 4 but end is
    // 27, so the value is 28 bytes long and not n + 3 = 7. With every field, n is 25 and both
    // rules give 28.
    uint32_t n = 0, end = 0; // end: value bytes up to the last selected field
    if (cfg->mask & 0x01) v[2] = cfg->state, n = 1, end = 3;
    if (cfg->mask & 0x02) memcpy(v + 3, cfg->lease, 4), n += 4, end = 7;
    // The order of this array fixes the meaning of mask bits 2-6: start, end, then the three DNS
    // servers.
    const uint32_t addr[5] = {cfg->start, cfg->end, cfg->dns[0], cfg->dns[1], cfg->dns[2]};
    // Entry i belongs to mask bit 0x04 << i and to value byte 7 + 4 * i. The last one, i = 4,
    // tests 0x40, is written at byte 23 and sets end to 27.
    for (uint32_t i = 0; i < 5; i++)
        if (cfg->mask & (0x04 << i)) oam_put32(v + 7 + 4 * i, addr[i]), n += 4, end = 11 + 4 * i;
    // Frame length n + 29 is value length n + 3; one byte past the last field at the least.
    uint32_t len = n + 3 > end + 1 ? n + 3 : end + 1;
    oam_var_call c;
    // The body is written by hand because the width byte is not the true length of the value,
    // which the value and value_len pair could not express.
    c.body = [&](oam_writer &w) {
        w.container(0xC7, 0x0A02);
        // The cast wraps on purpose for the state alone: 1 - 2 becomes 0xFF, while all fields give
        // 25 - 2 = 23.
        w.u8((uint8_t)(n - 2));
        // len can reach 28, one more than v holds. Copying is capped at 27 bytes and the missing
        // one is added as a zero, so nothing is read past the array.
        uint32_t have = len < sizeof v ? len : (uint32_t)sizeof v;
        w.bytes(v, have);
        w.zeros(len - have);
    };
    return oam_var_exchange(dev, pon, llid, VAR_DHCP_SERVER_SET, c);
}

int32_t qel_epon_onu_dhcp_server_info_get(uint32_t dev, uint32_t pon, uint32_t llid,
                                          struct onu_dhcp_server_cfg *cfg) {
    if (!cfg) return -1;
    oam_var_call c;
    c.decode = [&](const oam_answer &a) -> int32_t {
        if (a.refused()) return 1;
        // The fields at their fixed places, inside the frame: the width byte of this variable
        // need not cover them (see the set).
        const uint32_t at = a.var + 4;
        // The state byte is the least an answer must contain. The record is first written after
        // this check, and nothing later can fail, so an error leaves it untouched.
        if (!a.has(at + 2, 1)) return -1;
        const uint8_t *v = a.rx + at;
        cfg->state = v[2];
        // A lease time that the frame does not hold reads as zeros and not as the caller's old
        // bytes.
        memset(cfg->lease, 0, 4);
        if (a.has(at + 3, 4)) memcpy(cfg->lease, v + 3, 4);
        // Each address is tested separately, so an answer that ends after the pool start still
        // yields that address, and the remaining ones become 0.
        uint32_t addr[5] = {};
        for (uint32_t i = 0; i < 5; i++)
            if (a.has(at + 7 + 4 * i, 4)) addr[i] = oam_get32(v + 7 + 4 * i);
        // cfg->mask is not written here; a caller who sends this record back has to choose the
        // mask first.
        cfg->start = addr[0], cfg->end = addr[1];
        cfg->dns[0] = addr[2], cfg->dns[1] = addr[3], cfg->dns[2] = addr[4];
        return 0;
    };
    return oam_var_exchange(dev, pon, llid, VAR_DHCP_SERVER_GET, c);
}

int32_t qel_epon_onu_dhcp_server_lan_info_set(uint32_t dev, uint32_t pon, uint32_t llid,
                                              const struct onu_dhcp_lan_cfg *cfg) {
    if (!cfg) return -1;
    // Both words are written, so the eight bytes need no initialiser.
    uint8_t v[8];
    oam_put32(v, cfg->ip);
    oam_put32(v + 4, cfg->mask);
    return set_value(dev, pon, llid, VAR_DHCP_LAN_SET, {}, v, sizeof v);
}

int32_t qel_epon_onu_dhcp_server_lan_info_get(uint32_t dev, uint32_t pon, uint32_t llid,
                                              struct onu_dhcp_lan_cfg *cfg) {
    return get_into(dev, pon, llid, VAR_DHCP_LAN_GET, {}, cfg, 8,
                    [](const uint8_t *v, onu_dhcp_lan_cfg &r) {
                        r.ip = oam_get32(v);
                        r.mask = oam_get32(v + 4);
                    });
}

} // extern "C"
