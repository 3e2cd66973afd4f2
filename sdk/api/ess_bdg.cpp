// Bridge and port service: per-port MAC settings, spanning-tree state of the network ports and
// the chip's bridge mode, each changed by read-modify-write of the record that holds it.
#include "sdk/api/ess_internal.h"
#include "sdk/api/sc_api.h"

using namespace ess;

namespace {

enum mac_kind { MAC_PON, MAC_GE, MAC_XAUI };

// The MAC record of a port; a network port's kind comes from the system configuration.
int mac_read(uint16_t device, uint16_t port, mac_kind *kind, uint8_t *rec) {
    if (port < 4) {
        *kind = MAC_PON;
        return olt_port_pon_mac_get(device, port, rec);
    }
    uint8_t sys[12];
    int rc = olt_sys_cfg_get(device, sys);
    if (rc != 0) return rc;
    *kind = sys[2] ? MAC_XAUI : MAC_GE;
    return *kind == MAC_XAUI ? olt_port_xaui_mac_get(device, port, rec)
                             : olt_port_ge_mac_get(device, port, rec);
}

int mac_write(uint16_t device, uint16_t port, mac_kind kind, const uint8_t *rec) {
    switch (kind) {
    case MAC_PON: return olt_port_pon_mac_set(device, port, kMaskAll, rec);
    case MAC_XAUI: return olt_port_xaui_mac_set(device, port, kMaskAll, rec);
    default: return olt_port_ge_mac_set(device, port, kMaskAll, rec);
    }
}

bool port_bad(const char *fn, uint16_t port, uint16_t lo) {
    if (port >= lo && port <= 7) return false;
    ESS_RANGE_FAIL(fn, "port", port, lo, 7);
    return true;
}

} // namespace

