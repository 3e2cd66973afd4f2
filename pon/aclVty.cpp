// The ACL command group: rules edited in node 128, bindings ("traffic-modify") from the PON
// interface node, shows in the exec node, and the configure-node forms that read the saved
// binding lines back. Start-up installs the group only when PON_ACL_COMMANDS asks for it.
#include <arpa/inet.h>

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/eponDevError.h"
#include "onu/classif.h"
#include "platform/lyr/lyr_if.h"
#include "pon/acl.h"
#include "pon/ponVty.h"

namespace {

// Turns command lines into changes of the rule table and the bindings. Entering a rule stores its
// id in the session, and the match commands of that node then fetch a copy, alter one group, test
// that the groups fit together and store it back. Binding commands fill a request with neutral
// defaults, add the direction, id and actions from the words, and pass it on with port and ONU
// counted from 0. The saved-line handlers do the same with the port taken from the line.
// Installation joins handlers, grammars and help texts in the command tree.
constexpr uint32_t kPorts = 8;
constexpr uint32_t kOnus = 64;

// Prints for a non-zero code and returns 0 either way, so a handler can end with it whether the
// call succeeded or not.
int error(cli_context *cli, uint32_t rc) {
    if (rc != 0) cli_out(cli, "Error: %s", gax_gpon_errorcode_print(rc));
    return 0;
}

// The session's index pointer carries the plain rule number put there on entering the node; it is
// not an address and must not be dereferenced.
uint16_t edited(cli_context *cli) {
    return static_cast<uint16_t>(reinterpret_cast<uintptr_t>(cli->index));
}

// Reads the edited rule, lets `change` alter it (false: refused, nothing stored), checks that
// the groups can share one key, by the table's test and by the chip's key choice (a rule the
// chip cannot hold would be bound, shown and saved but never programmed), and stores it.
template <typename F> int edit(cli_context *cli, F change) {
    acl_entry e;
    // The change is made on a copy, so a refusal at any later step leaves the stored rule as it
    // was.
    uint32_t rc = qel_epon_acl_entry_get(edited(cli), &e);
    if (rc != 0) return error(cli, rc);
    if (!change(e)) return 0;
    // The key test comes first and needs no type result, hence the null pointer.
    if (!qel_epon_acl_entry_check_validity(&e, nullptr) || !qel_epon_acl_entry_programmable(&e)) {
        cli_out(cli, "Error: Such parameter can not coexist in one acl!");
        return 0;
    }
    // The table still refuses with the in-use code if the rule was bound while the session stayed
    // in the node. If the change removed the last match, this store deletes the rule.
    return error(cli, qel_epon_acl_entry_set(edited(cli), &e));
}

// Reports the bad address itself, so callers just return false and edit stops without a second
// message.
bool mac_of(cli_context *cli, const char *text, uint8_t *mac) {
    if (l2_convert_ether_addr(text, mac) == 0) return true;
    cli_out(cli, "Error: Invalid MAC address");
    return false;
}

// An IPv4 text as the table holds it: a host-order number, first octet most significant.
bool ip_of(const char *text, uint8_t *out) {
    in_addr a{};
    if (pal_inet_pton(AF_INET, text, &a) != 1) return false;
    uint32_t v = ntohl(a.s_addr);
    // The target must have 16 bytes: those after the first four are cleared so nothing of an
    // earlier value remains. On a parse failure the target is left untouched.
    memset(out, 0, 16);
    memcpy(out, &v, 4);
    return true;
}

// Gives the number that ip_of stored, so two addresses can be ordered with a plain comparison.
uint32_t ip_value(const uint8_t *a) {
    uint32_t v;
    memcpy(&v, a, 4);
    return v;
}

// ---- entering and deleting ----

int interface_epon_acl(cli_context *cli, int, char **argv) {
    uint16_t id = static_cast<uint16_t>(cli_arg_num(argv[0]));
    // Refused at the door, since the table would reject each later store while a binding exists.
    if (qel_epon_acl_entry_check_used(id)) return error(cli, 96);
    // An existing rule is left as it is, so entering it again continues the edit. An id outside
    // the table passes both checks as 0 and is then rejected by the init with its own code.
    if (!qel_epon_acl_entry_check_exist(id)) {
        if (uint32_t rc = qel_epon_acl_entry_init(id)) return error(cli, rc);
    }
    // The match commands read the id from here through edited(), so it has to be set along with
    // the node.
    cli->index = reinterpret_cast<void *>(static_cast<uintptr_t>(id));
    cli->node = ACL_MODE;
    return 0;
}

int vty_pon_acl_del(cli_context *cli, int, char **argv) {
    uint16_t id = static_cast<uint16_t>(cli_arg_num(argv[0]));
    // Tested before the use count, so an id that was not stored gets this message even when a
    // binding names it.
    if (!qel_epon_acl_entry_check_exist(id)) {
        cli_out(cli, "  Error, There has not ACL existed! %s", "\r\n");
        return 0;
    }
    if (qel_epon_acl_entry_check_used(id)) return error(cli, 96);
    // Deleting is the same call as preparing a new rule: it clears the record and leaves exists at
    // 0.
    if (uint32_t rc = qel_epon_acl_entry_init(id)) return error(cli, rc);
    cli_out(cli, "  ACL ID Delete OK!%s", "\r\n");
    return 0;
}

int vty_pon_acl_del_all(cli_context *cli, int, char **) {
    int done = 0;
    for (uint16_t id = ACL_ID_MIN; id <= ACL_ID_MAX; id++) {
        // Rules still bound are passed over without a message, and the loop goes on with the
        // others.
        if (!qel_epon_acl_entry_check_exist(id) || qel_epon_acl_entry_check_used(id)) continue;
        // Counts the rules really cleared, which the message prints as the success figure.
        if (qel_epon_acl_entry_init(id) == 0) done++;
    }
    cli_out(cli, "Number of PON ACLs that can be delete: %d, success: %d", ACL_ID_COUNT, done);
    qel_epon_classif_no_acl_all(cli);
    return 0;
}

// ---- match commands of node 128 ----

int vty_pon_acl_match_mac_single(cli_context *cli, int, char **argv) {
    return edit(cli, [&](acl_entry &e) {
        uint8_t dst[6], src[6];
        // This command uses the slot layout: the destination is at argv[0] and the source at
        // argv[1] in whatever order they were typed, and a missing one is an empty string.
        bool has_dst = argv[0][0] != 0, has_src = argv[1][0] != 0;
        if ((has_dst && !mac_of(cli, argv[0], dst)) || (has_src && !mac_of(cli, argv[1], src)))
            return false;
        if (has_dst && has_src) {
            // Kind 0 means both addresses, with the destination in mac1 and the source in mac2, as
            // print_rule reads them.
            e.mac_match = 0;
            memcpy(e.mac1, dst, 6);
            memcpy(e.mac2, src, 6);
        } else if (has_dst || has_src) {
            // One address is stored as a range with equal ends, so both fields get it. Kinds 1 and
            // 2 are shared with the range command, and printing leaves out the "to" part.
            e.mac_match = has_dst ? 1 : 2;
            memcpy(e.mac1, has_dst ? dst : src, 6);
            memcpy(e.mac2, has_dst ? dst : src, 6);
        } else {
            cli_out(cli, "Error: unknown!");
        }
        return true;
    });
}

int vty_pon_acl_match_mac_range(cli_context *cli, int, char **argv) {
    return edit(cli, [&](acl_entry &e) {
        uint8_t low[6], high[6];
        if (!mac_of(cli, argv[1], low) || !mac_of(cli, argv[2], high)) return false;
        // Comparing bytes from the first on gives numeric order for MAC addresses. Equal ends are
        // refused too, as one address has its own command.
        if (memcmp(low, high, 6) >= 0) {
            cli_out(cli, "Error: Invalid range");
            return false;
        }
        e.mac_match = argv[0][0] == 'd' ? 1 : 2;
        // The low end belongs in mac2 and the high end in mac1. Swapping them would print the
        // range backwards.
        memcpy(e.mac2, low, 6);
        memcpy(e.mac1, high, 6);
        return true;
    });
}

// Clearing the kind is what removes the match; the addresses are zeroed as well. If nothing else
// was set, the store deletes the rule.
int vty_pon_acl_match_no_mac(cli_context *cli, int, char **) {
    return edit(cli, [](acl_entry &e) {
        e.mac_match = ACL_MATCH_NONE;
        memset(e.mac1, 0, 6);
        memset(e.mac2, 0, 6);
        return true;
    });
}

int vty_pon_acl_match_tag_num(cli_context *cli, int, char **argv) {
    return edit(cli, [&](acl_entry &e) {
        const char *w = argv[0];
        // The grammar limits the words, so the first letter is enough: none 0, single 1, double 2,
        // and what remains is triple-or-more, 3. The numbers index the text list of print_rule.
        e.tag_num = w[0] == 'n' ? 0 : w[0] == 's' ? 1 : w[0] == 'd' ? 2 : 3;
        return true;
    });
}

int vty_pon_acl_match_no_tag_num(cli_context *cli, int, char **) {
    return edit(cli, [](acl_entry &e) {
        // The none word above is a real match on untagged frames with value 0; this command drops
        // the condition altogether.
        e.tag_num = ACL_MATCH_NONE;
        return true;
    });
}

int vty_pon_acl_match_vid_range(cli_context *cli, int, char **argv) {
    return edit(cli, [&](acl_entry &e) {
        uint32_t low = cli_arg_num(argv[0]), high = cli_arg_num(argv[1]);
        // Equal ends are refused, since a single id has its own command.
        if (low >= high) {
            cli_out(cli, "Error: Invalid range!");
            return false;
        }
        // Kind 1 is a range on the outer tag. For "100 to 200", vid2 becomes 100 and vid1 200, and
        // print_rule writes them back in that order.
        e.vlan_match = 1;
        e.vlan_flag1 = e.vlan_flag2 = 1;
        e.vid2 = static_cast<uint16_t>(low);
        e.vid1 = static_cast<uint16_t>(high);
        return true;
    });
}

int vty_pon_acl_match_vid_top(cli_context *cli, int, char **argv) {
    return edit(cli, [&](acl_entry &e) {
        e.vlan_match = 1;
        e.vlan_flag1 = e.vlan_flag2 = 1;
        // A single id is a range with equal ends, so 100 fills both fields and prints without
        // "to".
        e.vid1 = e.vid2 = static_cast<uint16_t>(cli_arg_num(argv[0]));
        return true;
    });
}

int vty_pon_acl_match_no_vid(cli_context *cli, int, char **) {
    return edit(cli, [](acl_entry &e) {
        // With the kind cleared the old ids in vid1 and vid2 are no longer printed, so they can
        // stay until the next vlan-id command overwrites them.
        e.vlan_match = ACL_MATCH_NONE;
        e.vlan_flag1 = e.vlan_flag2 = 0;
        return true;
    });
}

int vty_pon_acl_match_ieee8021p_range(cli_context *cli, int, char **argv) {
    return edit(cli, [&](acl_entry &e) {
        uint32_t low = cli_arg_num(argv[1]), high = cli_arg_num(argv[2]);
        if (low >= high) {
            cli_out(cli, "Error: Invalid range!");
            return false;
        }
        // Kind 1 is the outer tag and kind 2 the inner one. As with VLAN ids, pri2 takes the low
        // end and pri1 the high end.
        e.pri_match = argv[0][0] == 't' ? 1 : 2;
        e.pri2 = static_cast<uint8_t>(low);
        e.pri1 = static_cast<uint8_t>(high);
        return true;
    });
}

// Serves two grammars, told apart by the number of words: two values match outer and inner
// priority together, one value the outer alone.
int vty_pon_acl_match_ieee8021p(cli_context *cli, int argc, char **argv) {
    return edit(cli, [&](acl_entry &e) {
        uint8_t top = static_cast<uint8_t>(cli_arg_num(argv[0]));
        if (argc >= 2) {
            // In kind 0 the fields are not range ends: pri1 is the outer priority and pri2 the
            // inner one.
            e.pri_match = 0;
            e.pri1 = top;
            e.pri2 = static_cast<uint8_t>(cli_arg_num(argv[1]));
        } else {
            // The outer priority alone becomes a range with equal ends, so 5 sets both fields to 5
            // and prints as "top-8021p 5".
            e.pri_match = 1;
            e.pri1 = e.pri2 = top;
        }
        return true;
    });
}

// The inner priority alone is a range of one as well, under kind 2.
int vty_pon_acl_match_ieee8021p_inner(cli_context *cli, int, char **argv) {
    return edit(cli, [&](acl_entry &e) {
        e.pri_match = 2;
        e.pri1 = e.pri2 = static_cast<uint8_t>(cli_arg_num(argv[0]));
        return true;
    });
}

int vty_pon_acl_match_no_ieee8021p(cli_context *cli, int, char **) {
    return edit(cli, [](acl_entry &e) {
        // The priorities stay in the record but have no effect on printing or on the key test once
        // the kind is cleared.
        e.pri_match = ACL_MATCH_NONE;
        return true;
    });
}

int vty_pon_acl_match_ethtype(cli_context *cli, int, char **argv) {
    const char *w = argv[0];
    // Checked before the rule is fetched, and it also keeps the digit loop inside the string.
    if (strlen(w) != 4) {
        cli_out(cli, "Error: Invalid Ethernet type!");
        return 0;
    }
    bool hex = true;
    // strtoul alone would accept a sign, leading blanks or a 0x prefix, so each of the four
    // characters must be a hex digit. The cast matters because isxdigit is undefined for negative
    // char values.
    for (int i = 0; i < 4; i++) hex = hex && isxdigit(static_cast<unsigned char>(w[i]));
    unsigned long v = hex ? strtoul(w, nullptr, 16) : 0;
    // Values under 0x0600 are frame lengths, not types, in Ethernet. "86dd" passes, while "05ff"
    // gets the message.
    if (!hex || v < 0x0600) {
        cli_out(cli, "Error: Invalid Ethernet type, must be in hex format. <H><0600-FFFF>\n!");
        return 0;
    }
    return edit(cli, [&](acl_entry &e) {
        e.ethtype_match = 1;
        e.ethtype = static_cast<uint16_t>(v);
        return true;
    });
}

int vty_pon_acl_match_no_ethtype(cli_context *cli, int, char **) {
    return edit(cli, [](acl_entry &e) {
        // The kind alone decides whether the type is matched; zeroing the value just leaves a tidy
        // record.
        e.ethtype_match = ACL_MATCH_NONE;
        e.ethtype = 0;
        return true;
    });
}

int vty_pon_acl_match_dscp(cli_context *cli, int, char **argv) {
    return edit(cli, [&](acl_entry &e) {
        e.dscp_match = 1;
        // Moved up two bits, to where DSCP sits in the traffic class byte: 46 is stored as 184,
        // and the largest value, 63, as 252, which still fits a byte. Printing divides by 4 again.
        e.dscp = static_cast<uint8_t>(cli_arg_num(argv[0]) * 4);
        return true;
    });
}

int vty_pon_acl_match_no_dscp(cli_context *cli, int, char **) {
    return edit(cli, [](acl_entry &e) {
        e.dscp_match = ACL_MATCH_NONE;
        e.dscp = 0;
        return true;
    });
}

int vty_pon_acl_match_protocol(cli_context *cli, int, char **argv) {
    return edit(cli, [&](acl_entry &e) {
        // A separate kind is needed because protocol 0 is an allowed value and so cannot stand for
        // no match.
        e.proto_match = 1;
        e.proto = static_cast<uint8_t>(cli_arg_num(argv[0]));
        return true;
    });
}

int vty_pon_acl_match_no_protocol(cli_context *cli, int, char **) {
    return edit(cli, [](acl_entry &e) {
        e.proto_match = ACL_MATCH_NONE;
        e.proto = 0;
        return true;
    });
}

int vty_pon_acl_match_ip_range(cli_context *cli, int, char **argv) {
    return edit(cli, [&](acl_entry &e) {
        uint8_t low[16], high[16];
        // The order of the tests matters: the numbers are compared after both texts have parsed,
        // since the buffers hold nothing before that. Equal ends are refused as well.
        if (!ip_of(argv[1], low) || !ip_of(argv[2], high) || ip_value(high) <= ip_value(low)) {
            cli_out(cli, "Error: Invalid range!");
            return false;
        }
        e.ip_match = argv[0][0] == 'd' ? 1 : 2;
        // Low end in ip2 and high end in ip1, the layout that kinds 1 and 2 have in print_rule.
        memcpy(e.ip2, low, 16);
        memcpy(e.ip1, high, 16);
        e.prefix1 = e.prefix2 = 32;
        return true;
    });
}

int vty_pon_acl_match_ip_single(cli_context *cli, int, char **argv) {
    // Slot layout again: destination at argv[0], source at argv[1], empty when not typed.
    return edit(cli, [&](acl_entry &e) {
        bool has_dst = argv[0][0] != 0, has_src = argv[1][0] != 0;
        if (!has_dst && !has_src) {
            cli_out(cli, "Error: unknown!");
            return true;
        }
        // The destination belongs in ip1 and the source in ip2, whichever of them is given.
        if (has_dst) {
            ip_of(argv[0], e.ip1);
            e.prefix1 = 32;
        }
        if (has_src) {
            ip_of(argv[1], e.ip2);
            e.prefix2 = 32;
        }
        // Kind 0 takes both addresses, 5 the destination and 6 the source. A single address gets
        // its own kind here instead of a range with equal ends, and 5 and 6 do not narrow the
        // choice of key type.
        e.ip_match = has_dst && has_src ? 0 : has_dst ? 5 : 6;
        return true;
    });
}

int vty_pon_acl_match_no_ip(cli_context *cli, int, char **) {
    return edit(cli, [](acl_entry &e) {
        // Clearing the kind is enough; print_rule skips the addresses that stay behind.
        e.ip_match = ACL_MATCH_NONE;
        return true;
    });
}

int vty_pon_acl_match_port_dr_sr(cli_context *cli, int, char **argv) {
    return edit(cli, [&](acl_entry &e) {
        uint16_t low = static_cast<uint16_t>(cli_arg_num(argv[1])),
                 high = static_cast<uint16_t>(cli_arg_num(argv[2]));
        // Equal ends are refused, since one port has its own command.
        if (low >= high) {
            cli_out(cli, "Error: Invalid range!");
            return false;
        }
        if (argv[0][0] == 'd') {
            // The port fields are named for their ends, unlike the MAC and IP pairs. Values of the
            // other side may remain from earlier commands, but kinds 1 and 2 each look at one
            // side.
            e.l4_match = 1;
            e.dport_low = low;
            e.dport_high = high;
        } else {
            e.l4_match = 2;
            e.sport_low = low;
            e.sport_high = high;
        }
        return true;
    });
}

int vty_pon_acl_match_port_single(cli_context *cli, int, char **argv) {
    return edit(cli, [&](acl_entry &e) {
        bool has_dst = argv[0][0] != 0, has_src = argv[1][0] != 0;
        if (!has_dst && !has_src) {
            cli_out(cli, "Error: unknown!");
            return true;
        }
        // Both ends are filled because print_rule reads a lone port from the high field and
        // compares it with the low one. Destination 80 gives 80 and 80 with kind 1, printed as
        // "dst-port 80".
        if (has_dst) e.dport_low = e.dport_high = static_cast<uint16_t>(cli_arg_num(argv[0]));
        if (has_src) e.sport_low = e.sport_high = static_cast<uint16_t>(cli_arg_num(argv[1]));
        // Kind 0 when both sides are given, otherwise the same kind as the range command of that
        // side.
        e.l4_match = has_dst && has_src ? 0 : has_dst ? 1 : 2;
        return true;
    });
}

int vty_pon_acl_match_no_port(cli_context *cli, int, char **) {
    return edit(cli, [](acl_entry &e) {
        // The port values stay behind, but without a kind they are not printed and do not limit
        // the key type.
        e.l4_match = ACL_MATCH_NONE;
        return true;
    });
}

int vty_pon_acl_match_no_all(cli_context *cli, int, char **) {
    // Clears the record and stays in the node. The rule no longer exists in the table until the
    // next match command stores one, yet the id in the session remains usable.
    if (qel_epon_acl_entry_init(edited(cli)) != 0)
        cli_out(cli, "Error: Write acl %d failed", edited(cli));
    return 0;
}

int vty_pon_acl_match_show_cur(cli_context *cli, int, char **) {
    // Right after entering a new id nothing is stored yet, so this reports the absent-rule error
    // instead of an empty rule.
    return error(cli, qel_epon_acl_print(cli, edited(cli)));
}

// Just leaves the node. Nothing needs saving, because each match command has already stored its
// result.
int vty_pon_exit_acl(cli_context *cli, int, char **) {
    cli->node = CONFIG_MODE;
    return 0;
}

// ---- shows of rules ----

int vty_pon_acl_match_show(cli_context *cli, int, char **argv) {
    uint16_t id = static_cast<uint16_t>(cli_arg_num(argv[0]));
    // An id without a rule ends the command here, before the binding lists are begun.
    if (uint32_t rc = qel_epon_acl_print(cli, id)) return error(cli, rc);
    cli_out(cli, " Bind to pon port: ");
    for (uint32_t p = 0; p < kPorts; p++)
        for (uint32_t i = 0; i < ACL_PORT_SLOTS; i++) {
            acl_binding_req r{};
            r.index = i;
            // A failed read and a slot with another rule are treated alike: go on to the next
            // slot.
            if (qel_epon_acl_port_acl_binding_get(0, p, &r) != 0 || r.binding.acl_id != id)
                continue;
            cli_out(cli, " %d/%d/%d,", 0, 0, static_cast<int>(p + 1));
            // One hit is enough, so a port bound in both directions is listed once.
            break;
        }
    // Steps the cursor back over the comma that the last entry left behind.
    cli_out(cli, "\b");
    cli_out(cli, " Bind to ont: ");
    for (uint32_t p = 0; p < kPorts; p++)
        for (uint32_t o = 0; o < kOnus; o++)
            for (uint32_t i = 0; i < ACL_ONU_SLOTS; i++) {
                acl_binding_req r{};
                r.index = i;
                uint32_t rc = qel_epon_acl_onu_acl_binding_get(0, p, o, &r);
                // These two codes hold for the whole ONU, so its remaining slots are skipped;
                // other errors concern one slot.
                if (rc == APP_ONT_NOT_EXIST || rc == APP_NOT_SUPPORT) break;
                if (rc != 0 || r.binding.acl_id != id) continue;
                cli_out(cli, " %d/%d/%d %d,", 0, 0, static_cast<int>(p + 1),
                        static_cast<int>(o + 1));
                // Leaves the slot loop, so an ONU with several bindings of this rule appears once.
                break;
            }
    cli_out(cli, "\b");
    return 0;
}

int vty_pon_acl_match_show_all(cli_context *cli, int, char **) {
    qel_epon_acl_matching_show(cli);
    qel_epon_classif_matching_show(cli);
    return 0;
}

// ---- binding commands ----

// The words after the direction, precedence and ACL id: the 802.1p remark and one tag action.
void read_actions(acl_binding &b, int argc, char **argv, int first) {
    // Words are taken in any order, and ones not known here are passed over. "add-top-vlan 100
    // 8021p 5" sets the top action to 1, the VLAN id to 100 and the remark to 5.
    for (int i = first; i < argc; i++) {
        std::string w = argv[i];
        auto vlan = [&] {
            // Moving the index consumes the number, so the loop does not see it as a word. Without
            // a number the id keeps its default 1. Both tag actions share this one id, so a later
            // number replaces an earlier one.
            if (i + 1 < argc) b.vlan_id = static_cast<uint16_t>(cli_arg_num(argv[++i]));
        };
        if (w == "8021p" && i + 1 < argc) {
            b.remark_8021p = static_cast<uint8_t>(cli_arg_num(argv[++i]));
        } else if (w == "cos" && i + 1 < argc) {
            b.cos = static_cast<uint8_t>(cli_arg_num(argv[++i]));
        } else if (w == "dscp" && i + 1 < argc) {
            // Stored times 4 like the rule's own DSCP, and wide enough that the default 256 cannot
            // be a typed value: 63 gives 252.
            b.remark_dscp = static_cast<uint16_t>(cli_arg_num(argv[++i]) * 4);
        } else if (w == "deny") {
            // Differs from the default 255, which leaves forwarding alone; printing shows values
            // below that as deny.
            b.forward = 254;
        } else if (w == "strip-top-vlan") {
            b.top_tag_act = 2;
        } else if (w == "add-top-vlan") {
            b.top_tag_act = 1;
            vlan();
        } else if (w == "swap-top-vlan") {
            b.top_tag_act = 3;
            vlan();
        } else if (w == "strip-inner-vlan") {
            b.inner_tag_act = 2;
        } else if (w == "add-inner-vlan") {
            b.inner_tag_act = 1;
            vlan();
        } else if (w == "swap-inner-vlan") {
            b.inner_tag_act = 3;
            vlan();
        }
    }
}

// Direction, precedence and ACL id from argv[first..]; false (and the message) when the ACL
// must exist and does not.
bool read_head(cli_context *cli, acl_binding_req &req, char **argv, int first, bool need_rule) {
    // Comes first because it overwrites the whole binding, including the direction, precedence and
    // id set next.
    qel_epon_init_action_param(&req.binding);
    req.binding.direction = argv[first][0] == 'd' ? 1 : 0;
    req.binding.precedence = static_cast<uint8_t>(cli_arg_num(argv[first + 1]));
    req.binding.acl_id = static_cast<uint16_t>(cli_arg_num(argv[first + 2]));
    // Callers that pass need_rule as false can ignore the result, since this is the single way to
    // get false.
    if (need_rule && !qel_epon_acl_entry_check_exist(req.binding.acl_id)) {
        cli_out(cli, "Error: ACL %d does not exist", req.binding.acl_id);
        return false;
    }
    return true;
}

int vty_pon_acl_bind_to_port(cli_context *cli, int argc, char **argv) {
    acl_binding_req req{};
    if (!read_head(cli, req, argv, 0, true)) return 0;
    // The first three words are direction, precedence and id, so the actions begin at index 3.
    read_actions(req.binding, argc, argv, 3);
    return error(cli, qel_epon_acl_port_acl_bind(0, epon_vty_port_id(cli), &req));
}

// Does not ask for the rule to exist, unlike the command with actions. The deny is set after the
// head, which resets the actions to their defaults.
int vty_pon_acl_bind_to_port_deny(cli_context *cli, int, char **argv) {
    acl_binding_req req{};
    read_head(cli, req, argv, 0, false);
    req.binding.forward = 254;
    return error(cli, qel_epon_acl_port_acl_bind(0, epon_vty_port_id(cli), &req));
}

// Writes the direction only for a known word, 1 for downstream and 0 for upstream, and prints the
// message otherwise.
bool direction_of(cli_context *cli, const char *w, uint8_t &dir) {
    if (w[0] == 'u' || w[0] == 'd') {
        dir = w[0] == 'd' ? 1 : 0;
        return true;
    }
    cli_out(cli, "Error: Unknown direction: %s", w);
    return false;
}

int vty_pon_acl_bind_to_port_del(cli_context *cli, int argc, char **argv) {
    acl_binding_req req{};
    qel_epon_init_action_param(&req.binding);
    uint8_t port = epon_vty_port_id(cli);
    // "F/S <1-8> (upstream|downstream) all": every binding of that direction on the node's port.
    if (argc == 3) {
        uint8_t dir;
        if (!direction_of(cli, argv[2], dir)) return 0;
        return error(cli, qel_epon_acl_port_acl_unbind_all(0, port, &req, dir));
    }
    if (!direction_of(cli, argv[0], req.binding.direction)) return 0;
    // Direction and id identify the binding for the use count; no precedence is given in this
    // command.
    req.binding.acl_id = static_cast<uint16_t>(cli_arg_num(argv[1]));
    return error(cli, qel_epon_acl_port_acl_unbind(0, port, &req));
}

// The ONU number comes first, so the head starts one word later than for a port and the actions at
// 4.
int vty_pon_acl_bind_to_llid(cli_context *cli, int argc, char **argv) {
    acl_binding_req req{};
    if (!read_head(cli, req, argv, 1, true)) return 0;
    read_actions(req.binding, argc, argv, 4);
    // Users count ONUs from 1 and the driver from 0, so "ont 1" becomes 0.
    return error(
        cli, qel_epon_acl_onu_acl_bind(0, epon_vty_port_id(cli), cli_arg_num(argv[0]) - 1, &req));
}

// Same as the port form: the rule need not exist, and the ONU number takes argv[0].
int vty_pon_acl_bind_to_llid_deny(cli_context *cli, int, char **argv) {
    acl_binding_req req{};
    read_head(cli, req, argv, 1, false);
    req.binding.forward = 254;
    return error(
        cli, qel_epon_acl_onu_acl_bind(0, epon_vty_port_id(cli), cli_arg_num(argv[0]) - 1, &req));
}

int vty_pon_acl_bind_to_llid_del(cli_context *cli, int argc, char **argv) {
    acl_binding_req req{};
    qel_epon_init_action_param(&req.binding);
    uint32_t onu = cli_arg_num(argv[0]) - 1;
    if (!direction_of(cli, argv[1], req.binding.direction)) return 0;
    uint8_t port = epon_vty_port_id(cli);
    // Both forms start with ONU and direction; a third word is the rule id, and its absence means
    // removing the bindings of that direction.
    if (argc < 3) // "... all"
        return error(cli,
                     qel_epon_acl_onu_acl_unbind_all(0, port, onu, &req, req.binding.direction));
    req.binding.acl_id = static_cast<uint16_t>(cli_arg_num(argv[2]));
    return error(cli, qel_epon_acl_onu_acl_unbind(0, port, onu, &req));
}

// The saved binding lines: "traffic-modify pon-port 0/0 P ..." and "traffic-modify ont 0/0 P
// O ...", read back in the configure node.
int acl_bind_line_port(cli_context *cli, int argc, char **argv) {
    uint32_t port = cli_arg_num(argv[1]);
    // Checked before 1 is subtracted, as port 0 would wrap to a huge unsigned number.
    if (strcmp(argv[0], "0/0") != 0 || port < 1 || port > kPorts) {
        cli_out(cli, "Error: Invalid port list.\r\n");
        return 0;
    }
    acl_binding_req req{};
    // The rule is not required to exist here. In "0/0 3 downstream 5 8001 cos 2" the head starts
    // at index 2 and the actions at 5, and the port becomes 2.
    read_head(cli, req, argv, 2, false);
    read_actions(req.binding, argc, argv, 5);
    return error(cli, qel_epon_acl_port_acl_bind(0, port - 1, &req));
}

int acl_bind_line_onu(cli_context *cli, int argc, char **argv) {
    uint32_t port = cli_arg_num(argv[1]);
    if (strcmp(argv[0], "0/0") != 0 || port < 1 || port > kPorts) {
        cli_out(cli, "Error: Invalid port list.\r\n");
        return 0;
    }
    acl_binding_req req{};
    // The ONU number takes index 2, which moves the head to 3 and the actions to 6 compared with
    // the port line.
    read_head(cli, req, argv, 3, false);
    read_actions(req.binding, argc, argv, 6);
    return error(cli, qel_epon_acl_onu_acl_bind(0, port - 1, cli_arg_num(argv[2]) - 1, &req));
}

// ---- shows of bindings ----

bool port_of(cli_context *cli, const char *name, uint8_t &port) {
    interface *ifp = if_lookup_by_name(cli->vr ? cli->vr->ifm : nullptr, name);
    // The range test has to come before the conversion below, which would turn any index into some
    // port number.
    if (!ifp || ifp->ifindex < EPON_PON_IFINDEX_FIRST || ifp->ifindex > EPON_PON_IFINDEX_LAST) {
        cli_out(cli, "%% Can't find interface %s\n", name);
        return false;
    }
    // Modulo 256 this amounts to subtracting 139, so index 140 gives port 1. The result counts
    // from 0, as the binding calls expect.
    port = static_cast<uint8_t>((ifp->ifindex + 117) % 256);
    return true;
}

// Takes a port counted from 0 and returns how many lines it printed, so the caller can tell the
// user when there are none.
int show_port_bindings(cli_context *cli, uint32_t p) {
    int n = 0;
    for (uint32_t i = 0; i < ACL_PORT_SLOTS; i++) {
        acl_binding_req r{};
        r.index = i;
        if (qel_epon_acl_port_acl_binding_get(0, p, &r) != 0) continue;
        cli_out(cli, "traffic-modify pon-port %d/%d %d ", 0, 0, static_cast<int>(p + 1));
        qel_epon_print_action_param(cli, &r.binding);
        n++;
    }
    return n;
}

int show_onu_bindings(cli_context *cli, uint32_t p, uint32_t o) {
    int n = 0;
    for (uint32_t i = 0; i < ACL_ONU_SLOTS; i++) {
        acl_binding_req r{};
        r.index = i;
        uint32_t rc = qel_epon_acl_onu_acl_binding_get(0, p, o, &r);
        // Ends with the count so far, which makes an absent ONU look like one without bindings to
        // the callers.
        if (rc == APP_ONT_NOT_EXIST || rc == APP_NOT_SUPPORT) break;
        if (rc != 0) continue;
        cli_out(cli, "traffic-modify ont %d/%d %d %d ", 0, 0, static_cast<int>(p + 1),
                static_cast<int>(o + 1));
        qel_epon_print_action_param(cli, &r.binding);
        n++;
    }
    return n;
}

// A bad interface name returns 1, since port_of has already printed the reason and no port number
// was set.
int vty_pon_acl_bind_to_port_show(cli_context *cli, int, char **argv) {
    uint8_t port;
    if (!port_of(cli, argv[0], port)) return 1;
    if (show_port_bindings(cli, port) == 0)
        cli_out(cli, "There is no traffic-modify configuration on the port");
    return 0;
}

int vty_pon_acl_bind_to_port_show_all(cli_context *cli, int, char **) {
    int n = 0;
    for (uint32_t p = 0; p < kPorts; p++) n += show_port_bindings(cli, p);
    // The sum over the ports is tested once at the end, so the message appears once and not for
    // each empty port.
    if (n == 0) cli_out(cli, "There is no traffic-modify configuration on the port");
    return 0;
}

int vty_pon_acl_bind_to_llid_show(cli_context *cli, int, char **argv) {
    uint8_t port;
    if (!port_of(cli, argv[0], port)) return 1;
    // The typed ONU number counts from 1, the driver's from 0.
    if (show_onu_bindings(cli, port, cli_arg_num(argv[1]) - 1) == 0)
        cli_out(cli, "There is no traffic-modify configuration on the ont");
    return 0;
}

int vty_pon_acl_bind_to_llid_show_all(cli_context *cli, int, char **argv) {
    uint8_t port;
    if (!port_of(cli, argv[0], port)) return 1;
    int n = 0;
    // Absent ONUs add 0, so the walk can try the full range without asking first which are
    // registered.
    for (uint32_t o = 0; o < kOnus; o++) n += show_onu_bindings(cli, port, o);
    if (n == 0) cli_out(cli, "There is no traffic-modify configuration on the ont");
    return 0;
}

int vty_pon_acl_bind_show_all(cli_context *cli, int, char **) {
    uint32_t n = 0;
    // Uses the same walk as the configuration writer, so this shows the lines that would be saved.
    qel_epon_acl_bind_cfg_show(cli, &n);
    if (n == 0) cli_out(cli, "Error: there is no traffic modify configuration exist");
    return 0;
}

// The actions offered when typing a binding. Deny is a separate command, so it is not part of this
// group.
const char kBindActions[] = "{8021p <0-7> |  (strip-top-vlan | add-top-vlan <1-4094> | "
                            "swap-top-vlan <1-4094> |  strip-inner-vlan | add-inner-vlan "
                            "<1-4094> | swap-inner-vlan <1-4094>) }";
// Must accept what qel_epon_print_action_param can write, or saved lines would fail to load. That
// is why it adds cos, dscp and deny and allows a top and an inner tag action together.
const char kSavedActions[] =
    "{cos <0-7> | 8021p <0-7> | dscp <0-63> | deny | (strip-top-vlan | add-top-vlan <1-4094> | "
    "swap-top-vlan <1-4094>) | (strip-inner-vlan | add-inner-vlan <1-4094> | swap-inner-vlan "
    "<1-4094>)}";

// The grammar is an owned string because some entries are joined from pieces at run time. The
// layout decides how words reach the handler, in typed order unless stated otherwise.
struct Cmd {
    int node;
    std::string grammar;
    cli_handler func;
    int layout = CLI_GROUP_TYPED;
};

// The place of each value in a grammar fixes the argv index its handler reads, so a reordered
// grammar needs a changed handler too.
std::vector<Cmd> acl_commands() {
    const std::string bind_port =
        "traffic-modify pon-port (upstream|downstream) precedence <4-7> acl <8000-8199> ";
    const std::string bind_onu =
        "traffic-modify ont <1-64> (upstream|downstream) precedence <4-7> acl <8000-8199> ";
    // For the groups whose words may come in any order or be left out: the handlers for single
    // MAC, IP and port matches test fixed places for an empty string.
    const int S = CLI_GROUP_SLOTS;
    return {
        {CONFIG_MODE, "acl <8000-8199>", interface_epon_acl},
        {CONFIG_MODE, "no acl <8000-8199>", vty_pon_acl_del},
        {CONFIG_MODE, "no acl all", vty_pon_acl_del_all},
        {ACL_MODE, "mac {dst-mac MAC | src-mac MAC}", vty_pon_acl_match_mac_single, S},
        {ACL_MODE, "mac (dst-mac | src-mac) MAC to MAC", vty_pon_acl_match_mac_range},
        {ACL_MODE, "no mac", vty_pon_acl_match_no_mac},
        {ACL_MODE, "tag-num (none|single|double|triple-or-more)", vty_pon_acl_match_tag_num},
        {ACL_MODE, "no tag-num", vty_pon_acl_match_no_tag_num},
        {ACL_MODE, "vlan-id top-vid <1-4094> to <1-4094>", vty_pon_acl_match_vid_range},
        {ACL_MODE, "vlan-id top-vid <1-4094> ", vty_pon_acl_match_vid_top},
        {ACL_MODE, "no vlan-id ", vty_pon_acl_match_no_vid},
        {ACL_MODE, "8021p (top-8021p | inner-8021p) <0-7> to <0-7>",
         vty_pon_acl_match_ieee8021p_range},
        {ACL_MODE, "8021p top-8021p <0-7> inner-8021p <0-7>", vty_pon_acl_match_ieee8021p},
        {ACL_MODE, "8021p top-8021p <0-7> ", vty_pon_acl_match_ieee8021p},
        {ACL_MODE, "8021p inner-8021p <0-7>", vty_pon_acl_match_ieee8021p_inner},
        {ACL_MODE, "no 8021p", vty_pon_acl_match_no_ieee8021p},
        {ACL_MODE, "eth-type XXXX", vty_pon_acl_match_ethtype},
        {ACL_MODE, "no eth-type", vty_pon_acl_match_no_ethtype},
        {ACL_MODE, "dscp <0-63>", vty_pon_acl_match_dscp},
        {ACL_MODE, "no dscp", vty_pon_acl_match_no_dscp},
        {ACL_MODE, "protocol <0-255>", vty_pon_acl_match_protocol},
        {ACL_MODE, "no protocol", vty_pon_acl_match_no_protocol},
        {ACL_MODE, "ip (dst-ip | src-ip) A.B.C.D to A.B.C.D", vty_pon_acl_match_ip_range},
        {ACL_MODE, "ip {dst-ip A.B.C.D | src-ip A.B.C.D }", vty_pon_acl_match_ip_single, S},
        {ACL_MODE, "no ip", vty_pon_acl_match_no_ip},
        {ACL_MODE, "port (dst-port | src-port) <0-65535> to <0-65535>",
         vty_pon_acl_match_port_dr_sr},
        {ACL_MODE, "port {dst-port <0-65535> | src-port <0-65535>}", vty_pon_acl_match_port_single,
         S},
        {ACL_MODE, "no port", vty_pon_acl_match_no_port},
        {ACL_MODE, "no all", vty_pon_acl_match_no_all},
        {ACL_MODE, "show current", vty_pon_acl_match_show_cur},
        {EXEC_MODE, "show acl <8000-8199>", vty_pon_acl_match_show},
        {EXEC_MODE, "show acl all", vty_pon_acl_match_show_all},
        {INTERFACE_EPON_MODE, bind_port + kBindActions, vty_pon_acl_bind_to_port},
        {INTERFACE_EPON_MODE, bind_port + "deny", vty_pon_acl_bind_to_port_deny},
        {INTERFACE_EPON_MODE, "no traffic-modify pon-port (upstream|downstream) <8000-8199>",
         vty_pon_acl_bind_to_port_del},
        {INTERFACE_EPON_MODE, "no traffic-modify pon-port F/S <1-8> (upstream|downstream) all",
         vty_pon_acl_bind_to_port_del},
        {INTERFACE_EPON_MODE, bind_onu + kBindActions, vty_pon_acl_bind_to_llid},
        {INTERFACE_EPON_MODE, bind_onu + "deny", vty_pon_acl_bind_to_llid_deny},
        {INTERFACE_EPON_MODE, "no traffic-modify ont <1-64> (upstream|downstream) <8000-8199>",
         vty_pon_acl_bind_to_llid_del},
        {INTERFACE_EPON_MODE, "no traffic-modify ont <1-64> (upstream|downstream) all",
         vty_pon_acl_bind_to_llid_del},
        {EXEC_MODE, "show traffic-modify pon-port IFNAME", vty_pon_acl_bind_to_port_show},
        {EXEC_MODE, "show traffic-modify pon-port all", vty_pon_acl_bind_to_port_show_all},
        {EXEC_MODE, "show traffic-modify ont IFNAME <1-64>", vty_pon_acl_bind_to_llid_show},
        {EXEC_MODE, "show traffic-modify ont IFNAME all", vty_pon_acl_bind_to_llid_show_all},
        {EXEC_MODE, "show traffic-modify all", vty_pon_acl_bind_show_all},
        {CONFIG_MODE,
         std::string("traffic-modify pon-port F/S <1-8> (upstream|downstream) precedence <4-7> "
                     "acl <8000-8199> ") +
             kSavedActions,
         acl_bind_line_port},
        {CONFIG_MODE,
         std::string("traffic-modify ont F/S <1-8> <1-64> (upstream|downstream) precedence "
                     "<4-7> acl <8000-8199> ") +
             kSavedActions,
         acl_bind_line_onu},
    };
}

// One text per word, shared by the grammars above. The closing pair of nulls marks the end and has
// to stay last.
const cli_word_text kAclHelp[] = {
    {"acl", "Access control list"},
    {"no", "Negate a command or set its defaults"},
    {"all", "All entries"},
    {"mac", "MAC address match"},
    {"dst-mac", "Destination MAC address"},
    {"src-mac", "Source MAC address"},
    {"to", "End of the range"},
    {"tag-num", "Number of VLAN tags"},
    {"vlan-id", "VLAN id match"},
    {"top-vid", "Outer VLAN id"},
    {"8021p", "802.1p priority"},
    {"top-8021p", "Outer tag priority"},
    {"inner-8021p", "Inner tag priority"},
    {"eth-type", "Ethernet II type ID, in hex format. <H><0600-FFFF>"},
    {"dscp", "DSCP value"},
    {"protocol", "IP protocol number"},
    {"ip", "IP address match"},
    {"dst-ip", "Destination IP address"},
    {"src-ip", "Source IP address"},
    {"port", "L4 port match"},
    {"dst-port", "Destination L4 port"},
    {"src-port", "Source L4 port"},
    {"show", "Show running system information"},
    {"current", "The ACL being edited"},
    {"traffic-modify", "Traffic classified by an ACL"},
    {"pon-port", "The PON port"},
    {"ont", "One ONT"},
    {"upstream", "Upstream traffic"},
    {"downstream", "Downstream traffic"},
    {"precedence", "ACL precedence. <U><4-7>(7 is highest precedence)"},
    {"deny", "Drop the traffic"},
    {"cos", "Class of service"},
    {"strip-top-vlan", "Strip the outer VLAN tag"},
    {"add-top-vlan", "Add an outer VLAN tag"},
    {"swap-top-vlan", "Swap the outer VLAN tag"},
    {"strip-inner-vlan", "Strip the inner VLAN tag"},
    {"add-inner-vlan", "Add an inner VLAN tag"},
    {"swap-inner-vlan", "Swap the inner VLAN tag"},
    {"none", "Untagged"},
    {"single", "One tag"},
    {"double", "Two tags"},
    {"triple-or-more", "Three or more tags"},
    {"IFNAME", "Interface name"},
    {"F/S", "Frame/slot"},
    {nullptr, nullptr}};

} // namespace

// Not installed.
cli_command vty_pon_exit_acl_cmd = {"exit", vty_pon_exit_acl, nullptr, 0, 0, 0};

extern "C" {

void epon_vty_acl_install(struct lyr_ctx *lc) {
    if (!lc || !lc->ctree) return;
    // The rule node is set up before the commands that belong to it. No configuration writer is
    // given here.
    cli_install_config(lc->ctree, ACL_MODE, nullptr);
    cli_install_default(lc->ctree, ACL_MODE);
    // The tree keeps its own copy of each grammar.
    const std::vector<Cmd> cmds = acl_commands();
    // The declarations point into the strings of cmds, so that vector must stay alive and
    // unchanged until the install call has returned.
    std::vector<cli_decl> decls;
    for (const Cmd &c : cmds) decls.push_back({c.node, c.grammar.c_str(), c.func, c.layout});
    cli_install_decls(lc->ctree, decls, kAclHelp);
}

} // extern "C"
