// The descriptor table of the OAM variables and the one exchange every variable builder runs.
#include <cstring>

#include "oam/oam_var.h"
#include "oam/olt_oam_internal.h"

static constexpr uint8_t W_VAR = OAM_WIDTH_VAR;

// Rows in the order of oam_var_id; the builder name is the one the row serves.
#define ROW(id, name, op, oui, br, leaf, inst, w, enc, tx, ans)                                    \
    { id, name, op, oui, br, leaf, inst, w, enc, tx, ans }

constexpr oam_var_desc oam_var_table[VAR_COUNT] = {
    // ONU and UNI port settings (sets)
    ROW(VAR_LASER_CONTROL_V3, "qel_epon_onu_laser_control_set_v3", OAM_OP_SET, OUI_CTC, 0xC7,
        0x00A1, INST_NONE, 12, ENC_BYTES, 3, 0),
    ROW(VAR_LASER_CONTROL, "qel_epon_onu_laser_control_set", OAM_OP_SET, OUI_CTC, 0xC7, 0x00A1,
        INST_NONE, 14, ENC_BYTES, 3, 0),
    ROW(VAR_ETH_MC_TAGSTRIP, "qel_epon_onu_eth_mc_tagstrip", OAM_OP_SET, OUI_CTC, 0xC7, 0x0042,
        INST_PORT, W_VAR, ENC_BYTES, 3, 1),
    ROW(VAR_ETH_DISABLE_LOOP_DETECT, "qel_epon_onu_disable_loop_detect", OAM_OP_SET, OUI_CTC, 0xC7,
        0x0018, INST_PORT, 4, ENC_NUM, 3, 1),
    ROW(VAR_ETH_LOOP_DETECT, "qel_epon_onu_loop_detect", OAM_OP_SET, OUI_CTC, 0xC7, 0x0017,
        INST_PORT, 4, ENC_NUM, 3, 1),
    ROW(VAR_ETH_DS_POLICING, "qel_epon_onu_eth_ds_policing", OAM_OP_SET, OUI_CTC, 0xC7, 0x0016,
        INST_PORT, W_VAR, ENC_BYTES, 3, 1),
    ROW(VAR_ETH_UP_POLICING, "qel_epon_onu_eth_up_policing", OAM_OP_SET, OUI_CTC, 0xC7, 0x0013,
        INST_PORT, W_VAR, ENC_BYTES, 3, 1),
    ROW(VAR_ETH_NSCRTV_LEARNED_MAC_CLEAR, "qel_epon_onu_eth_nscrtv_learned_mac_clear", OAM_OP_SET,
        OUI_NSCRTV, 0xC7, 0x2002, INST_NONE, 2, ENC_BYTES, 1, 1),
    ROW(VAR_ETH_STORM_CTRL, "qel_epon_onu_eth_storm_ctrl_config", OAM_OP_SET, OUI_GAX, 0xC7, 0x0013,
        INST_PORT, 5, ENC_BYTES, 1, 1),
    ROW(VAR_ETH_NSCRTV_MAX_MAC_COUNT, "qel_epon_onu_nscrtv_eth_max_mac_count", OAM_OP_SET,
        OUI_NSCRTV, 0xC7, 0x2003, INST_NONE, 2, ENC_BYTES, 1, 1),
    ROW(VAR_ETH_MAX_MAC_COUNT, "qel_epon_onu_eth_max_mac_count", OAM_OP_SET, OUI_CTC, 0xC7, 0x001C,
        INST_PORT, 1, ENC_NUM, 3, 1),
    ROW(VAR_ETH_SPEED_DUPLEX, "qel_epon_onu_eth_speed_duplex", OAM_OP_SET, OUI_GAX, 0xC7, 0x0104,
        INST_PORT, 1, ENC_NUM, 1, 1),
    ROW(VAR_ETH_NEG_RESTART, "qel_epon_onu_eth_neg_restart_set", OAM_OP_SET, OUI_CTC, 0x09, 0x000B,
        INST_PORT, 0, ENC_NONE, 3, 1),
    ROW(VAR_ETH_NEG_ADMIN, "qel_epon_onu_eth_neg_admin", OAM_OP_SET, OUI_CTC, 0x09, 0x000C,
        INST_PORT, 4, ENC_NUM, 3, 1),
    ROW(VAR_ETH_OP_STATE, "qel_epon_onu_eth_op_state_config", OAM_OP_SET, OUI_CTC, 0x09, 0x0005,
        INST_PORT, 4, ENC_NUM, 3, 1),
    ROW(VAR_ETH_MAXGRP, "qel_epon_onu_eth_maxgrp_set", OAM_OP_SET, OUI_CTC, 0xC7, 0x0045, INST_PORT,
        1, ENC_NUM, 3, 1),
    ROW(VAR_ETH_FLOW_CTRL, "qel_epon_onu_eth_flow_ctrl", OAM_OP_SET, OUI_CTC, 0xC7, 0x0012,
        INST_PORT, 1, ENC_NUM, 3, 1),
    ROW(VAR_CATV_ADMIN, "qel_epon_onu_catv_admin", OAM_OP_SET, OUI_GAX, 0xC7, 0x0101, INST_NONE, 1,
        ENC_NUM, 1, 1),
    ROW(VAR_CTC_FEC, "qel_epon_onu_ctc_fec", OAM_OP_SET, OUI_CTC, 0x07, 0x013A, INST_NONE, 4,
        ENC_NUM, 3, 1),
    ROW(VAR_PORT_ISOLATE, "qel_epon_onu_port_isolate", OAM_OP_SET, OUI_GAX, 0xC7, 0x0102, INST_NONE,
        1, ENC_NUM, 1, 1),
    ROW(VAR_NSCRTV_PORT_ISOLATE, "qel_epon_onu_nscrtv_port_isolate", OAM_OP_SET, OUI_NSCRTV, 0xC7,
        0x2001, INST_NONE, 1, ENC_NUM, 1, 1),
    ROW(VAR_MC_FAST_LEAVE, "qel_epon_onu_ctc_mc_fast_leave", OAM_OP_SET, OUI_CTC, 0xC9, 0x0048,
        INST_NONE, 4, ENC_NUM, 3, 1),
    ROW(VAR_MC_MODE, "qel_epon_onu_ctc_mc_mode", OAM_OP_SET, OUI_CTC, 0xC7, 0x0043, INST_NONE, 1,
        ENC_NUM, 3, 1),
    ROW(VAR_SNMP_CONFIG, "qel_epon_onu_ctc_snmp_config", OAM_OP_SET, OUI_CTC, 0xC7, 0x000A,
        INST_NONE, 105, ENC_BYTES, 1, 1),
    ROW(VAR_MAC_AGING, "qel_epon_onu_ctc_mac_aging", OAM_OP_SET, OUI_CTC, 0xC7, 0x00A4, INST_NONE,
        4, ENC_NUM, 3, 1),
    ROW(VAR_IPCONFIG, "qel_epon_onu_ctc_ipconfig", OAM_OP_SET, OUI_CTC, 0xC7, 0x0009, INST_NONE, 17,
        ENC_BYTES, 3, 1),
    ROW(VAR_RESET, "qel_epon_onu_ctc_reset", OAM_OP_SET, OUI_CTC, 0xC9, 0x0001, INST_NONE, 0,
        ENC_NONE, 3, 0),
    // alarm switches and thresholds: CTC containers (width of the request container) and the
    // bulk format (no container)
    ROW(VAR_ALARM_STATE_GET, "qel_epon_onu_port_alarm_config_get_v21_all", OAM_OP_GET, OUI_CTC,
        0xC7, 0x0081, INST_PORT_OR_PON, 2, ENC_BUILT, 3, 1),
    ROW(VAR_ALARM_STATE_SET, "qel_epon_onu_ctc_alarm_config", OAM_OP_SET, OUI_CTC, 0xC7, 0x0081,
        INST_PORT_OR_PON, 6, ENC_BUILT, 3, 1),
    ROW(VAR_ALARM_THRESHOLD_GET, "qel_epon_onu_port_alarm_threshold_get_v21_all", OAM_OP_GET,
        OUI_CTC, 0xC7, 0x0082, INST_PORT_OR_PON, 2, ENC_BUILT, 3, 1),
    ROW(VAR_ALARM_THRESHOLD_SET, "qel_epon_onu_alarm_threshold_set", OAM_OP_SET, OUI_CTC, 0xC7,
        0x0082, INST_PORT_OR_PON, 10, ENC_BUILT, 3, 1),
    ROW(VAR_BULK_ALARM_STATE_GET, "qel_epon_onu_port_alarm_config_get_v3_all", OAM_OP_BULK, OUI_CTC,
        0, 0, INST_NONE, 0, ENC_BUILT, 3, 1),
    ROW(VAR_BULK_ALARM_STATE_SET, "qel_epon_onu_ctc_alarm_config_v3", OAM_OP_BULK, OUI_CTC, 0, 0,
        INST_NONE, 0, ENC_BUILT, 3, 1),
    ROW(VAR_BULK_ALARM_THRESHOLD_GET, "qel_epon_onu_port_alarm_threshold_get_v3_all", OAM_OP_BULK,
        OUI_CTC, 0, 0, INST_NONE, 0, ENC_BUILT, 3, 1),
    ROW(VAR_BULK_ALARM_THRESHOLD_SET, "qel_epon_onu_ctc_alarm_threshold_set_v3", OAM_OP_BULK,
        OUI_CTC, 0, 0, INST_NONE, 0, ENC_BUILT, 3, 1),
    // status and statistics
    ROW(VAR_MAC_TABLE_NORMAL, "qel_epon_onu_port_mac_table_get_by_normal", OAM_OP_GET, OUI_GAX,
        0xC7, 0x0103, INST_PORT, 0, ENC_NONE, 1, 1),
    ROW(VAR_MAC_TABLE_BODA, "qel_epon_onu_port_mac_table_get_by_boda", OAM_OP_GET, OUI_BODA, 0xC7,
        0x0001, INST_NONE, 15, ENC_BUILT, 1, 1),
    ROW(VAR_MAC_TABLE_PELUNA, "qel_epon_onu_port_mac_table_get_by_peluna", OAM_OP_GET, OUI_CTC,
        0xC7, 0x000C, INST_PORT, 0, ENC_NONE, 1, 1),
    ROW(VAR_CATV_ADMIN_GET, "qel_epon_onu_catv_admin_get", OAM_OP_GET, OUI_GAX, 0xC7, 0x0101,
        INST_NONE, 0, ENC_NONE, 1, 1),
    ROW(VAR_MC_CTRL_GET, "qel_epon_onu_mc_ctrl_get", OAM_OP_GET, OUI_CTC, 0xC7, 0x0044, INST_NONE,
        1, ENC_NUM, 3, 1),
    ROW(VAR_SNMP_CONFIG_GET, "ctc_epon_onu_snmp_config_get", OAM_OP_GET, OUI_CTC, 0xC7, 0x000A,
        INST_NONE, 0, ENC_NONE, 3, 1),
    ROW(VAR_IPCONFIG_GET, "ctc_epon_onu_ipconfig_get", OAM_OP_GET, OUI_CTC, 0xC7, 0x0009, INST_NONE,
        0, ENC_NONE, 3, 1),
    ROW(VAR_MC_MODE_GET, "ctc_epon_onu_mc_mode_get", OAM_OP_GET, OUI_CTC, 0xC7, 0x0043, INST_NONE,
        0, ENC_NONE, 3, 1),
    ROW(VAR_OPM_DIAG, "ctc_epon_onu_opm_diag_get", OAM_OP_GET, OUI_CTC, 0xC7, 0x0005, INST_NONE, 0,
        ENC_NONE, 3, 1),
    ROW(VAR_PM_STATUS_GET, "qel_epon_onu_ctc_pm_status_get", OAM_OP_GET, OUI_CTC, 0xC7, 0x00B1,
        INST_PORT_OR_PON, 0, ENC_BUILT, 3, 1),
    ROW(VAR_PM_CURRENT_GET, "qel_epon_onu_ctc_pm_data_get", OAM_OP_GET, OUI_CTC, 0xC7, 0x00B2,
        INST_PORT_OR_PON, 0, ENC_BUILT, 3, 1),
    ROW(VAR_PM_HISTORY_GET, "qel_epon_onu_ctc_pm_data_get", OAM_OP_GET, OUI_CTC, 0xC7, 0x00B3,
        INST_PORT_OR_PON, 0, ENC_BUILT, 3, 1),
    ROW(VAR_PM_CURRENT_RESET, "qel_epon_onu_ctc_pm_reset", OAM_OP_SET, OUI_CTC, 0xC7, 0x00B2,
        INST_PORT_OR_PON, 0x80, ENC_BUILT, 3, 1),
    ROW(VAR_PM_HISTORY_RESET, "qel_epon_onu_ctc_pm_reset", OAM_OP_SET, OUI_CTC, 0xC7, 0x00B3,
        INST_PORT_OR_PON, 0x80, ENC_BUILT, 3, 1),
    ROW(VAR_PM_PERIOD_SET, "qel_epon_onu_ctc_pm_period_set", OAM_OP_SET, OUI_CTC, 0xC7, 0x00B1,
        INST_PORT_OR_PON, 6, ENC_BUILT, 3, 1),
    ROW(VAR_PHY_INFO, "qel_epon_onu_phy_info_ctc_get", OAM_OP_GET, OUI_CTC, 0x07, 0x0025, INST_PORT,
        0, ENC_BUILT, 3, 1),
    ROW(VAR_PORT_INFO, "qel_epon_onu_port_info_ctc_get", OAM_OP_GET, OUI_CTC, 0xC7, 0x0011,
        INST_PORT, 0, ENC_BUILT, 3, 1),
    ROW(VAR_MC_CTRL_SET, "qel_epon_onu_mc_ctrl_set", OAM_OP_SET, OUI_CTC, 0xC7, 0x0044, INST_NONE,
        W_VAR, ENC_BUILT, 3, 1),
    // port VLAN, SLA and DBA
    ROW(VAR_PORT_VLAN_GET, "qel_epon_onu_port_vlan_ctc_get", OAM_OP_GET, OUI_CTC, 0xC7, 0x0021,
        INST_PORT, 0, ENC_NONE, 3, 1),
    ROW(VAR_PORT_VLAN_SET, "qel_epon_onu_port_vlan_set", OAM_OP_SET, OUI_CTC, 0xC7, 0x0021,
        INST_PORT, W_VAR, ENC_BUILT, 3, 1),
    ROW(VAR_PORT_MC_VLAN_SET, "qel_epon_onu_port_mc_vlan_set", OAM_OP_SET, OUI_CTC, 0xC7, 0x0041,
        INST_PORT, W_VAR, ENC_BUILT, 3, 1),
    ROW(VAR_SLA_SET, "qel_epon_onu_ctc_sla_set", OAM_OP_SET, OUI_CTC, 0xC7, 0x0006, INST_NONE,
        W_VAR, ENC_BUILT, 3, 1),
    ROW(VAR_DBA_GET, "qel_epon_onu_ctc_dba_get", OAM_OP_DBA, OUI_CTC, 0, 0, INST_NONE, 0, ENC_BUILT,
        3, 1),
    ROW(VAR_DBA_SET, "qel_epon_onu_ctc_dba_set", OAM_OP_DBA, OUI_CTC, 0, 0, INST_NONE, 0, ENC_BUILT,
        3, 1),
};
#undef ROW

