/*
 * Replaces the hardware below the adapter with eight ports held in memory. Commands and facade
 * calls go through the real adapter into olt_set_case or olt_get_case, which log the request,
 * apply a forced result if there is one, and otherwise act on the port's record. Tests prepare and
 * check that state through the one shared FakeDriver. PonIf::SetUp resets it before every test,
 * installs its cases and opens the command context last.
 */
#include "ponport_fixture.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "core/ponDaemon.h"
#include "driver/eponCmdId.h"
#include "driver/hwAdapter.h"
#include "platform/lyr/lyr_if.h"
#include "pon/ponVty.h"

namespace {

// Bytes to copy from a set's buffer into the log. A command that is not listed gets 0, so its
// buffer pointer is logged but its bytes are empty.
size_t set_size(uint32_t cmd) {
    switch (cmd) {
    case OLT_SET_PORT_P2P:
    case OLT_SET_PORT_ALARM_DG:
    case OLT_SET_PORT_AUTO_MEASURE_SW:
    case OLT_SET_SYS_LASER_CONTROL: return 1;
    case OLT_SET_PORT_ENCRYPT: return 4;
    case OLT_SET_SLOT_MAC_TBL_CFG: return 8;
    case OLT_SET_OAM_DUMP_INFO: return 6;
    default: return 0;
    }
}

// Slot, system and chip-wide commands; every other one names a port and refuses one of 8 or more,
// as the driver does.
bool port_wide(uint32_t table, uint32_t cmd) {
    if (table == HW_OLT_SET)
        return cmd != OLT_SET_SLOT_MAC_TBL_CFG && cmd != OLT_SET_SLOT_MAC_TABLE_FLUSH &&
               cmd != OLT_SET_SYS_LASER_CONTROL && cmd != OLT_SET_OAM_DUMP_INFO;
    return cmd != OLT_GET_LINK_MAC_TABLE_FIND && cmd != OLT_GET_SYS_LASER_CONTROL &&
           cmd != OLT_GET_SLOT_READY && cmd != OLT_GET_SLOT_STATE;
}

// Stores a value, or answers 8 when it is already there. Callers name uint8_t explicitly because a
// plain 0 or 1 is an int and would not match the field's type.
template <typename T> uint32_t store(T &field, T value) {
    if (field == value) return 8;
    field = value;
    return 0;
}

uint32_t olt_set_case(const hw_olt_req *r) {
    FakeDriver &d = fake_driver();
    AdapterCall c{HW_OLT_SET, r->cmd, r->port_id, r->buf, {}};
    if (r->buf) {
        auto *p = static_cast<const uint8_t *>(r->buf);
        c.bytes.assign(p, p + set_size(r->cmd));
    }
    // Logged before the override and the port check, so a test can see a request that is about to
    // fail.
    d.calls.push_back(c);
    if (d.result_override) return d.result_override;
    // Also keeps the array index below 8. Port 255 of the laser command ends here with 0, while a
    // port command gets 4.
    if (r->port_id >= 8) return port_wide(HW_OLT_SET, r->cmd) ? 4 : 0;
    pon_port_cfg_info &p = d.port[r->port_id];
    const uint8_t *b = static_cast<const uint8_t *>(r->buf);
    switch (r->cmd) {
    case OLT_SET_PORT_NO_SHUTDOWN: return store<uint8_t>(p.shutdown, 0);
    case OLT_SET_PORT_SHUTDOWN: return store<uint8_t>(p.shutdown, 1);
    // The request says whether to isolate and the record says whether ONUs may reach each other,
    // so the value is inverted: 1 in the buffer stores p2p 0.
    case OLT_SET_PORT_P2P: return store<uint8_t>(p.p2p, b[0] ? 0 : 1);
    case OLT_SET_PORT_ALARM_DG: return store<uint8_t>(p.alarm_dg, b[0]);
    case OLT_SET_PORT_AUTO_MEASURE_SW: return store<uint8_t>(p.auto_measure, b[0]);
    case OLT_SET_PORT_ENCRYPT: {
        // Mode in the top byte, time in the low 24 bits: 0x0200030C is mode 2, time 780. The
        // answer is 8 only if both are unchanged.
        uint32_t w;
        memcpy(&w, b, 4);
        uint8_t mode = static_cast<uint8_t>(w >> 24);
        uint32_t time = w & 0xFFFFFF;
        if (mode == p.encrypt_mode && time == p.key_update_time) return 8;
        p.encrypt_mode = mode;
        p.key_update_time = time;
        return 0;
    }
    default: return 0;
    }
}

// Fills the caller's buffer for the port record, encryption and dying-gasp reads. The other reads
// return 0 and leave the buffer as it was.
uint32_t olt_get_case(const hw_olt_req *r) {
    FakeDriver &d = fake_driver();
    d.calls.push_back({HW_OLT_GET, r->cmd, r->port_id, r->buf, {}});
    if (d.result_override) return d.result_override;
    if (r->port_id >= 8) return port_wide(HW_OLT_GET, r->cmd) ? 4 : 0;
    const pon_port_cfg_info &p = d.port[r->port_id];
    switch (r->cmd) {
    case OLT_GET_PORT_CFG: *static_cast<pon_port_cfg_info *>(r->buf) = p; return 0;
    case OLT_GET_PORT_ENCRYPT: {
        auto *e = static_cast<olt_port_encrypt *>(r->buf);
        e->mode = p.encrypt_mode;
        e->key_update_time = p.key_update_time;
        return 0;
    }
    case OLT_GET_PORT_ALARM_DG: *static_cast<uint8_t *>(r->buf) = p.alarm_dg; return 0;
    default: return 0;
    }
}

} // namespace

