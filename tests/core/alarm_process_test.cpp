// Reports raised through the driver's alarm entry, deferred on the alarm queue and processed on
// onu_extra: the log lines, catalogue reports and facade calls each must produce.
#include "alarm_doubles.h"

#include "core/eponDevQueue_internal.h"
#include "core/onuAlarm.h"
#include "core/ponDaemon.h"
#include "core/utilities.h"
#include "driver/hwAdapter.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <fstream>
#include <functional>
#include <mutex>
#include <sstream>

namespace {

// Guards g_done, which the processing thread raises and the test thread reads.
std::mutex g_m;
std::condition_variable g_cv;
// Counts the reports processed since the process started. It is not reset between tests, so
// waiting code compares it with a target and not with 1.
unsigned g_done;

int counting_process(onu_queue_msg_body *b) {
    // The real processing runs to its end before the count goes up. When a waiting test wakes, the
    // log lines, catalogue reports and facade calls of that report have all been made.
    int rc = Onu_Alarm_Adepter(b);
    {
        std::lock_guard<std::mutex> lk(g_m);
        ++g_done;
    }
    g_cv.notify_all();
    return rc;
}

void start_alarm_path() {
    // The queue and the alarm processing are set up once per process and shared by the tests that
    // call this function; the result is kept, so a failed set-up is seen by each of them.
    static bool ok = [] {
        std::string root = make_private_root();
        log_capture_start(root + "/zlog");
        // Put in place before the queue is initialised, so that no report can be processed without
        // being counted.
        gax_onu_extra_process = counting_process;
        return qel_epon_dev_queue_init() == 0 && qel_epon_onu_alarm_init() == 0;
    }();
    ASSERT_TRUE(ok);
    install_report_recorder();
    // Clears the doubles' tables but not the dying-gasp marks in p_alarm_status, which carry over
    // from one test to the next in the same process.
    fakes().reset();
    // Throws away the lines of the set-up and of an earlier test; the next call does the same for
    // reports.
    take_log();
    take_reports();
    pon_debug = 0;
    gax_customer_code = 0;
}

// Raises one report at the driver's entry and waits until onu_extra has processed it.
void raise_and_wait(uint32_t port_id, uint32_t onu, uint32_t id, uint32_t clear, uint32_t sub,
                    uint32_t value) {
    unsigned want;
    {
        std::lock_guard<std::mutex> lk(g_m);
        // The target is fixed before the report is raised. Read afterwards, the count might
        // already include this report, and the wait would then last until its time limit.
        want = g_done + 1;
    }
    qel_epon_hw_onu_alarm_process(port_id, onu, id, clear, sub, value);
    std::unique_lock<std::mutex> lk(g_m);
    // The condition holds at once if the report was processed before the wait began. It can't tell
    // reports apart, so only one may be under way at a time. Even a report that is expected to
    // have no effect must reach counting_process(), or the wait fails after 60 seconds.
    ASSERT_TRUE(g_cv.wait_for(lk, std::chrono::seconds(60), [&] { return g_done >= want; }))
        << "onu_extra did not process the report";
}

std::string last_updown_line() {
    std::ifstream in(make_private_root() + "/tmp/onu_updown.log");
    std::string line, last;
    while (std::getline(in, line)) last = line;
    // Cuts the first 20 characters, which leaves text such as "0/1/5 onu is online!". A shorter
    // line comes back whole, and a missing file gives an empty string.
    return last.size() > 20 ? last.substr(20) : last;
}

using Lines = std::vector<std::string>;

// The sources are the bytes of alarm_source in hex. The third byte is the PON number, the fourth
// the ONU number and the sixth the Ethernet port. All count from 1, whereas the raised reports
// count from 0: port_id 0 with onu 4 becomes 01 05.
const char ONU5[] = "src=0000010500000086";
const char ONU7[] = "src=0000010700000086";
const char ETH1[] = "src=00000105000100c7";
const char ETH2[] = "src=00000105000200c7";
const char ETH8[] = "src=00000108000100c7";
const char PON1[] = "src=0000010000000064";
const char ONU5P2[] = "src=0000020500000086";
const char PON3[] = "src=0000030000000064";
// Source of the MAC authentication alarm, with ff in place of an ONU number. Raise and clear both
// use it, so the MAC in the additional text tells one such alarm from another. In the failure row
// that MAC is split: value 0x00112233 holds its first four bytes and sub 0x4455 the last two.
const char NOONU[] = "src=000001ff00000086";
// The MAC that add_onu() gives ONU 4 on port 0. The leading space lets it be appended directly to
// a source.
const char MAC4[] = " txt=001122330004";

// Takes only C strings; a std::string such as ip4 is added to the result with + by the caller.
std::string s(std::initializer_list<const char *> parts) {
    std::string r;
    for (const char *p : parts) r += p;
    return r;
}

// One report with the state it is raised in and everything it must produce. Variant goes to
// gax_customer_code and debug to pon_debug. The three lists have to match completely and in order,
// so an empty list means that nothing of that kind may happen.
struct Row {
    const char *what;
    uint32_t variant, debug;
    uint32_t port_id, onu, id, clear, sub, value;
    Lines log, reports, calls;
    // For a state that the two globals can't express; it runs just before the report is raised.
    std::function<void()> setup = nullptr;
};

// The rows rely on this layout: ONU 4 has every service, ONU 5 has an unreadable statistics block,
// ONU 6 is offline, and ONU 7 is missing so that its ring-check switch cannot be read.
void prepare_port0() {
    Fakes &f = fakes();
    FakeOnu &o4 = f.add_onu(0, 4, true);
    // With the ring check on, a loopback deactivates the ONU and black-lists its MAC. The double
    // keeps the deactivated flag, so the next loopback row gets 8 back and expects no black-list
    // call. Those two rows must stay in this order.
    o4.ring_on = 1;
    o4.has_ip = true;
    o4.ip = 0xC0A80105; // 192.168.1.5
    o4.cap.eth_num = 2;
    // With a threshold of 100, a raise at 150 reports 0x240004 and a raise at 50 reports 0x240005,
    // while 100 itself reports nothing. For a clear, 50 clears 0x240004 and 150 clears 0x240005.
    o4.stat[0].item[2].threshold = 100;  // rx-crcerrors-alarm
    // Items 2 and 18 are 16 apart, but their ids 0x0308 and 0x0319 are 17 apart: 0x0316 lies
    // between them and is no statistic, which two rows check.
    o4.stat[0].item[18].threshold = 100; // rx-crcerrors-warning
    // The block read fails with 5, and the row for this ONU expects a threshold of 0 in the line
    // and no report.
    f.add_onu(0, 5, true).stat_rc = 5;   // its statistics block cannot be read
    f.add_onu(0, 6, false);
    // Only port 0 has its switch on. The gasp on port 1 still expects its alarm, but no debug
    // line.
    f.dg_switch[0] = 1;
}

} // namespace

