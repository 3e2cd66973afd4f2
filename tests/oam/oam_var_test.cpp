// The OAM variable builders against a scripted ONU: the frames they send byte for byte, the
// requests refused before sending, the answers decoded only inside their widths and the frame,
// and the descriptor table against the variable lists typed in by hand.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <functional>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "oam/oam_var.h"
#include "oam/olt_oam.h"
#include "oam/olt_oam_internal.h"
#include "onu/classif.h"
#include "profiles/lineProfile.h"
#include "profiles/slaProfile.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Guards sent, taken, onu.fn and support_marks, which the test thread, the responder thread and
// the wrapped library calls share. It is not recursive: code that holds it must not call
// sent_count() or last_sent() or assign a script with "onu = ...", because those lock it
// themselves and would deadlock.
std::mutex mu;
// cv tells the responder that a frame was appended to sent. taken_cv tells a test thread waiting
// in Script's assignment that the responder has picked a frame up.
std::condition_variable cv, taken_cv;
// Grows for the whole of a test and is cleared in SetUp. Frames are not removed when answered, so
// taken can serve as an index into it and a test can look back at earlier frames by position.
std::vector<Bytes> sent;
// How many of the sent frames the responder has taken, each with the script of that moment.
size_t taken = 0;
using ScriptFn = std::function<bool(const Bytes &, Bytes &)>;
// The scripted ONU: the answer to a request, or nothing for silence. A new script waits until
// the responder has taken every frame sent before it: a request sent without an awaited answer
// must not be answered late by the next script, whose answer could pass for that of its request.
struct Script {
    // An empty function means silence: the responder takes the frame and gives no answer.
    ScriptFn fn;
    // Locks mu itself, so SetUp, which already holds mu, writes onu.fn directly instead of going
    // through this operator. Assigning nullptr from a test body does come through here and so also
    // waits for the frames sent earlier.
    Script &operator=(ScriptFn f) {
        std::unique_lock<std::mutex> g(mu);
        // The wait compares how many frames were taken, not answered. The responder copies fn in
        // the same locked step in which it advances taken, so once the counts meet, the earlier
        // frames are bound to the old script. The limit of 30 seconds keeps a stuck responder from
        // hanging the run; the script is then replaced anyway.
        taken_cv.wait_for(g, std::chrono::seconds(30), [] { return taken >= sent.size(); });
        fn = std::move(f);
        return *this;
    }
};
Script onu;
// Returned by the wrapped version lookup below. Atomic because the lookup reads it without taking
// mu, on whichever thread the library calls from. One test sets it to 0xFF and expects the request
// to be turned down with nothing sent.
std::atomic<uint8_t> ctc_ver{0x21};
// The reply of the wrapped "is this OAM supported" lookup for any operation. 1 lets the fallback
// MAC table query run; 0 makes it stop before sending. Atomic for the same reason as ctc_ver.
std::atomic<uint8_t> model_supported{1};
// Pairs of {operation, success} in the order in which the library reported them, so a test can
// check what was learned about the ONU model.
std::vector<std::pair<uint8_t, uint8_t>> support_marks;
const uint8_t kPonMac[6] = {0x00, 0x11, 0x22, 0x33, 0x44, 0x55};

} // namespace

extern "C" {
// The __wrap_ prefix follows the linker's --wrap convention, where a call to a symbol lands in the
// function with the prefixed name. C linkage is needed for that, since a mangled name would not
// match. This is the point where frames leave the library, so nothing reaches a real link.
int32_t __wrap_qel_olt_app_oam_send(uint16_t, const uint8_t *msg) {
    auto *m = reinterpret_cast<const oam_send_msg *>(msg);
    std::lock_guard<std::mutex> g(mu);
    // Copies exactly m->len bytes, so the tests compare the frame with the length the library
    // declared, and the stored frame does not depend on the message buffer after this call
    // returns.
    sent.emplace_back(m->frame, m->frame + m->len);
    cv.notify_all();
    return 0;
}
// Reports the same status for any LLID, so the builders see an ONU in one fixed state throughout
// the tests.
uint32_t __wrap_qel_pon_drv_onu_db_llid_info_tbl_get_status(uint8_t, uint8_t, uint8_t,
                                                            uint8_t *status) {
    *status = 2;
    return 0;
}
uint32_t __wrap_qel_pon_drv_onu_db_llid_info_tbl_check_ctc_ver(uint8_t, uint8_t, uint8_t) {
    return ctc_ver;
}
// Uses the LLID itself as the ONU id, a mapping that cannot fail and keeps the two numbers equal
// in these tests.
uint32_t __wrap_qel_pon_drv_onu_db_onu_auth_info_tbl_get_onu_id_by_llid(uint8_t, uint8_t llid,
                                                                        uint8_t *onu_id) {
    *onu_id = llid;
    return 0;
}
// Swallows alarm reports, so an alarm raised while a scripted answer is processed has no effect on
// the test.
void __wrap_qel_epon_hw_onu_alarm_process(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t,
                                          uint32_t) {}
int __wrap_olt_pon_mac_get_by_mem(uint32_t, uint32_t, uint8_t *mac) {
    memcpy(mac, kPonMac, 6);
    return 0;
}
uint32_t __wrap_qel_epon_drv_onu_db_onu_is_oam_support(uint8_t, uint8_t, uint8_t, uint8_t,
                                                       uint8_t *supported) {
    *supported = model_supported;
    return 0;
}
// Called from library code, so it takes mu before appending; the test that inspects support_marks
// takes the same lock.
uint32_t __wrap_qel_epon_drv_onu_db_onu_set_oam_support(uint8_t, uint8_t, uint8_t, uint8_t op,
                                                        uint8_t success) {
    std::lock_guard<std::mutex> g(mu);
    support_marks.push_back({op, success});
    return 0;
}
}

