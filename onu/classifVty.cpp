// The classification command group: rule editing in node 126, rule bindings of ONU Ethernet
// ports from the PON interface node, shows, and the printers the ACL group shares. Start-up
// installs it only when PON_ACL_COMMANDS asks for it.
#include <arpa/inet.h>

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "core/eponDevError.h"
#include "core/utilities.h"
#include "driver/eponCmdId.h"
#include "driver/epon_drv_onu_cfg.h"
#include "driver/hwAdapter.h"
#include "onu/classif.h"
#include "onu/onucfg.h"
#include "platform/lyr/lyr_if.h"
#include "pon/ponVty.h"
#include "profiles/srvProfile.h"

namespace {

// Turns typed commands into calls on the classification table and prints what it holds. The node's
// handlers find the id being edited in cli->index, build a match as a 16-byte value and add it;
// the port handlers turn typed numbers, which start at 1, into the table's zero-based ones and
// bind or show rules. Handlers print errors themselves and return 0. The place of each field's
// bytes in a match value is shared by the handlers that fill it, print_value and
// qel_epon_classif_cfg_write, so these must change together.
const char S[] = "=====================================================================\r\n";
// Bit of own_items that says the port has a classification of its own; without it the shows take
// the one from the ONU's service profile.
constexpr uint32_t kOwnClassif = 0x4000;

// cli->index holds the id itself, cast to a pointer, so it must not be dereferenced.
uint16_t edited(cli_context *cli) {
    return static_cast<uint16_t>(reinterpret_cast<uintptr_t>(cli->index));
}

// Numbers sit at the end of the first six bytes, high byte first: one-byte fields in v[5],
// two-byte fields in v[4] and v[5], IPv4 in v[2] to v[5]. A MAC fills all six, and the IP version
// alone is in v[15]. VLAN 1000 is stored as 3 and 232 and printed from 3 * 256 + 232.
void print_value(cli_context *cli, const classif_match &m) {
    const uint8_t *v = m.value;
    switch (m.field) {
    case CLASSIF_F_DST_MAC:
    case CLASSIF_F_SRC_MAC:
        cli_out(cli, "%02x:%02x:%02x:%02x:%02x:%02x", v[0], v[1], v[2], v[3], v[4], v[5]);
        break;
    case CLASSIF_F_COS:
    case CLASSIF_F_PROTOCOL:
    case CLASSIF_F_DSCP_V4:
    case CLASSIF_F_DSCP_V6: cli_out(cli, "%-5d", v[5]); break;
    case CLASSIF_F_VLAN_ID:
    case CLASSIF_F_SRC_PORT:
    case CLASSIF_F_DST_PORT: cli_out(cli, "%-5d", (v[4] << 8) | v[5]); break;
    case CLASSIF_F_ETH_TYPE: cli_out(cli, "0x%02x%02x", v[4], v[5]); break;
    case CLASSIF_F_DST_IP:
    case CLASSIF_F_SRC_IP: cli_out(cli, "%d.%d.%d.%d", v[2], v[3], v[4], v[5]); break;
    case CLASSIF_F_IP_VERSION: cli_out(cli, "%s", v[15] == 6 ? "ip-v6" : "ip-v4"); break;
    // The IPv6 fields have names but no value format here.
    default: cli_out(cli, "-"); break;
    }
}

// Prints the rule's valid matches as a table, then its bind count, which appears even when there
// is no match.
void print_matches(cli_context *cli, const classif_rule &r) {
    bool first = true;
    for (int m = 0; m < CLASSIF_MATCHES; m++) {
        const classif_match &x = r.match[m];
        if (!x.valid) continue;
        // The heading waits for the first valid match, so a rule without one gets no empty table.
        if (first) {
            cli_out(cli, "%s", S);
            cli_out(cli, " %-5s     %-13s      %-10s    %-5s", "Match", "Field", "Validation",
                    "Match");
            cli_out(cli, " %-5s     %-13s      %-10s    %-5s", "Index", "Type", "Operator",
                    "Value");
            cli_out(cli, "%s", S);
            first = false;
        }
        // The number shown is the slot, so gaps stay visible and it is the number that deletes the
        // match. The field is checked against the name table and the operator cut to three bits,
        // which keeps both lookups in range.
        cli_out(cli, " %-5d     %-13s      %-10s    ", m + 1,
                x.field < CLASSIF_F_COUNT ? classif_field_name[x.field] : "-",
                classif_op_symbol[x.op & 7]);
        print_value(cli, x);
    }
    cli_out(cli, "%s", S);
    cli_out(cli, " Binding times : %d", r.bind_count);
    cli_out(cli, "%s", S);
}

// Prints nothing for 0, so handlers can pass a result straight in. The return value is 0 in both
// cases, as the error has been told to the user by then.
int error_text(cli_context *cli, uint32_t rc) {
    if (rc != 0) cli_out(cli, "Error: %s", gax_gpon_errorcode_print(rc));
    return 0;
}

// As error_text, with the prefix and line end that the port binding commands use.
int bind_error(cli_context *cli, uint32_t rc) {
    if (rc != 0) cli_out(cli, "ERROR: %s\r\n", gax_gpon_errorcode_print(rc));
    return 0;
}

// ---- node 5 and 126 ----

int interface_epon_classif(cli_context *cli, int, char **argv) {
    // The number is kept by value in the session, where edited finds it for each later command of
    // the node.
    cli->index = reinterpret_cast<void *>(static_cast<uintptr_t>(cli_arg_num(argv[0])));
    cli->node = CLASSIF_MODE;
    return 0;
}

int vty_pon_classif_del(cli_context *cli, int, char **argv) {
    uint16_t id = static_cast<uint16_t>(cli_arg_num(argv[0]));
    // Asked first to give an absent id its own message. The destroy call repeats the check under
    // its own Lock and adds those for use and bindings.
    if (!qel_epon_classif_entry_check_exist(id)) {
        cli_out(cli, "  Error, There has not ACL existed! %s", "\r\n");
        return 0;
    }
    if (uint32_t rc = qel_epon_classif_entry_destroy(id)) return error_text(cli, rc);
    cli_out(cli, "  ACL ID Delete OK!%s", "\r\n");
    return 0;
}

int vty_pon_classif_no_rule(cli_context *cli, int, char **argv) {
    return error_text(
        cli, qel_epon_classif_rule_del(edited(cli), static_cast<uint8_t>(cli_arg_num(argv[0]))));
}

// 103 or 109 for a classification whose rules cannot be edited as a whole.
uint32_t whole_edit_refusal(uint16_t id) {
    // Use is asked first, so a classification in use answers 103.
    if (qel_epon_classif_entry_check_used(id)) return APP_RULE_ACL_IN_USE;
    if (!qel_epon_classif_entry_check_exist(id)) return APP_RULE_ACL_INVALID;
    return 0;
}

int vty_pon_classif_no_rule_all(cli_context *cli, int, char **) {
    if (uint32_t rc = whole_edit_refusal(edited(cli))) {
        cli_out(cli, "%s", gax_gpon_errorcode_print(rc));
        return 0;
    }
    // The results are dropped: rules that do not exist answer 110, and a rule still bound to a
    // port answers 104 and stays.
    for (uint8_t r = 1; r <= CLASSIF_RULES; r++) qel_epon_classif_rule_del(edited(cli), r);
    return 0;
}

int vty_pon_classif_no_rule_match(cli_context *cli, int, char **argv) {
    uint32_t ids[CLASSIF_MATCHES], n = 0;
    // The list is parsed before the table is asked, so a malformed one changes nothing.
    if (gax_str_2_id_array(argv[1], ids, CLASSIF_MATCHES, 1, CLASSIF_MATCHES, &n) != 0) {
        cli_out(cli, "Error: Invalid rule list.\r\n");
        return 0;
    }
    if (uint32_t rc = whole_edit_refusal(edited(cli))) {
        cli_out(cli, "%s", gax_gpon_errorcode_print(rc));
        return 0;
    }
    uint8_t rule = static_cast<uint8_t>(cli_arg_num(argv[0]));
    int ok = 0, failed = 0;
    // Deleting by number in a loop works because qel_epon_classif_rule_match_del leaves the other
    // matches in their slots. A refusal is counted and the rest are still tried.
    for (uint32_t i = 0; i < n; i++) {
        uint32_t rc = qel_epon_classif_rule_match_del(edited(cli), rule, uint8_t(ids[i]));
        rc == 0 ? ok++ : failed++;
        // One match gets its exact error text; a longer list gets the totals below instead.
        if (n == 1) error_text(cli, rc);
    }
    if (n > 1) cli_out(cli, "  Configure rule match, success: %d, failed: %d\r\n", ok, failed);
    return 0;
}

uint8_t op_of(const char *w) {
    if (w[0] == 'n') {
        if (w[1] == 'e') return 0;
        return strlen(w) > 4 && w[4] == 'q' ? 2 : 6;
    }
    // The second letter parts equal, 1, from exists, 5.
    if (w[0] == 'e') return w[1] == 'q' ? 1 : 5;
    if (w[0] == 'l') return 3;
    if (w[0] == 'g') return 4;
    return 7;
}

// argv: rule, operator, value.
template <typename Fill> int add_match(cli_context *cli, char **argv, uint8_t field, Fill fill) {
    // Zeroed first, so the value bytes that the field does not use are 0. The valid flag can stay
    // 0, as the table sets it in the slot it picks.
    classif_match m{};
    m.field = field;
    m.op = op_of(argv[1]);
    // A fill that refuses the text returns false, and the table is then left alone.
    if (!fill(m.value, argv[2])) return 0;
    return error_text(cli, qel_epon_classif_rule_match_add(
                               edited(cli), static_cast<uint8_t>(cli_arg_num(argv[0])), &m));
}

// The six bytes go to the start of the value, where print_value reads them. The lambda captures
// cli so that it can report a bad address itself.
int match_mac(cli_context *cli, char **argv, uint8_t field) {
    return add_match(cli, argv, field, [&](uint8_t *v, const char *t) {
        if (l2_convert_ether_addr(t, v) == 0) return true;
        cli_out(cli, "Error: Invalid MAC address");
        return false;
    });
}

// For fields of one byte. The cast drops higher bits, so the range in the command's grammar, such
// as 0-7 for cos, is what limits the value.
int match_byte(cli_context *cli, char **argv, uint8_t field) {
    return add_match(cli, argv, field, [](uint8_t *v, const char *t) {
        v[5] = static_cast<uint8_t>(cli_arg_num(t));
        return true;
    });
}

// Splits the number high byte first: 4094 is 0x0FFE and becomes 15 and 254.
int match_word(cli_context *cli, char **argv, uint8_t field) {
    return add_match(cli, argv, field, [](uint8_t *v, const char *t) {
        uint32_t x = cli_arg_num(t);
        v[4] = static_cast<uint8_t>(x >> 8);
        v[5] = static_cast<uint8_t>(x);
        return true;
    });
}

// The first octet lands in v[2] and the fourth in v[5], the bytes print_value shows in that order.
int match_ip(cli_context *cli, char **argv, uint8_t field) {
    return add_match(cli, argv, field, [](uint8_t *v, const char *t) {
        in_addr a{};
        if (pal_inet_pton(AF_INET, t, &a) != 1) return false;
        memcpy(v + 2, &a.s_addr, 4); // network order: first octet first
        return true;
    });
}

int vty_pon_classif_rule_match_dst_mac(cli_context *c, int, char **a) {
    return match_mac(c, a, CLASSIF_F_DST_MAC);
}
int vty_pon_classif_rule_match_src_mac(cli_context *c, int, char **a) {
    return match_mac(c, a, CLASSIF_F_SRC_MAC);
}
int vty_pon_classif_rule_match_8021p(cli_context *c, int, char **a) {
    return match_byte(c, a, CLASSIF_F_COS);
}
int vty_pon_classif_rule_match_vid(cli_context *c, int, char **a) {
    return match_word(c, a, CLASSIF_F_VLAN_ID);
}
int vty_pon_classif_rule_match_eth_type(cli_context *cli, int, char **argv) {
    return add_match(cli, argv, CLASSIF_F_ETH_TYPE, [&](uint8_t *v, const char *t) {
        // The grammar takes a free word here, so length, digits and range are checked by hand.
        // Four digits also cap the value at 0xFFFF.
        if (strlen(t) != 4) {
            cli_out(cli, "Error: Invalid Ethernet type!");
            return false;
        }
        bool hex = true;
        // The length check above makes four characters readable. isxdigit needs the cast, as a
        // negative char would be undefined behaviour.
        for (int i = 0; i < 4; i++) hex = hex && isxdigit(static_cast<unsigned char>(t[i]));
        unsigned long x = hex ? strtoul(t, nullptr, 16) : 0;
        // Ethernet uses smaller numbers in this place as a frame length, so 05ff is refused and
        // 0600 is the first type accepted.
        if (!hex || x < 0x0600) {
            cli_out(cli, "Error: Invalid Ethernet type, must be in hex format. <H><0600-FFFF>!");
            return false;
        }
        // For 0800 the bytes are 8 and 0.
        v[4] = static_cast<uint8_t>(x >> 8);
        v[5] = static_cast<uint8_t>(x);
        return true;
    });
}
int vty_pon_classif_rule_match_dst_ip(cli_context *c, int, char **a) {
    return match_ip(c, a, CLASSIF_F_DST_IP);
}
int vty_pon_classif_rule_match_src_ip(cli_context *c, int, char **a) {
    return match_ip(c, a, CLASSIF_F_SRC_IP);
}
int vty_pon_classif_rule_match_protocol(cli_context *c, int, char **a) {
    return match_byte(c, a, CLASSIF_F_PROTOCOL);
}
int vty_pon_classif_rule_match_dscp_v4(cli_context *c, int, char **a) {
    return match_byte(c, a, CLASSIF_F_DSCP_V4);
}
int vty_pon_classif_rule_match_dscp_v6(cli_context *c, int, char **a) {
    return match_byte(c, a, CLASSIF_F_DSCP_V6);
}
int vty_pon_classif_rule_match_dst_port(cli_context *c, int, char **a) {
    return match_word(c, a, CLASSIF_F_DST_PORT);
}
int vty_pon_classif_rule_match_src_port(cli_context *c, int, char **a) {
    return match_word(c, a, CLASSIF_F_SRC_PORT);
}
int vty_pon_classif_rule_match_ip_ver(cli_context *cli, int, char **argv) {
    return add_match(cli, argv, CLASSIF_F_IP_VERSION, [](uint8_t *v, const char *t) {
        // The grammar allows two words, so whatever is not ip-v6 is ip-v4. The printers likewise
        // test for 6 and take the rest as version 4.
        v[15] = strcmp(t, "ip-v6") == 0 ? 6 : 4;
        return true;
    });
}

int vty_pon_classif_rule_match_show(cli_context *cli, int, char **argv) {
    return error_text(cli,
                      qel_epon_classif_print(cli, static_cast<uint16_t>(cli_arg_num(argv[0]))));
}
int vty_pon_classif_rule_match_show_all(cli_context *cli, int, char **) {
    // Goes through all ids and returns 0, so there is no error to print here.
    return static_cast<int>(qel_epon_classif_matching_show(cli));
}
int vty_pon_classif_rule_match_show_cur(cli_context *cli, int, char **) {
    // Prints the classification that the session is editing.
    return error_text(cli, qel_epon_classif_print(cli, edited(cli)));
}
int vty_pon_exit_classif(cli_context *cli, int, char **) {
    cli->node = CONFIG_MODE;
    return 0;
}
int vty_pon_classif_no_match_nothing(cli_context *, int, char **) {
    return 0;
}

// ---- bindings of node 120 ----

int vty_pon_classif_bind(cli_context *cli, int argc, char **argv) {
    // The PON port comes from the node the session is in; ONU and Ethernet port are typed from 1
    // and used from 0.
    uint8_t port = epon_vty_port_id(cli);
    uint32_t onu = cli_arg_num(argv[0]) - 1, eth = cli_arg_num(argv[1]) - 1;
    uint16_t id = static_cast<uint16_t>(cli_arg_num(argv[2]));
    uint8_t rule = static_cast<uint8_t>(cli_arg_num(argv[3]));
    uint32_t rc;
    // Both forms of the command share this handler. The long one brings precedence, queue and mark
    // as arguments 4 to 6, the short one stops after the rule and gets defaults.
    if (argc >= 7) {
        // 255 is the table's value for no mark; a typed priority is 0 to 7, so the two cannot be
        // confused.
        uint8_t mark =
            strcmp(argv[6], "no-priority-mark") == 0 ? 255 : uint8_t(cli_arg_num(argv[6]));
        rc = qel_epon_classif_rule_set(0, port, onu, eth, id, rule, uint8_t(cli_arg_num(argv[4])),
                                       uint8_t(cli_arg_num(argv[5])), mark);
    } else {
        rc = qel_epon_classif_bind_rule_init(0, port, onu, eth, id, rule);
    }
    // Treatment first, binding second: a refused treatment stops here and the port is not touched.
    if (rc == 0) rc = qel_epon_classif_rule_bind(0, port, onu, eth, id, rule);
    return bind_error(cli, rc);
}

int vty_pon_classif_no_bind(cli_context *cli, int, char **argv) {
    return bind_error(
        cli, qel_epon_classif_rule_no_bind(
                 0, epon_vty_port_id(cli), cli_arg_num(argv[0]) - 1, cli_arg_num(argv[1]) - 1,
                 static_cast<uint16_t>(cli_arg_num(argv[2])), uint8_t(cli_arg_num(argv[3]))));
}

// The classification of an ONU port's service profile; 0 none.
uint32_t profile_classif(uint8_t port, uint32_t onu, uint32_t eth, uint16_t &id) {
    // Follows the chain from the ONU's record to its service profile and on to the classification
    // named for this Ethernet port. Both records are on the heap and freed on each return; id is
    // written only at the end, so an error leaves it alone.
    auto rec = std::make_unique<onu_cfg_record>();
    uint32_t rc =
        qel_epon_hw_onu_get(port, static_cast<uint8_t>(onu), ONU_GET_CFG_RECORD, rec.get());
    if (rc != 0) return rc;
    auto cfg = std::make_unique<srv_profile_cfg>();
    uint32_t count = 0;
    // The profile call also fills a name and a count, neither of which is needed here.
    char name[32] = {};
    rc = gax_gpon_srvprofile_get(rec->srv_profile_id, name, &count, cfg.get());
    if (rc != 0) return rc;
    // A port number past the profile's table counts as having no classification and is not used as
    // an index.
    id = eth < SRV_ETH_PORT_NUM ? cfg->eth_port[eth].classification : 0;
    return 0;
}

const char kNote[] =
    "  Note: * the port's own configuration, @ configuration read from the ONT\r\n";

int vty_pon_classif_bind_show(cli_context *cli, int, char **argv) {
    uint8_t port = epon_vty_port_id(cli);
    uint32_t onu = cli_arg_num(argv[0]) - 1, eth = cli_arg_num(argv[1]) - 1;
    classif_entry remote{};
    qel_epon_onucfg_eth_classif_bind_get_remote(0, port, onu, eth, &remote);
    onu_eth_port_cfg pc{};
    uint32_t rc =
        qel_epon_hw_onu_port_get(port, uint8_t(onu), uint8_t(eth), ONU_PORT_GET_ETH_CFG, &pc);
    if (rc != 0) {
        cli_out(cli, "%s", gax_gpon_errorcode_print(rc));
        return 0;
    }
    uint16_t id = 0;
    uint8_t mask = 0;
    // Decides where the id comes from and whether the lines below carry the asterisk that the note
    // explains.
    bool own = (pc.own_items & kOwnClassif) != 0;
    if (own) {
        rc = qel_epon_classif_bind_get(0, port, onu, eth, &id, &mask);
        // Not installed is no error for a show: id stays 0 and the range check below prints that
        // nothing is bound.
        if (rc != 0 && rc != APP_RULE_ACL_NOT_INSTALLED) return bind_error(cli, rc);
    } else {
        rc = profile_classif(port, onu, eth, id);
        if (rc != 0) {
            cli_out(cli, "%s", gax_gpon_errorcode_print(rc));
            return 0;
        }
    }
    // Catches 0 as well as any other id outside the table, for both sources.
    if (id < CLASSIF_ID_MIN || id > CLASSIF_ID_MAX) {
        cli_out(cli, "ERROR: There is no ACL bound to current ONT port.\r\n");
        return 0;
    }
    cli_out(cli, "%s", S);
    cli_out(cli, "  Frame/Slot             : %d/%d\r\n", 0, 0);
    cli_out(cli, "  Port                   : %d\r\n", port + 1);
    cli_out(cli, "  ONT ID                 : %d\r\n", static_cast<int>(onu + 1));
    cli_out(cli, "  Port ID                : %d\r\n", static_cast<int>(eth + 1));
    // The longest list a mask can give is of the form 1-2,4-5,7-8, eleven characters, so the text
    // is never cut.
    char rules[40];
    // For a classification from the profile the mask is still 0; the text is then NONE and is not
    // printed.
    gaxRuleFlag2RuleStr(mask, rules, sizeof rules);
    if (own) {
        cli_out(cli, "  Bound ACL ID           : %d *\r\n", id);
        cli_out(cli, "  Bound Rule ID          : %s *\r\n", rules);
    } else {
        cli_out(cli, "  Bound ACL ID           : %d\r\n", id);
    }
    cli_out(cli, "%s", S);
    cli_out(cli, "%s", kNote);
    // The profile names a classification and no rules, so details follow just for the port's own
    // binding. r starts at 0 here because qel_epon_classif_rule_print takes a zero-based index.
    if (own)
        for (uint8_t r = 0; r < CLASSIF_RULES; r++)
            if (mask & (1u << r)) qel_epon_classif_rule_print(cli, id, r);
    return 0;
}

int vty_pon_classif_bind_show_all(cli_context *cli, int, char **argv) {
    uint8_t port = epon_vty_port_id(cli);
    uint32_t onu = cli_arg_num(argv[0]) - 1;
    onu_port_cap cap{};
    uint32_t rc = qel_epon_onucfg_onu_config_cap_get(0, port, onu, &cap);
    if (rc != 0) {
        cli_out(cli, "%s", gax_gpon_errorcode_print(rc));
        return 0;
    }
    // Tested before the heading, so an ONU without Ethernet ports gets one sentence and no empty
    // table.
    if (cap.eth_num == 0) {
        cli_out(cli, "No ethernet port configured on this onu.");
        return 0;
    }
    cli_out(cli, "%s", S);
    cli_out(cli, "  Port  Type  ACL  Rule\r\n");
    cli_out(cli, "%s", S);
    // The first output of a pass is the start of a row. Each case that completes the row continues
    // with the next port, and what falls through to the end is shown as None.
    for (uint32_t e = 0; e < cap.eth_num; e++) {
        cli_out(cli, "  %-4d  %-4s  ", static_cast<int>(e + 1), "ETH");
        onu_eth_port_cfg pc{};
        // One port that cannot be read gets a dash, and the list goes on with the others.
        if (qel_epon_hw_onu_port_get(port, uint8_t(onu), uint8_t(e), ONU_PORT_GET_ETH_CFG, &pc) !=
            0) {
            cli_out(cli, "%s\r\n", "-");
            continue;
        }
        uint16_t id = 0;
        uint8_t mask = 0;
        if (pc.own_items & kOwnClassif) {
            rc = qel_epon_classif_bind_get(0, port, onu, e, &id, &mask);
            // An error ends this row with its text; not installed leaves id at 0 and so ends as
            // None.
            if (rc != 0 && rc != APP_RULE_ACL_NOT_INSTALLED) {
                bind_error(cli, rc);
                continue;
            }
            // Needs a table id and at least one rule: a port with an id but mask 0 is listed as
            // None.
            if (id >= CLASSIF_ID_MIN && id <= CLASSIF_ID_MAX && mask != 0) {
                char rules[40];
                gaxRuleFlag2RuleStr(mask, rules, sizeof rules);
                cli_out(cli, "%d ", id);
                cli_out(cli, "%s *\r\n", rules);
                continue;
            }
        } else if (profile_classif(port, onu, e, id) == 0 && id >= CLASSIF_ID_MIN &&
                   id <= CLASSIF_ID_MAX) {
            cli_out(cli, "%d %s\r\n", id, "-");
            continue;
        }
        cli_out(cli, "%s\r\n", "None");
    }
    cli_out(cli, "%s", S);
    cli_out(cli, "%s", kNote);
    return 0;
}

// The node's writer adds no text to the configuration; qel_epon_classif_cfg_write is the function
// that prints the table as commands.
int ont_acl_config_write(cli_context *) {
    return 0;
}

// The grammar is a string because many of them are put together at run time.
struct Cmd {
    int node;
    std::string grammar;
    cli_handler func;
};

// The words of classif_op_name in the same order. A new operator needs a place in both, in
// classif_op_symbol and in op_of.
const char kOps[] =
    "(never-match|equal|not-equal|less-or-equal|greater-or-equal|exists|not-exist|always-match)";

// Builds the list that the installer turns into commands. The ranges in the grammars matter beyond
// help text: several handlers cast the typed number without checking it.
std::vector<Cmd> classif_commands() {
    // Gives, for cos, a rule number, the match keyword, the field, the operator choice and a value
    // of 0-7. The variable parts come in the order rule, operator, value, as add_match reads them.
    auto m = [](const char *field, const char *value) {
        return std::string("rule <1-8> match ") + field + " " + kOps + " " + value;
    };
    // Shared by the short, the long and the no form, so that arguments 0 to 3 mean ONU, Ethernet
    // port, classification and rule in each.
    const std::string bind = "ont port classification <1-64> eth <1-24> acl <9000-9499> rule <1-8>";
    return {
        {CONFIG_MODE, "ont access-list <1-5000>", interface_epon_classif},
        {CONFIG_MODE, "no acl <9000-9499>", vty_pon_classif_del},
        {CLASSIF_MODE, "no rule <1-8>", vty_pon_classif_no_rule},
        {CLASSIF_MODE, "no rule all", vty_pon_classif_no_rule_all},
        {CLASSIF_MODE, "no rule <1-8> macth MATCH-LIST", vty_pon_classif_no_rule_match},
        {CLASSIF_MODE, m("dst-mac", "MAC"), vty_pon_classif_rule_match_dst_mac},
        {CLASSIF_MODE, m("src-mac", "MAC"), vty_pon_classif_rule_match_src_mac},
        {CLASSIF_MODE, m("cos", "<0-7>"), vty_pon_classif_rule_match_8021p},
        {CLASSIF_MODE, m("vlan-id", "<1-4094>"), vty_pon_classif_rule_match_vid},
        {CLASSIF_MODE, m("eth-type", "XXXX"), vty_pon_classif_rule_match_eth_type},
        {CLASSIF_MODE, m("dst-ip", "A.B.C.D"), vty_pon_classif_rule_match_dst_ip},
        {CLASSIF_MODE, m("src-ip", "A.B.C.D"), vty_pon_classif_rule_match_src_ip},
        {CLASSIF_MODE, m("protocol", "<0-255>"), vty_pon_classif_rule_match_protocol},
        {CLASSIF_MODE, m("dscp-v4", "<0-63>"), vty_pon_classif_rule_match_dscp_v4},
        {CLASSIF_MODE, m("dscp-v6", "<0-63>"), vty_pon_classif_rule_match_dscp_v6},
        {CLASSIF_MODE, m("dst-port", "<0-65535>"), vty_pon_classif_rule_match_dst_port},
        {CLASSIF_MODE, m("src-port", "<0-65535>"), vty_pon_classif_rule_match_src_port},
        {CLASSIF_MODE, m("ip-version", "(ip-v4 | ip-v6)"), vty_pon_classif_rule_match_ip_ver},
        {EXEC_MODE, "show acl <9000-9499>", vty_pon_classif_rule_match_show},
        {INTERFACE_EPON_MODE,
         bind + " precedence <0-255> queue-mapped <0-7> priority-mark (<0-7>|no-priority-mark)",
         vty_pon_classif_bind},
        {INTERFACE_EPON_MODE, bind, vty_pon_classif_bind},
        {INTERFACE_EPON_MODE, "no " + bind, vty_pon_classif_no_bind},
        {EXEC_MODE, "show ont port classification <1-64> eth <1-24>", vty_pon_classif_bind_show},
        {EXEC_MODE, "show ont port classification <1-64> eth all", vty_pon_classif_bind_show_all},
    };
}

// Help texts by keyword, for the words in the grammars above; the pair of null pointers ends the
// list.
const cli_word_text kClassifHelp[] = {{"ont", "ONT settings"},
                                      {"access-list", "ONT access control list"},
                                      {"no", "Negate a command or set its defaults"},
                                      {"acl", "ONT access control list"},
                                      {"rule", "Classification rule"},
                                      {"all", "All entries"},
                                      {"macth", "Rule matches"},
                                      {"match", "Rule match"},
                                      {"show", "Show running system information"},
                                      {"port", "ONT port"},
                                      {"classification", "Port classification"},
                                      {"eth", "Ethernet port"},
                                      {"precedence", "Rule precedence"},
                                      {"queue-mapped", "Queue of matching frames"},
                                      {"priority-mark", "802.1p priority to mark"},
                                      {"no-priority-mark", "No priority mark"},
                                      {nullptr, nullptr}};

} // namespace

