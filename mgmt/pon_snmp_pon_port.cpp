// The PON port table: rows and several columns from the local PON query peer, the encryption
// settings from the PON port facade, the optics from the driver's readings.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "driver/eponCmdId.h"
#include "driver/epon_drv_link.h"
#include "driver/hwAdapter.h"
#include "mgmt/pon_snmp_groups.h"
#include "pon/onura.h"
#include "pon/poncfg.h"
#include "sdk/api/sc_api.h"

using namespace snmpgrp;

namespace {

// Answers SNMP reads and writes for a table with one row per PON port, 1 to 8. A read decodes the
// row index, lets port_row confirm or advance the port through the query peer, then picks the
// value's source by column: a constant, the peer, the encryption getter, the driver or the
// authentication policy. A write runs the same checks in both the RESERVE1 and ACTION phases, and
// a value reaches the peer only in ACTION. The optics strings share these file-scope buffers,
// which build_optics refills on each read of columns 23 to 27.
char tx_text[32], rx_text[32], temp_text[32], volt_text[32], bias_text[32];

// The row's port number 1-8, or 0 for no row.
int port_row(uint32_t asked, int exact) {
    char buf[64] = "";
    // Column 0 asks the peer for the row itself; with exact at 0 the answer may be a later port
    // than the one asked for.
    snmp_pon_interface_lookup(0, static_cast<int>(asked), exact, buf, sizeof buf);
    if (strcmp(buf, "no") == 0) return 0;
    // An empty or non-numeric reply parses as 0 and so counts as no row, as does a number above 8.
    int p = atoi(buf);
    return p >= 1 && p <= 8 ? p : 0;
}

// Asks the peer for one column of port p, which the peer numbers from 0. The buffer is cleared
// first, so a query that leaves it alone reads as 0. The reply's text stays in buf for a caller
// that wants the string instead of the number.
long peer_value(int column, int p, char *buf, size_t len) {
    memset(buf, 0, len);
    snmp_pon_interface_lookup(column, p - 1, 1, buf, static_cast<int>(len));
    return atol(buf);
}

// Refills all five optics texts for port p, whichever one the caller wants. Readings are used only
// when the driver call succeeds and reports a module present.
void build_optics(int p) {
    pon_sfp_info sfp{};
    if (qel_epon_hw_olt_get(static_cast<uint8_t>(p - 1), OLT_GET_LINK_SFP_INFO, &sfp) == 0 &&
        sfp.present) {
        const pon_ddm_info &d = ddmInfo[p - 1];
        snprintf(tx_text, sizeof tx_text, "%0.2f dBm", d.tx_power / 100.0);
        // A reading of 0 or below -3200 shows as a dash. The scale is hundredths, so -1850 prints
        // as "-18.50 dBm" and -3200 still prints as "-32.00 dBm".
        if (d.rx_power == 0 || d.rx_power < -3200)
            snprintf(rx_text, sizeof rx_text, "-");
        else
            snprintf(rx_text, sizeof rx_text, "%0.2f dBm", d.rx_power / 100.0);
        // Temperature is in tenths, so 453 prints as "45.3 C"; the voltage below is in hundredths,
        // and the bias is printed unscaled.
        snprintf(temp_text, sizeof temp_text, "%0.1f C", d.temperature / 10.0);
        snprintf(volt_text, sizeof volt_text, "%0.2f V", d.voltage / 100.0);
        snprintf(bias_text, sizeof bias_text, "%d mA", d.bias);
        return;
    }
    // Every text is overwritten here, otherwise the readings of a port asked for earlier would be
    // reported for this one.
    for (char *t : {tx_text, rx_text, temp_text, volt_text, bias_text}) snprintf(t, 32, "-");
}

const char kNotInt[] = "write to pon_snmp_write_ponPortInfoTable not ASN_INTEGER\n";
const char kBadLen[] = "write to pon_snmp_write_ponPortInfoTable: bad length\n";

} // namespace