namespace {

// The one ONU these tests address. The responder delivers its answers under the same three
// numbers, which is what ties an answer to the waiting request.
constexpr uint32_t kDev = 0, kPon = 2, kLlid = 9;

// Answers run on a thread of their own, as the chip link's receive threads do.
struct Responder {
    // The thread shares mu with the tests. It sleeps on cv, takes frames in the order they were
    // sent, runs the script on each and feeds the answer into the library's receive function.
    std::thread th;
    bool stop = false;
    Responder() {
        th = std::thread([this] {
            std::unique_lock<std::mutex> g(mu);
            while (!stop) {
                // There is no predicate here because the inner loop checks for work itself: a
                // spurious wakeup finds nothing to do, and a notification missed while mu was
                // released is made good by the comparison with sent.size(). The 20 ms limit also
                // lets the thread notice stop, which the destructor sets without a notification.
                cv.wait_for(g, std::chrono::milliseconds(20));
                while (taken < sent.size()) {
                    // Both the frame and the script are copied under the lock. While mu is
                    // released below, another send may reallocate sent, and a test may replace
                    // onu.fn; references into either would then dangle.
                    Bytes req = sent[taken++], ans;
                    ScriptFn fn = onu.fn;
                    taken_cv.notify_all();
                    // mu is released while the script and the receive call run. A test thread can
                    // send its next frame meanwhile, and library code that reaches one of the
                    // wrapped functions locking mu does not deadlock against this thread.
                    g.unlock();
                    if (fn && fn(req, ans)) {
                        std::vector<uint8_t> buf(ans);
                        qel_olt_oam_receive_packet_physically(kDev, kPon, kLlid, buf.data(),
                                                              (uint16_t)buf.size());
                    }
                    g.lock();
                }
            }
        });
    }
    ~Responder() {
        {
            // The inner block ends before join(), because the thread has to get mu back to see
            // stop and leave its loop. Joining with the lock held would wait for ever.
            std::lock_guard<std::mutex> g(mu);
            stop = true;
        }
        th.join();
    }
};

// Gives each test an empty frame record, default version and support replies, a silent ONU and a
// responder thread of its own. A test then installs a script, calls builders and looks at the
// recorded frames and decoded results.
class OamVar : public ::testing::Test {
  protected:
    void SetUp() override {
        // A function-local static runs the initialisation once per process, however many tests use
        // the fixture. The environment variable is set before the init call, so it is already
        // there for any code that reads it during initialisation.
        static bool inited = [] {
            setenv("PON_TIME_SCALE", "1", 1);
            return qel_olt_oam_init(EPON_SYS_LLID_NUM) == 0;
        }();
        // A fatal failure here ends SetUp early and the test body is skipped. TearDown still runs,
        // and resetting the empty responder pointer does nothing.
        ASSERT_TRUE(inited);
        std::lock_guard<std::mutex> g(mu);
        sent.clear();
        taken = 0;
        support_marks.clear();
        // Written to the member directly because mu is held here; the assignment operator would
        // try to lock it a second time.
        onu.fn = nullptr;
        ctc_ver = 0x21;
        model_supported = 1;
        // Started last, with mu still held, so the new thread cannot look at sent or taken until
        // SetUp has finished resetting them and released the lock.
        responder = std::make_unique<Responder>();
    }
    // Joins the responder thread, so the next SetUp resets the shared state with no earlier
    // responder still running.
    void TearDown() override { responder.reset(); }
    std::unique_ptr<Responder> responder;
};

size_t sent_count() {
    std::lock_guard<std::mutex> g(mu);
    return sent.size();
}
Bytes last_sent() {
    // Returns a copy taken under the lock, so the caller keeps no reference into a vector that may
    // grow. With nothing sent the result is an empty frame, which then fails the size checks
    // instead of being read out of bounds.
    std::lock_guard<std::mutex> g(mu);
    return sent.empty() ? Bytes{} : sent.back();
}

// The answer header of a request: addresses swapped in spirit, the request's OUI, the answer
// opcode.
Bytes answer_head(const Bytes &req, uint8_t opcode) {
    // The first 22 bytes end with the opcode at offset 21, and the OUI sits at offsets 18 to 20.
    // The addresses are copied as they stand; just the opcode changes. The request must be at
    // least 22 bytes long.
    Bytes a(req.begin(), req.begin() + 22);
    a[21] = opcode;
    return a;
}
// The instance container of a request, when it has one.
Bytes instance_of(const Bytes &req) {
    // An instance container is 8 bytes: 0x37, a two-byte leaf, the width 4 and four bytes of
    // value. It is recognised by the 0x37 at offset 22, so for requests without one the variable
    // starts at 22, and with one at 30. The callers compute that as 22 plus the size returned
    // here.
    if (req.size() >= 30 && req[22] == 0x37) return Bytes(req.begin() + 22, req.begin() + 30);
    return {};
}
// Takes the first vector by value, so it can be extended and returned, and calls can be nested to
// build an answer from its parts.
Bytes cat(Bytes a, const Bytes &b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}
// A set answer: the instance echoed, then {branch, leaf, verdict} of the first container.
Bytes set_answer(const Bytes &req, uint8_t verdict = 0x80) {
    // Just the first variable container is answered. A request carrying several needs a script
    // that builds its own answer, and so does one that holds the instance alone, since req[v] to
    // req[v + 2] would then lie past its end.
    Bytes inst = instance_of(req);
    size_t v = 22 + inst.size();
    return cat(cat(answer_head(req, 0x04), inst), {req[v], req[v + 1], req[v + 2], verdict});
}
// A get answer of one variable: instance echoed, branch, leaf, width, value.
Bytes get_answer(const Bytes &req, const Bytes &value, int width = -1) {
    Bytes inst = instance_of(req);
    size_t v = 22 + inst.size();
    // A negative width means "the true length of value". Passing a width makes the byte disagree
    // with what follows, which the tests use in two ways: a refusal code such as 0x86 with no
    // value behind it, or a width that claims more bytes than the frame holds.
    Bytes c = {req[v], req[v + 1], req[v + 2], (uint8_t)(width < 0 ? value.size() : width)};
    return cat(cat(cat(answer_head(req, 0x02), inst), c), value);
}
Bytes slice(const Bytes &f, size_t from, size_t n) {
    // A range that leaves the frame gives an empty vector, so a comparison with expected bytes
    // fails cleanly when a frame is too short.
    if (from + n > f.size()) return {};
    return Bytes(f.begin() + from, f.begin() + from + n);
}

// ---- the frames the builders send ----

struct FrameCase {
    // Shown through SCOPED_TRACE when a check fails, which is what identifies the row, since the
    // checks sit in one shared loop.
    const char *what;
    // A std::function rather than a plain function pointer, because some rows capture locals of
    // the test by reference.
    std::function<int32_t()> call;
    // The whole frame in bytes, counted from its first address byte: 22 bytes of header, 8 for an
    // instance if there is one, then 3 or 4 bytes of variable header and the value.
    size_t len;
    size_t at;
    Bytes bytes; // expected at offset `at`
    Bytes oui;   // expected header OUI, empty: CTC
    // A negative number means the result is not checked. Rows use it where the scripted answer
    // does not carry what a read would need to decode.
    int32_t rc;  // expected result with the ONU accepting
};

// One script accepts what the builders send, and a table of cases pins the length, the bytes at a
// chosen offset, the OUI and the result of each call. The expected bytes are written out as
// literals so that an error in the descriptor table cannot hide itself.
TEST_F(OamVar, EveryBuilderSendsItsVariableAsTheListsSay) {
    // Chooses the answer by the request's opcode at offset 21. 0x03 gets an accepting set answer,
    // 0x01 gets its own containers back as opcode 0x02, 0xFF is echoed under the same opcode and
    // 0x0A gets two fixed bytes. Any other opcode meets silence.
    onu = [](const Bytes &req, Bytes &ans) {
        size_t v = 22 + instance_of(req).size();
        uint16_t leaf = (uint16_t)(req[v + 1] << 8 | req[v + 2]);
        // Leaf 0x00A1 and the variable 0xC9/0x0001 belong to the laser control and reset calls,
        // which do not wait. Answering them would deliver a frame that no request is waiting for,
        // while the next case is already running.
        if (req[21] == 0x03 && (leaf == 0x00A1 || (req[v] == 0xC9 && leaf == 0x0001)))
            return false; // sent without an answer
        if (req[21] == 0x03)
            ans = set_answer(req);
        else if (req[21] == 0x01)
            ans = cat(answer_head(req, 0x02), slice(req, 22, req.size() - 22));
        else if (req[21] == 0xFF)
            ans = cat(answer_head(req, 0xFF), slice(req, 22, req.size() - 22));
        else if (req[21] == 0x0A)
            ans = cat(answer_head(req, 0x0A), {0x03, 0x01});
        else
            return false;
        return true;
    };
    // Forty values make 20 pairs, more than the 16 expected in the frame. Width 66 is 2 + 16 * 4,
    // and the frame is 22 + 8 + 4 + 66 = 100 bytes.
    static const uint16_t pairs[40] = {};
    static onu_tag_strip_cfg strip{2, 20, pairs};
    // Static storage lets the lambdas without a capture list use these records. The alarm tables
    // below are ordinary locals, so the cases that use them capture by reference.
    static onu_snmp_cfg snmp{};
    // Five letters in a 32-byte field leave 27 zeros in front. The expected bytes therefore have 8
    // + 27 zeros between the leading 0x02 and the letters, and the frame is 22 + 4 + 105 = 131
    // bytes.
    strcpy(snmp.security_name, "abcde");
    // An alarm table is one leading word followed by 32 entries of three words: enabled flag,
    // threshold and second value. Entry i starts at word 1 + 3 * i.
    uint32_t alarm_tbl[1 + 3 * 32] = {}, get_tbl[1 + 3 * 32] = {};
    // Enables the first, a middle and the last entry. Entry 0 gets 100 and 50, which are the
    // numbers looked for in the frames. With three enabled entries the single-container form is 30
    // + 3 * 14 = 72 bytes and the bulk form 22 + 3 + 3 * 16 = 73.
    for (int i : {0, 5, 31})
        alarm_tbl[1 + 3 * i] = 1, alarm_tbl[2 + 3 * i] = 100 + i, alarm_tbl[3 + 3 * i] = 50 + i;
    static sla_profile_cfg sla{};
    sla.services_num = 8;
    sla.service[0].fix_bw = 1000;
    // A queue mask chooses which thresholds are sent, in rising bit order. Mask 0x01 sends
    // threshold 0, giving 01 12 34; mask 0x82 has bits 1 and 7 set and sends thresholds 1 and 7,
    // giving 82 00 02 00 08. The sets left at zero add nothing, so the frame is 24 + 3 + 5 = 32
    // bytes.
    static line_queue_set qs[4] = {};
    qs[0].queue_mask = 0x01, qs[0].threshold[0] = 0x1234;
    qs[1].queue_mask = 0x82, qs[1].threshold[1] = 2, qs[1].threshold[7] = 8;
    // Shared by the two VLAN cases below, which is why both clear it before filling it in.
    static uint8_t block[ONU_VLAN_BLOCK_LEN];
    const uint8_t onu_mac[6] = {1, 2, 3, 4, 5, 6};
    // The instance container of the first port. The builders do not agree on how ports are
    // numbered: the MAC count call reaches this container with argument 1, while the VLAN tag
    // wrapper and the alarm table calls reach it with argument 0.
    const Bytes port1 = {0x37, 0x00, 0x01, 0x04, 0x01, 0x00, 0x00, 0x01};
    const Bytes nscrtv = {0x01, 0x74, 0x09};
    // Taken from the library's own constant, so these cases prove which OUI a builder picks, not
    // the value of its bytes.
    const Bytes gax(oam_oui_gax, oam_oui_gax + 3);

    // Offsets in the rows are absolute. Offset 22 is the start of the first container, 30 is the
    // variable behind an instance, and 26 or 34 the value itself. For example, an aging time of
    // 70000 is 0x11170, of which the frame carries 0x1170 at offset 26 as 00 00 11 70.
    const FrameCase cases[] = {
        {"max MAC count of port 1", [] { return qel_epon_onu_eth_max_mac_count(kDev, kPon, kLlid, 1, 10); },
         35, 22, cat(port1, {0xC7, 0x00, 0x1C, 0x01, 0x0A}), {}, 0},
        {"tag strip takes 16 of 20 pairs", [] { return qel_epon_onu_eth_mc_tagstrip(kDev, kPon, kLlid, 1, &strip); },
         100, 30, {0xC7, 0x00, 0x42, 66, 0x02, 16}, {}, 0},
        {"downstream policing off", [] { return qel_epon_onu_eth_ds_policing(kDev, kPon, kLlid, 1, 0, 1000, 2000); },
         35, 30, {0xC7, 0x00, 0x16, 0x01, 0x00}, {}, 0},
        {"downstream policing on", [] { return qel_epon_onu_eth_ds_policing(kDev, kPon, kLlid, 1, 1, 1000, 2000); },
         41, 33, {0x07, 0x01, 0x00, 0x03, 0xE8, 0x00, 0x07, 0xD0}, {}, 0},
        {"loop detection disabled with mode 2", [] { return qel_epon_onu_disable_loop_detect(kDev, kPon, kLlid, 1, 2); },
         38, 30, {0xC7, 0x00, 0x18, 0x04, 0xFF, 0xFF, 0x00, 0x01}, {}, 0},
        {"MAC aging 300 s", [] { return qel_epon_onu_ctc_mac_aging(kDev, kPon, kLlid, 300); },
         30, 22, {0xC7, 0x00, 0xA4, 0x04, 0x00, 0x00, 0x01, 0x2C}, {}, 0},
        {"MAC aging keeps the low 16 bits", [] { return qel_epon_onu_ctc_mac_aging(kDev, kPon, kLlid, 70000); },
         30, 26, {0x00, 0x00, 0x11, 0x70}, {}, 0},
        {"SNMP name right-aligned", [] { return qel_epon_onu_ctc_snmp_config(kDev, kPon, kLlid, &snmp); },
         131, 22, cat(cat({0xC7, 0x00, 0x0A, 0x69, 0x02}, Bytes(8 + 27, 0)), {'a', 'b', 'c', 'd', 'e'}), {}, 0},
        {"learned MACs cleared with the NSCRTV OUI", [] { return qel_epon_onu_eth_nscrtv_learned_mac_clear(kDev, kPon, kLlid, 3, 1); },
         28, 22, {0xC7, 0x20, 0x02, 0x02, 0x03, 0x01}, nscrtv, 0},
        {"CATV output with the maker's OUI", [] { return qel_epon_onu_catv_admin(kDev, kPon, kLlid, 1); },
         27, 22, {0xC7, 0x01, 0x01, 0x01, 0x01}, gax, 0},
        {"FEC on", [] { return qel_epon_onu_ctc_fec(kDev, kPon, kLlid, 1); },
         30, 22, {0x07, 0x01, 0x3A, 0x04, 0, 0, 0, 2}, {}, 0},
        {"auto-negotiation restart is an action", [] { return qel_epon_onu_eth_neg_restart_set(kDev, kPon, kLlid, 1); },
         33, 22, cat(port1, {0x09, 0x00, 0x0B}), {}, 0},
        {"laser control of CTC 3.0", [&] { return qel_epon_onu_laser_control_set_v3(kDev, kPon, kLlid, 65535, onu_mac, 0); },
         38, 22, {0xC7, 0x00, 0xA1, 12, 0xFF, 0xFF, 1, 2, 3, 4, 5, 6, 0, 0, 0, 0}, {}, 0},
        {"laser control before 3.0", [&] { return qel_epon_onu_laser_control_set(kDev, kPon, kLlid, 65535, onu_mac, 0); },
         40, 22, {0xC7, 0x00, 0xA1, 14, 0, 0, 0xFF, 0xFF, 1, 2, 3, 4, 5, 6, 0, 0, 0, 0}, {}, 0},
        {"reset", [] { return qel_epon_onu_ctc_reset(kDev, kPon, kLlid); }, 25, 22, {0xC9, 0x00, 0x01}, {}, 0},
        {"CTC port threshold get of UNI port 0", [&] { return qel_epon_onu_port_alarm_threshold_get_v21_all(kDev, kPon, kLlid, 0, get_tbl); },
         222, 22, cat(port1, {0xC7, 0x00, 0x82, 0x02, 0x03, 0x06, 0xC7, 0x00, 0x82, 0x02, 0x03, 0x07}), {}, -1},
        {"CTC PON thresholds of the enabled entries", [&] { return qel_epon_onu_pon_alarm_threshold_set_v21_all(kDev, kPon, kLlid, 0, alarm_tbl); },
         30 + 14 * 3, 22, {0x37, 0x00, 0x04, 0x04, 0, 0, 0, 0, 0xC7, 0x00, 0x82, 0x0A, 0x01, 0x15, 0, 0, 0, 100, 0, 0, 0, 50}, {}, 1},
        {"bulk thresholds of 3 enabled entries", [&] { return qel_epon_onu_port_alarm_threshold_set_v3_all(kDev, kPon, kLlid, 0, alarm_tbl); },
         73, 22, {0x05, 0x00, 0x03, 0x00, 0x01, 0x01, 0x00, 0x00, 0x01, 0x03, 0x06, 0, 0, 0, 100, 0, 0, 0, 50}, {}, 0},
        {"bulk admin states of the optical family", [&] { return qel_epon_onu_optical_alarm_config_set_v3_all(kDev, kPon, kLlid, 0, alarm_tbl); },
         265, 22, {0x02, 0x00, 20, 0x00, 0x04, 0, 0, 0, 0, 0x01, 0x01, 0, 0, 0, 1}, {}, 0},
        {"bulk one alarm of the ONU itself", [] { return qel_epon_onu_ctc_alarm_config_v3(kDev, kPon, kLlid, 0x0101, 1); },
         37, 22, {0x02, 0x00, 0x01, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x01, 0x01, 0, 0, 0, 1}, {}, 0},
        {"one port threshold", [] { return qel_epon_onu_port_alarm_threshold_set(kDev, kPon, kLlid, 2, 0x0306, 7, 3, 0); },
         44, 22, {0x37, 0x00, 0x01, 0x04, 0x01, 0x00, 0x00, 0x02, 0xC7, 0x00, 0x82, 0x0A, 0x03, 0x06, 0, 0, 0, 7, 0, 0, 0, 3}, {}, 0},
        {"performance period 0", [] { return qel_epon_onu_ctc_pm_period_set(kDev, kPon, kLlid, 1, 0, 0); },
         40, 22, cat(port1, {0xC7, 0x00, 0xB1, 0x06, 0x00, 0x01, 0, 0, 0, 0}), {}, 0},
        {"performance reset: three containers of the 128-byte form", [] { static onu_pm_data d{0, 1, 1, 0, {}}; return qel_epon_onu_ctc_pm_reset(kDev, kPon, kLlid, &d); },
         338, 22, {0x37, 0x00, 0x04, 0x04, 0, 0, 0, 0, 0xC7, 0x00, 0xB2, 0x80}, {}, 0},
        {"VLAN translation stops at a new VID of 0", [] {
             // The pairs start at byte 9 of the block, an odd offset, hence memcpy and not a cast
             // to uint16_t. They read 10 to 20, 11 to 21 and 12 to 0; the zero ends the list, so
             // two pairs are sent and the width is 1 + 4 + 2 * 8 = 21.
             memset(block, 0, sizeof block);
             uint16_t v[] = {0x8100, 10, 0x8100, 20, 0x8100, 11, 0x8100, 21, 0x8100, 12, 0x8100, 0};
             memcpy(block + 9, v, sizeof v);
             return qel_epon_onu_port_vlan_set(kDev, kPon, kLlid, 1, 2, block); },
         55, 30, {0xC7, 0x00, 0x21, 21, 0x02}, {}, 0},
        {"VLAN trunk stops at a VID of 0", [] {
             // Here the entries are single tags of four bytes. The VIDs 1 to 4 are sent and the
             // fifth, 0, ends the list, so the width is 1 + 4 + 4 * 4 = 21, the same as in the
             // translation case with a different mode byte.
             memset(block, 0, sizeof block);
             uint16_t v[] = {0x8100, 1, 0x8100, 2, 0x8100, 3, 0x8100, 4, 0x8100, 0};
             memcpy(block + 9, v, sizeof v);
             return qel_epon_onu_port_vlan_set(kDev, kPon, kLlid, 1, 4, block); },
         55, 30, {0xC7, 0x00, 0x21, 21, 0x04}, {}, 0},
        {"VLAN tag wrapper", [] { return qel_epon_onu_eth_vlan_tag(kDev, kPon, kLlid, 0, 100); },
         39, 22, cat(port1, {0xC7, 0x00, 0x21, 0x05, 0x01, 0x81, 0x00, 0x00, 0x64}), {}, 0},
        {"SLA of 8 services", [] { return qel_epon_onu_ctc_sla_set(kDev, kPon, kLlid, &sla); },
         114, 22, {0xC7, 0x00, 0x06, 88, 0x01, 0, 0, 0, 0, 0, 0, 8, 0, 0, 0, 0, 3}, {}, 0},
        {"DBA queue sets 1 and 2 and an empty third", [] { return qel_epon_onu_set_dba_threshold(kDev, kPon, kLlid, qs); },
         24 + 3 + 5, 22, {0x02, 0x03, 0x01, 0x12, 0x34, 0x82, 0x00, 0x02, 0x00, 0x08}, {}, 0},
        {"multicast VLAN clear sends the operation alone", [] { uint16_t v[2] = {5, 6}; return qel_epon_onu_port_mc_vlan_set(kDev, kPon, kLlid, 1, 2, 2, v); },
         35, 30, {0xC7, 0x00, 0x41, 0x01, 0x02}, {}, 0},
        {"one multicast control entry", [] { onu_mc_ctrl_one o{}; o.action = 1; o.type = 0; o.count = 1; o.entry.user_id = 3; o.entry.vlan = 100; o.entry.mac[5] = 9;
             // Three bytes of action, type and count plus one 10-byte entry make the width 13:
             // user id 00 03, VLAN 00 64 and the six address bytes ending in 9.
             return qel_epon_onu_ctc_mc_ctrl_set(kDev, kPon, kLlid, &o); },
         39, 22, {0xC7, 0x00, 0x44, 13, 0x01, 0x00, 0x01, 0x00, 0x03, 0x00, 0x64, 0, 0, 0, 0, 0, 9}, {}, 0},
    };
    for (const FrameCase &c : cases) {
        SCOPED_TRACE(c.what);
        size_t before = sent_count();
        int32_t rc = c.call();
        // Exactly one more frame also shows that nothing was retransmitted: an answer that the
        // library failed to match to its request would lead to a second send. ASSERT stops here
        // because the checks below would otherwise look at an older frame.
        ASSERT_EQ(sent_count(), before + 1);
        Bytes f = last_sent();
        EXPECT_EQ(f.size(), c.len);
        EXPECT_EQ(slice(f, c.at, c.bytes.size()), c.bytes);
        Bytes oui = c.oui.empty() ? Bytes{0x11, 0x11, 0x11} : c.oui;
        EXPECT_EQ(slice(f, 18, 3), oui);
        // Cases with a negative rc are done once the frame has been checked.
        if (c.rc >= 0) {
            EXPECT_EQ(rc, c.rc);
        }
    }
}

// Walks through the results a caller can see: success without an answer, the ONU's own verdict, a
// plain 1, 0xFF for silence and -1 when the ONU is not addressed at all. The script is replaced
// from step to step.
TEST_F(OamVar, RefusalsSilenceAndRequestsWithoutAnswer) {
    // Mode 127 and the reset are sent once and return at once, though nobody answers.
    EXPECT_EQ(qel_epon_onu_ctc_mc_mode(kDev, kPon, kLlid, 127), 0);
    EXPECT_EQ(qel_epon_onu_ctc_reset(kDev, kPon, kLlid), 0);
    EXPECT_EQ(sent_count(), 2u);
    // An answer that does not echo the instance container is read at its own container.
    onu = [](const Bytes &req, Bytes &ans) {
        // The answer has no 0x37 container although the request for port 1 did. The verdict 0x80
        // then sits at offset 25 instead of 33, and the call must still find it.
        ans = cat(answer_head(req, 0x04), {0xC7, 0x00, 0x12, 0x80});
        return true;
    };
    EXPECT_EQ(qel_epon_onu_eth_flow_ctrl(kDev, kPon, kLlid, 1, 1), 0);
    // A refused set gives the ONU's verdict.
    onu = [](const Bytes &req, Bytes &ans) {
        ans = set_answer(req, 0x86);
        return true;
    };
    EXPECT_EQ(qel_epon_onu_eth_flow_ctrl(kDev, kPon, kLlid, 1, 1), 0x86);
    // A CTC optical admin-state set refused for its fifth alarm: 1.
    onu = [](const Bytes &req, Bytes &ans) {
        // Twenty containers after the instance, with a single 0x86 at index 4 and 0x80 elsewhere.
        // The verdicts must be looked at beyond the first one, and the result is the plain value 1
        // rather than 0x86.
        ans = cat(answer_head(req, 0x04), instance_of(req));
        for (int i = 0; i < 20; i++)
            ans = cat(ans, {0xC7, 0x00, 0x81, (uint8_t)(i == 4 ? 0x86 : 0x80)});
        return true;
    };
    uint32_t tbl[1 + 3 * 32] = {};
    EXPECT_EQ(qel_epon_onu_optical_alarm_config_set_v21_all(kDev, kPon, kLlid, 0, tbl), 1);
    // A get refused with 0x87 is 1; silence after one transmission is 0xFF.
    onu = [](const Bytes &req, Bytes &ans) {
        // 0x87 stands in the width byte with no value behind it. A read reports this as 1, where
        // the flow control set above returned the verdict itself.
        ans = get_answer(req, {}, 0x87);
        return true;
    };
    onu_opm_diag d{};
    EXPECT_EQ(ctc_epon_onu_opm_diag_get(kDev, kPon, kLlid, &d), 1);
    // Goes through Script's assignment, so it waits until the frames before it are taken. The CATV
    // read is listed with one transmission, so silence shows up as 0xFF after a single send.
    onu = nullptr;
    uint8_t catv[2] = {};
    EXPECT_EQ(qel_epon_onu_catv_admin_get(kDev, kPon, kLlid, catv), 0xFF);
    // An ONU without CTC OAM gets nothing.
    ctc_ver = 0xFF;
    size_t n = sent_count();
    EXPECT_EQ(ctc_epon_onu_opm_diag_get(kDev, kPon, kLlid, &d), -1);
    EXPECT_EQ(sent_count(), n);
}

// Checks the masking function on copies of a real frame, first as a set, then as a get answer,
// then as another variable. Nobody answers the request itself; the test needs just the frame it
// sent.
TEST_F(OamVar, SnmpCommunitiesAreBlankedInFrameDumps) {
    onu_snmp_cfg cfg{};
    strcpy(cfg.security_name, "name");
    strcpy(cfg.read_community, "readsecret");
    strcpy(cfg.write_community, "writesecret");
    EXPECT_EQ(qel_epon_onu_ctc_snmp_config(kDev, kPon, kLlid, &cfg), 0xFF); // silence, 1 try
    Bytes f = last_sent();
    ASSERT_EQ(f.size(), 131u);
    // Each community has a 32-byte field filled from the right. The read field covers offsets 67
    // to 98, so the 10 letters of "readsecret" are found at 89. This proves that the secret really
    // is in the frame before it is masked.
    EXPECT_EQ(slice(f, 99 - 10, 10), Bytes(cfg.read_community, cfg.read_community + 10));
    Bytes dumped = f;
    oam_var_mask_secrets(dumped.data(), (uint32_t)dumped.size());
    // The security name ends at offset 66. The bytes up to there must be unchanged, and the 64
    // bytes of the two community fields must be zero.
    EXPECT_EQ(slice(dumped, 0, 67), slice(f, 0, 67)) << "the security name stays";
    EXPECT_EQ(slice(dumped, 67, 64), Bytes(64, 0));
    // The get answer the same way, behind no instance.
    Bytes ans = f;
    // Changing the opcode at offset 21 turns the copy into a get answer. The variable still starts
    // at 22, so the same 64 bytes are expected to be blanked.
    ans[21] = 0x02;
    oam_var_mask_secrets(ans.data(), (uint32_t)ans.size());
    EXPECT_EQ(slice(ans, 67, 64), Bytes(64, 0));
    // Other variables are left alone.
    Bytes other = f;
    // Byte 24 is the low byte of the leaf. With 0x0009 instead of 0x000A the frame belongs to
    // another variable and has to come back byte for byte, although its contents still look like
    // communities.
    other[24] = 0x09;
    oam_var_mask_secrets(other.data(), (uint32_t)other.size());
    EXPECT_EQ(other, [&] {
        Bytes o = f;
        o[24] = 0x09;
        return o;
    }());
}

// Tests both sides of each limit, so a check that is off by one is caught in either direction. The
// script would accept anything, which leaves the frame count and the return value as the evidence
// of a refusal.
TEST_F(OamVar, TooWideValuesTooLongFramesAndEmptyAlarmSetsSendNothing) {
    onu = [](const Bytes &req, Bytes &ans) {
        ans = set_answer(req);
        return true;
    };
    uint16_t vlans[64] = {};
    // The value is one operation byte and two bytes per VLAN. 63 VLANs give 1 + 2 * 63 = 127, the
    // widest value accepted here; 64 give 129 and are refused without a frame.
    EXPECT_EQ(qel_epon_onu_port_mc_vlan_set(kDev, kPon, kLlid, 1, 0, 63, vlans), 0) << "width 127";
    size_t n = sent_count();
    EXPECT_EQ(qel_epon_onu_port_mc_vlan_set(kDev, kPon, kLlid, 1, 0, 64, vlans), OAM_VAR_REFUSED);
    // One count word, then pairs of old and new VID. Sixteen pairs need 1 + 4 + 16 * 8 = 133
    // bytes, which is too wide. This builder reports that as 1, not as OAM_VAR_REFUSED.
    uint32_t tl[1 + 2 * 16];
    tl[0] = 16;
    for (int i = 0; i < 16; i++) tl[1 + 2 * i] = 10 + i, tl[2 + 2 * i] = 100 + i;
    EXPECT_EQ(qel_epon_onu_eth_vlan_tl(kDev, kPon, kLlid, 0, 5, tl), 1) << "16 pairs: width 133";
    uint8_t mc[1024] = {};
    // Bytes 4, 5 and 6 hold the action, the type and the entry count. Thirteen entries of 10 bytes
    // and 3 bytes in front make 133, past 127, whereas twelve would make 123.
    mc[4] = 1, mc[5] = 0, mc[6] = 13;
    EXPECT_EQ(qel_epon_onu_mc_ctrl_set(kDev, kPon, kLlid, mc), OAM_VAR_REFUSED) << "13 entries";
    mc[5] = 7;
    EXPECT_EQ(qel_epon_onu_mc_ctrl_set(kDev, kPon, kLlid, mc), OAM_VAR_REFUSED) << "unknown type";
    // Uses mode 5, and the multicast buffer merely serves as a readable block. The mode is what is
    // refused, so the buffer's contents do not matter.
    EXPECT_EQ(qel_epon_onu_port_vlan_set(kDev, kPon, kLlid, 1, 5, mc), OAM_VAR_REFUSED);
    oam_var_call c;
    // Fills the frame by hand to reach a length that no builder here produces. w.len counts from
    // the start of the frame, header included, so padding with 1519 - w.len zeros ends exactly one
    // byte past the limit.
    c.body = [](oam_writer &w) {
        w.container(0xC7, 0x0021, 100);
        w.zeros(1519 - w.len); // one byte past 1518
    };
    EXPECT_EQ(oam_var_exchange(kDev, kPon, kLlid, VAR_PORT_VLAN_SET, c), OAM_VAR_REFUSED);
    c.body = [](oam_writer &w) {
        w.container(0xC7, 0x0021, 100);
        w.zeros(1518 - w.len); // exactly 1518
    };
    EXPECT_EQ(oam_var_exchange(kDev, kPon, kLlid, VAR_PORT_VLAN_SET, c), 0);
    // Counts back to the value taken before the 64-VLAN call, so it covers the refused calls in
    // between as well: just the frame of 1518 bytes went out.
    EXPECT_EQ(sent_count(), n + 1);
    EXPECT_EQ(last_sent().size(), 1518u);
    // Thresholds with nothing enabled: nothing sent, in either encoding, for every family but
    // the CTC port family (below).
    uint32_t tbl[1 + 3 * 32] = {};
    // The table is all zero, so no entry is enabled. The five calls return 0, meaning that there
    // was nothing to do, and the frame count must not move.
    n = sent_count();
    EXPECT_EQ(qel_epon_onu_port_alarm_threshold_set_v3_all(kDev, kPon, kLlid, 0, tbl), 0);
    EXPECT_EQ(qel_epon_onu_pon_alarm_threshold_set_v21_all(kDev, kPon, kLlid, 0, tbl), 0);
    EXPECT_EQ(qel_epon_onu_optical_alarm_threshold_set_v21_all(kDev, kPon, kLlid, 0, tbl), 0);
    EXPECT_EQ(qel_epon_onu_pon_alarm_threshold_set_v3_all(kDev, kPon, kLlid, 0, tbl), 0);
    EXPECT_EQ(qel_epon_onu_optical_alarm_threshold_set_v3_all(kDev, kPon, kLlid, 0, tbl), 0);
    EXPECT_EQ(sent_count(), n);
}

// The CTC port family differs from the others: with nothing enabled it still sends a frame that
// holds just the instance. The result then comes from the exchange, as there is no variable whose
// verdict could be read.
TEST_F(OamVar, PortThresholdsWithNothingEnabledSendTheInstanceAloneAndGiveItsStatus) {
    uint32_t tbl[1 + 3 * 32] = {};
    // The ONU echoes the instance; the MAC pads its answer to 60 bytes.
    onu = [](const Bytes &req, Bytes &ans) {
        ans = cat(answer_head(req, 0x04), instance_of(req));
        // Behind the echoed instance there are 30 zero bytes of padding. They must not be taken
        // for a container with a verdict; the result has to stay 0.
        ans.resize(60, 0);
        return true;
    };
    size_t n = sent_count();
    EXPECT_EQ(qel_epon_onu_port_alarm_threshold_set_v21_all(kDev, kPon, kLlid, 2, tbl), 0);
    ASSERT_EQ(sent_count(), n + 1);
    Bytes f = last_sent();
    EXPECT_EQ(f.size(), 30u);
    // Starts at the opcode. Port argument 2 gives instance number 3, since this call counts ports
    // from 0.
    EXPECT_EQ(slice(f, 21, 9), (Bytes{0x03, 0x37, 0x00, 0x01, 0x04, 0x01, 0x00, 0x00, 0x03}));
    // Nobody answers: three transmissions and the exchange's status.
    onu = [](const Bytes &, Bytes &) { return false; };
    n = sent_count();
    EXPECT_EQ(qel_epon_onu_port_alarm_threshold_set_v21_all(kDev, kPon, kLlid, 2, tbl), 0xFF);
    EXPECT_EQ(sent_count(), n + 3);
}

// Feeds answers that are too short, cut off or inconsistent in their lengths. Records are filled
// beforehand with recognisable values, so a read past the real data shows up either as a stale
// value or as a change to something that should have been left alone.
TEST_F(OamVar, AnswersAreReadOnlyInsideTheirWidthsAndTheFrame) {
    // A long answer first leaves its bytes in the answer copy; shorter answers must not use them.
    Bytes value(10);
    // The bytes 0x10 to 0x19 make five different 16-bit values. The first is 0x1011 and the last
    // 0x1819, so a field read from the wrong offset cannot pass by chance.
    for (int i = 0; i < 10; i++) value[i] = (uint8_t)(0x10 + i);
    onu = [&](const Bytes &req, Bytes &ans) {
        ans = get_answer(req, value);
        return true;
    };
    onu_opm_diag d{};
    ASSERT_EQ(ctc_epon_onu_opm_diag_get(kDev, kPon, kLlid, &d), 0);
    EXPECT_EQ(d.temperature, 0x1011u);
    EXPECT_EQ(d.rx_power, 0x1819u);
    onu_opm_diag before = d;
    onu = [&](const Bytes &req, Bytes &ans) {
        // Two bytes fewer than needed. The last field would fall on the bytes 0x18 0x19 of the
        // previous answer if the length were not checked, and the result would look perfectly
        // plausible.
        ans = get_answer(req, Bytes(value.begin(), value.begin() + 8));
        return true;
    };
    EXPECT_EQ(ctc_epon_onu_opm_diag_get(kDev, kPon, kLlid, &d), -1) << "width 8";
    onu = [&](const Bytes &req, Bytes &ans) {
        // The opposite case: the width byte says 10, but just 6 value bytes follow. Trusting the
        // width alone would read past the end of the frame.
        ans = get_answer(req, Bytes(value.begin(), value.begin() + 6), 10);
        return true;
    };
    EXPECT_EQ(ctc_epon_onu_opm_diag_get(kDev, kPon, kLlid, &d), -1)
        << "frame ends inside the width";
    // Both failed reads must leave the caller's record as the good read filled it in.
    EXPECT_EQ(memcmp(&d, &before, sizeof d), 0);

    // A trunk read whose width claims 40 tags but whose frame ends after two.
    onu = [](const Bytes &req, Bytes &ans) {
        // The width byte is 5 + 4 * 30 = 125, while the value holds 13 bytes: mode 4, a default
        // tag and two tags. The number of tags therefore has to come from the bytes that arrived.
        // The record gets the default tag in word 1, the count 2 in word 2 and the tags after it.
        ans = get_answer(
            req, {0x04, 0x81, 0x00, 0x00, 0x05, 0x81, 0x00, 0x00, 0x07, 0x81, 0x00, 0x00, 0x08},
            5 + 4 * 30);
        return true;
    };
    uint32_t vlan[ONU_PORT_VLAN_WORDS];
    EXPECT_EQ(qel_epon_onu_port_vlan_ctc_get(kDev, kPon, kLlid, 0, vlan), 0);
    EXPECT_EQ(vlan[0], 17u);
    EXPECT_EQ(vlan[1], 0x81000005u);
    EXPECT_EQ(vlan[2], 2u);
    EXPECT_EQ(vlan[3], 0x81000007u);
    EXPECT_EQ(vlan[4], 0x81000008u);
    // Refused: zero record and 0.
    onu = [](const Bytes &req, Bytes &ans) {
        ans = get_answer(req, {}, 0x86);
        return true;
    };
    EXPECT_EQ(qel_epon_onu_port_vlan_ctc_get(kDev, kPon, kLlid, 0, vlan), 0);
    EXPECT_EQ(vlan[0], 0u);

    // Performance data: a second container past the end of the frame decodes nothing.
    onu_pm_data pm{};
    pm.current = 1;
    onu = [](const Bytes &req, Bytes &ans) {
        // The first container has width byte 0 followed by 128 bytes, which is how this answer
        // writes a full block. The second claims 8 bytes and has 2. The call returns 0, yet even
        // the complete first block must not reach the counters: the data is decoded as a whole or
        // not at all.
        ans = cat(cat(answer_head(req, 0x02), instance_of(req)), {0xC7, 0x00, 0xB2, 0x00});
        ans = cat(ans, Bytes(128, 0x11));
        ans = cat(ans, {0xC7, 0x00, 0xB2, 0x08, 0, 0}); // cut inside its value
        return true;
    };
    EXPECT_EQ(qel_epon_onu_ctc_pm_data_get(kDev, kPon, kLlid, &pm), 0);
    for (int k = 0; k < ONU_PM_COUNTERS; k++) EXPECT_EQ((uint64_t)pm.counters[k], 0u) << k;

    // A learned-MAC answer whose count says more than arrived keeps the whole entries only.
    onu = [](const Bytes &req, Bytes &ans) {
        ans = cat(cat(answer_head(req, 0x02), instance_of(req)),
                  {0xC7, 0x01, 0x03, 0x20, 0x00, 0x05});
        // The answer states five entries and carries 2 * 16 + 7 bytes, so two are whole. The
        // record has two leading bytes and then 16 bytes per entry, so the first byte that must
        // keep its 0xEE is at 2 + 32.
        ans = cat(ans, Bytes(16 * 2 + 7, 0xAB));
        return true;
    };
    std::vector<uint8_t> mac(ONU_MAC_TABLE_LEN, 0xEE);
    EXPECT_EQ(qel_epon_onu_port_mac_table_get(kDev, kPon, kLlid, 0, mac.data()), 0);
    EXPECT_EQ(mac[0], 2);
    EXPECT_EQ(mac[2 + 32], 0xEE) << "nothing copied past the two entries";
}

// The positive side of decoding: values split over several containers, variables refused in the
// middle of an answer and lists that continue in a second container. The test values differ by
// position, so a shifted read gives a wrong number.
TEST_F(OamVar, DecodesPerformanceCountersPortAndPhyInformationAndMulticastLists) {
    onu_pm_data pm{};
    pm.current = 0, pm.object = 0, pm.number = 1;
    onu = [](const Bytes &req, Bytes &ans) {
        // These checks run on the responder thread. With an instance in front, the low byte of the
        // leaf is at offset 32. Port number 1 in the record appears as 2 in the instance.
        EXPECT_EQ(req[32], 0xB3);
        EXPECT_EQ(slice(req, 26, 4), (Bytes{0x01, 0x00, 0x00, 0x02}));
        Bytes v(296);
        // Counter k is sent as eight bytes with 1 in the highest and k in the lowest, so it
        // decodes to 2^56 + k and a value cut to 32 bits would fail. 37 counters take 296 bytes,
        // split as 128 + 128 + 40.
        for (int k = 0; k < 37; k++) v[8 * k + 7] = (uint8_t)k, v[8 * k] = 1;
        ans = cat(cat(answer_head(req, 0x02), instance_of(req)), {0xC7, 0x00, 0xB3, 0x00});
        ans = cat(ans, Bytes(v.begin(), v.begin() + 128));
        ans = cat(cat(ans, {0xC7, 0x00, 0xB3, 0x00}), Bytes(v.begin() + 128, v.begin() + 256));
        ans = cat(cat(ans, {0xC7, 0x00, 0xB3, 0x28}), Bytes(v.begin() + 256, v.end()));
        return true;
    };
    ASSERT_EQ(qel_epon_onu_ctc_pm_data_get(kDev, kPon, kLlid, &pm), 0);
    EXPECT_EQ(pm.counters[0], 1ull << 56);
    EXPECT_EQ(pm.counters[36], (1ull << 56) | 36);
    // The short form: 34 words, word 17 skipped, four counters repeat the one before them.
    onu = [](const Bytes &req, Bytes &ans) {
        Bytes v(136);
        // Word w carries w + 1. Of the 34 words one is skipped, which leaves 33, and the four
        // repeated counters bring that up to 37. So counters 10 and 11 both read 11, counter 18
        // reads 17 and the last one reads word 33, which is 34.
        for (int w = 0; w < 34; w++) v[4 * w + 3] = (uint8_t)(w + 1);
        ans = cat(cat(answer_head(req, 0x02), instance_of(req)), {0xC7, 0x00, 0xB3, 0x80});
        ans = cat(cat(ans, Bytes(v.begin(), v.begin() + 128)), {0xC7, 0x00, 0xB3, 0x08});
        ans = cat(ans, Bytes(v.begin() + 128, v.end()));
        return true;
    };
    ASSERT_EQ(qel_epon_onu_ctc_pm_data_get(kDev, kPon, kLlid, &pm), 0);
    EXPECT_EQ(pm.counters[10], 11u);
    EXPECT_EQ(pm.counters[11], 11u);
    EXPECT_EQ(pm.counters[16], 16u);
    EXPECT_EQ(pm.counters[18], 17u) << "word 17 (the 18th) is skipped";
    EXPECT_EQ(pm.counters[36], 34u);

    // Port and PHY information: a refused pause, a refused local list with a repeated instance.
    onu = [](const Bytes &req, Bytes &ans) {
        Bytes inst = instance_of(req);
        ans = cat(answer_head(req, 0x02), inst);
        // The first variable behind the instance tells the two reads apart: the port read starts
        // with branch 0xC7, the PHY read with 0x07.
        if (req[30] == 0xC7) {
            // The pause variable 0x0012 is refused with 0x86 and so has no value bytes. The
            // decoder has to step over four bytes there and still find the policing values behind
            // it; 00 03 E8 is the rate of 1000.
            ans = cat(ans, {0xC7, 0x00, 0x11, 0x01, 0x01, 0xC7, 0x00, 0x12, 0x86});
            ans = cat(ans, {0xC7, 0x00, 0x13, 0x0A, 0x01, 0, 0x03, 0xE8, 0, 0, 0x10, 0, 0, 0x20});
            ans = cat(ans, {0xC7, 0x00, 0x16, 0x07, 0x01, 0, 0, 0x05, 0, 0, 0x06});
        } else {
            ans =
                cat(ans, {0x07, 0x00, 0x25, 0x04, 0, 0, 0, 2, 0x07, 0x00, 0x4F, 0x04, 0, 0, 0, 1});
            // The local list is refused, and then the instance container appears a second time
            // before the advertised list. The decoder has to pass over it. The next container
            // holds the count 2 and the entries 7 and 8.
            ans = cat(cat(ans, {0x07, 0x00, 0x52, 0x87}), inst);
            ans = cat(ans, {0x07, 0x00, 0x53, 0x0C, 0, 0, 0, 2, 0, 0, 0, 7, 0, 0, 0, 8});
        }
        return true;
    };
    onu_port_phy_info info;
    // Both reads fill parts of the same record. The 0xEE pattern shows that the first read does
    // not touch the PHY fields, and the values checked at the end show that the second keeps those
    // of the first.
    memset(&info, 0xEE, sizeof info);
    EXPECT_EQ(qel_epon_onu_port_info_ctc_get(kDev, kPon, kLlid, 0, &info), 1);
    EXPECT_EQ(info.link, 1);
    EXPECT_EQ(info.pause, 0);
    EXPECT_EQ(info.us_cir, 1000u);
    EXPECT_EQ(info.us_ebs, 0x20u);
    EXPECT_EQ(info.ds_pir, 6u);
    EXPECT_EQ(info.phy_admin, 0xEE) << "the port read leaves the PHY part alone";
    EXPECT_EQ(qel_epon_onu_phy_info_ctc_get(kDev, kPon, kLlid, 0, &info), 1);
    // The two states are translated, not copied: the ONU sent 2 for the PHY admin state, which
    // reads as 1, and 1 for auto-negotiation, which reads as 0.
    EXPECT_EQ(info.phy_admin, 1);
    EXPECT_EQ(info.autoneg_admin, 0);
    EXPECT_EQ(info.local_num, 0u);
    EXPECT_EQ(info.advertised_num, 2u);
    EXPECT_EQ(info.advertised[1], 8u);
    EXPECT_EQ(info.us_cir, 1000u) << "the PHY read leaves the port part alone";

    // Multicast control: 15 entries in a container of 12 and a continuation of 3.
    onu = [](const Bytes &req, Bytes &ans) {
        EXPECT_EQ(slice(req, 22, 5), (Bytes{0xC7, 0x00, 0x44, 0x01, 0x03}));
        // Twelve entries make 3 + 12 * 10 = 123 value bytes, but the width byte says 127, and the
        // continuation says 37 for 33 bytes: in these answers the width counts the four header
        // bytes too. The first container states the total of 15, the second the 3 that it adds.
        ans = cat(answer_head(req, 0x02), {0xC7, 0x00, 0x44, 127, 0x00, 0x00, 15});
        for (int i = 0; i < 12; i++)
            ans = cat(ans, {0, (uint8_t)i, 0, 100, 0, 0, 0, 0, 0, (uint8_t)i});
        ans = cat(ans, {0xC7, 0x00, 0x44, 37, 0x00, 0x00, 3});
        for (int i = 12; i < 15; i++)
            ans = cat(ans, {0, (uint8_t)i, 0, 100, 0, 0, 0, 0, 0, (uint8_t)i});
        return true;
    };
    auto list = std::make_unique<onu_mc_ctrl_list>();
    EXPECT_EQ(qel_epon_onu_mc_ctrl_get(kDev, kPon, kLlid, list.get()), 0);
    EXPECT_EQ(list->count, 15);
    // Entry 14 lies in the continuation, so it proves that the second container was appended to
    // the first and did not overwrite it.
    EXPECT_EQ(list->entry[14].user_id, 14);
    EXPECT_EQ(list->entry[14].vlan, 100);
    onu = [](const Bytes &req, Bytes &ans) {
        // Type 4 with no entries. The read reports it with the separate result 7.
        ans = cat(answer_head(req, 0x02), {0xC7, 0x00, 0x44, 3, 0, 4, 0});
        return true;
    };
    EXPECT_EQ(qel_epon_onu_mc_ctrl_get(kDev, kPon, kLlid, list.get()), 7);
}

// The two encodings find an alarm's table entry differently. The single containers are matched by
// their order in the answer, the bulk records by the alarm id inside them, so a gap in the answer
// has a different effect in each.
TEST_F(OamVar, AlarmTablesDecodeByPositionAndBulkThresholdsById) {
    uint32_t tbl[1 + 3 * 32] = {};
    onu = [](const Bytes &req, Bytes &ans) {
        ans = cat(answer_head(req, 0x02), instance_of(req));
        // Container i holds the state i % 3. State 2 becomes the flag 1 and state 1 becomes 0,
        // which is why entries 2 and 1 are the ones checked.
        for (int i = 0; i < 32; i++)
            ans = cat(ans, {0xC7, 0x00, 0x81, 0x06, 0x01, (uint8_t)(0x15 + i), 0, 0, 0,
                            (uint8_t)(i % 3)});
        return true;
    };
    EXPECT_EQ(qel_epon_onu_pon_alarm_config_get_v21_all(kDev, kPon, kLlid, 0, tbl), 0);
    EXPECT_EQ(tbl[1 + 3 * 2], 1u) << "state 2";
    EXPECT_EQ(tbl[1 + 3 * 1], 0u) << "state 1";
    EXPECT_EQ(tbl[0], 0u) << "the leading word is not written";
    // A container refused in the middle has no value: its entry stays, the next ones still
    // read their own containers.
    tbl[1 + 3 * 3] = 7;
    // A refused container is 4 bytes long instead of 10. Stepping by a fixed size would misread
    // what follows from entry 4 on, so both the next entry and the last one are checked.
    onu = [](const Bytes &req, Bytes &ans) {
        ans = cat(answer_head(req, 0x02), instance_of(req));
        for (int i = 0; i < 32; i++)
            ans = i == 3
                      ? cat(ans, {0xC7, 0x00, 0x81, 0x86})
                      : cat(ans, {0xC7, 0x00, 0x81, 0x06, 0x01, (uint8_t)(0x15 + i), 0, 0, 0, 2});
        return true;
    };
    EXPECT_EQ(qel_epon_onu_pon_alarm_config_get_v21_all(kDev, kPon, kLlid, 0, tbl), 0);
    EXPECT_EQ(tbl[1 + 3 * 3], 7u);
    EXPECT_EQ(tbl[1 + 3 * 4], 1u);
    EXPECT_EQ(tbl[1 + 3 * 31], 1u);
    // Bulk threshold answer without 0x0120 (entry 11): that entry stays, the next ones fill.
    for (int i = 0; i < 32; i++) tbl[2 + 3 * i] = 0xAAAA;
    onu = [](const Bytes &req, Bytes &ans) {
        // The request is 22 + 3 + 32 * 8 = 281 bytes: it asks for the 32 alarms although 31 will
        // be answered.
        EXPECT_EQ(req.size(), 281u);
        ans = cat(answer_head(req, 0xFF), {0x04, 0x00, 31});
        for (int i = 0; i < 32; i++) {
            // Leaves out the record with id 0x15 + 11 = 0x20. Matching by order would put the
            // value 12 into entry 11; matching by id leaves entry 11 at 0xAAAA and puts 12 where
            // it belongs.
            if (i == 11) continue;
            ans = cat(ans, {0x00, 0x04, 0, 0, 0, 0, 0x01, (uint8_t)(0x15 + i), 0, 0, 0, (uint8_t)i,
                            0, 0, 0, 1});
        }
        return true;
    };
    EXPECT_EQ(qel_epon_onu_pon_alarm_threshold_get_v3_all(kDev, kPon, kLlid, 0, tbl), 0);
    EXPECT_EQ(tbl[2 + 3 * 10], 10u);
    EXPECT_EQ(tbl[2 + 3 * 11], 0xAAAAu);
    EXPECT_EQ(tbl[2 + 3 * 12], 12u);
    EXPECT_EQ(tbl[2 + 3 * 31], 31u);
}

// Two queries hide behind one call: the ordinary one, and a paged one with another OUI when the
// first is refused. The frame count of 3 is the ordinary query plus two pages.
TEST_F(OamVar, LearnedMacTableFallsBackToPagedQueryAndFiltersByPort) {
    // The ordinary query is refused: the fallback pages 16 then 5 entries, and only entries of
    // exactly port 2 (port map 1 << 2) are kept.
    onu = [](const Bytes &req, Bytes &ans) {
        if (slice(req, 18, 3) == Bytes{0x00, 0xE0, 0x0F}) {
            EXPECT_EQ(slice(req, 22, 7), (Bytes{0xC7, 0x00, 0x01, 15, 0x03, 0x01, 0x10}));
            // A page is requested by the address after which it starts. All zero asks for the
            // first page; the second must carry the last address received, which ends in 15.
            bool first = req[29] == 0 && req[34] == 0;
            if (!first) {
                EXPECT_EQ(req[34], 15) << "page 1 starts after page 0's last MAC";
            }
            // A full page of 16 makes the caller ask again, and a page of 5 ends the query.
            // Together they give the ids 0 to 20. An entry takes 12 bytes, so the width bytes are
            // 195 and 63.
            uint8_t n = first ? 16 : 5;
            ans = cat(answer_head(req, 0x02), {0xC7, 0x00, 0x01, (uint8_t)(3 + 12 * n), 0, 0, n});
            for (uint8_t i = 0; i < n; i++) {
                uint8_t id = (uint8_t)(first ? i : 16 + i);
                // The ids cycle through the port maps 0x04, 0x06 and 0x02. 0x06 contains port 2
                // along with another port and must be dropped, so the filter has to compare the
                // whole map instead of testing one bit.
                uint8_t map = id % 3 == 0 ? 0x04 : id % 3 == 1 ? 0x06 : 0x02;
                ans = cat(ans, {0, 0, 0, 0, 0, id, 0, (uint8_t)(id + 1), 0, 0, 0, map});
            }
        } else {
            ans = get_answer(req, {}, 0x86);
        }
        return true;
    };
    std::vector<uint8_t> rec(ONU_MAC_TABLE_LEN);
    // Port argument 1 means port 2 in the map, since this call counts from 0. The ids divisible by
    // 3 are 0, 3, 6, 9, 12, 15 and 18, seven entries from both pages.
    EXPECT_EQ(qel_epon_onu_port_mac_table_get(kDev, kPon, kLlid, 1, rec.data()), 0);
    EXPECT_EQ(sent_count(), 3u);
    EXPECT_EQ(rec[0], 7) << "ids 0, 3, ..., 18 of 21";
    // An entry has its address at offset 4, the VLAN at 10 and the last byte of the port map at
    // 15. The first kept entry is id 0 and the second id 3, so the filtered entries are packed
    // without gaps.
    EXPECT_EQ(rec[2 + 4 + 5], 0);
    EXPECT_EQ(rec[2 + 16 + 4 + 5], 3);
    uint16_t vlan;
    // The VLAN is stored in host order at an offset computed by hand, so it is read with memcpy.
    // Id 3 was sent with VLAN 4.
    memcpy(&vlan, rec.data() + 2 + 16 + 10, 2);
    EXPECT_EQ(vlan, 4);
    EXPECT_EQ(rec[2 + 15], 0x04);
    {
        std::lock_guard<std::mutex> g(mu);
        ASSERT_FALSE(support_marks.empty());
        // The successful paged query was reported as {operation 0, success 1}.
        EXPECT_EQ(support_marks.back(), (std::pair<uint8_t, uint8_t>{0, 1}));
    }
    // A model marked as lacking the query: 6 and nothing sent.
    model_supported = 0;
    size_t n = sent_count();
    EXPECT_EQ(qel_epon_onu_port_mac_table_get(kDev, kPon, kLlid, 1, rec.data()), 6);
    EXPECT_EQ(sent_count(), n);
}

// ---- VoIP, DHCP server, home gateway, CATV receiver, classification, customer variant 1 ----

const Bytes kPots1 = {0x37, 0x00, 0x01, 0x04, 0x02, 0x00, 0x00, 0x01};
const Bytes kNscrtv = {0x01, 0x74, 0x09};
// Comes from the library's constant, while the NSCRTV bytes above it are typed out.
const Bytes kGax2(oam_oui_gax_2, oam_oui_gax_2 + 3);

// A classification entry with rule 0 of two 6-byte matches and rule 2 of one 16-byte match.
classif_entry classif_fixture(uint8_t select) {
    // Selection and validity are separate: select becomes the mask of rules to send, and a
    // selected rule still has to be valid. The matches sit in slots 0 and 2 of rule 0, with slot 1
    // unset, so a builder that stops at the first empty slot would lose the second match.
    classif_entry e{};
    e.valid = 1;
    e.port_rule_mask = select;
    e.rule[0] = {1, 3, 255, 7, 1, {}};
    e.rule[0].match[0] = {1, CLASSIF_F_SRC_IP, {10, 0, 0, 1}, 1};
    e.rule[0].match[2] = {1, CLASSIF_F_PROTOCOL, {17}, 2};
    e.rule[2] = {1, 1, 5, 9, 1, {}};
    e.rule[2].match[1] = {1, CLASSIF_F_IP_VERSION, {6}, 1};
    e.rule[5] = {0, 0, 0, 0, 0, {}}; // invalid: never sent though selected
    return e;
}

// Accepts a set and answers anything else with an empty value. The reads in the table below thus
// get an answer that holds no data, which is enough to capture the request they sent.
Bytes accept_all(const Bytes &req) {
    if (req[21] == 0x03) return set_answer(req);
    return get_answer(req, {});
}

// The same kind of case table as for the CTC builders, covering the field rules of these
// variables: alignment of text, fields that depend on a mode and lists of varying length. After
// the table come the calls that must not send a frame.
TEST_F(OamVar, GatewayVoipCatvAndClassificationBuildersSendTheirValuesAsListed) {
    onu = [](const Bytes &req, Bytes &ans) {
        ans = accept_all(req);
        return true;
    };
    static voip_sip_user_cfg sip{"abc", "user", "pw"};
    // Mode 1 with an address and PPPoE data filled in as well. The expected value is the mode
    // byte, 77 zeros and 6 bytes with the voice VLAN and priority, 84 in total, so leftover
    // settings of other modes must not reach the ONU.
    static voip_global_cfg dhcp_mode{};
    dhcp_mode.ip_mode = 1, dhcp_mode.ip = 0x01020304, dhcp_mode.pppoe_auth = 1;
    strcpy(dhcp_mode.pppoe_user, "u"), strcpy(dhcp_mode.pppoe_password, "p");
    dhcp_mode.voice_cvlan = 0x0102, dhcp_mode.voice_priority = 5;
    // The first member is a mask of the fields to send: 0x01 is the state, 0x18 the end address
    // and DNS 1, 0x40 DNS 3 and 0x7F the seven together.
    static onu_dhcp_server_cfg all{0x7F,       1,          {0, 0, 0x0E, 0x10},
                                   0xC0A80164, 0xC0A801C8, {0x08080808, 0x01010101, 0x09090909}};
    static onu_dhcp_server_cfg state_only{0x01, 1, {}, 0, 0, {}};
    // The state, lease, start address and the other DNS servers are filled in but not selected, so
    // they must go out as zeros or be left off the end. Fields keep their fixed places: the frame
    // is 46 bytes when DNS 1 is the last one selected and 54 when DNS 3 is.
    static onu_dhcp_server_cfg end_dns1{
        0x18, 1, {1, 2, 3, 4}, 0x01020304, 0xC0A801C8, {0x08080404, 0x01010101, 0x09090909}};
    static onu_dhcp_server_cfg dns3{0x40, 1, {}, 0, 0, {0, 0, 0x09090909}};
    // SSID 2 with a limit of 20. The value is the count 4 and four slots of three bytes, and this
    // one belongs in the second slot: 1 + 4 * 3 = 13 bytes.
    static onu_ssid_maxsta maxsta{2, 0, 20};
    static onu_wifi_ssid_cfg ssid{};
    ssid.ssid = 3, ssid.admin = 1, ssid.broadcast = 1, ssid.encryption = 3;
    strcpy(ssid.name, "home");
    // The record was zeroed first, so the 70 letters are still followed by a NUL. The frame takes
    // 64 of them, and with a value of 100 bytes the key ends the frame at 126.
    memset(ssid.key, 'k', 70);
    // Type 2 sends the attenuation of 35 and zeros in place of 100 and 200. The record after it
    // has the same numbers with type 7, for which just the type byte is sent and the rest is zero.
    static onu_catv_gain_ctrl mgc{2, 100, 200, 35};
    static onu_catv_gain_ctrl odd{7, 100, 200, 35};
    // Two copies of the fixture that differ in the mask. Selecting rule 0 gives 2 + 2 + 3 + 2 * 8
    // = 23 bytes; an empty mask gives just the action and a rule count of 0.
    static classif_entry one_rule = classif_fixture(0x01);
    static classif_entry none = classif_fixture(0x00);
    static onu_wan_status st{};
    strcpy(st.name, "wan1");
    // The case below expects four zero bytes followed by 5, 6, 7 and 8, so distinct digits are
    // used to show which half of the begin value is sent.
    static voip_rtp_tid_cfg rtp{4, "tid", {1, 2, 3, 4, 5, 6, 7, 8}, 1, 6};
    static voip_h248_cfg h248{};
    static voip_sip_cfg sipp{};

    Bytes key64(64, 'k');
    // For the reads the expected result is -1, so just the request is checked. The DHCP server
    // rows also show that the width byte is not the number of bytes that follow: it is 0xFF with 4
    // bytes behind it, 6 with 20, and 23 with 28.
    const FrameCase cases[] = {
        {"SIP account right-aligned behind the POTS instance",
         [] { return qel_epon_onu_voip_pots_sip_user_para(kDev, kPon, kLlid, 0, &sip); },
         98,
         22,
         cat(cat(kPots1, {0xC7, 0x00, 0x68, 64}), cat(Bytes(13, 0), {'a', 'b', 'c'})),
         {},
         0},
        {"H.248 user name",
         [] { return qel_epon_onu_voip_pots_h248_user_tid_set(kDev, kPon, kLlid, 1, "t"); },
         66,
         22,
         cat({0x37, 0x00, 0x01, 0x04, 0x02, 0x00, 0x00, 0x02, 0xC7, 0x00, 0x64, 32}, Bytes(31, 0)),
         {},
         0},
        {"POTS admin state",
         [] { return qel_epon_onu_voip_pots_admin(kDev, kPon, kLlid, 0, 1); },
         35,
         22,
         cat(kPots1, {0xC7, 0x00, 0x14, 0x01, 0x01}),
         {},
         0},
        {"POTS status read",
         [] {
             onu_pots_status s;
             return qel_epon_onu_voip_pots_status_get(kDev, kPon, kLlid, 0, &s);
         },
         33,
         22,
         cat(kPots1, {0xC7, 0x00, 0x6B}),
         {},
         -1},
        {"RTP termination: four zero bytes, the last four of the digit begin",
         [] { return qel_epon_onu_voip_h248_rip_tid_config(kDev, kPon, kLlid, &rtp); },
         53,
         43,
         {0, 0, 0, 0, 5, 6, 7, 8, 1, 6},
         {},
         0},
        {"H.248 parameters",
         [] { return qel_epon_onu_voip_h248_para_config(kDev, kPon, kLlid, &h248); },
         110,
         22,
         {0xC7, 0x00, 0x63, 84},
         {},
         0},
        {"SIP parameters",
         [] { return qel_epon_onu_voip_sip_para_config(kDev, kPon, kLlid, &sipp); },
         71,
         22,
         {0xC7, 0x00, 0x67, 45},
         {},
         0},
        {"global parameters in DHCP mode zero both modes' fields",
         [] { return qel_epon_onu_voip_global_para(kDev, kPon, kLlid, &dhcp_mode); },
         110,
         22,
         cat(cat({0xC7, 0x00, 0x62, 84, 0x01}, Bytes(77, 0)), {0x00, 0x01, 0x02, 0x00, 0x00, 0x05}),
         {},
         0},
        {"IAD operation: the low byte as a u32",
         [] { return qel_epon_onu_voip_iad_op(kDev, kPon, kLlid, 0x1203); },
         30,
         22,
         {0xC9, 0x00, 0x6C, 0x04, 0, 0, 0, 0x03},
         {},
         0},
        {"fax and modem",
         [] {
             static voip_fax_modem_cfg f{1, 2};
             return qel_epon_onu_voip_fax_modem(kDev, kPon, kLlid, &f);
         },
         28,
         22,
         {0xC7, 0x00, 0x69, 0x02, 0x01, 0x02},
         {},
         0},
        {"DHCP server, every field: width 23, frame 54",
         [] { return qel_epon_onu_dhcp_server_info_set(kDev, kPon, kLlid, &all); },
         54,
         22,
         {0xC7, 0x0A, 0x02, 23, 0, 0, 1, 0, 0, 0x0E, 0x10, 0xC0, 0xA8, 0x01, 0x64, 0xC0,
          0xA8, 0x01, 0xC8, 8, 8, 8, 8, 1, 1, 1, 1, 9, 9, 9, 9, 0},
         kGax2,
         0},
        {"DHCP server, state only: width 0xFF, frame 30",
         [] { return qel_epon_onu_dhcp_server_info_set(kDev, kPon, kLlid, &state_only); },
         30,
         22,
         {0xC7, 0x0A, 0x02, 0xFF, 0, 0, 1, 0},
         kGax2,
         0},
        {"DHCP server, end address and DNS 1 only: the frame still holds DNS 1",
         [] { return qel_epon_onu_dhcp_server_info_set(kDev, kPon, kLlid, &end_dns1); },
         46,
         22,
         {0xC7, 0x0A, 0x02, 6, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xC0, 0xA8, 0x01, 0xC8, 8, 8,
          4, 4, 0},
         kGax2,
         0},
        {"DHCP server, DNS 3 alone",
         [] { return qel_epon_onu_dhcp_server_info_set(kDev, kPon, kLlid, &dns3); },
         54,
         49,
         {9, 9, 9, 9, 0},
         kGax2,
         0},
        {"DHCP server read is a set without width",
         [] {
             // This read uses the set opcode 0x03 and is told from a real set by its length: the
             // frame stops after the leaf at 25 bytes, with no width byte.
             onu_dhcp_server_cfg c{};
             return qel_epon_onu_dhcp_server_info_get(kDev, kPon, kLlid, &c);
         },
         25,
         21,
         {0x03, 0xC7, 0x0A, 0x02},
         kGax2,
         -1},
        {"DHCP LAN address",
         [] {
             static onu_dhcp_lan_cfg l{0xC0A80101, 0xFFFFFF00};
             return qel_epon_onu_dhcp_server_lan_info_set(kDev, kPon, kLlid, &l);
         },
         34,
         22,
         {0xC7, 0x0A, 0x01, 8, 0xC0, 0xA8, 1, 1, 0xFF, 0xFF, 0xFF, 0},
         kGax2,
         0},
        {"maximum stations of SSID 2",
         [] { return qel_epon_onu_wifi_nscrtv_ssid_maxsta_set(kDev, kPon, kLlid, &maxsta); },
         39,
         22,
         {0xC7, 0x10, 0x0B, 13, 0x04, 0, 0, 0, 0x02, 0x00, 0x14, 0, 0, 0, 0, 0, 0},
         kNscrtv,
         0},
        {"SSID key of 70 characters sends 64",
         [] { return qel_epon_onu_wifi_nscrtv_ssid_config(kDev, kPon, kLlid, &ssid); }, 126, 61,
         cat({0x03}, key64), kNscrtv, 0},
        {"SSID read sends the index",
         [] {
             onu_wifi_ssid_cfg c{};
             c.ssid = 4;
             return qel_epon_onu_wifi_nscrtv_ssid_get(kDev, kPon, kLlid, &c);
         },
         27,
         22,
         {0xC7, 0x10, 0x0C, 0x01, 0x04},
         kNscrtv,
         -1},
        {"clearing all WANs",
         [] { return qel_epon_onu_wifi_nscrtv_wan_clear_all(kDev, kPon, kLlid); },
         25,
         21,
         {0x03, 0xC7, 0x10, 0x08},
         kNscrtv,
         0},
        {"factory restore",
         [] { return qel_epon_onu_wifi_nscrtv_cfg_restore(kDev, kPon, kLlid); },
         25,
         21,
         {0x03, 0xC7, 0x10, 0x04},
         kNscrtv,
         0},
        {"WAN status sends the name as a text field",
         [] { return qel_epon_onu_wifi_nscrtv_wan_conn_status_get(kDev, kPon, kLlid, &st); }, 58,
         22, cat(cat({0xC7, 0x10, 0x0A, 32}, Bytes(28, 0)), {'w', 'a', 'n', '1'}), kNscrtv, -1},
        {"WAN deletion sends the name raw",
         [] {
             // The name goes out as it lies in the array, letters first and zeros behind. The
             // status read above sends the same name right-aligned, so the two forms must not be
             // mixed up.
             static char n[32] = "wan1";
             return qel_epon_onu_wifi_nscrtv_wan_del_by_name(kDev, kPon, kLlid, n);
         },
         58, 22, cat({0xC7, 0x10, 0x05, 32, 'w', 'a', 'n', '1'}, Bytes(28, 0)), kNscrtv, 0},
        {"Wi-Fi admin: the low byte",
         [] { return qel_epon_onu_wifi_nscrtv_admin(kDev, kPon, kLlid, 0x101); },
         27,
         22,
         {0xC7, 0x10, 0x09, 0x01, 0x01},
         kNscrtv,
         0},
        {"radio parameters",
         [] {
             static onu_wifi_info i{};
             i.channel = 6, i.standard = 2, i.bandwidth = 1, i.power_mode = 3;
             return qel_epon_onu_wifi_nscrtv_para_set(kDev, kPon, kLlid, &i);
         },
         30,
         22,
         {0xC7, 0x10, 0x0E, 0x04, 6, 2, 1, 3},
         kNscrtv,
         0},
        {"CATV admin with the NSCRTV OUI",
         [] { return qel_epon_onu_nscrtv_catv_admin(kDev, kPon, kLlid, 0x201); },
         27,
         22,
         {0xC7, 0x00, 0x4B, 0x01, 0x01},
         kNscrtv,
         0},
        {"manual gain control sends the attenuation only",
         [] { return qel_epon_onu_nscrtv_catv_gain_ctrl(kDev, kPon, kLlid, &mgc); }, 39, 22,
         cat(cat({0xC7, 0x00, 0x54, 13, 0x02}, Bytes(8, 0)), {0, 0, 0, 0x23}), kNscrtv, 0},
        {"unknown gain type sends zeros",
         [] { return qel_epon_onu_nscrtv_catv_gain_ctrl(kDev, kPon, kLlid, &odd); }, 39, 26,
         cat({0x07}, Bytes(12, 0)), kNscrtv, 0},
        {"CATV thresholds",
         [] {
             // Eight values of four bytes make a width of 32. Offset 50 is the start of the
             // seventh, so the check covers the 7 and the big-endian 0x01020304 at the very end of
             // the frame.
             static onu_catv_thresholds t{1, 2, 3, 4, 5, 6, 7, 0x01020304};
             return qel_epon_onu_nscrtv_catv_alarm_threshold_set(kDev, kPon, kLlid, &t);
         },
         58,
         50,
         {0, 0, 0, 7, 1, 2, 3, 4},
         kNscrtv,
         0},
        {"classification clear sends the action alone",
         [] { return qel_epon_onu_port_classif_set(kDev, kPon, kLlid, 0, 2, nullptr); },
         35,
         22,
         {0x37, 0x00, 0x01, 0x04, 0x01, 0x00, 0x00, 0x01, 0xC7, 0x00, 0x31, 0x01, 0x02},
         {},
         0},
        {"one taken rule of two 6-byte matches",
         [] { return qel_epon_onu_port_classif_set(kDev, kPon, kLlid, 0, 1, &one_rule); },
         57,
         30,
         {0xC7, 0x00, 0x31, 23,
          0x01, 0x01, 7,    19,
          3,    255,  2,    CLASSIF_F_SRC_IP,
          10,   0,    0,    1,
          0,    0,    1,    CLASSIF_F_PROTOCOL,
          17,   0,    0,    0,
          0,    0,    2},
         {},
         0},
        {"no rule selected",
         [] { return qel_epon_onu_port_classif_set(kDev, kPon, kLlid, 0, 1, &none); },
         36,
         30,
         {0xC7, 0x00, 0x31, 0x02, 0x01, 0x00},
         {},
         0},
        {"classification list read",
         [] { return qel_epon_onu_port_classif_get(kDev, kPon, kLlid, 1, nullptr); },
         35,
         22,
         {0x37, 0x00, 0x01, 0x04, 0x01, 0x00, 0x00, 0x02, 0xC7, 0x00, 0x31, 0x01, 0x03},
         {},
         0},
        {"speed and duplex of port 2",
         [] { return ctc_epon_onu_port_kadrel_speed_duplex_set(kDev, kPon, kLlid, 2, 2, 1); },
         28,
         22,
         {0xC7, 0x80, 0x02, 0x02, 0x00, 0x0A},
         {},
         0},
        {"speed and duplex of port 33 sends 0",
         [] { return ctc_epon_onu_port_kadrel_speed_duplex_set(kDev, kPon, kLlid, 33, 2, 1); },
         28,
         26,
         {0x00, 0x00},
         {},
         0},
    };
    for (const FrameCase &c : cases) {
        SCOPED_TRACE(c.what);
        size_t before = sent_count();
        int32_t rc = c.call();
        ASSERT_EQ(sent_count(), before + 1);
        Bytes f = last_sent();
        EXPECT_EQ(f.size(), c.len);
        // Comparing from a chosen offset lets a case show just the part that matters; the length
        // check above still fixes the size of the rest.
        EXPECT_EQ(slice(f, c.at, c.bytes.size()), c.bytes);
        Bytes oui = c.oui.empty() ? Bytes{0x11, 0x11, 0x11} : c.oui;
        EXPECT_EQ(slice(f, 18, 3), oui);
        if (c.rc >= 0) {
            EXPECT_EQ(rc, c.rc);
        }
    }
    // Rules that need more than one container's width are refused before sending.
    classif_entry big{};
    big.port_rule_mask = 0xFF;
    // Fills in each match of the eight selected rules. A rule then takes at least 2 + 3 + 18
    // bytes, and eight of them come to more than 127 even at that minimum, so the value cannot fit
    // into one container.
    for (auto &r : big.rule) {
        r.valid = 1;
        for (auto &m : r.match) m = {1, CLASSIF_F_IP_VERSION, {}, 1};
    }
    size_t n = sent_count();
    EXPECT_EQ(qel_epon_onu_port_classif_set(kDev, kPon, kLlid, 0, 1, &big), OAM_VAR_REFUSED);
    // SSID 5 has no slot among the four, and the call is refused instead of writing past them.
    onu_ssid_maxsta bad{5, 0, 1};
    EXPECT_EQ(qel_epon_onu_wifi_nscrtv_ssid_maxsta_set(kDev, kPon, kLlid, &bad), OAM_VAR_REFUSED);
    // The digit-map read sends nothing.
    EXPECT_EQ(qel_epon_onu_voip_sip_digit_map_get(kDev, kPon, kLlid, nullptr), 0);
    EXPECT_EQ(sent_count(), n);
}

// A long digit map is cut into blocks of 125 characters, each sent as a request of its own with
// the block count and its index in front. The cases sit at and around a multiple of 125, where the
// block count is easiest to get wrong.
TEST_F(OamVar, SipDigitMapGoesInBlocksUnderOneHoldOfTheRequestMutex) {
    std::vector<uint8_t> rec(ONU_DIGIT_MAP_RECORD);
    // Character i is the last digit of i, so any position in a frame tells where in the map it
    // came from, up to a multiple of ten.
    for (int i = 0; i < ONU_DIGIT_MAP_MAX; i++)
        rec[ONU_DIGIT_MAP_OFFSET + i] = (uint8_t)('0' + i % 10);
    // Changes the length inside the one shared record and returns its address, so that a call can
    // set the length and pass the record in one expression. The characters stay the same for the
    // different lengths.
    auto with_len = [&](uint32_t len) {
        memcpy(rec.data() + ONU_DIGIT_MAP_LEN_OFFSET, &len, 4);
        return rec.data();
    };
    onu = [](const Bytes &req, Bytes &ans) {
        ans = set_answer(req);
        return true;
    };
    struct Case {
        uint32_t len, blocks;
    } cases[] = {{124, 1}, {125, 1}, {250, 2}, {300, 3}};
    // The block count is the length divided by 125 and rounded up: 124 and 125 fit in one block,
    // 250 in two, and 300 needs a third.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.len);
        size_t before = sent_count();
        EXPECT_EQ(qel_epon_onu_voip_sip_digit_map(kDev, kPon, kLlid, with_len(c.len)), 0);
        ASSERT_EQ(sent_count(), before + c.blocks);
        // Held while references into sent are used. The frame count is checked before this line,
        // because sent_count() takes the same mutex. The lock ends with the loop body, before the
        // next call sends.
        std::lock_guard<std::mutex> g(mu);
        for (uint32_t b = 0; b < c.blocks; b++) {
            const Bytes &f = sent[before + b];
            // Blocks have the same size whether full or not: 22 + 4 + 2 + 125 = 153 bytes, with
            // the width byte 127 covering the two counters and the characters.
            ASSERT_EQ(f.size(), 153u);
            EXPECT_EQ(slice(f, 22, 6),
                      (Bytes{0xC9, 0x00, 0x6D, 127, (uint8_t)c.blocks, (uint8_t)b}));
            // Block b starts at character 125 * b, so block 1 begins with '5' and block 2 with
            // '0'.
            EXPECT_EQ(f[28], '0' + (125 * b) % 10);
        }
        if (c.len == 300) {
            // 300 characters leave 50 for the third block. The last of them is character 299, a
            // '9', and the remaining 75 places must be zero and not hold the characters that
            // follow in the record.
            const Bytes &last = sent[before + 2];
            EXPECT_EQ(last[28 + 49], '0' + 299 % 10);
            EXPECT_EQ(slice(last, 28 + 50, 75), Bytes(75, 0));
        }
    }
    // The second block refused: its verdict, and the third never sent.
    int block = 0;
    onu = [&](const Bytes &req, Bytes &ans) {
        // Counts the requests and refuses the second. The call has to stop there and hand back
        // 0x86, so two frames are sent and not three.
        ans = set_answer(req, ++block == 2 ? 0x86 : 0x80);
        return true;
    };
    size_t before = sent_count();
    EXPECT_EQ(qel_epon_onu_voip_sip_digit_map(kDev, kPon, kLlid, with_len(300)), 0x86);
    EXPECT_EQ(sent_count(), before + 2);
    // A map longer than its field is refused.
    EXPECT_EQ(qel_epon_onu_voip_sip_digit_map(kDev, kPon, kLlid, with_len(1001)), OAM_VAR_REFUSED);
    EXPECT_EQ(sent_count(), before + 2);
    // The mutex is free again: another request goes.
    onu = [](const Bytes &req, Bytes &ans) {
        ans = set_answer(req);
        return true;
    };
    // Would not get through if the refused or rejected map transfer had kept the request mutex.
    EXPECT_EQ(qel_epon_onu_voip_iad_op(kDev, kPon, kLlid, 1), 0);
}

