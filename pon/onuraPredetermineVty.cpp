// Predetermined profiles of a PON port: the line and service profile every ONU id of the port is
// bound to when it next registers, the commands that set them and their running-configuration
// line.
#include <cstring>

#include "core/eponDevError.h"
#include "pon/onura.h"
#include "pon/onuraVty.h"
#include "pon/onuraVtyInternal.h"
#include "pon/ponVty.h"

namespace {

constexpr uint8_t kOnus = 64;

// Stores the request for every ONU id of the port; 0 and 8 (already so) count as success.
void store_all(cli_context *cli, onu_auth_profile_req req, bool report) {
    uint8_t port = epon_vty_port_id(cli);
    int ok = 0, bad = 0;
    for (uint8_t id = 0; id < kOnus; id++) {
        req.onu_id = id;
        uint32_t rc = qel_epon_onura_onu_set_predetermine_profile(0, port, &req);
        (rc == 0 || rc == APP_CONFIG_REPEATED ? ok : bad)++;
    }
    if (report)
        cli_out(cli, "  ONT predetermine configuration, success: %d, failed: %d\r\n", ok, bad);
}

// The group's words come in the order typed; the keywords tell the two members apart.
int cmd_predetermine(cli_context *cli, int argc, char **argv) {
    onu_auth_profile_req req{};
    for (int i = 0; i + 1 < argc; i++) {
        bool line = strncmp(argv[i], "ont-lineprofile-", 16) == 0;
        if (!line && strncmp(argv[i], "ont-srvprofile-", 15) != 0) continue;
        uint16_t id = 0;
        if (!onura_profile_group(cli, argv[i], argv[i + 1], line, &id)) return 0;
        if (line) {
            req.change_line = 1;
            req.line_profile_id = id;
        } else {
            req.change_srv = 1;
            req.srv_profile_id = id;
        }
        i++;
    }
    qel_epon_onura_predetermine_port_sw_set(0, epon_vty_port_id(cli), 1);
    store_all(cli, req, true);
    return 0;
}

int cmd_no_predetermine(cli_context *cli, int, char **) {
    qel_epon_onura_predetermine_port_sw_set(0, epon_vty_port_id(cli), 0);
    onu_auth_profile_req req{};
    req.change_line = req.change_srv = 1;
    store_all(cli, req, false);
    return 0;
}

const cli_decl kDecls[] = {
    {.node = INTERFACE_EPON_MODE,
     .grammar =
         "ont predetermine {(ont-lineprofile-id <0-512> | ont-lineprofile-name PROFILE-NAME) | "
         "(ont-srvprofile-id <0-512> | ont-srvprofile-name PROFILE-NAME)}",
     .handler = cmd_predetermine,
     .help = {"ONT settings", "Profiles an ONT is bound to when it registers",
              "Line profile by number", "Line profile number", "Line profile by name",
              "Line profile name, up to 16 characters", "Service profile by number",
              "Service profile number", "Service profile by name",
              "Service profile name, up to 16 characters"}},
    {.node = INTERFACE_EPON_MODE,
     .grammar = "no ont predetermine",
     .handler = cmd_no_predetermine,
     .help = {"Negate a command", "ONT settings", "Profiles an ONT is bound to when it registers"}},
};

} // namespace

void onura_predetermine_cmd_install(cli_tree *t) {
    cli_install_decls(t, kDecls);
}

extern "C" int vty_gpon_onu_predetermine_cfg_write(cli_context *cli, uint32_t slot, uint8_t port) {
    uint8_t on = 0;
    if (qel_epon_onura_predetermine_port_sw_get(slot, port, &on) != 0 || !on) return 0;
    onu_auth_profile_req req{};
    if (qel_epon_onura_onu_get_predetermine_profile(slot, port, &req) != 0) return 0;
    if (req.line_profile_id != 0 || req.srv_profile_id != 0)
        cli_out(cli, " ont predetermine ont-lineprofile-id %d ont-srvprofile-id %d\n",
                req.line_profile_id, req.srv_profile_id);
    return 0;
}
