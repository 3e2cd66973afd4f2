// "show ont info IFNAME <1-64>": everything held about one ONU, its own settings marked with a
// star beside what its line, service and SLA profiles give it, and the items the driver gave up
// pushing to it.
#include <cstring>
#include <memory>
#include <new>
#include <string>

#include "core/eponDevError.h"
#include "onu/onuVtyInfo.h"
#include "onu/onuText.h"
#include "onu/onuVtyInternal.h"
#include "onu/onucfg.h"
#include "platform/lyr/lyr_sys.h"
#include "pon/onura.h"
#include "pon/onuraVty.h"
#include "profiles/lineProfile.h"
#include "profiles/slaProfile.h"
#include "profiles/srvProfile.h"

using namespace onuinfo;
using onutext::enable_word;
using onutext::Ip;
using onuvty::text_of;

namespace {

// Secrets are never shown; the mask does not tell their length either.
const char kMask[] = "******";
// Passed to text_of like a driver result, so that a failed allocation is reported in the same way
// as a failed read.
constexpr uint32_t kNoMemory = 3;

// Used for the ONU's own setting and for the profile's, which share this coding. Values other than
// 1 and 2 read as "disable".
const char *shutdown_word(uint8_t v) {
    return v == 1 ? "enable" : v == 2 ? "no-recovery" : "disable";
}

// Prints the part of the record that comes from the authorisation data alone, so it needs no
// profile. The match state is handed in because working it out takes the port id, which this block
// does not get.
void onu_block(cli_context *cli, const char *ifname, const onu_auth_info &info, const char *match) {
    const bool online = info.online == 1;
    cli_out(cli, "%s", kRuleL);
    cli_out(cli, "  Port                 : %s\r\n", ifname);
    cli_out(cli, "  ONT-ID               : %d\r\n", info.onu_id + 1);
    cli_out(cli, "  Control flag         : %s\r\n", control_flag(info.deactivated));
    cli_out(cli, "  Run state            : %s\r\n", run_state(online));
    cli_out(cli, "  Config state         : %s\r\n", config_state(online, info.proc_state));
    cli_out(cli, "  Match state          : %s\r\n", match);
    // 0xFF stands for no LLID assigned and is shown as a dash.
    if (info.llid != 0xFF)
        cli_out(cli, "  LLID                 : %d\r\n", info.llid);
    else
        cli_out(cli, "  LLID                 : -\r\n");
    // A distance of 0 is taken as not measured, so an ONU is never shown at 0m.
    if (info.distance)
        cli_out(cli, "  ONT distance         : %dm\r\n", int(info.distance));
    else
        cli_out(cli, "  ONT distance         : -\r\n");
    // Indexed by time_mode, so the order of the words must follow the numbers of the modes. The
    // test against 3 below must grow with the table.
    static const char *const kMode[] = {"always", "once-aging", "once-no-aging"};
    cli_out(cli, "  Discovery mode       : %s\r\n",
            info.time_mode < 3 ? kMode[info.time_mode] : "unknown");
    // Only an ONU that is to be discovered once within a time limit, and has not been up yet, has
    // time left to show. Once last_online is set the line is left out.
    if (info.time_mode == ONURA_TIME_ONCE_AGING && info.last_online == 0) {
        const uint32_t now = lyr_uptime_s();
        // Both are unsigned, so a passed expiry must be caught before subtracting. Expiry 500 at
        // uptime 380 gives 120s; at uptime 600 it gives 0s and not a wrapped number.
        cli_out(cli, "  Discovery remain     : %ds\r\n",
                info.expiry > now ? int(info.expiry - now) : 0);
    }
    // Indexed by key_type and so bound to the order of the key type numbers. An unknown type
    // leaves the text empty.
    static const char *const kAuth[] = {"mac-auth", "loid-auth", "loid-password-auth"};
    cli_out(cli, "  Auth mode            : %s\r\n", info.key_type < 3 ? kAuth[info.key_type] : "");
    const uint8_t *m = info.mac;
    // The same rule as mac_cell in the lists: an offline ONU known by its LOID has no MAC line.
    if (online || info.key_type == ONURA_KEY_MAC)
        cli_out(cli, "  MAC                  : %02X%02X.%02X%02X.%02X%02X\r\n", m[0], m[1], m[2],
                m[3], m[4], m[5]);
    // The precision keeps the print within 24 characters, so a LOID that fills its field needs no
    // closing zero. The description below is bounded at 64 in the same way.
    if (info.key_type == ONURA_KEY_LOID || info.key_type == ONURA_KEY_LOID_PWD)
        cli_out(cli, "  Loid                 : %.24s\r\n", info.loid);
    if (info.key_type == ONURA_KEY_LOID_PWD) cli_out(cli, "  Password             : %s\r\n", kMask);
    cli_out(cli, "  Last up time         : %s\r\n", time_text(info.last_online).c_str());
    cli_out(cli, "  Last down time       : %s\r\n", time_text(info.last_offline).c_str());
    cli_out(cli, "  Description          : %.64s\r\n", info.description);
    cli_out(cli, "  Last dying gasp time : %s\r\n", time_text(info.last_dying_gasp).c_str());
    cli_out(cli, "  Last down cause      : %s\r\n", reason_word(info.last_offline_reason));
    cli_out(cli, "%s", kRuleL);
}

// Prints the four queue sets from plain arrays, so it need not know whether they came from the ONU
// or from the profile. masks must hold 4 entries and thresholds 4 rows of 8.
void queue_rows(cli_context *cli, const uint8_t *masks, const uint16_t (*thresholds)[8]) {
    cli_out(cli, "%s", kRuleL);
    cli_out(cli, "  Queue-set-index    Q1    Q2    Q3    Q4    Q5    Q6    Q7    Q8\r\n");
    cli_out(cli, "%s", kRuleL);
    for (int s = 0; s < 4; s++) {
        // A set with no queue selected has no thresholds in force, so its stored numbers are not
        // shown.
        if (masks[s] == 0) {
            cli_out(cli, "  %-15d    -     -     -     -     -     -     -     -\r\n", s + 1);
            continue;
        }
        cli_out(cli, "  %-15d    \r\n", s + 1);
        for (int q = 0; q < 8; q++) {
            // Bit q stands for queue q + 1: mask 0x05 prints the thresholds of Q1 and Q3 and
            // dashes for the rest. Both kinds of cell are 6 characters wide, which keeps the
            // columns in step.
            if (masks[s] & (1u << q))
                cli_out(cli, "%-5d ", thresholds[s][q]);
            else
                cli_out(cli, "-     ");
        }
        cli_out(cli, "\r\n");
    }
}

// Shows the line settings in force. For each item a bit in own_items tells whether the ONU has its
// own value, printed with a star, or takes the one of its line profile, printed without.
void line_block(cli_context *cli, const onu_cfg_record &c) {
    char name[64] = {};
    line_profile_cfg lp{};
    uint32_t rc = gax_gpon_lineprofile_get(c.line_profile_id, name, nullptr, &lp);
    // Without the profile the values in force can't be told, so the block ends here, own items
    // included. The caller does not learn of it and goes on with the service block.
    if (rc != 0) {
        cli_out(cli, "ERROR: %s\r\n", text_of(rc));
        return;
    }
    const uint32_t own = c.own_items;
    cli_out(cli, "  Line profile ID      : %d\r\n", c.line_profile_id);
    // The precision bounds the print to the buffer, whether or not the getter closed the name with
    // a zero. The service and SLA names are printed the same way.
    cli_out(cli, "  Line profile name    : %.*s\r\n", int(sizeof name), name);
    cli_out(cli, "%s", kRuleL);
    if (own & ONU_ITEM_FEC)
        cli_out(cli, "  FEC switch           : %s *\r\n", enable_word(c.fec));
    else
        cli_out(cli, "  FEC switch           : %s\r\n", enable_word(lp.fec));
    if (own & ONU_ITEM_ENCRYPT)
        cli_out(cli, "  Encrypt              : %s *\r\n", enable_word(c.encrypt));
    else
        cli_out(cli, "  Encrypt              : %s\r\n", enable_word(lp.encrypt));
    // Own bandwidths replace the DBA profile as a whole, so the record shows either the three
    // figures or the profile id, never both.
    if (own & ONU_ITEM_DBA) {
        cli_out(cli, "  Fix bandwidth        : %d(kbps) *\r\n", int(c.dba.fix));
        cli_out(cli, "  Assure bandwidth     : %d(kbps) *\r\n", int(c.dba.assure));
        cli_out(cli, "  Max bandwidth        : %d(kbps) *\r\n", int(c.dba.max));
    } else {
        cli_out(cli, "  DBA profile id       : %d\r\n", lp.dba_profile_id);
    }
    // Id 0 means that the profile names no traffic profile.
    if (lp.traffic_profile_id)
        cli_out(cli, "  Traffic CAR ID       : %d\r\n", lp.traffic_profile_id);
    else
        cli_out(cli, "  Traffic CAR ID       : --\r\n");
    // There is no unstarred form of this line: the downstream limit is shown only when the ONU has
    // its own.
    if (own & ONU_ITEM_DN_BW) cli_out(cli, "  Max ds-bandwidth     : %d(kbps) *\r\n", int(c.dn_bw));
    uint8_t masks[4];
    uint16_t thresholds[4][8];
    // One bit covers all four sets, so they come from one source together; a mix of own and
    // profile sets can't occur.
    const bool own_sets = own & ONU_ITEM_DBA_THRESHOLD;
    // Copies the chosen source into local arrays because the ONU's record and the profile hold
    // their sets in different structs, while queue_rows serves both.
    for (int s = 0; s < 4; s++) {
        masks[s] = own_sets ? c.dba_threshold[s].queue_mask : lp.queue_set[s].queue_mask;
        for (int q = 0; q < 8; q++)
            thresholds[s][q] =
                own_sets ? c.dba_threshold[s].threshold[q] : lp.queue_set[s].threshold[q];
    }
    cli_out(cli, own_sets ? "  DBA-threshold *      :\r\n" : "  DBA-threshold        :\r\n");
    queue_rows(cli, masks, thresholds);
}

// Frames a heading with two rules. The heading brings its own line ends, since it may span two
// lines.
void table_head(cli_context *cli, const char *head) {
    cli_out(cli, "%s", kRuleL);
    cli_out(cli, "%s", head);
    cli_out(cli, "%s", kRuleL);
}

// Gives the star of an own value, or one blank. mc_vlan_rows relies on both texts starting with a
// blank.
const char *mark(bool own) {
    return own ? " *" : " ";
}

// Decides upstream and downstream separately for each port: the ONU's own policing comes first,
// then the traffic profile named in the service profile, then "unconcern". One direction can carry
// a star while the other does not.
void policing_rows(cli_context *cli, const onu_cfg_record &c, const srv_profile_cfg &sp,
                   int ports) {
    table_head(cli, "  Port  Port Up-traffic                             Down-traffic\r\n"
                    "  type  ID   policing                               policing \r\n");
    for (int p = 0; p < ports; p++) {
        const onu_eth_port_cfg &e = c.eth[p];
        const srv_eth_port &s = sp.eth_port[p];
        char cell[96];
        cli_out(cli, "  ETH   %-2d   ", p + 1);
        // An own item that is switched off still overrides the profile. It prints "unconcern *",
        // where the star tells it from a port for which nothing is set.
        if (e.own_items & PORT_ITEM_UP_POLICING) {
            if (e.up_policing.enable)
                snprintf(cell, sizeof cell, "cir:%d cbs:%d ebs:%d * ", int(e.up_policing.cir),
                         int(e.up_policing.cbs), int(e.up_policing.ebs));
            else
                snprintf(cell, sizeof cell, "unconcern *");
            // The text is put together in cell first so that it can be padded as one: each form of
            // the upstream column must fill 39 characters for the downstream one to line up. The
            // profile form reaches that with 19 characters of text and a 20-wide number.
            cli_out(cli, "%-39s", cell);
        } else if (s.up_traffic_profile) {
            cli_out(cli, "Traffic profile ID:%-20d", s.up_traffic_profile);
        } else {
            cli_out(cli, "%-39s", "unconcern");
        }
        if (e.own_items & PORT_ITEM_DN_POLICING) {
            if (e.dn_policing.enable)
                cli_out(cli, "cir:%d pir:%d *", int(e.dn_policing.cir), int(e.dn_policing.pir));
            else
                cli_out(cli, "unconcern *");
        } else if (s.down_traffic_profile) {
            cli_out(cli, "Traffic profile ID: %d", s.down_traffic_profile);
        } else {
            cli_out(cli, "unconcern");
        }
        cli_out(cli, "\r\n");
    }
}

// Prints a row for each multicast translation of a port, or a single row if it has none. Tag
// handling and group limit are two separate items, so each takes its value and its star from its
// own bit.
void multicast_rows(cli_context *cli, const onu_cfg_record &c, const srv_profile_cfg &sp,
                    int ports) {
    table_head(cli, "  Port  Port Multicast  Multicast  Multicast        Multicast\r\n"
                    "  type  ID   S-VLAN     C-VLAN     tag-strip        group-num\r\n");
    for (int p = 0; p < ports; p++) {
        const onu_eth_port_cfg &e = c.eth[p];
        const srv_eth_port &s = sp.eth_port[p];
        const bool own_tag = e.own_items & PORT_ITEM_MC_TAG;
        const bool own_group = e.own_items & PORT_ITEM_MC_MAX_GROUP;
        const uint32_t mode = own_tag ? e.mc_vlan.mode : s.mc_tag_strip;
        const int group = own_group ? e.mc_max_group : s.group_num_max;
        // Mode 1 strips the tag, mode 2 translates it, and all other values count as keeping it.
        const char *word = mode == 1 ? "Untag" : mode == 2 ? "Translation" : "Tag";
        // The end of a row is the same for both kinds of row below. Its first star belongs to the
        // tag handling and the second to the group limit.
        auto tail = [&] {
            cli_out(cli, "%s", own_tag ? " *   " : "     ");
            cli_out(cli, " %-d", group);
            cli_out(cli, "%s", mark(own_group));
            cli_out(cli, "\r\n");
        };
        int rows = 0;
        for (int k = 0; k < SRV_MC_VLAN_NUM; k++) {
            const uint16_t svlan =
                own_tag ? e.mc_vlan.translation[k].mc_vlan : s.mc_translation[k].mc_vlan;
            const uint16_t cvlan =
                own_tag ? e.mc_vlan.translation[k].user_vlan : s.mc_translation[k].user_vlan;
            // An S-VLAN of 0 marks an unused slot. Slots need not be filled in order, so the loop
            // passes over it and does not stop.
            if (svlan == 0) continue;
            rows++;
            // A slot with a C-VLAN is a translation whatever the mode says. One without shows the
            // word of the mode: S-VLAN 100 to C-VLAN 20 prints "100 20 Translation", while S-VLAN
            // 300 alone under mode 1 prints "300 - Untag".
            if (cvlan)
                cli_out(cli, "  ETH   %-4d %-9d  %-9d  Translation", p + 1, svlan, cvlan);
            else
                cli_out(cli, "  ETH   %-4d %-9d  -          %-11s", p + 1, svlan, word);
            tail();
        }
        // A port without entries still gets a row, because its group limit would otherwise go
        // unseen. With nothing to translate, mode 2 is shown as "Tag" here.
        if (rows == 0) {
            cli_out(cli, "  ETH   %-4d -          -          %-11s", p + 1,
                    mode == 1 ? "Untag" : "Tag");
            tail();
        }
    }
}

// The VLAN item is taken as a whole: mode, native VLAN, pool and entries all come from the ONU or
// all from the service profile, so one star serves every row of a port.
void vlan_rows(cli_context *cli, const onu_cfg_record &c, const srv_profile_cfg &sp, int ports) {
    table_head(cli, "  Port  Port Service-type Index N-VLAN N-PRI S-VLAN S-PRI C-VLAN C-PRI\r\n"
                    "  type  ID  \r\n");
    for (int p = 0; p < ports; p++) {
        const onu_eth_port_cfg &e = c.eth[p];
        const srv_eth_port &s = sp.eth_port[p];
        const bool own = e.own_items & PORT_ITEM_VLAN;
        const uint8_t mode = own ? e.vlan.mode : s.vlan_mode;
        const uint16_t native = own ? e.native_vlan : s.native_vlan;
        // The native VLAN is stored as an 802.1Q tag, with the VLAN id in the low 12 bits and the
        // priority in the top 3. 0x6064 splits into VLAN 100 and priority 3.
        const int nvid = native & 0xfff, npri = native >> 13 & 7;
        // A transparent port changes no tags, so neither the native VLAN nor any entries are shown
        // for it.
        if (mode == SRV_VLAN_TRANSPARENT) {
            cli_out(cli,
                    "  ETH   %-2d   Transparent  -     -      -     -      -     -      -     ",
                    p + 1);
            cli_out(cli, "%s\r\n", mark(own));
            continue;
        }
        if (mode == SRV_VLAN_POOL) {
            cli_out(cli,
                    "  ETH   %-2d   VlanPool(%-d)  -     -      -     -      -     -      -     ",
                    p + 1, (own ? e.vlan.pool_id : s.vlan_pool) + 1);
            // Pool ids are stored from 0 and shown from 1, hence the + 1 on whichever id was
            // chosen above.
            cli_out(cli, "%s\r\n", mark(own));
            continue;
        }
        // Counts the rows printed, not the slots visited, so the Index column runs 1, 2, 3 even
        // when slots between are empty.
        int row = 0;
        for (int k = 0; k < SRV_VLAN_ENTRY_NUM; k++) {
            uint16_t svlan, user;
            uint8_t spri, upri;
            // The ONU's entries and the profile's are different types with the same fields, so
            // they are unpacked into locals and the printing below is written once.
            if (own) {
                const port_vlan_entry &v = e.vlan.entry[k];
                svlan = v.svlan, user = v.user_vlan, spri = v.svlan_priority,
                upri = v.user_priority;
            } else {
                const srv_vlan_entry &v = s.vlan_entry[k];
                svlan = v.svlan, user = v.user_vlan, spri = v.svlan_priority,
                upri = v.user_priority;
            }
            // A user VLAN of 0 marks an unused slot.
            if (user == 0) continue;
            // The first entry carries the port, the service type and the native VLAN; later ones
            // leave these blank. By then row has already been raised by the test, so the second
            // entry prints index 2.
            if (row++ == 0)
                cli_out(cli, "  ETH   %-2d   %-11s  %d     %-6d %-5d %-4d   ", p + 1, "Translation",
                        1, nvid, npri, svlan);
            else
                cli_out(cli, "             %-11s  %d     %-6s %-5s %-4d   ", "", row, "", "",
                        svlan);
            // A priority has three bits, so a value above 7 can't be one and stands for "not set".
            // The user priority below follows the same rule.
            if (spri > 7)
                cli_out(cli, "%-3s   ", "-");
            else
                cli_out(cli, "%-3d   ", spri);
            cli_out(cli, "%-4d   ", user);
            if (upri > 7)
                cli_out(cli, "%-5s", "-");
            else
                cli_out(cli, "%-5d", upri);
            cli_out(cli, "%s\r\n", mark(own));
        }
        // With no entry in use the native VLAN still applies, so it gets a row with dashes for the
        // translation.
        if (row == 0) {
            cli_out(cli, "  ETH   %-2d   %-11s  1     %-6d %-5d -      -     -      -     ", p + 1,
                    "Translation", nvid, npri);
            cli_out(cli, "%s\r\n", mark(own));
        }
    }
}

// Lists a port's multicast VLANs on one line with commas between them, taken from the ONU if it
// has its own list and from the service profile otherwise.
void mc_vlan_rows(cli_context *cli, const onu_cfg_record &c, const srv_profile_cfg &sp, int ports) {
    table_head(cli, "  Port  Port  Multicast-vlan\r\n"
                    "  type  ID  \r\n");
    for (int p = 0; p < ports; p++) {
        const bool own = c.eth[p].own_items & PORT_ITEM_MVLAN;
        cli_out(cli, "  ETH   %-4d  ", p + 1);
        int n = 0;
        for (int k = 0; k < SRV_MC_VLAN_NUM; k++) {
            const uint16_t v = own ? c.eth[p].mvlan[k] : sp.eth_port[p].mc_vlan[k];
            if (v == 0) continue;
            cli_out(cli, "%d,", v);
            n++;
        }
        // The loop leaves a comma after the last number. The backspace moves a terminal's cursor
        // onto it, and the blank that mark() starts with covers it: "100,200," becomes "100,200 *"
        // for an own list. A change to either text must keep this pair working.
        cli_out(cli, "%s", n ? "\b" : "--");
        cli_out(cli, "%s\r\n", mark(own));
    }
}

// Speed, port switch and flow control are read from the ONU's record in any case. Only the MAC
// limit can come from the service profile, so the star at the end speaks for that column alone.
void port_rows(cli_context *cli, const onu_cfg_record &c, const srv_profile_cfg &sp, int ports) {
    table_head(cli, "  Port  Port Auto-neg Speed  Duplex Port   Flow    Mac\r\n"
                    "  type  ID            (Mbps)        switch control Limit\r\n");
    for (int p = 0; p < ports; p++) {
        const onu_eth_port_cfg &e = c.eth[p];
        const bool own = e.own_items & PORT_ITEM_MAX_MAC;
        cli_out(cli, "  ETH   %-4d %s %-3s    %-3s     ", p + 1,
                speed_duplex_val_to_str(e.speed_duplex), e.admin_off ? "off" : "on",
                e.flow_control ? "on" : "off");
        const uint8_t limit = own ? e.max_mac : sp.eth_port[p].max_mac_count;
        // Two values of the limit are not counts: 0 sets no limit and 255 turns learning off. Real
        // limits run from 1 to 254.
        if (limit == 0)
            cli_out(cli, "%-11s", "unlimited");
        else if (limit == 255)
            cli_out(cli, "%-11s", "no-learning");
        else
            cli_out(cli, "%-11d", limit);
        cli_out(cli, "%s\r\n", mark(own));
    }
}

// Shows the service settings in force, with the same star rule as line_block, and then the tables
// of each Ethernet port. If the profile can't be read it prints the error and leaves out all of
// these, while the caller still goes on with the management part.
void service_block(cli_context *cli, const onu_cfg_record &c) {
    char name[64] = {};
    srv_profile_cfg sp{};
    uint32_t rc = gax_gpon_srvprofile_get(c.srv_profile_id, name, nullptr, &sp);
    if (rc != 0) {
        cli_out(cli, "ERROR: %s\r\n", text_of(rc));
        return;
    }
    const uint32_t own = c.own_items;
    cli_out(cli, "  Service profile ID  : %d\r\n", c.srv_profile_id);
    cli_out(cli, "  Service profile name: %.*s\r\n", int(sizeof name), name);
    cli_out(cli, "%s", kRuleL);
    cli_out(cli, "  Port-type       Port-number\r\n");
    cli_out(cli, "%s", kRuleL);
    const srv_profile_cap &cap = sp.cap;
    // An adaptive port type follows what the ONU has, so the word replaces the number.
    if (cap.eth_adaptive)
        cli_out(cli, "  ETH             adaptive\r\n");
    else
        cli_out(cli, "  ETH             %d\r\n", cap.eth_count);
    if (cap.pots_adaptive)
        cli_out(cli, "  POTS            adaptive\r\n");
    else
        cli_out(cli, "  POTS            %d\r\n", cap.pots_count);
    if (cap.catv_adaptive)
        cli_out(cli, "  CATV            adaptive\r\n");
    else
        cli_out(cli, "  CATV            %d\r\n", cap.catv_count);
    cli_out(cli, "%s", kRuleL);
    if (own & ONU_ITEM_MC_FAST_LEAVE)
        cli_out(cli, "  Multicast fast leave switch : %s *\r\n", enable_word(c.mc_fast_leave));
    else
        cli_out(cli, "  Multicast fast leave switch : %s\r\n", enable_word(sp.mc_fast_leave));
    // One bit covers the three ring-check settings, so they carry the star together.
    if (own & ONU_ITEM_RING_CHECK) {
        cli_out(cli, "  Ring check switch           : %s *\r\n", enable_word(c.ring_check));
        cli_out(cli, "  Ring check auto-shutdown    : %s *\r\n",
                shutdown_word(c.ring_auto_shutdown));
        cli_out(cli, "  Ring check auto-deactivate  : %s *\r\n",
                enable_word(c.ring_auto_deactivate));
    } else {
        // The profile has no auto-deactivate switch: the ONU's stands for it.
        cli_out(cli, "  Ring check switch           : %s\r\n", enable_word(sp.ring_check));
        cli_out(cli, "  Ring check auto-shutdown    : %s\r\n",
                shutdown_word(sp.ring_auto_shutdown));
        cli_out(cli, "  Ring check auto-deactivate  : %s \r\n",
                enable_word(c.ring_auto_deactivate));
    }
    // The row functions index the ONU's port array with this count, so it is cut to the size of
    // that array. They make no check of their own.
    const int ports = cap.eth_count < ONU_CFG_ETH_NUM ? cap.eth_count : ONU_CFG_ETH_NUM;
    // Without Ethernet ports the five tables would be bare headings, so they are left out.
    if (ports == 0) return;
    policing_rows(cli, c, sp, ports);
    multicast_rows(cli, c, sp, ports);
    vlan_rows(cli, c, sp, ports);
    mc_vlan_rows(cli, c, sp, ports);
    port_rows(cli, c, sp, ports);
}

// Management address and SNMP settings exist only on the ONU itself. There is no profile value to
// fall back on, so a part that is not set is left out and every line shown has a star.
void management_block(cli_context *cli, const onu_cfg_record &c) {
    if (c.own_items & ONU_ITEM_IP) {
        Ip ip(c.ip_cfg.ip), mask(c.ip_cfg.mask), gw(c.ip_cfg.gateway);
        cli_out(cli, "%s", kRuleL);
        cli_out(cli, "  IP                  : %d.%d.%d.%d *\r\n", ip.a, ip.b, ip.c, ip.d);
        cli_out(cli, "  Subnet mask         : %d.%d.%d.%d *\r\n", mask.a, mask.b, mask.c, mask.d);
        cli_out(cli, "  Gateway             : %d.%d.%d.%d *\r\n", gw.a, gw.b, gw.c, gw.d);
        cli_out(cli, "  Manage VLAN         : %d *\r\n", c.ip_cfg.vlan);
        cli_out(cli, "  Manage priority     : %d *\r\n", c.ip_cfg.priority);
    }
    if (c.own_items & ONU_ITEM_SNMP) {
        const onu_snmp_cfg &s = c.snmp_cfg;
        Ip host(s.trap_host);
        cli_out(cli, "%s", kRuleL);
        cli_out(cli, "  Version             : v2c *\r\n");
        cli_out(cli, "  Read group name     : %s *\r\n", kMask);
        cli_out(cli, "  Write group name    : %s *\r\n", kMask);
        cli_out(cli, "  Destination IP      : %d.%d.%d.%d *\r\n", host.a, host.b, host.c, host.d);
        cli_out(cli, "  Snmp port           : %d *\r\n", s.snmp_port);
        cli_out(cli, "  Trap port           : %d *\r\n", s.trap_port);
        // The precision is the size of the field, so a name that fills it completely is still
        // printed within its bounds.
        cli_out(cli, "  SNMP body name      : %.*s *\r\n", int(sizeof s.security_name),
                s.security_name);
    }
}

// Pairs one bit of a failed_items word with the text shown for it.
struct Name {
    uint32_t bit;
    const char *text;
};
// Prints the text of each set bit in table order, with a comma after each. 0x82 against kOnuFailed
// gives "ipconfig,fec". Bits without an entry are passed over, and no line end is written.
void names(cli_context *cli, uint32_t word, const Name *table, size_t n) {
    for (size_t i = 0; i < n; i++)
        if (word & table[i].bit) cli_out(cli, "%s,", table[i].text);
    // The backspace and blank cover the last comma on a terminal.
    cli_out(cli, "\b ");
}

// The order here is the order of printing, not that of the bits, so the two VLAN items come right
// after "acl". A new item that the driver can report needs a line here to be visible.
const Name kOnuFailed[] = {{0x1, "acl"},
                           {0x4000000, "vlan mode"},
                           {0x8000000, "vlan access"},
                           {0x2, "ipconfig"},
                           {0x4, "snmp-config"},
                           {0x8, "multicast-mode"},
                           {0x10, "service-sla"},
                           {0x20, "dba/upstream-sla"},
                           {0x40, "ont-car/downstream-sla"},
                           {0x80, "fec"},
                           {0x100, "encrypt"},
                           {0x200, "ring-check"},
                           {0x400, "port-isolate"},
                           {0x800, "mac-aging"},
                           {0x1000, "multicast-fast-leave"},
                           {0x2000, "pm-period"},
                           {0x4000, "alarm"},
                           {0x8000, "optical-alarm"},
                           {0x10000, "vlan-aggregation"},
                           {0x1000000, "spec-pkt-capture"}};
// These bits belong to the failed_items of one Ethernet port and are numbered apart from the
// ONU's: 0x2 is "vlan" here but "ipconfig" above.
const Name kEthFailed[] = {{0x1, "operation-state"},
                           {0x2, "vlan"},
                           {0x8, "speed-duplex"},
                           {0x10, "flow-ctrl"},
                           {0x20, "storm-ctrl"},
                           {0x40, "multicast-vlan"},
                           {0x80, "multicast-tagstrip"},
                           {0x100, "multicast-max-group-num"},
                           {0x200, "max-mac-count"},
                           {0x400, "up-policing"},
                           {0x800, "ds-policing"},
                           {0x1000, "pm-period"},
                           {0x2000, "alarm"},
                           {0x4000, "classification"}};
// The call below passes the length 1 by hand, so a second entry would need that number changed
// too.
const Name kCatvFailed[] = {{0x1, "operation-state"}};

} // namespace

