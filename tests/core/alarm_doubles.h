// Test doubles of the facades and driver services the alarm processing calls: they answer from
// tables and record the calls that change something. Also a recorder of catalogue reports and a
// reader of the log records.
#pragma once

#include "core/eponAlarm.h"
#include "onu/onucfg.h"
#include "pon/onura.h"

#include <array>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

struct FakeOnu {
    onu_auth_info info{}; // online flag, MAC
    uint32_t info_rc = 0; // auth_info_get result
    uint8_t ring_on = 0;  // ring-check auto-deactivate switch
    uint32_t ring_rc = 0;
    bool has_ip = false;
    uint32_t ip = 0; // native
    onu_port_cap cap{1, 0, 0, 0, 0, 0, 0};
    uint32_t cap_rc = 0;
    onu_eth_stat_alarm stat[ONU_ETH_PORT_NUM]{};
    uint32_t stat_rc = 0;
};

struct Fakes {
    std::mutex m;
    std::map<std::pair<uint32_t, uint32_t>, FakeOnu> onus;                    // (pon, ONU id)
    std::map<std::pair<uint32_t, uint32_t>, std::array<uint8_t, 6>> autofind; // (pon, LLID)
    std::map<uint32_t, std::vector<std::array<uint8_t, 6>>> blacklist;        // static, per pon
    uint8_t dg_switch[8] = {0};
    uint32_t debug_check = 0;
    std::vector<std::string> calls; // deactivate, black-list add, offline reason

    // Adds an authorised ONU with the MAC 00:11:22:33:<pon>:<onu>.
    FakeOnu &add_onu(uint32_t pon, uint32_t onu, bool online);
    void reset();
    std::vector<std::string> take_calls();
};

Fakes &fakes();

// Catalogue reports and registrations as text, e.g.
//   "alarm 0x30008 1 src=000001050000 0086 txt=001122330004"
void install_report_recorder();
std::vector<std::string> take_reports();
std::vector<std::string> take_registrations();

// Log records written since the last call (their time stamps cut off), e.g.
//   "DEBUG: [OCFG] PON 1 ONU 5 auth success!"; trailing line ends are dropped.
void log_capture_start(const std::string &path);
std::vector<std::string> take_log();

std::string hex(const uint8_t *p, size_t n);
// The private PON_ROOT of the test process (made and set on the first call).
std::string make_private_root();
