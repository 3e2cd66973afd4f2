// The home gateway's DHCP server (its LAN address and its pool, sent to the ONU at once) and the
// number of MAC addresses the OLT learns for an ONU (stored with the ONU's configuration).
#include "core/eponDevError.h"
#include "onu/onuVtyInternal.h"
#include "onu/onucfg.h"
#include "platform/lyr/lyr_if.h"
#include "pon/onura.h"

using namespace onuvty;

namespace {

const char kGetError[] = "get dhcp_server error!";
// Both refusal texts in pool_ok spell out 20, and so does the comment above it, so a change here
// has to be carried there by hand.
constexpr uint32_t kMinPool = 20;

// The two records of the ONU's DHCP server as the OAM builders take them.
struct onu_dhcp_lan_cfg {
    uint32_t ip;
    uint32_t mask;
};
// Packed because the fields before start take 7 bytes: without the attribute the compiler would
// pad start to offset 8 and the record would grow from 27 to 28 bytes.
struct __attribute__((packed)) onu_dhcp_server_cfg {
    uint16_t mask; // which members the record carries
    uint8_t state;
    uint8_t lease[4];
    uint32_t start;
    uint32_t end;
    uint32_t dns[3];
};
// Stops the build when a changed member or lost packing alters the size of a record, since both
// are handed to the get and set calls by address.
static_assert(sizeof(onu_dhcp_lan_cfg) == 8 && sizeof(onu_dhcp_server_cfg) == 27, "DHCP records");

// DHCP server record members.
enum : uint16_t {
    // One bit per member, so that a request can combine them: a command giving only the start and
    // end of the pool sends mask 0x04 | 0x08 = 0x0c.
    kState = 0x01,
    kLease = 0x02,
    kStart = 0x04,
    kEnd = 0x08,
    kDns1 = 0x10,
    kDns2 = 0x20,
    kDns3 = 0x40,
};

// The lease time travels in the ONU's byte order, most significant byte first.
void put_lease(uint8_t *b, uint32_t v) {
    // The shifts run 24, 16, 8, 0, so the result does not depend on the host's byte order: 3600
    // (0x0e10) is stored as 00 00 0e 10.
    for (int i = 0; i < 4; i++) b[i] = static_cast<uint8_t>(v >> (24 - 8 * i));
}
// Reverse of put_lease. The casts come before the shifts because a byte would otherwise be
// promoted to signed int, and a first byte of 0x80 or more would not fit after a shift by 24.
uint32_t lease_of(const uint8_t *b) {
    return uint32_t(b[0]) << 24 | uint32_t(b[1]) << 16 | uint32_t(b[2]) << 8 | b[3];
}

// The pool check: start above end, or fewer than 20 addresses counted on the last octet.
bool pool_ok(cli_context *cli, uint32_t start, uint32_t end, bool both) {
    // Comparing the addresses as plain numbers, and masking with 0xff below, relies on the last
    // octet being in the low byte.
    if (start > end) {
        cli_out(cli, "The start ip must less than end!");
        return false;
    }
    // Both ends belong to the pool, hence the + 1: .10 to .29 gives 29 - 10 + 1 = 20 and passes,
    // .10 to .28 gives 19 and is refused.
    uint32_t count = ((end & 0xff) - (start & 0xff) + 1) & 0xff;
    if (count < kMinPool) {
        cli_out(cli, "%s",
                both ? "The total number of ips between the starting IP and the ending IP must be "
                       "greater than or equal to 20!"
                     : "The dhcp ip pool must >= 20!");
        return false;
    }
    return true;
}

} // namespace

