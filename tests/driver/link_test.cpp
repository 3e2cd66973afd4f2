// PON link monitoring, PON port operations and LLID bandwidth against a recording stand-in of
// the chip request functions, on a hand-built OLT configuration database (no dispatcher).
#include "driver/eponCmdId.h"
#include "driver/epon_drv_db.h"
#include "driver/epon_drv_dba.h"
#include "driver/epon_drv_link.h"
#include "driver/hwAdapter.h"
#include "link_chip_double.h"
#include "platform/lyr/lyr_sys.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <functional>

#include <unistd.h>
#include "tests/own_process.h"

namespace {

// Tests call the driver's functions directly, or through the get and set dispatch of the hardware
// adapter, and then check three things: the return code, the requests logged in g_chip and the
// state left in the configuration arrays. The two helpers copy values out of and into raw records
// at byte offsets, because those offsets need not be aligned for the type. Chip and PON pairs map
// to ports as chip x 4 + PON, so chip 1, PON 2 is g_ports[6].
template <typename T> T get(const std::vector<uint8_t> &r, size_t off) {
    T v;
    memcpy(&v, r.data() + off, sizeof v);
    return v;
}

template <typename T> void put(uint8_t *p, size_t off, T v) {
    memcpy(p + off, &v, sizeof v);
}

// Alarm handler that puts alarms into the same log as the chip requests, so one list shows their
// relative order. The clear flag and the ONU share one argument: clear 1 for ONU 0 is logged as
// 256.
uint32_t record_alarm(uint32_t port_id, uint32_t onu_id, uint32_t alarm_id, uint32_t clear,
                      uint32_t, uint32_t) {
    g_chip.rec("alarm", 0, port_id, alarm_id, clear * 256 + onu_id);
    return 0;
}

olt_sys_cfg g_cfg;
olt_port_cfg g_ports[8];
olt_dev_cfg g_devs[2];
olt_slot_cfg g_slot;

// Fixture with one slot, two chips and eight ports. The database layout and the handlers are set
// up a single time per process; port and chip contents, optical data and the log start afresh for
// each test.
class Link : public ::testing::Test {
  protected:
    void SetUp() override {
        // A static initialiser runs on the first SetUp and is skipped afterwards. It is safe to
        // keep because it stores pointers to arrays with static lifetime.
        static bool once = [] {
            g_cfg.slots = 1;
            g_cfg.devs = 2;
            g_cfg.ports = 8;
            g_cfg.devs_per_slot = 2;
            g_cfg.ports_per_slot = 8;
            g_cfg.pons_per_dev = 4;
            g_cfg.port_cfg = g_ports;
            g_cfg.dev_cfg = g_devs;
            g_cfg.slot_cfg = &g_slot;
            g_slot.devs = g_devs;
            p_olt_cfg = &g_cfg;
            qel_epon_hw_api_func_init();
            qel_epon_drv_link_cmd_init();
            qel_epon_hw_assign_msg_handle(nullptr, record_alarm, PON_MSG_TYPE_ALARM, nullptr);
            return true;
        }();
        ASSERT_TRUE(once);
        for (int i = 0; i < 8; i++) g_ports[i] = olt_port_cfg{};
        for (int i = 0; i < 2; i++) {
            g_devs[i] = olt_dev_cfg{};
            // Chip 0 owns ports 0 to 3 and chip 1 ports 4 to 7. The pointer has to be set again
            // because the line above cleared the whole record.
            g_devs[i].ports = g_ports + 4 * i;
            // Functions that ask for a ready chip return 12 in other states, so tests of that case
            // lower the state themselves.
            g_devs[i].state = OLT_DEV_STATE_READY;
        }
        // ddmInfo lives outside the port configuration; left over readings would make the rogue
        // scan see transceivers that the test did not plug in.
        for (auto &m : ddmInfo) m = pon_ddm_info{};
        qel_epon_drv_olc4_stats_init(8);
        g_chip.reset();
    }
};

// ---- optical data -------------------------------------------------------------------------

struct Raw {
    // Raw readings of temperature, supply voltage, bias current, sent and received power. The
    // received value is multiplied by c1 and c0 is added before it becomes a power level.
    uint16_t t, v, b, tx, rx;
    float c1, c0;
};

// Lays the readings out at the offsets the driver reads. The record is cleared first, so that
// bytes not set here add nothing to the result.
void fill_status(uint8_t *s, const Raw &r) {
    memset(s, 0, 56);
    put<uint16_t>(s, 0, r.t);
    put<uint16_t>(s, 8, r.v);
    put<uint16_t>(s, 16, r.b);
    put<uint16_t>(s, 24, r.tx);
    put<uint16_t>(s, 34, r.rx);
    put<float>(s, 48, r.c1);
    put<float>(s, 52, r.c0);
}

TEST(DdmConvert, RawValuesToUnits) {
    // Expected values are tenths of a degree, hundredths of a volt, whole milliamperes and
    // hundredths of a dBm. In the first row 0x1900 is 6400, and 6400 / 256 is 25 degrees, hence
    // 250; 32500 steps of 100 microvolts are 3.25 V, hence 325; 10000 steps of 2 microamperes are
    // 20 mA; a power of 10000 is 1 mW, hence 0 dBm.
    struct Case {
        Raw raw;
        int32_t t, v, b, tx, rx;
    } cases[] = {
        {{0x1900, 32500, 10000, 10000, 10000, 1, 0}, 250, 325, 20, 0, 0},
        {{0xFF00, 33000, 0, 20000, 5000, 1, 0}, -10, 329, 0, 301, -301}, // 3.30 V gives 329
        {{0, 0, 0, 0, 0, 1, 0}, 0, 0, 0, 0, 0},                          // no light: 0 dBm
        {{0, 0, 0, 1, 0, 0, -5}, 0, 0, 0, -4000, 0}, // polynomial below 0: no light
        {{0, 0, 0, 0, 100, 0.5f, 0}, 0, 0, 0, 0, -2301},
        {{0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 10000, 1, 0}, 2559, 655, 131, 816, 0},
        {{0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 1, 0}, 0, 0, 0, 0, 0},
    };
    // The fifth row shows the use of c1: 100 x 0.5 is 50, which is 1/200 of 10000, or -23.01 dBm.
    // The last two rows differ in the received value alone: with all five readings at 0xFFFF the
    // result is zeros, with one of them plausible the rest are converted as they stand.
    for (const auto &c : cases) {
        uint8_t s[56];
        fill_status(s, c.raw);
        pon_ddm_info m{};
        qel_epon_drv_ddm_convert(s, &m);
        SCOPED_TRACE(testing::Message() << "t=" << c.raw.t << " tx=" << c.raw.tx
                                        << " rx=" << c.raw.rx << " c0=" << c.raw.c0);
        EXPECT_EQ(m.temperature, c.t);
        EXPECT_EQ(m.voltage, c.v);
        EXPECT_EQ(m.bias, c.b);
        EXPECT_EQ(m.tx_power, c.tx);
        EXPECT_EQ(m.rx_power, c.rx);
        // The record is marked valid in each row, including those where the readings come out as
        // zero.
        EXPECT_EQ(m.valid, 1);
    }
}

TEST_F(Link, MeasurementRunsOnTheFirstOnlineOnusLlid) {
    fill_status(g_chip.status, {0x1900, 32500, 10000, 10000, 10000, 1, 0});
    g_chip.online_llid = 5;
    pon_ddm_info m{};
    ASSERT_EQ(_qel_epon_drv_link_ddm_info_get(1, 2, &m), 0u);
    // A measurement is cancelled before the new trigger and again after the status is read, so the
    // order of the four requests matters.
    EXPECT_EQ(g_chip.ops(),
              (std::vector<std::string>{"opm_cancel", "opm_trigger", "opm_status", "opm_cancel"}));
    Call t = g_chip.of("opm_trigger")[0];
    // The driver must pass the device id from the lookup, not the chip index 1 it was called with.
    EXPECT_EQ(t.device, kDeviceBase + 1);
    EXPECT_EQ(t.a, 2u);
    EXPECT_EQ(get<uint16_t>(t.rec, 0), 5);
    EXPECT_EQ(get<uint16_t>(t.rec, 4), 20);
    EXPECT_EQ(t.rec[8], 3);
    EXPECT_EQ(get<uint32_t>(t.rec, 12), 25u);
    EXPECT_EQ(get<uint16_t>(t.rec, 16), 50);
    EXPECT_EQ(get<uint16_t>(t.rec, 18), 25);
    EXPECT_EQ(m.temperature, 250);
    EXPECT_EQ(m.valid, 1);

    g_chip.reset();
    // After the reset online_llid is -1, so the lookup fails with 19; the measurement still goes
    // ahead.
    ASSERT_EQ(_qel_epon_drv_link_ddm_info_get(0, 0, &m), 0u);
    EXPECT_EQ(get<uint16_t>(g_chip.of("opm_trigger")[0].rec, 0), 0) << "no ONU online: LLID 0";

    // A failed status read leaves the output alone; a chip that is not ready is not asked.
    g_chip.reset();
    g_chip.rc["opm_status"] = 3;
    pon_ddm_info keep{};
    keep.temperature = 77;
    // The chip's own code 3 is not passed on; callers see 2 for a request that failed.
    EXPECT_EQ(_qel_epon_drv_link_ddm_info_get(0, 0, &keep), 2u);
    EXPECT_EQ(keep.temperature, 77);
    g_chip.reset();
    g_devs[0].state = OLT_DEV_STATE_LINK_UP;
    // 12 is the answer for a chip that is not ready, and the empty log shows that the state is
    // checked before the first request.
    EXPECT_EQ(_qel_epon_drv_link_ddm_info_get(0, 0, &keep), 12u);
    EXPECT_TRUE(g_chip.calls.empty());
}

TEST_F(Link, CachedOpticalDataSkipsTheChipAndRemoteReadDoesNot) {
    fill_status(g_chip.status, {0x1900, 32500, 10000, 10000, 10000, 1, 0});
    pon_ddm_info m{};
    // Invalid cache: measured and stored.
    ASSERT_EQ(qel_epon_hw_olt_get(6, OLT_GET_LINK_DDM_INFO, &m), 0u);
    EXPECT_EQ(g_chip.of("opm_status").size(), 1u);
    // Port 6 is chip 1, PON 2. The measurement fills both the caller's record and the cache in the
    // port configuration.
    EXPECT_EQ(g_ports[6].ddm.valid, 1);
    EXPECT_EQ(g_ports[6].ddm.temperature, 250);
    ASSERT_EQ(qel_epon_hw_olt_get(6, OLT_GET_LINK_DDM_INFO, &m), 0u);
    EXPECT_EQ(g_chip.of("opm_status").size(), 1u) << "valid cache: chip not reached";
    // Plants a value the chip would not give, so the next read shows where its data comes from:
    // 250 is the chip, 1 would be the cache.
    g_ports[6].ddm.temperature = 1;
    ASSERT_EQ(qel_epon_hw_olt_get(6, OLT_GET_LINK_DDM_INFO_REMOTE, &m), 0u);
    EXPECT_EQ(g_chip.of("opm_status").size(), 2u);
    EXPECT_EQ(m.temperature, 250);
    EXPECT_EQ(g_ports[6].ddm.temperature, 1) << "remote read leaves the cache";
}

TEST_F(Link, TransceiverIdentity) {
    uint8_t *p = g_chip.page;
    // Starting from zeros rather than the 0xFF of reset makes the page count as a transceiver, and
    // also ends the short strings below.
    memset(p, 0, 255);
    // All 16 bytes are used and no zero follows in the field itself, so the driver has to add the
    // terminator.
    memcpy(p + 20, "VENDOR-NAME-16CH", 16); // full width: terminated by the record
    p[37] = 0x00, p[38] = 0x1B, p[39] = 0x21;
    memcpy(p + 40, "PN1", 3);
    memcpy(p + 56, "1.0", 3);
    memcpy(p + 68, "SN0001", 6);
    // The date field has 8 bytes, of which the first 7 are expected back: 26121899 becomes
    // 2612189.
    memcpy(p + 84, "26121899", 8); // only 7 bytes kept
    pon_sfp_info s{};
    ASSERT_EQ(qel_epon_drv_link_sfp_info_get(0, 3, &s), 0u);
    Call r = g_chip.of("i2c_read")[0];
    EXPECT_EQ(r.a, 3u);
    // The log holds the I2C address in b and the length in c, so the whole page is fetched in one
    // request.
    EXPECT_EQ(r.b, 0x50u);
    EXPECT_EQ(r.c, 255u);
    EXPECT_EQ(s.present, 1);
    EXPECT_STREQ(s.vendor_name, "VENDOR-NAME-16CH");
    EXPECT_EQ(s.vendor_oui[2], 0x21);
    EXPECT_STREQ(s.part_number, "PN1");
    EXPECT_STREQ(s.revision, "1.0");
    EXPECT_STREQ(s.serial_number, "SN0001");
    EXPECT_STREQ(s.date_code, "2612189");
    EXPECT_EQ(qel_epon_drv_link_is_sfp_exist(0, 3), 1u);

    // An empty cage is not an error: the call returns 0, but present is 0 and the strings are
    // empty.
    memset(p, 0xFF, 255);
    ASSERT_EQ(qel_epon_drv_link_sfp_info_get(0, 3, &s), 0u);
    EXPECT_EQ(s.present, 0);
    EXPECT_EQ(s.vendor_name[0], 0);
    EXPECT_EQ(qel_epon_drv_link_is_sfp_exist(0, 3), 0u);

    g_chip.rc["i2c_read"] = 5;
    EXPECT_EQ(qel_epon_drv_link_sfp_info_get(0, 3, &s), 2u);
    // The existence check has no way to report an error, so a failed read counts as no
    // transceiver, whereas the identity read above returns 2.
    EXPECT_EQ(qel_epon_drv_link_is_sfp_exist(0, 3), 0u);
    g_devs[0].state = OLT_DEV_STATE_LINK_UP;
    EXPECT_EQ(qel_epon_drv_link_sfp_info_get(0, 3, &s), 12u);
}

// ---- statistics ---------------------------------------------------------------------------

TEST_F(Link, StatisticsAccumulateUntilCleared) {
    olc4_port_stats s{};
    g_chip.stats[0] = 5;
    // The first reading nearly fills the low word. The second adds 0x20, and 0xFFFFFFF0 + 0x20 is
    // 0x100000010: low word 0x10 and high word 1.
    g_chip.stats[6] = 0xFFFFFFF0u; // low word of a 64-bit counter
    g_chip.stats[8] = 10, g_chip.stats[17] = 3;
    ASSERT_EQ(qel_epon_drv_port_olc4_stats_get(1, 1, &s), 0u);
    EXPECT_EQ(s.word[0], 5u);
    // Word 22 is derived from two chip counters, 8 and 17, and not copied from one. They stay at
    // 10 and 3 for the second read, so it grows by another 7 to 14.
    EXPECT_EQ(s.word[22], 7u); // 10 - 3
    g_chip.stats[0] = 7;
    g_chip.stats[6] = 0x20;
    ASSERT_EQ(qel_epon_drv_port_olc4_stats_get(1, 1, &s), 0u);
    // Readings are added to the totals, not stored over them: 5 + 7 is 12.
    EXPECT_EQ(s.word[0], 12u);
    EXPECT_EQ(s.word[6], 0x10u);
    EXPECT_EQ(s.word[7], 1u) << "carry into the high word";
    EXPECT_EQ(s.word[22], 14u);

    // A failed read changes nothing.
    g_chip.rc["stats_get"] = 2;
    EXPECT_EQ(qel_epon_drv_port_olc4_stats_get(1, 1, &s), 2u);
    // Removing the entry makes the request succeed again, since an op without a planned result
    // returns 0.
    g_chip.rc.erase("stats_get");

    // Clearing reads the MAC record, writes it back with the clear bit in the mask and then
    // restarts the driver's own totals. The next reading of 2 therefore stands alone.
    ASSERT_EQ(qel_epon_drv_port_olc4_stats_clear(1, 1), 0u);
    Call set = g_chip.of("pon_mac_set")[0];
    EXPECT_EQ(set.a, 1u);
    EXPECT_EQ(set.b, 0x400000u);
    EXPECT_EQ(set.rec[0], 0x5A) << "the record read is written back";
    g_chip.stats[0] = 2;
    ASSERT_EQ(qel_epon_drv_port_olc4_stats_get(1, 1, &s), 0u);
    EXPECT_EQ(s.word[0], 2u);

    // A refused clear keeps the totals.
    g_chip.rc["pon_mac_set"] = 9;
    EXPECT_EQ(qel_epon_drv_port_olc4_stats_clear(1, 1), 2u);
    ASSERT_EQ(qel_epon_drv_port_olc4_stats_get(1, 1, &s), 0u);
    // The totals survive a refused clear: the 2 from before plus the 2 read now. Had they been
    // dropped, the result would be 2.
    EXPECT_EQ(s.word[0], 4u);
}

// ---- rogue ONUs ---------------------------------------------------------------------------

TEST_F(Link, RogueScanRules) {
    // Three ports cover the rule that a scan needs both the switch and a transceiver: port 0 has
    // both, port 1 just the switch, port 4 just the transceiver.
    qel_epon_drv_db_port_auto_measure_switch_set(0, 1);
    qel_epon_drv_db_port_auto_measure_switch_set(1, 1);
    // The scan judges presence by the stored optical readings; one that is not zero is enough,
    // temperature here and voltage on port 4.
    ddmInfo[0].temperature = 250;
    // Port 1: switch on but no powered transceiver; port 4: transceiver but switch off.
    ddmInfo[4].voltage = 330;
    qel_epon_drv_rogue_scan();
    auto lao = g_chip.of("lao_set");
    ASSERT_EQ(lao.size(), 1u);
    EXPECT_EQ(lao[0].device, kDeviceBase);
    EXPECT_EQ(lao[0].a, 0u);
    EXPECT_EQ(lao[0].b, 1u);
    EXPECT_EQ((std::vector<uint8_t>(lao[0].rec.begin() + 4, lao[0].rec.begin() + 9)),
              (std::vector<uint8_t>{7, 4, 16, 16, 48}));
    auto alarms = g_chip.of("alarm");
    ASSERT_EQ(alarms.size(), 1u);
    EXPECT_EQ(alarms[0].b, 0x0606001Au);
    // With no laser-always-on event reported, the driver clears that alarm and goes on to the
    // overlap scan.
    EXPECT_EQ(alarms[0].c, 256u) << "clear flag 1, ONU 0";
    auto lol = g_chip.of("lol_set");
    // The overlap scan covers LLIDs 0 to 63 in groups of three, each entry taking 8 bytes of the
    // record. 64 / 3 leaves one over, which makes 21 full requests and a last one with LLID 63
    // alone.
    ASSERT_EQ(lol.size(), 22u);
    for (size_t i = 0; i < 21; i++) {
        EXPECT_EQ(lol[i].c, 3u);
        EXPECT_EQ(get<uint16_t>(lol[i].rec, 0), 3 * i);
        EXPECT_EQ(get<uint16_t>(lol[i].rec, 8), 3 * i + 1);
        EXPECT_EQ(get<uint16_t>(lol[i].rec, 16), 3 * i + 2);
    }
    // The last argument is the number of entries in use, so the second entry of this request stays
    // zero.
    EXPECT_EQ(lol[21].c, 1u);
    EXPECT_EQ(get<uint16_t>(lol[21].rec, 0), 63);
    EXPECT_EQ(get<uint16_t>(lol[21].rec, 8), 0);

    // The laser-always-on event arrives in time: no alarm clear and no overlap scan.
    g_chip.reset();
    g_chip.lao_event = true;
    g_chip.lao_event_port = 0;
    qel_epon_drv_rogue_scan();
    EXPECT_EQ(g_chip.of("lao_set").size(), 1u);
    EXPECT_TRUE(g_chip.of("alarm").empty());
    EXPECT_TRUE(g_chip.of("lol_set").empty());
}

TEST_F(Link, ManualDetectionNeedsOnlyATransceiver) {
    memset(g_chip.page, 0, 255); // present
    // Port 5 is chip 1, PON 1. Its automatic switch is off after SetUp, so the scan seen here
    // comes from the manual request alone.
    ASSERT_EQ(qel_epon_hw_olt_set(5, OLT_SET_ROGUE_MANUAL_DETECT, nullptr), 0u);
    auto lao = g_chip.of("lao_set");
    ASSERT_EQ(lao.size(), 1u);
    EXPECT_EQ(lao[0].device, kDeviceBase + 1);
    EXPECT_EQ(lao[0].a, 1u);
    EXPECT_EQ(g_chip.of("lol_set").size(), 22u);

    g_chip.reset(); // all 0xFF: no transceiver
    // The request still returns 0 without a transceiver; that nothing was scanned shows in the log
    // only.
    ASSERT_EQ(qel_epon_hw_olt_set(5, OLT_SET_ROGUE_MANUAL_DETECT, nullptr), 0u);
    EXPECT_TRUE(g_chip.of("lao_set").empty());
}

// ---- list synchronisation -----------------------------------------------------------------

TEST_F(Link, VlanAggregationSyncReportsAnyFailedAddition) {
    // Uses slots 0, 2, 4, 6 and 8, so the sync has to step over empty slots instead of stopping at
    // the first one.
    for (uint32_t i = 0; i < 5; i++) {
        vlan_agg_cfg &s = g_ports[5].vlan_agg[i * 2];
        s.state = OLT_LIST_SLOT_STORED;
        s.cvlan_start = static_cast<uint16_t>(100 + i);
        s.cvlan_end = static_cast<uint16_t>(110 + i);
        s.svlan = 2000;
        s.priority = 5;
    }
    // The third addition fails, which is slot 4. The two after it are still sent, and the call
    // returns 2 at the end.
    g_chip.rc_seq["vlan_op_add"] = {0, 0, 7, 0, 0};
    // The function works through a copy of the port, but the new states and rule numbers must
    // arrive in g_ports, where they are checked.
    olt_port_cfg copy = g_ports[5];
    EXPECT_EQ(qel_epon_drv_port_vlan_agg_sync(1, 1, &copy), 2u);
    auto ops = g_chip.ops();
    // One flush and five additions. The flush comes first, since it would otherwise remove the
    // rules just added.
    ASSERT_EQ(ops.size(), 6u);
    EXPECT_EQ(ops[0], "vlan_op_flush");
    Call add = g_chip.of("vlan_op_add")[0];
    EXPECT_EQ(get<uint16_t>(add.rec, 0), 1);
    EXPECT_EQ(get<uint16_t>(add.rec, 2), 0xFFFF);
    EXPECT_EQ(get<uint16_t>(add.rec, 4), 0x22);
    EXPECT_EQ(get<uint16_t>(add.rec, 6), 100);
    EXPECT_EQ(get<uint16_t>(add.rec, 8), 110);
    EXPECT_EQ(get<uint16_t>(add.rec, 10), 0x0800);
    EXPECT_EQ(get<uint16_t>(add.rec, 12), 0);
    EXPECT_EQ(get<uint16_t>(add.rec, 14), 2000);
    EXPECT_EQ(get<uint16_t>(add.rec, 16), 5);
    EXPECT_EQ(g_ports[5].vlan_agg[0].state, OLT_LIST_SLOT_INSTALLED);
    EXPECT_EQ(g_ports[5].vlan_agg[0].rule, 1100u);
    EXPECT_EQ(g_ports[5].vlan_agg[4].state, OLT_LIST_SLOT_STORED) << "its addition failed";
    EXPECT_EQ(g_ports[5].vlan_agg[8].state, OLT_LIST_SLOT_INSTALLED);
}

TEST_F(Link, AclSyncBindsBothSidesAndStopsRecordingAfterAFailure) {
    // Fills a binding of port 2 in the database as stored but not yet installed. Direction decides
    // the switch port it is bound to: 0 gives port 2, 1 gives port 6.
    auto bind = [](int slot, uint16_t acl, uint8_t dir) {
        acl_binding &b = g_ports[2].acl[slot];
        b.state = OLT_LIST_SLOT_STORED;
        b.acl_id = acl;
        b.direction = dir;
    };
    bind(0, 8001, 0);
    bind(1, 7000, 0); // cannot be built: skipped
    bind(20, 8002, 1);
    bind(21, 8003, 1);
    // These results go to slots 0, 20 and 21. Slot 21 is accepted by the chip, but after the
    // failure of slot 20 its state is no longer updated.
    g_chip.rc_seq["cls_add"] = {0, 4, 0};
    olt_port_cfg copy = g_ports[2];
    EXPECT_EQ(qel_epon_drv_port_acl_sync(0, 2, &copy), 2u);
    // Both switch ports are flushed before rules are added, because the bindings of one PON port
    // are spread over the two.
    auto flush = g_chip.of("cls_flush");
    ASSERT_EQ(flush.size(), 2u);
    EXPECT_EQ(flush[0].a, 2u);
    EXPECT_EQ(flush[1].a, 6u);
    auto adds = g_chip.of("cls_add");
    ASSERT_EQ(adds.size(), 3u);
    EXPECT_EQ(adds[0].a, 2u);
    EXPECT_EQ(adds[1].a, 6u);
    EXPECT_EQ(adds[0].b, 0xFFFFu);
    EXPECT_EQ(g_ports[2].acl[0].state, OLT_LIST_SLOT_INSTALLED);
    EXPECT_EQ(g_ports[2].acl[0].rule_index, 501u);
    EXPECT_EQ(g_ports[2].acl[21].state, OLT_LIST_SLOT_STORED) << "added after a failure";
}

TEST_F(Link, VlanTypesLeaveOnlyRefusedEntriesWaiting) {
    ASSERT_EQ(qel_epon_drv_db_slot_vlan_type_cfg_set(1, 100, 2), 0u);
    ASSERT_EQ(qel_epon_drv_db_slot_vlan_type_cfg_set(1, 200, 3), 0u);
    // VLAN 100 is accepted and VLAN 200 refused. The call still returns 0; the refused entry
    // remains in use, to be sent again by a later sync.
    g_chip.rc_seq["vlan_type_set"] = {0, 2};
    olt_dev_cfg copy = g_devs[1];
    EXPECT_EQ(qel_epon_dev_vlan_type_set(1, &copy), 0u);
    int waiting = 0;
    for (auto &e : g_devs[1].vlan_type) waiting += e.used ? 1 : 0;
    EXPECT_EQ(waiting, 1);
    uint16_t buf[2] = {100, 0};
    EXPECT_EQ(qel_epon_hw_olt_get(4, OLT_GET_DEV_VLAN_TYPE, buf), 0u);
    EXPECT_EQ(buf[1], 3);
}

// ---- port operations ----------------------------------------------------------------------

TEST_F(Link, ShutdownAndEnableRequests) {
    // The arguments are chip, PON, shutdown and report. This shuts down port 7 and reports it, so
    // the LED and the alarm follow the two chip requests.
    ASSERT_EQ(qel_epon_drv_link_enable_set(1, 3, 1, 1), 0u);
    EXPECT_EQ(g_chip.ops(), (std::vector<std::string>{"pon_mac_set", "laser_set", "led", "alarm"}));
    Call mac = g_chip.of("pon_mac_set")[0];
    EXPECT_EQ(mac.b, 0x10000u);
    EXPECT_EQ(mac.rec[20], 0);
    // The first byte of the laser record is 2 on shutdown and 3 on enable, as the second half of
    // the test shows.
    EXPECT_EQ(g_chip.of("laser_set")[0].rec[0], 2);
    EXPECT_EQ(g_chip.of("led")[0].a, 7u);
    EXPECT_EQ(g_chip.of("led")[0].b, 0u);
    EXPECT_EQ(g_chip.of("alarm")[0].b, 0x0606000Fu);

    g_chip.reset();
    // Without report the chip requests are the same, but the LED and the alarm are left alone.
    ASSERT_EQ(qel_epon_drv_link_enable_set(1, 3, 1, 0), 0u);
    EXPECT_EQ(g_chip.ops(), (std::vector<std::string>{"pon_mac_set", "laser_set"}));

    g_chip.reset();
    ASSERT_EQ(qel_epon_drv_link_enable_set(0, 0, 0, 1), 0u);
    EXPECT_EQ(g_chip.ops(),
              (std::vector<std::string>{"pon_mac_set", "laser_set", "psg_set", "psg_set"}));
    EXPECT_EQ(g_chip.of("pon_mac_set")[0].rec[20], 1);
    EXPECT_EQ(g_chip.of("laser_set")[0].rec[0], 3);
    auto psg = g_chip.of("psg_set");
    // Enabling writes the protection settings twice: first byte 0 alone goes to 0, then five
    // fields are set under a wider mask.
    EXPECT_EQ(psg[0].b, 1u);
    EXPECT_EQ(psg[0].rec[0], 0);
    EXPECT_EQ(psg[1].b, 0x2Fu);
    EXPECT_EQ((std::vector<uint8_t>(psg[1].rec.begin(), psg[1].rec.begin() + 5)),
              (std::vector<uint8_t>{2, 0, 0, 1, 30}));

    // A refused MAC write: no laser change, no LED, no event.
    g_chip.reset();
    g_chip.rc["pon_mac_set"] = 3;
    // The MAC write comes first and its failure ends the sequence, so no LED or alarm announces a
    // change that did not happen.
    EXPECT_EQ(qel_epon_drv_link_enable_set(1, 3, 1, 1), 2u);
    EXPECT_EQ(g_chip.ops(), (std::vector<std::string>{"pon_mac_set"}));
}

TEST_F(Link, IsolationEncryptionAndMacLearning) {
    g_chip.p2p[0] = 0x0F;
    // Byte 0 holds one bit for each PON. Isolating PON 2 sets bit 2, which was set already, so
    // 0x0F stays; switching it off gives 0x0F without 0x04, which is 0x0B.
    ASSERT_EQ(qel_epon_drv_link_p2p_set(0, 2, 1), 0u);
    EXPECT_EQ(g_chip.p2p[0], 0x0F);
    ASSERT_EQ(qel_epon_drv_link_p2p_set(0, 2, 0), 0u);
    EXPECT_EQ(g_chip.p2p[0], 0x0B);
    EXPECT_EQ(g_chip.of("p2p_set")[0].a, 1u);
    g_chip.rc["p2p_get"] = 2;
    EXPECT_EQ(qel_epon_drv_link_p2p_set(0, 2, 1), 2u);
    // These are the two writes from above. Writing without a fresh read would overwrite the bits
    // of the other PONs.
    EXPECT_EQ(g_chip.of("p2p_set").size(), 2u) << "nothing written without the current record";

    ASSERT_EQ(qel_epon_drv_link_encrypt_set(1, 2, 2, 100000), 0u);
    Call c = g_chip.of("crypto_set")[0];
    EXPECT_EQ(c.device, kDeviceBase + 1);
    EXPECT_EQ(c.a, 2u);
    EXPECT_EQ(c.b, 0x14u);
    // Mode 2 becomes 1 in the record and mode 0 becomes 0 further down, while the time is passed
    // on unchanged at offset 8.
    EXPECT_EQ(c.rec[3], 1);
    EXPECT_EQ(get<uint32_t>(c.rec, 8), 100000u);
    g_chip.rc["crypto_set"] = 2;
    EXPECT_EQ(qel_epon_drv_link_encrypt_set(1, 2, 0, 0), 2u);
    EXPECT_EQ(g_chip.of("crypto_set")[1].rec[3], 0);

    ASSERT_EQ(qel_epon_drv_link_mac_table_set(1, 0, 300), 0u);
    Call b = g_chip.of("bdg_set")[0];
    // The log holds address moves in a, learning in b and the aging time in c. Moves stay allowed
    // although learning is switched off.
    EXPECT_EQ(b.a, 1u);
    EXPECT_EQ(b.b, 0u);
    EXPECT_EQ(b.c, 300u);
}

// Builds one raw entry of the address table: byte 7 marks it as counting, then follow age, VLAN,
// address and source. The source combines PON and LLID as pon x 512 + llid, so PON 1, LLID 5 is
// 517.
std::array<uint8_t, 24> fdb_entry(uint16_t vlan, uint8_t llid, uint8_t pon, uint8_t n) {
    std::array<uint8_t, 24> e{};
    e[7] = 1;
    put<uint16_t>(e.data(), 8, 255);
    put<uint16_t>(e.data(), 12, vlan);
    uint8_t mac[6] = {0x00, 0x11, 0x22, 0x33, pon, n};
    memcpy(e.data() + 14, mac, 6);
    put<uint16_t>(e.data(), 22, static_cast<uint16_t>(pon * 512 + llid));
    return e;
}

TEST_F(Link, MacTableReadInBatches) {
    for (uint8_t i = 0; i < 120; i++)
        g_chip.fdb.push_back(fdb_entry(i % 40 == 0 ? 77 : 10, i % 64, 1, i));
    mac_table_query q{};
    ASSERT_EQ(qel_epon_drv_link_mac_table_get(0, 1, &q), 0u);
    auto reads = g_chip.of("srch_get");
    // 120 entries at 50 a batch take three reads, starting at 0, 50 and 100; the last one brings
    // 20.
    ASSERT_EQ(reads.size(), 3u);
    EXPECT_EQ(reads[1].a, 50u);
    EXPECT_EQ(reads[2].a, 100u);
    Call srch = g_chip.of("srch_set")[0];
    EXPECT_EQ(srch.rec[2], 3);
    EXPECT_EQ(get<uint16_t>(srch.rec, 6), 0x0FFF);
    EXPECT_EQ(get<uint16_t>(srch.rec, 10), 0x03FF);
    EXPECT_EQ(get<uint16_t>(srch.rec, 12), 1);
    // The search is limited to the sources of PON 1, 512 to 1023, which are the 512 values its
    // LLIDs can produce.
    EXPECT_EQ(get<uint16_t>(srch.rec, 16), 512);
    EXPECT_EQ(get<uint16_t>(srch.rec, 18), 1023);
    ASSERT_EQ(q.count, 120);
    EXPECT_EQ(q.entries[0].age, 300) << "aging time 300 s x 255 / 255 needs more than a byte";
    EXPECT_EQ(q.entries[5].onu_id, 6);
    EXPECT_EQ(q.entries[60].onu_id, 255) << "LLID without an ONU";
    // The driver allocates the entries and the caller has to free them.
    free(q.entries);

    mac_table_query v{};
    v.filter.flags = MAC_FILTER_VLAN;
    v.filter.vlan = 77;
    ASSERT_EQ(qel_epon_drv_link_mac_table_get(0, 1, &v), 0u);
    // VLAN 77 was given to entries 0, 40 and 80, one in each batch, so the filter must work across
    // batch limits.
    EXPECT_EQ(v.count, 3);
    free(v.entries);

    // Entries the chip marks as not counting are skipped; the find walks every PON.
    g_chip.reset();
    g_chip.fdb.push_back(fdb_entry(10, 3, 2, 1));
    g_chip.fdb[0][7] = 0;
    // Both entries have the same address and differ in the VLAN, so finding 12 proves that the
    // first one was skipped.
    g_chip.fdb.push_back(fdb_entry(12, 3, 2, 1));
    mac_table_entry e{};
    memcpy(e.mac, g_chip.fdb[1].data() + 14, 6);
    ASSERT_EQ(qel_epon_drv_link_mac_table_find(&e), 0u);
    EXPECT_EQ(e.vlan, 12);
    EXPECT_EQ(e.onu_id, 4);
    // 2047 is 4 x 512 - 1, the last source of the fourth PON, so one search covers the whole chip.
    EXPECT_EQ(get<uint16_t>(g_chip.of("srch_set")[0].rec, 18), 2047);
    e.mac[0] = 0xEE;
    // An address that is not in the table gives 1, which differs from the 2 of a failed request.
    EXPECT_EQ(qel_epon_drv_link_mac_table_find(&e), 1u);

    mac_table_query bad{};
    bad.filter.flags = MAC_FILTER_ONU;
    bad.filter.onu_id = 0; // no LLID
    uint16_t next, n;
    uint8_t buf[50 * 24];
    // ONU 0 has no LLID to search for, so the result is 1. The same filter with PON 255 gives 4,
    // which shows that the PON is checked first.
    EXPECT_EQ(_qel_epon_drv_mac_table_traverse(0, 1, &bad.filter, 0, &next, &n, buf), 1u);
    EXPECT_EQ(_qel_epon_drv_mac_table_traverse(0, 255, &bad.filter, 0, &next, &n, buf), 4u);
}

TEST_F(Link, MacTableFlushes) {
    // 7 is not a known kind of flush; it is refused with 4 before a chip is asked.
    mac_flush_req bad{7, 0, 0};
    EXPECT_EQ(qel_epon_drv_slot_mac_table_flush(0, &bad), 4u);
    EXPECT_TRUE(g_chip.calls.empty());

    g_devs[1].state = OLT_DEV_STATE_LINK_UP;
    mac_flush_req vlans{4, 100, 200};
    // A chip that is not ready is passed over and the slot flush still returns 0. Addressing that
    // chip directly, as at the end of this test, gives 12.
    EXPECT_EQ(qel_epon_drv_slot_mac_table_flush(0, &vlans), 0u);
    auto f = g_chip.of("fdb_flush");
    ASSERT_EQ(f.size(), 1u) << "only the ready chip";
    EXPECT_EQ(f[0].a, 0x40u);
    // The upper end of the range comes first in the record, at offset 14, and the lower end
    // follows at 16.
    EXPECT_EQ(get<uint16_t>(f[0].rec, 14), 200);
    EXPECT_EQ(get<uint16_t>(f[0].rec, 16), 100);

    g_chip.reset();
    EXPECT_EQ(qel_epon_drv_link_mac_table_flush(0, 2), 0u);
    f = g_chip.of("fdb_flush");
    EXPECT_EQ(f[0].a, 0x20u);
    // PON 2 owns sources 2 x 512 = 1024 to 3 x 512 - 1 = 1535; here too the upper end is stored
    // first.
    EXPECT_EQ(get<uint16_t>(f[0].rec, 10), 1535);
    EXPECT_EQ(get<uint16_t>(f[0].rec, 12), 1024);
    EXPECT_EQ(qel_epon_drv_link_mac_table_flush(1, 2), 12u);
}

// ---- LLID bandwidth -----------------------------------------------------------------------

TEST(Dba, UpstreamSla) {
    // Each row gives the request, the return code and the values expected in the record. Type 3
    // sends fix + assure as assured rate: 10000 + 20000 is 30000, so a maximum of 25000 is refused
    // with 4 and 40000 is accepted. Type 4 ignores both and raises a maximum of 100 to 512. In
    // type 2 the sum of 1100000 is cut to 960000 and the unit changes to 20. Type 5 cuts the
    // maximum to 1000000.
    struct Case {
        uint8_t type;
        uint32_t fix, assure, max;
        uint32_t rc, f, a, m;
        uint16_t unit;
    } cases[] = {
        {1, 0, 0, 0, 0, 1, 1, 1, 1},
        {3, 10000, 20000, 25000, 4, 0, 0, 0, 0},
        {3, 10000, 20000, 40000, 0, 0, 30000, 40000, 1},
        {4, 7, 9, 100, 0, 0, 1, 512, 1},
        {2, 500000, 600000, 0, 0, 0, 960000, 960000, 20},
        {5, 1000, 2000, 2000000, 0, 1000, 3000, 1000000, 1},
        {5, 1000, 2000, 2500, 4, 0, 0, 0, 0},
        {6, 1, 1, 1, 4, 0, 0, 0, 0},
    };
    for (const auto &c : cases) {
        g_chip.reset();
        dba_bw_cfg in{};
        in.type = c.type;
        in.fix = c.fix;
        in.assure = c.assure;
        in.max = c.max;
        SCOPED_TRACE(testing::Message() << "type " << int(c.type) << " max " << c.max);
        ASSERT_EQ(qel_epon_drv_dba_llid_us_dba_set(1, 2, 9, &in), c.rc);
        auto sla = g_chip.of("sla_set");
        if (c.rc) {
            // A request refused with 4 must not reach the chip, so the old settings stay in force.
            EXPECT_TRUE(sla.empty());
            continue;
        }
        ASSERT_EQ(sla.size(), 1u);
        EXPECT_EQ(sla[0].b, 9u);
        EXPECT_EQ(get<uint32_t>(sla[0].rec, 0), c.f);
        EXPECT_EQ(get<uint32_t>(sla[0].rec, 4), c.a);
        EXPECT_EQ(get<uint32_t>(sla[0].rec, 8), c.m);
        EXPECT_EQ(get<uint16_t>(sla[0].rec, 12), c.unit);
    }
    // No answer: sent once more; still none: 2.
    g_chip.reset();
    dba_bw_cfg in{};
    in.type = 4;
    in.max = 1000;
    // The first answer is 5 and the second 0: the repeat succeeds and the caller does not notice.
    g_chip.rc_seq["sla_set"] = {5, 0};
    EXPECT_EQ(qel_epon_drv_dba_llid_us_dba_set(0, 0, 0, &in), 0u);
    EXPECT_EQ(g_chip.of("sla_set").size(), 2u);
    g_chip.rc["sla_set"] = 5;
    EXPECT_EQ(qel_epon_drv_dba_llid_us_dba_set(0, 0, 0, &in), 2u);
    // Two requests from the successful call and two from this one, so there is one repeat and no
    // more.
    EXPECT_EQ(g_chip.of("sla_set").size(), 4u);
}

TEST(Dba, DownstreamTokensAndRatio) {
    // In the rows with a limit, 400 x tokens / ratio comes out at the rate or close to it: 2000 is
    // 400 x 5 / 1, 300 is 400 x 3 / 4, and 150 is met by 400 x 94 / 250 = 150.4. A rate of 0 and
    // rates from 1000000 up give 0 for both.
    struct Case {
        uint32_t bw, tokens;
        uint16_t ratio;
    } cases[] = {
        {2000, 5, 1},   {1000, 5, 2},     {300, 3, 4},     {1000000, 0, 0},
        {0, 0, 0},      {1000050, 0, 0},  {60150, 601, 4}, {60200, 301, 2},
        {150, 94, 250}, {1250, 781, 250}, {198, 119, 241},
    };
    for (const auto &c : cases) {
        // Starting at 99 shows that the function writes both outputs, even when the result is 0.
        uint32_t t = 99;
        uint16_t r = 99;
        gaxCalcRatio(c.bw, &t, &r);
        EXPECT_EQ(t, c.tokens) << c.bw;
        EXPECT_EQ(r, c.ratio) << c.bw;
    }
    g_chip.reset();
    g_chip.sched[2] = 9;
    // A marker in a part of the record that the bandwidth change does not concern; it must come
    // back in the write.
    g_chip.sched[100] = 0xAB;
    // The first read gets no answer and is repeated, after which the write goes out once.
    g_chip.rc_seq["sched_get"] = {5, 0};
    ASSERT_EQ(qel_epon_drv_dba_llid_ds_bw_set(1, 0, 4, 2000), 0u);
    auto set = g_chip.of("sched_set");
    ASSERT_EQ(set.size(), 1u);
    // For 2000 the ratio is 1 and the token count 5, as in the first row of the table above.
    EXPECT_EQ(get<uint16_t>(set[0].rec, 4), 1);
    EXPECT_EQ(get<uint16_t>(set[0].rec, 6), 128);
    EXPECT_EQ(get<uint32_t>(set[0].rec, 8), 5u);
    EXPECT_EQ(set[0].rec[100], 0xAB) << "other fields written back as read";
    g_chip.rc["sched_get"] = 2;
    EXPECT_EQ(qel_epon_drv_dba_llid_ds_bw_set(1, 0, 4, 2000), 2u);
}

// The measuring thread runs on for the rest of its process and would record calls in the
// tests after it: the test runs in_own_process.

void auto_measure_reads_every_port() {
    setenv("PON_TIME_SCALE", "1000", 1); // a 60 ms period
    memset(g_chip.page, 0, 255);         // every port has a transceiver
    fill_status(g_chip.status, {0x1900, 32500, 10000, 10000, 10000, 1, 0});
    // Port 3 alone has its switch on, so each scan pass produces exactly one lao_set request and
    // the requests count the scans.
    qel_epon_drv_db_port_auto_measure_switch_set(3, 1);
    pthread_t tid; // as the authorisation table's set-up starts it
    ASSERT_EQ(lyr_rt_thread_create(&tid, "auto_measure", 62, 0,
                                   gax_gpon_poncfg_auto_measure_routine, nullptr),
              0);
    // The routine does not return during the test, so there is nothing to join.
    pthread_detach(tid);
    auto reads = [] { return g_chip.of("i2c_read").size(); };
    // An upper limit for slow machines; the loop normally ends as soon as the reads are there.
    uint64_t end = lyr_now_ms() + 120000;
    while (reads() < 8 * 17 && lyr_now_ms() < end) lyr_sleep_ms(5);
    // Each pass reads the identity of 8 ports, so 136 reads mean that pass 17 has been through
    // them and the scan of pass 16 is over.
    ASSERT_GE(reads(), 8u * 17) << "seventeen passes";
    EXPECT_EQ(g_chip.of("lao_set").size(), 2u) << "scans on passes 1 and 16 only";
    EXPECT_EQ(g_chip.of("lao_set")[0].a, 3u);
    EXPECT_EQ(gSfpInfo[7].present, 1);
    EXPECT_EQ(ddmInfo[7].temperature, 250);
    // One measurement for each port, from the first pass; it left the cache valid.
    EXPECT_EQ(g_chip.of("opm_status").size(), 8u) << "later passes read the cached data";
}

TEST_F(Link, AutoMeasureReadsEveryPortAndScansOnTheFirstAndEverySixteenthPass) {
    in_own_process(auto_measure_reads_every_port);
}

} // namespace