// Lists what the driver gave up pushing, grouped by ONU, Ethernet port and CATV port, and skips
// groups without failures. It reads only the record, which must not be null; the slot, port and
// ONU arguments are not used.
extern "C" void gax_show_ont_failed_reason(cli_context *cli, uint32_t, uint8_t, uint8_t,
                                           const onu_cfg_record *c) {
    cli_out(cli, " ");
    cli_out(cli, "  Failed reason ");
    if (c->failed_items) {
        cli_out(cli, "  ONU    : ");
        names(cli, c->failed_items, kOnuFailed, sizeof kOnuFailed / sizeof *kOnuFailed);
    }
    // Covers every port slot of the record and not the count in the service profile, which this
    // function does not have.
    for (int p = 0; p < ONU_CFG_ETH_NUM; p++) {
        if (!c->eth[p].failed_items) continue;
        cli_out(cli, "  ETH  %d : ", p + 1);
        names(cli, c->eth[p].failed_items, kEthFailed, sizeof kEthFailed / sizeof *kEthFailed);
    }
    if (c->catv.failed_items) {
        cli_out(cli, "  CATV %d : ", 1);
        names(cli, c->catv.failed_items, kCatvFailed, 1);
    }
}

// Collects the authorisation data and the configuration record first, then prints the blocks in a
// fixed order. Errors up to that point end the show before any block; after it, a profile that
// can't be read costs only its own block, except for the SLA profile, which ends the output.
extern "C" int vty_epon_show_ont_info(cli_context *cli, int, char **argv) {
    uint8_t port = 0;
    if (!lookup(cli, argv[0], port)) return 1;
    const uint8_t onu = onuvty::onu_of(argv[1]);
    // The record is kept on the heap, off the stack of the CLI thread. The nothrow form returns
    // null where plain new would throw through a C function, and the unique_ptr frees the record
    // on every return below.
    auto record = std::unique_ptr<onu_cfg_record>(new (std::nothrow) onu_cfg_record{});
    if (!record) {
        cli_out(cli, "%s\r\n", text_of(kNoMemory));
        return 0;
    }
    onu_auth_info info{};
    info.onu_id = onu;
    uint32_t rc = qel_epon_onura_onu_auth_info_get(onuvty::kSlot, port, &info);
    // Asked for only if the first read succeeded, so rc holds the first error.
    if (rc == 0) rc = qel_epon_onura_get_onu_cfg_info(onuvty::kSlot, port, onu, record.get());
    if (rc != 0) {
        cli_out(cli, "%s\r\n", text_of(rc));
        return 0;
    }
    const onu_cfg_record &c = *record;
    const bool online = info.online == 1;
    const char *match = match_state(port, onu, online);
    if (online) {
        // What the ONU itself holds; read as the record show always has, not printed.
        line_queue_set remote[LINE_QUEUE_SETS] = {};
        qel_epon_onucfg_dba_threshold_config_get_remote(onuvty::kSlot, port, onu, remote);
    }
    onu_block(cli, argv[0], info, match);
    // Modes 0 and 1 index this table, and every other mode is shown as "Transparent". These three
    // settings have no profile value, so their star is fixed.
    static const char *const kMc[] = {"IGMP/MLD Snooping", "CTC control"};
    cli_out(cli, "  Multicast mode       : %s *\r\n",
            c.mc_mode < 2 ? kMc[c.mc_mode] : "Transparent");
    cli_out(cli, "  Port isolate         : %s *\r\n", enable_word(c.port_isolate));
    cli_out(cli, "  Mac aging(s)         : %d *\r\n", c.mac_aging);
    cli_out(cli, "%s", kRuleL);
    line_block(cli, c);
    cli_out(cli, "%s", kRuleL);
    service_block(cli, c);
    management_block(cli, c);
    char sla_name[64] = {};
    // Only the name is wanted here, so null is passed for the remaining outputs.
    rc = qel_epon_slaprofile_get(c.sla_profile_id, sla_name, nullptr, nullptr);
    if (rc != 0) {
        cli_out(cli, "ERROR: %s\r\n", text_of(rc));
        return 0;
    }
    cli_out(cli, "%s", kRuleL);
    cli_out(cli, "  Service sla profile ID   : %d\r\n", c.sla_profile_id);
    cli_out(cli, "  Service sla profile name : %.*s\r\n", int(sizeof sla_name), sla_name);
    // The reasons are listed only while the configuration state is failed. The test uses the
    // stored state, so they also appear for an offline ONU, whose Config state line reads
    // "initial".
    if (info.proc_state == ONU_CFG_FAILED)
        gax_show_ont_failed_reason(cli, onuvty::kSlot, port, onu, &c);
    cli_out(cli, "%s", kRuleL);
    cli_out(cli, "  Note:  * means private configurations, @ means remote configurations\r\n");
    return 0;
}
