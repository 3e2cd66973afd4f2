// Service profile shows, the running-configuration writer of node 125 and the web export. All
// print from a copy taken under the store's semaphore, so nothing is held while printing.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/eponDevError.h"
#include "platform/lyr/cli.h"
#include "profiles/profileStore.h"
#include "profiles/srvProfile.h"
#include "profiles/srvProfileInternal.h"

using srvprofile::kRule;

namespace {

// One profile as read in a single store call, so name, count and settings belong together.
struct copy {
    char name[PROFILE_NAME_SIZE];
    uint32_t count;
    srv_profile_cfg cfg;
};

// The whole copy on the heap: the block is too big to be put on the stack in every frame.
copy *read_profile(uint16_t number, app_return_code *rc) {
    // On success the caller owns the copy and must free it. On failure nothing is left to free and
    // *rc holds the reason for the null pointer.
    copy *c = static_cast<copy *>(calloc(1, sizeof(copy)));
    if (!c) {
        *rc = 3;
        return nullptr;
    }
    *rc = gax_gpon_srvprofile_get(number, c->name, &c->count, &c->cfg);
    if (*rc) {
        free(c);
        return nullptr;
    }
    return c;
}

// Caps the count at the table size, so a block with eth_count 6 is walked as 4 ports and the loops
// stay inside eth_port.
unsigned counted_ports(const srv_profile_cfg &c) {
    return c.cap.eth_count < SRV_ETH_PORT_NUM ? c.cap.eth_count : SRV_ETH_PORT_NUM;
}

const char *enable_word(uint8_t v) {
    return v ? "Enable" : "Disable";
}

// Callers pass 16 bytes, enough even for two full 16-bit values: "65535-65535" takes 12 with its
// terminator.
void show_ranges(char *out, size_t size, unsigned a, unsigned b) {
    snprintf(out, size, "%u-%u", a, b);
}

void show_policing(char *out, size_t size, uint16_t v) {
    if (v)
        snprintf(out, size, "%d", v);
    else
        snprintf(out, size, "Unconcern");
}

// Writes 29 fields: 8 for the profile, 5 settings for each of the 4 ports, and the count.
// Uncounted ports are included, so the position of a field does not depend on eth_count.
void web_line(cli_context *cli, uint16_t number, const copy &c, bool line_end) {
    const srv_profile_cfg &b = c.cfg;
    cli_out(cli, "%d,%s,%d,%d,%d,%d,%d,%d", number, c.name, b.cap.catv_count, b.cap.eth_count,
            b.cap.pots_count, b.mc_fast_leave, b.ring_check, b.ring_auto_shutdown);
    // Fields are grouped by setting, not by port: all four MAC limits come first, then all four
    // group limits, and so on.
    for (const srv_eth_port &p : b.eth_port) cli_out(cli, ",%d", p.max_mac_count);
    for (const srv_eth_port &p : b.eth_port) cli_out(cli, ",%d", p.group_num_max);
    for (const srv_eth_port &p : b.eth_port) cli_out(cli, ",%d", p.up_traffic_profile);
    for (const srv_eth_port &p : b.eth_port) cli_out(cli, ",%d", p.down_traffic_profile);
    // The raw value goes out, priority bits included: VLAN 100 with priority 3 is 3 * 8192 + 100 =
    // 24676.
    for (const srv_eth_port &p : b.eth_port) cli_out(cli, ",%d", p.native_vlan);
    cli_out(cli, ",%d%s", c.count, line_end ? "\n" : "");
}

// " port native-vlan eth P V[ priority N]\n"
void native_line(cli_context *cli, unsigned port, uint16_t native) {
    cli_out(cli, " port native-vlan eth %d %d", port, native & SRV_NATIVE_VLAN_MASK);
    if (native >> SRV_NATIVE_PRI_SHIFT)
        cli_out(cli, " priority %d", native >> SRV_NATIVE_PRI_SHIFT);
    cli_out(cli, "\n");
}

// Writes the commands that rebuild the profile, ending with a commit. Values equal to the start-up
// state set by init_block and reset_port are left out, so a default changed there must be changed
// in the tests here too.
void write_profile(cli_context *cli, uint16_t number, const copy &c) {
    const srv_profile_cfg &b = c.cfg;
    cli_out(cli, "ont-srvprofile profile-id %d profile-name %s\n", number, c.name);
    // Profile 0 starts adaptive: zero counts must be written for it to read back.
    if (b.cap.eth_count || b.cap.pots_count || b.cap.catv_count || number == 0) {
        cli_out(cli, " ont-port ");
        // The Ethernet flag alone decides for all three port types, because "ont-port auto" is one
        // command that covers them together.
        if (b.cap.eth_adaptive)
            cli_out(cli, "auto");
        else
            cli_out(cli, "eth %d pots %d catv %d ", b.cap.eth_count, b.cap.pots_count,
                    b.cap.catv_count);
        cli_out(cli, "\n");
    }
    if (b.mc_fast_leave) cli_out(cli, " multicast fast-leave enable\n");
    // Ring check starts enabled, so only the disabled state needs a line. Auto-shutdown likewise
    // starts at 1 and is written only for 0 or 2.
    if (!b.ring_check) cli_out(cli, " ring check disable\n");
    if (b.ring_auto_shutdown != 1)
        cli_out(cli, "  ring check auto-shutdown %s\n",
                b.ring_auto_shutdown == 0 ? "disable" : "no-recovery");
    for (const srv_vlan_policy &v : b.vlan_policy)
        if (v.valid)
            cli_out(cli,
                    " vlan-policy add ont-range %d %d eth-range %d %d vlan-range %d %d %s %s\n",
                    v.ont_first, v.ont_last, v.eth_first, v.eth_last, v.vlan_first, v.vlan_last,
                    v.trunk ? "trunk" : "tag", v.eth_same ? "eth-same" : "eth-create");

    const unsigned ports = counted_ports(b);
    // Settings left in ports beyond the count are not saved.
    for (unsigned i = 0; i < ports; ++i) {
        const srv_eth_port &p = b.eth_port[i];
        const unsigned port = i + 1;
        // One line of the pieces that apply, the first one naming the port.
        bool first = true;
        // Opens the line on the first setting that applies. Up-policing 5 and MAC limit 8 on port
        // 1 give " port eth 1 up-policing 5 max-mac-count 8"; a port with only defaults opens no
        // line.
        auto lead = [&] {
            if (first) cli_out(cli, " port eth %d", port);
            first = false;
        };
        if (p.up_traffic_profile) {
            lead();
            cli_out(cli, " up-policing %d", p.up_traffic_profile);
        }
        if (p.down_traffic_profile) {
            lead();
            cli_out(cli, " ds-policing %d", p.down_traffic_profile);
        }
        // Plain tagging is the default and needs no text. Translation mode shows through the
        // translation lines written further down.
        if (p.mc_tag_strip == SRV_MC_UNTAG) {
            lead();
            cli_out(cli, " multicast-tagstrip %s", "untag");
        }
        if (p.max_mac_count) {
            lead();
            cli_out(cli, " max-mac-count %d", p.max_mac_count);
        }
        // 64 is the start-up limit. 0 is a real setting here and is written, unlike the fields
        // above where 0 means none.
        if (p.group_num_max != 64) {
            lead();
            cli_out(cli, " group-num-max %d", p.group_num_max);
        }
        // first is still true when no setting applied, and then there is no open line to end.
        if (!first) cli_out(cli, "\n");
        for (const srv_mc_translation &t : p.mc_translation)
            if (t.mc_vlan && t.user_vlan)
                cli_out(cli, " port eth %d multicast-tagstrip translation %d %d\n", port, t.mc_vlan,
                        t.user_vlan);
        // Multicast VLANs are saved too, so that they survive a restart.
        for (uint16_t v : p.mc_vlan)
            if (v) cli_out(cli, " port multicast-vlan eth %d %d\n", port, v);
    }

    for (unsigned i = 0; i < ports; ++i) {
        const srv_eth_port &p = b.eth_port[i];
        const unsigned port = i + 1;
        const unsigned vid = p.native_vlan & SRV_NATIVE_VLAN_MASK;
        if (p.vlan_mode == SRV_VLAN_LIST) {
            // A plain tagged VLAN is stored with equal S-VLAN and user VLAN, so it is written as a
            // translation to itself, such as "translation 20 20" with user-vlan between the two
            // numbers.
            for (const srv_vlan_entry &e : p.vlan_entry) {
                if (!e.user_vlan) continue;
                cli_out(cli, " port vlan eth %d %s %d", port, "translation", e.svlan);
                // The value 255 for no priority fails this test and is omitted. S-VLAN 100 without
                // priority and user VLAN 10 with priority 3 end as "translation 100 user-vlan 10
                // 3".
                if (e.svlan_priority <= 7) cli_out(cli, " %d", e.svlan_priority);
                cli_out(cli, " user-vlan %d", e.user_vlan);
                if (e.user_priority <= 7) cli_out(cli, " %d", e.user_priority);
                cli_out(cli, "\n");
            }
            // Has to follow the VLAN lines, which bring the port into list mode where the native
            // VLAN command takes a value.
            if (p.native_vlan != 1) native_line(cli, port, p.native_vlan);
            if (p.classification)
                cli_out(cli, "  port eth %d classification %d\n", port, p.classification);
            continue;
        }
        // The native VLAN command takes a value only in VLAN-list mode: a value kept from that
        // mode is restored by passing through it with a VLAN that is removed again.
        if (p.native_vlan != 1 && vid >= 1 && vid <= 4094) {
            cli_out(cli, " port vlan eth %d 1\n", port);
            native_line(cli, port, p.native_vlan);
            cli_out(cli, " no port vlan eth %d 1\n", port);
        }
        // Comes after the native VLAN detour, so that pool mode is the last one set. The stored
        // pool is one less than the number the command uses.
        if (p.vlan_mode == SRV_VLAN_POOL)
            cli_out(cli, " port vlan eth %d vlan-pool %d\n", port, p.vlan_pool + 1);
    }
    cli_out(cli, " commit\n");
    cli_out(cli, "!\n");
}

} // namespace