// One script serves the whole test. It reads value, verdict and width by reference, so each step
// changes these variables instead of installing a new script. A verdict of 0 or more takes
// precedence and sends no value.
TEST_F(OamVar, GatewayVoipAndCatvAnswersDecode) {
    Bytes value;
    int verdict = -1, width = -1;
    onu = [&](const Bytes &req, Bytes &ans) {
        ans = verdict >= 0 ? get_answer(req, {}, verdict) : get_answer(req, value, width);
        // The answer opcode is the request's plus one: 0x01 becomes 0x02 and 0x03 becomes 0x04.
        ans[21] = (uint8_t)(req[21] + 1); // the DHCP-server reads are sets
        return true;
    };
    // CATV admin: only a reported 1 reads as 0.
    for (auto [in, out] : {std::pair<uint8_t, uint8_t>{0, 1}, {1, 0}, {2, 1}}) {
        value = {in};
        uint8_t s = 9;
        EXPECT_EQ(qel_epon_onu_nscrtv_catv_admin_get(kDev, kPon, kLlid, &s), 0);
        EXPECT_EQ(s, out) << int(in);
    }
    // System performance: little-endian; refused is 0 and leaves it.
    value = {0x34, 0x12};
    uint16_t perf = 0;
    EXPECT_EQ(ctc_epon_onu_kadrel_sys_perf_get(kDev, kPon, kLlid, &perf), 0);
    EXPECT_EQ(perf, 0x1234);
    verdict = 0x86;
    // A refused performance read returns 0 like a good one. The preset 7 shows that the caller's
    // value is what remains, so the result alone does not tell the two apart.
    perf = 7;
    EXPECT_EQ(ctc_epon_onu_kadrel_sys_perf_get(kDev, kPon, kLlid, &perf), 0);
    EXPECT_EQ(perf, 7);
    // Other reads refused: 1, record untouched.
    onu_catv_gain_ctrl g{9, 9, 9, 9};
    EXPECT_EQ(qel_epon_onu_nscrtv_catv_gain_ctrl_get(kDev, kPon, kLlid, &g), 1);
    EXPECT_EQ(g.type, 9);
    verdict = 0x87;
    onu_dhcp_server_cfg d{};
    d.state = 5;
    EXPECT_EQ(qel_epon_onu_dhcp_server_info_get(kDev, kPon, kLlid, &d), 1);
    EXPECT_EQ(d.state, 5);
    verdict = -1;

    // The SIP account field decodes to the three letters.
    value = cat(cat(Bytes(13, 0), {'a', 'b', 'c'}), Bytes(48, 0));
    voip_sip_user_cfg sip;
    memset(&sip, 'x', sizeof sip);
    EXPECT_EQ(qel_epon_onu_voip_pots_sip_user_para_get(kDev, kPon, kLlid, 0, &sip), 0);
    EXPECT_STREQ(sip.account, "abc");
    EXPECT_EQ(sip.password[0], 0);
    // Too short for the record: -1, nothing written.
    value = Bytes(63, 'a');
    memset(&sip, 'x', sizeof sip);
    EXPECT_EQ(qel_epon_onu_voip_pots_sip_user_para_get(kDev, kPon, kLlid, 0, &sip), -1);
    EXPECT_EQ(sip.account[0], 'x');

    // WAN status: mode 0 is an unknown WAN (33, not written); mode 3 fills the PPPoE error.
    onu_wan_status st{};
    strcpy(st.name, "wan1");
    value = Bytes(56, 0);
    EXPECT_EQ(qel_epon_onu_wifi_nscrtv_wan_conn_status_get(kDev, kPon, kLlid, &st), 33);
    EXPECT_EQ(st.addr_mode, 0);
    // The name takes the first 32 bytes. Then follow the mode at 32, the two-byte PPPoE error at
    // 34 and the four-byte address that ends at 39. The name bytes in the answer are zero, yet
    // st.name must stay "wan1".
    value[32] = 3, value[33] = 1, value[34] = 0x02, value[35] = 0x9A, value[39] = 7;
    EXPECT_EQ(qel_epon_onu_wifi_nscrtv_wan_conn_status_get(kDev, kPon, kLlid, &st), 0);
    EXPECT_EQ(st.addr_mode, 3);
    EXPECT_EQ(st.pppoe_error, 0x029A);
    EXPECT_EQ(st.ip, 7u);
    EXPECT_STREQ(st.name, "wan1") << "the name is the caller's";

    // WAN names: count 2 copies 65 bytes; a count beyond the frame keeps the whole names.
    auto list = std::make_unique<onu_wan_name_list>();
    memset(list.get(), 0xEE, sizeof *list);
    // One count byte and two names of 32 bytes without terminators. Name 2 has to keep its 0xEE,
    // since just the 65 bytes that arrived may be copied.
    value = cat({2}, cat(Bytes(32, 'a'), Bytes(32, 'b')));
    EXPECT_EQ(qel_epon_onu_wifi_nscrtv_wan_conn_get_all(kDev, kPon, kLlid, list.get()), 0);
    EXPECT_EQ(list->count, 2);
    EXPECT_EQ(list->name[1][31], 'b');
    EXPECT_EQ((uint8_t)list->name[2][0], 0xEE);
    // The count says 9, but 40 bytes hold one whole name and 8 bytes of another. The count stored
    // in the record is reduced to 1, so a caller that loops over it stays inside the received
    // names.
    value = cat({9}, Bytes(40, 'c'));
    EXPECT_EQ(qel_epon_onu_wifi_nscrtv_wan_conn_get_all(kDev, kPon, kLlid, list.get()), 0);
    EXPECT_EQ(list->count, 1);

    // Maximum stations: count and entries as received, at most four.
    value = {2, 1, 0x00, 0x10, 3, 0x00, 0x80};
    onu_ssid_maxsta_list ms{};
    EXPECT_EQ(qel_epon_onu_wifi_nscrtv_ssid_maxsta_get(kDev, kPon, kLlid, &ms), 0);
    EXPECT_EQ(ms.count, 2);
    EXPECT_EQ(ms.entry[1][2], 0x80);

    // SSID: the name and key come back NUL-ended; the key field is cleared first.
    value = Bytes(100, 0);
    // The SSID index is at 0, the name field runs from 3 to 34, the encryption is at 35 and the
    // key field runs from 36 to 99. Both texts are right-aligned: "home" starts at 3 + 28 and
    // "keyk" at 36 + 60.
    value[0] = 2, value[35] = 4;
    memcpy(value.data() + 3 + 28, "home", 4);
    memcpy(value.data() + 36 + 60, "keyk", 4);
    onu_wifi_ssid_cfg sc;
    memset(&sc, 'x', sizeof sc);
    sc.ssid = 2;
    EXPECT_EQ(qel_epon_onu_wifi_nscrtv_ssid_get(kDev, kPon, kLlid, &sc), 0);
    EXPECT_STREQ(sc.name, "home");
    EXPECT_STREQ(sc.key, "keyk");
    // The key member is longer than the 64 bytes that can arrive. Index 128 held 'x' before the
    // call, so a zero there shows that the clearing goes past the received part.
    EXPECT_EQ(sc.key[128], 0);
    EXPECT_EQ(sc.encryption, 4);

    // DHCP server read: addresses big-endian into host order, the lease as received.
    value = {0, 0, 1, 0, 0, 0x0E, 0x10, 0xC0, 0xA8, 1, 100, 0xC0, 0xA8, 1, 200};
    onu_dhcp_server_cfg ds{};
    ds.dns[0] = 5;
    EXPECT_EQ(qel_epon_onu_dhcp_server_info_get(kDev, kPon, kLlid, &ds), 0);
    EXPECT_EQ(ds.state, 1);
    EXPECT_EQ(ds.lease[3], 0x10);
    EXPECT_EQ(ds.start, 0xC0A80164u);
    EXPECT_EQ(ds.end, 0xC0A801C8u);
    EXPECT_EQ(ds.dns[0], 0u) << "past the answer's end";
    // The ONU's width byte need not cover the fields: they are read at their places.
    value = {0, 0, 1, 0, 0, 0x0E, 0x10, 0xC0, 0xA8, 1, 100, 0xC0, 0xA8, 1, 200};
    value.insert(value.end(), {8, 8, 8, 8, 1, 1, 1, 1, 9, 9, 9, 9});
    // The value now has 27 bytes while the width byte claims 23. The third DNS server lies at 23
    // to 26, beyond the stated width but inside the frame, and must still be read. Afterwards
    // width goes back to -1 so that later steps send true lengths.
    width = 23;
    EXPECT_EQ(qel_epon_onu_dhcp_server_info_get(kDev, kPon, kLlid, &ds), 0);
    width = -1;
    EXPECT_EQ(ds.dns[0], 0x08080808u);
    EXPECT_EQ(ds.dns[2], 0x09090909u);

    // Gain control and thresholds read whatever the type.
    value = {2, 0xFF, 0xFF, 0xFF, 0xF6, 0, 0, 0, 20, 0, 0, 0, 35};
    EXPECT_EQ(qel_epon_onu_nscrtv_catv_gain_ctrl_get(kDev, kPon, kLlid, &g), 0);
    EXPECT_EQ(g.type, 2);
    EXPECT_EQ(g.agc_upper, -10);
    EXPECT_EQ(g.mgc_atten, 35u);
    value = {0, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0, 3, 0, 0, 0, 4};
    onu_catv_info ci{};
    // Four values of four bytes fill the record's array. The member reserved is not part of the
    // answer and has to keep what the caller put there.
    ci.reserved = 0x55;
    EXPECT_EQ(qel_epon_onu_nscrtv_catv_info_get(kDev, kPon, kLlid, &ci), 0);
    EXPECT_EQ(ci.value[3], 4u);
    EXPECT_EQ(ci.reserved, 0x55);
    // The classification read does not look at the answer.
    verdict = 0x86;
    EXPECT_EQ(qel_epon_onu_port_classif_get(kDev, kPon, kLlid, 0, nullptr), 0);
}