extern "C" {

int pon_snmp_write_ponPortInfoTable(int action, uint8_t *var_val, uint8_t var_val_type,
                                    size_t var_val_len, uint8_t *, oid *name, size_t length,
                                    snmp_variable_entry *vp) {
    // The other phases of a set have nothing to check or undo here.
    if (action != RESERVE1 && action != ACTION) return SNMP_ERR_NOERROR;
    if (!var_val) return SNMP_ERR_WRONGLENGTH;
    uint32_t index[3];
    // The index helper takes the length by pointer, so it gets a copy.
    size_t len = length;
    if (pon_snmp_three_index_get(vp, name, &len, 1, index) != 0 || index[2] > 8)
        return SNMP_ERR_GENERR;
    int c = vp->magic;
    if (c < 6 || c > 29) return SNMP_ERR_NOERROR;
    int32_t v = 0;
    int rc = integer_value(var_val, var_val_type, var_val_len, &v, kNotInt, kBadLen);
    if (rc) return rc;
    int pon = static_cast<int>(index[2]) - 1;
    char buf[64];
    // In RESERVE1 this returns without contacting the peer, so a value that passes its range check
    // changes nothing until ACTION comes round with the same value.
    auto tell = [&](int value) {
        if (action == ACTION) snmp_pon_interface_set(c, pon, action, value, buf, sizeof buf);
        return SNMP_ERR_NOERROR;
    };
    switch (c) {
    case 6:
    case 15:
    case 16:
        if (v != 1 && v != 2) return SNMP_ERR_BADVALUE;
        return tell(v);
    case 11:
        if (v != 1 && v != 2) return SNMP_ERR_BADVALUE;
        // The peer takes 1 and 0 for this column, so the SNMP value 2 is sent as 0.
        return tell(v == 1 ? 1 : 0);
    case 17:
        if (v < 0 || v > 1024) return SNMP_ERR_BADVALUE;
        return tell(v);
    case 9:
        if (v < 1 || v > 3) return SNMP_ERR_BADVALUE;
        printf("set encrypt mode failed\n");
        return SNMP_ERR_WRONGVALUE;
    case 10:
        if (v < 1 || v > 780) return SNMP_ERR_BADVALUE;
        printf("set encrypt time failed\n");
        return SNMP_ERR_WRONGVALUE;
    case 21:
        if (v != 2) return SNMP_ERR_BADVALUE;
        printf("disable encrypt failed\n");
        return SNMP_ERR_WRONGVALUE;
    case 28: return v == 1 || v == 2 ? SNMP_ERR_NOERROR : SNMP_ERR_BADVALUE;
    case 29: return v >= 0 && v <= 5 ? SNMP_ERR_NOERROR : SNMP_ERR_BADVALUE;
    default: return SNMP_ERR_NOERROR;
    }
}

uint8_t *pon_snmp_ponPortInfoTable(snmp_variable_entry *vp, oid *name, size_t *length, int exact,
                                   size_t *var_len, WriteMethod *write_method) {
    uint32_t index[3];
    if (pon_snmp_three_index_get(vp, name, length, exact, index) != 0) return nullptr;
    // Rows are {1, 0, p}: a GETNEXT from before {1, 0, x} starts before port 1.
    uint32_t asked = index[2];
    bool before = index[0] < 1;
    bool inside = index[0] == 1 && index[1] == 0;
    // An exact GET must name {1, 0, p}; only a GETNEXT may start from outside the rows.
    if (exact && !inside) return nullptr;
    if (!exact && !inside) {
        // An index such as {1, 1, 0} or {2, 0, 0} sorts after every row, so the walk of this
        // column ends here.
        if (!before) return nullptr;
        asked = 0;
    }
    int p = port_row(asked, exact);
    if (p == 0) return nullptr;
    // A GETNEXT must return the name of the row it found: from {1, 0, 3} with port 4 next, the
    // name becomes {1, 0, 4}.
    if (!exact) {
        const uint32_t row[3] = {1, 0, static_cast<uint32_t>(p)};
        pon_snmp_three_index_set(vp, name, length, row);
    }
    char buf[128];
    uint8_t mode = 0;
    uint32_t key_time = 0;
    int c = vp->magic;
    // These are the columns that have a case of their own in the write handler. The method is set
    // before the switch because each case returns directly.
    if (c == 6 || (c >= 9 && c <= 11) || (c >= 15 && c <= 17) || c == 21 || c == 28 || c == 29)
        *write_method = pon_snmp_write_ponPortInfoTable;
    switch (c) {
    case 1: return word(1, var_len);
    case 2: return word(0, var_len);
    case 3: return word(p, var_len);
    case 4: return word(1, var_len);
    case 5: {
        uint8_t rec[64] = {};
        // The driver addresses ports as groups of four: port 6 becomes group 1, port 1. A failed
        // read is reported as 2, the same as a link that is not up.
        bool up = olt_port_pon_phy_get(static_cast<uint32_t>((p - 1) / 4),
                                       static_cast<uint32_t>((p - 1) % 4), rec) == 0 &&
                  rec[5] == 1;
        return word(up ? 1 : 2, var_len);
    }
    case 6:
    case 11:
    case 15:
    case 16:
    case 17: return word(static_cast<int32_t>(peer_value(c, p, buf, sizeof buf)), var_len);
    case 7: return word(64, var_len);
    case 8: return word(0, var_len);
    case 9: {
        qel_epon_poncfg_port_encrypt_get(static_cast<uint32_t>(p - 1), &mode, &key_time);
        // The SNMP column numbers modes 1 and 2 the other way round from the stored setting; other
        // values pass through unchanged.
        int m = mode == 1 ? 2 : mode == 2 ? 1 : mode;
        return word(m, var_len);
    }
    case 10:
        qel_epon_poncfg_port_encrypt_get(static_cast<uint32_t>(p - 1), &mode, &key_time);
        return word(static_cast<int32_t>(key_time), var_len);
    case 12:
    case 18: return word(1000000, var_len);
    case 13:
    case 19: return word(0x40000000, var_len);
    case 14:
    // The constant has its top bit set, so it goes out as a negative 32-bit integer.
    case 20: return word(static_cast<int32_t>(0xC00F4240u), var_len);
    case 21:
        qel_epon_poncfg_port_encrypt_get(static_cast<uint32_t>(p - 1), &mode, &key_time);
        return word(mode != 0 ? 1 : 2, var_len);
    // This column is a string, so the parsed number is dropped and the reply text itself is
    // returned.
    case 22: peer_value(22, p, buf, sizeof buf); return text(buf, var_len);
    case 23: build_optics(p); return text(tx_text, var_len);
    case 24: build_optics(p); return text(rx_text, var_len);
    case 25: build_optics(p); return text(temp_text, var_len);
    case 26: build_optics(p); return text(volt_text, var_len);
    case 27: build_optics(p); return text(bias_text, var_len);
    case 28: return word(1, var_len);
    case 29: {
        // The policy getter takes no port, so every row reports the same value.
        autoauth_mode m{};
        qel_epon_onura_autoauth_mode_get(&m);
        return word(m.policy, var_len);
    }
    default: return nullptr;
    }
}

// One slot for each of the 29 columns registered below; a new column needs a larger array as well
// as its row in the list.
snmp_variable_entry ponPortInfoTable_variables[29];
oid ponPortInfoTable_variables_oid[11];
void init_ponPortInfoTable(struct lyr_ctx *lc) {
    constexpr auto I = LYR_ASN_INTEGER;
    constexpr auto S = LYR_ASN_OCTET_STR;
    constexpr auto G = LYR_ASN_GAUGE;
    constexpr uint16_t R = RONLY, W = RWRITE;
    auto f = pon_snmp_ponPortInfoTable;
    register_group(lc, "ponPortInfoTable", ponPortInfoTable_variables,
                   {{I, R, f, {1, 1}},  {G, R, f, {1, 2}},  {I, R, f, {1, 3}},  {I, R, f, {1, 4}},
                    {I, R, f, {1, 5}},  {I, W, f, {1, 6}},  {I, R, f, {1, 7}},  {I, R, f, {1, 8}},
                    {I, W, f, {1, 9}},  {I, W, f, {1, 10}}, {I, W, f, {1, 11}}, {I, R, f, {1, 12}},
                    {I, R, f, {1, 13}}, {I, R, f, {1, 14}}, {I, W, f, {1, 15}}, {I, W, f, {1, 16}},
                    {I, W, f, {1, 17}}, {I, R, f, {1, 18}}, {I, R, f, {1, 19}}, {I, R, f, {1, 20}},
                    {I, W, f, {1, 21}}, {S, R, f, {1, 22}}, {S, R, f, {1, 23}}, {S, R, f, {1, 24}},
                    {S, R, f, {1, 25}}, {S, R, f, {1, 26}}, {S, R, f, {1, 27}}, {I, R, f, {1, 28}},
                    {I, R, f, {1, 29}}},
                   ponPortInfoTable_variables_oid, 3, 1);
}

} // extern "C"
