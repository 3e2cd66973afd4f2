// The PON interface node through the real command engine: entering it, each command's call of
// the facade and its texts, and the node's running configuration with its read-back.
#include "ponport_fixture.h"

#include "driver/eponCmdId.h"
#include "driver/hwAdapter.h"
#include "platform/lyr/lyr_if.h"

namespace {

using PonifPort = PonIf;

// Each command is issued from inside the node the previous one left, so the order of the steps is
// part of the test: pon1 to pon8 stays in INTERFACE_EPON_MODE, eth0 leaves it for INTERFACE_MODE
// and pon2 brings the connection back.
TEST_F(PonifPort, InterfaceEntersTheNodeOfItsKind) {
    EXPECT_EQ("", run("interface pon1"));
    EXPECT_EQ(0, rc_);
    EXPECT_EQ(INTERFACE_EPON_MODE, cli_->node);
    EXPECT_EQ("pon1", node_ifname());
    // From inside the node straight to another PON interface.
    EXPECT_EQ("", run("interface pon8"));
    EXPECT_EQ(INTERFACE_EPON_MODE, cli_->node);
    EXPECT_EQ("pon8", node_ifname());
    EXPECT_EQ("", run("interface eth0"));
    EXPECT_EQ(INTERFACE_MODE, cli_->node);
    EXPECT_EQ("", run("interface pon2"));
    EXPECT_EQ(INTERFACE_EPON_MODE, cli_->node);
    // A name that names no interface leaves the connection where it was.
    EXPECT_EQ("% Can't find interface pon9\n", run("interface pon9"));
    EXPECT_EQ(1, rc_);
    EXPECT_EQ(INTERFACE_EPON_MODE, cli_->node);
    EXPECT_EQ("pon2", node_ifname());
}

// One row of the table: where the line is typed, the one set it must cause and what the terminal
// shows. Port ids count from 0, so a row for pon7 expects port 6.
struct CmdCase {
    const char *ifname;
    const char *line;
    uint32_t cmd;               // OLT set id the adapter receives
    uint32_t port;              // its port id
    std::vector<uint8_t> bytes; // its buffer ({} none)
    const char *out;
    int rc;
};

// The rows share one driver state and depend on their order. The first "shutdown" on pon1 stores
// the value, so the second finds it unchanged and gets 8; pon8's "no shutdown" gets 8 at once
// because the port was never shut. Moving a row changes what the later rows of the same port must
// expect.
TEST_F(PonifPort, CommandsSetTheirPortThroughTheFacade) {
    // Set before the rows run, so that a command giving only the time has a non-zero mode to carry
    // over; with the default mode a lost value would look the same as a kept one.
    fake_driver().port[6].encrypt_mode = 2; // AES-128, key exchange 100 s
    const CmdCase cases[] = {
        {"pon1", "shutdown", OLT_SET_PORT_SHUTDOWN, 0, {}, "", 0},
        // An unchanged value is refused with its reason.
        {"pon1",
         "shutdown",
         OLT_SET_PORT_SHUTDOWN,
         0,
         {},
         "Error: Make configuration repeatedly",
         8},
        {"pon8",
         "no shutdown",
         OLT_SET_PORT_NO_SHUTDOWN,
         7,
         {},
         "Error: Make configuration repeatedly",
         8},
        {"pon1", "no shutdown", OLT_SET_PORT_NO_SHUTDOWN, 0, {}, "", 0},
        {"pon3",
         "ont-isolate enable",
         OLT_SET_PORT_P2P,
         2,
         {1},
         "Error: Make configuration repeatedly",
         8},
        {"pon3", "ont-isolate disable", OLT_SET_PORT_P2P, 2, {0}, "", 0},
        {"pon4", "ont alarm dying-gasp disable", OLT_SET_PORT_ALARM_DG, 3, {0}, "success", 0},
        {"pon4", "ont alarm dying-gasp enable", OLT_SET_PORT_ALARM_DG, 3, {1}, "success", 0},
        {"pon4", "ont alarm dying-gasp enable", OLT_SET_PORT_ALARM_DG, 3, {1}, "failed", 0},
        {"pon5", "anti-rogueont auto-detect on", OLT_SET_PORT_AUTO_MEASURE_SW, 4, {1}, "", 0},
        {"pon5",
         "anti-rogueont auto-detect on",
         OLT_SET_PORT_AUTO_MEASURE_SW,
         4,
         {1},
         "Error: Make configuration repeatedly",
         0},
        {"pon5", "anti-rogueont auto-detect off", OLT_SET_PORT_AUTO_MEASURE_SW, 4, {0}, "", 0},
        {"pon2", "anti-rogueont manual-detect", OLT_SET_ROGUE_MANUAL_DETECT, 1, {}, "", 0},
        // Only the time given: the stored AES-128 stays.
        {"pon7",
         "port encrypt key-exchange-time 200",
         OLT_SET_PORT_ENCRYPT,
         6,
         {200, 0, 0, 2},
         "success",
         0},
        {"pon7",
         "port encrypt key-exchange-time 200",
         OLT_SET_PORT_ENCRYPT,
         6,
         {200, 0, 0, 2},
         "failed",
         0},
        // The mode given, the stored time stays; both in either order.
        {"pon7",
         "port encrypt mode triple-churning",
         OLT_SET_PORT_ENCRYPT,
         6,
         {200, 0, 0, 1},
         "success",
         0},
        {"pon7",
         "port encrypt key-exchange-time 780 mode disable",
         OLT_SET_PORT_ENCRYPT,
         6,
         {0x0C, 0x03, 0, 0},
         "success",
         0},
    };
    for (const CmdCase &c : cases) {
        SCOPED_TRACE(std::string(c.ifname) + ": " + c.line);
        // The row's port is chosen by the node alone; the command line itself names none.
        ASSERT_EQ("", run(std::string("interface ") + c.ifname));
        // Drops what was logged up to here, so that the calls checked below belong to the row's
        // command.
        fake_driver().take();
        EXPECT_EQ(c.out, run(c.line));
        // The result is checked apart from the text because the two do not always agree: a
        // repeated "shutdown" returns 8, while a repeated "anti-rogueont auto-detect on" or
        // dying-gasp command prints its failure and still returns 0.
        EXPECT_EQ(c.rc, rc_);
        EXPECT_EQ(INTERFACE_EPON_MODE, cli_->node);
        std::vector<AdapterCall> sets;
        // A command may also read, as the encrypt one does to complete a half-given setting, so
        // gets are skipped and just the sets are counted.
        for (auto &a : fake_driver().take())
            if (a.table == HW_OLT_SET) sets.push_back(a);
        // Fatal, since the lines below index the first element.
        ASSERT_EQ(1u, sets.size());
        EXPECT_EQ(c.cmd, sets[0].cmd);
        EXPECT_EQ(c.port, sets[0].port);
        // Bytes are compared in memory order. For the encrypt rows the time comes first, low byte
        // first, and the mode last: 780 is 0x030C, hence 0x0C, 0x03, then 0, and 0 for "disable".
        EXPECT_EQ(c.bytes, sets[0].bytes);
    }
}

// Goes through the ways a command can fail: no handler, a result without a text of its own,
// nothing given to set, and a value out of range.
TEST_F(PonifPort, FailuresPrintTheirTexts) {
    ASSERT_EQ("", run("interface pon1"));
    // Without the driver's handlers (the adapter answers 6).
    for (uint32_t cmd : {OLT_SET_PORT_ALARM_DG, OLT_SET_PORT_AUTO_MEASURE_SW,
                         OLT_SET_ROGUE_MANUAL_DETECT, OLT_SET_PORT_SHUTDOWN})
        ASSERT_EQ(0u, qel_epon_hw_olt_case_set(HW_OLT_SET, cmd, nullptr));
    // Just the read is taken away here. A time given without a mode needs the stored mode, so the
    // failed read alone has to end the encrypt command in "failed".
    ASSERT_EQ(0u, qel_epon_hw_olt_case_set(HW_OLT_GET, OLT_GET_PORT_ENCRYPT, nullptr));
    // The dying-gasp command turns a failure into "failed" with result 0, where the three commands
    // after it print the text of the adapter's code.
    EXPECT_EQ("failed", run("ont alarm dying-gasp disable"));
    EXPECT_EQ(0, rc_);
    EXPECT_EQ("Error: Not support", run("anti-rogueont auto-detect on"));
    EXPECT_EQ("Error: Not support", run("anti-rogueont manual-detect"));
    EXPECT_EQ("Error: Not support", run("shutdown"));
    EXPECT_EQ(6, rc_);
    EXPECT_EQ("failed", run("port encrypt key-exchange-time 50"));
    // A code beyond the table.
    fake_driver().install();
    // The handlers have to be back before this takes effect: a command whose case is unregistered
    // gets the adapter's 6 and does not see the override.
    fake_driver().result_override = 126;
    EXPECT_EQ("Error: Unknown return code", run("anti-rogueont manual-detect"));
    // Nothing to set; out of range never reaches the handler.
    fake_driver().result_override = 0;
    // Emptied once for both lines below, so the check after them covers reads as well as sets.
    fake_driver().take();
    EXPECT_EQ("Error: Bad parameters.", run("port encrypt"));
    // 780 is accepted in the table above, so 781 is the first value past the upper limit. The
    // exact text is left open; what counts is that it is no success and that no call was made.
    EXPECT_NE("success", run("port encrypt key-exchange-time 781"));
    EXPECT_GT(0, rc_);
    EXPECT_TRUE(fake_driver().take().empty());
    EXPECT_EQ(INTERFACE_EPON_MODE, cli_->node);
}

// An interface index that is no PON port's never wraps onto one.
TEST_F(PonifPort, OtherInterfacesActOnNoPort) {
    // The interface is given a number that an 8-bit calculation would turn into port 0, which
    // makes a wrap visible as a change to pon1.
    ASSERT_NE(nullptr, if_create(lc_, 0, "ppp0", 139)); // (139 + 117) mod 256 would be port 0
    // Gives pon1 a line in the running configuration, so that a wrap in the writer would show it
    // under ppp0 too.
    fake_driver().port[0].p2p = 1;
    ASSERT_EQ("", run("interface ppp0"));
    EXPECT_EQ(INTERFACE_EPON_MODE, cli_->node);
    fake_driver().take();
    EXPECT_EQ("Error: Invalid parameter", run("shutdown"));
    EXPECT_EQ(4, rc_);
    auto calls = fake_driver().take();
    ASSERT_EQ(1u, calls.size());
    // The command does reach the adapter once, but with 255, which is none of the ports 0 to 7;
    // the answer 4 becomes the text above.
    EXPECT_EQ(255u, calls[0].port);
    EXPECT_EQ(0, fake_driver().port[0].shutdown);
    // Position 0 means the text starts with this: ppp0's block is empty and the isolation line
    // stands under pon1 alone.
    EXPECT_EQ(0u, running().find("interface ppp0\n!\n!\ninterface pon1\n ont-isolate"));
}

// Compares the whole text, so a setting written although it has its default value fails here.
// Blocks are parted by an extra "!", giving "interface pon1", "!", "!", "interface pon2" and so
// on.
TEST_F(PonifPort, DefaultPortsWriteOnlyTheirInterfaceLines) {
    std::string want;
    for (int i = 1; i <= 8; i++) {
        if (i > 1) want += "!\n";
        want += "interface pon" + std::to_string(i) + "\n!\n";
    }
    EXPECT_EQ(want, running());
}

TEST_F(PonifPort, SettingsLinesInTheirOrder) {
    // A change made to default settings and the lines it must add. The stored p2p is the reverse
    // of the byte the command sends: "ont-isolate disable" sends 0 in the table above, yet it is
    // the line written for a stored 1.
    struct Case {
        std::function<void(pon_port_cfg_info &)> set;
        const char *lines;
    } cases[] = {
        {[](auto &p) { p.shutdown = 1; }, " shutdown\r\n"},
        {[](auto &p) { p.p2p = 1; }, " ont-isolate disable\r\n"},
        {[](auto &p) { p.alarm_dg = 0; }, " ont alarm dying-gasp disable\r\n"},
        {[](auto &p) { p.alarm_dg = 2; }, " ont alarm dying-gasp enable\r\n"},
        {[](auto &p) { p.encrypt_mode = 1; },
         " port encrypt mode triple-churning key-exchange-time 100\r\n"},
        {[](auto &p) { p.encrypt_mode = 2, p.key_update_time = 200; },
         " port encrypt mode aes-128 key-exchange-time 200\r\n"},
        {[](auto &p) { p.key_update_time = 50; },
         " port encrypt mode disable key-exchange-time 50\r\n"},
        {[](auto &p) { p.autofind = 0; }, " ont autofind disable\r\n"},
        {[](auto &p) { p.auth_mode = 0; }, " ont authmode adaptive\r\n"},
        {[](auto &p) { p.auth_mode = 5; }, " ont authmode mac\r\n"},
        {[](auto &p) { p.auth_mode = 7; }, ""}, // no word to read back
        {[](auto &p) { p.autoauth = 0; }, " ont policy-auth disable\r\n"},
        {[](auto &p) { p.auto_measure = 1; }, " anti-rogueont auto-detect on\r\n"},
        {[](auto &p) { p.power_limit = 27; }, " ont optical-power limit 27\r\n"},
        {[](auto &p) {
             // The lines come out in the writer's own order, whatever was changed first. The time
             // was left alone, so its default of 100 is written along with the mode.
             p.shutdown = 1, p.p2p = 1, p.alarm_dg = 0, p.encrypt_mode = 2, p.autofind = 0,
             p.auth_mode = 3, p.autoauth = 0, p.auto_measure = 1, p.power_limit = 5;
         },
         " shutdown\r\n ont-isolate disable\r\n ont alarm dying-gasp disable\r\n port encrypt mode "
         "aes-128 "
         "key-exchange-time 100\r\n ont autofind disable\r\n ont authmode loid\r\n ont "
         "policy-auth disable\r\n anti-rogueont auto-detect on\r\n ont optical-power limit 5\r\n"},
    };
    for (auto &c : cases) {
        SCOPED_TRACE(c.lines);
        // Without this the settings of the previous case would add their lines to this one.
        fake_driver().defaults();
        // Index 1 is pon2, which has a neighbour on both sides; the expected text can thus be
        // fixed between two headings.
        c.set(fake_driver().port[1]);
        std::string text = running();
        // Running from pon2's heading to pon3's, the match fails on a surplus line as well as on a
        // missing one; with empty lines it demands a bare block.
        std::string want = std::string("!\ninterface pon2\n") + c.lines + "!\n!\ninterface pon3\n";
        EXPECT_NE(std::string::npos, text.find(want)) << text;
    }
    // A port whose settings cannot be read writes its interface lines only.
    fake_driver().defaults();
    // A setting that would normally write its line, so its absence below comes from the failed
    // read.
    fake_driver().port[0].p2p = 1;
    fake_driver().result_override = 5;
    EXPECT_EQ(0u, running().find("interface pon1\n!\n!\ninterface pon2\n"));
}

// Writes the settings, resets the driver, feeds the text back as commands and expects the same
// settings and the same text again.
TEST_F(PonifPort, RunningConfigurationReadsBack) {
    pon_port_cfg_info &a = fake_driver().port[0];
    pon_port_cfg_info &b = fake_driver().port[7];
    // 300 does not fit in one byte, so both bytes of the time have to survive the way through text
    // and command.
    a.p2p = 1, a.alarm_dg = 0, a.encrypt_mode = 2, a.key_update_time = 300;
    // A time differing from the default while encryption stays off: it is written with "mode
    // disable" and must come back without switching encryption on.
    b.auto_measure = 1, b.key_update_time = 50, b.shutdown = 1;
    fake_driver().port[3].encrypt_mode = 1;
    // A copy is needed because the reset below overwrites the driver's own array.
    pon_port_cfg_info saved[8];
    memcpy(saved, fake_driver().port, sizeof saved);
    std::string text = running();

    // Without the reset the comparison would hold even if the text were not read at all.
    fake_driver().defaults();
    read_config(text);
    for (int i = 0; i < 8; i++) {
        SCOPED_TRACE(i);
        const pon_port_cfg_info &p = fake_driver().port[i];
        EXPECT_EQ(saved[i].shutdown, p.shutdown);
        EXPECT_EQ(saved[i].p2p, p.p2p);
        EXPECT_EQ(saved[i].alarm_dg, p.alarm_dg);
        EXPECT_EQ(saved[i].encrypt_mode, p.encrypt_mode);
        EXPECT_EQ(saved[i].key_update_time, p.key_update_time);
        EXPECT_EQ(saved[i].auto_measure, p.auto_measure);
    }
    // Also covers written settings that the loop does not compare field by field.
    EXPECT_EQ(text, running());
}

} // namespace
