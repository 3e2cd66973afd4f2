// The ONU tables: information, optics, capability, SLA and authentication. Rows are rebuilt on
// every request by walking PON ports 1-8 and ONUs 1-64, so they come in index order. Writes are
// checked in the first SET phase and act in the action phase; values that a later column
// completes are staged per row and kept once the request that staged them commits.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>

#include "core/storedText.h"
#include "driver/epon_drv_onu_cfg.h"
#include "mgmt/pon_snmp_groups.h"
#include "onu/onucfg.h"
#include "pon/onura.h"
#include "profiles/dbaProfile.h"

using namespace snmpgrp;

namespace {

// Takes numbers counted from 1. PON 2, ONU 5 gives 0x01000205, or 16777733 as the agent shows it.
// With the port above the ONU, numeric order is port first and then ONU, which is the order
// walk_rows visits.
uint32_t row_index(int pon, int onu) {
    return 0x01000000u | uint32_t(pon) << 8 | uint32_t(onu);
}
int pon_of(uint32_t index) {
    return static_cast<int>(index >> 8 & 0xff);
}
int onu_of(uint32_t index) {
    return static_cast<int>(index & 0xff);
}
// Handlers subtract 1 from both numbers before calling the driver, so both must be in range first.
// 0x01000141 fails because its ONU is 65, and 0x01000901 because its port is 9.
bool well_formed(uint32_t index) {
    return (index & 0xff000000u) == 0x01000000u && pon_of(index) >= 1 && pon_of(index) <= 8 &&
           onu_of(index) >= 1 && onu_of(index) <= 64;
}

// A write to a row that is not there: nothing in these tables creates one.
int no_row(int action) {
    // Refusing makes sense in the checking and applying phases. The closing phases answer no
    // error, as a missing row has nothing to commit, free or undo.
    return action == RESERVE1 || action == ACTION ? SNMP_ERR_NOCREATION : SNMP_ERR_NOERROR;
}

// Walks the rows in index order: the first for which fill() holds that equals (exact) or
// follows `wanted`. fill(pon 0-7, onu id 0-63) loads the row.
template <class Fill> bool walk_rows(uint32_t wanted, int exact, uint32_t *found, Fill fill) {
    for (int pon = 0; pon < 8; ++pon) {
        for (int onu = 0; onu < 64; ++onu) {
            uint32_t idx = row_index(pon + 1, onu + 1);
            // The index is compared before fill() runs, so an exact request loads one candidate at
            // most, while GETNEXT loads rows until one holds. With wanted 0, GETNEXT starts at
            // 0x01000101. *found is written on success alone.
            if (exact ? idx != wanted : idx <= wanted) continue;
            if (!fill(pon, onu)) continue;
            *found = idx;
            return true;
        }
    }
    return false;
}

// The usual front of a table handler: the wanted index, the row lookup(wanted, exact, &found)
// finds (GETNEXT writes its index).
template <class Lookup>
bool find_row_by(snmp_variable_entry *vp, oid *name, size_t *length, int exact, uint32_t *index,
                 Lookup lookup) {
    uint32_t wanted = 0;
    if (pon_snmp_index_get(vp, name, length, &wanted, exact) != 0) return false;
    if (!lookup(wanted, exact, index)) return false;
    // An exact request already names its row, so just GETNEXT gets a new index written into the
    // name.
    if (!exact) pon_snmp_index_set(vp, name, length, *index);
    return true;
}

// find_row_by over the ONU rows that fill() loads.
template <class Fill>
bool find_row(snmp_variable_entry *vp, oid *name, size_t *length, int exact, uint32_t *index,
              Fill fill) {
    // Adapts walk_rows to the lookup signature. fill() leaves the row in its table's global
    // buffer, and the handler reads it from there right after this returns true.
    return find_row_by(vp, name, length, exact, index, [&](uint32_t w, int e, uint32_t *found) {
        return walk_rows(w, e, found, fill);
    });
}

// Whether the row of `index` is one that fill() loads (and loads it).
template <class Fill> bool row_exists(uint32_t index, Fill fill) {
    // Beyond the answer, this leaves the row in the table's global buffer. The write handlers rely
    // on that when they take the old value for an undo.
    uint32_t found = 0;
    return walk_rows(index, 1, &found, fill);
}

bool auth_info(int pon, int onu, onu_auth_info *info) {
    *info = {};
    // The ONU id is an input of the query, so it has to be set after the record is cleared.
    info->onu_id = static_cast<uint8_t>(onu);
    return qel_epon_onura_onu_auth_info_get(0, static_cast<uint32_t>(pon), info) == 0;
}

// integer_value with the texts of the write handler named by `who`.
int integer_of(const char *who, const uint8_t *val, uint8_t type, size_t len, int32_t *v) {
    // The longest name passed here, kScalar, has 58 characters and makes a text of 75, so it fits
    // in 96. A much longer one would be cut, not overrun the buffer.
    char not_int[96], bad_len[96];
    snprintf(not_int, sizeof not_int, "%s not ASN_INTEGER\n", who);
    snprintf(bad_len, sizeof bad_len, "%s: bad length\n", who);
    return integer_value(val, type, len, v, not_int, bad_len);
}

// Index of the request a write handler got, or 0 when it is not a row index.
uint32_t write_index(snmp_variable_entry *vp, oid *name, size_t length) {
    // 0 can stand for "not a row" because a well-formed index has 1 in its top byte and so is not
    // 0.
    uint32_t index = 0;
    size_t len = length;
    if (pon_snmp_index_get(vp, name, &len, &index, 1) != 0 || !well_formed(index)) return 0;
    return index;
}

// Per-row staging of one table: what committed requests left, and what the running request
// adds on top (dropped when it fails).
template <class S> struct Staging {
    // A request works on running alone. COMMIT copies its rows into kept, where a later request
    // finds them, while FREE and UNDO drop them and leave kept as it was before the request.
    std::map<uint32_t, S> kept, running;
    S &in_request(uint32_t index) {
        // The first touch of a row in a request starts from a copy of its committed values, so a
        // column can build on what an earlier request left. The reference stays valid while other
        // rows are added, since std::map does not move its elements.
        auto it = running.find(index);
        if (it != running.end()) return it->second;
        return running[index] = kept[index];
    }
    // Commit, free and undo close the request; true when the phase was one of them.
    bool close(int action) {
        // The first variable to commit carries over all rows of the request. The commits of the
        // remaining variables then find running empty and change nothing.
        if (action == COMMIT) {
            for (auto &r : running) kept[r.first] = r.second;
            running.clear();
            return true;
        }
        if (action == FREE || action == UNDO) {
            running.clear();
            return true;
        }
        return false;
    }
};

// ---- onuInfoTable ----

// The ONU's version record as the facade fills it (the driver's version view; its header cannot
// be included next to the admission facade's, which defines the black-list record its own way).
struct onu_ver_info {
    // These ids are four bytes without a terminator, so the handlers print them by byte or with a
    // length limit.
    uint8_t vendor_id[4];
    uint8_t onu_model[4];
    char hw_version[9];
    char sw_version[17];
    uint8_t mac[6];
    uint8_t ctc_ver;
    char fw_version[32];
    uint8_t chip_vendor_id[2];
    uint8_t chip_model[2];
    uint8_t chip_revision;
    uint8_t chip_date[3];
};

// A single row buffer shared by reads and writes. Each load_onu_row call overwrites it, so
// anything needed after the next lookup must be copied out.
struct OnuRow {
    uint32_t index;
    uint16_t online;
    char name[65];
    uint8_t mac[6];
    onu_auth_info info;
    onu_ver_info ver;
    uint8_t cap[64];
} gOnuTable;

// Rows exist just for ONUs that are online, so an ONU that goes offline drops out of this table
// and out of reach of its writes.
bool load_onu_row(int pon, int onu) {
    gOnuTable = {};
    if (!auth_info(pon, onu, &gOnuTable.info) || !gOnuTable.info.online) return false;
    gOnuTable.online = 1;
    // Without a description the name is built from the numbers counted from 1: pon 0, onu 4 gives
    // "onu:1/1:5".
    if (gOnuTable.info.description[0])
        snprintf(gOnuTable.name, sizeof gOnuTable.name, "%s", gOnuTable.info.description);
    else
        snprintf(gOnuTable.name, sizeof gOnuTable.name, "onu:1/%d:%d", pon + 1, onu + 1);
    memcpy(gOnuTable.mac, gOnuTable.info.mac, 6);
    // The results of this query and the next are not tested: the row still counts, and a query
    // that fails without writing leaves the zeros set above.
    qel_epon_onucfg_onu_ver_info_get(0, static_cast<uint32_t>(pon), static_cast<uint32_t>(onu),
                                     &gOnuTable.ver);
    qel_epon_onucfg_onu_cap_get(0, static_cast<uint32_t>(pon), static_cast<uint32_t>(onu),
                                gOnuTable.cap);
    return true;
}

// Returns the index found, or 0 for none, and leaves that ONU in gOnuTable for the caller.
uint32_t pon_snmp_onu_lookup(uint32_t wanted, int exact) {
    uint32_t found = 0;
    return walk_rows(wanted, exact, &found, load_onu_row) ? found : 0;
}

struct MgmtStage {
    // Separate flags are needed because 0 is a possible value of an address. The second VLAN and
    // the priority have no flag, since no later column depends on them.
    bool ip = false, mask = false, gw = false, cvlan = false, trap = false, rd = false, wr = false;
    uint32_t ip_v = 0, mask_v = 0, gw_v = 0, trap_v = 0;
    int32_t cvlan_v = 0, svlan_v = 0, prio_v = 0;
    char read_comm[33] = "", write_comm[33] = "";
};
Staging<MgmtStage> g_mgmt;

int pon_snmp_set_onu_mgmt(int, int, const MgmtStage &) {
    return 0;
}
int pon_snmp_set_onu_snmp_mgmt(int, int, const char *rd, const char *wr) {
    return rd && wr ? 0 : -1;
}

const char kInfo[] = "write to pon_snmp_write_onuInfoTable";
UndoLog g_info_undo;

// Takes port and ONU counted from 1, as they stand in the index, and converts them here.
// set_deactivated, by contrast, expects numbers counted from 0.
uint32_t set_desc(int pon, int onu, const char *text) {
    return qel_epon_onura_onu_auth_desc_set(0, static_cast<uint32_t>(pon - 1),
                                            static_cast<uint8_t>(onu - 1), text);
}

// Addresses, VLAN values and communities are staged in RESERVE1; the name and the reboot go to the
// driver in ACTION and are noted in g_info_undo. The closing phases are dealt with before the row
// is looked up, so they work even when the ONU has gone offline in the meantime.
int write_onuInfoTable(int action, uint8_t *val, uint8_t type, size_t len, uint8_t *, oid *name,
                       size_t length, snmp_variable_entry *vp) {
    // Undo comes once per variable, so it takes back one entry and leaves the rest of the log for
    // the other variables. It must therefore not reach the clear() further down.
    if (action == UNDO) {
        int rc = g_info_undo.undo(vp->magic, write_index(vp, name, length));
        g_mgmt.close(action);
        return rc;
    }
    // This runs for each variable of the request, but the first phase of all variables comes
    // before any action, so no entry of the running request is lost.
    if (action == RESERVE1) g_info_undo.clear(); // a new request
    if (g_mgmt.close(action)) {
        g_info_undo.clear();
        return SNMP_ERR_NOERROR;
    }
    uint32_t index = write_index(vp, name, length);
    // The lookup also loads this ONU into gOnuTable, from which column 2 takes the old
    // description.
    if (!index || pon_snmp_onu_lookup(index, 1) != index) return no_row(action);
    if (!val) return SNMP_ERR_WRONGLENGTH;
    int pon = pon_of(index), onu = onu_of(index);
    bool check = action == RESERVE1, act = action == ACTION;
    int c = vp->magic;
    int32_t v = 0;
    switch (c) {
    case 2: {
        if (type != ASN_OCTET_STR) {
            printf("%s not ASN_OCTET_STR\n", kInfo);
            return SNMP_ERR_WRONGTYPE;
        }
        // The limit leaves one byte of desc[65] for the terminator added below.
        if (len > 64) {
            printf("%s: bad length,max Lenth is 64 byte\n", kInfo);
            return SNMP_ERR_WRONGLENGTH;
        }
        // The name is saved as the ONU's description line and must read back as one.
        switch (
            stored_text_check(STORED_TEXT_DESCRIPTION, reinterpret_cast<const char *>(val), len)) {
        case STORED_TEXT_OK: break;
        case STORED_TEXT_BAD_LENGTH: printf("%s: empty name\n", kInfo); return SNMP_ERR_WRONGLENGTH;
        default:
            printf("%s: a name is one word of printable characters\n", kInfo);
            return SNMP_ERR_WRONGVALUE;
        }
        if (!act) return SNMP_ERR_NOERROR;
        char desc[65];
        memcpy(desc, val, len);
        desc[len] = 0;
        // Copied because gOnuTable is overwritten by the next lookup, long before an undo might
        // need the text.
        std::string old = gOnuTable.info.description;
        // drv_done also accepts the result for a value that was already set, so writing the
        // current name again succeeds.
        if (!drv_done(set_desc(pon, onu, desc))) {
            printf("set onu[ponId = %d,onuId = %d] name failed\n", pon, onu);
            return SNMP_ERR_COMMITFAILED;
        }
        g_info_undo.add(c, index,
                        [pon, onu, old] { return drv_done(set_desc(pon, onu, old.c_str())); });
        return SNMP_ERR_NOERROR;
    }
    case 4:
    case 5:
    case 6:
    case 22: {
        if (type != ASN_IPADDRESS) {
            printf("%s not ASN_IPADDRESS\n", kInfo);
            return SNMP_ERR_WRONGTYPE;
        }
        if (len != 4) return SNMP_ERR_WRONGLENGTH;
        // Staging in the first phase lets a VLAN column later in the same request find the
        // addresses, as its check also runs in that phase.
        if (!check) return SNMP_ERR_NOERROR;
        uint32_t a;
        // The four bytes are kept in the order they arrived; they are not turned into a host
        // number.
        memcpy(&a, val, 4);
        MgmtStage &s = g_mgmt.in_request(index);
        // The comma operator keeps the flag and the value under the one if, so neither is set
        // without the other.
        if (c == 4) s.ip = true, s.ip_v = a;
        if (c == 5) s.mask = true, s.mask_v = a;
        if (c == 6) s.gw = true, s.gw_v = a;
        if (c == 22) s.trap = true, s.trap_v = a;
        return SNMP_ERR_NOERROR;
    }
    case 9: return integer_of(kInfo, val, type, len, &v);
    case 17: {
        int rc = integer_of(kInfo, val, type, len, &v);
        if (rc) return rc;
        if (v != 1) {
            printf("%s: bad value = %d \n", kInfo, v);
            return SNMP_ERR_WRONGVALUE;
        }
        // The reboot waits for the action phase, when all variables of the request have passed
        // their checks.
        if (!act) return SNMP_ERR_NOERROR;
        if (!drv_done(qel_epon_onucfg_reboot(0, static_cast<uint32_t>(pon - 1),
                                             static_cast<uint32_t>(onu - 1)))) {
            printf("reboot onu[ponId = %d,onuId = %d] failed\n", pon, onu);
            return SNMP_ERR_COMMITFAILED;
        }
        g_info_undo.add(c, index, nullptr); // a reboot is not taken back
        return SNMP_ERR_NOERROR;
    }
    case 19:
    case 20:
    case 21: {
        int rc = integer_of(kInfo, val, type, len, &v);
        if (rc) return rc;
        MgmtStage &s = g_mgmt.in_request(index);
        if (check) {
            static const char *what[] = {"cvlan", "svlan", "priority"};
            // VLAN ids run from 1 to 4094 and priorities from 0 to 7, so 0 is refused for columns
            // 19 and 20 but accepted for 21.
            int hi = c == 21 ? 7 : 4094, lo = c == 21 ? 0 : 1;
            if (v < lo || v > hi) {
                printf("%s: bad %s = %d \n", kInfo, what[c - 19], v);
                return SNMP_ERR_WRONGVALUE;
            }
            // The first missing prerequisite is reported. Addresses may come from a committed
            // request or from earlier in this one, so the order 4, 5, 6, 19, 20 passes. With 20
            // ahead of 19 it fails, unless a committed request already left the first VLAN.
            const char *missing = !s.ip                   ? "onu ipaddress is not set\n"
                                  : !s.mask               ? "onu mask is not set\n"
                                  : !s.gw                 ? "onu gateway is not set\n"
                                  : (c != 19 && !s.cvlan) ? "onu cvlan is not set\n"
                                                          : nullptr;
            if (missing) {
                printf("%s", missing);
                return SNMP_ERR_WRONGVALUE;
            }
            if (c == 19) s.cvlan = true, s.cvlan_v = v;
            if (c == 20) s.svlan_v = v;
            if (c == 21) s.prio_v = v;
            return SNMP_ERR_NOERROR;
        }
        if (act) {
            pon_snmp_set_onu_mgmt(pon - 1, onu - 1, s);
            // The addresses and VLAN values are used up here, while the trap address and
            // communities stay. Once the request commits, a further VLAN write needs the IP
            // address, mask and gateway to be given again.
            MgmtStage cleared;
            cleared.trap = s.trap, cleared.trap_v = s.trap_v, cleared.rd = s.rd, cleared.wr = s.wr;
            memcpy(cleared.read_comm, s.read_comm, sizeof s.read_comm);
            memcpy(cleared.write_comm, s.write_comm, sizeof s.write_comm);
            s = cleared;
        }
        return SNMP_ERR_NOERROR;
    }
    case 23:
    case 24: {
        if (type != ASN_OCTET_STR) {
            printf("%s not ASN_OCTET_STR\n", kInfo);
            return SNMP_ERR_WRONGTYPE;
        }
        // 32 characters and the terminator fill the 33-byte community buffers exactly.
        if (len > 32) {
            printf("%s: bad length,max Lenth is 32 byte\n", kInfo);
            return SNMP_ERR_WRONGLENGTH;
        }
        MgmtStage &s = g_mgmt.in_request(index);
        if (check) {
            char *dst = c == 23 ? s.read_comm : s.write_comm;
            memcpy(dst, val, len);
            dst[len] = 0;
            (c == 23 ? s.rd : s.wr) = true;
            if (c == 23) return SNMP_ERR_NOERROR;
            // Column 24 completes the SNMP settings, so the trap address and the read community
            // must already be staged, by a committed request or earlier in this one. Column 23
            // returned above because it has no prerequisites.
            const char *missing = !s.trap ? "onu trap ipaddress is not set\n"
                                  : !s.rd ? "onu snmp read community is not set\n"
                                  : !s.wr ? "onu snmp write community is not set\n"
                                          : nullptr;
            if (missing) {
                printf("%s", missing);
                return SNMP_ERR_WRONGVALUE;
            }
            return SNMP_ERR_NOERROR;
        }
        if (act && c == 24) {
            pon_snmp_set_onu_snmp_mgmt(pon - 1, onu - 1, s.read_comm, s.write_comm);
            // The counterpart of the reset for columns 19 to 21: here the addresses and the first
            // VLAN stay, and the trap address and communities are used up.
            MgmtStage cleared;
            cleared.ip = s.ip, cleared.ip_v = s.ip_v, cleared.mask = s.mask;
            cleared.mask_v = s.mask_v, cleared.gw = s.gw, cleared.gw_v = s.gw_v;
            cleared.cvlan = s.cvlan, cleared.cvlan_v = s.cvlan_v;
            s = cleared;
        }
        return SNMP_ERR_NOERROR;
    }
    default: return SNMP_ERR_NOERROR;
    }
}

uint8_t *onuInfoTable(snmp_variable_entry *vp, oid *name, size_t *length, int exact,
                      size_t *var_len, WriteMethod *wm) {
    uint32_t index = 0;
    int c = vp->magic;
    // The write handler is set before the row is searched for, so a SET on an absent ONU still
    // reaches it and is answered with SNMP_ERR_NOCREATION.
    if (c == 2 || (c >= 4 && c <= 6) || c == 9 || c == 17 || (c >= 19 && c <= 24))
        *wm = write_onuInfoTable;
    // Column 26 is registered but has no instance; leaving here saves a walk that queries the
    // driver.
    if (c == 26) return nullptr;
    if (!find_row(vp, name, length, exact, &index, load_onu_row)) return nullptr;
    const OnuRow &r = gOnuTable;
    switch (c) {
    // load_onu_row leaves the index field at 0, so the value comes from the index that find_row
    // returned.
    case 1: return word(static_cast<int32_t>(r.index ? r.index : index), var_len);
    case 2: return text(r.name, var_len);
    case 3: return word(r.cap[0] == 5 || r.cap[0] == 6 ? 2 : 1, var_len);
    case 4:
    case 5:
    case 6:
    case 22: {
        static const uint8_t zero[4] = {};
        return bytes(zero, 4, var_len);
    }
    case 7: return bytes(r.mac, 6, var_len);
    case 8:
    case 9:
    case 17:
    case 19:
    case 20:
    case 21: return word(1, var_len);
    case 10: {
        const uint8_t *b = r.ver.vendor_id;
        auto pr = [](uint8_t x) { return x >= 0x20 && x < 0x7f; };
        char s[16];
        // Four printable bytes are shown as text. A printable start followed by a zero byte is a
        // short text: 41 42 00 00 gives "AB". Anything else is shown in hex: 41 42 43 01 gives
        // "0x41424301".
        if (pr(b[0]) && pr(b[1]) && pr(b[2]) && pr(b[3]))
            snprintf(s, sizeof s, "%c%c%c%c", b[0], b[1], b[2], b[3]);
        else if (!pr(b[0]) || (b[1] && b[2] && b[3]))
            snprintf(s, sizeof s, "0x%02x%02x%02x%02x", b[0], b[1], b[2], b[3]);
        else
            snprintf(s, sizeof s, "%.4s", reinterpret_cast<const char *>(b));
        printf("strVendor=%s\r\n", s);
        return text(s, var_len);
    }
    case 11: {
        char s[8];
        snprintf(s, sizeof s, "%02x%02x", r.ver.chip_model[0], r.ver.chip_model[1]);
        return text(s, var_len);
    }
    case 12: return bytes(r.ver.chip_date, 3, var_len);
    case 13: return text(r.ver.sw_version, var_len);
    case 14: return text(r.ver.hw_version, var_len);
    case 15: return word(static_cast<int32_t>(r.info.distance), var_len);
    case 16: return word(r.info.llid, var_len);
    case 18: {
        // Seconds the ONU has been online, from its online stamp in seconds of uptime.
        uint32_t now = 0;
        uptime_seconds(&now);
        // A stamp later than the current uptime, or an uptime that could not be read, gives 0
        // instead of wrapping to a huge unsigned difference.
        uint32_t up = now >= r.info.last_online ? now - r.info.last_online : 0;
        return word(static_cast<int32_t>(up), var_len);
    }
    case 23: return text("kovtal", var_len);
    case 24: return text("sendoru", var_len);
    case 25: return bytes(r.ver.onu_model, 4, var_len);
    default: return nullptr;
    }
}

// ---- onuPonPortOpticalTransmissionPropertyTable ----

struct OpticalRow {
    // Element k of v holds column k + 1. Element 0 is not filled, because column 1 is answered
    // from the index that find_row returns.
    uint32_t index;
    int32_t v[8];
} onu_optical_info;

int32_t dbm100(uint32_t raw) {
    // The logarithm of 0 is minus infinity, which has no int32_t value, so no reading is reported
    // as 0. Otherwise the result is in hundredths of a decibel relative to a raw 10000: 10000
    // gives 0, and 5000 gives -301, cut toward zero.
    if (raw == 0) return 0;
    return static_cast<int32_t>(100.0 * 10.0 * log10(raw / 10000.0));
}

bool load_optical_row(int pon, int onu) {
    onu_auth_info info{};
    // Readings come from the ONU itself, so an ONU that is offline has no row here.
    if (!auth_info(pon, onu, &info) || !info.online) return false;
    // Zeroed first because the result of the query is not tested: if it fails without writing, the
    // columns computed from it answer 0.
    onu_ddm_info d{};
    qel_epon_onucfg_onu_config_ddm_get2(0, static_cast<uint32_t>(pon), static_cast<uint32_t>(onu),
                                        &d);
    OpticalRow &r = onu_optical_info;
    r.index = row_index(pon + 1, onu + 1);
    r.v[1] = 0;
    r.v[2] = 1;
    r.v[3] = dbm100(d.rx_power);
    r.v[4] = dbm100(d.tx_power);
    r.v[5] = static_cast<int32_t>(d.bias / 5);
    r.v[6] = static_cast<int32_t>(d.voltage / 100);
    // Dividing by 2.56 turns units of 1/256 into hundredths: a raw 256 gives 100 and a raw 6400
    // gives 2500.
    r.v[7] = static_cast<int32_t>(static_cast<int32_t>(d.temperature) / 2.56);
    return true;
}

uint8_t *opticalTable(snmp_variable_entry *vp, oid *name, size_t *length, int exact,
                      size_t *var_len, WriteMethod *) {
    uint32_t index = 0;
    if (!find_row(vp, name, length, exact, &index, load_optical_row)) return nullptr;
    if (vp->magic == 1) return word(static_cast<int32_t>(index), var_len);
    // Keeps the index into v within its eight elements should more columns be registered.
    if (vp->magic > 8) return nullptr;
    return word(onu_optical_info.v[vp->magic - 1], var_len);
}

// ---- onuCapabilityTable ----

struct CapabilityRow {
    uint8_t cap[64];
    onu_cfg_record cfg;
} onu_capability_info;

bool load_capability_row(int pon, int onu) {
    onu_auth_info info{};
    // Being online is not asked for here, unlike in the information and optics tables. An offline
    // ONU keeps its row as long as both queries below succeed, and the configuration is queried
    // just when the capabilities were read.
    if (!auth_info(pon, onu, &info)) return false;
    CapabilityRow &r = onu_capability_info;
    r = {};
    return qel_epon_onucfg_onu_cap_get(0, static_cast<uint32_t>(pon), static_cast<uint32_t>(onu),
                                       r.cap) == 0 &&
           qel_epon_onura_get_onu_cfg_info(0, static_cast<uint32_t>(pon), static_cast<uint8_t>(onu),
                                           &r.cfg) == 0;
}

const char kCap[] = "write to pon_snmp_write_onuCapabilityTable";

UndoLog g_cap_undo;

// Column 10 is the writable one. Its value is checked in both phases and applied in ACTION, and
// the earlier state goes into g_cap_undo so that another variable's failure can take it back.
int write_onuCapabilityTable(int action, uint8_t *val, uint8_t type, size_t len, uint8_t *,
                             oid *name, size_t length, snmp_variable_entry *vp) {
    if (action == UNDO) return g_cap_undo.undo(vp->magic, write_index(vp, name, length));
    // A request starts with its first phase: what an unfinished one left is dropped.
    if (action == RESERVE1 || action == COMMIT || action == FREE) g_cap_undo.clear();
    if (action != RESERVE1 && action != ACTION) return SNMP_ERR_NOERROR;
    if (!val) return SNMP_ERR_WRONGLENGTH;
    uint32_t index = write_index(vp, name, length);
    if (vp->magic != 10) return SNMP_ERR_NOERROR;
    // row_exists also loads onu_capability_info, which supplies the old setting for the undo
    // further down.
    if (!index || !row_exists(index, load_capability_row)) return no_row(action);
    int32_t v = 0;
    int rc = integer_of(kCap, val, type, len, &v);
    if (rc) return rc;
    if (v != 1 && v != 2) {
        printf("%s: bad value = %d \n", kCap, v);
        return SNMP_ERR_WRONGVALUE;
    }
    if (action != ACTION) return SNMP_ERR_NOERROR;
    int pon = pon_of(index) - 1, onu = onu_of(index) - 1;
    // Captures the numbers by value because the undo entry keeps a copy of this function and calls
    // it after this handler has returned.
    auto fec_set = [pon, onu](uint32_t on) {
        return qel_epon_onucfg_fec_config_set(0, static_cast<uint32_t>(pon),
                                              static_cast<uint32_t>(onu), on);
    };
    // The ONU's own setting as it was: a value, or none (the profile's then applies).
    const CapabilityRow &row = onu_capability_info;
    // Both facts are copied out before the driver call, since the row buffer may hold another ONU
    // by the time the undo runs.
    bool had = (row.cfg.own_items & ONU_ITEM_FEC) != 0;
    uint32_t was = row.cfg.fec;
    // The column's codes are 1 for on and 2 for off, while the driver takes 1 and 0.
    uint32_t r = fec_set(v == 1 ? 1 : 0);
    if (!drv_done(r)) {
        printf("%s onu fec enable error,pon = %d,onu = %d ret = %d\n",
               v == 1 ? "enable" : "Disable", pon, onu, static_cast<int>(r));
        return SNMP_ERR_COMMITFAILED;
    }
    // If the ONU had its own value, that value is written back. If not, the setting is cleared,
    // because writing a value would leave the ONU with an override where the profile applied
    // before.
    g_cap_undo.add(10, index, [fec_set, had, was, pon, onu] {
        return drv_done(had ? fec_set(was)
                            : qel_epon_onucfg_fec_config_clear(0, static_cast<uint32_t>(pon),
                                                               static_cast<uint32_t>(onu)));
    });
    return SNMP_ERR_NOERROR;
}

uint8_t *capabilityTable(snmp_variable_entry *vp, oid *name, size_t *length, int exact,
                         size_t *var_len, WriteMethod *wm) {
    uint32_t index = 0;
    if (vp->magic == 10) *wm = write_onuCapabilityTable;
    if (!find_row(vp, name, length, exact, &index, load_capability_row)) return nullptr;
    const CapabilityRow &r = onu_capability_info;
    // A setting counts when either the ONU itself or its profile provides it. If neither does,
    // columns 10 and 11 answer 0 instead of the field's content.
    uint32_t items = r.cfg.own_items | r.cfg.profile_items;
    switch (vp->magic) {
    case 1: return word(static_cast<int32_t>(index), var_len);
    case 2: return word(r.cap[1], var_len);
    case 3: return bytes(r.cap + 16, 8, var_len);
    case 4: return word(r.cap[2], var_len);
    case 5: return bytes(r.cap + 24, 8, var_len);
    case 6: return word(r.cap[8], var_len);
    case 7: return word(r.cap[9], var_len);
    case 8: return word(r.cap[10], var_len);
    case 9: return word(r.cap[11], var_len);
    case 10: return word(items & 0x80 ? r.cfg.fec : 0, var_len);
    case 11: return word(items & 0x100 ? r.cfg.encrypt : 0, var_len);
    case 12: return word(300, var_len);
    default: return nullptr;
    }
}

// ---- slaTable ----

// The upstream bandwidth an ONU's SLA writes go to: its own DBA profile. The store holds
// profiles 0-128, so only the ONUs of the first two PON ports have one.
uint16_t sla_dba_profile(int pon, int onu) {
    // Takes numbers counted from 0. Port 0, ONU 0 gets profile 1, and port 1, ONU 63 gets 128, the
    // last one in the store. Port 2, ONU 0 would be 129, which has_sla_dba_profile refuses.
    // Profile 0 belongs to no ONU.
    return static_cast<uint16_t>(pon * 64 + onu + 1);
}
bool has_sla_dba_profile(int pon, int onu) {
    return sla_dba_profile(pon, onu) < DBA_PROFILE_NUM;
}

struct SlaRow {
    // Element k holds column k + 1. Element 0 is left at 0 because column 1 is answered from the
    // index, and element 7 is not loaded, so column 8 reads as 0.
    int32_t v[8];
} onu_sla_info;

bool load_sla_row(int pon, int onu) {
    onu_auth_info info{};
    // The authorisation record alone decides whether the row exists. If the configuration or the
    // profile cannot be read, the row stays and the columns from that source answer 0.
    if (!auth_info(pon, onu, &info)) return false;
    onu_sla_info = {};
    onu_cfg_record cfg{};
    if (qel_epon_onura_get_onu_cfg_info(0, static_cast<uint32_t>(pon), static_cast<uint8_t>(onu),
                                        &cfg) == 0) {
        onu_sla_info.v[1] = cfg.sla_profile_id;
        onu_sla_info.v[2] = static_cast<int32_t>(cfg.dn_bw);
    }
    dba_bw_cfg d{};
    // The test comes first so that the store is not asked for a profile number it does not hold.
    // ONUs on the third port and above read 0 in columns 4 to 7.
    if (has_sla_dba_profile(pon, onu) &&
        gax_gpon_dbaprofile_get(sla_dba_profile(pon, onu), nullptr, nullptr, &d) == 0) {
        onu_sla_info.v[3] = d.type;
        onu_sla_info.v[4] = static_cast<int32_t>(d.fix);
        onu_sla_info.v[5] = static_cast<int32_t>(d.max);
        onu_sla_info.v[6] = static_cast<int32_t>(d.assure);
    }
    return true;
}

struct SlaStage {
    // These values wait for column 7, whose write supplies the assured bandwidth and sends the
    // profile with the staged fix and peak.
    int32_t fix = 0, peak = 0, weight = 0;
};
Staging<SlaStage> g_sla;

} // namespace

