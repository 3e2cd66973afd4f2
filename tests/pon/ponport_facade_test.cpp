// The PON port facade: the command id, port id and buffer each function hands the adapter, the
// arguments it refuses itself, and results passed back unchanged. (The slot operation and the
// driver debug filter are the adapter's own cases; the debug commands' test covers the filter.)
#include "ponport_fixture.h"

#include <cstring>
#include <functional>

#include "driver/eponCmdId.h"
#include "driver/hwAdapter.h"
#include "pon/poncfg.h"

namespace {

using PonifFacade = PonIf;

// One facade call and the request expected from it. The call is held as a function so that it runs
// inside the loop, after the log has been emptied.
struct Row {
    const char *name;
    std::function<uint32_t()> call;
    uint32_t table, cmd, port;
    // Left empty where there is nothing to compare, which skips the byte check.
    std::vector<uint8_t> bytes; // for sets with a value
    bool buffer;
};

// These buffers sit at file scope so that the lambdas in the table can use them without capturing
// anything.
uint8_t b1;
uint32_t w1;
olt_slot_state slot_state;
pon_port_cfg_info cfg;
oam_debug_info oam{1, 1, 2, 255, 1, 0};
// Stands for records that are only passed along. The fake neither copies from it nor writes to it
// for the commands used here.
uint8_t opaque[64];

// Ports at this level count from 0 and are passed as they are, but 0x103 must arrive as 3. Values
// are laid out low byte first: 300 is 44, 1, 0, 0, and mode 2 with time 780 (0x30C) packs into 0C
// 03 00 02. The laser calls use port 255.
TEST_F(PonifFacade, EachFunctionPassesItsCommandPortAndBuffer) {
    // Rows that change the same field depend on their order. "shutdown" must stand before "no
    // shutdown": port 4 starts with shutdown 0, so the other way round the fake would answer 8 for
    // an unchanged value and the check for 0 would fail.
    const Row rows[] = {
        {"oam debug",
         [] { return qel_epon_poncfg_oam_debug_info_set(&oam); },
         HW_OLT_SET,
         177,
         0,
         {1, 1, 2, 255, 1, 0},
         true},
        {"manual detect",
         [] { return qel_epon_poncfg_manual_detect_routine(5); },
         HW_OLT_SET,
         179,
         5,
         {},
         false},
        {"auto measure set",
         [] { return gax_gpon_poncfg_auto_measure_switch_set(7, 1); },
         HW_OLT_SET,
         27,
         7,
         {1},
         true},
        {"mac learning",
         [] { return qel_epon_poncfg_mac_addr_learning_set(1, 300); },
         HW_OLT_SET,
         37,
         0,
         {44, 1, 0, 0, 1, 0, 0, 0},
         true},
        {"mac flush",
         [] { return qel_epon_poncfg_mac_addr_flush(opaque); },
         HW_OLT_SET,
         41,
         0,
         {},
         true},
        {"dying gasp set",
         [] { return qel_epon_poncfg_port_alarm_dg_set(0x103, 0); },
         HW_OLT_SET,
         13,
         3,
         {0},
         true},
        {"encrypt set",
         [] { return qel_epon_poncfg_port_encrypt_set(2, 2, 780); },
         HW_OLT_SET,
         11,
         2,
         {0x0C, 0x03, 0x00, 0x02},
         true},
        {"laser set",
         [] { return qel_epon_poncfg_laser_control_set(9); },
         HW_OLT_SET,
         88,
         255,
         {9},
         true},
        {"isolate set",
         [] { return qel_epon_poncfg_port_isolate_set(1, 0); },
         HW_OLT_SET,
         8,
         1,
         {0},
         true},
        {"shutdown",
         [] { return qel_epon_poncfg_port_state_set(4, 0); },
         HW_OLT_SET,
         1,
         4,
         {},
         false},
        {"no shutdown",
         [] { return qel_epon_poncfg_port_state_set(4, 1); },
         HW_OLT_SET,
         0,
         4,
         {},
         false},
        {"slot state",
         [] { return qel_epon_poncfg_slot_state_get(0, &slot_state); },
         HW_OLT_GET,
         174,
         0,
         {},
         true},
        {"slot ready",
         [] { return qel_epon_poncfg_slot_is_ready(0, &b1); },
         HW_OLT_GET,
         173,
         0,
         {},
         true},
        {"auto measure get",
         [] { return gax_gpon_poncfg_auto_measure_switch_get(6, &b1); },
         HW_OLT_GET,
         28,
         6,
         {},
         true},
        {"mac find",
         [] { return qel_epon_poncfg_mac_addr_find(opaque); },
         HW_OLT_GET,
         39,
         0,
         {},
         true},
        {"mac get",
         [] { return qel_epon_poncfg_mac_addr_get(3, opaque); },
         HW_OLT_GET,
         38,
         3,
         {},
         true},
        {"cfg info",
         [] { return qel_epon_poncfg_cfg_info_get(7, &cfg); },
         HW_OLT_GET,
         15,
         7,
         {},
         true},
        {"stats clear",
         [] { return qel_epon_poncfg_port_olc4_stats_clear(0x102); },
         HW_OLT_GET,
         17,
         2,
         {},
         false},
        {"stats get",
         [] { return qel_epon_poncfg_port_olc4_stats_get(1, (olc4_port_stats *)opaque); },
         HW_OLT_GET,
         16,
         1,
         {},
         true},
        {"dying gasp get",
         [] { return qel_epon_poncfg_port_alarm_dg_get(0x105, &b1); },
         HW_OLT_GET,
         14,
         5,
         {},
         true},
        {"encrypt get",
         [] { return qel_epon_poncfg_port_encrypt_get(2, &b1, &w1); },
         HW_OLT_GET,
         12,
         2,
         {},
         true},
        {"policy auth get",
         [] { return qel_epon_poncfg_port_autoauth_sw_get(3, &b1); },
         HW_OLT_GET,
         10,
         3,
         {},
         true},
        {"laser get",
         [] { return qel_epon_poncfg_laser_control_get(&b1); },
         HW_OLT_GET,
         89,
         255,
         {},
         true},
        {"isolate get",
         [] { return qel_epon_poncfg_port_isolate_get(4, &b1); },
         HW_OLT_GET,
         9,
         4,
         {},
         true},
        {"state get",
         [] { return qel_epon_poncfg_port_state_get(5, &b1); },
         HW_OLT_GET,
         7,
         5,
         {},
         true},
        {"status get",
         [] { return qel_epon_poncfg_port_status_get(6, &b1); },
         HW_OLT_GET,
         2,
         6,
         {},
         true},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.name);
        // Empties the log so that the count of one below belongs to this row alone.
        fake_driver().take();
        EXPECT_EQ(0u, r.call());
        auto calls = fake_driver().take();
        // Stops the test here if there was no call, because the next lines read the first entry.
        ASSERT_EQ(1u, calls.size());
        EXPECT_EQ(r.table, calls[0].table);
        EXPECT_EQ(r.cmd, calls[0].cmd);
        EXPECT_EQ(r.port, calls[0].port);
        // Only the presence of a buffer is compared, not its address: the encryption read passes a
        // record of its own, not the caller's two variables.
        EXPECT_EQ(r.buffer, calls[0].buf != nullptr);
        if (!r.bytes.empty()) {
            EXPECT_EQ(r.bytes, calls[0].bytes);
        }
    }
}

