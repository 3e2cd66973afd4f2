// Bridge and port service: per-port MAC settings, spanning-tree state of the network ports and
// the chip's bridge mode, each changed by read-modify-write of the record that holds it.
#include "sdk/api/ess_internal.h"
#include "sdk/api/sc_api.h"
#include "sdk/api/sc_fields.h"

using namespace ess;

namespace {

// Reads and changes per-port MAC settings, spanning-tree state and the chip's bridge mode. A port
// call checks its arguments, lets mac_read find out which of three MAC record layouts applies,
// touches one or two bytes and hands the whole record back through mac_write. Ports 0 to 3 are PON
// ports; 4 to 7 are network ports whose layout depends on the system configuration. Setters that
// span two chip records write them one after the other and stop at the first error, so an earlier
// write stays in effect. Nothing is cached between calls.
enum mac_kind { MAC_PON, MAC_GE, MAC_XAUI };

// The MAC record of a port; a network port's kind comes from the system configuration.
int mac_read(uint16_t device, uint16_t port, mac_kind *kind, uint8_t *rec) {
    // Does no range check of its own; the public functions run port_bad first. Any port from 4
    // upward is taken as a network port.
    if (port < 4) {
        *kind = MAC_PON;
        return olt_port_pon_mac_get(device, port, rec);
    }
    // Asked again on each call, so a changed network-port type is picked up at once. Any nonzero
    // nni_kind selects XAUI, including the value 2 that ess_bdg_mode_get tells apart from 1.
    uint8_t sys[scf::sys_cfg::size];
    int rc = olt_sys_cfg_get(device, sys);
    if (rc != 0) return rc;
    *kind = sys[scf::sys_cfg::nni_kind] ? MAC_XAUI : MAC_GE;
    return *kind == MAC_XAUI ? olt_port_xaui_mac_get(device, port, rec)
                             : olt_port_ge_mac_get(device, port, rec);
}

// Writes all fields, so the record must be one that mac_read has just filled for the same port; a
// partly filled buffer would overwrite unrelated settings. The kind must come from that same read,
// as it decides the layout.
int mac_write(uint16_t device, uint16_t port, mac_kind kind, const uint8_t *rec) {
    switch (kind) {
    case MAC_PON: return olt_port_pon_mac_set(device, port, kMaskAll, rec);
    case MAC_XAUI: return olt_port_xaui_mac_set(device, port, kMaskAll, rec);
    default: return olt_port_ge_mac_set(device, port, kMaskAll, rec);
    }
}

// Field offsets of the MAC records that differ between GE and XAUI network ports.
int nni_loopback(mac_kind k) {
    // Works for network kinds only: MAC_PON would fall through to the GE offset. Callers make sure
    // of that by refusing ports below 4 or by handling MAC_PON first.
    return int(k == MAC_XAUI ? scf::xaui_mac::loopback : scf::ge_mac::loopback);
}
uint32_t nni_fc(mac_kind k) {
    return k == MAC_XAUI ? scf::xaui_mac::fc1 : scf::ge_mac::fc1;
}
uint32_t nni_enable(mac_kind k) {
    return k == MAC_XAUI ? scf::xaui_mac::enable : scf::ge_mac::enable;
}
// The MTU functions use the PON offset for all three layouts, which is right only as long as this
// holds.
static_assert(scf::pon_mac::mtu == scf::ge_mac::mtu && scf::ge_mac::mtu == scf::xaui_mac::mtu);
// The flow-control functions address the second byte as offset plus one instead of naming it.
static_assert(scf::ge_mac::fc2 == scf::ge_mac::fc1 + 1 &&
              scf::xaui_mac::fc2 == scf::xaui_mac::fc1 + 1);
// Likewise for the receive switch, which the enable functions reach as the byte after enable.
static_assert(scf::ge_mac::rx_enable == scf::ge_mac::enable + 1 &&
              scf::xaui_mac::rx_enable == scf::xaui_mac::enable + 1);

// True means that the port is refused and the message already printed, so the caller just returns.
// Pass 0 as the lower bound to admit PON ports, or 4 to admit network ports alone.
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
        return SDK_LINK_BAD_ARGUMENT;
    }
    if (port_bad("ess_port_mtu_get", port, 0)) return SDK_LINK_BAD_ARGUMENT;
    uint8_t rec[scf::pon_mac::size]; // the largest of the three
    mac_kind k;
    int rc = mac_read(device, port, &k, rec);
    // The output is written only after a good read; on failure the caller's variable keeps its old
    // value.
    if (rc == 0) *mtu = get16(rec, scf::pon_mac::mtu);
    return rc;
}