extern "C" {

int pon_snmp_set_onu_sla_ds_set(int pon, int onu, uint32_t value) {
    // Port and ONU are counted from 0. A value that was already set counts as success; any other
    // result is printed and returned as the driver gave it.
    uint32_t rc = qel_epon_drv_onu_db_onu_cfg_set_dn_bw(static_cast<uint8_t>(pon),
                                                        static_cast<uint8_t>(onu), value);
    if (drv_done(rc)) return 0;
    printf("ERROR: %s\r\n", gax_gpon_errorcode_print(rc));
    return static_cast<int>(rc);
}

int pon_snmp_set_onu_sla_up_set(int pon, int onu, uint32_t fix, uint32_t assure, uint32_t peak) {
    uint16_t number = sla_dba_profile(pon, onu);
    uint32_t port = 0;
    // Capacity is tested for the guaranteed part, fix plus assure; the peak does not count. This
    // comes before the profile is written, so a refusal leaves the old one in place.
    if (gax_gpon_dbaprofile_bw_fits(number, fix + assure, &port) != 0) {
        printf("Error: PON %d has no enought bandwidth.\r\n", static_cast<int>(port));
        return -1;
    }
    // The type follows from which values are above 0. In the order fix, assure, peak: 1000, 0, 0
    // is type 1; 0, 2000, 0 is type 2; 0, 2000, 5000 is type 3; 0, 0, 5000 is type 4; all three
    // set is type 5. The rest, such as all zero or fix with peak but no assure, is refused.
    dba_bw_cfg cfg{};
    if (fix > 0 && assure == 0 && peak == 0)
        cfg.type = 1;
    else if (fix == 0 && assure > 0 && peak == 0)
        cfg.type = 2;
    else if (fix == 0 && assure > 0 && peak > 0)
        cfg.type = 3;
    else if (fix == 0 && assure == 0 && peak > 0)
        cfg.type = 4;
    else if (fix > 0 && assure > 0 && peak > 0)
        cfg.type = 5;
    else {
        printf("ERROR: not support such sla combination.\r\n");
        return APP_NOT_SUPPORT;
    }
    cfg.fix = fix;
    cfg.assure = assure;
    cfg.max = peak;
    app_return_code rc = gax_gpon_dbaprofile_set(number, &cfg);
    if (!drv_done(rc)) {
        printf("ERROR: %s\r\n", gax_gpon_errorcode_print(rc));
        return APP_NOT_SUPPORT;
    }
    return 0;
}

} // extern "C"