// Command objects that exist but are not installed.
cli_command vty_pon_classif_rule_match_show_all_cmd = {
    "show acl all", vty_pon_classif_rule_match_show_all, nullptr, 0, 0, 0};
cli_command vty_pon_classif_rule_match_show_cur_cmd = {
    "show current", vty_pon_classif_rule_match_show_cur, nullptr, 0, 0, 0};
cli_command vty_pon_exit_classif_cmd = {"exit", vty_pon_exit_classif, nullptr, 0, 0, 0};
cli_command vty_pon_classif_no_match_cmds[] = {
    {"no rule <1-8> match (dscp-v4 | dscp-v6)", vty_pon_classif_no_match_nothing, nullptr, 0, 0, 0},
    {"no rule <1-8> match protocol", vty_pon_classif_no_match_nothing, nullptr, 0, 0, 0},
    {"no rule <1-8> match (dst-ip | src-ip)", vty_pon_classif_no_match_nothing, nullptr, 0, 0, 0},
    {"no rule <1-8> match eth-type", vty_pon_classif_no_match_nothing, nullptr, 0, 0, 0},
    {"no rule <1-8> match vlan-id", vty_pon_classif_no_match_nothing, nullptr, 0, 0, 0},
    {"no rule <1-8> match cos", vty_pon_classif_no_match_nothing, nullptr, 0, 0, 0},
    {"no rule <1-8> match (dst-mac | src-mac)", vty_pon_classif_no_match_nothing, nullptr, 0, 0,
     0}};