// Each row goes the whole way from the driver's entry over the queue to the processing thread. The
// rows share one set of tables, so a row can depend on what an earlier one left behind.
TEST(AlarmPath, EveryFamilyProducesItsLinesReportsAndCalls) {
    start_alarm_path();
    prepare_port0();
    // Rows that pass D and expect no line show that the report stays silent with alarm debugging
    // on; with 0, an empty log could simply mean that debugging was off.
    const uint32_t D = PON_DEBUG_ALARM;
    // The expected readings follow from value. Optical power is 10*log10(value/10000) dBm: 10000
    // gives 0.00, 20000 gives 3.01 and 1 gives -40.00. Temperature takes the low 16 bits as signed
    // and divides by 256: 12800 is 50 C, 0xF600 is -2560/256 = -10 C and 0xFFFFFF00 is -1 C.
    // Voltage divides by 10000 (33000 is 3.30 V), bias by 500 (15000 is 30 mA). CATV readings are
    // in tenths, signed for temperature and power (0xFFFFFFE7 is -25, so -2.5 C) but unsigned for
    // voltage.
    const Row rows[] = {
        {"rx power 0 dBm",
         0,
         0,
         0,
         4,
         0x01010101,
         0,
         1,
         10000,
         {"ERROR:  [ID:0x0101]SLOT 0 PON 1 ONU 5 ONT-PON 1 [rx-power-high-alarm] raise, Current "
          "status: 0.00(dBm)!"},
         {s({"alarm 0x30008 1 ", ONU5, MAC4})},
         {}},
        {"rx power warning, clear, -40 dBm",
         0,
         0,
         0,
         4,
         0x0101010c,
         1,
         1,
         1,
         {"ERROR:  [ID:0x010c]SLOT 0 PON 1 ONU 5 ONT-PON 1 [rx-power-low-warning] clear, Current "
          "status: -40.00(dBm)!"},
         {s({"alarm 0x30007 0 ", ONU5, MAC4})},
         {}},
        {"temperature 50 C",
         0,
         0,
         0,
         4,
         0x01010109,
         0,
         1,
         12800,
         {"ERROR:  [ID:0x0109]SLOT 0 PON 1 ONU 5 ONT-PON 1 [temperature-high-alarm] raise, Current "
          "status:  50(C)!"},
         {s({"alarm 0x30010 1 ", ONU5, MAC4})},
         {}},
        {"temperature below 0 C",
         0,
         0,
         0,
         4,
         0x0101010a,
         0,
         1,
         0xF600,
         {"ERROR:  [ID:0x010a]SLOT 0 PON 1 ONU 5 ONT-PON 1 [temperature-low-alarm] raise, Current "
          "status: -10(C)!"},
         {s({"alarm 0x30011 1 ", ONU5, MAC4})},
         {}},
        {"temperature warning, sign-extended reading",
         0,
         0,
         0,
         4,
         0x01010114,
         0,
         1,
         0xFFFFFF00,
         {"ERROR:  [ID:0x0114]SLOT 0 PON 1 ONU 5 ONT-PON 1 [temperature-low-warning] raise, "
          "Current status:  -1(C)!"},
         {s({"alarm 0x30011 1 ", ONU5, MAC4})},
         {}},
        {"voltage warning",
         0,
         0,
         0,
         4,
         0x01010111,
         0,
         1,
         33000,
         {"ERROR:  [ID:0x0111]SLOT 0 PON 1 ONU 5 ONT-PON 1 [voltage-high-warning] raise, Current "
          "status: 3.30(V)!"},
         {s({"alarm 0x30012 1 ", ONU5, MAC4})},
         {}},
        {"bias without reading",
         0,
         0,
         0,
         4,
         0x01010105,
         0,
         1,
         0,
         {"ERROR:  [ID:0x0105]SLOT 0 PON 1 ONU 5 ONT-PON 1 [bias-high-alarm] raise, Current "
          "status: unknown!"},
         {},
         {}},
        {"PON statistics",
         0,
         0,
         0,
         4,
         0x01010117,
         0,
         1,
         0xFFFFFFFB,
         {"ERROR:  [ID:0x0117]SLOT 0 PON 1 ONU 5 ONT-PON 1 [rx-crcerrors-alarm] raise, Current "
          "statisitcs: -5!"},
         {},
         {}},
        {"Ethernet statistics above the threshold",
         0,
         0,
         0,
         4,
         0x01010308,
         0,
         1,
         150,
         {"ERROR:  [ID:0x0308]SLOT 0 PON 1 ONU 5 ONT-PORT 1 [rx-crcerrors-alarm] raise, Current "
          "statisitcs: 150, Threshold: 100!"},
         {s({"alarm 0x240004 1 ", ETH1, " txt=29"})},
         {}},
        {"Ethernet statistics warning below the threshold",
         0,
         0,
         0,
         4,
         0x01010319,
         0,
         1,
         50,
         {"ERROR:  [ID:0x0319]SLOT 0 PON 1 ONU 5 ONT-PORT 1 [rx-crcerrors-warning] raise, Current "
          "statisitcs: 50, Threshold: 100!"},
         {s({"alarm 0x240005 1 ", ETH1, " txt=29"})},
         {}},
        {"Ethernet statistics at the threshold",
         0,
         0,
         0,
         4,
         0x01010308,
         0,
         1,
         100,
         {"ERROR:  [ID:0x0308]SLOT 0 PON 1 ONU 5 ONT-PORT 1 [rx-crcerrors-alarm] raise, Current "
          "statisitcs: 100, Threshold: 100!"},
         {},
         {}},
        {"Ethernet statistics cleared below the threshold",
         0,
         0,
         0,
         4,
         0x01010308,
         1,
         1,
         50,
         {"ERROR:  [ID:0x0308]SLOT 0 PON 1 ONU 5 ONT-PORT 1 [rx-crcerrors-alarm] clear, Current "
          "statisitcs: 50, Threshold: 100!"},
         {s({"alarm 0x240004 0 ", ETH1, " txt=29"})},
         {}},
        {"Ethernet statistics whose thresholds cannot be read",
         0,
         0,
         0,
         5,
         0x01010308,
         0,
         1,
         150,
         {"ERROR:  [ID:0x0308]SLOT 0 PON 1 ONU 6 ONT-PORT 1 [rx-crcerrors-alarm] raise, Current "
          "statisitcs: 150, Threshold: 0!"},
         {},
         {}},
        {"Ethernet statistics for port 0 refused",
         0,
         0,
         0,
         4,
         0x01010308,
         0,
         0,
         150,
         {"ERROR: [OCFG] PON 1 ONU 5 CTC ALARM 0x0308: Ethernet port 0 out of range, dropped (0 "
          "more since the last such line)"},
         {},
         {}},
        {"id between the Ethernet statistics, every instance",
         0,
         D,
         0,
         4,
         0x01010316,
         0,
         0xFFFFFFFF,
         0,
         {"DEBUG: [OCFG] PON 1 ONU 5 CTC ALARM 0x0316 raise!"},
         {},
         {}},
        {"id between the Ethernet statistics, one instance",
         0,
         D,
         0,
         4,
         0x01010316,
         0,
         2,
         0,
         {},
         {},
         {}},
        {"unknown PON-interface id",
         0,
         D,
         0,
         4,
         0x01010135,
         0,
         2,
         0,
         {"DEBUG: [OCFG] PON 1 ONU 5 PON 2 CTC ALARM 0x0135 raise!"},
         {},
         {}},
        {"unknown id without debugging", 0, 0, 0, 4, 0x01010135, 0, 2, 0, {}, {}, {}},
        {"CATV temperature below 0 C",
         0,
         0,
         0,
         4,
         0x010103e1,
         0,
         1,
         0xFFFFFFE7,
         {"ERROR:  [ID:0x03e1]SLOT 0 PON 1 ONU 5 ONT-CATV 1 [temperature-high-alarm] raise, "
          "Current status: -2.5(C)!"},
         {},
         {}},
        {"CATV RF level low",
         0,
         0,
         0,
         4,
         0x010103e6,
         0,
         1,
         805,
         {"ERROR:  [ID:0x03e6]SLOT 0 PON 1 ONU 5 ONT-CATV 1 [tx-voltage-low-alarm] raise, Current "
          "status: 80.5(dBuV)!"},
         {},
         {}},
        {"Wi-Fi upgrade state 7",
         0,
         0,
         0,
         4,
         0x010103e9,
         0,
         0,
         7,
         {"ERROR:  [ID:0x03e9]SLOT 0 PON 1 ONU 5 ONT-WIFI Upgrade Info, Current status: update "
          "success but version is lower!"},
         {},
         {}},
        {"Wi-Fi upgrade state 0", 0, D, 0, 4, 0x010103e9, 0, 0, 0, {}, {}, {}},
        {"Wi-Fi upgrade state 8", 0, D, 0, 4, 0x010103e9, 0, 0, 8, {}, {}, {}},
        {"PON LOS",
         0,
         D,
         2,
         255,
         0x03060002,
         0,
         0,
         0,
         {"DEBUG: [OCFG] PON 3 LOS ALARM raise"},
         {s({"alarm 0x2000d 1 ", PON3})},
         {}},
        {"PON LOS cleared",
         0,
         0,
         2,
         255,
         0x03061002,
         0,
         0,
         0,
         {},
         {s({"alarm 0x2000d 0 ", PON3})},
         {}},
        {"PON LOS, variant 1",
         1,
         0,
         2,
         255,
         0x03060002,
         0,
         0,
         0,
         {},
         {s({"alarm 0x20002 1 ", PON3})},
         {}},
        {"PON LOS, variant 3",
         3,
         0,
         2,
         255,
         0x03060002,
         0,
         0,
         0,
         {},
         {s({"event 0x80020005 ", PON3})},
         {}},
        {"dying gasp",
         0,
         D,
         0,
         6,
         0x0306000d,
         0,
         0,
         0,
         {"DEBUG: [OCFG] PON 1 ONU 7 dying gasp!"},
         {s({"alarm 0x30009 1 ", ONU7})},
         {}},
        {"dying gasp of a slot that does not exist",
         0,
         D,
         1024,
         4,
         0x0306000d,
         0,
         0,
         0,
         {},
         {},
         {}},
        {"auto-negotiation failure",
         0,
         D,
         0,
         4,
         0x01010301,
         0,
         1,
         0,
         {"DEBUG: [OCFG] PON 1 ONU 5 ETH 1 auto-neg failed raise!"},
         {s({"alarm 0x40003 1 ", ETH1})},
         {}},
        {"Ethernet LOS cleared",
         0,
         D,
         0,
         4,
         0x01010302,
         1,
         2,
         0,
         {"DEBUG: [OCFG] PON 1 ONU 5 ETH 2 los clear!"},
         {s({"alarm 0x40001 0 ", ETH2})},
         {}},
        {"loopback with ring check",
         0,
         0,
         0,
         4,
         0x01010304,
         0,
         1,
         0,
         {},
         {s({"alarm 0x40002 1 ", ETH1})},
         {"deactivate 0/4 1", "blacklist-add 0 001122330004"}},
        {"loopback of an ONU already deactivated",
         0,
         D,
         0,
         4,
         0x01010304,
         0,
         1,
         0,
         {"DEBUG: [OCFG] Make configuration repeatedly",
          "ERROR: PON 1 ONU 5 ETH 1 loopback raise!"},
         {s({"alarm 0x40002 1 ", ETH1})},
         {"deactivate 0/4 1"}},
        {"loopback cleared",
         0,
         0,
         0,
         4,
         0x01010304,
         1,
         1,
         0,
         {},
         {s({"alarm 0x40002 0 ", ETH1})},
         {}},
        {"OAM time-out", 0, D, 0, 4, 0x06010601, 0, 0, 0, {}, {}, {}},
        {"OAM time-out, variant 1",
         1,
         D,
         0,
         4,
         0x06010601,
         0,
         0,
         0,
         {"DEBUG: [OCFG] PON 1 ONU 5 oam response timeout!"},
         {s({"alarm 0x30003 1 ", ONU5})},
         {}},
        {"upgrade failed",
         0,
         D,
         0,
         4,
         0x06040013,
         0,
         0,
         0,
         {"ERROR: PON 1 ONU 5 FW upgrade failed!"},
         {},
         {}},
        {"upgrade succeeded without debugging", 0, 0, 0, 4, 0x06040014, 0, 0, 0, {}, {}, {}},
        {"commit failed",
         0,
         D,
         0,
         4,
         0x06040015,
         0,
         0,
         0,
         {"ERROR: PON 1 ONU 5 FW commit failed!"},
         {},
         {}},
        {"MAC authentication failure",
         0,
         0,
         0,
         255,
         0x06050003,
         0,
         0x4455,
         0x00112233,
         {},
         {s({"alarm 0x230004 1 ", NOONU, " txt=001122334455"})},
         {}},
        {"OAM alert without processing", 0, D, 0, 4, 0x06060001, 0, 0, 0, {}, {}, {}},
        {"critical event",
         0,
         0,
         0,
         4,
         0x06060012,
         0,
         0,
         0,
         {},
         {s({"alarm 0x30001 1 ", ONU5})},
         {}},
        {"too many LLIDs with the driver's PON debugging on",
         0,
         0,
         0,
         255,
         0x06060017,
         0,
         0,
         0,
         {"DEBUG: [OCFG] PON 1 links exceeded alarm raise!"},
         {s({"alarm 0x20005 1 ", PON1})},
         {},
         [] { fakes().debug_check = 1; }},
        {"rogue ONU",
         0,
         0,
         0,
         4,
         0x0606001a,
         0,
         0,
         0,
         {"WARN: \r\npon1 onu 5 0011.2233.0004 anti rogue! "},
         {s({"alarm 0x20006 1 ", PON1, MAC4})},
         {}},
        {"rogue ONU cleared", 0, D, 0, 4, 0x0606001a, 1, 0, 0, {}, {}, {}},
        {"rogue ONU not named", 0, D, 0, 255, 0x0606001a, 0, 0, 0, {}, {}, {}},
        {"rogue ONU offline", 0, D, 0, 6, 0x0606001a, 0, 0, 0, {}, {}, {}},
        {"VLAN pool exhausted",
         0,
         D,
         0,
         4,
         0x0606001b,
         0,
         1,
         3,
         {"DEBUG: [OCFG] PON 1 ONU 5 ETH 1 VLAN pool 3 exhaust alarm raise!"},
         {},
         {}},
        {"PON port id 8", 0, D, 8, 4, 0x06060012, 0, 0, 0, {}, {}, {}},
        {"registered, variant 0", 0, D, 0, 4, 0x0605000b, 0, 0, 0, {}, {}, {}},
        {"registered, variant 4",
         4,
         D,
         0,
         4,
         0x0605000b,
         0,
         0,
         0,
         {"DEBUG: [OCFG] PON 1 ONU 5 register!"},
         {s({"event 0x80030001 ", ONU5, MAC4, "c0a80105"})},
         {}},
        {"deregistered, variant 4",
         4,
         D,
         0,
         4,
         0x0605000c,
         0,
         0,
         0,
         {"DEBUG: [OCFG] PON 1 ONU 5 deregister!"},
         {s({"event 0x80030002 ", ONU5, MAC4, "c0a80105"})},
         {"offline-reason 0/4 2"}},
        {"tx power high",
         0,
         0,
         0,
         4,
         0x01010103,
         0,
         1,
         20000,
         {"ERROR:  [ID:0x0103]SLOT 0 PON 1 ONU 5 ONT-PON 1 [tx-power-high-alarm] raise, Current "
          "status: 3.01(dBm)!"},
         {s({"alarm 0x30006 1 ", ONU5, MAC4})},
         {}},
        {"tx power low warning",
         0,
         0,
         0,
         4,
         0x0101010e,
         0,
         1,
         5000,
         {"ERROR:  [ID:0x010e]SLOT 0 PON 1 ONU 5 ONT-PON 1 [tx-power-low-warning] raise, Current "
          "status: -3.01(dBm)!"},
         {s({"alarm 0x30005 1 ", ONU5, MAC4})},
         {}},
        {"bias with a reading",
         0,
         0,
         0,
         4,
         0x01010106,
         0,
         1,
         15000,
         {"ERROR:  [ID:0x0106]SLOT 0 PON 1 ONU 5 ONT-PON 1 [bias-low-alarm] raise, Current "
          "status:  30(mA)!"},
         {},
         {}},
        {"voltage low cleared",
         0,
         0,
         0,
         4,
         0x01010108,
         1,
         1,
         30000,
         {"ERROR:  [ID:0x0108]SLOT 0 PON 1 ONU 5 ONT-PON 1 [voltage-low-alarm] clear, Current "
          "status: 3.00(V)!"},
         {s({"alarm 0x30013 0 ", ONU5, MAC4})},
         {}},
        {"Ethernet statistics cleared above the threshold",
         0,
         0,
         0,
         4,
         0x01010308,
         1,
         1,
         150,
         {"ERROR:  [ID:0x0308]SLOT 0 PON 1 ONU 5 ONT-PORT 1 [rx-crcerrors-alarm] clear, Current "
          "statisitcs: 150, Threshold: 100!"},
         {s({"alarm 0x240005 0 ", ETH1, " txt=29"})},
         {}},
        {"CATV rx power below 0 dBm",
         0,
         0,
         0,
         4,
         0x010103e4,
         0,
         1,
         0xFFFFFF9C,
         {"ERROR:  [ID:0x03e4]SLOT 0 PON 1 ONU 5 ONT-CATV 1 [rx-power-low-alarm] raise, Current "
          "status: -10.0(dBm)!"},
         {},
         {}},
        {"CATV voltage read unsigned",
         0,
         0,
         0,
         4,
         0x010103e7,
         0,
         1,
         0xFFFFFFFF,
         {"ERROR:  [ID:0x03e7]SLOT 0 PON 1 ONU 5 ONT-CATV 1 [voltage-high-alarm] raise, Current "
          "status: 429496729.5(V)!"},
         {},
         {}},
        {"PON LOS cleared, variant 3",
         3,
         0,
         2,
         255,
         0x03061002,
         0,
         0,
         0,
         {},
         {s({"event 0x80020006 ", PON3})},
         {}},
        {"dying gasp with the port's dying-gasp switch off",
         0,
         D,
         1,
         4,
         0x0306000d,
         0,
         0,
         0,
         {},
         {s({"alarm 0x30009 1 ", ONU5P2})},
         {}},
        {"offline event of a slot that does not exist",
         0,
         D,
         256,
         4,
         0x06050006,
         0,
         0,
         0,
         {},
         {},
         {}},
        {"loopback with the ring check off",
         0,
         0,
         0,
         6,
         0x01010304,
         0,
         1,
         0,
         {},
         {s({"alarm 0x40002 1 ", "src=00000107000100c7"})},
         {}},
        {"loopback whose ring-check switch cannot be read",
         0,
         0,
         0,
         7,
         0x01010304,
         0,
         1,
         0,
         {"DEBUG: [OCFG] The ONT is not exist"},
         {s({"alarm 0x40002 1 ", ETH8})},
         {}},
        {"upgrade succeeded",
         0,
         D,
         0,
         4,
         0x06040014,
         0,
         0,
         0,
         {"ERROR: PON 1 ONU 5 FW upgrade success!"},
         {},
         {}},
        {"too many LLIDs with the driver's PON debugging off",
         0,
         D,
         0,
         255,
         0x06060017,
         0,
         0,
         0,
         {},
         {s({"alarm 0x20005 1 ", PON1})},
         {}},
    };
    for (const Row &r : rows) {
        // Adds the row's name to any failure below, since the line number is the same for all
        // rows.
        SCOPED_TRACE(r.what);
        // The globals can be changed here because the previous raise_and_wait() returned only
        // after its report had been processed.
        pon_debug = r.debug;
        gax_customer_code = r.variant;
        // Undoes what the setup of an earlier row may have switched on; the last row counts on
        // finding 0.
        fakes().debug_check = 0;
        if (r.setup) r.setup();
        raise_and_wait(r.port_id, r.onu, r.id, r.clear, r.sub, r.value);
        // All three recorders are drained for each row, including those expected to be empty, so
        // that nothing spills over into the next comparison.
        EXPECT_EQ(r.log, take_log());
        EXPECT_EQ(r.reports, take_reports());
        EXPECT_EQ(r.calls, fakes().take_calls());
    }
    // No later row brings this ONU online or shuts the port down, so the mark is still set at the
    // end.
    EXPECT_EQ(1, p_alarm_status[6]); // the dying gasp of ONU id 6
    // Reads the whole file again, because take_log() has already handed out its records. add_onu()
    // gives every ONU the password "secret", and no row may have written it to the log.
    std::ifstream in(make_private_root() + "/zlog");
    std::stringstream all;
    all << in.rdbuf();
    EXPECT_EQ(std::string::npos, all.str().find("secret"));
}