extern "C" {

int vty_interface_epon_ont_dhcp_server_ip_set(cli_context *cli, int, char **argv) {
    uint8_t port = port_of(cli), onu = onu_of(argv[0]);
    onu_dhcp_lan_cfg want{addr_of(argv[1]), addr_of(argv[2])}, now{};
    if (qel_epon_onucfg_onu_dhcp_server_lan_info_get(kSlot, port, onu, &now) != 0) {
        cli_out(cli, "%s", kGetError);
        return 0;
    }
    if ((now.ip & now.mask) != (want.ip & want.mask)) {
        cli_out(cli, "the set Addresses and onu's lan-ip are not in the same network segment! ");
        return 0;
    }
    if (qel_epon_onucfg_onu_dhcp_server_lan_info_set(kSlot, port, onu, &want) != 0)
        cli_out(cli, "%s", kGetError);
    return 0;
}

// argv: ONU, then one entry per member in grammar order, empty when the member is absent.
int vty_interface_epon_ont_dhcp_server_set(cli_context *cli, int argc, char **argv) {
    // The ONU and seven member entries make eight; this guard is what allows argv[1] to argv[7] to
    // be read below without further checks.
    if (argc < 8) return 0;
    uint8_t port = port_of(cli), onu = onu_of(argv[0]);
    onu_dhcp_server_cfg now{};
    if (qel_epon_onucfg_onu_dhcp_server_info_get(kSlot, port, onu, &now) != 0) {
        cli_out(cli, "%s", kGetError);
        return 0;
    }
    // The request starts empty instead of as a copy of the ONU's record: only members typed in the
    // command get a value and a mask bit, and the record just read serves the pool check alone.
    onu_dhcp_server_cfg req{};
    auto given = [&](int i) { return argv[i][0] != '\0'; };
    // The comma operator keeps the mask bit and the value under the same condition; splitting them
    // into two statements without braces would set the value even for an absent member.
    if (given(1)) req.mask |= kState, req.state = argv[1][0] == 'e' ? 1 : 0;
    if (given(2)) req.mask |= kLease, put_lease(req.lease, cli_arg_num(argv[2]));
    if (given(3)) req.mask |= kStart, req.start = addr_of(argv[3]);
    if (given(4)) req.mask |= kEnd, req.end = addr_of(argv[4]);
    if (given(5)) req.mask |= kDns1, req.dns[0] = addr_of(argv[5]);
    if (given(6)) req.mask |= kDns2, req.dns[1] = addr_of(argv[6]);
    if (given(7)) req.mask |= kDns3, req.dns[2] = addr_of(argv[7]);
    // A missing end of the pool is taken from the ONU, so the check covers the pool as it would
    // become. With .100 to .200 on the ONU, a new start of .181 leaves 20 addresses and passes,
    // while .190 leaves 11 and nothing is sent.
    if (given(3) || given(4)) {
        uint32_t start = given(3) ? req.start : now.start, end = given(4) ? req.end : now.end;
        if (!pool_ok(cli, start, end, given(3) && given(4))) return 0;
    }
    if (qel_epon_onucfg_onu_dhcp_server_info_set(kSlot, port, onu, &req) != 0)
        cli_out(cli, "set dhcp_server error!");
    return 0;
}

int vty_interface_epon_ont_dhcp_server_info_show(cli_context *cli, int, char **argv) {
    uint8_t port;
    if (!context_port(cli, port)) return 0;
    uint8_t onu = onu_of(argv[0]);
    onu_dhcp_lan_cfg lan{};
    onu_dhcp_server_cfg srv{};
    // Both records are read before anything is printed, so a failed read yields just the error
    // line and never half a table.
    if (qel_epon_onucfg_onu_dhcp_server_lan_info_get(kSlot, port, onu, &lan) != 0 ||
        qel_epon_onucfg_onu_dhcp_server_info_get(kSlot, port, onu, &srv) != 0) {
        cli_out(cli, "%s", kGetError);
        return 0;
    }
    cli_out(cli, "%s", kShowFrame);
    cli_out(cli, " Frame/Slot           : %d/%d\r\n", 0, 0);
    cli_out(cli, " Port                 : %d\r\n", port + 1);
    cli_out(cli, " ONT-ID               : %d\r\n", onu + 1);
    addr_line(cli, " Lan Ip               : ", lan.ip);
    addr_line(cli, " mask                 : ", lan.mask);
    cli_out(cli, "%s", kShowFrame);
    cli_out(cli, " Server status        : %s\r\n", srv.state == 1 ? "enable" : "disable");
    cli_out(cli, " Lease time           : %d\r\n", static_cast<int>(lease_of(srv.lease)));
    addr_line(cli, " Start Ip             : ", srv.start);
    addr_line(cli, " End Ip               : ", srv.end);
    addr_line(cli, " DNS1                 : ", srv.dns[0]);
    addr_line(cli, " DNS2                 : ", srv.dns[1]);
    addr_line(cli, " DNS3                 : ", srv.dns[2]);
    cli_out(cli, "%s", kShowFrame);
    return 0;
}

int vty_interface_epon_ont_max_mac_limit(cli_context *cli, int, char **argv) {
    uint32_t rc = qel_epon_onucfg_sys_mac_limit_set(kSlot, port_of(cli), onu_of(argv[0]),
                                                    cli_arg_num(argv[1]));
    if (rc != 0) cli_out(cli, "ERROR: %s\r\n", text_of(rc));
    return 0;
}

int vty_interface_epon_ont_max_mac_limit_show(cli_context *cli, int, char **argv) {
    if (argv[0][0] != 'p') return 0;
    uint8_t port = 0;
    int number = 0;
    if (!show_port(cli, argv[0], port, number)) return 1;
    uint32_t limit = 0;
    // The grammar admits a number or "all" here, so the first letter is enough to tell them apart.
    if (argv[1][0] != 'a') {
        uint8_t onu = onu_of(argv[1]);
        if (uint32_t rc = qel_epon_onucfg_sys_mac_limit_get(kSlot, port, onu, &limit)) {
            cli_out(cli, "ERROR: %s\r\n", text_of(rc));
            return 0;
        }
        cli_out(cli, "%s", kShowFrame);
        cli_out(cli, "  F/S  P  ONT-ID    Mac-Limit\r\n");
        cli_out(cli, "%s", kShowFrame);
        cli_out(cli, "  %-u/%-u  %-3u  %-3u       %-u\r\n", 0u, 0u, port + 1u, onu + 1u, limit);
        cli_out(cli, "%s", kShowFrame);
        return 0;
    }
    // Counts printed rows, not ONUs visited: the callback prints the heading with the first
    // readable ONU, and the code after the walk uses the count to choose between the closing frame
    // and the error.
    int rows = 0;
    each_onu(port, [&](const onu_auth_info &info) {
        // An ONU whose limit cannot be read (offline) has no row.
        if (qel_epon_onucfg_sys_mac_limit_get(kSlot, port, info.onu_id, &limit) != 0) return;
        if (rows++ == 0) {
            cli_out(cli, "%s", kShowFrame);
            cli_out(cli, "  F/S  P  ONT-ID\tMac-Limit\r\n");
            cli_out(cli, "%s", kShowFrame);
        }
        cli_out(cli, "  %-u/%-u  %-3u  %-3u           %-u\r\n", 0u, 0u, port + 1u, info.onu_id + 1u,
                limit);
    });
    if (rows == 0)
        cli_out(cli, "Error: There is no ONT available.\r\n");
    else
        cli_out(cli, "%s", kShowFrame);
    return 0;
}

} // extern "C"