// Checks the text printed on standard output for three outcomes: a refused set, a read whose
// exchange worked but whose answer is too short, and a set that prints both its status and its
// verdict.
TEST_F(OamVar, TraceLinesTellVerdictsAndExchangeStatus) {
    onu = [](const Bytes &req, Bytes &ans) {
        // A set with a value is longer than 26 bytes and is refused. The DHCP address read also
        // has opcode 0x03 but stops at 25 bytes, so it falls to the other branch and gets a value
        // of one byte.
        ans = req[21] == 0x03 && req.size() > 26 ? set_answer(req, 0x86) : get_answer(req, {1});
        ans[21] = (uint8_t)(req[21] + 1);
        return true;
    };
    testing::internal::CaptureStdout();
    EXPECT_EQ(qel_epon_onu_voip_iad_op(kDev, kPon, kLlid, 1), 0x86);
    onu_dhcp_lan_cfg lan{};
    // The answer arrives, so the exchange itself succeeds and the trace shows "rc = 0, ar = 1".
    // The -1 comes from decoding, as one byte cannot hold an address and a mask.
    EXPECT_EQ(qel_epon_onu_dhcp_server_lan_info_get(kDev, kPon, kLlid, &lan), -1) << "1 byte";
    onu_catv_gain_ctrl g{2, 0, 0, 1};
    EXPECT_EQ(qel_epon_onu_nscrtv_catv_gain_ctrl(kDev, kPon, kLlid, &g), 0x86);
    // A null configuration is turned down with -1.
    EXPECT_EQ(qel_epon_onu_voip_fax_modem(kDev, kPon, kLlid, nullptr), -1);
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("[qel_epon_onu_voip_iad_op:"), std::string::npos) << out;
    EXPECT_NE(out.find("]rc = 0x86\r\n"), std::string::npos) << out;
    EXPECT_NE(out.find("[qel_epon_onu_dhcp_server_lan_info_get:"), std::string::npos) << out;
    EXPECT_NE(out.find("]rc = 0, ar = 1\r\n"), std::string::npos) << out;
    // The gain set prints both, the status first.
    size_t gs = out.find("[qel_epon_onu_nscrtv_catv_gain_ctrl:");
    ASSERT_NE(gs, std::string::npos) << out;
    // Both searches start at the gain control line, because the earlier calls printed similar
    // text. Comparing the two positions is what checks the order.
    size_t status = out.find("ar = 1", gs), verdict = out.find("rc = 0x86", gs);
    EXPECT_NE(verdict, std::string::npos) << out;
    EXPECT_LT(status, verdict) << out;
}