static constexpr bool rows_in_order() {
    for (size_t i = 0; i < VAR_COUNT; i++)
        if (oam_var_table[i].id != i || oam_var_table[i].max_tx == 0) return false;
    return true;
}
static_assert(rows_in_order(), "one row per variable, in the order of oam_var_id");

// The other maker's OUI of the fallback MAC-table query.
static const uint8_t oam_oui_boda[3] = {0x00, 0xE0, 0x0F};

const oam_var_desc *oam_var_find(const char *builder) {
    for (const oam_var_desc &d : oam_var_table)
        if (d.builder && strcmp(d.builder, builder) == 0) return &d;
    return nullptr;
}

void oam_writer::bytes(const void *p, uint32_t n) {
    if (n && room(n)) {
        memcpy(f + len, p, n);
        len += n;
    }
}

void oam_writer::zeros(uint32_t n) {
    if (room(n)) {
        memset(f + len, 0, n);
        len += n;
    }
}

void oam_writer::container(uint8_t branch, uint16_t leaf, int width) {
    u8(branch);
    u16(leaf);
    if (width < 0) return;
    if (width > OAM_WIDTH_MAX) {
        ok = false;
        return;
    }
    u8((uint8_t)width);
}

uint32_t oam_writer::open(uint8_t branch, uint16_t leaf) {
    container(branch, leaf, 0);
    return len - 1;
}