// Covers the limits from both sides: times 1 and 780 are accepted, 0 and 781 are not; mode 3 and
// port state 2 are refused.
TEST_F(PonifFacade, RefusedArgumentsNeverReachTheAdapter) {
    // Both accepted calls change the stored pair, from mode 0 time 100 to 0 and 1, then to 1 and
    // 780. A repeated pair would return 8 and not 0.
    EXPECT_EQ(0u, qel_epon_poncfg_port_encrypt_set(0, 0, 1));
    EXPECT_EQ(0u, qel_epon_poncfg_port_encrypt_set(0, 1, 780));
    // Discards the two accepted calls, or the final check for an empty log would fail.
    fake_driver().take();
    EXPECT_EQ(0xFFFFFFFFu, qel_epon_poncfg_port_encrypt_set(0, 1, 781));
    EXPECT_EQ(0xFFFFFFFFu, qel_epon_poncfg_port_encrypt_set(0, 1, 0));
    EXPECT_EQ(0xFFFFFFFFu, qel_epon_poncfg_port_encrypt_set(0, 3, 100));
    EXPECT_EQ(0xFFFFFFFFu, qel_epon_poncfg_port_state_set(0, 2));
    // The return value alone could have come from below; the empty log shows that the facade
    // refused by itself.
    EXPECT_TRUE(fake_driver().take().empty());
}

TEST_F(PonifFacade, ResultsPassBackUnchanged) {
    // Unchanged value: the driver's 8.
    EXPECT_EQ(8u, qel_epon_poncfg_port_alarm_dg_set(0, 1));
    // No case for the identifier: 6; a set without its buffer: 4.
    ASSERT_EQ(0u, qel_epon_hw_olt_case_set(HW_OLT_SET, OLT_SET_PORT_ALARM_DG, nullptr));
    EXPECT_EQ(6u, qel_epon_poncfg_port_alarm_dg_set(0, 0));
    // The 4 has to come from the adapter, before the fake's case runs, because that case writes
    // the port record through the pointer.
    EXPECT_EQ(4u, qel_epon_poncfg_cfg_info_get(0, nullptr));
    // The rogue-ONU switch read keeps only the low 8 bits.
    fake_driver().result_override = 0x113;
    EXPECT_EQ(0x13u, gax_gpon_poncfg_auto_measure_switch_get(0, &b1));
}

// The read goes through a record holding mode and time, and the caller's two variables are filled
// from it only when the result is 0.
TEST_F(PonifFacade, EncryptionReadCopiesOnlyOnSuccess) {
    fake_driver().port[2].encrypt_mode = 2;
    fake_driver().port[2].key_update_time = 200;
    uint8_t mode = 0;
    uint32_t time = 0;
    EXPECT_EQ(0u, qel_epon_poncfg_port_encrypt_get(2, &mode, &time));
    EXPECT_EQ(2, mode);
    EXPECT_EQ(200u, time);
    fake_driver().result_override = 5;
    // 9 is neither stored value, so it would be overwritten visibly if a failed read still copied.
    mode = 9;
    time = 9;
    EXPECT_EQ(5u, qel_epon_poncfg_port_encrypt_get(2, &mode, &time));
    EXPECT_EQ(9, mode);
    EXPECT_EQ(9u, time);
}

} // namespace