// Every builder of the VoIP, gateway and CATV variables, with their secrets set, through an ONU
// that keeps what was set and answers reads with it, the frame dumps on: no secret in the log.
TEST_F(OamVar, SecretsNeverReachTheLogWithTheFrameDumpsOn) {
    // Keyed by the six bytes of OUI, branch and leaf, so variables of different OUIs with the same
    // leaf stay apart. The ONU's memory is touched just by the script.
    std::map<Bytes, Bytes> store;
    onu = [&](const Bytes &req, Bytes &ans) {
        size_t v = 22 + instance_of(req).size();
        Bytes key = cat(slice(req, 18, 3), slice(req, v, 3));
        // A DHCP server read is a set without anything after the leaf. Storing it would read a
        // width byte that is not there, so it is answered like a get.
        bool dhcp_read = req[21] == 0x03 && req.size() == v + 3;
        if (req[21] == 0x03 && !dhcp_read) {
            // Keeps the value without its header. If the stated width reaches past the frame,
            // slice gives an empty vector and the variable is kept as empty.
            store[key] = slice(req, v + 4, req[v + 3] & 0x7F);
            ans = set_answer(req);
        } else {
            auto it = store.find(key);
            // Reading a variable that was not set before is refused with 0x86, so such reads still
            // run and still log their frames.
            ans = it == store.end() ? get_answer(req, {}, 0x86) : get_answer(req, it->second);
            ans[21] = (uint8_t)(req[21] + 1);
        }
        return true;
    };
    const uint32_t d = kDev, p = kPon, l = kLlid;
    // Each secret is a run of one letter that the other kinds of secret do not use, so a hit in
    // the log names its source. The user names and the SSID name are runs of 'U' and are expected
    // to be visible.
    voip_sip_user_cfg sip{"acct", "UUUUUUUU", "QQQQQQQQQQQQQQQ"};
    voip_global_cfg glob{};
    glob.ip_mode = 2;
    strcpy(glob.pppoe_user, "UUUUUUUU");
    strcpy(glob.pppoe_password, "RRRRRRRRRRRR");
    onu_wan_conn_cfg wan{};
    strcpy(wan.name, "internet");
    wan.addr_mode = 3;
    strcpy(wan.pppoe_user, "UUUUUUUU");
    strcpy(wan.pppoe_password, "VVVVVVVVVVVV");
    onu_gw_upgrade up{};
    strcpy(up.file_name, "image.bin");
    strcpy(up.ftp_user, "UUUUUUUU");
    strcpy(up.ftp_password, "XXXXXXXXXXXX");
    onu_wifi_ssid_cfg ssid{};
    ssid.ssid = 1;
    strcpy(ssid.name, "UUUUUUUU");
    memset(ssid.key, 'Z', 70);
    onu_snmp_cfg snmp{};
    strcpy(snmp.read_community, "KKKKKKKK");
    strcpy(snmp.write_community, "KKKKKKKK");

    // Turns on the packet dumps, which go to standard error. The capture has to start before the
    // first builder runs and covers the whole sequence.
    pon_debug = PON_DEBUG_OAM_PACKET;
    testing::internal::CaptureStderr();
    EXPECT_EQ(qel_epon_onu_voip_pots_sip_user_para(d, p, l, 0, &sip), 0);
    EXPECT_EQ(qel_epon_onu_voip_pots_h248_user_tid_set(d, p, l, 0, "YYYYYYYYYY"), 0);
    EXPECT_EQ(qel_epon_onu_voip_global_para(d, p, l, &glob), 0);
    EXPECT_EQ(qel_epon_onu_wifi_nscrtv_wan_conn_config(d, p, l, &wan), 0);
    EXPECT_EQ(qel_epon_onu_wifi_nscrtv_wan_upgrade(d, p, l, &up), 0);
    EXPECT_EQ(qel_epon_onu_wifi_nscrtv_ssid_config(d, p, l, &ssid), 0);
    EXPECT_EQ(qel_epon_onu_ctc_snmp_config(d, p, l, &snmp), 0);
    // Every read and every other builder, the reads answered with what was set.
    voip_sip_user_cfg sip2{};
    EXPECT_EQ(qel_epon_onu_voip_pots_sip_user_para_get(d, p, l, 0, &sip2), 0);
    // The masking must affect the log and not the data: the secret went out to the ONU, came back
    // and is compared with the original.
    EXPECT_STREQ(sip2.password, sip.password) << "the secret passes through";
    char tid[32];
    EXPECT_EQ(qel_epon_onu_voip_pots_h248_user_tid_get(d, p, l, 0, tid), 0);
    voip_global_cfg glob2{};
    EXPECT_EQ(qel_epon_onu_voip_global_para_get(d, p, l, &glob2), 0);
    EXPECT_STREQ(glob2.pppoe_password, glob.pppoe_password);
    onu_wan_conn_cfg wan2{};
    strcpy(wan2.name, "internet");
    EXPECT_EQ(qel_epon_onu_wifi_nscrtv_wan_conn_get(d, p, l, &wan2), 0);
    EXPECT_STREQ(wan2.pppoe_password, wan.pppoe_password);
    onu_wifi_ssid_cfg ssid2{};
    ssid2.ssid = 1;
    EXPECT_EQ(qel_epon_onu_wifi_nscrtv_ssid_get(d, p, l, &ssid2), 0);
    // 70 characters were set and 64 come back, the size of the key field on the wire.
    EXPECT_EQ(std::string(ssid2.key), std::string(64, 'Z'));
    onu_snmp_cfg snmp2{};
    EXPECT_EQ(ctc_epon_onu_snmp_config_get(d, p, l, &snmp2), 0);
    {
        // From here on the return values do not matter. The calls are made so that their requests,
        // answers and trace lines end up in the captured log, and several of the reads are refused
        // because nothing was stored for them.
        uint8_t u8v;
        onu_pots_status ps;
        onu_rtp_tid_info rti;
        voip_h248_cfg h{};
        voip_sip_cfg s{};
        voip_rtp_tid_cfg rt{};
        voip_fax_modem_cfg fm{};
        onu_iad_info iad;
        onu_dhcp_server_cfg ds{0x7F, 1, {}, 1, 2, {3, 4, 5}};
        onu_dhcp_lan_cfg dl{1, 2};
        onu_wan_mtu mtu{};
        strcpy(mtu.name, "internet");
        auto names = std::make_unique<onu_wan_name_list>();
        onu_wifi_info wi{};
        onu_wan_status ws{};
        onu_ssid_maxsta msta{1, 0, 8};
        onu_ssid_maxsta_list msl;
        onu_catv_gain_ctrl gc{1, 1, 2, 3};
        onu_catv_thresholds th{};
        onu_catv_info ci;
        // Mask 0x05 selects rules 0 and 2, so both lengths of match value pass through the dump.
        classif_entry ce = classif_fixture(0x05);
        std::vector<uint8_t> map(ONU_DIGIT_MAP_RECORD);
        uint32_t len = 10;
        memcpy(map.data() + ONU_DIGIT_MAP_LEN_OFFSET, &len, 4);
        uint16_t perf;
        qel_epon_onu_voip_pots_admin(d, p, l, 0, 1);
        qel_epon_onu_voip_pots_admin_get(d, p, l, 0, &u8v);
        qel_epon_onu_voip_pots_status_get(d, p, l, 0, &ps);
        qel_epon_onu_voip_h248_rip_tid_config(d, p, l, &rt);
        qel_epon_onu_voip_h248_rtp_tid_info_get(d, p, l, &rti);
        qel_epon_onu_voip_h248_para_config(d, p, l, &h);
        qel_epon_onu_voip_h248_para_get(d, p, l, &h);
        qel_epon_onu_voip_sip_para_config(d, p, l, &s);
        qel_epon_onu_voip_sip_para_get(d, p, l, &s);
        qel_epon_onu_voip_sip_digit_map(d, p, l, map.data());
        qel_epon_onu_voip_sip_digit_map_get(d, p, l, nullptr);
        qel_epon_onu_voip_iad_info_get(d, p, l, &iad);
        qel_epon_onu_voip_iad_op(d, p, l, 1);
        qel_epon_onu_voip_h248_iad_op_get(d, p, l, &u8v);
        qel_epon_onu_voip_fax_modem(d, p, l, &fm);
        qel_epon_onu_voip_fax_modem_get(d, p, l, &fm);
        qel_epon_onu_dhcp_server_info_set(d, p, l, &ds);
        qel_epon_onu_dhcp_server_info_get(d, p, l, &ds);
        qel_epon_onu_dhcp_server_lan_info_set(d, p, l, &dl);
        qel_epon_onu_dhcp_server_lan_info_get(d, p, l, &dl);
        qel_epon_onu_wifi_nscrtv_wan_mtu_config(d, p, l, &mtu);
        qel_epon_onu_wifi_nscrtv_wan_mtu_get(d, p, l, &mtu);
        qel_epon_onu_wifi_nscrtv_wan_conn_get_all(d, p, l, names.get());
        qel_epon_onu_wifi_nscrtv_wan_conn_status_get(d, p, l, &ws);
        qel_epon_onu_wifi_nscrtv_wan_del_by_name(d, p, l, mtu.name);
        qel_epon_onu_wifi_nscrtv_wan_clear_all(d, p, l);
        qel_epon_onu_wifi_nscrtv_cfg_restore(d, p, l);
        qel_epon_onu_wifi_nscrtv_admin(d, p, l, 1);
        qel_epon_onu_wifi_nscrtv_admin_get(d, p, l, &wi);
        qel_epon_onu_wifi_nscrtv_ver_get(d, p, l, &wi);
        qel_epon_onu_wifi_nscrtv_para_set(d, p, l, &wi);
        qel_epon_onu_wifi_nscrtv_para_get(d, p, l, &wi);
        qel_epon_onu_wifi_nscrtv_ssid_maxsta_set(d, p, l, &msta);
        qel_epon_onu_wifi_nscrtv_ssid_maxsta_get(d, p, l, &msl);
        qel_epon_onu_nscrtv_catv_admin(d, p, l, 1);
        qel_epon_onu_nscrtv_catv_admin_get(d, p, l, &u8v);
        qel_epon_onu_nscrtv_catv_info_get(d, p, l, &ci);
        qel_epon_onu_nscrtv_catv_gain_ctrl(d, p, l, &gc);
        qel_epon_onu_nscrtv_catv_gain_ctrl_get(d, p, l, &gc);
        qel_epon_onu_nscrtv_catv_alarm_threshold_set(d, p, l, &th);
        qel_epon_onu_nscrtv_catv_alarm_threshold_get(d, p, l, &th);
        qel_epon_onu_port_classif_set(d, p, l, 0, 2, nullptr);
        qel_epon_onu_port_classif_set(d, p, l, 0, 1, &ce);
        qel_epon_onu_port_classif_get(d, p, l, 0, nullptr);
        ctc_epon_onu_port_kadrel_speed_duplex_set(d, p, l, 1, 1, 1);
        ctc_epon_onu_kadrel_sys_perf_get(d, p, l, &perf);
    }
    std::string log = testing::internal::GetCapturedStderr();
    // Switched off again before the checks, so the tests that follow run without dumps.
    pon_debug = 0;
    // One space between dump bytes, so that a run of a secret's bytes shows on any line.
    std::string flat;
    for (char ch : log)
        if (!(ch == ' ' && !flat.empty() && flat.back() == ' ')) flat += ch;
    // These three checks come first for a reason: with the dumps missing or in another format, the
    // search for secrets below would succeed without proving anything. They confirm that both
    // directions were logged and that a run of 'U', 55 55 55, is found in the form searched for.
    EXPECT_NE(log.find("[ OLT ==> ONU ]"), std::string::npos);
    EXPECT_NE(log.find("[ OLT <== ONU ]"), std::string::npos);
    EXPECT_NE(flat.find("55 55 55"), std::string::npos) << "the user names are dumped";
    // The letters are those of the SIP password, the H.248 user name, the two PPPoE passwords, the
    // FTP password, the Wi-Fi key and the SNMP communities. A new secret needs its own letter both
    // above and here.
    for (char secret : {'Q', 'Y', 'R', 'V', 'X', 'Z', 'K'}) {
        char hex[16];
        // Three equal bytes in the dump's form, for example "51 51 51" for 'Q'. The check after it
        // looks for four plain letters in a row, which catches a secret printed as text.
        snprintf(hex, sizeof hex, "%02x %02x %02x", secret, secret, secret);
        EXPECT_EQ(flat.find(hex), std::string::npos) << secret << " dumped";
        EXPECT_EQ(log.find(std::string(4, secret)), std::string::npos) << secret << " logged";
    }
}

