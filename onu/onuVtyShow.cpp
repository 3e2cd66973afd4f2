// The show commands of the exec node that print what is stored for an ONU's UNIs: the attribute
// table of every Ethernet UNI and the VLAN setting of one UNI.
#include <memory>

#include "core/eponDevError.h"
#include "driver/epon_drv_onu_db.h"
#include "onu/onuVtyInternal.h"
#include "onu/onucfg.h"
#include "platform/lyr/lyr_if.h"
#include "pon/onuraVty.h"
#include "profiles/srvProfile.h"

using namespace onuvty;

namespace {

const char kFrame[] = "==================================================================\r\n";
const char kNoEth[] = "No ethernet port configured on this onu.";

const char *text_of(uint32_t rc) {
    return gax_gpon_errorcode_print(static_cast<app_return_code>(rc));
}

// The PON port id and number of the interface the show names; false after the not-found text.
bool lookup(cli_context *cli, const char *name, uint8_t &port, int &number) {
    interface *ifp = cli->vr ? if_lookup_by_name(cli->vr->ifm, name) : nullptr;
    if (!ifp) {
        cli_out(cli, "%% Can't find interface %s\n", name);
        return false;
    }
    port = static_cast<uint8_t>(ifp->ifindex - 5003);
    number = ifp->ifindex - 5002;
    return true;
}

const char *prio_text(uint8_t p, char *buf) {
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
    if (mode == SRV_VLAN_POOL) {
        cli_out(cli, "  VlanPool(%-d)  -     -      -     -      -     -      -%s\r\n", pool + 1,
                star);
        return;
    }
    int row = 0;
    char b1[2], b2[2];
    for (int i = 0; i < n; i++) {
        if (e[i].user_vlan == 0) {
            if (own) continue;
            break;
        }
        row++;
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
    if (row == 0)
        cli_out(cli, "  %-11s  1     %-6d %-5d -      -     -      -%s\r\n", "Translation",
                native & 0xfff, native >> 13, star);
}

// The ONU's service profile (id, name and settings); false after its error.
bool service_profile(cli_context *cli, uint8_t port, uint8_t onu, onu_auth_profile_ids &ids,
                     char *name, srv_profile_cfg *prof) {
    uint32_t rc =
        qel_epon_onucfg_get_profile_info(kSlot, port, onu, reinterpret_cast<uint16_t *>(&ids));
    if (rc == 0) rc = gax_gpon_srvprofile_get(ids.srv_profile_id, name, nullptr, prof);
    if (rc != 0) {
        cli_out(cli, "ERROR: %s\r\n", text_of(rc));
        return false;
    }
    return true;
}

void uni_heading(cli_context *cli, int number, uint8_t onu, uint8_t uni) {
    cli_out(cli, "%s", kFrame);
    cli_out(cli, "  Frame/Slot             : %d/%d\r\n", 0, 0);
    cli_out(cli, "  Port                   : %d\r\n", number);
    cli_out(cli, "  ONT ID                 : %d\r\n", onu + 1);
    cli_out(cli, "  Port ID                : %d\r\n", uni + 1);
}

constexpr uint32_t kNotSet = 10;

} // namespace

extern "C" {

int vty_interface_epon_show_ont_eth_port_attr(cli_context *cli, int, char **argv) {
    uint8_t port;
    int number;
    if (!lookup(cli, argv[0], port, number)) return 1;
    uint8_t onu = onu_of(argv[1]);
    onu_port_cap cap{};
    if (uint32_t rc = qel_epon_onucfg_onu_config_cap_get(kSlot, port, onu, &cap))
        return print_rc(cli, rc);
    if (cap.eth_num == 0) {
        cli_out(cli, "%s", kNoEth);
        return 0;
    }
    cli_out(cli, "%s", kFrame);
    cli_out(cli, "  ONT ONT  Auto-neg Speed  Duplex Port   Flow    Mac\r\n");
    cli_out(cli, "      port          (Mbps)        switch control Limit\r\n");
    cli_out(cli, "%s", kFrame);
    auto cfg = std::make_unique<onu_eth_port_cfg>();
    for (uint32_t uni = 0; uni < cap.eth_num && uni < ONU_ETH_PORT_NUM; uni++) {
        if (qel_epon_onucfg_eth_cfg_get(kSlot, port, onu, uni, cfg.get()) != 0) continue;
        cli_out(cli, "  %-3d %-4d %s %-3s    %-3s     ", onu + 1, static_cast<int>(uni + 1),
                speed_duplex_val_to_str(cfg->speed_duplex), cfg->admin_off ? "off" : "on",
                cfg->flow_control ? "on" : "off");
        if (cfg->max_mac == 0)
            cli_out(cli, "%-11s ", "unlimited");
        else if (cfg->max_mac == 255)
            cli_out(cli, "%-11s ", "no-learning");
        else
            cli_out(cli, "%-11d ", cfg->max_mac);
        cli_out(cli, "\r\n");
    }
    cli_out(cli, "%s", kFrame);
    return 0;
}

int vty_interface_epon_show_ont_eth_port_vlan(cli_context *cli, int, char **argv) {
    uint8_t port;
    int number;
    if (!lookup(cli, argv[0], port, number)) return 1;
    uint8_t onu = onu_of(argv[1]), uni = uni_of(argv[2]);
    onu_port_cap cap{};
    if (uint32_t rc = qel_epon_onucfg_onu_config_cap_get(kSlot, port, onu, &cap))
        return print_rc(cli, rc);
    if (cap.eth_num == 0) {
        cli_out(cli, "%s", kNoEth);
        return 0;
    }
    auto cfg = std::make_unique<onu_eth_port_cfg>();
    if (uint32_t rc = qel_epon_onucfg_eth_cfg_get(kSlot, port, onu, uni, cfg.get()))
        return print_rc(cli, rc);
    if (cfg->vlan.mode >= 3) return print_rc(cli, 1);
    bool own = cfg->own_items & PORT_ITEM_VLAN;
    onu_auth_profile_ids ids{};
    char name[32] = {};
    auto prof = std::make_unique<srv_profile_cfg>();
    if (!own) {
        uint32_t rc =
            qel_epon_onucfg_get_profile_info(kSlot, port, onu, reinterpret_cast<uint16_t *>(&ids));
        if (rc == 0) rc = gax_gpon_srvprofile_get(ids.srv_profile_id, name, nullptr, prof.get());
        if (rc != 0) {
            cli_out(cli, "ERROR: %s\r\n", text_of(rc));
            return 0;
        }
    }
    cli_out(cli, "%s", kFrame);
    cli_out(cli, "  Frame/Slot             : %d/%d\r\n", 0, 0);
    cli_out(cli, "  Port                   : %d\r\n", number);
    cli_out(cli, "  ONT ID                 : %d\r\n", onu + 1);
    cli_out(cli, "  Port ID                : %d\r\n", uni + 1);
    if (!own) {
        cli_out(cli, "%s", kFrame);
        cli_out(cli, "  Service Profile ID     : %d\r\n", ids.srv_profile_id);
        cli_out(cli, "  Service Profile name   : %s\r\n", name);
    }
    cli_out(cli, "%s", kFrame);
    cli_out(cli, "  Service-type Index N-VLAN N-PRI S-VLAN S-PRI C-VLAN C-PRI\r\n");
    cli_out(cli, "%s", kFrame);
    if (own) {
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
        const srv_eth_port &p = prof->eth_port[uni];
        vlan_rows(cli, p.vlan_mode, p.vlan_entry, SRV_VLAN_ENTRY_NUM, p.vlan_pool, p.native_vlan,
                  false);
    }
    cli_out(cli, "%s", kFrame);
    return 0;
}

int vty_interface_epon_ont_eth_car_show(cli_context *cli, int, char **argv) {
    uint8_t port;
    int number;
    if (!lookup(cli, argv[0], port, number)) return 1;
    uint8_t onu = onu_of(argv[1]), uni = uni_of(argv[2]);
    port_up_policing_cfg up{};
    port_dn_policing_cfg dn{};
    uint32_t urc = qel_epon_ont_port_eth_up_policing_get(kSlot, port, onu, uni, &up);
    if (urc != 0 && urc != kNotSet) return print_rc(cli, urc);
    uint32_t drc = qel_epon_ont_port_eth_dn_policing_get(kSlot, port, onu, uni, &dn);
    if (drc != 0 && drc != kNotSet) return print_rc(cli, drc);
    onu_auth_profile_ids ids{};
    char name[32] = {};
    auto prof = std::make_unique<srv_profile_cfg>();
    if ((urc == kNotSet || drc == kNotSet) &&
        !service_profile(cli, port, onu, ids, name, prof.get()))
        return 0;
    const srv_eth_port *p = uni < SRV_ETH_PORT_NUM ? &prof->eth_port[uni] : nullptr;
    uni_heading(cli, number, onu, uni);
    cli_out(cli, "%s", kFrame);
    if (urc == kNotSet) {
        uint16_t id = p ? p->up_traffic_profile : 0;
        if (id)
            cli_out(cli, "  UP policing profile    : %d\r\n", id);
        else
            cli_out(cli, "  UP policing            : unconcern\r\n");
    } else if (up.enable == 0) {
        cli_out(cli, "  UP policing            : unconcern *\r\n");
    } else if (up.enable == 1) {
        cli_out(cli, "  UP policing cir(kbps)  : %d *\r\n", static_cast<int>(up.cir));
        cli_out(cli, "  UP policing cbs(kbyte) : %d *\r\n", static_cast<int>(up.cbs));
        cli_out(cli, "  UP policing ebs(kbyte) : %d *\r\n", static_cast<int>(up.ebs));
    } else {
        cli_out(cli, "  UP policing profile    : %d *\r\n", static_cast<int>(up.cir));
    }
    cli_out(cli, "%s", kFrame);
    if (drc == kNotSet) {
        uint16_t id = p ? p->down_traffic_profile : 0;
        if (id)
            cli_out(cli, "  DN policing profile    : %d\r\n", id);
        else
            cli_out(cli, "  DN policing            : unconcern\r\n");
    } else if (dn.enable == 0) {
        cli_out(cli, "  DN policing            : unconcern *\r\n");
    } else if (dn.enable == 1) {
        cli_out(cli, "  DN policing cir(kbps)  : %d *\r\n", static_cast<int>(dn.cir));
        cli_out(cli, "  DN policing pir(kbps)  : %d *\r\n", static_cast<int>(dn.pir));
    } else {
        cli_out(cli, "  DN policing profile    : %d *\r\n", static_cast<int>(dn.cir));
    }
    cli_out(cli, "%s", kFrame);
    return 0;
}

int vty_interface_epon_ont_eth_mc_vlan_show(cli_context *cli, int, char **argv) {
    static const char *const kModes[] = {"tag", "untag", "translation"};
    uint8_t port;
    int number;
    if (!lookup(cli, argv[0], port, number)) return 1;
    uint8_t onu = onu_of(argv[1]), uni = uni_of(argv[2]);
    port_mc_vlan_cfg own{};
    uint32_t rc = qel_epon_onucfg_eth_mc_vlan_get(kSlot, port, onu, uni, &own);
    if (rc != 0 && rc != kNotSet) return print_rc(cli, rc);
    onu_auth_profile_ids ids{};
    char name[32] = {};
    auto prof = std::make_unique<srv_profile_cfg>();
    if (rc == kNotSet && !service_profile(cli, port, onu, ids, name, prof.get())) return 0;
    uint32_t mode = own.mode;
    uint16_t pairs[ONU_CFG_MVLAN_NUM][2] = {};
    if (rc == kNotSet) {
        const srv_eth_port *p = uni < SRV_ETH_PORT_NUM ? &prof->eth_port[uni] : nullptr;
        mode = p ? p->mc_tag_strip : 0;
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
        cli_out(cli, "%s", kFrame);
        cli_out(cli, "  Service Profile ID     : %d\r\n", ids.srv_profile_id);
        cli_out(cli, "  Service Profile name   : %s\r\n", name);
    }
    cli_out(cli, "%s", kFrame);
    cli_out(cli, "  Tag strip mode         : %s\r\n", mode < 3 ? kModes[mode] : "");
    if (mode == 2) {
        cli_out(cli, "%s", kFrame);
        cli_out(cli, "  %-13s %s\r\n", "Service-vlan", "Customer-vlan");
        cli_out(cli, "%s", kFrame);
        for (auto &pr : pairs)
            if (pr[0]) cli_out(cli, "  %-13d %d\r\n", pr[0], pr[1]);
    }
    cli_out(cli, "%s", kFrame);
    return 0;
}

} // extern "C"
