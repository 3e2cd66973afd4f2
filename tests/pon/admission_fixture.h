// A command tree with the PON interface node and the admission commands, eight PON interfaces,
// and behind the real adapter a stand-in of the driver's admission state: it keeps what the
// commands set (8 when unchanged, as the driver answers) and logs every request it receives.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "platform/lyr/cli.h"
#include "platform/lyr/lyr.h"
#include "pon/onura.h"
#include "pon_cli_fixture.h"

struct AdmCall {
    uint32_t table;
    uint32_t cmd;
    uint32_t port;
    std::vector<uint8_t> bytes; // a set's buffer (its known size)
};

struct FakeAdmission {
    std::map<uint8_t, onu_auth_info> onus[8];
    std::vector<std::array<uint8_t, 6>> black[8];
    std::vector<autofind_entry> autofind[8];
    uint8_t auth_mode[8], autofind_sw[8], autoauth_sw[8];
    uint32_t power_limit[8];
    uint16_t aging = 300;
    uint8_t conflict = 0, sys_autoauth = 0;
    autoauth_mode mode{1, 0, 0};
    autoauth_rule rules[20];
    std::vector<AdmCall> calls;

    void reset();
    void install();
    std::vector<AdmCall> take();
    // The requests of one identifier, oldest first.
    std::vector<AdmCall> of(uint32_t cmd) const;
};
FakeAdmission &fake_adm();

class Adm : public PonCliTest {
  protected:
    void SetUp() override;
    // Enters the node of a PON interface and runs the line there.
    std::string at(const std::string &ifname, const std::string &line);
};