int ess_port_mtu_set(uint16_t device, uint16_t port, uint16_t mtu) {
    if (port_bad("ess_port_mtu_set", port, 0)) return SDK_LINK_BAD_ARGUMENT;
    // 1518 is the classic maximum Ethernet frame with its check sequence, so a lower limit would
    // drop ordinary traffic.
    if (mtu < 1518 || mtu > 2047) {
        cs_printf("%s()  check mtu failed, mtu = %d, valid range(%d - %d)\n", "ess_port_mtu_set",
                  mtu, 1518, 2047);
        return SDK_LINK_BAD_ARGUMENT;
    }
    uint8_t rec[scf::pon_mac::size]; // the largest of the three
    mac_kind k;
    // The read supplies both the layout and the current values of the other fields, which
    // mac_write sends back unchanged.
    int rc = mac_read(device, port, &k, rec);
    if (rc != 0) return rc;
    put16(rec, scf::pon_mac::mtu, mtu);
    return mac_write(device, port, k, rec);
}

int ess_port_lb_get(uint16_t device, uint16_t port, uint8_t *lb) {
    if (!lb) {
        ESS_ASSERT_FAIL("ess_port_lb_get");
        return SDK_LINK_BAD_ARGUMENT;
    }
    if (port_bad("ess_port_lb_get", port, 4)) return SDK_LINK_BAD_ARGUMENT;
    uint8_t rec[scf::pon_mac::size]; // the largest of the three
    mac_kind k;
    int rc = mac_read(device, port, &k, rec);
    if (rc == 0) *lb = rec[nni_loopback(k)];
    return rc;
}

int ess_port_lb_set(uint16_t device, uint16_t port, uint8_t lb) {
    if (port_bad("ess_port_lb_set", port, 4)) return SDK_LINK_BAD_ARGUMENT;
    uint8_t rec[scf::pon_mac::size]; // the largest of the three
    mac_kind k;
    int rc = mac_read(device, port, &k, rec);
    if (rc != 0) return rc;
    rec[nni_loopback(k)] = lb;
    return mac_write(device, port, k, rec);
}

int ess_port_fc_get(uint16_t device, uint16_t port, uint8_t *fc1, uint8_t *fc2) {
    if (!fc1 || !fc2) {
        ESS_ASSERT_FAIL("ess_port_fc_get");
        return SDK_LINK_BAD_ARGUMENT;
    }
    if (port_bad("ess_port_fc_get", port, 4)) return SDK_LINK_BAD_ARGUMENT;
    uint8_t rec[scf::pon_mac::size]; // the largest of the three
    mac_kind k;
    int rc = mac_read(device, port, &k, rec);
    if (rc != 0) return rc;
    // The offset can be looked up only now, because the kind is known after the read.
    uint32_t at = nni_fc(k);
    *fc1 = rec[at];
    *fc2 = rec[at + 1];
    return 0;
}

int ess_port_fc_set(uint16_t device, uint16_t port, uint8_t fc1, uint8_t fc2) {
    if (port_bad("ess_port_fc_set", port, 4)) return SDK_LINK_BAD_ARGUMENT;
    uint8_t rec[scf::pon_mac::size]; // the largest of the three
    mac_kind k;
    int rc = mac_read(device, port, &k, rec);
    if (rc != 0) return rc;
    uint32_t at = nni_fc(k);
    rec[at] = fc1;
    rec[at + 1] = fc2;
    return mac_write(device, port, k, rec);
}

