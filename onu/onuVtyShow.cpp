// The show commands of the exec node for an ONU's UNIs: what is stored (the attribute table of
// every Ethernet UNI, the VLAN, policing and multicast tag settings of one UNI) and what the ONU
// reports (port state, learned MAC addresses, CATV state, the VLAN setting it holds).
#include <memory>
#include <vector>

#include "core/eponDevError.h"
#include "core/ponStart.h"
#include "driver/epon_drv_onu_db.h"
#include "oam/olt_oam.h"
#include "onu/onuVtyInternal.h"
#include "onu/onucfg.h"
#include "platform/lyr/lyr_if.h"
#include "pon/onuraVty.h"
#include "profiles/srvProfile.h"

using namespace onuvty;

namespace {

// This text carries no line end; the listing of all port states passes its own copy that has one.
const char kNoEth[] = "No ethernet port configured on this onu.";

// The PON port id and number of the interface the show names; false after the not-found text.

const char *prio_text(uint8_t p, char *buf) {
    // A priority has three bits, so anything above 7 means none and shows as a dash. In that case
    // buf is left untouched, so callers must print the returned pointer, not the buffer. The
    // buffer needs two bytes.
    if (p > 7) return "-";
    buf[0] = static_cast<char>('0' + p);
    buf[1] = 0;
    return buf;
}

// The rows of a VLAN setting; `own` marks them with a star.
void vlan_rows(cli_context *cli, uint8_t mode, const srv_vlan_entry *e, int n, uint8_t pool,
               uint16_t native, bool own) {
    const char *star = own ? "     *" : "";
    if (mode == SRV_VLAN_TRANSPARENT) {
        cli_out(cli, "  Transparent  -     -      -     -      -     -      -%s\r\n", star);
        return;
    }
    // Pool ids are stored from 0 and shown from 1, so a stored 0 prints as VlanPool(1).
    if (mode == SRV_VLAN_POOL) {
        cli_out(cli, "  VlanPool(%-d)  -     -      -     -      -     -      -%s\r\n", pool + 1,
                star);
        return;
    }
    int row = 0;
    char b1[2], b2[2];
    for (int i = 0; i < n; i++) {
        // A user VLAN of 0 marks an unused entry. The UNI's own list may have gaps, which are
        // skipped, while a profile's list ends at the first one. With user VLANs 10, 0, 30 the own
        // setting prints two rows and the profile prints one.
        if (e[i].user_vlan == 0) {
            if (own) continue;
            break;
        }
        // Rows are numbered as they are printed and not by their index in the list, so a skipped
        // entry leaves no hole in the numbering.
        row++;
        // The first row also carries the service type and the native VLAN, which hold for the
        // whole setting. The native word has the priority in its top three bits and the VLAN in
        // the low twelve: 0x6064 prints as VLAN 100, priority 3.
        if (row == 1)
            cli_out(cli, "  %-11s  %d     %-6d %-5d %-4d   ", "Translation", 1, native & 0xfff,
                    native >> 13, e[i].svlan);
        else
            cli_out(cli, "  %-11s  %d     %-6s %-5s %-4d   ", own ? "" : " ", row, " ", " ",
                    e[i].svlan);
        cli_out(cli, "%-3s   %-4d   ", prio_text(e[i].svlan_priority, b1), e[i].user_vlan);
        if (own)
            cli_out(cli, "%-5s *\r\n", prio_text(e[i].user_priority, b2));
        else
            cli_out(cli, "%-3s\r\n", prio_text(e[i].user_priority, b2));
    }
    // With no entry in use one row is still printed, so that the native VLAN and its priority stay
    // visible.
    if (row == 0)
        cli_out(cli, "  %-11s  1     %-6d %-5d -      -     -      -%s\r\n", "Translation",
                native & 0xfff, native >> 13, star);
}

// The ONU's service profile (id, name and settings); false after its error.
bool service_profile(cli_context *cli, uint8_t port, uint8_t onu, onu_auth_profile_ids &ids,
                     char *name, srv_profile_cfg *prof) {
    // The ids are written through a uint16_t pointer, so the layout of onu_auth_profile_ids must
    // match the order in which the facade fills them.
    uint32_t rc =
        qel_epon_onucfg_get_profile_info(kSlot, port, onu, reinterpret_cast<uint16_t *>(&ids));
    // The first call supplies the id used here, so it must have succeeded. The callers hand in a
    // name buffer of 32 bytes.
    if (rc == 0) rc = gax_gpon_srvprofile_get(ids.srv_profile_id, name, nullptr, prof);
    if (rc != 0) {
        cli_out(cli, "ERROR: %s\r\n", text_of(rc));
        return false;
    }
    return true;
}

// Takes the zero-based ONU and UNI and adds one to each; number is already the one to display.
// Callers print this after their reads have succeeded, so an error does not leave a heading
// without a table.
void uni_heading(cli_context *cli, int number, uint8_t onu, uint8_t uni) {
    cli_out(cli, "%s", kShowFrame);
    cli_out(cli, "  Frame/Slot             : %d/%d\r\n", 0, 0);
    cli_out(cli, "  Port                   : %d\r\n", number);
    cli_out(cli, "  ONT ID                 : %d\r\n", onu + 1);
    cli_out(cli, "  Port ID                : %d\r\n", uni + 1);
}

// The getters' answer when the UNI has no setting of its own. The policing and multicast shows
// take it as the cue to use the service profile, not as an error.
constexpr uint32_t kNotSet = 10;
// For this answer the listing of all ports leaves out the row.
constexpr uint32_t kNoSuchPort = 29;

const char *on_off(uint32_t v) {
    return v ? "on" : "off";
}

// The stored block of one Ethernet UNI; false when it cannot be read (rc says why).
bool stored_block(uint8_t port, uint8_t onu, uint32_t uni, onu_eth_port_cfg &cfg, uint32_t &rc) {
    rc = qel_epon_onucfg_eth_cfg_get(kSlot, port, onu, uni, &cfg);
    return rc == 0;
}

// The ONU's configured Ethernet UNI count; false after the code's text or the no-port text.
bool eth_ports(cli_context *cli, uint8_t port, uint8_t onu, const char *none, uint32_t &count) {
    onu_port_cap cap{};
    // On either refusal count keeps the caller's value and the text is already printed, so the
    // callers just return 0.
    if (uint32_t rc = qel_epon_onucfg_onu_config_cap_get(kSlot, port, onu, &cap)) {
        print_rc(cli, rc);
        return false;
    }
    if (cap.eth_num == 0) {
        cli_out(cli, "%s", none);
        return false;
    }
    // The capability may name more ports than the configuration has blocks for. The limit keeps
    // loops over count within ONU_ETH_PORT_NUM.
    count = cap.eth_num < ONU_ETH_PORT_NUM ? cap.eth_num : ONU_ETH_PORT_NUM;
    return true;
}

struct Tag {
    unsigned tpid, pri, vid;
};
Tag tag_of(uint32_t w) {
    // The upper half of the word is the TPID, the lower half the tag: 0x81006064 gives TPID
    // 0x8100, priority 3 and VLAN 100. Bit 12, the CFI, is dropped, and the tables print a fixed 0
    // in its column.
    return {w >> 16, (w >> 13) & 7, w & 0xfff};
}

// The S tag comes first in the parameters as in the printed columns, although the ONU's
// translation list stores the C tag first.
void vlan_remote_pair(cli_context *cli, int row, uint32_t s_tag, uint32_t c_tag) {
    Tag s = tag_of(s_tag), c = tag_of(c_tag);
    cli_out(cli, "  %-5d  0x%04x %-3d  %-3d  %-4d    0x%04x  %-3d  %-3d  %-3d\r\n", row, s.tpid,
            s.pri, 0, s.vid, c.tpid, c.pri, 0, c.vid);
}

// One direction of the policing show: the profile's when the UNI has no setting of its own,
// else the UNI's own (starred). True when its rates, which differ by direction, are to follow.
bool policing_rows(cli_context *cli, const char *dir, bool own, uint8_t enable, uint32_t cir,
                   uint16_t profile) {
    if (!own) {
        // Profile id 0 means that the service profile names no traffic profile, which is shown as
        // unconcern.
        if (profile)
            cli_out(cli, "  %s policing profile    : %d\r\n", dir, profile);
        else
            cli_out(cli, "  %s policing            : unconcern\r\n", dir);
        return false;
    }
    // Enable has three cases: 1 means the UNI has rates of its own, 0 means no policing, and any
    // other value means that cir holds a traffic profile id instead of a rate. So enable 2 with
    // cir 5 prints as profile 5 with a star.
    if (enable == 1) return true;
    if (enable == 0)
        cli_out(cli, "  %s policing            : unconcern *\r\n", dir);
    else
        cli_out(cli, "  %s policing profile    : %d *\r\n", dir, static_cast<int>(cir));
    return false;
}

} // namespace