extern "C" {

// Joins neighbouring rules to ranges. For 0x0B rules 1 and 2 give 1-2, rule 3 is skipped and rule
// 4 stands alone, so the text is 1-2,4.
void gaxRuleFlag2RuleStr(uint8_t mask, char *out, uint32_t size) {
    if (!out || size == 0) return;
    std::string s;
    for (int r = 1; r <= CLASSIF_RULES;) {
        if (!(mask & (1u << (r - 1)))) {
            r++;
            continue;
        }
        // Bit end belongs to rule end + 1, so the loop below looks one rule ahead and stops at
        // rule 8 at the latest.
        int end = r;
        while (end < CLASSIF_RULES && (mask & (1u << end))) end++;
        s +=
            end > r ? std::to_string(r) + "-" + std::to_string(end) + "," : std::to_string(r) + ",";
        // Goes on behind the run, so its rules are not listed a second time.
        r = end + 1;
    }
    // Each run adds a trailing comma; the last is removed, which needs a string that is not empty.
    if (s.empty())
        s = "NONE";
    else
        s.pop_back();
    // Cuts a text too long for the buffer and still ends it with a zero byte.
    snprintf(out, size, "%s", s.c_str());
}

// Works on a copy, so the table's semaphore is free while the output is written. It prints each
// valid rule with its matches, but not the treatment, which qel_epon_classif_rule_print shows.
uint32_t qel_epon_classif_print(struct cli_context *cli, uint16_t id) {
    classif_entry e;
    uint32_t rc = qel_epon_classif_entry_get(id, &e);
    if (rc != 0) return rc;
    // The copy succeeds for an absent id too, so absence has to be tested here.
    if (!e.valid) return APP_RULE_ACL_INVALID;
    cli_out(cli, "%s", S);
    cli_out(cli, " ACL %d", id);
    for (int r = 0; r < CLASSIF_RULES; r++) {
        if (!e.rule[r].valid) continue;
        cli_out(cli, "%s", S);
        cli_out(cli, " Rule %d", r + 1);
        print_matches(cli, e.rule[r]);
    }
    return 0;
}

// Prints one rule with its treatment. The index starts at 0, unlike the rule numbers the table
// functions take, and is shown with 1 added.
uint32_t qel_epon_classif_rule_print(struct cli_context *cli, uint16_t id, uint8_t index) {
    classif_entry e;
    uint32_t rc = qel_epon_classif_entry_get(id, &e);
    if (rc != 0) return rc;
    if (!e.valid) return APP_RULE_ACL_INVALID;
    // The range test stands first, as it protects the array access after it.
    if (index >= CLASSIF_RULES || !e.rule[index].valid) return APP_RULE_INVALID;
    const classif_rule &r = e.rule[index];
    cli_out(cli, "%s", S);
    cli_out(cli, " ACL %d", id);
    cli_out(cli, "%s", S);
    cli_out(cli, " Rule %d", index + 1);
    cli_out(cli, " Precedence                : %d", r.precedence);
    cli_out(cli, " Mapped queue index        : %d", r.queue);
    // A mark above 7, such as the default 255, is no priority and is shown as the word that the
    // bind command accepts.
    if (r.pri_mark <= 7)
        cli_out(cli, " Ethernet priority to mark : %d", r.pri_mark);
    else
        cli_out(cli, " Ethernet priority to mark : no-priority-mark");
    print_matches(cli, r);
    return 0;
}

uint32_t qel_epon_classif_matching_show(struct cli_context *cli) {
    // Absent ids return an error that is ignored here, so they leave no trace in the output.
    for (uint16_t id = CLASSIF_ID_MIN; id <= CLASSIF_ID_MAX; id++) qel_epon_classif_print(cli, id);
    return 0;
}

uint32_t qel_epon_classif_no_acl_all(struct cli_context *cli) {
    int done = 0;
    // Entries in use or with a bound rule are refused by the destroy call; they stay and are not
    // counted as done.
    for (uint16_t id = CLASSIF_ID_MIN; id <= CLASSIF_ID_MAX; id++)
        if (qel_epon_classif_entry_check_exist(id) && qel_epon_classif_entry_destroy(id) == 0)
            done++;
    cli_out(cli, "Number of ONT ACLs that can be delete: %d, success: %d", CLASSIF_ID_COUNT, done);
    return 0;
}

// Takes a copy of one entry at a time, so entries changed during the run may appear in their old
// or new state. Absent entries, invalid rules and empty match slots are left out.
uint32_t qel_epon_classif_cfg_write(struct cli_context *cli) {
    for (uint16_t id = CLASSIF_ID_MIN; id <= CLASSIF_ID_MAX; id++) {
        classif_entry e;
        if (qel_epon_classif_entry_get(id, &e) != 0 || !e.valid) continue;
        for (int r = 0; r < CLASSIF_RULES; r++) {
            if (!e.rule[r].valid) continue;
            // Repeated for each valid rule, so a classification with three rules has three such
            // lines.
            cli_out(cli, "acl %d", id);
            for (const classif_match &m : e.rule[r].match) {
                if (!m.valid) continue;
                // Uses the operator words, where print_matches uses the symbols; the two lookups
                // are limited in the same way.
                cli_out(cli, "  rule %d match %s %s ", r + 1,
                        m.field < CLASSIF_F_COUNT ? classif_field_name[m.field] : "-",
                        classif_op_name[m.op & 7]);
                const uint8_t *v = m.value;
                // Reads the same bytes as print_value but without padding, and writes the Ethernet
                // type without 0x, in the four-digit form that the eth-type command takes.
                switch (m.field) {
                case CLASSIF_F_DST_MAC:
                case CLASSIF_F_SRC_MAC:
                    cli_out(cli, "%02x:%02x:%02x:%02x:%02x:%02x", v[0], v[1], v[2], v[3], v[4],
                            v[5]);
                    break;
                case CLASSIF_F_COS:
                case CLASSIF_F_PROTOCOL:
                case CLASSIF_F_DSCP_V4:
                case CLASSIF_F_DSCP_V6: cli_out(cli, "%d", v[5]); break;
                case CLASSIF_F_VLAN_ID:
                case CLASSIF_F_SRC_PORT:
                case CLASSIF_F_DST_PORT: cli_out(cli, "%d", (v[4] << 8) | v[5]); break;
                case CLASSIF_F_ETH_TYPE: cli_out(cli, "%02x%02x", v[4], v[5]); break;
                case CLASSIF_F_DST_IP:
                case CLASSIF_F_SRC_IP: cli_out(cli, "%d.%d.%d.%d", v[2], v[3], v[4], v[5]); break;
                case CLASSIF_F_IP_VERSION:
                    cli_out(cli, "%s", v[15] == 6 ? "ip-v6" : "ip-v4");
                    break;
                default: cli_out(cli, "-"); break;
                }
            }
        }
    }
    return 0;
}

void epon_vty_classif_install(struct lyr_ctx *lc) {
    // Without a command tree there is nothing to install into, and the call does nothing.
    if (!lc || !lc->ctree) return;
    cli_install_config(lc->ctree, CLASSIF_MODE, ont_acl_config_write);
    cli_install_default(lc->ctree, CLASSIF_MODE);
    // The tree keeps its own copy of each grammar.
    const std::vector<Cmd> cmds = classif_commands();
    std::vector<cli_decl> decls;
    // The declarations borrow the text of the strings in cmds, which must therefore stay alive and
    // unchanged until cli_install_decls returns.
    for (const Cmd &c : cmds) decls.push_back({c.node, c.grammar.c_str(), c.func});
    cli_install_decls(lc->ctree, decls, kClassifHelp);
}

} // extern "C"
