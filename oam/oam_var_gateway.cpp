// The NSCRTV variables of a home-gateway ONU: its WAN connections (each selected by its name),
// the list of their names, the gateway upgrade, the Wi-Fi function and its four SSIDs. PPPoE,
// FTP and Wi-Fi secrets go to the wire and back unchanged; nothing here logs a value.
#include <cstring>

#include "oam/oam_var.h"
#include "oam/olt_oam_internal.h"

namespace {

// Sends a request whose value is the n bytes at v. The call holds only a pointer to them, so the
// buffer must stay intact until the exchange returns; callers with a password or key overwrite
// theirs only after that. No decoder is set, so the result is the one oam_var_exchange gives by
// itself.
int32_t set_value(uint32_t dev, uint32_t pon, uint32_t llid, oam_var_id id, const uint8_t *v,
                  uint32_t n) {
    oam_var_call c;
    c.value = v;
    c.value_len = n;
    return oam_var_exchange(dev, pon, llid, id, c);
}

// A get (with an optional selecting value) decoded into a copy of the caller's record, written
// back only when the value holds `need` bytes.
template <typename T, typename F>
int32_t get_into(uint32_t dev, uint32_t pon, uint32_t llid, oam_var_id id, const uint8_t *sel,
                 uint32_t sel_len, T *out, uint32_t need, F fill) {
    if (!out) return -1;
    oam_var_call c;
    c.value = sel;
    c.value_len = sel_len;
    // value_num repeats the first selector byte: the SSID number for an SSID get, the first
    // character of the name for a WAN get, and 0 when there is no selector.
    c.value_num = sel && sel_len ? sel[0] : 0;
    // Gives 1 for a refusal, -1 for a value shorter than need, and otherwise the result of fill.
    // The need passed in must cover the highest offset fill reads, because fill gets a bare
    // pointer and no length to check.
    c.decode = [&](const oam_answer &a) -> int32_t {
        if (a.refused()) return 1;
        if (!a.value_has(need)) return -1;
        // Starting from the caller's record keeps the fields that fill does not set, such as the
        // name in a WAN get. When fill returns non-zero the copy is dropped and the caller's
        // record stays as it was.
        T r = *out;
        int32_t rc = fill(a.value(), r);
        if (rc == 0) *out = r;
        return rc;
    };
    return oam_var_exchange(dev, pon, llid, id, c);
}

/* The WAN connection does not exist. */
constexpr int32_t kNoSuchWan = 33;

} // namespace