extern "C" {

int vty_interface_epon_show_ont_eth_port_attr(cli_context *cli, int, char **argv) {
    uint8_t port;
    int number;
    if (!show_port(cli, argv[0], port, number)) return 1;
    uint8_t onu = onu_of(argv[1]);
    uint32_t eth = 0;
    // The refusal is printed inside eth_ports, so the command counts as handled and returns 0,
    // unlike an unknown interface, which returns 1.
    if (!eth_ports(cli, port, onu, kNoEth, eth)) return 0;
    cli_out(cli, "%s", kShowFrame);
    cli_out(cli, "  ONT ONT  Auto-neg Speed  Duplex Port   Flow    Mac\r\n");
    cli_out(cli, "      port          (Mbps)        switch control Limit\r\n");
    cli_out(cli, "%s", kShowFrame);
    // One block on the heap is reused for every UNI.
    auto cfg = std::make_unique<onu_eth_port_cfg>();
    for (uint32_t uni = 0; uni < eth; uni++) {
        // A UNI whose block cannot be read is left out of the table and the loop goes on with the
        // next.
        if (qel_epon_onucfg_eth_cfg_get(kSlot, port, onu, uni, cfg.get()) != 0) continue;
        cli_out(cli, "  %-3d %-4d %s %-3s    %-3s     ", onu + 1, static_cast<int>(uni + 1),
                speed_duplex_val_to_str(cfg->speed_duplex), cfg->admin_off ? "off" : "on",
                cfg->flow_control ? "on" : "off");
        // Two values of the limit have a meaning of their own: 0 is no limit and 255 is no
        // learning. Anything between is the limit itself.
        if (cfg->max_mac == 0)
            cli_out(cli, "%-11s ", "unlimited");
        else if (cfg->max_mac == 255)
            cli_out(cli, "%-11s ", "no-learning");
        else
            cli_out(cli, "%-11d ", cfg->max_mac);
        cli_out(cli, "\r\n");
    }
    cli_out(cli, "%s", kShowFrame);
    return 0;
}

int vty_interface_epon_show_ont_eth_port_vlan(cli_context *cli, int, char **argv) {
    uint8_t port;
    int number;
    if (!show_port(cli, argv[0], port, number)) return 1;
    uint8_t onu = onu_of(argv[1]), uni = uni_of(argv[2]);
    uint32_t eth = 0;
    // The count is not compared with the UNI asked for; the call is here to refuse an ONU without
    // Ethernet ports.
    if (!eth_ports(cli, port, onu, kNoEth, eth)) return 0;
    auto cfg = std::make_unique<onu_eth_port_cfg>();
    if (uint32_t rc = qel_epon_onucfg_eth_cfg_get(kSlot, port, onu, uni, cfg.get()))
        return print_rc(cli, rc);
    // Only modes below 3 can be laid out by vlan_rows. Others are answered with code 1 before
    // anything is printed.
    if (cfg->vlan.mode >= 3) return print_rc(cli, 1);
    // This bit decides the source of the whole table: set, the UNI's own VLAN setting is shown
    // with stars; clear, that of the ONU's service profile.
    bool own = cfg->own_items & PORT_ITEM_VLAN;
    onu_auth_profile_ids ids{};
    char name[32] = {};
    auto prof = std::make_unique<srv_profile_cfg>();
    // The profile is fetched only when it will be shown, so a profile that cannot be read does not
    // stop the display of the UNI's own setting.
    if (!own) {
        uint32_t rc =
            qel_epon_onucfg_get_profile_info(kSlot, port, onu, reinterpret_cast<uint16_t *>(&ids));
        if (rc == 0) rc = gax_gpon_srvprofile_get(ids.srv_profile_id, name, nullptr, prof.get());
        if (rc != 0) {
            cli_out(cli, "ERROR: %s\r\n", text_of(rc));
            return 0;
        }
    }
    uni_heading(cli, number, onu, uni);
    if (!own) {
        cli_out(cli, "%s", kShowFrame);
        cli_out(cli, "  Service Profile ID     : %d\r\n", ids.srv_profile_id);
        cli_out(cli, "  Service Profile name   : %s\r\n", name);
    }
    cli_out(cli, "%s", kShowFrame);
    cli_out(cli, "  Service-type Index N-VLAN N-PRI S-VLAN S-PRI C-VLAN C-PRI\r\n");
    cli_out(cli, "%s", kShowFrame);
    if (own) {
        // The UNI's entries are copied field by field into the profile's entry type, so that
        // vlan_rows can print both sources.
        srv_vlan_entry e[ONU_CFG_VLAN_NUM] = {};
        for (int i = 0; i < ONU_CFG_VLAN_NUM; i++) {
            e[i].svlan = cfg->vlan.entry[i].svlan;
            e[i].svlan_priority = cfg->vlan.entry[i].svlan_priority;
            e[i].user_vlan = cfg->vlan.entry[i].user_vlan;
            e[i].user_priority = cfg->vlan.entry[i].user_priority;
        }
        vlan_rows(cli, cfg->vlan.mode, e, ONU_CFG_VLAN_NUM, cfg->vlan.pool_id, cfg->native_vlan,
                  true);
    } else if (uni < SRV_ETH_PORT_NUM) {
        // This is reached only for a UNI below SRV_ETH_PORT_NUM, the size of the profile's port
        // array. For a higher one the table stays empty between its frames.
        const srv_eth_port &p = prof->eth_port[uni];
        vlan_rows(cli, p.vlan_mode, p.vlan_entry, SRV_VLAN_ENTRY_NUM, p.vlan_pool, p.native_vlan,
                  false);
    }
    cli_out(cli, "%s", kShowFrame);
    return 0;
}

int vty_interface_epon_ont_eth_car_show(cli_context *cli, int, char **argv) {
    uint8_t port;
    int number;
    if (!show_port(cli, argv[0], port, number)) return 1;
    uint8_t onu = onu_of(argv[1]), uni = uni_of(argv[2]);
    port_up_policing_cfg up{};
    port_dn_policing_cfg dn{};
    // Both directions are read before anything is printed. Each may be set or unset on its own, so
    // the two results are kept apart.
    uint32_t urc = qel_epon_ont_port_eth_up_policing_get(kSlot, port, onu, uni, &up);
    if (urc != 0 && urc != kNotSet) return print_rc(cli, urc);
    uint32_t drc = qel_epon_ont_port_eth_dn_policing_get(kSlot, port, onu, uni, &dn);
    if (drc != 0 && drc != kNotSet) return print_rc(cli, drc);
    onu_auth_profile_ids ids{};
    char name[32] = {};
    auto prof = std::make_unique<srv_profile_cfg>();
    // One direction without a setting is enough to need the profile. If both are set, prof stays
    // zeroed and its values are not used, because policing_rows looks at the profile only when own
    // is false.
    if ((urc == kNotSet || drc == kNotSet) &&
        !service_profile(cli, port, onu, ids, name, prof.get()))
        return 0;
    // A UNI beyond the profile's port array gets a null pointer, which the calls below turn into
    // profile id 0 and so into unconcern.
    const srv_eth_port *p = uni < SRV_ETH_PORT_NUM ? &prof->eth_port[uni] : nullptr;
    uni_heading(cli, number, onu, uni);
    cli_out(cli, "%s", kShowFrame);
    // The true result means that this direction has rates of its own, and the caller prints them
    // because upstream has cir, cbs and ebs while downstream has cir and pir.
    if (policing_rows(cli, "UP", urc != kNotSet, up.enable, up.cir,
                      p ? p->up_traffic_profile : 0)) {
        cli_out(cli, "  UP policing cir(kbps)  : %d *\r\n", static_cast<int>(up.cir));
        cli_out(cli, "  UP policing cbs(kbyte) : %d *\r\n", static_cast<int>(up.cbs));
        cli_out(cli, "  UP policing ebs(kbyte) : %d *\r\n", static_cast<int>(up.ebs));
    }
    cli_out(cli, "%s", kShowFrame);
    if (policing_rows(cli, "DN", drc != kNotSet, dn.enable, dn.cir,
                      p ? p->down_traffic_profile : 0)) {
        cli_out(cli, "  DN policing cir(kbps)  : %d *\r\n", static_cast<int>(dn.cir));
        cli_out(cli, "  DN policing pir(kbps)  : %d *\r\n", static_cast<int>(dn.pir));
    }
    cli_out(cli, "%s", kShowFrame);
    return 0;
}

int vty_interface_epon_ont_eth_mc_vlan_show(cli_context *cli, int, char **argv) {
    static const char *const kModes[] = {"tag", "untag", "translation"};
    uint8_t port;
    int number;
    if (!show_port(cli, argv[0], port, number)) return 1;
    uint8_t onu = onu_of(argv[1]), uni = uni_of(argv[2]);
    port_mc_vlan_cfg own{};
    uint32_t rc = qel_epon_onucfg_eth_mc_vlan_get(kSlot, port, onu, uni, &own);
    if (rc != 0 && rc != kNotSet) return print_rc(cli, rc);
    onu_auth_profile_ids ids{};
    char name[32] = {};
    auto prof = std::make_unique<srv_profile_cfg>();
    if (rc == kNotSet && !service_profile(cli, port, onu, ids, name, prof.get())) return 0;
    uint32_t mode = own.mode;
    // Both sources are brought into this one array of multicast VLAN and user VLAN, so the
    // printing below does not need to know where the values came from.
    uint16_t pairs[ONU_CFG_MVLAN_NUM][2] = {};
    if (rc == kNotSet) {
        const srv_eth_port *p = uni < SRV_ETH_PORT_NUM ? &prof->eth_port[uni] : nullptr;
        // A UNI that the profile does not cover shows as mode 0, "tag", with no pairs.
        mode = p ? p->mc_tag_strip : 0;
        // The stored setting and the profile have separate limits for the number of pairs, so the
        // loop stops at the smaller one; slots past it stay zero.
        for (int i = 0; p && i < ONU_CFG_MVLAN_NUM && i < SRV_MC_VLAN_NUM; i++) {
            pairs[i][0] = p->mc_translation[i].mc_vlan;
            pairs[i][1] = p->mc_translation[i].user_vlan;
        }
    } else {
        for (int i = 0; i < ONU_CFG_MVLAN_NUM; i++) {
            pairs[i][0] = own.translation[i].mc_vlan;
            pairs[i][1] = own.translation[i].user_vlan;
        }
    }
    uni_heading(cli, number, onu, uni);
    if (rc == kNotSet) {
        cli_out(cli, "%s", kShowFrame);
        cli_out(cli, "  Service Profile ID     : %d\r\n", ids.srv_profile_id);
        cli_out(cli, "  Service Profile name   : %s\r\n", name);
    }
    cli_out(cli, "%s", kShowFrame);
    // The check keeps the index inside kModes; a mode of 3 or more prints an empty text.
    cli_out(cli, "  Tag strip mode         : %s\r\n", mode < 3 ? kModes[mode] : "");
    if (mode == 2) {
        cli_out(cli, "%s", kShowFrame);
        cli_out(cli, "  %-13s %s\r\n", "Service-vlan", "Customer-vlan");
        cli_out(cli, "%s", kShowFrame);
        // A multicast VLAN of 0 marks an unused slot, which is skipped wherever it stands in the
        // list.
        for (auto &pr : pairs)
            if (pr[0]) cli_out(cli, "  %-13d %d\r\n", pr[0], pr[1]);
    }
    cli_out(cli, "%s", kShowFrame);
    return 0;
}

int vty_interface_epon_show_ont_eth_port_state(cli_context *cli, int, char **argv) {
    uint8_t port;
    int number;
    if (!show_port(cli, argv[0], port, number)) return 1;
    uint8_t onu = onu_of(argv[1]), uni = uni_of(argv[2]);
    // The driver's port information record: the state, then the PHY read.
    auto st = std::make_unique<onu_port_phy_info>();
    // The facade fills the whole record in one call, so the rows down to the downstream rates and
    // the auto-negotiation row show one and the same reading.
    if (uint32_t rc = qel_epon_onucfg_eth_port_state_get(kSlot, port, onu, uni, st.get()))
        return print_rc(cli, rc);
    cli_out(cli, "%s", kShowFrame);
    cli_out(cli, "  Frame/Slot                      : %d/%d\r\n", 0, 0);
    cli_out(cli, "  Port                            : %d\r\n", number);
    cli_out(cli, "  ONT ID                          : %d\r\n", onu + 1);
    cli_out(cli, "  Port ID                         : %d\r\n", uni + 1);
    cli_out(cli, "  ONT Port-type                   : eth\r\n");
    cli_out(cli, "  ONT port switch                 : %s\r\n", on_off(st->phy_admin));
    cli_out(cli, "  ONT port flow control           : %s\r\n", on_off(st->pause));
    cli_out(cli, " \r\n");
    cli_out(cli, "  UP-Policing switch              : %s\r\n", on_off(st->us_op));
    cli_out(cli, "  UP-Policing CIR(kbps)           : %d\r\n", static_cast<int>(st->us_cir));
    cli_out(cli, "  UP-Policing CBS(bytes)          : %d\r\n", static_cast<int>(st->us_cbs));
    cli_out(cli, "  UP-Policing EBS(bytes)          : %d\r\n", static_cast<int>(st->us_ebs));
    cli_out(cli, " \r\n");
    cli_out(cli, "  Ds-policing switch              : %s\r\n", on_off(st->ds_op));
    cli_out(cli, "  Ds-policing CIR(kbps)           : %d\r\n", static_cast<int>(st->ds_cir));
    cli_out(cli, "  Ds-policing PIR(kbps)           : %d\r\n", static_cast<int>(st->ds_pir));
    cli_out(cli, " \r\n");
    // The MAC limit is not taken from the port record but from the stored configuration, which
    // needs a second read.
    auto cfg = std::make_unique<onu_eth_port_cfg>();
    uint32_t rc;
    if (!stored_block(port, onu, uni, *cfg, rc)) return print_rc(cli, rc);
    // Under customer mode 1 the value 255 is an ordinary limit and prints as a number; in other
    // modes it means no learning.
    if (cfg->max_mac == 255 && qel_epon_customer_mode() != 1)
        cli_out(cli, "  ONT port max mac count          : no-learning\r\n");
    else if (cfg->max_mac == 0)
        cli_out(cli, "  ONT port max mac count          : unlimit\r\n");
    else
        cli_out(cli, "  ONT port max mac count          : %d\r\n", cfg->max_mac);
    cli_out(cli, "  ONT port auto-neg               : %s\r\n",
            st->autoneg_admin ? "enable" : "disable");
    cli_out(cli, "%s", kShowFrame);
    return 0;
}

int vty_interface_epon_show_ont_eth_port_state_all(cli_context *cli, int, char **argv) {
    uint8_t port;
    int number;
    if (!show_port(cli, argv[0], port, number)) return 1;
    uint8_t onu = onu_of(argv[1]);
    uint32_t count = 0;
    if (!eth_ports(cli, port, onu, "No ethernet port configured on this onu.\r\n", count)) return 0;
    cli_out(cli, "%s", kShowFrame);
    cli_out(cli, "  Port Type Port-switch Link     Flow-control Auto-neg Max-MAC\r\n");
    cli_out(cli, "%s", kShowFrame);
    // Both records are allocated once and filled anew for each UNI.
    auto st = std::make_unique<onu_port_phy_info>();
    auto cfg = std::make_unique<onu_eth_port_cfg>();
    for (uint32_t uni = 0; uni < count; uni++) {
        int n = static_cast<int>(uni + 1);
        uint32_t rc = qel_epon_onucfg_eth_port_state_get(kSlot, port, onu, uni, st.get());
        // Such a UNI gets no row at all, so the port numbers in the table may have gaps.
        if (rc == kNoSuchPort) continue;
        // Any other failure gives a row of dashes and the loop goes on, so one UNI that does not
        // answer does not hide the others.
        if (rc != 0) {
            cli_out(cli, "  %-4d %-4s %-7s     %-8s      %-7s %-8s %s", n, "eth", "--", "--", "--",
                    "--", "--");
            continue;
        }
        // The line is left open because its last column, the MAC limit, comes from the stored
        // block read next.
        cli_out(cli, "  %-4d %-4s %-7s     %-8s      %-7s %-8s", n, "eth", on_off(st->phy_admin),
                on_off(st->link), on_off(st->pause), st->autoneg_admin ? "enable" : "disable");
        if (!stored_block(port, onu, uni, *cfg, rc))
            cli_out(cli, " --");
        else if (cfg->max_mac == 0)
            cli_out(cli, " unlimit\r\n");
        else if (cfg->max_mac == 255 && qel_epon_customer_mode() == 2)
            cli_out(cli, " no-learning\r\n");
        else
            cli_out(cli, " %-7d\r\n", cfg->max_mac);
    }
    cli_out(cli, "%s", kShowFrame);
    return 0;
}

int vty_interface_epon_show_ont_eth_port_mac(cli_context *cli, int, char **argv) {
    uint8_t port;
    int number;
    if (!show_port(cli, argv[0], port, number)) return 1;
    uint8_t onu = onu_of(argv[1]), uni = uni_of(argv[2]);
    // u8 count, a byte, then 16-byte entries with the MAC address at 4-9; the count is a byte,
    // so the record holds every entry it can name.
    std::vector<uint8_t> rec(ONU_MAC_TABLE_LEN);
    if (uint32_t rc = qel_epon_onucfg_learned_mac_get(kSlot, port, onu, uni, rec.data()))
        return print_rc(cli, rc);
    // The count is one byte, so at most 255 entries follow.
    uint32_t count = rec[0];
    if (count == 0) {
        cli_out(cli, "There is not any MAC address record!");
        return 0;
    }
    cli_out(cli, "%s", kShowFrame);
    cli_out(cli, "  Index  MAC\r\n");
    cli_out(cli, "%s", kShowFrame);
    for (uint32_t i = 0; i < count; i++) {
        // Skips the two header bytes, the entries before this one and the four bytes ahead of the
        // address: entry 1 has its address at 2 + 16 + 4 = 22. With 255 entries the last byte read
        // is at 4075, and the buffer must be longer than that.
        const uint8_t *m = rec.data() + 2 + 16 * i + 4;
        cli_out(cli, "  %-5d  %02X:%02X:%02X:%02X:%02X:%02X\r\n", static_cast<int>(i + 1), m[0],
                m[1], m[2], m[3], m[4], m[5]);
    }
    cli_out(cli, "%s", kShowFrame);
    return 0;
}

int vty_interface_epon_show_ont_catv_port_state(cli_context *cli, int, char **argv) {
    uint8_t port;
    int number;
    if (!show_port(cli, argv[0], port, number)) return 1;
    uint8_t onu = onu_of(argv[1]), uni = uni_of(argv[2]);
    uint8_t st[2] = {}; // the off flag, the received-power class
    if (uint32_t rc = qel_epon_onucfg_catv_op_state_get(kSlot, port, onu, uni, st))
        return print_rc(cli, rc);
    cli_out(cli, "%s", kShowFrame);
    cli_out(cli, "  Port  Type  Operational-State  Rx-Power\r\n");
    cli_out(cli, "%s", kShowFrame);
    // The flag is inverted: nonzero means that the port is off. The power class is then left out
    // and a dash is shown.
    if (st[0]) {
        cli_out(cli, "  %-4d  CATV  Off                -\r\n", uni + 1);
    } else {
        // The class numbers do not run on: 0, 1 and 2 are followed by 7, and every value not
        // listed falls into the top range.
        const char *power = st[1] == 0   ? "P0<=-9dBm"
                            : st[1] == 1 ? "-9dBm<=P0<-6dBm"
                            : st[1] == 2 ? "-6dBm<=P0<-3dBm"
                            : st[1] == 7 ? "-3dBm<=P0<0dBm"
                                         : "P0>=0dBm";
        cli_out(cli, "  %-4d  CATV  On                 %s\r\n", uni + 1, power);
    }
    cli_out(cli, "%s", kShowFrame);
    return 0;
}

int vty_interface_epon_show_ont_eth_port_vlan_remote(cli_context *cli, int, char **argv) {
    static const char *const kTypes[] = {"Transparent", "Tag", "Translation", "Aggregation",
                                         "Trunk"};
    uint8_t port;
    int number;
    if (!show_port(cli, argv[0], port, number)) return 1;
    uint8_t onu = onu_of(argv[1]), uni = uni_of(argv[2]);
    uint32_t eth = 0;
    if (!eth_ports(cli, port, onu, kNoEth, eth)) return 0;
    onu_vlan_remote r{};
    if (uint32_t rc = qel_epon_onucfg_eth_port_vlan_remote_get(kSlot, port, onu, uni, &r))
        return print_rc(cli, rc);
    // The modes 13 to 17 are the indices 0 to 4 of kTypes. The check comes first because the table
    // is indexed with mode - 13; mode 15, for example, gives index 2, Translation.
    if (r.mode < 13 || r.mode > 17) return print_rc(cli, 1);
    uni_heading(cli, number, onu, uni);
    cli_out(cli, "%s", kShowFrame);
    cli_out(cli, "  VLAN type              : %s\r\n", kTypes[r.mode - 13]);
    // Mode 13, Transparent, is shown without a default tag.
    if (r.mode != 13) {
        Tag d = tag_of(r.default_tag);
        cli_out(cli, "  Default VLAN TPID      : 0x%04x\r\n", d.tpid);
        cli_out(cli, "  Default VLAN PRI       : %d\r\n", d.pri);
        cli_out(cli, "  Default VLAN CFI       : %d\r\n", 0);
        cli_out(cli, "  Default VLAN VID       : %d\r\n", d.vid);
    }
    // The lists end where the record does, whatever count the ONU reported.
    if (r.mode == 15 || r.mode == 16) {
        cli_out(cli, "%s", kShowFrame);
        cli_out(cli, "  Index  S-VLAN                   C-VLAN");
        cli_out(cli, "         TPID   PRI  CFI  VID     TPID    PRI  CFI  VID\r\n");
        cli_out(cli, "%s", kShowFrame);
        int row = 0;
        if (r.mode == 15) {
            // Each pair takes two words, the C tag first and then the S tag, so pair 1 has its C
            // tag in word 2 and its S tag in word 3. Testing the higher index keeps both words
            // inside the record.
            for (uint32_t i = 0; i < r.count && 2 * i + 1 < ONU_VLAN_REMOTE_WORDS; i++)
                vlan_remote_pair(cli, ++row, r.entry[2 * i + 1], r.entry[2 * i]);
        } else {
            constexpr uint32_t kGroup = 10; // number of C tags, S tag, eight C tags
            // A group is read only if all ten of its words fit in the record, whether or not its C
            // tag slots are in use.
            for (uint32_t g = 0; g < r.count && (g + 1) * kGroup <= ONU_VLAN_REMOTE_WORDS; g++) {
                const uint32_t *grp = r.entry + g * kGroup;
                // The group's own count is also limited to the eight slots it has. Each C tag is
                // paired with the group's one S tag, and row runs on across groups: groups of 3
                // and 2 C tags give rows 1 to 5.
                for (uint32_t c = 0; c < grp[0] && c < 8; c++)
                    vlan_remote_pair(cli, ++row, grp[1], grp[2 + c]);
            }
        }
    } else if (r.mode == 17) {
        cli_out(cli, "%s", kShowFrame);
        cli_out(cli, "  Index  TPID   PRI  CFI  VID\r\n");
        cli_out(cli, "%s", kShowFrame);
        // A trunk list has one tag word per VLAN, so here the index is compared directly with the
        // record's size in words.
        for (uint32_t i = 0; i < r.count && i < ONU_VLAN_REMOTE_WORDS; i++) {
            Tag t = tag_of(r.entry[i]);
            cli_out(cli, "  %-5d  0x%04x %-3d  %-3d  %-4d\r\n", static_cast<int>(i + 1), t.tpid,
                    t.pri, 0, t.vid);
        }
    }
    cli_out(cli, "%s", kShowFrame);
    return 0;
}

} // extern "C"
