// Debug switches through the real command engine: the pon_debug bits, the driver's debug filter
// and the OAM selector as the adapter receives them, and the exec node's running configuration.
#include "ponport_fixture.h"

#include "core/ponDaemon.h"
#include "driver/eponCmdId.h"
#include "driver/eponDrvDim.h"
#include "driver/hwAdapter.h"

namespace {

using PonifDebug = PonIf;

// The cases build on each other, so their order matters: 0x4 for packets, plus 0x1 for events
// gives 0x5, plus 0x10 for alarms gives 0x15. The "no" forms then take the bits off one at a time.
TEST_F(PonifDebug, SwitchCommandsSetAndClearTheirBits) {
    cli_->node = EXEC_MODE;
    const struct {
        const char *line;
        uint32_t after;
    } cases[] = {
        {"debug oam packet", 0x4},    {"debug pon event", 0x5},      {"debug pon alarm", 0x15},
        {"no debug pon event", 0x14}, {"no debug oam packet", 0x10}, {"no debug pon alarm", 0},
    };
    for (auto &c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ("", run(c.line));
        EXPECT_EQ(0, rc_);
        EXPECT_EQ(c.after, pon_debug);
    }
    // Privilege 15 commands.
    cli_->privilege = CLI_PRIVILEGE_NORMAL;
    run("debug pon alarm");
    EXPECT_EQ(CLI_ERR_PRIVILEGE, rc_);
    // The word was left at 0 by the last case, so a command that ran in spite of the refusal would
    // show here.
    EXPECT_EQ(0u, pon_debug);
}

TEST_F(PonifDebug, OnlyTheAlarmSwitchIsSavedAndReadBack) {
    cli_->node = EXEC_MODE;
    run("debug pon event");
    run("debug oam packet");
    // Two switches are on at this point, yet neither may leave a line in the configuration.
    EXPECT_EQ(std::string::npos, running().find("debug"));
    run("debug pon alarm");
    std::string text = running();
    // Position 0 means the alarm line comes before the first interface and nothing precedes it.
    EXPECT_EQ(0u, text.find("debug pon alarm\r\ninterface pon1\n")) << text;
    pon_debug = 0;
    read_config(text);
    // Only 0x10 returns. The event and packet bits were set when the text was taken, but the text
    // does not carry them.
    EXPECT_EQ(0x10u, pon_debug);
}

// The bytes of the single call made since the last take(). No call, several calls or another
// command give an empty vector, which matches none of the expected selectors.
std::vector<uint8_t> sent(uint32_t cmd) {
    std::vector<AdapterCall> calls = fake_driver().take();
    if (calls.size() != 1 || calls[0].cmd != cmd) return {};
    return calls[0].bytes;
}

// The first byte adds up the kinds named: sys 1, dev 2, pon 4, llid 8, onu 16, so "llid ... onu"
// gives 24. Then each kind has an on byte followed by its numbers, with 255 for "all". The words
// may come in any order, and a "no" line names its kinds with their on bytes at 0.
TEST_F(PonifDebug, DriverFilterAsTheDriverTakesIt) {
    cli_->node = EXEC_MODE;
    const struct {
        const char *line;
        std::vector<uint8_t> filter;
    } cases[] = {
        {"drv debug dev all", {2, 0, 1, 255, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"drv debug sys", {1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"drv debug pon 1 all", {4, 0, 0, 0, 1, 1, 255, 0, 0, 0, 0, 0, 0, 0}},
        {"drv debug llid 1 2 all onu 39 63", {24, 0, 0, 0, 0, 0, 0, 1, 1, 2, 255, 1, 39, 63}},
        {"drv debug onu 3 all sys llid 0 3 63 dev 9 pon 9 3",
         {31, 1, 1, 9, 1, 9, 3, 1, 0, 3, 63, 1, 3, 255}},
        {"no drv debug pon onu", {20, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"no drv debug all", {31, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
    };
    // The adapter's own case hands the filter to the driver, which takes over the kinds named:
    // from an empty filter that is the filter sent.
    for (auto &c : cases) {
        SCOPED_TRACE(c.line);
        drv_debug_info = drv_debug_filter{};
        EXPECT_EQ("", run(c.line));
        EXPECT_EQ(0, rc_);
        auto *p = reinterpret_cast<const uint8_t *>(&drv_debug_info);
        EXPECT_EQ(c.filter, std::vector<uint8_t>(p, p + sizeof drv_debug_info));
    }
    // The driver keeps the kinds once named.
    EXPECT_EQ(31, drv_debug_info.kinds);
}

// Six bytes: on, the three values as typed, console, detail. "llid 1 0 all" gives 1, 1, 0, 255,
// and "no oam debug" sends all zeros.
TEST_F(PonifDebug, OamSelectorAsTheAdapterReceivesIt) {
    cli_->node = EXEC_MODE;
    const struct {
        const char *line;
        std::vector<uint8_t> sel;
    } cases[] = {
        {"oam debug llid 1 2 3", {1, 1, 2, 3, 0, 0}},
        {"oam debug llid 9 3 63 console", {1, 9, 3, 63, 1, 0}},
        {"oam debug llid 0 1 5 console detail", {1, 0, 1, 5, 1, 1}},
        {"oam debug llid 1 0 all", {1, 1, 0, 255, 0, 0}},
        {"oam debug llid 1 0 all console", {1, 1, 0, 255, 1, 0}},
        {"no oam debug", {0, 0, 0, 0, 0, 0}},
    };
    for (auto &c : cases) {
        SCOPED_TRACE(c.line);
        // Drops earlier calls, since sent() accepts exactly one.
        fake_driver().take();
        EXPECT_EQ("", run(c.line));
        EXPECT_EQ(c.sel, sent(OLT_SET_OAM_DUMP_INFO));
    }
}

TEST_F(PonifDebug, SelectorFailuresPrintTheCodeText) {
    cli_->node = EXEC_MODE;
    fake_driver().result_override = 5;
    // A failure is only printed; the command itself still returns 0.
    EXPECT_EQ("Inner error", run("oam debug llid 1 2 3"));
    EXPECT_EQ(0, rc_);
    ASSERT_EQ(0u, qel_epon_hw_olt_case_set(HW_OLT_SET, OLT_SET_OAM_DUMP_INFO, nullptr));
    // With the case removed the fake is never reached, so the override of 5 no longer counts and
    // the adapter's own result is printed.
    EXPECT_EQ("Not support", run("no oam debug"));
    EXPECT_EQ(0, rc_);
}

} // namespace
