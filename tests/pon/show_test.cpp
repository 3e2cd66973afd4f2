// The PON port shows through the real command engine and the real adapter, whose cases answer
// from recorded driver records.
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>
#include <vector>

#include "core/eponDevError.h"
#include "driver/eponCmdId.h"
#include "driver/epon_drv_db.h"
#include "driver/epon_drv_link.h"
#include "driver/hwAdapter.h"
#include "onu/onucfg.h"
#include "pon/onura.h"
#include "ponport_fixture.h"

namespace {

// Recorded answers: the bytes an OLT get copies into its buffer, per command and port id.
struct Answers {
    // Kept as raw bytes, so records of any layout fit in one map. A pair without an entry still
    // succeeds and leaves the caller's buffer as it was.
    std::map<std::pair<uint32_t, uint32_t>, std::vector<uint8_t>> olt;
    // Looked up before the recorded answers, so a failure wins over bytes stored for the same
    // pair.
    std::map<std::pair<uint32_t, uint32_t>, uint32_t> fail; // command, port -> result
    // The map's ordering matters: the search for the next ONU relies on ids in ascending order.
    std::map<uint32_t, onu_auth_info> onus;                 // of port id 1, by ONU id
    std::map<uint32_t, onu_ddm_info> onu_ddm;               // of port id 1, by ONU id
    std::vector<mac_table_entry> macs;
    // The filter of the latest MAC table query, kept so a test can check what the command asked
    // for.
    mac_table_filter mac_filter{};
};
// The adapter's cases are plain functions without a context argument, so they and the tests meet
// in this one object; SetUp replaces its content before each test.
Answers &ans() {
    static Answers a;
    return a;
}

// Stores the object's bytes as they lie in memory. The size of T has to be that of the caller's
// buffer, because the copy back has no length check. That is why the switches are given as
// answer<uint8_t>: a bare 1 would be an int and write four bytes into a one-byte buffer. T must be
// trivially copyable.
template <typename T> void answer(uint32_t cmd, uint32_t port, const T &value) {
    auto *p = reinterpret_cast<const uint8_t *>(&value);
    ans().olt[{cmd, port}] = std::vector<uint8_t>(p, p + sizeof value);
}

// One handler for the gets of this fixture: a recorded failure first, then the two commands whose
// answer depends on the request, then the recorded bytes.
uint32_t olt_get(const hw_olt_req *r) {
    Answers &a = ans();
    if (auto f = a.fail.find({r->cmd, r->port_id}); f != a.fail.end()) return f->second;
    switch (r->cmd) {
    case OLT_GET_ONU_AUTH_FIRST: {
        // The buffer is both question and answer: its onu_id is the lowest id wanted. With ONUs 2,
        // 4 and 9 recorded, asking from 3 gives 4, and asking from 10 gives 19. The id asked for
        // counts as a match, so a walk has to go on from one above the last id found.
        auto *info = static_cast<onu_auth_info *>(r->buf);
        if (r->port_id != 1) return 19;
        auto it = a.onus.lower_bound(info->onu_id);
        if (it == a.onus.end()) return 19;
        *info = it->second;
        return 0;
    }
    case OLT_GET_LINK_MAC_TABLE: {
        auto *q = static_cast<mac_table_query *>(r->buf);
        // Noted before the empty check, so it can be tested on a query that finds nothing.
        a.mac_filter = q->filter;
        q->count = static_cast<uint16_t>(a.macs.size());
        if (a.macs.empty()) return 0;
        // A new block for each query, which this handler neither keeps nor frees; releasing it
        // with free falls to the receiving side. An empty table allocates nothing and leaves the
        // pointer as it came.
        q->entries = static_cast<mac_table_entry *>(malloc(a.macs.size() * sizeof a.macs[0]));
        memcpy(q->entries, a.macs.data(), a.macs.size() * sizeof a.macs[0]);
        return 0;
    }
    default: break;
    }
    // No entry is not an error: the result is 0 and the buffer keeps the caller's initial content,
    // which is how a port without records shows its defaults.
    auto it = a.olt.find({r->cmd, r->port_id});
    if (it != a.olt.end()) memcpy(r->buf, it->second.data(), it->second.size());
    return 0;
}

} // namespace