int ess_port_enable_get(uint16_t device, uint16_t port, uint8_t *enable) {
    if (!enable) {
        ESS_ASSERT_FAIL("ess_port_enable_get");
        return SDK_LINK_BAD_ARGUMENT;
    }
    if (port_bad("ess_port_enable_get", port, 0)) return SDK_LINK_BAD_ARGUMENT;
    uint8_t rec[scf::pon_mac::size]; // the largest of the three
    mac_kind k;
    int rc = mac_read(device, port, &k, rec);
    if (rc != 0) return rc;
    // A PON port passes traffic only with its laser on as well, so both MAC switches and both
    // laser bytes must be on for the result to be 1.
    if (k == MAC_PON) {
        using namespace scf::pon_laser;
        uint8_t laser[scf::pon_laser::size];
        rc = olt_port_pon_laser_get(device, port, laser);
        if (rc != 0) return rc;
        *enable = rec[scf::pon_mac::enable] == 1 && rec[scf::pon_mac::rx_enable] == 1 &&
                  laser[tx] == ON && laser[rx] == ON;
    } else {
        uint32_t at = nni_enable(k);
        *enable = rec[at] == 1 && rec[at + 1] == 1;
    }
    return 0;
}

int ess_port_enable_set(uint16_t device, uint16_t port, uint8_t enable) {
    if (port_bad("ess_port_enable_set", port, 0)) return SDK_LINK_BAD_ARGUMENT;
    if (enable > 1) {
        ESS_FLAG_FAIL("ess_port_enable_set", "enable", enable);
        return SDK_LINK_BAD_ARGUMENT;
    }
    uint8_t rec[scf::pon_mac::size]; // the largest of the three
    mac_kind k;
    int rc = mac_read(device, port, &k, rec);
    if (rc != 0) return rc;
    if (k == MAC_PON) {
        rec[scf::pon_mac::enable] = enable;
        rc = mac_write(device, port, k, rec);
        if (rc != 0) return rc;
        using namespace scf::pon_laser;
        // The laser has a record of its own, changed after the MAC record has been written. If a
        // laser call fails, the error is returned and the MAC switch keeps its new value.
        uint8_t laser[scf::pon_laser::size];
        rc = olt_port_pon_laser_get(device, port, laser);
        if (rc != 0) return rc;
        laser[tx] = laser[rx] = enable ? ON : OFF;
        return olt_port_pon_laser_set(device, port, kMaskAll, laser);
    }
    uint32_t at = nni_enable(k);
    // Network ports have no laser record to follow; the two MAC switches sit side by side and get
    // the same value.
    rec[at] = rec[at + 1] = enable;
    return mac_write(device, port, k, rec);
}

int ess_port_stp_get(uint16_t device, uint16_t port, uint8_t *state) {
    if (!state) {
        ESS_ASSERT_FAIL("ess_port_stp_get");
        return SDK_LINK_BAD_ARGUMENT;
    }
    if (port_bad("ess_port_stp_get", port, 4)) return SDK_LINK_BAD_ARGUMENT;
    // The state is spread over two records: the ingress side holds the number, the egress side a
    // single blocking bit.
    uint8_t in[scf::port_ingress::size], eg[scf::port_egress::size];
    int rc = olt_port_ingress_behavior_get(device, port, in);
    if (rc != 0) return rc;
    rc = olt_port_egress_behavior_get(device, port, eg);
    if (rc != 0) return rc;
    uint8_t s = in[scf::port_ingress::stp_state];
    const uint32_t block = scf::port_egress::stp_block;
    // Accepts states 0 and 1 with egress open, and 2 and 3 with egress blocked. For any other
    // pair, such as state 3 with egress open, the result is still 0 but the output is left
    // untouched.
    if ((s <= 1 && eg[block] == 0) || ((s == 2 || s == 3) && eg[block] == 1)) *state = s;
    return 0;
}

int ess_port_stp_set(uint16_t device, uint16_t port, uint8_t state) {
    if (port_bad("ess_port_stp_set", port, 4)) return SDK_LINK_BAD_ARGUMENT;
    if (state > 3) {
        cs_printf("%s()  check stp state failed, stp = %d, valid range(0 - %d)\n",
                  "ess_port_stp_set", state, 3);
        return SDK_LINK_BAD_ARGUMENT;
    }
    uint8_t in[scf::port_ingress::size], eg[scf::port_egress::size];
    // Both records are read before either is written, so a failed read changes nothing on the
    // chip.
    int rc = olt_port_ingress_behavior_get(device, port, in);
    if (rc != 0) return rc;
    rc = olt_port_egress_behavior_get(device, port, eg);
    if (rc != 0) return rc;
    in[scf::port_ingress::stp_state] = state;
    // States 2 and 3 block egress, 0 and 1 open it: state 1 stores 0 and state 2 stores 1.
    // ess_port_stp_get checks for exactly this pairing.
    eg[scf::port_egress::stp_block] = state >= 2;
    rc = olt_port_ingress_behavior_set(device, port, kMaskAll, in);
    if (rc != 0) return rc;
    return olt_port_egress_behavior_set(device, port, kMaskAll, eg);
}

