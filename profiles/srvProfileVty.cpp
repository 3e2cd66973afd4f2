// Service profile commands: entry, the editing commands of node 125 (they change only the working
// copy), commit and deletion.
#include <cstdlib>
#include <cstring>

#include "core/eponDevError.h"
#include "core/utilities.h"
#include "onu/classif.h"
#include "onu/vlanpool.h"
#include "platform/lyr/cli.h"
#include "platform/lyr/lyr.h"
#include "profiles/profileHelp.h"
#include "profiles/profileStore.h"
#include "profiles/srvProfile.h"
#include "profiles/srvProfileInternal.h"
#include "profiles/trafficProfile.h"

using srvprofile::working_copy;

namespace {

// The code `policing` takes as "this traffic profile exists". It is not zero, so a plain success
// test on the lookup's result would reject the profiles that do exist.
constexpr app_return_code kTrafficExists = 89;

// Each of these summary formats takes two numbers in a fixed order, ports done and then ports not
// done, because `SUMMARY` passes them that way. A new format has to keep that order.
#define SUM_VLAN     "  Configure ONT port(s) VLAN, success: %d, failed: %d\r\n"
#define SUM_VLAN_DEL "  Delete ONT port(s) VLAN configuration, success: %d, failed: %d\r\n"
#define SUM_MC_VLAN  "  Configure ONT port(s) multicast VLAN, success: %d, failed: %d\r\n"
#define SUM_MC_VLAN_DEL                                                                            \
    "  Delete ONT port(s) multicast VLAN configuration, success: %d, failed: %d\r\n"
#define SUM_MC_TL                                                                                  \
    "  Configure ONT port(s) multicast VLAN tag strip mode, success: %d, failed: %d\r\n"
#define SUM_MC_TL_DEL                                                                              \
    "  Delete ONT port(s) multicast VLAN configuration tag strip mode, success: %d, failed: "      \
    "%d\r\n"
#define SUM_PORT "  Configure ONT port(s), success: %d, failed: %d\r\n"

// The summary of a command given more than one port: ports done, and list entries not done.
#define SUMMARY(cli, l, fmt)                                                                       \
    do {                                                                                           \
        if ((l).count > 1) cli_out(cli, fmt, (l).done, (l).count - (l).done);                      \
    } while (0)

// A parsed PORT-LIST of the working copy, walked in ascending order.
struct port_list {
    // Port numbers as typed, counted from 1. Only the first `count` elements are set; the rest are
    // uninitialised.
    uint32_t id[SRV_ETH_PORT_NUM];
    // Ports in the list, set by the parser. `SUMMARY` subtracts `done` from it, so ports the walk
    // never reached are reported as failed.
    uint32_t count = 0;
    // Raised once for a port whose step reports `done`, and so never above `count`.
    uint32_t done = 0;
};

// Fills `l` from the PORT-LIST word. On false the error is already printed, and the callers return
// before touching the working copy.
bool parse_ports(cli_context *cli, const char *text, port_list &l) {
    char buf[GAX_ID_TEXT_MAX + 1];
    snprintf(buf, sizeof buf, "%s", text);
    // The array size and the limits 1 to SRV_ETH_PORT_NUM belong together: `port_of` later indexes
    // `eth_port` with port - 1, so a number outside this range would leave the array.
    if (gax_str_2_id_array(buf, l.id, SRV_ETH_PORT_NUM, 1, SRV_ETH_PORT_NUM, &l.count) != 0) {
        cli_out(cli, "Error: Invalid port list.\r\n");
        return false;
    }
    return true;
}

// False (after the command's message) for a port the capability does not count.
bool port_exists(cli_context *cli, uint32_t port, bool line_end) {
    // The limit is the Ethernet count of the profile being edited, not the array size. After
    // "ont-port eth 2", port 3 still parses as a list entry but is refused here.
    if (port <= working_copy(cli)->cap.eth_count) return true;
    // `line_end` only selects whether the message ends in CR LF; the commands differ in this, so
    // the choice is passed down from each of them.
    cli_out(cli,
            line_end ? "Error: The eth port %d does not exist.\r\n"
                     : "Error: The eth port %d does not exist.",
            port);
    return false;
}

// Maps a port number counted from 1 to its record, port 1 being element 0. The result refers into
// the working copy, so writing through it edits the profile at once. There is no range check here;
// call `port_exists` first.
srv_eth_port &port_of(cli_context *cli, uint32_t port) {
    return working_copy(cli)->eth_port[port - 1];
}

// User VLAN 0 marks a free entry. The grammar accepts VLANs from 1 up, so a configured entry
// cannot be mistaken for a free one, and zeroing an entry is enough to free it.
bool entry_in_use(const srv_vlan_entry &e) {
    return e.user_vlan != 0;
}

// What a command made of one port of its list.
enum class step { done, skipped, stop };

// Runs `fn(port record, port)` on the ports of the list in order, up to the first the capability
// does not count; the caller prints the summary.
template <typename Fn> void each_port(cli_context *cli, port_list &l, bool line_end, Fn fn) {
    // The list is ascending, so once one port lies above the capability's count the later ones do
    // too. That is why the walk can end there after a single message.
    for (uint32_t i = 0; i < l.count; ++i) {
        uint32_t port = l.id[i];
        // With four Ethernet ports and the list 1,2,5, ports 1 and 2 are handled, port 5 prints
        // the message and ends the walk, and the summary reads success 2, failed 1. The changes to
        // ports 1 and 2 stay.
        if (!port_exists(cli, port, line_end)) break;
        // `fn` gets the record by reference and edits it in place. Nothing is rolled back when a
        // later port fails.
        step s = fn(port_of(cli, port), port);
        if (s == step::stop) break;
        if (s == step::done) ++l.done;
    }
}

// Clears (to zero bytes, like an entry never used) the first entry `is` picks out. Whether there
// was one; `left`: whether an entry `used` counts stays.
template <typename T, size_t N, typename Is, typename Used>
bool drop_first(T (&entries)[N], Is is, Used used, bool *left) {
    // Both results are set before the loop, so `left` is valid for the caller even when nothing
    // matches.
    bool found = false;
    *left = false;
    // The loop goes on after the match, because entries behind it also decide `left`.
    for (T &e : entries) {
        // `found` limits the removal to one entry; a second entry that matches stays where it is
        // and counts as left.
        if (!found && is(e)) {
            // Zero bytes are what the `used` tests read as free. The memset also limits T to plain
            // data: it is used here with VLAN numbers, multicast translations and VLAN entries.
            memset(&e, 0, sizeof e);
            found = true;
        }
        // Tested after the clearing, so the entry just removed does not count. With VLANs 100, 0,
        // 0 and 100 removed, `left` ends false; with 100, 200, 0 it ends true.
        if (used(e)) *left = true;
    }
    return found;
}

// Returns the step as well as printing, so that a delete command can report a port without the
// VLAN and leave its lambda in one statement.
step not_added(cli_context *cli, uint32_t port) {
    cli_out(cli, "Error: The port %d has not been added to the specified VLAN.\r\n", port);
    return step::skipped;
}

// ---- Switches ----

int vty_srv_profile_mc_mode(cli_context *cli, int, char **argv) {
    // The grammar allows only "disable" and "enable", so a word that is not "enable" means off.
    working_copy(cli)->mc_fast_leave = strcmp(argv[0], "enable") == 0;
    return 0;
}

int vty_srv_profile_ring_check_mode(cli_context *cli, int, char **argv) {
    // Sets only the check itself. What happens to a looped port is held separately in
    // `ring_auto_shutdown`, and neither command changes the other's field.
    working_copy(cli)->ring_check = strcmp(argv[0], "enable") == 0;
    return 0;
}

int vty_srv_profile_ring_check_shutdown(cli_context *cli, int, char **argv) {
    // Stored values are 0 for "disable", 1 for "enable" and 2 for "no-recovery". Zero is the
    // starting value, so "disable" needs no test of its own.
    uint8_t v = 0;
    if (strcmp(argv[0], "enable") == 0) v = 1;
    if (strcmp(argv[0], "no-recovery") == 0) v = 2;
    working_copy(cli)->ring_auto_shutdown = v;
    return 0;
}

// ---- Capability ----

int vty_srv_profile_ont_port(cli_context *cli, int, char **argv) {
    srv_profile_cfg *c = working_copy(cli);
    // Fixed counts and adaptive mode exclude each other: giving numbers turns all three adaptive
    // flags off, and "ont-port auto" replaces the whole capability.
    c->cap.eth_adaptive = c->cap.pots_adaptive = c->cap.catv_adaptive = 0;
    // Set before the reset loop, which uses the new count. It is also the limit `port_exists`
    // applies to the port commands that follow.
    c->cap.eth_count = static_cast<uint8_t>(cli_arg_num(argv[0]));
    c->cap.pots_count = static_cast<uint8_t>(cli_arg_num(argv[1]));
    c->cap.catv_count = static_cast<uint8_t>(cli_arg_num(argv[2]));
    // Port settings are lost even when the count stays the same, so the counts have to be given
    // before the ports are configured. Only the counted ports are reset: "ont-port eth 2" resets
    // elements 0 and 1. The others keep old data but cannot be reached by the port commands, and
    // raising the count to 4 later resets elements 0 to 3 before they become reachable.
    for (unsigned p = 0; p < c->cap.eth_count && p < SRV_ETH_PORT_NUM; ++p)
        srvprofile::reset_port(&c->eth_port[p]);
    return 0;
}

int vty_srv_profile_ont_port_adaptive(cli_context *cli, int, char **) {
    srv_profile_cfg *c = working_copy(cli);
    // The whole capability is assigned in one go, so nothing of an earlier fixed setting survives.
    c->cap = {1, 1, 4, 1, 2, 1};
    // Resets the whole array, unlike the fixed form, which stops at the port count.
    for (srv_eth_port &p : c->eth_port) srvprofile::reset_port(&p);
    return 0;
}

// ---- Port attributes ----

// 0 for "unconcern"; false when the traffic profile does not exist.
bool policing(const char *word, uint16_t *out) {
    // Zero can stand for "unconcern" because the grammar numbers traffic profiles from 1.
    if (strcmp(word, "unconcern") == 0) {
        *out = 0;
        return true;
    }
    *out = static_cast<uint16_t>(cli_arg_num(word));
    // `out` is already written when the profile turns out to be missing, so a caller may use it
    // only after true.
    return gax_gpon_trafficprofile_is_exist(*out) == kTrafficExists;
}

// Sets several attributes in one command. Each optional attribute has its own argument slot, and a
// slot left empty means "leave this attribute as it is", which is why an empty text and the word
// "unconcern" are handled differently.
int vty_srv_profile_port_eth(cli_context *cli, int argc, char **argv) {
    port_list l;
    if (!parse_ports(cli, argv[0], l)) return 0;
    // Reads a slot as an empty text when the command ended before it, so the tests below never go
    // past `argc`.
    auto arg = [&](int i) { return i < argc ? argv[i] : ""; };
    const char *up = arg(1), *ds = arg(2), *strip = arg(3), *mac = arg(4), *group = arg(5);
    uint16_t up_v = 0, ds_v = 0;
    // Both profiles are looked up before any port is touched, so a missing one leaves the whole
    // list unchanged. An attribute not given is not looked up.
    if ((*up && !policing(up, &up_v)) || (*ds && !policing(ds, &ds_v))) {
        // The text is kept as given (ARCHITECTURE.md).
        cli_out(cli, "Error: The specified inbound traffic profile does not exists.");
        return 0;
    }
    each_port(cli, l, false, [&](srv_eth_port &p, uint32_t) {
        if (*up) p.up_traffic_profile = up_v;
        if (*ds) p.down_traffic_profile = ds_v;
        // "untag" and "tag" replace the translation mode, so leaving that mode also empties its
        // entries. Otherwise they would come back into force when a later translation command
        // selects the mode again.
        if (*strip) {
            if (p.mc_tag_strip == SRV_MC_TRANSLATION)
                for (srv_mc_translation &t : p.mc_translation)
                    if (t.user_vlan) t = {};
            p.mc_tag_strip = strcmp(strip, "untag") == 0 ? SRV_MC_UNTAG : SRV_MC_TAG;
        }
        // "unlimited" is stored as 0, which the grammar's range of 1 to 64 leaves free.
        if (*mac)
            p.max_mac_count =
                strcmp(mac, "unlimited") == 0 ? 0 : static_cast<uint8_t>(cli_arg_num(mac));
        if (*group) p.group_num_max = static_cast<uint8_t>(cli_arg_num(group));
        // Nothing in this step can fail, so the failed count of the summary consists only of ports
        // the capability does not have.
        return step::done;
    });
    SUMMARY(cli, l, SUM_PORT);
    return 0;
}

// Shared by the forms with and without a priority; `pri` is null for the latter.
int native_vlan(cli_context *cli, const char *list, const char *vlan, const char *pri) {
    port_list l;
    if (!parse_ports(cli, list, l)) return 0;
    // VLAN and priority share one 16-bit field: the VLAN is masked into its part and the priority
    // shifted above it. A missing priority becomes 0, so leaving it out on a later command resets
    // an earlier one instead of keeping it.
    uint16_t v = static_cast<uint16_t>((cli_arg_num(vlan) & SRV_NATIVE_VLAN_MASK) |
                                       ((pri ? cli_arg_num(pri) : 0) << SRV_NATIVE_PRI_SHIFT));
    each_port(cli, l, false, [&](srv_eth_port &p, uint32_t) {
        // The native VLAN can be set only while the port is in list mode; transparent and pool
        // ports are refused and keep their value.
        if (p.vlan_mode != SRV_VLAN_LIST) {
            // The message names no port, so it is printed only when the command has a single one.
            // For a longer list the refusal shows just in the failed count of the summary.
            if (l.count == 1)
                cli_out(cli, p.vlan_mode == SRV_VLAN_TRANSPARENT
                                 ? "Error: The VLAN transparent transmission function is already "
                                   "configured on the ONT port\r\n"
                                 : "Error: The VLAN pool function is already configured on the "
                                   "ONT port\r\n");
            return step::skipped;
        }
        p.native_vlan = v;
        return step::done;
    });
    SUMMARY(cli, l, SUM_VLAN);
    return 0;
}

// The arguments are the port list, the VLAN and the priority, keywords not being passed.
int vty_srv_profile_port_eth_native_vlan(cli_context *cli, int, char **argv) {
    return native_vlan(cli, argv[0], argv[1], argv[2]);
}

// Gives the same stored value as the other form with priority 0.
int vty_srv_profile_port_eth_native_vlan_no_pri(cli_context *cli, int, char **argv) {
    return native_vlan(cli, argv[0], argv[1], nullptr);
}

// ---- Multicast VLANs and translations ----

int vty_srv_profile_mc_vlan(cli_context *cli, int, char **argv) {
    port_list l;
    if (!parse_ports(cli, argv[0], l)) return 0;
    uint16_t v = static_cast<uint16_t>(cli_arg_num(argv[1]));
    // This loop is written out instead of using `each_port`, because a duplicate or a full table
    // ends the command itself, without a summary and with a return value of its own. Ports earlier
    // in the list keep the VLAN they were given.
    for (uint32_t i = 0; i < l.count; ++i) {
        uint32_t port = l.id[i];
        if (!port_exists(cli, port, false)) break;
        srv_eth_port &p = port_of(cli, port);
        int free_slot = -1;
        // Going downwards makes `free_slot` end on the lowest free slot, while the whole table is
        // still searched for a duplicate before anything is written. With slots 100, 0, 200, 0 it
        // is first 3 and then 1, so the new VLAN goes into slot 1.
        for (int s = SRV_MC_VLAN_NUM - 1; s >= 0; --s) {
            if (p.mc_vlan[s] == v) {
                cli_out(cli, "Error: The multicast VLAN is already configured on the ONT port %d.",
                        port);
                return 0;
            }
            if (!p.mc_vlan[s]) free_slot = s;
        }
        // Reached only when the VLAN is not there yet, so a duplicate in a full table is reported
        // as a duplicate and not as the limit.
        if (free_slot < 0) {
            cli_out(cli,
                    "Error: The multicast VLAN number of the ONT port %d reaches the upper limit.",
                    port);
            return -1;
        }
        p.mc_vlan[free_slot] = v;
        ++l.done;
    }
    SUMMARY(cli, l, SUM_MC_VLAN);
    return 0;
}

int vty_srv_profile_mc_vlan_del(cli_context *cli, int, char **argv) {
    port_list l;
    if (!parse_ports(cli, argv[0], l)) return 0;
    uint16_t v = static_cast<uint16_t>(cli_arg_num(argv[1]));
    // Ports without this VLAN are reported and skipped, and the walk goes on, unlike the add
    // command, which ends at its first error.
    each_port(cli, l, true, [&](srv_eth_port &p, uint32_t port) {
        bool left;
        if (!drop_first(
                p.mc_vlan, [&](uint16_t s) { return s == v; }, [](uint16_t s) { return s != 0; },
                &left))
            return not_added(cli, port);
        // Once the port's last multicast VLAN is gone, translation mode falls back to SRV_MC_TAG.
        // An "untag" setting is left alone.
        if (!left && p.mc_tag_strip == SRV_MC_TRANSLATION) p.mc_tag_strip = SRV_MC_TAG;
        return step::done;
    });
    SUMMARY(cli, l, SUM_MC_VLAN_DEL);
    return 0;
}

int vty_srv_profile_port_eth_mc_tagstrip_tl_add(cli_context *cli, int, char **argv) {
    port_list l;
    if (!parse_ports(cli, argv[0], l)) return 0;
    uint16_t mc = static_cast<uint16_t>(cli_arg_num(argv[1])),
             user = static_cast<uint16_t>(cli_arg_num(argv[2]));
    each_port(cli, l, false, [&](srv_eth_port &p, uint32_t port) {
        int free_entry = -1;
        bool there = false;
        // Same downward search as for multicast VLANs: the lowest free entry wins. An entry
        // matches on the multicast VLAN alone, so a second translation of it to another user VLAN
        // is refused too; delete the old one first.
        for (int e = SRV_MC_VLAN_NUM - 1; e >= 0; --e) {
            if (p.mc_translation[e].mc_vlan == mc) there = true;
            if (!p.mc_translation[e].mc_vlan) free_entry = e;
        }
        if (there) {
            cli_out(cli, "Error: The multicast VLAN is already configured on the ONT port %d.",
                    port);
            return step::done;
        }
        // Checked after the duplicate, so this message means that the table is full of other
        // multicast VLANs.
        if (free_entry < 0) {
            cli_out(cli,
                    "Error: The multicast VLAN number of the ONT port %d reaches the upper limit.",
                    port);
            return step::skipped;
        }
        // The entry and the mode are written together: adding a translation takes the port out of
        // "tag" or "untag" mode without a separate command.
        p.mc_translation[free_entry] = {mc, user};
        p.mc_tag_strip = SRV_MC_TRANSLATION;
        return step::done;
    });
    SUMMARY(cli, l, SUM_MC_TL);
    return 0;
}

int vty_srv_profile_port_eth_mc_tagstrip_tl_del(cli_context *cli, int, char **argv) {
    port_list l;
    if (!parse_ports(cli, argv[0], l)) return 0;
    uint16_t mc = static_cast<uint16_t>(cli_arg_num(argv[1]));
    each_port(cli, l, true, [&](srv_eth_port &p, uint32_t port) {
        bool left;
        // Looks for the multicast VLAN only; the user VLAN it maps to is not part of the command
        // and goes with the entry.
        if (!drop_first(
                p.mc_translation, [&](const srv_mc_translation &t) { return t.mc_vlan == mc; },
                [](const srv_mc_translation &t) { return t.mc_vlan != 0; }, &left))
            return not_added(cli, port);
        // Removing the last translation also leaves translation mode, so that mode does not remain
        // with an empty table after this command.
        if (!left && p.mc_tag_strip == SRV_MC_TRANSLATION) p.mc_tag_strip = SRV_MC_TAG;
        return step::done;
    });
    SUMMARY(cli, l, SUM_MC_TL_DEL);
    return 0;
}

// ---- VLAN service ----

int vty_srv_profile_vlan_transparent(cli_context *cli, int, char **argv) {
    port_list l;
    if (!parse_ports(cli, argv[0], l)) return 0;
    each_port(cli, l, true, [&](srv_eth_port &p, uint32_t port) {
        // List and pool ports both switch over directly; their earlier VLAN service need not be
        // deleted first.
        if (p.vlan_mode != SRV_VLAN_TRANSPARENT) {
            // The list has to go together with the mode, or its entries would still be held while
            // the port passes everything through.
            memset(p.vlan_entry, 0, sizeof p.vlan_entry);
            // Overwrites the whole field, so a priority stored with the old native VLAN is gone as
            // well.
            p.native_vlan = 1;
            p.vlan_mode = SRV_VLAN_TRANSPARENT;
        } else {
            // Only this one of the three ends in CR LF, as given (ARCHITECTURE.md).
            cli_out(cli, "Error: Make configuration repeatedly on the ONT port %d.\r\n", port);
        }
        return step::done;
    });
    SUMMARY(cli, l, SUM_VLAN);
    return 0;
}

// Adds {svlan, svlan priority, user VLAN, user priority}; 255 is a priority not given.
int vlan_add(cli_context *cli, const char *list, uint32_t s, uint32_t sp, uint32_t u, uint32_t up) {
    port_list l;
    if (!parse_ports(cli, list, l)) return 0;
    // Built once and then copied to each port. It starts as zeros, so no field is left undefined.
    srv_vlan_entry want{};
    want.svlan = static_cast<uint16_t>(s);
    want.svlan_priority = static_cast<uint8_t>(sp);
    want.user_vlan = static_cast<uint16_t>(u);
    want.user_priority = static_cast<uint8_t>(up);
    each_port(cli, l, false, [&](srv_eth_port &p, uint32_t port) {
        // The first VLAN added to a transparent port turns it into a list port. The table is
        // cleared first so that the list starts with this one entry, and no search for conflicts
        // is needed.
        if (p.vlan_mode == SRV_VLAN_TRANSPARENT) {
            p.vlan_mode = SRV_VLAN_LIST;
            memset(p.vlan_entry, 0, sizeof p.vlan_entry);
            p.vlan_entry[0] = want;
            return step::done;
        }
        // A pool and a list exclude each other; the pool has to be removed before single VLANs can
        // be added.
        if (p.vlan_mode == SRV_VLAN_POOL) {
            cli_out(cli,
                    "Error: The VLAN pool function has been already configured on the ONT port "
                    "%d.\r\n",
                    port);
            return step::done;
        }
        // The loop only collects findings and the decision follows after it, since an entry
        // further on can still rule out the add. The order of decision is conflict, repeated,
        // replace, then first free entry.
        bool conflict = false, repeated = false;
        int replace = -1, free_entry = -1;
        for (int e = 0; e < SRV_VLAN_ENTRY_NUM; ++e) {
            const srv_vlan_entry &x = p.vlan_entry[e];
            if (!entry_in_use(x)) {
                // Keeps the first free index. The `continue` matters as well: a free entry holds
                // zeros and must not be compared as if it were a VLAN.
                if (free_entry < 0) free_entry = e;
                continue;
            }
            // Only entries of the same user VLAN can clash, so several user VLANs may be
            // translated to one svlan.
            if (x.user_vlan != want.user_vlan) continue;
            // One user VLAN may have several entries if all of them name a priority: user VLAN 10
            // with priority 2 and with priority 3 can stand side by side. An entry without a
            // priority (255) excludes the others: with 10/255 present, adding 10/3 is a conflict,
            // and the reverse too.
            if (x.user_priority != want.user_priority) {
                if (x.user_priority == SRV_PRIORITY_NONE || want.user_priority == SRV_PRIORITY_NONE)
                    conflict = true;
            } else if (x.svlan == want.svlan && x.svlan_priority == want.svlan_priority) {
                repeated = true;
            } else {
                // Same user VLAN and user priority but another svlan or svlan priority: the new
                // entry takes the place of the old one. With {100, 255, 10, 255} stored, adding
                // {200, 255, 10, 255} changes svlan 100 to 200.
                replace = e;
            }
        }
        if (conflict) {
            cli_out(cli, "Error: The user VLAN is already configured on the ONT port %d.\r\n",
                    port);
            return step::done;
        }
        if (repeated) {
            cli_out(cli, "Error: Make configuration repeatedly on the ONT port %d.", port);
            return step::skipped;
        }
        // Replacing comes first and needs no free entry, so an existing translation can still be
        // changed when the table is full.
        if (replace >= 0 || free_entry >= 0) {
            p.vlan_entry[replace >= 0 ? replace : free_entry] = want;
            return step::done;
        }
        cli_out(cli, "Error: The port VLAN number of the ONT port %d reaches the upper limit.",
                port);
        return step::skipped;
    });
    SUMMARY(cli, l, SUM_VLAN);
    return 0;
}

// Both priorities are given; the arguments after the port list are already in the order `vlan_add`
// takes them.
int vty_srv_profile_vlan_translation_sp_cp(cli_context *cli, int, char **argv) {
    return vlan_add(cli, argv[0], cli_arg_num(argv[1]), cli_arg_num(argv[2]), cli_arg_num(argv[3]),
                    cli_arg_num(argv[4]));
}
// Only the svlan has a priority. The user side is stored as "not given", which then excludes
// further entries of this user VLAN that name one.
int vty_srv_profile_vlan_translation_sp_ncp(cli_context *cli, int, char **argv) {
    return vlan_add(cli, argv[0], cli_arg_num(argv[1]), cli_arg_num(argv[2]), cli_arg_num(argv[3]),
                    SRV_PRIORITY_NONE);
}
// Only the user VLAN has a priority, so the user VLAN moves up to the third argument and its
// priority to the fourth.
int vty_srv_profile_vlan_translation_nsp_cp(cli_context *cli, int, char **argv) {
    return vlan_add(cli, argv[0], cli_arg_num(argv[1]), SRV_PRIORITY_NONE, cli_arg_num(argv[2]),
                    cli_arg_num(argv[3]));
}
// No priority on either side, so just two VLAN numbers follow the port list.
int vty_srv_profile_vlan_translation_nsp_ncp(cli_context *cli, int, char **argv) {
    return vlan_add(cli, argv[0], cli_arg_num(argv[1]), SRV_PRIORITY_NONE, cli_arg_num(argv[2]),
                    SRV_PRIORITY_NONE);
}
// The short form keeps the VLAN number: it is passed as both svlan and user VLAN. "port vlan eth 1
// 100 5" becomes the entry {100, 5, 100, 255}.
int vty_srv_profile_vlan_trunk_sp(cli_context *cli, int, char **argv) {
    return vlan_add(cli, argv[0], cli_arg_num(argv[1]), cli_arg_num(argv[2]), cli_arg_num(argv[1]),
                    SRV_PRIORITY_NONE);
}
// As above with no priority at all: VLAN 100 becomes {100, 255, 100, 255}. It therefore clashes
// with translations of the same user VLAN like any other entry.
int vty_srv_profile_vlan_trunk_nsp(cli_context *cli, int, char **argv) {
    return vlan_add(cli, argv[0], cli_arg_num(argv[1]), SRV_PRIORITY_NONE, cli_arg_num(argv[1]),
                    SRV_PRIORITY_NONE);
}

int vty_srv_profile_vlan_del_ncp(cli_context *cli, int, char **argv) {
    port_list l;
    if (!parse_ports(cli, argv[0], l)) return 0;
    uint16_t v = static_cast<uint16_t>(cli_arg_num(argv[1]));
    each_port(cli, l, true, [&](srv_eth_port &p, uint32_t port) {
        // Transparent and pool ports hold no list to delete from. Both are refused with a message
        // of their own before the search, so "has not been added" refers to list ports only.
        if (p.vlan_mode == SRV_VLAN_TRANSPARENT) {
            cli_out(cli,
                    "Error: The VLAN transparent transmission function is already configured on "
                    "the ONT port %d.\r\n",
                    port);
            return step::skipped;
        }
        if (p.vlan_mode == SRV_VLAN_POOL) {
            cli_out(cli,
                    "Error: The VLAN pool function has been already configured on the ONT port "
                    "%d.\r\n",
                    port);
            return step::skipped;
        }
        bool left;
        // Matches the user VLAN, not the svlan, and takes one entry per run. If user VLAN 10 has
        // entries for priorities 2 and 3, the first run removes the one stored first and the
        // second run the other.
        if (!drop_first(
                p.vlan_entry, [&](const srv_vlan_entry &e) { return e.user_vlan == v; },
                entry_in_use, &left)) {
            cli_out(cli, "  The port %d has not been added to the specified VLAN.\r\n", port);
            return step::skipped;
        }
        // Without entries the port goes back to transparent, the mode from which `vlan_add` starts
        // a new list.
        if (!left) p.vlan_mode = SRV_VLAN_TRANSPARENT;
        return step::done;
    });
    SUMMARY(cli, l, SUM_VLAN_DEL);
    return 0;
}

int vty_srv_profile_vlan_vlan_pool(cli_context *cli, int, char **argv) {
    port_list l;
    if (!parse_ports(cli, argv[0], l)) return 0;
    vlan_pool_entry pool{};
    // The command counts pools from 1 and the store from 0: pools 1 to 128 become 0 to 127, which
    // fits the 8-bit field.
    pool.pool = static_cast<uint8_t>(cli_arg_num(argv[1]) - 1);
    // Called only for its result code. A pool that cannot be read ends the command before any port
    // has changed.
    uint32_t rc = qel_epon_poncfg_vlanpool_get(&pool);
    if (rc) {
        cli_out(cli, "Error: %s", gax_gpon_errorcode_print(rc));
        return 0;
    }
    uint8_t id = static_cast<uint8_t>(cli_arg_num(argv[1]) - 1);
    // Errors here end the walk, so the ports after the refused one are not tried and the summary
    // counts them as failed. Ports before it keep the pool.
    each_port(cli, l, false, [&](srv_eth_port &p, uint32_t port) {
        // A list must be deleted first, while a transparent port or one with a different pool is
        // switched over directly.
        if (p.vlan_mode == SRV_VLAN_LIST) {
            cli_out(cli,
                    "Error: The VLAN translation function has been already configured on the ONT "
                    "port %d.\r\n",
                    port);
            return step::stop;
        }
        // The mode has to be tested along with the number, since `vlan_pool` 0 is both the first
        // pool and the value left after a pool is removed.
        if (p.vlan_mode == SRV_VLAN_POOL && p.vlan_pool == id) {
            cli_out(cli, "Error: Make configuration repeatedly on the ONT port %d.", port);
            return step::stop;
        }
        p.vlan_mode = SRV_VLAN_POOL;
        p.vlan_pool = id;
        return step::done;
    });
    SUMMARY(cli, l, SUM_VLAN);
    return 0;
}

int vty_srv_profile_vlan_vlan_pool_del(cli_context *cli, int, char **argv) {
    port_list l;
    if (!parse_ports(cli, argv[0], l)) return 0;
    each_port(cli, l, true, [&](srv_eth_port &p, uint32_t port) {
        // Guards the fields below: a list port must not be made transparent by this command while
        // its entries are still stored.
        if (p.vlan_mode != SRV_VLAN_POOL) {
            cli_out(cli, "Error: The VLAN pool function is not configured on the ONT port %d.\r\n",
                    port);
            return step::skipped;
        }
        // The port ends up transparent whatever mode it had before the pool was set; the earlier
        // mode is not remembered.
        p.vlan_mode = SRV_VLAN_TRANSPARENT;
        p.vlan_pool = 0;
        return step::done;
    });
    SUMMARY(cli, l, SUM_VLAN_DEL);
    return 0;
}

// ---- Classification (forms not installed) ----

int vty_srv_profile_port_eth_classification(cli_context *cli, int, char **argv) {
    port_list l;
    if (!parse_ports(cli, argv[0], l)) return 0;
    uint16_t id = static_cast<uint16_t>(cli_arg_num(argv[1]));
    // Checked once for the whole list and before any port is changed; here a zero result means the
    // entry does not exist.
    if (!qel_epon_classif_entry_check_exist(id)) {
        cli_out(cli, "Error: %s", gax_gpon_errorcode_print(109));
        return 0;
    }
    each_port(cli, l, false, [&](srv_eth_port &p, uint32_t) {
        p.classification = id;
        return step::done;
    });
    SUMMARY(cli, l, SUM_PORT);
    return 0;
}

int vty_srv_profile_port_eth_no_classification(cli_context *cli, int, char **argv) {
    port_list l;
    if (!parse_ports(cli, argv[0], l)) return 0;
    each_port(cli, l, true, [&](srv_eth_port &p, uint32_t) {
        // Zero means no classification, being outside the range the command accepts. A port that
        // had none is cleared again and counts as done.
        p.classification = 0;
        return step::done;
    });
    SUMMARY(cli, l, SUM_PORT);
    return 0;
}

// ---- VLAN policies ----

bool overlap(uint32_t a1, uint32_t a2, uint32_t b1, uint32_t b2) {
    // Ranges include both ends: 1-4 and 4-8 overlap because 4 <= 4, while 1-4 and 5-8 do not,
    // since 5 <= 4 fails. It works only if each range has its lower end first, which `vlan_policy`
    // checks before storing one.
    return a1 <= b2 && b1 <= a2;
}

// argv from `at`: the three ranges, then the optional words. `self` is the policy modified
// (0-based), or -1 for an add.
int vlan_policy(cli_context *cli, int argc, char **argv, int at, int self) {
    // First and last of the ONT, Ethernet port and VLAN ranges, in this order.
    uint32_t b[6];
    for (int i = 0; i < 6; ++i) b[i] = cli_arg_num(argv[at + i]);
    // A single value is given as a range with equal ends, such as 3 3; only a reversed pair is
    // refused. `overlap` relies on this.
    if (b[0] > b[1] || b[2] > b[3] || b[4] > b[5]) {
        cli_out(cli, "Error: %s", gax_gpon_errorcode_print(4));
        return 0;
    }
    srv_vlan_policy want{};
    want.valid = 1;
    // "tag" and "eth-create" need no test: they are the zero state of `trunk` and `eth_same`, and
    // so is leaving the words out.
    for (int i = at + 6; i < argc; ++i) {
        if (strcmp(argv[i], "trunk") == 0) want.trunk = 1;
        if (strcmp(argv[i], "eth-same") == 0) want.eth_same = 1;
    }
    // The narrowing is lossless because the grammar limits ONTs to 64, ports to 24 and VLANs to
    // 4094.
    want.ont_first = static_cast<uint8_t>(b[0]);
    want.ont_last = static_cast<uint8_t>(b[1]);
    want.eth_first = static_cast<uint8_t>(b[2]);
    want.eth_last = static_cast<uint8_t>(b[3]);
    want.vlan_first = static_cast<uint16_t>(b[4]);
    want.vlan_last = static_cast<uint16_t>(b[5]);
    srv_profile_cfg *c = working_copy(cli);
    // A modify needs a policy under that number; it does not create one.
    if (self >= 0 && !c->vlan_policy[self].valid) {
        cli_out(cli, "Error: %s", gax_gpon_errorcode_print(10));
        return 0;
    }
    int free_entry = -1;
    // All checks come before the single write at the end, so a refused command leaves the table as
    // it was.
    for (int e = 0; e < SRV_VLAN_POLICY_NUM; ++e) {
        const srv_vlan_policy &x = c->vlan_policy[e];
        if (!x.valid) {
            if (free_entry < 0) free_entry = e;
            continue;
        }
        // An identical policy is also an overlapping one, so this test comes first to give the
        // more exact error. It includes the policy being modified: a modify that changes nothing
        // ends here.
        if (x.eth_same == want.eth_same && x.trunk == want.trunk && x.ont_first == want.ont_first &&
            x.ont_last == want.ont_last && x.eth_first == want.eth_first &&
            x.eth_last == want.eth_last && x.vlan_first == want.vlan_first &&
            x.vlan_last == want.vlan_last) {
            cli_out(cli, "Error: %s", gax_gpon_errorcode_print(8));
            return 0;
        }
        // Two policies conflict when they share at least one ONT and one port; their VLAN ranges
        // play no part. ONTs 1-8 with ports 1-2 can stand beside ONTs 5-10 with ports 3-4, but not
        // with ports 2-4. The policy being modified is left out, or its old ranges would block
        // most changes to it.
        if (e != self && overlap(x.ont_first, x.ont_last, want.ont_first, want.ont_last) &&
            overlap(x.eth_first, x.eth_last, want.eth_first, want.eth_last)) {
            cli_out(cli, "Error: Configuration conflict with current Configuration");
            return 0;
        }
    }
    // Applies to an add only; a modify writes back to its own entry and needs no free one.
    if (self < 0 && free_entry < 0) {
        cli_out(cli, "Error: The VLAN policy entry number reaches the upper limit");
        return 0;
    }
    // Replaces the whole record. A modify given without the optional words therefore sets `trunk`
    // and `eth_same` back to 0 and does not keep the old choice.
    c->vlan_policy[self >= 0 ? self : free_entry] = want;
    return 0;
}

int vty_srv_profile_vlan_policy_add(cli_context *cli, int argc, char **argv) {
    return vlan_policy(cli, argc, argv, 0, -1);
}

// The policy number comes first, so the ranges start one argument later. Numbers count from 1 and
// entries from 0: policy 1 is element 0.
int vty_srv_profile_vlan_policy_modefy(cli_context *cli, int argc, char **argv) {
    return vlan_policy(cli, argc, argv, 1, static_cast<int>(cli_arg_num(argv[0])) - 1);
}

int vty_srv_profile_no_vlan_policy(cli_context *cli, int, char **argv) {
    // The index is taken straight from the argument, so the grammar's range 1 to 8 has to stay
    // within the table.
    srv_vlan_policy &x = working_copy(cli)->vlan_policy[cli_arg_num(argv[0]) - 1];
    if (!x.valid) {
        cli_out(cli, "Error: %s", gax_gpon_errorcode_print(10));
        return 0;
    }
    // Clears `valid` along with the rest, which frees the entry for the next add. Other policies
    // are not moved and keep their numbers.
    x = srv_vlan_policy{};
    return 0;
}

int vty_srv_profile_no_vlan_policy_all(cli_context *cli, int, char **) {
    // All zeros means `valid` is 0 throughout. Unlike the single form, an empty table is no error
    // here.
    memset(working_copy(cli)->vlan_policy, 0, sizeof working_copy(cli)->vlan_policy);
    return 0;
}

// ---- Entry, commit, deletion ----

int vty_enter_srv_profile_node(cli_context *cli, int argc, char **argv) {
    uint16_t number;
    const char *name;
    if (!profile::enter_args(cli, argc, argv, &number, &name)) return 0;
    // The number is passed by address, and what it holds after this call is used from here on: for
    // the read, for the node and later for the commit.
    app_return_code rc = gax_gpon_srvprofile_enter(&number, name);
    // An existing profile is as good as a new one here. In both cases the working copy is loaded
    // from the store, so editing starts from the stored state and uncommitted edits in this copy
    // are overwritten.
    if (rc == 0 || rc == APP_SRV_PROFILE_EXIST)
        rc = gax_gpon_srvprofile_get(number, nullptr, nullptr, working_copy(cli));
    if (rc) {
        cli_out(cli, "ERROR: %s\r\n", gax_gpon_errorcode_print(rc));
        return 0;
    }
    // The number and the node change only after the load has succeeded; on an error the session
    // stays in the node it was in.
    profile::set_node_number(cli, number);
    cli->node = SRV_PROFILE_MODE;
    return 0;
}

// The only step in which the edits of this node reach the store, under the number remembered at
// entry. The result goes back as the command's return value, with no message printed here, and the
// session stays in the node.
int vty_srv_profile_commit(cli_context *cli, int, char **) {
    return static_cast<int>(gax_gpon_srvprofile_set(profile::node_number(cli), working_copy(cli)));
}

// The number of the profile of that name; false after the message when there is none.
bool named(cli_context *cli, const char *name, uint16_t *number) {
    // Checked before the lookup, so an overlong name gets its own message instead of "not found".
    if (strlen(name) > PROFILE_NAME_MAX) {
        cli_out(cli, "ERROR: Profile name too long\r\n");
        return false;
    }
    app_return_code rc = gax_gpon_srvprofile_find_by_name(name, number);
    // The lookup reports success with APP_SRV_PROFILE_EXIST, so 0 is not success here. `number`
    // may be used only after true.
    if (rc != APP_SRV_PROFILE_EXIST) {
        cli_out(cli, "ERROR: %s\r\n", gax_gpon_errorcode_print(rc));
        return false;
    }
    return true;
}

// Turns the name into a number and then takes the same deletion path as the command by number.
int vty_srv_profile_del_by_name(cli_context *cli, int, char **argv) {
    uint16_t number = 0;
    if (!named(cli, argv[0], &number)) return 0;
    app_return_code rc = gax_gpon_srvprofile_delete_by_id(number);
    if (rc) cli_out(cli, "ERROR: %s\r\n", gax_gpon_errorcode_print(rc));
    return 0;
}

// Nothing is shown when the lookup fails, since `named` has already printed the reason.
int vty_srv_profile_show_by_name(cli_context *cli, int, char **argv) {
    uint16_t number = 0;
    if (named(cli, argv[0], &number)) gax_gpon_srvprofile_show(cli, number);
    return 0;
}

int vty_srv_profile_show_bound_by_name(cli_context *cli, int, char **argv) {
    uint16_t number = 0;
    if (named(cli, argv[0], &number)) gax_gpon_srvprofile_show_bound(cli, number);
    return 0;
}

using namespace profile::help;
// Help texts used by more than one command, or kept short for the tables below. The ranges in them
// are plain text and do not follow the grammar by themselves.
const char *const kSrv = "ONT service profile";
// Starts at 0 as in the entry and show commands; the delete command accepts numbers from 1 and
// carries its own text.
const char *const kId = "Profile number 0-512";
const char *const kPort = "Port settings";
const char *const kEth = "Ethernet ports";
const char *const kPortList = "Port list, ports 1-24 such as 1,3-4";
const char *const kVlan = "VLAN ID 1-4094";
const char *const kPri = "Priority 0-7";
const char *const kMcVlan = "Multicast VLAN";
const char *const kTagStrip = "Multicast tag handling";
const char *const kTranslation = "VLAN translation";
const char *const kPortVlan = "Port VLAN";
const char *const kNative = "Native VLAN";
const char *const kRing = "Loop detection";
const char *const kRingCheck = "Check for loops";
const char *const kUnconcern = "No limit";
const char *const kPolicy = "VLAN policy";
const char *const kPolicyNo = "Policy number 1-8";
const char *const kOnt = "ONT number 1-64";
const char *const kEthNo = "Ethernet port 1-24";
const char *const kCls = "Traffic classification";
// The installed commands. In each entry `help` has one text per word of the grammar, alternatives
// included, in the same order: "multicast fast-leave (disable|enable)" has four. Handlers receive
// the values and chosen alternatives without the fixed keywords, and index them by position, so
// reordering a grammar means changing its handler. Handlers also rely on the numeric ranges given
// here, for instance when they use a policy number as an index.
const cli_decl kDecls[] = {
    {.node = CONFIG_MODE,
     .grammar = "ont-srvprofile (profile-id <0-512>|profile-name PROFILE-NAME|profile-id "
                "<0-512> profile-name PROFILE-NAME)",
     .handler = vty_enter_srv_profile_node,
     .group_layout = CLI_GROUP_SLOTS,
     .help = {kSrv, kProfileId, kId, kProfileName, kName, kProfileId, kId, kProfileName, kName}},
    {.node = SRV_PROFILE_MODE,
     .grammar = "commit",
     .handler = vty_srv_profile_commit,
     .group_layout = CLI_GROUP_SLOTS,
     .help = {kCommit}},
    {.node = SRV_PROFILE_MODE,
     .grammar = "multicast fast-leave (disable|enable)",
     .handler = vty_srv_profile_mc_mode,
     .group_layout = CLI_GROUP_SLOTS,
     .help = {"Multicast settings", "Fast leave", kDisable, kEnable}},
    {.node = SRV_PROFILE_MODE,
     .grammar = "ring check (disable|enable)",
     .handler = vty_srv_profile_ring_check_mode,
     .group_layout = CLI_GROUP_SLOTS,
     .help = {kRing, kRingCheck, kDisable, kEnable}},
    {.node = SRV_PROFILE_MODE,
     .grammar = "ring check auto-shutdown (disable|enable|no-recovery)",
     .handler = vty_srv_profile_ring_check_shutdown,
     .group_layout = CLI_GROUP_SLOTS,
     .help = {kRing, kRingCheck, "Shut a looped port down", kDisable, kEnable,
              "Shut down without recovery"}},
    {.node = SRV_PROFILE_MODE,
     .grammar = "port multicast-vlan eth PORT-LIST <1-4094>",
     .handler = vty_srv_profile_mc_vlan,
     .group_layout = CLI_GROUP_SLOTS,
     .help = {kPort, kMcVlan, kEth, kPortList, kVlan}},
    {.node = SRV_PROFILE_MODE,
     .grammar = "no port multicast-vlan eth PORT-LIST <1-4094>",
     .handler = vty_srv_profile_mc_vlan_del,
     .group_layout = CLI_GROUP_SLOTS,
     .help = {kNo, kPort, kMcVlan, kEth, kPortList, kVlan}},
    {.node = SRV_PROFILE_MODE,
     .grammar = "ont-port eth <0-4> pots <0-2> catv <0-1>",
     .handler = vty_srv_profile_ont_port,
     .group_layout = CLI_GROUP_SLOTS,
     .help = {"ONT ports", kEth, "Number of Ethernet ports 0-4", "POTS ports",
              "Number of POTS ports 0-2", "CATV ports", "Number of CATV ports 0-1"}},
    {.node = SRV_PROFILE_MODE,
     .grammar = "ont-port auto",
     .handler = vty_srv_profile_ont_port_adaptive,
     .group_layout = CLI_GROUP_SLOTS,
     .help = {"ONT ports", "Adapt to the ONT"}},
    {.node = SRV_PROFILE_MODE,
     .grammar =
         "port eth PORT-LIST {up-policing (<1-256>|unconcern) | ds-policing (<1-256>|unconcern) "
         "|     multicast-tagstrip (untag|tag) | max-mac-count (<1-64>|unlimited) | "
         "group-num-max <0-255>}",
     .handler = vty_srv_profile_port_eth,
     .group_layout = CLI_GROUP_SLOTS,
     .help = {kPort, kEth, kPortList, "Upstream rate limit", "Traffic profile number 1-256",
              kUnconcern, "Downstream rate limit", "Traffic profile number 1-256", kUnconcern,
              kTagStrip, "Strip the tag", "Keep the tag", "Maximum number of MAC addresses",
              "MAC addresses 1-64", "No limit", "Maximum number of multicast groups",
              "Multicast groups 0-255"}},
    {.node = SRV_PROFILE_MODE,
     .grammar = "port native-vlan eth PORT-LIST <1-4094> priority <0-7>",
     .handler = vty_srv_profile_port_eth_native_vlan,
     .group_layout = CLI_GROUP_SLOTS,
     .help = {kPort, kNative, kEth, kPortList, kVlan, "Priority", kPri}},
    {.node = SRV_PROFILE_MODE,
     .grammar = "port native-vlan eth PORT-LIST <1-4094>",
     .handler = vty_srv_profile_port_eth_native_vlan_no_pri,
     .group_layout = CLI_GROUP_SLOTS,
     .help = {kPort, kNative, kEth, kPortList, kVlan}},
    {.node = SRV_PROFILE_MODE,
     .grammar = "port eth PORT-LIST multicast-tagstrip translation <1-4094> <1-4094>",
     .handler = vty_srv_profile_port_eth_mc_tagstrip_tl_add,
     .group_layout = CLI_GROUP_SLOTS,
     .help = {kPort, kEth, kPortList, kTagStrip, kTranslation, "Multicast VLAN ID 1-4094",
              "User VLAN ID 1-4094"}},
    {.node = SRV_PROFILE_MODE,
     .grammar = "no port eth PORT-LIST multicast-tagstrip translation <1-4094>",
     .handler = vty_srv_profile_port_eth_mc_tagstrip_tl_del,
     .group_layout = CLI_GROUP_SLOTS,
     .help = {kNo, kPort, kEth, kPortList, kTagStrip, kTranslation, "Multicast VLAN ID 1-4094"}},
    {.node = SRV_PROFILE_MODE,
     .grammar = "port vlan eth PORT-LIST translation <1-4094> <0-7> user-vlan <1-4094> <0-7>",
     .handler = vty_srv_profile_vlan_translation_sp_cp,
     .group_layout = CLI_GROUP_SLOTS,
     .help = {kPort, kPortVlan, kEth, kPortList, kTranslation, kVlan, kPri, "User VLAN",
              "User VLAN ID 1-4094", "User priority 0-7"}},
    {.node = SRV_PROFILE_MODE,
     .grammar = "port vlan eth PORT-LIST translation <1-4094> <0-7> user-vlan <1-4094>",
     .handler = vty_srv_profile_vlan_translation_sp_ncp,
     .group_layout = CLI_GROUP_SLOTS,
     .help = {kPort, kPortVlan, kEth, kPortList, kTranslation, kVlan, kPri, "User VLAN",
              "User VLAN ID 1-4094"}},
    {.node = SRV_PROFILE_MODE,
     .grammar = "port vlan eth PORT-LIST translation <1-4094> user-vlan <1-4094> <0-7>",
     .handler = vty_srv_profile_vlan_translation_nsp_cp,
     .group_layout = CLI_GROUP_SLOTS,
     .help = {kPort, kPortVlan, kEth, kPortList, kTranslation, kVlan, "User VLAN",
              "User VLAN ID 1-4094", "User priority 0-7"}},
    {.node = SRV_PROFILE_MODE,
     .grammar = "port vlan eth PORT-LIST translation <1-4094> user-vlan <1-4094>",
     .handler = vty_srv_profile_vlan_translation_nsp_ncp,
     .group_layout = CLI_GROUP_SLOTS,
     .help = {kPort, kPortVlan, kEth, kPortList, kTranslation, kVlan, "User VLAN",
              "User VLAN ID 1-4094"}},
    {.node = SRV_PROFILE_MODE,
     .grammar = "port vlan eth PORT-LIST transparent",
     .handler = vty_srv_profile_vlan_transparent,
     .group_layout = CLI_GROUP_SLOTS,
     .help = {kPort, kPortVlan, kEth, kPortList, "Pass tags unchanged"}},
    {.node = SRV_PROFILE_MODE,
     .grammar = "port vlan eth PORT-LIST <1-4094> <0-7>",
     .handler = vty_srv_profile_vlan_trunk_sp,
     .group_layout = CLI_GROUP_SLOTS,
     .help = {kPort, kPortVlan, kEth, kPortList, kVlan, kPri}},
    {.node = SRV_PROFILE_MODE,
     .grammar = "port vlan eth PORT-LIST <1-4094>",
     .handler = vty_srv_profile_vlan_trunk_nsp,
     .group_layout = CLI_GROUP_SLOTS,
     .help = {kPort, kPortVlan, kEth, kPortList, kVlan}},
    {.node = SRV_PROFILE_MODE,
     .grammar = "no port vlan eth PORT-LIST <1-4094>",
     .handler = vty_srv_profile_vlan_del_ncp,
     .group_layout = CLI_GROUP_SLOTS,
     .help = {kNo, kPort, kPortVlan, kEth, kPortList, kVlan}},
    {.node = SRV_PROFILE_MODE,
     .grammar = "port vlan eth PORT-LIST vlan-pool <1-128>",
     .handler = vty_srv_profile_vlan_vlan_pool,
     .group_layout = CLI_GROUP_SLOTS,
     .help = {kPort, kPortVlan, kEth, kPortList, "VLAN pool", "VLAN pool number 1-128"}},
    {.node = SRV_PROFILE_MODE,
     .grammar = "no port vlan eth PORT-LIST vlan-pool",
     .handler = vty_srv_profile_vlan_vlan_pool_del,
     .group_layout = CLI_GROUP_SLOTS,
     .help = {kNo, kPort, kPortVlan, kEth, kPortList, "VLAN pool"}},
    {.node = SRV_PROFILE_MODE,
     .grammar = "vlan-policy add ont-range <1-64> <1-64> eth-range <1-24> <1-24> "
                "vlan-range <1-4094> <1-4094>",
     .handler = vty_srv_profile_vlan_policy_add,
     .group_layout = CLI_GROUP_SLOTS,
     .help = {kPolicy, "Add a policy", "ONT range", kOnt, kOnt, "Ethernet port range", kEthNo,
              kEthNo, "VLAN range", kVlan, kVlan}},
    {.node = SRV_PROFILE_MODE,
     .grammar = "vlan-policy add ont-range <1-64> <1-64> eth-range <1-24> <1-24>     "
                "vlan-range <1-4094> <1-4094> {(tag | trunk) | (eth-create | "
                "eth-same)}",
     .handler = vty_srv_profile_vlan_policy_add,
     .group_layout = CLI_GROUP_SLOTS,
     .help = {kPolicy, "Add a policy", "ONT range", kOnt, kOnt, "Ethernet port range", kEthNo,
              kEthNo, "VLAN range", kVlan, kVlan, "Tag the frames", "Trunk the frames",
              "Create a VLAN per port", "One VLAN for all ports"}},
    {.node = SRV_PROFILE_MODE,
     .grammar = "vlan-policy modefy <1-8> ont-range <1-64> <1-64> eth-range <1-24> "
                "<1-24> vlan-range <1-4094> <1-4094>",
     .handler = vty_srv_profile_vlan_policy_modefy,
     .group_layout = CLI_GROUP_SLOTS,
     .help = {kPolicy, "Modify a policy", kPolicyNo, "ONT range", kOnt, kOnt, "Ethernet port range",
              kEthNo, kEthNo, "VLAN range", kVlan, kVlan}},
    {.node = SRV_PROFILE_MODE,
     .grammar = "vlan-policy modefy <1-8> ont-range <1-64> <1-64> eth-range <1-24> "
                "<1-24>     vlan-range <1-4094> <1-4094> {(tag | trunk) | (eth-create "
                "| eth-same)}",
     .handler = vty_srv_profile_vlan_policy_modefy,
     .group_layout = CLI_GROUP_SLOTS,
     .help = {kPolicy, "Modify a policy", kPolicyNo, "ONT range", kOnt, kOnt, "Ethernet port range",
              kEthNo, kEthNo, "VLAN range", kVlan, kVlan, "Tag the frames", "Trunk the frames",
              "Create a VLAN per port", "One VLAN for all ports"}},
    {.node = SRV_PROFILE_MODE,
     .grammar = "no vlan-policy <1-8>",
     .handler = vty_srv_profile_no_vlan_policy,
     .group_layout = CLI_GROUP_SLOTS,
     .help = {kNo, kPolicy, kPolicyNo}},
    {.node = SRV_PROFILE_MODE,
     .grammar = "no vlan-policy all",
     .handler = vty_srv_profile_no_vlan_policy_all,
     .group_layout = CLI_GROUP_SLOTS,
     .help = {kNo, kPolicy, "All policies"}},
    {.node = CONFIG_MODE,
     .grammar = "no ont-srvprofile profile-id <1-512>",
     .handler = vty_srv_profile_del_by_id,
     .group_layout = CLI_GROUP_SLOTS,
     .help = {kNo, kSrv, kProfileId, "Profile number 1-512"}},
    {.node = SRV_PROFILE_MODE,
     .grammar = "show ont-srvprofile current",
     .handler = vty_srv_profile_show_cur,
     .group_layout = CLI_GROUP_SLOTS,
     .help = {kShow, kSrv, kCurrent}},
    {.node = EXEC_MODE,
     .grammar = "show ont-srvprofile profile-id <0-512>",
     .handler = vty_srv_profile_show_by_id,
     .group_layout = CLI_GROUP_SLOTS,
     .help = {kShow, kSrv, kProfileId, kId}},
    {.node = EXEC_MODE,
     .grammar = "show ont-srvprofile all",
     .handler = vty_srv_profile_show_all,
     .group_layout = CLI_GROUP_SLOTS,
     .help = {kShow, kSrv, kAll}},
    {.node = EXEC_MODE,
     .grammar = "show ont-srvprofile profile-id <0-512> bound-info",
     .handler = vty_srv_profile_show_bound_by_id,
     .group_layout = CLI_GROUP_SLOTS,
     .help = {kShow, kSrv, kProfileId, kId, kBound}},
};

// Held but not installed.
[[maybe_unused]] const cli_decl kHeld[] = {
    {.node = 0,
     .grammar = "show ont-srvprofile profile-name PROFILE-NAME bound-info",
     .handler = vty_srv_profile_show_bound_by_name,
     .group_layout = CLI_GROUP_SLOTS,
     .help = {kShow, kSrv, kProfileName, kName, kBound}},
    {.node = 0,
     .grammar = "show ont-srvprofile profile-name PROFILE-NAME",
     .handler = vty_srv_profile_show_by_name,
     .group_layout = CLI_GROUP_SLOTS,
     .help = {kShow, kSrv, kProfileName, kName}},
    {.node = 0,
     .grammar = "no ont-srvprofile profile-name PROFILE-NAME",
     .handler = vty_srv_profile_del_by_name,
     .group_layout = CLI_GROUP_SLOTS,
     .help = {kNo, kSrv, kProfileName, kName}},
    {.node = 0,
     .grammar = "port eth PORT-LIST classification <9000-9499>",
     .handler = vty_srv_profile_port_eth_classification,
     .group_layout = CLI_GROUP_SLOTS,
     .help = {kPort, kEth, kPortList, kCls, "Classification number 9000-9499"}},
    {.node = 0,
     .grammar = "no port eth PORT-LIST classification",
     .handler = vty_srv_profile_port_eth_no_classification,
     .group_layout = CLI_GROUP_SLOTS,
     .help = {kNo, kPort, kEth, kPortList, kCls}},
};

} // namespace

extern "C" {

// A failure is printed and the return value is still 0. Works on the store directly, with no use
// of the working copy.
int vty_srv_profile_del_by_id(cli_context *cli, int, char **argv) {
    app_return_code rc =
        gax_gpon_srvprofile_delete_by_id(static_cast<uint16_t>(cli_arg_num(argv[0])));
    if (rc) cli_out(cli, "ERROR: %s\r\n", gax_gpon_errorcode_print(rc));
    return 0;
}

// Registers the node's config writer and default commands, then the command table.
void epon_vty_srv_profile_install(lyr_ctx *lc) {
    cli_tree *t = lc->ctree;
    cli_install_config(t, SRV_PROFILE_MODE, gax_gpon_srv_profile_config_write);
    cli_install_default(t, SRV_PROFILE_MODE);
    // Passes only `kDecls`; a command in `kHeld` becomes available when its entry is moved there
    // and given a real node in place of 0.
    cli_install_decls(t, kDecls);
}

} // extern "C"