extern "C" {

// Reads only the block it is given, so it serves both a stored profile and the uncommitted working
// copy. The caller prints the heading and the closing rule.
void gax_gpon_srvprofile_show_data(cli_context *cli, const srv_profile_cfg *b) {
    const srv_profile_cap &cap = b->cap;
    cli_out(cli, "%s", kRule);
    cli_out(cli, "  Port-type       Port-number\r\n");
    cli_out(cli, "%s", kRule);
    // Each port type checks its own flag here, and an adaptive type hides its count even though
    // the block holds one.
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

    cli_out(cli, "%s", kRule);
    cli_out(cli, "  Multicast fast leave switch         : %s\r\n", enable_word(b->mc_fast_leave));
    cli_out(cli, "  Ring check switch                   : %s\r\n", enable_word(b->ring_check));
    cli_out(cli, "  Ring check auto-shutdown            : %s\r\n",
            b->ring_auto_shutdown == 0   ? "Disable"
            : b->ring_auto_shutdown == 1 ? "Enable"
                                         : "No-recovery");

    cli_out(cli, "%s", kRule);
    cli_out(cli, "  VLAN-policy  ONT    ETH    VLAN       VLAN   Mode\r\n");
    cli_out(cli, "  ID           Range  Range  Range      Mode       \r\n");
    bool any = false;
    for (int i = 0; i < SRV_VLAN_POLICY_NUM; ++i) {
        const srv_vlan_policy &v = b->vlan_policy[i];
        if (!v.valid) continue;
        any = true;
        char ont[16], eth[16], vlan[16];
        show_ranges(ont, sizeof ont, v.ont_first, v.ont_last);
        show_ranges(eth, sizeof eth, v.eth_first, v.eth_last);
        show_ranges(vlan, sizeof vlan, v.vlan_first, v.vlan_last);
        // The ID is the slot position plus one, so with slots 0 and 2 in use the rows are numbered
        // 1 and 3.
        cli_out(cli, "  %-11d  %-5s  %-5s  %-9s  %-5s  %-s\r\n", i + 1, ont, eth, vlan,
                v.trunk ? "trunk" : "tag", v.eth_same ? "eth-same" : "eth-create");
    }
    if (!any) cli_out(cli, "  --           --     --     --         --     --  \r\n");
    const unsigned ports = counted_ports(*b);
    // The remaining tables list ports only, so a profile without Ethernet ports ends here and
    // prints no empty headings.
    if (!ports) return;

    cli_out(cli, "%s", kRule);
    cli_out(cli, "  Port  Port Up-traffic Down-traffic MAC-learn Classification\r\n");
    cli_out(cli, "  type  ID   CAR-ID     CAR-ID       count                   \r\n");
    for (unsigned i = 0; i < ports; ++i) {
        const srv_eth_port &p = b->eth_port[i];
        char up[16], down[16], mac[16], cls[16];
        show_policing(up, sizeof up, p.up_traffic_profile);
        show_policing(down, sizeof down, p.down_traffic_profile);
        if (p.max_mac_count)
            snprintf(mac, sizeof mac, "%d", p.max_mac_count);
        else
            snprintf(mac, sizeof mac, "Unlimited");
        // Tests the range, not just for zero, so a value outside 9000-9499 is shown as None.
        if (p.classification >= SRV_CLASSIF_FIRST && p.classification <= SRV_CLASSIF_LAST)
            snprintf(cls, sizeof cls, "%d", p.classification);
        else
            snprintf(cls, sizeof cls, "None");
        cli_out(cli, "  ETH   %-2d   %-10s %-12s %-9s %-s\r\n", i + 1, up, down, mac, cls);
    }

    cli_out(cli, "%s", kRule);
    cli_out(cli, "  Port  Port Multicast  Multicast  Multicast   Multicast\r\n");
    cli_out(cli, "  type  ID   S-VLAN     C-VLAN     tag-strip   group-num\r\n");
    for (unsigned i = 0; i < ports; ++i) {
        const srv_eth_port &p = b->eth_port[i];
        const char *strip = p.mc_tag_strip == SRV_MC_TRANSLATION ? "Translation"
                            : p.mc_tag_strip == SRV_MC_UNTAG     ? "Untag"
                                                                 : "Tag";
        bool shown = false;
        // One row for each entry with a multicast VLAN. A row with a user VLAN is labelled
        // Translation whatever the port's mode; one without it shows the mode and a dash.
        for (const srv_mc_translation &t : p.mc_translation) {
            if (!t.mc_vlan) continue;
            shown = true;
            if (t.user_vlan)
                cli_out(cli, "  ETH   %-4d %-9d  %-9d  Translation %-9d\r\n", i + 1, t.mc_vlan,
                        t.user_vlan, p.group_num_max);
            else
                cli_out(cli, "  ETH   %-4d %-9d  -          %-11s %-9d\r\n", i + 1, t.mc_vlan,
                        strip, p.group_num_max);
        }
        // A port without entries still gets one row, so that its group limit is visible.
        // Translation mode with nothing to translate is shown as Tag.
        if (!shown)
            cli_out(cli, "  ETH   %-4d -          -          %-11s %-9d\r\n", i + 1,
                    p.mc_tag_strip == SRV_MC_UNTAG ? "Untag" : "Tag", p.group_num_max);
    }

    cli_out(cli, "%s", kRule);
    cli_out(cli, "  Port  Port Service-type Index N-VLAN N-PRI S-VLAN S-PRI C-VLAN C-PRI\r\n");
    cli_out(cli, "  type  ID \r\n");
    for (unsigned i = 0; i < ports; ++i) {
        const srv_eth_port &p = b->eth_port[i];
        // The native VLAN and priority are unpacked here but printed only for list mode;
        // transparent and pool ports show dashes.
        const int nvid = p.native_vlan & SRV_NATIVE_VLAN_MASK;
        const int npri = p.native_vlan >> SRV_NATIVE_PRI_SHIFT;
        if (p.vlan_mode == SRV_VLAN_TRANSPARENT) {
            cli_out(cli, "  ETH   %-2d   Transparent  -     -      -     -      -     -      -\r\n",
                    i + 1);
            continue;
        }
        if (p.vlan_mode == SRV_VLAN_POOL) {
            cli_out(cli,
                    "  ETH   %-2d   VlanPool(%-d)  -     -      -     -      -     -      -\r\n",
                    i + 1, p.vlan_pool + 1);
            continue;
        }
        // Counts the entries in use, not the slots, so entries in slots 0 and 2 are listed as 1
        // and 2.
        int index = 0;
        for (const srv_vlan_entry &e : p.vlan_entry) {
            if (!e.user_vlan) continue;
            // Only the first row carries the port and its native VLAN; later rows leave those
            // columns blank to keep the table aligned.
            if (++index == 1)
                cli_out(cli, "  ETH   %-2d   %-11s  %d     %-6d %-5d %-4d   ", i + 1, "Translation",
                        1, nvid, npri, e.svlan);
            else
                cli_out(cli, "             %-11s  %d     %-6s %-5s %-4d   ", "", index, "", "",
                        e.svlan);
            if (e.svlan_priority == SRV_PRIORITY_NONE)
                cli_out(cli, "%-3s   ", "-");
            else
                cli_out(cli, "%-3d   ", e.svlan_priority);
            cli_out(cli, "%-4d   ", e.user_vlan);
            if (e.user_priority == SRV_PRIORITY_NONE)
                cli_out(cli, "%-3s\r\n", "-");
            else
                cli_out(cli, "%-3d\r\n", e.user_priority);
        }
        // A list port with no entries has printed nothing so far, so this row keeps its native
        // VLAN and priority visible.
        if (!index)
            cli_out(cli, "  ETH   %-2d   %-11s  1     %-6d %-5d -      -     -      -\r\n", i + 1,
                    "Translation", nvid, npri);
    }

    cli_out(cli, "%s", kRule);
    cli_out(cli, "  Port  Port  Multicast-vlan\r\n");
    cli_out(cli, "  type  ID  \r\n");
    for (unsigned i = 0; i < ports; ++i) {
        const srv_eth_port &p = b->eth_port[i];
        cli_out(cli, "  ETH   %-4d  ", i + 1);
        bool shown = false;
        for (uint16_t v : p.mc_vlan) {
            if (!v) continue;
            cli_out(cli, "%d,", v);
            shown = true;
        }
        // The backspace takes the last comma back on a terminal.
        cli_out(cli, shown ? "\b \r\n" : "--\r\n");
    }
}

// Reads one copy and prints it in one of two forms: a single comma-separated record for the web,
// or the full tables for a terminal.
void gax_gpon_srvprofile_show(cli_context *cli, uint16_t number) {
    app_return_code rc;
    copy *c = read_profile(number, &rc);
    if (!c) {
        cli_out(cli, "ERROR: %s\r\n", gax_gpon_errorcode_print(rc));
        return;
    }
    if (cli->origin == CLI_ORIGIN_WEB) {
        const srv_profile_cfg &b = c->cfg;
        cli_out(cli, "%d,%s,%d,%d,%d,%d,%d,%d", number, c->name, b.cap.catv_count, b.cap.eth_count,
                b.cap.pots_count, b.mc_fast_leave, b.ring_check, b.ring_auto_shutdown);
        for (const srv_eth_port &p : b.eth_port) {
            // Each port adds 10 values: its mode, one reserved byte and four pairs with the user
            // VLAN ahead of the S-VLAN. All four ports are sent, so the record has 8 + 40 + 1 = 49
            // fields.
            cli_out(cli, ",%d,%d", p.vlan_mode, p.vlan_entry[0].reserved);
            for (const srv_vlan_entry &e : p.vlan_entry)
                cli_out(cli, ",%d,%d", e.user_vlan, e.svlan);
        }
        cli_out(cli, ",%d", c->count);
    } else {
        profile::show_head(cli, number, c->name, c->count);
        gax_gpon_srvprofile_show_data(cli, &c->cfg);
        cli_out(cli, "%s", kRule);
    }
    free(c);
}

// For the web each profile becomes a line of 13 fields, with no closing total, so that only
// records are sent. A terminal gets list rows and an end line with the number of profiles.
void gax_gpon_srvprofile_show_all(cli_context *cli) {
    const bool web = cli->origin == CLI_ORIGIN_WEB;
    int total = 0;
    for (uint32_t n = 0; n < SRV_PROFILE_NUM; ++n) {
        app_return_code rc;
        copy *c = read_profile(static_cast<uint16_t>(n), &rc);
        // Numbers without a profile are passed over silently and do not add to the total.
        if (!c) continue;
        const srv_profile_cfg &b = c->cfg;
        if (web) {
            cli_out(cli, "%d,%s,%d,%d,%d,%d,%d,%d,%d,%d,%d,%d,%d\n", n, c->name, b.cap.catv_count,
                    b.cap.eth_count, b.cap.pots_count, b.mc_fast_leave, b.ring_check,
                    b.ring_auto_shutdown, b.eth_port[0].vlan_mode, b.eth_port[1].vlan_mode,
                    b.eth_port[2].vlan_mode, b.eth_port[3].vlan_mode, c->count);
        } else {
            // total still holds the number of rows before this one, so the first row is passed 0.
            profile::list_row(cli, total, static_cast<uint16_t>(n), c->name, c->count);
        }
        ++total;
        free(c);
    }
    if (!web) profile::list_end(cli, total);
}

// Shows the session's working copy and not the store, so edits appear here before they are
// committed. No semaphore is involved, as the block lives in the session's scratch.
void gax_gpon_srvprofile_show_cache(cli_context *cli) {
    cli_out(cli, "%s", kRule);
    cli_out(cli, "  Profile-ID    : %d\r\n", profile::node_number(cli));
    gax_gpon_srvprofile_show_data(cli, srvprofile::working_copy(cli));
    cli_out(cli, "%s", kRule);
}

void gax_gpon_srvprofile_show_bound(cli_context *, uint16_t) {}

int gax_gpon_srv_profile_config_write(cli_context *cli) {
    int written = 0;
    for (uint32_t n = 0; n < SRV_PROFILE_NUM; ++n) {
        // Profile 0 is created at every start, so it is saved only once its name or settings
        // differ from that state.
        if (n == 0 && !gax_gpon_srvprofile0_alter()) continue;
        app_return_code rc;
        copy *c = read_profile(static_cast<uint16_t>(n), &rc);
        if (!c) continue;
        write_profile(cli, static_cast<uint16_t>(n), *c);
        free(c);
        ++written;
    }
    return written;
}

// Does nothing for sessions of another origin. PROFILE_NONE selects all profiles, one line each;
// any other number gives one record without a line end, or an error text.
void gax_gpon_srvprofile_show_port_attitute(cli_context *cli, uint16_t number) {
    if (cli->origin != CLI_ORIGIN_WEB) return;
    app_return_code rc;
    if (number != PROFILE_NONE) {
        copy *c = read_profile(number, &rc);
        if (!c) {
            cli_out(cli, "ERROR: %s\r\n", gax_gpon_errorcode_print(rc));
            return;
        }
        web_line(cli, number, *c, false);
        free(c);
        return;
    }
    for (uint32_t n = 0; n < SRV_PROFILE_NUM; ++n) {
        copy *c = read_profile(static_cast<uint16_t>(n), &rc);
        // In the export of all profiles a number that cannot be read is skipped, while the single
        // request above reports the error.
        if (!c) continue;
        web_line(cli, static_cast<uint16_t>(n), *c, true);
        // The daemon's standard output gets the same line, without its line end.
        const srv_profile_cfg &b = c->cfg;
        printf("%d,%s,%d,%d,%d,%d,%d,%d", n, c->name, b.cap.catv_count, b.cap.eth_count,
               b.cap.pots_count, b.mc_fast_leave, b.ring_check, b.ring_auto_shutdown);
        for (const srv_eth_port &p : b.eth_port) printf(",%d", p.max_mac_count);
        for (const srv_eth_port &p : b.eth_port) printf(",%d", p.group_num_max);
        for (const srv_eth_port &p : b.eth_port) printf(",%d", p.up_traffic_profile);
        for (const srv_eth_port &p : b.eth_port) printf(",%d", p.down_traffic_profile);
        for (const srv_eth_port &p : b.eth_port) printf(",%d", p.native_vlan);
        printf(",%d", c->count);
        free(c);
    }
    // Flushed once after the loop, so the output does not sit in the stdio buffer while the daemon
    // keeps running.
    fflush(stdout);
}

// ---- Show handlers ----

int vty_srv_profile_show_by_id(cli_context *cli, int, char **argv) {
    uint32_t n = cli_arg_num(argv[0]);
    // Checked at 32 bits before the cast: 65536 cut to 16 bits would become 0 and show profile 0.
    // The highest number accepted is 1024.
    if (n >= SRV_PROFILE_NUM) {
        cli_out(cli, "ERROR: The profile ID out of range.");
        return 0;
    }
    gax_gpon_srvprofile_show(cli, static_cast<uint16_t>(n));
    return 0;
}

int vty_srv_profile_show_all(cli_context *cli, int, char **) {
    gax_gpon_srvprofile_show_all(cli);
    return 0;
}

int vty_srv_profile_show_cur(cli_context *cli, int, char **) {
    gax_gpon_srvprofile_show_cache(cli);
    return 0;
}

int vty_srv_profile_show_bound_by_id(cli_context *cli, int, char **argv) {
    gax_gpon_srvprofile_show_bound(cli, static_cast<uint16_t>(cli_arg_num(argv[0])));
    return 0;
}

} // extern "C"