extern "C" {

// ---- WAN connections ----

int32_t qel_epon_onu_wifi_nscrtv_wan_conn_config(uint32_t dev, uint32_t pon, uint32_t llid,
                                                 const struct onu_wan_conn_cfg *cfg) {
    if (!cfg) return -1;
    // Name 32, VLAN 2, four single bytes, interfaces 4, user 32, password 16 and five addresses of
    // 4 make 110. The fields follow each other without gaps, so a change of one width moves each
    // later offset, here and in the matching get.
    uint8_t v[110];
    // The name goes out as 32 raw bytes, so whatever the caller left behind a terminator is sent
    // as well.
    memcpy(v, cfg->name, 32);
    oam_put16(v + 32, cfg->vlan_id);
    v[34] = cfg->vlan_priority;
    v[35] = cfg->conn_mode;
    v[36] = cfg->addr_mode;
    v[37] = cfg->service_type;
    oam_put32(v + 38, cfg->bound_ifs);
    oam_text_put(v + 42, 32, cfg->pppoe_user, sizeof cfg->pppoe_user);
    oam_text_put(v + 74, 16, cfg->pppoe_password, sizeof cfg->pppoe_password);
    oam_put32(v + 90, cfg->ip);
    oam_put32(v + 94, cfg->mask);
    oam_put32(v + 98, cfg->gateway);
    oam_put32(v + 102, cfg->dns);
    oam_put32(v + 106, cfg->backup_dns);
    int32_t rc = set_value(dev, pon, llid, VAR_WAN_CONN_SET, v, sizeof v);
    memset(v, 0, sizeof v);
    return rc;
}

// cfg is both input and output: its name selects the connection and the other fields are replaced
// by the answer. The value uses the same 110-byte layout as the config request, and the name in
// its first 32 bytes is not read, so cfg->name stays the caller's.
int32_t qel_epon_onu_wifi_nscrtv_wan_conn_get(uint32_t dev, uint32_t pon, uint32_t llid,
                                              struct onu_wan_conn_cfg *cfg) {
    if (!cfg) return -1;
    uint8_t name[32];
    memcpy(name, cfg->name, 32);
    return get_into(dev, pon, llid, VAR_WAN_CONN_GET, name, 32, cfg, 110,
                    [](const uint8_t *v, onu_wan_conn_cfg &r) {
                        r.vlan_id = oam_get16(v + 32);
                        r.vlan_priority = v[34];
                        r.conn_mode = v[35];
                        r.addr_mode = v[36];
                        r.service_type = v[37];
                        r.bound_ifs = oam_get32(v + 38);
                        oam_text_get(r.pppoe_user, sizeof r.pppoe_user, v + 42, 32);
                        oam_text_get(r.pppoe_password, sizeof r.pppoe_password, v + 74, 16);
                        r.ip = oam_get32(v + 90);
                        r.mask = oam_get32(v + 94);
                        r.gateway = oam_get32(v + 98);
                        r.dns = oam_get32(v + 102);
                        r.backup_dns = oam_get32(v + 106);
                        return 0;
                    });
}

int32_t qel_epon_onu_wifi_nscrtv_wan_mtu_config(uint32_t dev, uint32_t pon, uint32_t llid,
                                                const struct onu_wan_mtu *mtu) {
    if (!mtu) return -1;
    // 32 bytes of raw name, then the MTU in two bytes at offset 32.
    uint8_t v[34];
    memcpy(v, mtu->name, 32);
    oam_put16(v + 32, mtu->mtu);
    return set_value(dev, pon, llid, VAR_WAN_MTU_SET, v, sizeof v);
}

// mtu->name selects the connection and is kept; only mtu->mtu changes, and only if all 34 bytes,
// name included, arrived.
int32_t qel_epon_onu_wifi_nscrtv_wan_mtu_get(uint32_t dev, uint32_t pon, uint32_t llid,
                                             struct onu_wan_mtu *mtu) {
    if (!mtu) return -1;
    uint8_t name[32];
    memcpy(name, mtu->name, 32);
    return get_into(dev, pon, llid, VAR_WAN_MTU_GET, name, 32, mtu, 34,
                    [](const uint8_t *v, onu_wan_mtu &r) {
                        r.mtu = oam_get16(v + 32);
                        return 0;
                    });
}

// The count and the names as received, never more than the answer or the list holds.
int32_t qel_epon_onu_wifi_nscrtv_wan_conn_get_all(uint32_t dev, uint32_t pon, uint32_t llid,
                                                  struct onu_wan_name_list *list) {
    if (!list) return -1;
    oam_var_call c;
    c.decode = [&](const oam_answer &a) -> int32_t {
        if (a.refused()) return 1;
        if (!a.value_has(1)) return -1;
        // The count byte is the first byte of the value, four bytes after the variable's position.
        // The length check above has to come first, since the subtraction on the next line is
        // unsigned and would wrap on a frame ending before that byte.
        uint32_t at = a.var + 4, count = a.rx[at];
        uint32_t fit = (a.len - at - 1) / ONU_WAN_NAME_LEN;
        // The announced count is cut first to the whole names present in the frame, then to the
        // size of the list. With 5 announced and room for 3 in the frame, the caller gets 3 and a
        // result of 0, so a shortened list is not reported as an error.
        if (count > fit) count = fit;
        if (count > ONU_WAN_NAMES_MAX) count = ONU_WAN_NAMES_MAX;
        list->count = (uint8_t)count;
        // Names are copied as received, with no terminator added, and entries beyond count keep
        // their earlier content.
        memcpy(list->name, a.rx + at + 1, ONU_WAN_NAME_LEN * count);
        return 0;
    };
    return oam_var_exchange(dev, pon, llid, VAR_WAN_NAMES_GET, c);
}

// Sends no value and sets no decoder: the variable id alone tells the ONU what to do.
int32_t qel_epon_onu_wifi_nscrtv_cfg_restore(uint32_t dev, uint32_t pon, uint32_t llid) {
    return oam_var_exchange(dev, pon, llid, VAR_WIFI_RESTORE, {});
}

// Always hands over 32 bytes from name, whatever its string length, so the caller must pass a
// buffer of at least 32 bytes and not a short literal.
int32_t qel_epon_onu_wifi_nscrtv_wan_del_by_name(uint32_t dev, uint32_t pon, uint32_t llid,
                                                 const char *name) {
    if (!name) return -1;
    return set_value(dev, pon, llid, VAR_WAN_DEL, reinterpret_cast<const uint8_t *>(name), 32);
}

int32_t qel_epon_onu_wifi_nscrtv_wan_upgrade(uint32_t dev, uint32_t pon, uint32_t llid,
                                             const struct onu_gw_upgrade *up) {
    if (!up) return -1;
    // The initialiser zeroes the rest, which matters for bytes 34 and 35: the file name ends at 33
    // and the server address starts at 36, so nothing else writes that gap. The password at 74 to
    // 89 completes the 90 bytes.
    uint8_t v[90] = {up->clear_cfg, up->file_type};
    oam_text_put(v + 2, 32, up->file_name, sizeof up->file_name);
    oam_put32(v + 36, up->server_ip);
    oam_put16(v + 40, up->server_port);
    oam_text_put(v + 42, 32, up->ftp_user, sizeof up->ftp_user);
    oam_text_put(v + 74, 16, up->ftp_password, sizeof up->ftp_password);
    int32_t rc = set_value(dev, pon, llid, VAR_WAN_UPGRADE, v, sizeof v);
    memset(v, 0, sizeof v);
    return rc;
}

int32_t qel_epon_onu_wifi_nscrtv_wan_clear_all(uint32_t dev, uint32_t pon, uint32_t llid) {
    return oam_var_exchange(dev, pon, llid, VAR_WAN_CLEAR_ALL, {});
}

// The name goes as a text field here, unlike the raw name of the other WAN requests; an
// address mode of 0 means the ONU has no WAN of that name.
int32_t qel_epon_onu_wifi_nscrtv_wan_conn_status_get(uint32_t dev, uint32_t pon, uint32_t llid,
                                                     struct onu_wan_status *st) {
    if (!st) return -1;
    uint8_t name[32];
    oam_text_put(name, 32, st->name, sizeof st->name);
    return get_into(dev, pon, llid, VAR_WAN_STATUS_GET, name, 32, st, 56,
                    [](const uint8_t *v, onu_wan_status &r) -> int32_t {
                        // A non-zero result makes get_into drop its copy, so for an unknown name
                        // the caller sees 33 and an unchanged record.
                        if (v[32] == 0) return kNoSuchWan;
                        r.addr_mode = v[32];
                        r.connected = v[33];
                        r.pppoe_error = oam_get16(v + 34);
                        r.ip = oam_get32(v + 36);
                        r.mask = oam_get32(v + 40);
                        r.gateway = oam_get32(v + 44);
                        r.dns1 = oam_get32(v + 48);
                        r.dns2 = oam_get32(v + 52);
                        return 0;
                    });
}

// ---- Wi-Fi ----

int32_t qel_epon_onu_wifi_nscrtv_admin(uint32_t dev, uint32_t pon, uint32_t llid, uint32_t state) {
    oam_var_call c;
    // The state travels as a number and not as value bytes. Only its low byte is kept, so 256
    // would be sent as 0.
    c.value_num = state & 0xFF;
    return oam_var_exchange(dev, pon, llid, VAR_WIFI_ADMIN_SET, c);
}

// Replaces only info->admin. The version and parameter gets work on the same record type, so one
// onu_wifi_info can be filled by calling the three in turn.
int32_t qel_epon_onu_wifi_nscrtv_admin_get(uint32_t dev, uint32_t pon, uint32_t llid,
                                           struct onu_wifi_info *info) {
    return get_into(dev, pon, llid, VAR_WIFI_ADMIN_GET, nullptr, 0, info, 1,
                    [](const uint8_t *v, onu_wifi_info &r) {
                        r.admin = v[0];
                        return 0;
                    });
}

// Both version texts must be present, 32 bytes each; a shorter answer changes neither.
int32_t qel_epon_onu_wifi_nscrtv_ver_get(uint32_t dev, uint32_t pon, uint32_t llid,
                                         struct onu_wifi_info *info) {
    return get_into(dev, pon, llid, VAR_WIFI_VER_GET, nullptr, 0, info, 64,
                    [](const uint8_t *v, onu_wifi_info &r) {
                        oam_text_get(r.ver_a, sizeof r.ver_a, v, 32);
                        oam_text_get(r.ver_b, sizeof r.ver_b, v + 32, 32);
                        return 0;
                    });
}

int32_t qel_epon_onu_wifi_nscrtv_para_get(uint32_t dev, uint32_t pon, uint32_t llid,
                                          struct onu_wifi_info *info) {
    return get_into(dev, pon, llid, VAR_WIFI_PARA_GET, nullptr, 0, info, 4,
                    [](const uint8_t *v, onu_wifi_info &r) {
                        r.channel = v[0];
                        r.standard = v[1];
                        r.bandwidth = v[2];
                        r.power_mode = v[3];
                        return 0;
                    });
}

// Sends the four bytes in the order para_get reads them. All four go out together, so to change
// one setting, read the record first, edit it and pass it back.
int32_t qel_epon_onu_wifi_nscrtv_para_set(uint32_t dev, uint32_t pon, uint32_t llid,
                                          const struct onu_wifi_info *info) {
    if (!info) return -1;
    uint8_t v[4] = {info->channel, info->standard, info->bandwidth, info->power_mode};
    return set_value(dev, pon, llid, VAR_WIFI_PARA_SET, v, sizeof v);
}

// ---- SSIDs 1-4 ----

// Four entries, one per SSID; only the caller's SSID's is filled.
int32_t qel_epon_onu_wifi_nscrtv_ssid_maxsta_set(uint32_t dev, uint32_t pon, uint32_t llid,
                                                 const struct onu_ssid_maxsta *m) {
    if (!m) return -1;
    // Must precede the offset calculation below: SSID 0 would put the entry in front of the buffer
    // and SSID 5 behind it.
    if (m->ssid < 1 || m->ssid > 4) return OAM_VAR_REFUSED;
    // One count byte, fixed at 4, and four entries of 3 bytes make 13. SSID 3 goes to offset 1 + 3
    // * 2 = 7 and fills bytes 7 to 9; the other entries stay zero, their SSID number too.
    uint8_t v[13] = {4};
    uint8_t *e = v + 1 + 3 * (m->ssid - 1);
    e[0] = m->ssid;
    oam_put16(e + 1, m->max_sta);
    return set_value(dev, pon, llid, VAR_SSID_MAXSTA_SET, v, sizeof v);
}

int32_t qel_epon_onu_wifi_nscrtv_ssid_maxsta_get(uint32_t dev, uint32_t pon, uint32_t llid,
                                                 struct onu_ssid_maxsta_list *list) {
    if (!list) return -1;
    oam_var_call c;
    c.decode = [&](const oam_answer &a) -> int32_t {
        if (a.refused()) return 1;
        if (!a.value_has(1)) return -1;
        uint32_t count = a.value()[0];
        if (count > 4) count = 4;
        while (count && !a.value_has(1 + 3 * count)) count--;
        // By now the count is at most 4 and lowered until its entries fit the value: 4 need 13
        // bytes, so a value of 10 bytes gives 3. Entries past the count are not touched.
        list->count = (uint8_t)count;
        // Raw copy of 3 bytes per SSID, so the entries of the list must keep that packed layout.
        memcpy(list->entry, a.value() + 1, 3 * count);
        return 0;
    };
    return oam_var_exchange(dev, pon, llid, VAR_SSID_MAXSTA_GET, c);
}

int32_t qel_epon_onu_wifi_nscrtv_ssid_config(uint32_t dev, uint32_t pon, uint32_t llid,
                                             const struct onu_wifi_ssid_cfg *cfg) {
    if (!cfg) return -1;
    // Three single bytes, name 32, encryption 1 and key 64 make 100, the same offsets that
    // ssid_get reads.
    uint8_t v[100] = {cfg->ssid, cfg->admin, cfg->broadcast};
    oam_text_put(v + 3, 32, cfg->name, sizeof cfg->name);
    v[35] = cfg->encryption;
    oam_text_put(v + 36, 64, cfg->key, sizeof cfg->key);
    int32_t rc = set_value(dev, pon, llid, VAR_SSID_SET, v, sizeof v);
    memset(v, 0, sizeof v);
    return rc;
}

// cfg->ssid selects the SSID and is then overwritten with the number found in the answer, along
// with the rest of the record.
int32_t qel_epon_onu_wifi_nscrtv_ssid_get(uint32_t dev, uint32_t pon, uint32_t llid,
                                          struct onu_wifi_ssid_cfg *cfg) {
    if (!cfg) return -1;
    uint8_t index = cfg->ssid;
    return get_into(dev, pon, llid, VAR_SSID_GET, &index, 1, cfg, 100,
                    [](const uint8_t *v, onu_wifi_ssid_cfg &r) {
                        r.ssid = v[0];
                        r.admin = v[1];
                        r.broadcast = v[2];
                        oam_text_get(r.name, sizeof r.name, v + 3, 32);
                        r.encryption = v[35];
                        oam_text_get(r.key, sizeof r.key, v + 36, 64);
                        return 0;
                    });
}

} // extern "C"