int ess_bdg_mode_set(uint16_t device, uint8_t mac_move, uint8_t mac_learn, uint32_t age) {
    if (age < 1 || age > 65535) {
        cs_printf("%s()  check age failed, age = %d, valid range(%d - %d)\n", "ess_bdg_mode_set",
                  int(age), 1, 65535);
        return SDK_LINK_BAD_ARGUMENT;
    }
    namespace ff = scf::fdb_cfg;
    uint8_t fdb[ff::size];
    int rc = olt_l2_fdb_cfg_get(device, fdb);
    if (rc != 0) return rc;
    // Without this the age would read back as 0, because ess_bdg_mode_get reports the stored age
    // only while aging is on.
    fdb[ff::aging] = 1;
    // The sense is inverted: mac_learn 1 stores 0 and 0 stores 1. Values above 1 also store 0,
    // which leaves learning on.
    fdb[ff::learn_off] =
        mac_learn <= 1 ? uint8_t(1 - mac_learn) : 0; // the chip keeps "learning off"
    put32(fdb, ff::age, age);
    rc = olt_l2_fdb_cfg_set(device, kMaskAll, fdb);
    if (rc != 0) return rc;
    // Built from zeros instead of being read first, with only mac_move filled in. It is sent last,
    // so a failure here leaves the new learning and age settings in force.
    uint8_t sub[scf::sub_ingress::size] = {};
    sub[scf::sub_ingress::mac_move] = mac_move;
    return olt_sub_ingress_behavior_mset(device, 0, 2047, 0, 1024, sub);
}

int ess_bdg_mode_get(uint16_t device, uint8_t *sys_mode, uint8_t *mac_move, uint8_t *mac_learn,
                     uint32_t *age) {
    if (!sys_mode || !mac_move || !mac_learn || !age) {
        ESS_ASSERT_FAIL("ess_bdg_mode_get");
        return SDK_LINK_BAD_ARGUMENT;
    }
    namespace ff = scf::fdb_cfg;
    uint8_t sys[scf::sys_cfg::size], fdb[ff::size], sub[scf::sub_ingress::size];
    int rc = olt_sys_cfg_get(device, sys);
    if (rc != 0) return rc;
    rc = olt_l2_fdb_cfg_get(device, fdb);
    if (rc != 0) return rc;
    // Entry 0 stands for all the others, as ess_bdg_mode_set gives the same mac_move to the whole
    // range it writes.
    rc = olt_sub_ingress_behavior_get(device, 0, sub);
    if (rc != 0) return rc;
    uint8_t a = sys[scf::sys_cfg::nni_kind], b = sys[scf::sys_cfg::bridge_mode],
            c = sys[scf::sys_cfg::bridge_sub];
    // Folds three fields into one number: 0 to 1 for nni_kind 0, 2 to 4 for kind 1, and for kind 2
    // either 5 to 7 or 8 to 10 depending on bridge_sub. Kind 2 with bridge_sub 3 and bridge_mode 1
    // gives 9. A combination outside the table leaves the output as it was.
    if (a == 0 && b <= 1)
        *sys_mode = b;
    else if (a == 1 && b <= 2)
        *sys_mode = uint8_t(2 + b);
    else if (a == 2 && c <= 1 && b <= 2)
        *sys_mode = uint8_t(5 + b);
    else if (a == 2 && (c == 2 || c == 3) && b <= 2)
        *sys_mode = uint8_t(8 + b);
    *mac_move = sub[scf::sub_ingress::mac_move];
    *mac_learn = fdb[ff::learn_off] <= 1 ? uint8_t(1 - fdb[ff::learn_off]) : 0;
    *age = fdb[ff::aging] == 1 ? get32(fdb, ff::age) : 0;
    return 0;
}

} // extern "C"