void oam_writer::close(uint32_t width_at) {
    if (!ok) return;
    uint32_t w = len - width_at - 1;
    if (w > OAM_WIDTH_MAX) {
        ok = false;
        return;
    }
    f[width_at] = (uint8_t)w;
}

static const uint8_t *oui_bytes(oam_oui_kind k) {
    switch (k) {
    case OUI_NSCRTV: return oam_oui_nscrtv;
    case OUI_GAX: return oam_oui_gax;
    case OUI_GAX_2: return oam_oui_gax_2;
    case OUI_BODA: return oam_oui_boda;
    default: return oam_oui_ctc;
    }
}

int32_t oam_var_exchange(uint32_t dev, uint32_t pon, uint32_t llid, oam_var_id id,
                         const oam_var_call &c) {
    if (id >= VAR_COUNT || dev >= g_drv_dim.llid_dev_num || pon >= g_drv_dim.llid_dev_pon_num ||
        llid >= g_drv_dim.pon_llid_num)
        return -1;
    const oam_var_desc &d = oam_var_table[id];
    if (qel_pon_drv_onu_db_llid_info_tbl_check_ctc_ver((uint8_t)dev, (uint8_t)pon, (uint8_t)llid) ==
        0xFF) {
        zlog_err(ponm, "the onu cannot support ctc.\r\n");
        return -1;
    }
    uint32_t unit = LLID_2_PHY_UNIT(dev, pon, llid);
    if (qel_olt_oam_req_lock(unit) != 0) return -1;
    oam_tx_entry *e =
        gax_oam_msg_create_and_init_header(unit, 0xFE, d.opcode, d.branch, d.leaf, d.max_tx);
    if (!e) {
        qel_olt_oam_req_unlock(unit);
        return -1;
    }
    uint8_t *f = e->msg.frame;
    qel_epon_build_org_spec_ctc_oam_header(dev, pon, d.opcode, f);
    memcpy(f + 18, oui_bytes(d.oui), 3);
    oam_writer w{f, 22};
    oam_inst_kind ik = d.inst == INST_PORT_OR_PON ? c.inst_kind : d.inst;
    if (ik == INST_PORT) {
        w.container(0x37, 0x0001, 4);
        w.u8(0x01);
        w.u8(0x00);
        w.u16((uint16_t)c.inst);
    } else if (ik == INST_PON) {
        w.container(0x37, 0x0004, 4);
        w.u32(c.inst);
    }
    uint32_t var = w.len;
    if (c.body) {
        c.body(w);
    } else if (d.enc == ENC_NONE) {
        w.container(d.branch, d.leaf);
    } else if (d.enc == ENC_NUM) {
        w.container(d.branch, d.leaf, d.width);
        for (int i = d.width - 1; i >= 0; i--) w.u8((uint8_t)(i < 4 ? c.value_num >> (8 * i) : 0));
    } else {
        uint32_t n = d.width == OAM_WIDTH_VAR ? c.value_len : d.width;
        w.container(d.branch, d.leaf, (int)n);
        // A value shorter than its width is padded with zeros, never with stale bytes.
        uint32_t have = c.value && c.value_len < n ? c.value_len : (c.value ? n : 0);
        w.bytes(c.value, have);
        w.zeros(n - have);
    }
    if (!w.ok || w.len <= var) {
        OAM_LLID_DEBUG(unit, "%s refused before sending: value or frame too long",
                       d.builder ? d.builder : "oam variable");
        qel_olt_oam_free_tx_entry(e);
        qel_olt_oam_req_unlock(unit);
        return OAM_VAR_REFUSED;
    }
    e->msg.len = w.len;
    bool awaited = c.awaited >= 0 ? c.awaited != 0 : d.answer != 0;
    if (!awaited) e->ar = 0;
    uint32_t st = qel_olt_oam_me_info_operate(unit, e);
    int32_t rc = (int32_t)st;
    if (st == 0 && awaited) {
        const ONU_OAM_CLASS *u = olt_oam.units[unit];
        oam_answer a{u->rx, u->rx_len < OAM_FRAME_MAX ? u->rx_len : (uint32_t)OAM_FRAME_MAX, var};
        // The variable's container follows the answer's own instance container, as the receive
        // path keyed it, whether or not the ONU echoed ours.
        if ((d.opcode == OAM_OP_GET || d.opcode == OAM_OP_SET) && a.has(22, 4))
            a.var = a.rx[22] == 0x36 || a.rx[22] == 0x37 ? 26u + a.rx[25] : 22u;
        if (c.decode) {
            rc = c.decode(a);
        } else if (d.opcode == OAM_OP_SET) {
            int v = a.width();
            rc = v < 0 ? -1 : v == 0x80 ? 0 : v;
        } else {
            rc = a.refused() ? 1 : 0;
        }
    }
    qel_olt_oam_req_unlock(unit);
    return rc;
}