// Online and offline events: the alarms they settle, the offline reason, the up/down log.
TEST(AlarmPath, OnlineAndOfflineEventsSettleAlarmsAndLogTheChange) {
    // The steps below form one story about ONU ids 4 and 6 on port 0. Each depends on the online
    // flags and gasp marks left by the one before, so they can't be reordered.
    start_alarm_path();
    FakeOnu &o4 = fakes().add_onu(0, 4, true);
    o4.has_ip = true;
    o4.ip = 0xC0A80105;
    // This ONU has no address, so its events end in eight zeros, while those of ONU 4 end in
    // c0a80105 for 192.168.1.5.
    fakes().add_onu(0, 6, true);
    const std::string ip4 = "c0a80105", noip = "00000000";

    pon_debug = PON_DEBUG_ALARM;
    raise_and_wait(0, 4, ONU_ALARM_ONLINE, 0, 0, 0);
    EXPECT_EQ((Lines{"DEBUG: [OCFG] PON 1 ONU 5 auth success!",
                     "DEBUG: [OCFG] PON 1 ONU 5 optical down alarm clear!"}),
              take_log());
    // Coming online first reports the event, then clears the optical-down alarm, the port's
    // link-down alarm and the authentication failure for this MAC. There is no clear of 0x30009,
    // as this ONU has no gasp mark.
    EXPECT_EQ((Lines{s({"event 0x80030001 ", ONU5, MAC4}) + ip4, s({"alarm 0x30014 0 ", ONU5}),
                     s({"alarm 0x20004 0 ", PON1}), s({"alarm 0x230004 0 ", NOONU, MAC4})}),
              take_reports());
    EXPECT_EQ("0/1/5 onu is online!", last_updown_line());

    // ONU id 6 announces a dying gasp and leaves: no loss of light is recorded.
    pon_debug = 0;
    raise_and_wait(0, 6, ONU_ALARM_DYING_GASP, 0, 0, 0);
    EXPECT_EQ(1, p_alarm_status[6]);
    // The event does not change the doubles' table, so the test has to set the flag itself before
    // it raises the event.
    fakes().onus[{0, 6}].info.online = 0;
    // Drops the report of the gasp, so that the next comparison holds those of the offline event
    // alone.
    take_reports();
    raise_and_wait(0, 6, ONU_ALARM_OFFLINE, 0, 0, 0);
    // Because of the gasp mark, 0x30014 is not raised. 0x20004 is missing for another reason: ONU
    // 4 is still online, so the port keeps its link.
    EXPECT_EQ((Lines{s({"event 0x80030002 ", ONU7, " txt=001122330006"}) + noip,
                     s({"alarm 0x30003 0 ", ONU7})}),
              take_reports());
    // After a gasp no offline reason is stored either.
    EXPECT_EQ(Lines{}, fakes().take_calls());
    EXPECT_EQ("0/1/7 onu is offline!", last_updown_line());
    // Going offline must leave the mark in place; the ONU's return uses it to clear the power-down
    // alarm.
    EXPECT_EQ(1, p_alarm_status[6]);

    // The last online ONU leaves without a gasp: optical down, losi, and the port's link down.
    fakes().onus[{0, 4}].info.online = 0;
    raise_and_wait(0, 4, ONU_ALARM_OFFLINE, 0, 0, 0);
    // Without a mark the optical-down alarm is raised, and with no ONU left online the port's
    // link-down alarm follows. The OAM time-out and the alarm for too many links are cleared,
    // since neither can last without the ONUs.
    EXPECT_EQ((Lines{s({"event 0x80030002 ", ONU5, MAC4}) + ip4, s({"alarm 0x30003 0 ", ONU5}),
                     s({"alarm 0x30014 1 ", ONU5}), s({"alarm 0x20004 1 ", PON1}),
                     s({"alarm 0x20005 0 ", PON1})}),
              take_reports());
    EXPECT_EQ(Lines{"offline-reason 0/4 2"}, fakes().take_calls());
    EXPECT_EQ("0/1/5 onu is offline!", last_updown_line());

    // The gasping ONU comes back: its power-down alarm and mark are cleared, the port is up.
    fakes().onus[{0, 6}].info.online = 1;
    raise_and_wait(0, 6, ONU_ALARM_ONLINE, 0, 0, 0);
    // Compared with the first online event there is one more report, the clear of 0x30009, because
    // the mark was set.
    EXPECT_EQ((Lines{s({"event 0x80030001 ", ONU7, " txt=001122330006"}) + noip,
                     s({"alarm 0x30009 0 ", ONU7}), s({"alarm 0x30014 0 ", ONU7}),
                     s({"alarm 0x20004 0 ", PON1}),
                     s({"alarm 0x230004 0 ", NOONU, " txt=001122330006"})}),
              take_reports());
    EXPECT_EQ(0, p_alarm_status[6]);

    // Variant 4 reports no event here but still logs the change.
    gax_customer_code = 4;
    fakes().onus[{0, 6}].info.online = 0;
    raise_and_wait(0, 6, ONU_ALARM_OFFLINE, 0, 0, 0);
    // The mark was cleared by the return just before, so this departure counts as a loss of light
    // and raises 0x30014.
    EXPECT_EQ((Lines{s({"alarm 0x30003 0 ", ONU7}), s({"alarm 0x30014 1 ", ONU7}),
                     s({"alarm 0x20004 1 ", PON1}), s({"alarm 0x20005 0 ", PON1})}),
              take_reports());
    EXPECT_EQ(Lines{"offline-reason 0/6 2"}, fakes().take_calls());
    EXPECT_EQ("0/1/7 onu is offline!", last_updown_line());
    // Debugging has been off since the gasp, so none of these steps may have logged a line. The
    // call also empties the log for the check of the "leave!" line.
    EXPECT_EQ(Lines{}, take_log());

    // Variant 3: no optical-down alarm, and the port's link state goes out as events.
    gax_customer_code = 3;
    fakes().onus[{0, 6}].info.online = 1;
    raise_and_wait(0, 6, ONU_ALARM_ONLINE, 0, 0, 0);
    // The event 0x80020001 takes the place of the 0x20004 clear that other variants report, and
    // the clear of 0x30014 is gone.
    EXPECT_EQ((Lines{s({"event 0x80030001 ", ONU7, " txt=001122330006"}) + noip,
                     s({"event 0x80020001 ", PON1}),
                     s({"alarm 0x230004 0 ", NOONU, " txt=001122330006"})}),
              take_reports());
    EXPECT_EQ("0/1/7 onu is online!", last_updown_line());
    fakes().onus[{0, 6}].info.online = 0;
    // Switched on for this event alone, so that exactly one line is expected.
    pon_debug = PON_DEBUG_ALARM;
    raise_and_wait(0, 6, ONU_ALARM_OFFLINE, 0, 0, 0);
    EXPECT_EQ(Lines{"DEBUG: [OCFG] PON 1 ONU 7 leave!"}, take_log());
    // The link loss goes out as event 0x80020002, yet the clear of 0x20005 remains an alarm report
    // in this variant.
    EXPECT_EQ((Lines{s({"event 0x80030002 ", ONU7, " txt=001122330006"}) + noip,
                     s({"alarm 0x30003 0 ", ONU7}), s({"event 0x80020002 ", PON1}),
                     s({"alarm 0x20005 0 ", PON1})}),
              take_reports());
    EXPECT_EQ(Lines{"offline-reason 0/6 2"}, fakes().take_calls());
    EXPECT_EQ("0/1/7 onu is offline!", last_updown_line());
}