// The variable lists, typed from the lists themselves (not from the table): builder, branch,
// leaf, width byte of the request (0 none, 0xFF varies), OUI, instance, transmissions.
struct Listed {
    // The key by which the row finds its descriptor, so the order of the rows need not follow the
    // table in the library.
    const char *builder;
    uint8_t branch;
    uint16_t leaf;
    uint8_t width;
    oam_oui_kind oui;
    oam_inst_kind inst;
    // The most transmissions for one request: how often the frame is sent when no answer comes.
    uint8_t tx;
};
// Written independently of the library's table, so a wrong number has to be made twice to go
// unnoticed. Rows with branch, leaf and width 0, such as the bulk alarm and DBA calls, describe
// requests that are not built from a single variable container. A new descriptor needs a row here.
const Listed kListed[] = {
    {"qel_epon_onu_laser_control_set_v3", 0xC7, 0x00A1, 12, OUI_CTC, INST_NONE, 3},
    {"qel_epon_onu_laser_control_set", 0xC7, 0x00A1, 14, OUI_CTC, INST_NONE, 3},
    {"qel_epon_onu_eth_mc_tagstrip", 0xC7, 0x0042, 0xFF, OUI_CTC, INST_PORT, 3},
    {"qel_epon_onu_disable_loop_detect", 0xC7, 0x0018, 4, OUI_CTC, INST_PORT, 3},
    {"qel_epon_onu_loop_detect", 0xC7, 0x0017, 4, OUI_CTC, INST_PORT, 3},
    {"qel_epon_onu_eth_ds_policing", 0xC7, 0x0016, 0xFF, OUI_CTC, INST_PORT, 3},
    {"qel_epon_onu_eth_up_policing", 0xC7, 0x0013, 0xFF, OUI_CTC, INST_PORT, 3},
    {"qel_epon_onu_eth_nscrtv_learned_mac_clear", 0xC7, 0x2002, 2, OUI_NSCRTV, INST_NONE, 1},
    {"qel_epon_onu_eth_storm_ctrl_config", 0xC7, 0x0013, 5, OUI_GAX, INST_PORT, 1},
    {"qel_epon_onu_nscrtv_eth_max_mac_count", 0xC7, 0x2003, 2, OUI_NSCRTV, INST_NONE, 1},
    {"qel_epon_onu_eth_max_mac_count", 0xC7, 0x001C, 1, OUI_CTC, INST_PORT, 3},
    {"qel_epon_onu_eth_speed_duplex", 0xC7, 0x0104, 1, OUI_GAX, INST_PORT, 1},
    {"qel_epon_onu_eth_neg_restart_set", 0x09, 0x000B, 0, OUI_CTC, INST_PORT, 3},
    {"qel_epon_onu_eth_neg_admin", 0x09, 0x000C, 4, OUI_CTC, INST_PORT, 3},
    {"qel_epon_onu_eth_op_state_config", 0x09, 0x0005, 4, OUI_CTC, INST_PORT, 3},
    {"qel_epon_onu_eth_maxgrp_set", 0xC7, 0x0045, 1, OUI_CTC, INST_PORT, 3},
    {"qel_epon_onu_eth_flow_ctrl", 0xC7, 0x0012, 1, OUI_CTC, INST_PORT, 3},
    {"qel_epon_onu_catv_admin", 0xC7, 0x0101, 1, OUI_GAX, INST_NONE, 1},
    {"qel_epon_onu_ctc_fec", 0x07, 0x013A, 4, OUI_CTC, INST_NONE, 3},
    {"qel_epon_onu_port_isolate", 0xC7, 0x0102, 1, OUI_GAX, INST_NONE, 1},
    {"qel_epon_onu_nscrtv_port_isolate", 0xC7, 0x2001, 1, OUI_NSCRTV, INST_NONE, 1},
    {"qel_epon_onu_ctc_mc_fast_leave", 0xC9, 0x0048, 4, OUI_CTC, INST_NONE, 3},
    {"qel_epon_onu_ctc_mc_mode", 0xC7, 0x0043, 1, OUI_CTC, INST_NONE, 3},
    {"qel_epon_onu_ctc_snmp_config", 0xC7, 0x000A, 105, OUI_CTC, INST_NONE, 1},
    {"qel_epon_onu_ctc_mac_aging", 0xC7, 0x00A4, 4, OUI_CTC, INST_NONE, 3},
    {"qel_epon_onu_ctc_ipconfig", 0xC7, 0x0009, 17, OUI_CTC, INST_NONE, 3},
    {"qel_epon_onu_ctc_reset", 0xC9, 0x0001, 0, OUI_CTC, INST_NONE, 3},
    // alarm containers: admin state and threshold, get (with the id) and set
    {"qel_epon_onu_port_alarm_config_get_v21_all", 0xC7, 0x0081, 2, OUI_CTC, INST_PORT_OR_PON, 3},
    {"qel_epon_onu_ctc_alarm_config", 0xC7, 0x0081, 6, OUI_CTC, INST_PORT_OR_PON, 3},
    {"qel_epon_onu_port_alarm_threshold_get_v21_all", 0xC7, 0x0082, 2, OUI_CTC, INST_PORT_OR_PON,
     3},
    {"qel_epon_onu_alarm_threshold_set", 0xC7, 0x0082, 10, OUI_CTC, INST_PORT_OR_PON, 3},
    {"qel_epon_onu_port_alarm_config_get_v3_all", 0, 0, 0, OUI_CTC, INST_NONE, 3},
    {"qel_epon_onu_ctc_alarm_config_v3", 0, 0, 0, OUI_CTC, INST_NONE, 3},
    {"qel_epon_onu_port_alarm_threshold_get_v3_all", 0, 0, 0, OUI_CTC, INST_NONE, 3},
    {"qel_epon_onu_ctc_alarm_threshold_set_v3", 0, 0, 0, OUI_CTC, INST_NONE, 3},
    // status and statistics
    {"qel_epon_onu_port_mac_table_get_by_normal", 0xC7, 0x0103, 0, OUI_GAX, INST_PORT, 1},
    {"qel_epon_onu_port_mac_table_get_by_boda", 0xC7, 0x0001, 15, OUI_BODA, INST_NONE, 1},
    {"qel_epon_onu_port_mac_table_get_by_peluna", 0xC7, 0x000C, 0, OUI_CTC, INST_PORT, 1},
    {"qel_epon_onu_catv_admin_get", 0xC7, 0x0101, 0, OUI_GAX, INST_NONE, 1},
    {"qel_epon_onu_mc_ctrl_get", 0xC7, 0x0044, 1, OUI_CTC, INST_NONE, 3},
    {"ctc_epon_onu_snmp_config_get", 0xC7, 0x000A, 0, OUI_CTC, INST_NONE, 3},
    {"ctc_epon_onu_ipconfig_get", 0xC7, 0x0009, 0, OUI_CTC, INST_NONE, 3},
    {"ctc_epon_onu_mc_mode_get", 0xC7, 0x0043, 0, OUI_CTC, INST_NONE, 3},
    {"ctc_epon_onu_opm_diag_get", 0xC7, 0x0005, 0, OUI_CTC, INST_NONE, 3},
    {"qel_epon_onu_ctc_pm_status_get", 0xC7, 0x00B1, 0, OUI_CTC, INST_PORT_OR_PON, 3},
    {"qel_epon_onu_ctc_pm_period_set", 0xC7, 0x00B1, 6, OUI_CTC, INST_PORT_OR_PON, 3},
    {"qel_epon_onu_ctc_pm_data_get", 0xC7, 0x00B2, 0, OUI_CTC, INST_PORT_OR_PON, 3},
    {"qel_epon_onu_ctc_pm_reset", 0xC7, 0x00B2, 0x80, OUI_CTC, INST_PORT_OR_PON, 3},
    {"qel_epon_onu_phy_info_ctc_get", 0x07, 0x0025, 0, OUI_CTC, INST_PORT, 3},
    {"qel_epon_onu_port_info_ctc_get", 0xC7, 0x0011, 0, OUI_CTC, INST_PORT, 3},
    {"qel_epon_onu_mc_ctrl_set", 0xC7, 0x0044, 0xFF, OUI_CTC, INST_NONE, 3},
    // port VLAN, SLA and DBA
    {"qel_epon_onu_port_vlan_ctc_get", 0xC7, 0x0021, 0, OUI_CTC, INST_PORT, 3},
    {"qel_epon_onu_port_vlan_set", 0xC7, 0x0021, 0xFF, OUI_CTC, INST_PORT, 3},
    {"qel_epon_onu_port_mc_vlan_set", 0xC7, 0x0041, 0xFF, OUI_CTC, INST_PORT, 3},
    {"qel_epon_onu_ctc_sla_set", 0xC7, 0x0006, 0xFF, OUI_CTC, INST_NONE, 3},
    {"qel_epon_onu_ctc_dba_get", 0, 0, 0, OUI_CTC, INST_NONE, 3},
    {"qel_epon_onu_ctc_dba_set", 0, 0, 0, OUI_CTC, INST_NONE, 3},
    // VoIP (CTC, the POTS ones behind a VoIP port instance) and the DHCP server
    {"qel_epon_onu_voip_pots_h248_user_tid_get", 0xC7, 0x0064, 0, OUI_CTC, INST_POTS, 3},
    {"qel_epon_onu_voip_pots_h248_user_tid_set", 0xC7, 0x0064, 32, OUI_CTC, INST_POTS, 3},
    {"qel_epon_onu_voip_pots_sip_user_para_get", 0xC7, 0x0068, 0, OUI_CTC, INST_POTS, 3},
    {"qel_epon_onu_voip_pots_sip_user_para", 0xC7, 0x0068, 64, OUI_CTC, INST_POTS, 3},
    {"qel_epon_onu_voip_pots_admin_get", 0xC7, 0x0014, 0, OUI_CTC, INST_POTS, 3},
    {"qel_epon_onu_voip_pots_admin", 0xC7, 0x0014, 1, OUI_CTC, INST_POTS, 3},
    {"qel_epon_onu_voip_pots_status_get", 0xC7, 0x006B, 0, OUI_CTC, INST_POTS, 3},
    {"qel_epon_onu_voip_h248_rip_tid_config", 0xC7, 0x0065, 27, OUI_CTC, INST_NONE, 3},
    {"qel_epon_onu_voip_h248_rtp_tid_info_get", 0xC7, 0x0066, 0, OUI_CTC, INST_NONE, 3},
    {"qel_epon_onu_voip_h248_para_get", 0xC7, 0x0063, 0, OUI_CTC, INST_NONE, 3},
    {"qel_epon_onu_voip_h248_para_config", 0xC7, 0x0063, 84, OUI_CTC, INST_NONE, 3},
    {"qel_epon_onu_voip_sip_para_get", 0xC7, 0x0067, 0, OUI_CTC, INST_NONE, 3},
    {"qel_epon_onu_voip_sip_para_config", 0xC7, 0x0067, 45, OUI_CTC, INST_NONE, 3},
    {"qel_epon_onu_voip_sip_digit_map", 0xC9, 0x006D, 127, OUI_CTC, INST_NONE, 3},
    {"qel_epon_onu_voip_iad_info_get", 0xC7, 0x0061, 0, OUI_CTC, INST_NONE, 3},
    {"qel_epon_onu_voip_iad_op", 0xC9, 0x006C, 4, OUI_CTC, INST_NONE, 3},
    {"qel_epon_onu_voip_h248_iad_op_get", 0xC7, 0x006A, 0, OUI_CTC, INST_NONE, 3},
    {"qel_epon_onu_voip_global_para_get", 0xC7, 0x0062, 0, OUI_CTC, INST_NONE, 3},
    {"qel_epon_onu_voip_global_para", 0xC7, 0x0062, 84, OUI_CTC, INST_NONE, 3},
    {"qel_epon_onu_voip_fax_modem_get", 0xC7, 0x0069, 0, OUI_CTC, INST_NONE, 3},
    {"qel_epon_onu_voip_fax_modem", 0xC7, 0x0069, 2, OUI_CTC, INST_NONE, 3},
    {"qel_epon_onu_dhcp_server_info_set", 0xC7, 0x0A02, 0xFF, OUI_GAX_2, INST_NONE, 3},
    {"qel_epon_onu_dhcp_server_info_get", 0xC7, 0x0A02, 0, OUI_GAX_2, INST_NONE, 3},
    {"qel_epon_onu_dhcp_server_lan_info_set", 0xC7, 0x0A01, 8, OUI_GAX_2, INST_NONE, 3},
    {"qel_epon_onu_dhcp_server_lan_info_get", 0xC7, 0x0A01, 0, OUI_GAX_2, INST_NONE, 3},
    // home gateway (NSCRTV)
    {"qel_epon_onu_wifi_nscrtv_wan_conn_config", 0xC7, 0x1001, 110, OUI_NSCRTV, INST_NONE, 1},
    {"qel_epon_onu_wifi_nscrtv_wan_conn_get", 0xC7, 0x1001, 32, OUI_NSCRTV, INST_NONE, 3},
    {"qel_epon_onu_wifi_nscrtv_wan_mtu_config", 0xC7, 0x1002, 34, OUI_NSCRTV, INST_NONE, 3},
    {"qel_epon_onu_wifi_nscrtv_wan_mtu_get", 0xC7, 0x1002, 32, OUI_NSCRTV, INST_NONE, 1},
    {"qel_epon_onu_wifi_nscrtv_wan_conn_get_all", 0xC7, 0x1003, 0, OUI_NSCRTV, INST_NONE, 3},
    {"qel_epon_onu_wifi_nscrtv_cfg_restore", 0xC7, 0x1004, 0, OUI_NSCRTV, INST_NONE, 1},
    {"qel_epon_onu_wifi_nscrtv_wan_del_by_name", 0xC7, 0x1005, 32, OUI_NSCRTV, INST_NONE, 1},
    {"qel_epon_onu_wifi_nscrtv_wan_upgrade", 0xC7, 0x1006, 90, OUI_NSCRTV, INST_NONE, 3},
    {"qel_epon_onu_wifi_nscrtv_wan_clear_all", 0xC7, 0x1008, 0, OUI_NSCRTV, INST_NONE, 1},
    {"qel_epon_onu_wifi_nscrtv_admin", 0xC7, 0x1009, 1, OUI_NSCRTV, INST_NONE, 1},
    {"qel_epon_onu_wifi_nscrtv_admin_get", 0xC7, 0x1009, 0, OUI_NSCRTV, INST_NONE, 3},
    {"qel_epon_onu_wifi_nscrtv_wan_conn_status_get", 0xC7, 0x100A, 32, OUI_NSCRTV, INST_NONE, 1},
    {"qel_epon_onu_wifi_nscrtv_ssid_maxsta_set", 0xC7, 0x100B, 13, OUI_NSCRTV, INST_NONE, 3},
    {"qel_epon_onu_wifi_nscrtv_ssid_maxsta_get", 0xC7, 0x100B, 0, OUI_NSCRTV, INST_NONE, 3},
    {"qel_epon_onu_wifi_nscrtv_ssid_config", 0xC7, 0x100C, 100, OUI_NSCRTV, INST_NONE, 3},
    {"qel_epon_onu_wifi_nscrtv_ssid_get", 0xC7, 0x100C, 1, OUI_NSCRTV, INST_NONE, 3},
    {"qel_epon_onu_wifi_nscrtv_ver_get", 0xC7, 0x100D, 0, OUI_NSCRTV, INST_NONE, 3},
    {"qel_epon_onu_wifi_nscrtv_para_get", 0xC7, 0x100E, 0, OUI_NSCRTV, INST_NONE, 3},
    {"qel_epon_onu_wifi_nscrtv_para_set", 0xC7, 0x100E, 4, OUI_NSCRTV, INST_NONE, 1},
    // CATV receiver (NSCRTV), classification, customer variant 1
    {"qel_epon_onu_nscrtv_catv_admin", 0xC7, 0x004B, 1, OUI_NSCRTV, INST_NONE, 1},
    {"qel_epon_onu_nscrtv_catv_admin_get", 0xC7, 0x004B, 0, OUI_NSCRTV, INST_NONE, 1},
    {"qel_epon_onu_nscrtv_catv_info_get", 0xC7, 0x004C, 0, OUI_NSCRTV, INST_NONE, 1},
    {"qel_epon_onu_nscrtv_catv_gain_ctrl", 0xC7, 0x0054, 13, OUI_NSCRTV, INST_NONE, 1},
    {"qel_epon_onu_nscrtv_catv_gain_ctrl_get", 0xC7, 0x0054, 0, OUI_NSCRTV, INST_NONE, 1},
    {"qel_epon_onu_nscrtv_catv_alarm_threshold_set", 0xC7, 0x0055, 32, OUI_NSCRTV, INST_NONE, 1},
    {"qel_epon_onu_nscrtv_catv_alarm_threshold_get", 0xC7, 0x0055, 0, OUI_NSCRTV, INST_NONE, 1},
    {"qel_epon_onu_port_classif_set", 0xC7, 0x0031, 0xFF, OUI_CTC, INST_PORT, 3},
    {"qel_epon_onu_port_classif_get", 0xC7, 0x0031, 1, OUI_CTC, INST_PORT, 3},
    {"ctc_epon_onu_port_kadrel_speed_duplex_set", 0xC7, 0x8002, 2, OUI_CTC, INST_NONE, 3},
    {"ctc_epon_onu_kadrel_sys_perf_get", 0xC7, 0x8001, 0, OUI_CTC, INST_NONE, 1},
};