// The ONU configuration facade's optical read answers from the record.
extern "C" uint32_t __wrap_qel_epon_onucfg_onu_config_ddm_get(uint32_t, uint32_t port,
                                                              uint32_t onu_id, onu_ddm_info *info) {
    // Calls to the plain name land here through the linker's --wrap option, which looks for
    // exactly this prefix; extern "C" keeps the name from being mangled. An ONU without a record
    // answers 18, which stands for optics that cannot be read.
    auto it = ans().onu_ddm.find(onu_id);
    if (port != 1 || it == ans().onu_ddm.end()) return 18;
    *info = it->second;
    return 0;
}

namespace {

// The line break is part of the rule, so R can be joined directly to the lines around it and its
// size covers both.
const std::string R = "=====================================================================\r\n";

class PonxShow : public PonIf {
  protected:
    // The listed gets go to olt_get after the base SetUp, so the answers recorded here take over.
    // The encryption and dying-gasp gets are not in the list and still answer from fake_driver();
    // a test has to prepare each setting in the right one of the two.
    void SetUp() override {
        PonIf::SetUp();
        ans() = Answers{};
        for (uint32_t cmd :
             {OLT_GET_LINK_SFP_INFO, OLT_GET_LINK_DDM_INFO_REMOTE, OLT_GET_PORT_SHUTDOWN,
              OLT_GET_PORT_P2P, OLT_GET_PORT_AUTOAUTH_SW, OLT_GET_PORT_AUTOFIND_SW,
              OLT_GET_ONU_REG_STATISTICS, OLT_GET_PORT_AUTH_MODE, OLT_GET_SLOT_STATE,
              OLT_GET_LINK_MAC_TABLE, OLT_GET_ONU_AUTH_FIRST, OLT_GET_PORT_AUTO_MEASURE_SW})
            ASSERT_EQ(0u, qel_epon_hw_olt_case_set(HW_OLT_GET, cmd, olt_get)) << cmd;
        // The shows are typed at the exec level, outside an interface node.
        cli_->node = EXEC_MODE;
    }
    // Records a present module. The zeroed record ends each string and leaves the remaining fields
    // at zero; port is the id counted from 0, so 1 is pon2.
    void module(uint32_t port) {
        pon_sfp_info sfp{};
        sfp.present = 1;
        strcpy(sfp.vendor_name, "OPTIC-A");
        strcpy(sfp.part_number, "PX20");
        strcpy(sfp.revision, "1.0");
        strcpy(sfp.serial_number, "SN0042");
        answer(OLT_GET_LINK_SFP_INFO, port, sfp);
    }
};

// Settings of pon2 that differ from the defaults are shown as a block and as a table row, next to
// ports for which nothing is recorded.
TEST_F(PonxShow, PortStateBlockAndTable) {
    // Encryption is read from this driver, the other settings from the recorded answers.
    FakeDriver &d = fake_driver();
    d.port[1].encrypt_mode = 2;
    d.port[1].key_update_time = 200;
    // The switch says "shut", the show says "Enable state", so a 1 here appears as Disable.
    answer<uint8_t>(OLT_GET_PORT_SHUTDOWN, 1, 1);
    answer<uint8_t>(OLT_GET_PORT_P2P, 1, 1);
    answer<uint8_t>(OLT_GET_PORT_AUTOAUTH_SW, 1, 1);
    answer<uint8_t>(OLT_GET_PORT_AUTOFIND_SW, 1, 1);
    answer<uint8_t>(OLT_GET_PORT_AUTH_MODE, 1, 5);
    // Without such counts pon3 further down shows its link as Down, while pon2 shows Up.
    answer(OLT_GET_ONU_REG_STATISTICS, 1, onu_reg_statistics{3, 2, 1});
    module(1);
    EXPECT_EQ(R +
                  "  Frame/Slot                       : 0/0\r\n"
                  "  Port                             : 2\r\n"
                  "  Port Name                        : \r\n"
                  "  Enable state                     : Disable\r\n"
                  "  Encrpyt state                    : AES-128\r\n"
                  "  Key exchange time                : 200(s)\r\n"
                  "  ONT isolate state                : Enable\r\n"
                  "  Optical Module status            : Normal\r\n"
                  "  Link state                       : Up\r\n"
                  "  Auto find                        : Enable\r\n"
                  "  Auth Mode                        : mac\r\n"
                  "  Policy Auth                      : Enable\r\n"
                  "  Available bandwidth              : 1000000(Kbps)\r\n"
                  "    Native vlan                      : 0\r\n"
                  "  Maximum Transmit Unit            : 0\r\n"
                  "  Flow-control                     : Off\r\n"
                  "  Port 15 minute statistics status : disable\r\n"
                  "  Port 24 hour statistics status   : disable\r\n" +
                  R,
              run("show pon-port state pon2"));
    // A port without ONUs online and without a module; its key exchange time is not shown.
    std::string three = run("show pon-port state pon3");
    // The stored mode of pon3 is the default, so a dash stands in place of the stored time.
    EXPECT_NE(std::string::npos, three.find("  Key exchange time                : -\r\n"));
    EXPECT_NE(std::string::npos, three.find("  Optical Module status            : Absence\r\n"));
    EXPECT_NE(std::string::npos, three.find("  Link state                       : Down\r\n"));
    EXPECT_NE(std::string::npos, three.find("  Auth Mode                        : adaptive\r\n"));

    std::string table = run("show pon-port state all");
    // Position 0 ties the table to the start of the output; the rows of pon1, with nothing
    // recorded, and of pon2 are enough to check each column in two states where it has them.
    EXPECT_EQ(
        0u, table.find(R +
                       "  F/S P  Pvid Flow MAC   Enable ONT     MTU  Link Auto Bandwidth "
                       "Auth\r\n"
                       "              Ctrl Learn State  Isolate           Find (Kbps)    Mode\r\n" +
                       R +
                       "  0/0 1  0    off  dis   en     dis     0    off  dis  1000000   "
                       "adaptive\r\n"
                       "  0/0 2  0    off  dis   dis    en      0    on   en   1000000   "
                       "mac\r\n"))
        << table;
    // The last rule must begin exactly one rule length before the end, so nothing may follow it.
    EXPECT_EQ(table.size() - R.size(), table.rfind(R));

    // Encryption settings that cannot be read: nothing at all.
    ans().fail[{OLT_GET_PORT_ENCRYPT, 1}] = 5;
    // SetUp leaves this get with the other driver, which knows nothing of the failure recorded
    // above; it takes effect once the get is handed to olt_get.
    ASSERT_EQ(0u, qel_epon_hw_olt_case_set(HW_OLT_GET, OLT_GET_PORT_ENCRYPT, olt_get));
    EXPECT_EQ("", run("show pon-port state pon2"));
    EXPECT_EQ("% Can't find interface pon9\n", run("show pon-port state pon9"));
    EXPECT_EQ(1, rc_);
}

TEST_F(PonxShow, TransceiverBlockWithTheEstimatePerOnu) {
    // With no module recorded the presence flag stays zero, and the error replaces the whole
    // block.
    EXPECT_EQ("  Error: The optic module of port is absence!\r\n",
              run("show port ddm-info pon2 detail"));
    module(1);
    // The values are scaled integers: 415 is 41.5 degrees, 331 is 3.31 V, 12 is 12 mA, 312 is 3.12
    // dBm and -2150 is -21.50 dBm.
    answer(OLT_GET_LINK_DDM_INFO_REMOTE, 1, pon_ddm_info{415, 331, 12, 312, -2150, 1});
    const std::string block = R +
                              "  Temperature(C)                 : 41.5\r\n"
                              "  Supply Voltage(V)              : 3.31\r\n"
                              "  TX Bias current(mA)            : 12\r\n"
                              "  TX power(dBm)                  : 3.12\r\n"
                              "  RX power(dBm)                  : -21.50\r\n" +
                              R +
                              "  Vendor                         : OPTIC-A\r\n"
                              "  Product name                   : PX20\r\n"
                              "  Version                        : 1.0\r\n"
                              "  Serial number                  : SN0042\r\n" +
                              R;
    EXPECT_EQ(block, run("show pon-port ddm-info pon2"));
    // A module's bytes a terminal would act on, or that are not text, are left out; the
    // fields end at their size even unterminated.
    pon_sfp_info odd{};
    odd.present = 1;
    // Of this name the carriage return, the bytes 0x80 and 0xFF and the escape character are
    // dropped. The "[2J" after the escape is ordinary text and stays, giving "OPTIC-[2JA".
    strcpy(odd.vendor_name, "OPT\rIC-\x80\xff\x1b[2JA");
    strcpy(odd.part_number, "PX20");
    strcpy(odd.revision, "1.0");
    // Fills the field to its last byte, leaving no terminator for a string function to stop at.
    memset(odd.serial_number, 'S', sizeof odd.serial_number);
    answer(OLT_GET_LINK_SFP_INFO, 1, odd);
    std::string shown = run("show pon-port ddm-info pon2");
    EXPECT_NE(std::string::npos, shown.find("  Vendor                         : OPTIC-[2JA\r\n"))
        << shown;
    // The ": " before and the line end after the letters make the count exact: neither a cut field
    // nor bytes read beyond it would match.
    EXPECT_NE(std::string::npos, shown.find(": " + std::string(17, 'S') + "\r\n")) << shown;
    // Puts the ordinary module back, since the block compared below names its vendor and serial
    // number.
    module(1);
    // No ONU online: the detail form adds nothing.
    EXPECT_EQ(block, run("show port ddm-info pon2 detail"));

    // Three ONUs, of which one gives a row: 4 is online and readable, 2 is offline, and 9 is
    // online without an optical record.
    onu_auth_info on{}, off{};
    on.online = 1;
    on.onu_id = 4;
    off.onu_id = 2;
    ans().onus[2] = off;
    ans().onus[4] = on;
    on.onu_id = 9;
    ans().onus[9] = on; // online, but its optics cannot be read
    onu_ddm_info dd{};
    // The ONU's powers are linear, in units of 0.1 uW: 20000 is 2 mW, and 10 * log10(2) is 3.01
    // dBm; 100 is 0.01 mW, or -20 dBm.
    dd.tx_power = 20000; // 3.01 dBm
    dd.rx_power = 100;   // -20.00 dBm
    ans().onu_ddm[4] = dd;
    char row[64];
    // The sent power of the ONU, its received power and the sent power of the port. The fibre's
    // loss is taken from the downstream direction, 3.12 - (-20.00) = 23.12 dB, and applied
    // upstream: 3.01 - 23.12 gives about -20.11 dBm arriving at the port.
    double t = 10 * log10(2.0), r = -20.0, p = 3.12;
    // ONU id 4 is printed as 5, since ids count from 0 inside and from 1 on the terminal.
    snprintf(row, sizeof row, "  %-3d   %-7.2f\r\n", 5, t - (p - r));
    EXPECT_EQ(block + "  ONT  RX power(dBm)\r\n" + row + R, run("show port ddm-info pon2 detail"));

    // A received power of exactly 0 is shown as a dash and not as 0.00.
    answer(OLT_GET_LINK_DDM_INFO_REMOTE, 1, pon_ddm_info{415, 331, 12, 312, 0, 1});
    EXPECT_NE(std::string::npos,
              run("show pon-port ddm-info pon2").find("  RX power(dBm)                  : -\r\n"));
    ans().fail[{OLT_GET_LINK_DDM_INFO_REMOTE, 1}] = 2;
    EXPECT_EQ(gax_gpon_errorcode_print(2), run("show pon-port ddm-info pon2"));
    // eth0 exists but is no PON port, so nothing is printed; pon9 does not exist and gets the
    // error with result 1.
    EXPECT_EQ("", run("show pon-port ddm-info eth0"));
    EXPECT_EQ("% Can't find interface pon9\r\n", run("show port ddm-info pon9 detail"));
    EXPECT_EQ(1, rc_);
}

// The detection switch comes from the recorded answers, the dying-gasp state from the driver's
// port settings.
TEST_F(PonxShow, DetectionAndDyingGaspSwitches) {
    answer<uint8_t>(OLT_GET_PORT_AUTO_MEASURE_SW, 3, 1);
    EXPECT_EQ(R + "  Detetion switch    : on\r\n  Detetion interval  : 15(min)\r\n" + R,
              run("show anti-rogueont auto-detect pon4 status"));
    // Nothing is recorded for pon5, so its switch reads as off.
    EXPECT_EQ(R + "  Detetion switch    : off\r\n  Detetion interval  : 15(min)\r\n" + R,
              run("show anti-rogueont auto-detect pon5 status"));
    fake_driver().port[2].alarm_dg = 0;
    EXPECT_EQ(R + "  Dying gasp state               : Disable\r\n" + R,
              run("show ont alarm dying-gasp pon3"));
    EXPECT_EQ(R + "  Dying gasp state               : Enable\r\n" + R,
              run("show ont alarm dying-gasp pon1"));
    std::string all = R + "  PORT     State\r\n" + R;
    for (int n = 1; n <= 8; n++)
        all += "   pon" + std::to_string(n) + (n == 3 ? "    disable\r\n" : "    enable\r\n");
    EXPECT_EQ(all + R, run("show ont alarm dying-gasp all"));
    // Each read now fails: the list still names the ports but gives no state, while the show of a
    // single port prints the text of the error.
    fake_driver().result_override = 6;
    std::string none = R + "  PORT     State\r\n" + R;
    for (int n = 1; n <= 8; n++) none += "   pon" + std::to_string(n) + " ";
    EXPECT_EQ(none + R, run("show ont alarm dying-gasp all"));
    EXPECT_EQ(gax_gpon_errorcode_print(6), run("show ont alarm dying-gasp pon1"));
}

TEST_F(PonxShow, MacTablesOfAPortAndOfOneOnu) {
    EXPECT_EQ(" There is not any MAC address record!\r\n", run("show mac-address ont pon2 5"));
    // Flag 1 limits the query to one ONU, and the 5 typed is sent as id 4.
    EXPECT_EQ(1, ans().mac_filter.flags);
    EXPECT_EQ(4, ans().mac_filter.onu_id);
    // An ONU id of 4 appears as 5, and 255 marks an address whose ONU is not known.
    ans().macs = {{{0x00, 0x11, 0x22, 0xAA, 0xBB, 0xCC}, 100, 0, 30, 4},
                  {{0x02, 0, 0, 0, 0, 0x01}, 4094, 1, 0, 255}};
    EXPECT_EQ(R + " Total: 2 \r\n" + R +
                  " MAC                 VLAN   Port          ONT-Id  MAC-Type \r\n" + R +
                  " 00:11:22:AA:BB:CC   100    pon0/0/8      5       dynamic\r\n"
                  " 02:00:00:00:00:01   4094   pon0/0/8      unknow  static\r\n" +
                  R,
              run("show mac-address port epon pon8 with-ont-location"));
    // The show of a whole port clears the flag, so no ONU limits the query.
    EXPECT_EQ(0, ans().mac_filter.flags);
}

TEST_F(PonxShow, BoardStates) {
    const std::string head =
        R + "  Slot-ID  Name             Plugged-Time   Status     Reason\r\n" + R;
    // The state's last two values describe ports 1-4 and 5-8. A group at 5 is left out of the
    // reason, as in the second case, which names 5-8 alone; a set flag just before them gives
    // "Plugged-Abnormal" whatever the groups say.
    struct {
        olt_slot_state state;
        const char *status;
    } cases[] = {
        {{0, 7, 1, 0, {5, 5}}, "Normal     --\r\n"},
        {{0, 7, 0, 0, {5, 2 | 1}}, "Abnormal   5-8:DL\r\n"},
        {{0, 7, 0, 0, {1, 0}}, "Abnormal   1-4:ON,5-8:OFF\r\n"},
        {{0, 7, 0, 1, {0, 0}}, "Abnormal   Plugged-Abnormal\r\n"},
    };
    for (auto &c : cases) {
        SCOPED_TRACE(c.status);
        answer(OLT_GET_SLOT_STATE, 0, c.state);
        std::string out = run("show board");
        // Fatal, because the rest is cut out by position: the row's start compared here is 28
        // characters long, the same 28 skipped below.
        ASSERT_EQ(0u, out.find(head + "  0        DARI_DOV_08      ")) << out;
        // The plugged time, days:hh:mm:ss of the uptime.
        std::string rest = out.substr(head.size() + 28);
        // The uptime differs from run to run, so the column is checked for its characters and
        // width, not for a value.
        EXPECT_EQ(std::string::npos, rest.substr(0, 14).find_first_not_of("0123456789: "));
        // Skips the 14 characters of the time and the one separating it from the status; the
        // closing rule must end the output.
        EXPECT_EQ(std::string(c.status) + R, rest.substr(15));
    }
    ans().fail[{OLT_GET_SLOT_STATE, 0}] = 6;
    // When the state cannot be read the row stops after the slot number and the closing rule
    // follows.
    EXPECT_EQ(head + "  0       " + R, run("show board"));
}

} // namespace