namespace {

constexpr int N = INTERFACE_EPON_MODE;
constexpr int E = EXEC_MODE;

// The order of the members inside the braces fixes the argv positions that
// vty_interface_epon_ont_dhcp_server_set reads: server is 1, dns3 is 7. Adding or moving a member
// means changing that handler and its argc guard as well.
const cli_decl kForms[] = {
    {N, "ont dhcp-server <1-64> lan-ip A.B.C.D mask A.B.C.D",
     vty_interface_epon_ont_dhcp_server_ip_set, 0},
    {N,
     "ont dhcp-server <1-64> { server (enable | disable) | lease-time <1-65535> | dhcp-start-ip "
     "A.B.C.D | dhcp-end-ip A.B.C.D | dns1 A.B.C.D | dns2 A.B.C.D | dns3 A.B.C.D}",
     vty_interface_epon_ont_dhcp_server_set, CLI_GROUP_SLOTS},
    {N, "ont mac-limit <1-64> <0-16383>", vty_interface_epon_ont_max_mac_limit, 0},
    {E, "show ont dhcp-server <1-64>", vty_interface_epon_ont_dhcp_server_info_show, 0},
    {E, "show ont mac-limit IFNAME (<1-64> | all)", vty_interface_epon_ont_max_mac_limit_show, 0},
};

// The null pair ends the table and must stay last.
const cli_word_text kHelp[] = {{"dhcp-server", "DHCP server of the ONT's LAN side"},
                               {"lan-ip", "LAN address of the ONT"},
                               {"mask", "Subnet mask"},
                               {"server", "Switch of the DHCP server"},
                               {"lease-time", "Lease time"},
                               {"<1-65535>", "Lease time in seconds, 1-65535"},
                               {"dhcp-start-ip", "First address of the pool"},
                               {"dhcp-end-ip", "Last address of the pool"},
                               {"dns1", "First DNS server"},
                               {"dns2", "Second DNS server"},
                               {"dns3", "Third DNS server"},
                               {"mac-limit", "Number of MAC addresses the OLT learns for the ONT"},
                               {"<0-16383>", "Number of MAC addresses, 0-16383"},
                               {"all", "All ONTs of the port"},
                               {nullptr, nullptr}};

} // namespace

// The tables above are local to this source file; this object, declared in namespace onuvty, is
// how other code gets at them.
const OnuFormSet onuvty::kDhcpFormSet = form_set(kForms, kHelp);