void oam_var_mask_secrets(uint8_t *f, uint32_t n) {
    if (n < 26 || f[17] != 0xFE || (f[21] != OAM_OP_SET && f[21] != 0x02)) return;
    uint32_t v = f[22] == 0x37 ? 30 : 22;
    if (v + 4 > n || f[v] != 0xC7 || f[v + 1] != 0x00 || f[v + 2] != 0x0A) return;
    // Value: version, trap host, two ports, security name (9), read and write community (41-104).
    for (uint32_t i = v + 4 + 41; i < v + 4 + 105 && i < n; i++) f[i] = 0;
}

int32_t oam_var_set_num(uint32_t dev, uint32_t pon, uint32_t llid, oam_var_id id, uint32_t port,
                        uint32_t value) {
    oam_var_call c;
    c.inst_kind = INST_PORT;
    c.inst = port;
    c.value_num = value;
    return oam_var_exchange(dev, pon, llid, id, c);
}

int32_t oam_var_set_bytes(uint32_t dev, uint32_t pon, uint32_t llid, oam_var_id id, uint32_t port,
                          const uint8_t *value, uint32_t len) {
    oam_var_call c;
    c.inst_kind = INST_PORT;
    c.inst = port;
    c.value = value;
    c.value_len = len;
    return oam_var_exchange(dev, pon, llid, id, c);
}