// The clears for ONUs go out for all 64 ids of the port, whereas those for Ethernet ports and MACs
// depend on what the facades return. Most of the reports are therefore counted and not compared in
// order.
TEST(AlarmPath, PonShutdownClearsEveryAlarmOfThePortAndItsOnus) {
    start_alarm_path();
    // Two Ethernet ports with three alarm codes each give six clears.
    fakes().add_onu(0, 4, true).cap.eth_num = 2;
    // An ONU found but not authorised, and below it two black-listed MACs: each may have an
    // authentication alarm, so three clears with three different MACs are expected.
    fakes().autofind[{0, 3}] = {0xaa, 0xbb, 0xcc, 0, 0, 3};
    fakes().blacklist[0] = {{0xbb, 0, 0, 0, 0, 1}, {0xbb, 0, 0, 0, 0, 2}};
    // Sets a gasp mark, so that there is something for the shutdown to remove.
    raise_and_wait(0, 4, ONU_ALARM_DYING_GASP, 0, 0, 0);
    // Without this, the check for 0 at the end would also pass if the mark had never been set.
    ASSERT_EQ(1, p_alarm_status[4]);
    take_reports();

    raise_and_wait(0, 0, ONU_ALARM_PON_SHUTDOWN, 0, 0, 0);
    Lines r = take_reports();
    // The next two lines index the vector, so the test must stop here if it is too short.
    ASSERT_GE(r.size(), 2u);
    EXPECT_EQ(s({"alarm 0x20004 0 ", PON1}), r[0]);
    EXPECT_EQ(s({"alarm 0x20005 0 ", PON1}), r[1]);
    auto count = [&](const std::string &prefix) {
        // rfind() with position 0 can match only at the start of the text. The space after the
        // code in each prefix keeps it from matching a longer code.
        return std::count_if(r.begin(), r.end(),
                             [&](const std::string &x) { return x.rfind(prefix, 0) == 0; });
    };
    // The eleven ONU alarms are cleared for each of the 64 ids, although the table holds a single
    // ONU.
    for (const char *code : {"0x30001", "0x30003", "0x30005", "0x30006", "0x30007", "0x30008",
                             "0x30009", "0x3000a", "0x3000b", "0x3000c", "0x3000d"})
        EXPECT_EQ(64, count(std::string("alarm ") + code + " 0 ")) << code;
    // The marked ONU gets its power-down clear once, not a second time on account of the mark.
    EXPECT_EQ(1, count(s({"alarm 0x30009 0 ", ONU5})));
    for (const char *code : {"0x40001", "0x40002", "0x40003"}) {
        EXPECT_EQ(1, count(std::string("alarm ") + code + " 0 " + ETH1)) << code;
        EXPECT_EQ(1, count(std::string("alarm ") + code + " 0 " + ETH2)) << code;
    }
    Lines mac_clears;
    for (const std::string &x : r)
        if (x.rfind("alarm 0x230004 0 ", 0) == 0) mac_clears.push_back(x);
    // The automatically found MAC comes first, then the black list in the order of its entries.
    EXPECT_EQ((Lines{s({"alarm 0x230004 0 ", NOONU, " txt=aabbcc000003"}),
                     s({"alarm 0x230004 0 ", NOONU, " txt=bb0000000001"}),
                     s({"alarm 0x230004 0 ", NOONU, " txt=bb0000000002"})}),
              mac_clears);
    // 2 port clears, 704 for the ONUs, 6 for the Ethernet ports and 3 for the MACs make 715. The
    // total catches any report that the counts above don't look for.
    EXPECT_EQ(size_t(2 + 64 * 11 + 6 + 3), r.size());
    EXPECT_EQ(0, p_alarm_status[4]);
    EXPECT_EQ(Lines{}, take_log());
}