namespace {

const char kSla[] = "write to pon_snmp_write_slaTable";

UndoLog g_sla_undo;

// Column 3 is applied on its own, in ACTION. The upstream values belong together: columns 5 and 6
// are staged in RESERVE1, and column 7 applies them with its own value. Writing 5 or 6 without 7
// therefore changes no profile until a later request writes 7.
int write_slaTable(int action, uint8_t *val, uint8_t type, size_t len, uint8_t *, oid *name,
                   size_t length, snmp_variable_entry *vp) {
    // The entry is taken back before the stage is closed, and the log is not cleared, since the
    // other variables of the request get their own undo calls.
    if (action == UNDO) {
        int rc = g_sla_undo.undo(vp->magic, write_index(vp, name, length));
        g_sla.close(action);
        return rc;
    }
    if (action == RESERVE1) g_sla_undo.clear(); // a new request
    if (g_sla.close(action)) {
        g_sla_undo.clear();
        return SNMP_ERR_NOERROR;
    }
    uint32_t index = write_index(vp, name, length);
    if (!index || !row_exists(index, load_sla_row)) return no_row(action);
    if (!val) return SNMP_ERR_WRONGLENGTH;
    int32_t v = 0;
    int rc = integer_of(kSla, val, type, len, &v);
    if (rc) return rc;
    int c = vp->magic;
    // Column 6 takes 0 or 512 to 1000000, so 511 is refused while 0 stands for no peak. Column 8
    // ends at 20, and the other columns checked here run from 0 to 1000000.
    bool in_range = c == 6   ? (v == 0 || (v >= 512 && v <= 1000000))
                    : c == 8 ? (v >= 0 && v <= 20)
                             : (v >= 0 && v <= 1000000);
    if (c >= 3 && !in_range) {
        printf("write to pon_snmp_write_onuCapabilityTable: bad value = %d \n", v);
        return SNMP_ERR_WRONGVALUE;
    }
    int pon = pon_of(index) - 1, onu = onu_of(index) - 1;
    // In ACTION this finds the same entry that RESERVE1 filled, or a copy of the committed values
    // if this request staged none.
    SlaStage &s = g_sla.in_request(index);
    if (action == RESERVE1) {
        // Refused before anything of the request acts, rather than failing in the action phase.
        if (c == 7 && !has_sla_dba_profile(pon, onu)) {
            printf("Error: PON %d ONU %d has no DBA profile of its own.\r\n", pon + 1, onu + 1);
            return SNMP_ERR_NOTWRITABLE;
        }
        // As all variables pass RESERVE1 before the first ACTION, columns 5 and 6 count for column
        // 7 even when they stand after it in the request.
        if (c == 5) s.fix = v;
        if (c == 6) s.peak = v;
        if (c == 8) s.weight = v;
        return SNMP_ERR_NOERROR;
    }
    if (action != ACTION) return SNMP_ERR_NOERROR;
    if (c == 3) {
        onu_cfg_record cfg{};
        // Read before the set, as the undo needs the old value and whether it was the ONU's own.
        // If the read fails the set still goes ahead, but it is logged as something that cannot be
        // taken back.
        bool known = qel_epon_onura_get_onu_cfg_info(0, static_cast<uint32_t>(pon),
                                                     static_cast<uint8_t>(onu), &cfg) == 0;
        bool had = (cfg.own_items & ONU_ITEM_DN_BW) != 0;
        uint32_t was = cfg.dn_bw;
        if (pon_snmp_set_onu_sla_ds_set(pon, onu, static_cast<uint32_t>(v)) != 0) {
            printf("set onu sla downstream error,pon = %d,onu = %d ret = %d\n", pon, onu, 14);
            return SNMP_ERR_COMMITFAILED;
        }
        if (!known)
            g_sla_undo.add(c, index, nullptr);
        else
            g_sla_undo.add(c, index, [pon, onu, had, was] {
                // With no value of its own before, the ONU's setting is cleared rather than set,
                // so that the source used earlier applies again.
                return had ? pon_snmp_set_onu_sla_ds_set(pon, onu, was) == 0
                           : drv_done(qel_epon_onucfg_ont_dn_bw_config_clear(
                                 0, static_cast<uint32_t>(pon), static_cast<uint32_t>(onu)));
            });
    }
    if (c == 7) {
        uint16_t number = sla_dba_profile(pon, onu);
        dba_bw_cfg was{};
        // The whole profile is read, type included, so the undo can write it back as it was
        // without working out the type again.
        bool had = gax_gpon_dbaprofile_get(number, nullptr, nullptr, &was) == 0;
        // With 0 staged for fix, 5000 for peak and a written value of 2000, this asks for a type 3
        // profile.
        int r =
            pon_snmp_set_onu_sla_up_set(pon, onu, static_cast<uint32_t>(s.fix),
                                        static_cast<uint32_t>(v), static_cast<uint32_t>(s.peak));
        if (r != 0) {
            printf("set onu sla upstream error,pon = %d,onu = %d ret = %d\n", pon, onu, r);
            return SNMP_ERR_COMMITFAILED;
        }
        if (had)
            g_sla_undo.add(c, index, [number, was] {
                return drv_done(gax_gpon_dbaprofile_set(number, &was));
            });
        else
            g_sla_undo.add(c, index, nullptr);
        // The staged values are used up, so a later write of column 7 does not pick them up again.
        // If the request fails instead, the running copy is dropped and the values committed
        // earlier are still there.
        s = {};
    }
    return SNMP_ERR_NOERROR;
}

uint8_t *slaTable(snmp_variable_entry *vp, oid *name, size_t *length, int exact, size_t *var_len,
                  WriteMethod *wm) {
    uint32_t index = 0;
    if (vp->magic >= 2) *wm = write_slaTable;
    if (!find_row(vp, name, length, exact, &index, load_sla_row)) return nullptr;
    if (vp->magic == 1) return word(static_cast<int32_t>(index), var_len);
    // Keeps the index into v within its eight elements.
    if (vp->magic > 8) return nullptr;
    return word(onu_sla_info.v[vp->magic - 1], var_len);
}

// ---- onuAuthenticationManagement ----

const char kScalar[] = "write to pon_snmp_write_onuAuthenticationManagement_scalar";

UndoLog g_scalar_undo;

int write_auth_scalar(int action, uint8_t *val, uint8_t type, size_t len, uint8_t *, oid *, size_t,
                      snmp_variable_entry *) {
    // The scalar has a single instance, so its undo entry sits under the fixed key of column 1 and
    // index 0.
    if (action == UNDO) return g_scalar_undo.undo(1, 0);
    // A request starts with its first phase: what an unfinished one left is dropped.
    if (action == RESERVE1 || action == COMMIT || action == FREE) g_scalar_undo.clear();
    if (action != RESERVE1 && action != ACTION) return SNMP_ERR_NOERROR;
    if (!val) return SNMP_ERR_WRONGLENGTH;
    int32_t v = 0;
    int rc = integer_of(kScalar, val, type, len, &v);
    if (rc) return rc;
    if (v != 1 && v != 2) {
        printf("%s: bad value = %d \n", kScalar, v);
        return SNMP_ERR_WRONGVALUE;
    }
    if (action != ACTION) return SNMP_ERR_NOERROR;
    uint8_t was = 0;
    // The old switch has to be read before the next call changes it.
    bool known = qel_epon_onura_autoauth_port_sw_get(0, 0, &was) == 0;
    uint32_t set = qel_epon_onura_autoauth_port_sw_set(0, 0, v == 1 ? 1 : 0);
    if (!drv_done(set)) {
        printf("%s: %s\n", kScalar, gax_gpon_errorcode_print(set));
        return SNMP_ERR_COMMITFAILED;
    }
    // Switching the port off removes its authorisations, as the port's own command does; the
    // other ports keep theirs and their switches. Deleted ONUs are not brought back.
    if (v == 2) {
        uint32_t deleted = 0, failed = 0;
        // The two counts are required by the call but not used here; ONUs that could not be
        // deleted do not fail the request.
        qel_epon_onura_onu_auth_del_all(0, 0, &deleted, &failed);
        // The switch alone could be set back, but the ONUs would stay deleted, so an undo has to
        // answer SNMP_ERR_UNDOFAILED.
        g_scalar_undo.add(1, 0, nullptr);
    } else if (known) {
        g_scalar_undo.add(
            1, 0, [was] { return drv_done(qel_epon_onura_autoauth_port_sw_set(0, 0, was)); });
    } else {
        g_scalar_undo.add(1, 0, nullptr);
    }
    return SNMP_ERR_NOERROR;
}

struct PreconfigRow {
    uint8_t mac[6];
    // Holds the codes of column 4: 1 for active and 2 for deactivated.
    int32_t deactivated;
} g_preconfig;

bool load_preconfig_row(int pon, int onu) {
    onu_auth_info info{};
    // An authorised ONU has a row whether it is online or not.
    if (!auth_info(pon, onu, &info)) return false;
    memcpy(g_preconfig.mac, info.mac, 6);
    g_preconfig.deactivated = info.deactivated ? 2 : 1;
    return true;
}

struct BlackRow {
    uint8_t mac[6];
    uint32_t expiry;
} g_black;

// Black-list rows: 0x01000000 | port << 8 | (cursor + 1).
bool black_lookup(uint32_t wanted, int exact, uint32_t *found) {
    for (uint32_t port = 0; port < 8; ++port) {
        blacklist_entry e{};
        e.cursor = 0;
        // The cursor goes in as the place to start from and comes back as the slot of the entry
        // found, from which the index is made. Slot 0 on the first port is 0x01000101. The limit
        // of 64 keeps the ONU part of the index between 1 and 64.
        while (e.cursor < 64 && qel_epon_onura_blacklist_get_first(0, port, &e) == 0) {
            uint32_t idx = row_index(static_cast<int>(port + 1), static_cast<int>(e.cursor + 1));
            // GETNEXT takes the first index above the wanted one, which is the next row because
            // ports and slots are visited in rising order.
            if (exact ? idx == wanted : idx > wanted) {
                memcpy(g_black.mac, e.mac, 6);
                g_black.expiry = e.expiry;
                *found = idx;
                return true;
            }
            // Steps past the slot just seen; otherwise the next call would find the same entry
            // again and the loop would not end.
            e.cursor++;
        }
    }
    return false;
}

struct PreStage {
    // Room for the 17 characters of a MAC written as six two-digit groups with colons, and the
    // terminator.
    char text[18] = "";
    uint8_t mac[6] = {};
    int32_t action = 0;
};
Staging<PreStage> g_pre;

const char kPre[] = "write to pon_snmp_write_onuAuthenticationPreConfigTable";
UndoLog g_pre_undo;

uint32_t set_deactivated(int pon, int onu, uint32_t on) {
    // Port and ONU are counted from 0 here and passed on unchanged.
    return qel_epon_onura_onu_auth_deactive_set(0, static_cast<uint32_t>(pon),
                                                static_cast<uint32_t>(onu), on);
}

// What a write does depends on whether the row exists. For an authorised ONU, column 4 switches it
// and column 5 with value 6 deletes it, both in ACTION. For an absent row, the values are checked
// and staged in RESERVE1, and no authorisation is made.
int write_preconfig(int action, uint8_t *val, uint8_t type, size_t len, uint8_t *, oid *name,
                    size_t length, snmp_variable_entry *vp) {
    if (action == UNDO) {
        int rc = g_pre_undo.undo(vp->magic, write_index(vp, name, length));
        g_pre.close(action);
        return rc;
    }
    if (action == RESERVE1) g_pre_undo.clear(); // a new request
    if (g_pre.close(action)) {
        g_pre_undo.clear();
        return SNMP_ERR_NOERROR;
    }
    if (!val) return SNMP_ERR_WRONGLENGTH;
    uint32_t index = write_index(vp, name, length);
    if (!index) return SNMP_ERR_NOERROR;
    int c = vp->magic;
    if (c == 3 && type != ASN_OCTET_STR) {
        printf("%s not ASN_OCTET_STR\n", kPre);
        return SNMP_ERR_WRONGTYPE;
    }
    int32_t v = 0;
    if (c == 4 || c == 5) {
        int rc = integer_of(kPre, val, type, len, &v);
        if (rc) return rc;
    }
    int pon = pon_of(index) - 1, onu = onu_of(index) - 1;
    // Also loads g_preconfig, from which column 4 takes the state to restore.
    bool exists = row_exists(index, load_preconfig_row);
    bool act = action == ACTION;
    // Column 5 follows the SNMP RowStatus codes. 3, notReady, is a state that an agent reports and
    // a manager may not write, so it is refused along with anything outside 1 to 6.
    bool status_ok = c != 5 || (v >= 1 && v <= 6 && v != 3);
    if (!status_ok) return SNMP_ERR_WRONGVALUE;
    if (exists) {
        if (c == 4) {
            if (v != 1 && v != 2) return SNMP_ERR_WRONGVALUE;
            if (act) {
                // Turns the column's codes back into the driver's flag: 2 becomes 1, and 1 becomes
                // 0.
                uint32_t was = g_preconfig.deactivated == 2 ? 1 : 0;
                uint32_t rc = set_deactivated(pon, onu, v == 2 ? 1 : 0);
                if (!drv_done(rc)) {
                    // The context is set by init_onuAuthenticationManagement; without one the
                    // message is skipped, but the write still fails.
                    if (pon_lc) zlog_err(pon_lc, "%s", gax_gpon_errorcode_print(rc));
                    return SNMP_ERR_COMMITFAILED;
                }
                g_pre_undo.add(
                    c, index, [pon, onu, was] { return drv_done(set_deactivated(pon, onu, was)); });
            }
        }
        if (c == 5 && v == 6 && act) {
            uint32_t rc = qel_epon_onura_onu_auth_del(0, static_cast<uint32_t>(pon),
                                                      static_cast<uint8_t>(onu));
            if (!drv_done(rc)) {
                if (pon_lc) zlog_err(pon_lc, "%s", gax_gpon_errorcode_print(rc));
                return SNMP_ERR_COMMITFAILED;
            }
            g_pre_undo.add(c, index, nullptr); // a deleted authorisation is not brought back
        }
        return SNMP_ERR_NOERROR;
    }
    PreStage &s = g_pre.in_request(index);
    if (c == 3) {
        // The limit protects text[18], which needs its last byte for the terminator.
        if (len > 17) {
            printf("%s: bad length,mac lenth is 17 byte\n", kPre);
            return SNMP_ERR_WRONGLENGTH;
        }
        if (action != RESERVE1) return SNMP_ERR_NOERROR;
        memcpy(s.text, val, len);
        s.text[len] = 0;
        unsigned m[6];
        char tail;
        // The trailing %c catches leftovers: six groups with nothing after them give 6, while
        // "0:1:2:3:4:5x" gives 7 and is refused. Groups of a single digit are accepted.
        int n = sscanf(s.text, "%02x:%02x:%02x:%02x:%02x:%02x%c", &m[0], &m[1], &m[2], &m[3], &m[4],
                       &m[5], &tail);
        if (n != 6) {
            printf("  Error, inputmacVal parameter error, aborting%s", "\r\n");
            return SNMP_ERR_WRONGVALUE;
        }
        for (unsigned x : m) {
            // Two hex digits cannot exceed 255, but %x also accepts a sign, so a group written
            // "-1" is read as a huge unsigned number and is stopped here.
            if (x > 255) {
                printf("  Error, check inputmacVal parameter value error, aborting%s", "\r\n");
                return SNMP_ERR_WRONGVALUE;
            }
        }
        for (int i = 0; i < 6; ++i) s.mac[i] = static_cast<uint8_t>(m[i]);
        return SNMP_ERR_NOERROR;
    }
    if (c == 4) {
        if (v != 1 && v != 2) {
            if (action == RESERVE1) s.action = 0;
            return SNMP_ERR_WRONGVALUE;
        }
        if (action == RESERVE1) s.action = v;
        return SNMP_ERR_NOERROR;
    }
    if (c == 5 && v == 4) {
        if (action == RESERVE1) {
            uint8_t mode = 0;
            // The mode starts at 0, so if the query fails without writing, the test for mode 3
            // does not refuse the write.
            qel_epon_onura_get_port_auth_mode(0, static_cast<uint32_t>(pon), &mode);
            if (mode == 3) {
                if (pon_lc)
                    zlog_err(pon_lc, "Error: PON %d is in %s authentication mode.", pon + 1,
                             "mac-or-loid");
                return SNMP_ERR_WRONGVALUE;
            }
            static const uint8_t zero[6] = {};
            // An all-zero address means that none was staged, so column 3 has to come before
            // column 5 in the request, or in a request committed earlier.
            if (memcmp(s.mac, zero, 6) == 0) {
                if (pon_lc)
                    zlog_err(pon_lc, "Error: PON %d onuId %d MAC is null,please check it!", pon + 1,
                             onu + 1);
                return SNMP_ERR_WRONGVALUE;
            }
            // The row would stay absent: no authorisation entry is made here (the ONU is added
            // with its command), so the request must not be answered as done.
            if (pon_lc)
                zlog_err(pon_lc, "Error: PON %d onuId %d: createAndGo adds no authorisation entry.",
                         pon + 1, onu + 1);
            return LYR_SNMP_ERR_INCONSISTENTVALUE;
        }
    }
    return SNMP_ERR_NOERROR;
}

// One handler serves three parts of the group: the scalar in column 1, the table of authorised
// ONUs in columns 2 to 5 and the black list in columns 6 to 8. Each has its own way of matching
// the name.
uint8_t *authManagement(snmp_variable_entry *vp, oid *name, size_t *length, int exact,
                        size_t *var_len, WriteMethod *wm) {
    int c = vp->magic;
    if (c == 1) {
        // The write handler is set after this call, because the call is handed wm as well and may
        // change it.
        if (snmp_header_generic(vp, name, length, exact, var_len, wm) != MATCH_SUCCEEDED)
            return nullptr;
        *wm = write_auth_scalar;
        uint8_t on = 0;
        qel_epon_onura_autoauth_sw_get(&on);
        return word(on == 1 ? 1 : 2, var_len);
    }
    // Set before the row is searched for, so that writes to a row that does not exist still reach
    // write_preconfig, which stages them.
    if (c >= 3 && c <= 5) *wm = write_preconfig;
    uint32_t index = 0;
    if (c <= 5) {
        if (!find_row(vp, name, length, exact, &index, load_preconfig_row)) return nullptr;
        switch (c) {
        case 2: return word(static_cast<int32_t>(index), var_len);
        case 3: return bytes(g_preconfig.mac, 6, var_len);
        case 4: return word(g_preconfig.deactivated, var_len);
        // Column 5 reads as 1, active, for each row that exists, as absent rows do not get this
        // far.
        default: return word(1, var_len);
        }
    }
    // Black-list rows come from the driver's cursor and not from a walk over ONU numbers, so this
    // uses find_row_by with its own lookup.
    if (!find_row_by(vp, name, length, exact, &index, black_lookup)) return nullptr;
    switch (c) {
    case 6: return word(static_cast<int32_t>(index), var_len);
    case 7: return bytes(g_black.mac, 6, var_len);
    case 8: return word(static_cast<int32_t>(g_black.expiry), var_len);
    default: return nullptr;
    }
}

constexpr auto I = LYR_ASN_INTEGER;
constexpr auto S = LYR_ASN_OCTET_STR;
constexpr auto G = LYR_ASN_GAUGE;
constexpr auto T = LYR_ASN_TIMETICKS;
constexpr auto IP = LYR_ASN_IPADDRESS;
constexpr auto C = LYR_ASN_COUNTER;
constexpr uint16_t R = RONLY, W = RWRITE;

} // namespace