// One instance for the process, since the adapter calls plain functions that have no object to
// work on.
FakeDriver &fake_driver() {
    static FakeDriver d;
    return d;
}

// The starting values the tests count on: encryption off with time 100, dying-gasp alarm on, p2p
// and shutdown 0. A forced result and old calls are dropped too.
void FakeDriver::defaults() {
    for (auto &p : port) {
        p = pon_port_cfg_info{};
        p.key_update_time = 100;
        p.autofind = 1;
        p.autoauth = 1;
        p.alarm_dg = 1;
        p.auth_mode = 6;
    }
    result_override = 0;
    calls.clear();
}

void FakeDriver::install() {
    // Sets up the adapter's own table before the cases below are put into it. Commands not listed,
    // such as the driver debug filter, keep the adapter's case.
    qel_epon_hw_api_func_init();
    for (uint32_t cmd :
         {OLT_SET_PORT_NO_SHUTDOWN, OLT_SET_PORT_SHUTDOWN, OLT_SET_PORT_P2P, OLT_SET_PORT_ENCRYPT,
          OLT_SET_PORT_ALARM_DG, OLT_SET_PORT_AUTO_MEASURE_SW, OLT_SET_SLOT_MAC_TBL_CFG,
          OLT_SET_SLOT_MAC_TABLE_FLUSH, OLT_SET_SYS_LASER_CONTROL, OLT_SET_OAM_DUMP_INFO,
          OLT_SET_ROGUE_MANUAL_DETECT})
        ASSERT_EQ(0u, qel_epon_hw_olt_case_set(HW_OLT_SET, cmd, olt_set_case)) << cmd;
    for (uint32_t cmd :
         {OLT_GET_LINK_STATUS, OLT_GET_PORT_SHUTDOWN, OLT_GET_PORT_P2P, OLT_GET_PORT_AUTOAUTH_SW,
          OLT_GET_PORT_ENCRYPT, OLT_GET_PORT_ALARM_DG, OLT_GET_PORT_CFG, OLT_GET_PORT_STATS,
          OLT_GET_PORT_STATS_CLEAR, OLT_GET_PORT_AUTO_MEASURE_SW, OLT_GET_LINK_MAC_TABLE,
          OLT_GET_LINK_MAC_TABLE_FIND, OLT_GET_SYS_LASER_CONTROL, OLT_GET_SLOT_READY,
          OLT_GET_SLOT_STATE})
        ASSERT_EQ(0u, qel_epon_hw_olt_case_set(HW_OLT_GET, cmd, olt_get_case)) << cmd;
}

// Returns the calls so far and leaves the log empty, so a second take() shows only what came
// after.
std::vector<AdapterCall> FakeDriver::take() {
    std::vector<AdapterCall> out;
    out.swap(calls);
    return out;
}

void PonIf::SetUp() {
    start_library("ponport");
    // A failed assertion leaves only start_library, so it must be checked here before lc_ is used.
    if (HasFatalFailure()) return;
    // And one interface that is not a PON port.
    ASSERT_NE(nullptr, if_create(lc_, 0, "eth0", 3));
    epon_vty_port_install(lc_);
    pon_debug_init(lc_);
    fake_driver().defaults();
    fake_driver().install();
    // A global that keeps the bits of the previous test unless it is cleared.
    pon_debug = 0;
    open_context();
}

// The name of the interface whose node the context is in, or an empty string when none is
// selected.
std::string PonIf::node_ifname() const {
    auto *ifp = static_cast<const interface *>(cli_->index);
    return ifp ? ifp->name : "";
}