extern "C" {

int ess_port_mtu_get(uint16_t device, uint16_t port, uint16_t *mtu) {
    if (!mtu) {
        ESS_ASSERT_FAIL("ess_port_mtu_get");
        return 2;
    }
    if (port_bad("ess_port_mtu_get", port, 0)) return 2;
    uint8_t rec[36];
    mac_kind k;
    int rc = mac_read(device, port, &k, rec);
    if (rc == 0) *mtu = get16(rec, 0);
    return rc;
}

int ess_port_mtu_set(uint16_t device, uint16_t port, uint16_t mtu) {
    if (port_bad("ess_port_mtu_set", port, 0)) return 2;
    if (mtu < 1518 || mtu > 2047) {
        cs_printf("%s()  check mtu failed, mtu = %d, valid range(%d - %d)\n", "ess_port_mtu_set",
                  mtu, 1518, 2047);
        return 2;
    }
    uint8_t rec[36];
    mac_kind k;
    int rc = mac_read(device, port, &k, rec);
    if (rc != 0) return rc;
    put16(rec, 0, mtu);
    return mac_write(device, port, k, rec);
}

int ess_port_lb_get(uint16_t device, uint16_t port, uint8_t *lb) {
    if (!lb) {
        ESS_ASSERT_FAIL("ess_port_lb_get");
        return 2;
    }
    if (port_bad("ess_port_lb_get", port, 4)) return 2;
    uint8_t rec[36];
    mac_kind k;
    int rc = mac_read(device, port, &k, rec);
    if (rc == 0) *lb = rec[k == MAC_XAUI ? 25 : 20];
    return rc;
}

int ess_port_lb_set(uint16_t device, uint16_t port, uint8_t lb) {
    if (port_bad("ess_port_lb_set", port, 4)) return 2;
    uint8_t rec[36];
    mac_kind k;
    int rc = mac_read(device, port, &k, rec);
    if (rc != 0) return rc;
    rec[k == MAC_XAUI ? 25 : 20] = lb;
    return mac_write(device, port, k, rec);
}

int ess_port_fc_get(uint16_t device, uint16_t port, uint8_t *fc1, uint8_t *fc2) {
    if (!fc1 || !fc2) {
        ESS_ASSERT_FAIL("ess_port_fc_get");
        return 2;
    }
    if (port_bad("ess_port_fc_get", port, 4)) return 2;
    uint8_t rec[36];
    mac_kind k;
    int rc = mac_read(device, port, &k, rec);
    if (rc != 0) return rc;
    uint32_t at = k == MAC_XAUI ? 20 : 18;
    *fc1 = rec[at];
    *fc2 = rec[at + 1];
    return 0;
}

int ess_port_fc_set(uint16_t device, uint16_t port, uint8_t fc1, uint8_t fc2) {
    if (port_bad("ess_port_fc_set", port, 4)) return 2;
    uint8_t rec[36];
    mac_kind k;
    int rc = mac_read(device, port, &k, rec);
    if (rc != 0) return rc;
    uint32_t at = k == MAC_XAUI ? 20 : 18;
    rec[at] = fc1;
    rec[at + 1] = fc2;
    return mac_write(device, port, k, rec);
}

int ess_port_enable_get(uint16_t device, uint16_t port, uint8_t *enable) {
    if (!enable) {
        ESS_ASSERT_FAIL("ess_port_enable_get");
        return 2;
    }
    if (port_bad("ess_port_enable_get", port, 0)) return 2;
    uint8_t rec[36];
    mac_kind k;
    int rc = mac_read(device, port, &k, rec);
    if (rc != 0) return rc;
    if (k == MAC_PON) {
        uint8_t laser[4];
        rc = olt_port_pon_laser_get(device, port, laser);
        if (rc != 0) return rc;
        *enable = rec[20] == 1 && rec[21] == 1 && laser[0] == 3 && laser[1] == 3;
    } else {
        uint32_t at = k == MAC_XAUI ? 10 : 9;
        *enable = rec[at] == 1 && rec[at + 1] == 1;
    }
    return 0;
}

int ess_port_enable_set(uint16_t device, uint16_t port, uint8_t enable) {
    if (port_bad("ess_port_enable_set", port, 0)) return 2;
    if (enable > 1) {
        ESS_FLAG_FAIL("ess_port_enable_set", "enable", enable);
        return 2;
    }
    uint8_t rec[36];
    mac_kind k;
    int rc = mac_read(device, port, &k, rec);
    if (rc != 0) return rc;
    if (k == MAC_PON) {
        rec[20] = enable;
        rc = mac_write(device, port, k, rec);
        if (rc != 0) return rc;
        uint8_t laser[4];
        rc = olt_port_pon_laser_get(device, port, laser);
        if (rc != 0) return rc;
        laser[0] = laser[1] = enable ? 3 : 2;
        return olt_port_pon_laser_set(device, port, kMaskAll, laser);
    }
    uint32_t at = k == MAC_XAUI ? 10 : 9;
    rec[at] = rec[at + 1] = enable;
    return mac_write(device, port, k, rec);
}

int ess_port_stp_get(uint16_t device, uint16_t port, uint8_t *state) {
    if (!state) {
        ESS_ASSERT_FAIL("ess_port_stp_get");
        return 2;
    }
    if (port_bad("ess_port_stp_get", port, 4)) return 2;
    uint8_t in[54], eg[8];
    int rc = olt_port_ingress_behavior_get(device, port, in);
    if (rc != 0) return rc;
    rc = olt_port_egress_behavior_get(device, port, eg);
    if (rc != 0) return rc;
    uint8_t s = in[34];
    if ((s <= 1 && eg[5] == 0) || ((s == 2 || s == 3) && eg[5] == 1)) *state = s;
    return 0;
}

int ess_port_stp_set(uint16_t device, uint16_t port, uint8_t state) {
    if (port_bad("ess_port_stp_set", port, 4)) return 2;
    if (state > 3) {
        cs_printf("%s()  check stp state failed, stp = %d, valid range(0 - %d)\n",
                  "ess_port_stp_set", state, 3);
        return 2;
    }
    uint8_t in[54], eg[8];
    int rc = olt_port_ingress_behavior_get(device, port, in);
    if (rc != 0) return rc;
    rc = olt_port_egress_behavior_get(device, port, eg);
    if (rc != 0) return rc;
    in[34] = state;
    eg[5] = state >= 2;
    rc = olt_port_ingress_behavior_set(device, port, kMaskAll, in);
    if (rc != 0) return rc;
    return olt_port_egress_behavior_set(device, port, kMaskAll, eg);
}

int ess_bdg_mode_set(uint16_t device, uint8_t mac_move, uint8_t mac_learn, uint32_t age) {
    if (age < 1 || age > 65535) {
        cs_printf("%s()  check age failed, age = %d, valid range(%d - %d)\n", "ess_bdg_mode_set",
                  int(age), 1, 65535);
        return 2;
    }
    uint8_t fdb[44];
    int rc = olt_l2_fdb_cfg_get(device, fdb);
    if (rc != 0) return rc;
    fdb[1] = 1;
    fdb[2] = mac_learn <= 1 ? uint8_t(1 - mac_learn) : 0; // the chip keeps "learning off"
    put32(fdb, 16, age);
    rc = olt_l2_fdb_cfg_set(device, kMaskAll, fdb);
    if (rc != 0) return rc;
    uint8_t sub[52] = {};
    sub[19] = mac_move;
    return olt_sub_ingress_behavior_mset(device, 0, 2047, 0, 1024, sub);
}

int ess_bdg_mode_get(uint16_t device, uint8_t *sys_mode, uint8_t *mac_move, uint8_t *mac_learn,
                     uint32_t *age) {
    if (!sys_mode || !mac_move || !mac_learn || !age) {
        ESS_ASSERT_FAIL("ess_bdg_mode_get");
        return 2;
    }
    uint8_t sys[12], fdb[44], sub[52];
    int rc = olt_sys_cfg_get(device, sys);
    if (rc != 0) return rc;
    rc = olt_l2_fdb_cfg_get(device, fdb);
    if (rc != 0) return rc;
    rc = olt_sub_ingress_behavior_get(device, 0, sub);
    if (rc != 0) return rc;
    uint8_t a = sys[2], b = sys[0], c = sys[5];
    if (a == 0 && b <= 1)
        *sys_mode = b;
    else if (a == 1 && b <= 2)
        *sys_mode = uint8_t(2 + b);
    else if (a == 2 && c <= 1 && b <= 2)
        *sys_mode = uint8_t(5 + b);
    else if (a == 2 && (c == 2 || c == 3) && b <= 2)
        *sys_mode = uint8_t(8 + b);
    *mac_move = sub[19];
    *mac_learn = fdb[2] <= 1 ? uint8_t(1 - fdb[2]) : 0;
    *age = fdb[1] == 1 ? get32(fdb, 16) : 0;
    return 0;
}

} // extern "C"