extern "C" {

// Gives the internal table function an external C name, which init_onuInfoTable registers; the
// four wrappers below do the same for their tables.
uint8_t *pon_snmp_onuInfoTable(snmp_variable_entry *vp, oid *name, size_t *length, int exact,
                               size_t *var_len, WriteMethod *wm) {
    return onuInfoTable(vp, name, length, exact, var_len, wm);
}
uint8_t *pon_snmp_onuPonPortOpticalTransmissionPropertyTable(snmp_variable_entry *vp, oid *name,
                                                             size_t *length, int exact,
                                                             size_t *var_len, WriteMethod *wm) {
    return opticalTable(vp, name, length, exact, var_len, wm);
}
uint8_t *pon_snmp_onuCapabilityTable(snmp_variable_entry *vp, oid *name, size_t *length, int exact,
                                     size_t *var_len, WriteMethod *wm) {
    return capabilityTable(vp, name, length, exact, var_len, wm);
}
uint8_t *pon_snmp_slaTable(snmp_variable_entry *vp, oid *name, size_t *length, int exact,
                           size_t *var_len, WriteMethod *wm) {
    return slaTable(vp, name, length, exact, var_len, wm);
}
uint8_t *pon_snmp_onuAuthenticationManagement(snmp_variable_entry *vp, oid *name, size_t *length,
                                              int exact, size_t *var_len, WriteMethod *wm) {
    return authManagement(vp, name, length, exact, var_len, wm);
}

snmp_variable_entry onuInfoTable_variables[26];
oid onuInfoTable_variables_oid[11];
// The row index follows the column: the name of PON 1, ONU 1 is pon_oid.4.1.1.2.16777473, the last
// part being 0x01000101. The writable rows here must match the columns for which onuInfoTable
// hands out its write handler.
void init_onuInfoTable(struct lyr_ctx *lc) {
    auto f = pon_snmp_onuInfoTable;
    register_group(lc, "onuInfoTable", onuInfoTable_variables,
                   {{G, R, f, {1, 1}},  {S, W, f, {1, 2}},   {I, R, f, {1, 3}},  {IP, W, f, {1, 4}},
                    {IP, W, f, {1, 5}}, {IP, W, f, {1, 6}},  {S, R, f, {1, 7}},  {I, R, f, {1, 8}},
                    {I, W, f, {1, 9}},  {S, R, f, {1, 10}},  {S, R, f, {1, 11}}, {S, R, f, {1, 12}},
                    {S, R, f, {1, 13}}, {S, R, f, {1, 14}},  {I, R, f, {1, 15}}, {I, R, f, {1, 16}},
                    {I, W, f, {1, 17}}, {C, R, f, {1, 18}},  {I, W, f, {1, 19}}, {I, W, f, {1, 20}},
                    {I, W, f, {1, 21}}, {IP, W, f, {1, 22}}, {S, W, f, {1, 23}}, {S, W, f, {1, 24}},
                    {S, R, f, {1, 25}}, {S, R, f, {1, 26}}},
                   onuInfoTable_variables_oid, 4, 1);
}

snmp_variable_entry onuPonPortOpticalTransmissionPropertyTable_variables[8];
oid onuPonPortOpticalTransmissionPropertyTable_variables_oid[11];
// opticalTable uses the column id as an index into the row's values, so the order of this list has
// to match the order in which load_optical_row fills them.
void init_onuPonPortOpticalTransmissionPropertyTable(struct lyr_ctx *lc) {
    auto f = pon_snmp_onuPonPortOpticalTransmissionPropertyTable;
    register_group(lc, "onuPonPortOpticalTransmissionPropertyTable",
                   onuPonPortOpticalTransmissionPropertyTable_variables,
                   {{G, R, f, {1, 1}},
                    {I, R, f, {1, 2}},
                    {I, R, f, {1, 3}},
                    {I, R, f, {1, 4}},
                    {I, R, f, {1, 5}},
                    {I, R, f, {1, 6}},
                    {I, R, f, {1, 7}},
                    {I, R, f, {1, 8}}},
                   onuPonPortOpticalTransmissionPropertyTable_variables_oid, 4, 2);
}

snmp_variable_entry onuCapabilityTable_variables[12];
oid onuCapabilityTable_variables_oid[11];
// Column 10 is the one writable row, in line with capabilityTable, which hands out a write handler
// for that column alone.
void init_onuCapabilityTable(struct lyr_ctx *lc) {
    auto f = pon_snmp_onuCapabilityTable;
    register_group(lc, "onuCapabilityTable", onuCapabilityTable_variables,
                   {{G, R, f, {1, 1}},
                    {I, R, f, {1, 2}},
                    {S, R, f, {1, 3}},
                    {I, R, f, {1, 4}},
                    {S, R, f, {1, 5}},
                    {I, R, f, {1, 6}},
                    {I, R, f, {1, 7}},
                    {I, R, f, {1, 8}},
                    {I, R, f, {1, 9}},
                    {I, W, f, {1, 10}},
                    {I, R, f, {1, 11}},
                    {T, R, f, {1, 12}}},
                   onuCapabilityTable_variables_oid, 4, 3);
}

snmp_variable_entry slaTable_variables[8];
oid slaTable_variables_oid[11];
// Columns 2 to 8 are writable, which is the range for which slaTable sets its write handler.
void init_slaTable(struct lyr_ctx *lc) {
    auto f = pon_snmp_slaTable;
    register_group(lc, "slaTable", slaTable_variables,
                   {{G, R, f, {1, 1}},
                    {I, W, f, {1, 2}},
                    {I, W, f, {1, 3}},
                    {I, W, f, {1, 4}},
                    {I, W, f, {1, 5}},
                    {I, W, f, {1, 6}},
                    {I, W, f, {1, 7}},
                    {I, W, f, {1, 8}}},
                   slaTable_variables_oid, 4, 4);
}

snmp_variable_entry onuAuthenticationManagement_variables[8];
oid onuAuthenticationManagement_variables_oid[11];
void init_onuAuthenticationManagement(struct lyr_ctx *lc) {
    // Stored before registration so that the handlers of this group can log from their first call.
    // pon_snmp_trap sends through the same context.
    pon_lc = lc;
    // The last sub-OID part runs on from 2 to 8 across both tables, so it equals the column id
    // that authManagement switches on.
    auto f = pon_snmp_onuAuthenticationManagement;
    register_group(lc, "onuAuthenticationManagement", onuAuthenticationManagement_variables,
                   {{I, W, f, {1}},
                    {G, R, f, {2, 1, 2}},
                    {S, W, f, {2, 1, 3}},
                    {I, W, f, {2, 1, 4}},
                    {I, W, f, {2, 1, 5}},
                    {G, R, f, {3, 1, 6}},
                    {S, R, f, {3, 1, 7}},
                    {T, R, f, {3, 1, 8}}},
                   onuAuthenticationManagement_variables_oid, 4, 5);
}

} // extern "C"