// Called directly by the ONU configuration facade, and range checks of the reporters.
TEST(AlarmPath, FacadeEntriesAndReportersRefuseObjectsOutOfRange) {
    start_alarm_path();
    fakes().add_onu(0, 4, true);
    // Returns 0 and clears all three Ethernet alarms. The port argument counts from 0, so 1
    // appears as Ethernet port 2 in the source.
    EXPECT_EQ(0, gax_onu_eth_admin_disable_alarm(0, 0, 4, 1));
    EXPECT_EQ((Lines{s({"alarm 0x40001 0 ", ETH2}), s({"alarm 0x40002 0 ", ETH2}),
                     s({"alarm 0x40003 0 ", ETH2})}),
              take_reports());
    // A missing Ethernet port gives 1, while a PON port or ONU id out of range gives -1. Ports 0
    // to 7 and ids 0 to 63 are valid, so 8 and 64 are the first values refused.
    EXPECT_EQ(1, gax_onu_eth_admin_disable_alarm(0, 0, 4, 4)); // no such Ethernet port
    EXPECT_EQ(-1, gax_onu_eth_admin_disable_alarm(0, 8, 4, 0));
    EXPECT_EQ(-1, gax_onu_eth_admin_disable_alarm(0, 0, 64, 0));

    EXPECT_EQ(0, gax_onu_device_reset_event(0, 0, 4));
    // The additional text is the MAC alone, without the address that the online and offline events
    // add.
    EXPECT_EQ(Lines{s({"event 0x80030003 ", ONU5, MAC4})}, take_reports());
    EXPECT_EQ(-1, gax_onu_device_reset_event(0, 0, 64));
    EXPECT_EQ(-1, gax_onu_device_reset_event(0, 8, 0));

    // A slot other than 0 reports nothing and stores no mark, a port above 7 is refused.
    EXPECT_EQ(0, gax_onu_power_down_alarm(1, 0, 4, 1));
    EXPECT_EQ(0, p_alarm_status[4]);
    EXPECT_EQ(-1, gax_onu_power_down_alarm(0, 8, 4, 1));
    EXPECT_EQ(-1, gax_onu_power_down_alarm(0, 0, 64, 1));
    EXPECT_EQ(-1, gax_onu_macAuth_fail_alarm(0, 0, 1, nullptr));
    // Returns 0 although it reports nothing, so a caller can't tell from the result whether a
    // report went out.
    EXPECT_EQ(0, gax_onu_eth_stats_threshold_upper_crossed_alarm(0, 0, 99, 0, 1, 40));
    // Covers all the calls since the reset event, both those that returned -1 and those that
    // returned 0.
    EXPECT_EQ(Lines{}, take_reports());
    EXPECT_EQ(-1, gax_onu_registered_event(0, 0, 64));
    EXPECT_EQ(-1, gax_onu_deregistered_event(0, 8, 0));
    EXPECT_EQ(Lines{}, take_reports());
}

// Before the alarm queue exists (or when it refuses), the report is lost with a line and the
// raising thread is not held up.
TEST(AlarmPath, ARefusedPostLosesTheReportWithALine) {
    // The queue can't be taken away once made. When another test of this process has called
    // start_alarm_path(), there is nothing to check; the test does its work in a process where it
    // runs first or alone.
    if (gOnuExtraMsg != -1) GTEST_SKIP() << "the alarm queue of this process is already made";
    // start_alarm_path() is avoided because it would make the queue; only the log capture is set
    // up, with a file of its own.
    std::string root = make_private_root();
    log_capture_start(root + "/zlog-refused");
    // The result is 0 even though the report is lost, so the log line is the one sign of it.
    EXPECT_EQ(0u, gax_onu_send_alarm_msg(0, 4, ONU_ALARM_CRITICAL_EVENT, 0, 0, 0));
    EXPECT_EQ(Lines{"ERROR: Fail to send the alarm message to the queue!"}, take_log());
}
