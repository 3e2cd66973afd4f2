// The running-configuration lines of the system's admission settings, and the speed/duplex texts
// of a UNI port.
#include <cstdio>
#include <cstring>

#include "pon/onura.h"
#include "pon/onuraVty.h"

namespace {

constexpr uint16_t kDefaultAutofindAging = 300;
constexpr int kRuleNum = 20;

const char *const kPolicyWord[] = {
    "", "all", "model-auth", "vendor-auth", "model-swver-auth", "model-vendor-hwver-auth"};
const char *const kKeyWord[] = {"mac-auth", "loid-auth", "loid-password-auth"};

// Each group writes its own lines (with their line ends, so that they read back) and returns how
// many it wrote.

int write_moving_check(cli_context *cli) {
    uint8_t on = 0;
    if (qel_epon_onura_onu_auth_conflict_check_get(&on) != 0 || !on) return 0;
    cli_out(cli, "ont moving-check enable\n");
    return 1;
}

int write_autofind_aging(cli_context *cli) {
    uint16_t s = 0;
    if (qel_epon_onura_autofind_aging_get(&s) != 0 || s == kDefaultAutofindAging) return 0;
    if (s == 0)
        cli_out(cli, "ont autofind no-aging\n");
    else
        cli_out(cli, "ont autofind timeout %d\n", s);
    return 1;
}

// The rule as the command that adds it reads it; false for a kind no installed command adds.
bool write_rule(cli_context *cli, uint8_t policy, const autoauth_rule &r) {
    const uint8_t *id = r.model_id;
    switch (policy) {
    case 1: cli_out(cli, "ont policy-auth policy all"); break;
    case 2:
        cli_out(cli, "ont policy-auth policy model-auth 0x%02X%02X%02X%02X", id[0], id[1], id[2],
                id[3]);
        break;
    case 3:
        cli_out(cli, "ont policy-auth policy vendor-auth %.4s",
                reinterpret_cast<const char *>(r.vendor_id));
        break;
    case 4:
        cli_out(cli, "ont policy-auth policy model-swver-auth 0x%02X%02X%02X%02X %.16s", id[0],
                id[1], id[2], id[3], reinterpret_cast<const char *>(r.sw_version));
        break;
    default: return false;
    }
    cli_out(cli, " ont-lineprofile-id %d ont-srvprofile-id %d\n", r.line_profile_id,
            r.srv_profile_id);
    return true;
}

// The mode first (its policy cannot change once a rule exists), then the rules, then the switch.
int write_policy_auth(cli_context *cli) {
    int lines = 0;
    autoauth_mode m{};
    bool have_mode = qel_epon_onura_autoauth_mode_get(&m) == 0;
    // The command takes only these words; another value would be a line that reads back as
    // nothing.
    bool writable = have_mode && m.policy >= 1 && m.policy <= 5 && m.key_type <= 2 &&
                    (m.time_mode == ONURA_TIME_ALWAYS || m.time_mode == ONURA_TIME_ONCE_NO_AGE);
    if (writable &&
        !(m.policy == 1 && m.key_type == ONURA_KEY_MAC && m.time_mode == ONURA_TIME_ALWAYS)) {
        cli_out(cli, "ont policy-auth mode %s to %s %s\n", kPolicyWord[m.policy],
                kKeyWord[m.key_type],
                m.time_mode == ONURA_TIME_ALWAYS ? "always" : "once-no-aging");
        ++lines;
    }
    for (int i = 0; have_mode && i < kRuleNum; ++i) {
        autoauth_rule r{};
        r.index = static_cast<uint8_t>(i);
        if (qel_epon_onura_autoauth_rule_get(&r) != 0 || r.type == 0) continue;
        if (write_rule(cli, m.policy, r)) ++lines;
    }
    uint8_t on = 0;
    if (qel_epon_onura_autoauth_sw_get(&on) == 0 && on) {
        cli_out(cli, "ont policy-auth enable\n");
        ++lines;
    }
    return lines;
}

// Auto-negotiation, speed and duplex of each code; codes without an entry give the dashes.
struct speed_duplex_words {
    const char *aneg, *speed, *duplex;
};
constexpr int kSpeedDuplexCodes = 49;
const speed_duplex_words kDash = {"-", "-", "-"};

speed_duplex_words words_of(uint32_t code) {
    switch (code) {
    case 0: return {"Enable", "Auto", "Auto"};
    case 1: return {"Disable", "10", "Full"};
    case 2: return {"Disable", "100", "Full"};
    case 3: return {"Disable", "1000", "Full"};
    case 4: return {"Disable", "Auto", "Full"};
    case 5: return {"Disable", "10000", "Full"};
    case 16: return {"Disable", "10", "Auto"};
    case 17: return {"Disable", "10", "Half"};
    case 18: return {"Disable", "100", "Half"};
    case 19: return {"Disable", "1000", "Half"};
    case 20: return {"Disable", "Auto", "Half"};
    case 32: return {"Disable", "1000", "Auto"};
    case 48: return {"Disable", "100", "Auto"};
    default: return kDash;
    }
}

struct speed_duplex_texts {
    char cli[kSpeedDuplexCodes + 1][32];
    char web[kSpeedDuplexCodes + 1][48];
    speed_duplex_texts() {
        for (int c = 0; c <= kSpeedDuplexCodes; ++c) {
            speed_duplex_words w = c < kSpeedDuplexCodes ? words_of(c) : kDash;
            snprintf(cli[c], sizeof cli[c], "%-9s%-7s%-6s", w.aneg, w.speed, w.duplex);
            char a[16], s[16];
            snprintf(a, sizeof a, "\"%s\",", w.aneg);
            snprintf(s, sizeof s, "\"%s\",", w.speed);
            snprintf(web[c], sizeof web[c], "%-12s%-10s\"%s\"", a, s, w.duplex);
        }
    }
};

const speed_duplex_texts &texts() {
    static const speed_duplex_texts t;
    return t;
}

} // namespace

extern "C" {

int vty_epon_onura_autoauth_cfg_write(cli_context *cli) {
    vty_epon_onura_auto_aging_cfg_write(cli);
    int lines = 0;
    lines += write_moving_check(cli);
    lines += write_autofind_aging(cli);
    lines += write_policy_auth(cli);
    if (lines) cli_out(cli, "!\n");
    return lines;
}

const char *speed_duplex_val_to_str(uint32_t code) {
    return texts().cli[code < kSpeedDuplexCodes ? code : kSpeedDuplexCodes];
}

const char *speed_duplex_val_to_str_web(uint32_t code) {
    return texts().web[code < kSpeedDuplexCodes ? code : kSpeedDuplexCodes];
}

} // extern "C"