// Compares in both directions: each typed row must be found in the table with equal values, and
// the counts at the end show that the table holds nothing beyond the rows.
TEST(OamVarTable, DescriptorsMatchTheVariableListsTypedByHand) {
    for (const Listed &l : kListed) {
        SCOPED_TRACE(l.builder);
        const oam_var_desc *d = oam_var_find(l.builder);
        // Fatal, because the checks after it use the pointer. The trace line names the builder
        // that was not found.
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->branch, l.branch);
        EXPECT_EQ(d->leaf, l.leaf);
        EXPECT_EQ(d->width, l.width);
        EXPECT_EQ(d->oui, l.oui);
        EXPECT_EQ(d->inst, l.inst);
        EXPECT_EQ(d->max_tx, l.tx);
    }
    // The two performance-data leaves and resets, which one builder each serves by a flag.
    EXPECT_EQ(oam_var_table[VAR_PM_CURRENT_GET].leaf, 0x00B2);
    // Current and history data share a builder name, so the lookup by name above cannot cover
    // both. The four entries are therefore checked through their own indexes, current on 0x00B2
    // and history on 0x00B3.
    EXPECT_EQ(oam_var_table[VAR_PM_HISTORY_GET].leaf, 0x00B3);
    EXPECT_EQ(oam_var_table[VAR_PM_CURRENT_RESET].leaf, 0x00B2);
    EXPECT_EQ(oam_var_table[VAR_PM_HISTORY_RESET].leaf, 0x00B3);
    // Every descriptor is one of the listed ones.
    size_t named = 0;
    // An entry of the table that was never filled in would have no builder name, so equality with
    // VAR_COUNT means there are no gaps.
    for (const oam_var_desc &d : oam_var_table)
        if (d.builder) named++;
    EXPECT_EQ(named, (size_t)VAR_COUNT);
    // The rows name one descriptor each, and the two history variables have no row of their own,
    // hence the 2. Adding a descriptor without a row makes this fail.
    EXPECT_EQ(sizeof kListed / sizeof kListed[0] + 2, (size_t)VAR_COUNT) << "the two extra leaves";
}

} // namespace
