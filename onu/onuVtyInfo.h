// What the ONU information shows and the ONU record show share: the interface lookup, the rule
// lines, time texts, the derived states of an ONU and the capability record the ONU reported.
#pragma once

#include <cstdint>
#include <string>

#include "platform/lyr/cli.h"

namespace onuinfo {

extern const char kRuleS[]; // 66 '='
extern const char kRuleL[]; // 69 '='
extern const char kRuleU[]; // 58 '='
extern const char kNoOnt[];

// The PON port id of the interface a show names; false after "Can't find interface".
bool lookup(cli_context *cli, const char *name, uint8_t &port_id);

// A time of the driver (seconds of uptime) as wall-clock "%F %T"; 0 is an empty text.
std::string time_text(uint32_t t);
std::string now_text();
// The down reason of the history and of the record: " " for none.
const char *reason_word(uint8_t reason);
// The description as the lists show it: at most 10 characters, a longer one cut with ".".
std::string short_desc(const char *desc, size_t size);

const char *control_flag(uint8_t deactivated);
const char *run_state(bool online);
const char *config_state(bool online, uint8_t proc_state);
// The configured UNI counts against the reported ones; "initial" for an offline ONU.
const char *match_state(uint8_t port_id, uint8_t onu_id, bool online);

// The capability the ONU reported (ONU get 203), from its type on.
struct onu_reported_cap {
    uint8_t onu_type, ge_num, fe_num, pots_num, catv_num, wlan_num, reserved1, llid_num;
    uint8_t us_queues, us_queues_max, ds_queues, ds_queues_max, ipv6, power_ctrl, service_sla;
    uint8_t reserved2;
    uint32_t ge_bitmap[2], fe_bitmap[2];
};
// The type word of the lists ("SFU   " ...), "--    " when unknown.
const char *type_word(uint8_t type);

} // namespace onuinfo

#define ONUINFO_HANDLERS(X)                                                                        \
    X(vty_epon_show_ont_offline_list)                                                              \
    X(vty_epon_show_ont_up_down_log)                                                               \
    X(vty_epon_show_ont_version_all)                                                               \
    X(vty_epon_show_ont_version)                                                                   \
    X(vty_epon_show_ont_optical_info_all)                                                          \
    X(vty_epon_show_ont_optical_info)                                                              \
    X(vty_epon_show_ont_config_capability)                                                         \
    X(vty_epon_show_ont_capability)                                                                \
    X(vty_epon_show_ont_basic_info_all)                                                            \
    X(vty_epon_show_ont_info_all)                                                                  \
    X(vty_epon_show_ont_info_by_mac)                                                               \
    X(vty_epon_show_ont_info_by_loid)                                                              \
    X(vty_epon_show_ont_info)

#define ONUINFO_DECL(name) int name(cli_context *cli, int argc, char **argv);
extern "C" {
ONUINFO_HANDLERS(ONUINFO_DECL)
}
#undef ONUINFO_DECL
