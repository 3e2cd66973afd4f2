// The OAM stack against a recording stand-in of the send hook, with answers fed to the receive
// hook from the test thread while the requester waits on its own thread.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <future>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "oam/olt_oam.h"
#include "oam/olt_oam_internal.h"

namespace {

using Bytes = std::vector<uint8_t>;

struct Sent {
    uint16_t chip;
    uint32_t pon, llid;
    Bytes frame;
    bool queue_lock_free; // looked at only while lock_look is set
};
struct Alarm {
    uint32_t port, onu, id, clear, sub, value;
};

// Guards sent and alarms, which the hooks fill from the stack's threads while the test thread
// reads them. The settings below are atomics instead, so a test can change them while a request is
// waiting.
std::mutex mu;
std::condition_variable cv;
std::vector<Sent> sent;
std::vector<Alarm> alarms;
std::atomic<uint8_t> llid_status{2};
std::atomic<uint8_t> ctc_ver{0x30};
std::atomic<bool> remote_ok{true};
std::atomic<bool> onu_known{true};
std::atomic<int32_t> send_rc{0}; // what the send hook answers
// The send hook asks another thread whether the transmit-queue lock is free while it sends.
std::atomic<bool> lock_look{false};
const uint8_t kRemote[16] = {0x01, 0x10, 0x01, 0, 0, 0, 0x0F, 0x05, 0xEE, 0xAA, 0xBB, 0xCC};
const uint8_t kPonMac[6] = {0x00, 0x11, 0x22, 0x33, 0x44, 0x55};

} // namespace

extern "C" {
// Copies the frame, so the record stays valid after the caller reuses its message. The lock is
// tried from a second thread because the sending thread may hold it itself, and get() waits until
// that thread has released it again. All this happens before mu is taken, so the record's lock is
// not held during the look.
int32_t __wrap_qel_olt_app_oam_send(uint16_t chip, const uint8_t *msg) {
    auto *m = reinterpret_cast<const oam_send_msg *>(msg);
    bool lock_free = lock_look && std::async(std::launch::async, [] {
                                      if (!olt_oam.tx_lock.try_lock()) return false;
                                      olt_oam.tx_lock.unlock();
                                      return true;
                                  }).get();
    std::lock_guard<std::mutex> g(mu);
    sent.push_back({chip, m->pon, m->llid, Bytes(m->frame, m->frame + m->len), lock_free});
    cv.notify_all();
    return send_rc;
}
uint32_t __wrap_qel_pon_drv_onu_db_llid_info_tbl_get_status(uint8_t, uint8_t, uint8_t,
                                                            uint8_t *status) {
    *status = llid_status;
    return 0;
}
uint32_t __wrap_qel_pon_drv_onu_db_llid_info_tbl_check_ctc_ver(uint8_t, uint8_t, uint8_t) {
    return ctc_ver;
}
// On failure the buffer stays untouched and only the non-zero code tells the caller; version
// negotiation turns that into -3.
uint32_t __wrap_qel_pon_drv_onu_db_llid_info_tbl_get_remote_info(uint8_t, uint8_t, uint8_t,
                                                                 uint8_t *info) {
    if (!remote_ok) return 16;
    memcpy(info, kRemote, 16);
    return 0;
}
// The ONU id equals the LLID here, which is why the alarm tests expect kLlid as the ONU. Clearing
// onu_known makes the lookup fail, and then no alarm can be attributed.
uint32_t __wrap_qel_pon_drv_onu_db_onu_auth_info_tbl_get_onu_id_by_llid(uint8_t, uint8_t llid,
                                                                        uint8_t *onu) {
    if (!onu_known) return 19;
    *onu = llid;
    return 0;
}
void __wrap_qel_epon_hw_onu_alarm_process(uint32_t port, uint32_t onu, uint32_t id, uint32_t clear,
                                          uint32_t sub, uint32_t value) {
    std::lock_guard<std::mutex> g(mu);
    alarms.push_back({port, onu, id, clear, sub, value});
}
int __wrap_olt_pon_mac_get_by_mem(uint32_t, uint32_t, uint8_t *mac) {
    memcpy(mac, kPonMac, 6);
    return 0;
}
}

namespace {

constexpr auto kDeadline = std::chrono::seconds(30);
constexpr uint32_t kDev = 0, kPon = 1, kLlid = 5;
// Each PON has 64 units, so PON 1 with LLID 5 on chip 0 is unit 69. A further chip adds 256, as
// the selector test uses for chip 1.
const uint32_t kUnit = 64 * 1 + 5;

// The stack starts once per process (its threads run on, and the time scale is read once);
// every test then starts from the stand-ins' defaults and an empty record, whatever ran before.
// The time scale is 1: a request waits 1.5 s between its transmissions, so one that a test
// means to keep waiting cannot give up while the test feeds it frames.
void start() {
    // The function-local static runs its initialiser once, and the variable must be set before the
    // init call because the scale is read there a single time.
    static const int started = [] {
        setenv("PON_TIME_SCALE", "1", 1);
        return qel_olt_oam_init(EPON_SYS_LLID_NUM);
    }();
    ASSERT_EQ(started, 0);
    {
        std::lock_guard<std::mutex> g(mu);
        sent.clear();
        alarms.clear();
    }
    llid_status = 2;
    ctc_ver = 0x30;
    remote_ok = true;
    onu_known = true;
    send_rc = 0;
    lock_look = false;
    pon_debug = 0;
    const oam_debug_info off = {};
    qel_olt_oam_dump_info_set(&off);
    // A unit that does not exist yet counts as having no request waiting. An entry left over from
    // another test could take this test's answers or hold its frames back behind the window.
    ASSERT_EQ(olt_oam.units[kUnit] ? olt_oam.units[kUnit]->head : nullptr, nullptr)
        << "a request of an earlier test still waits";
}

size_t sent_count() {
    std::lock_guard<std::mutex> g(mu);
    return sent.size();
}

// Counts from 1 since start() cleared the record. The predicate also accepts a frame sent before
// the wait began, so no wake-up can be missed. The result is a copy, since a later push may move
// the vector's elements; after a timeout it is an empty Sent, whose frame size fails the caller's
// check.
Sent wait_sent(size_t n) {
    std::unique_lock<std::mutex> g(mu);
    EXPECT_TRUE(cv.wait_for(g, kDeadline, [&] { return sent.size() >= n; }))
        << "frame " << n << " never sent";
    return sent.size() >= n ? sent[n - 1] : Sent{};
}

template <typename T> T get(std::future<T> &f) {
    EXPECT_EQ(f.wait_for(kDeadline), std::future_status::ready) << "request never ended";
    return f.get();
}

// An answer as an ONU sends it; fed in a buffer of exactly its length.
void feed(const Bytes &f, uint32_t llid = kLlid) {
    // The exact allocation puts a read past the frame's end outside the buffer, where a memory
    // checker can see it. An empty frame still gets one byte, so the pointer is valid with length
    // 0. The buffer is gone right after the call, so the stack must have copied whatever it keeps.
    auto *buf = new uint8_t[f.size() ? f.size() : 1];
    if (!f.empty()) memcpy(buf, f.data(), f.size());
    qel_olt_oam_receive_packet_physically(kDev, kPon, (uint16_t)llid, buf, (uint16_t)f.size());
    delete[] buf;
}

// Eighteen bytes: destination and source MAC, the slow-protocol type 88 09, subtype 03, two flag
// bytes and the OAMPDU code at offset 17. Offsets in the tests below count from this start.
Bytes header(uint8_t code) {
    Bytes f = {0x01, 0x80, 0xC2, 0, 0, 2, 0, 9, 9, 9, 9, 9, 0x88, 0x09, 0x03, 0x00, 0x50, code};
    return f;
}
Bytes prefix(Bytes f, size_t n) {
    f.resize(n);
    return f;
}
// Puts the OUI at offsets 18 to 20 and the opcode at 21, so the payload begins at 22. For a
// container such as C7 00 11 80 the branch is at 22, the leaf at 23 and 24, and the width or
// status byte at 25.
Bytes org(uint8_t opcode, const Bytes &payload) {
    Bytes f = header(0xFE);
    f.insert(f.end(), {0x11, 0x11, 0x11, opcode});
    f.insert(f.end(), payload.begin(), payload.end());
    return f;
}

// A request through the entry API as builders make it; its status and the answer copy.
struct Result {
    uint32_t status;
    Bytes rx;
};
// Runs the request on its own thread, because the operate call blocks until an answer, a timeout
// or a lost LLID. With lock set, the request lock is held until the unit's rx has been copied, as
// the next request of the unit would reuse that buffer. Tests that need two requests of one unit
// at once pass lock as false and get an empty rx. The key goes in twice, into the entry for
// matching and into frame bytes 22 to 24.
std::future<Result> request(uint8_t opcode, uint8_t branch, uint16_t leaf, uint8_t max_tx,
                            bool awaited = true, bool lock = true) {
    return std::async(std::launch::async, [=] {
        if (lock) {
            EXPECT_EQ(qel_olt_oam_req_lock(kUnit), 0);
        }
        oam_tx_entry *e =
            gax_oam_msg_create_and_init_header(kUnit, 0xFE, opcode, branch, leaf, max_tx);
        EXPECT_NE(e, nullptr);
        qel_epon_build_org_spec_ctc_oam_header(kDev, kPon, opcode, e->msg.frame);
        e->msg.frame[22] = branch;
        oam_put16(e->msg.frame + 23, leaf);
        e->msg.len = 25;
        if (!awaited) e->ar = 0;
        Result r;
        r.status = qel_olt_oam_me_info_operate(kUnit, e);
        const ONU_OAM_CLASS *u = olt_oam.units[kUnit];
        if (lock) {
            r.rx.assign(u->rx, u->rx + u->rx_len);
            qel_olt_oam_req_unlock(kUnit);
        }
        return r;
    });
}

TEST(OamTransport, AnswerReleasesOnlyItsRequestAndMalformedFramesAreDroppedHarmlessly) {
    start();
    auto f = request(0x03, 0xC7, 0x0011, 3);
    Sent s = wait_sent(1);
    EXPECT_EQ(s.chip, kDev);
    EXPECT_EQ(s.pon, kPon);
    EXPECT_EQ(s.llid, kLlid);
    ASSERT_EQ(s.frame.size(), 25u);
    EXPECT_EQ(Bytes(s.frame.begin() + 6, s.frame.begin() + 12), Bytes(kPonMac, kPonMac + 6));
    EXPECT_EQ(s.frame[17], 0xFE);
    EXPECT_EQ(s.frame[21], 0x03);

    const Bytes malformed[] = {
        {},                                              // empty
        prefix(header(0xFE), 10),                        // cut inside the header
        header(0xFE),                                    // no OUI nor opcode
        org(0x04, {}),                                   // no container
        org(0x04, {0xC7, 0x00}),                         // leaf cut
        org(0x04, {0x37, 0x00, 0x01}),                   // instance cut at its width
        org(0x04, {0x37, 0x00, 0x01, 0xF0, 0, 0, 0, 1}), // instance width past the end
        org(0x04, {0xC7, 0x00, 0x12, 0x80}),             // another leaf
        org(0x02, {0xC7, 0x00, 0x11, 0x80}),             // a get answer
        org(0x03, {0xC7, 0x00, 0x11, 0x80}),             // the request echoed
        org(0x06, {0x01, 0x00, 0x00}),                   // download answer cut
        org(0x05, {0x02}),                               // another opcode's answer
        header(0x00),                                    // Information OAMPDU
        header(0x01),                                    // event cut before its TLV
    };
    // Each of these must leave the request waiting, either because it ends too early to be read or
    // because its opcode or leaf differs from set answer 0x04 for C7 0011.
    for (const Bytes &m : malformed) feed(m);
    feed(org(0x04, {0xC7, 0x00, 0x11, 0x80}), kLlid + 1); // another LLID's answer
    qel_olt_oam_receive_packet_physically(7, 9, 200, nullptr, 0);
    uint8_t junk[30] = {};
    qel_olt_oam_receive_packet_physically(2, 0, 0, junk, sizeof junk); // no such chip
    // The right answer from a chip, port or LLID that only matches once cut to 8 bits.
    Bytes answer = org(0x04, {0xC7, 0x00, 0x11, 0x80});
    // Moves one argument at a time by 256: LLID 5 becomes 261, whose low byte is 5 again. A
    // comparison made after narrowing to 8 bits would take the frame as the answer.
    for (int wrap = 0; wrap < 3; ++wrap)
        qel_olt_oam_receive_packet_physically(
            uint16_t(kDev + (wrap == 0 ? 256 : 0)), uint16_t(kPon + (wrap == 1 ? 256 : 0)),
            uint16_t(kLlid + (wrap == 2 ? 256 : 0)), answer.data(), uint16_t(answer.size()));
    // A wait of zero only polls: timeout means the requester is still blocked after all these
    // frames.
    EXPECT_EQ(f.wait_for(std::chrono::milliseconds(0)), std::future_status::timeout);

    // A set answer behind an instance container is keyed on the container at offset 30.
    Bytes ok = org(0x04, {0x37, 0x00, 0x01, 0x04, 0x01, 0x00, 0x00, 0x02, 0xC7, 0x00, 0x11, 0x80});
    // The instance container takes 3 bytes of branch and leaf, 1 of width and 4 of value, so the
    // set container starts at 22 + 8 = 30. The stored answer is the whole frame, not just the
    // matching container.
    feed(ok);
    Result r = get(f);
    EXPECT_EQ(r.status, 0u);
    EXPECT_EQ(r.rx, ok);
    EXPECT_EQ(olt_oam.units[kUnit]->in_flight, 0u);

    // A second answer finds nothing and leaves the copy alone.
    feed(org(0x04, {0xC7, 0x00, 0x11, 0x86}));
    EXPECT_EQ(Bytes(olt_oam.units[kUnit]->rx, olt_oam.units[kUnit]->rx + ok.size()), ok);
    // The stack is already running, so another init is refused.
    EXPECT_EQ(qel_olt_oam_init(EPON_SYS_LLID_NUM), -1);
}

TEST(OamTransport, RefusedGetStillMatchesAndAnswerBetweenTransmissionsStopsThem) {
    start();
    auto f = request(0x01, 0xC7, 0x0046, 3);
    wait_sent(2); // the first retransmission, 1.5 s on
    // The match uses opcode, branch and leaf, so the refusal 0x86 ends the wait with status 0 like
    // a good answer. The caller has to look at byte 25 of the stored frame to learn that the ONU
    // refused.
    feed(org(0x02, {0xC7, 0x00, 0x46, 0x86}));
    EXPECT_EQ(get(f).status, 0u);
    EXPECT_EQ(olt_oam.units[kUnit]->rx[25], 0x86);
    // Longer than the 1.5 s between transmissions, so a third frame would have gone out by now had
    // the answer not stopped the timer.
    std::this_thread::sleep_for(std::chrono::milliseconds(1800));
    EXPECT_EQ(sent_count(), 2u);
}

size_t queued() {
    // The list is walked under the queue lock because the receive path and the timer may unlink
    // entries meanwhile.
    lyr::lock_guard g(olt_oam.tx_lock);
    size_t n = 0;
    for (oam_tx_entry *e = olt_oam.units[kUnit]->head; e; e = e->next) n++;
    return n;
}

// Two requests of one LLID: the first sent, the second queued behind it, held by the window.
std::pair<std::future<Result>, std::future<Result>> second_held_by_the_window() {
    // Both requests skip the request lock, otherwise the second could not be queued before the
    // first had ended. Their leaves differ, so each answer fits just one of them.
    auto first = request(0x03, 0xC7, 0x0011, 3, true, false);
    wait_sent(1);
    auto second = request(0x03, 0xC7, 0x0012, 3, true, false);
    auto until = std::chrono::steady_clock::now() + kDeadline;
    // A held request sends nothing and so never signals cv, which leaves polling the queue. If the
    // deadline passes, the caller's check for two queued entries reports it.
    while (queued() < 2 && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    return std::make_pair(std::move(first), std::move(second));
}

TEST(OamTransport, SecondRequestWaitsForTheWindowAndGoesOutOnceTheFirstIsAnswered) {
    start();
    auto [first, second] = second_held_by_the_window();
    ASSERT_EQ(queued(), 2u);
    EXPECT_EQ(sent_count(), 1u);
    feed(org(0x04, {0xC7, 0x00, 0x11, 0x80}));
    EXPECT_EQ(get(first).status, 0u);
    Sent s = wait_sent(2);
    // Byte 24 is the low byte of the leaf, so 0x12 proves that this is the second request and not
    // a retransmission of the first.
    EXPECT_EQ(s.frame[24], 0x12);
    feed(org(0x04, {0xC7, 0x00, 0x12, 0x80}));
    EXPECT_EQ(get(second).status, 0u);
    EXPECT_EQ(queued(), 0u);
}

// The send wakes the link's transmit thread: the receive path and the other requesters must not
// wait on the queue lock meanwhile, neither for a request's own send nor for the one the window
// held back, sent from the receive path.
TEST(OamTransport, ARequestGoesOutWithTheQueueLockFree) {
    start();
    // Must come after start(), which clears the flag, and before the first request, whose send is
    // already looked at.
    lock_look = true;
    auto [first, second] = second_held_by_the_window();
    ASSERT_EQ(queued(), 2u);
    feed(org(0x04, {0xC7, 0x00, 0x11, 0x80}));
    EXPECT_EQ(get(first).status, 0u);
    wait_sent(2);
    feed(org(0x04, {0xC7, 0x00, 0x12, 0x80}));
    EXPECT_EQ(get(second).status, 0u);
    lock_look = false;
    // A slow machine may have let the timer send one again (under the lock, as its scan does);
    // each request's first transmission is the one looked at.
    std::lock_guard<std::mutex> g(mu);
    // The search returns the earliest record of each leaf, which is its first transmission. The
    // size test comes first so that the leaf bytes at 23 and 24 exist before they are read.
    for (uint16_t leaf : {0x0011, 0x0012}) {
        auto it = std::find_if(sent.begin(), sent.end(), [&](const Sent &s) {
            return s.frame.size() == 25 && oam_get16(s.frame.data() + 23) == leaf;
        });
        ASSERT_NE(it, sent.end()) << "leaf " << leaf << " never sent";
        EXPECT_TRUE(it->queue_lock_free) << "leaf " << leaf << " sent under the queue lock";
    }
}

TEST(OamTransport, GiveUpAfterMaximumTransmissionsRaisesTimeoutOnlyAtThree) {
    start();
    auto f = request(0x03, 0xC7, 0x0011, 3);
    EXPECT_EQ(get(f).status, (uint32_t)OAM_STATUS_TIMEOUT);
    EXPECT_EQ(sent_count(), 3u);
    {
        std::lock_guard<std::mutex> g(mu);
        ASSERT_EQ(alarms.size(), 1u);
        EXPECT_EQ(alarms[0].port, kPon);
        EXPECT_EQ(alarms[0].onu, kLlid);
        EXPECT_EQ(alarms[0].id, 0x06010601u);
        EXPECT_EQ(alarms[0].clear + alarms[0].sub + alarms[0].value, 0u);
    }
    // After a timeout the stored answer is empty, so a caller cannot mistake an earlier frame for
    // a reply.
    EXPECT_EQ(olt_oam.units[kUnit]->rx_len, 0u);

    // With a maximum of one, the request times out after a single frame, the fourth in total, and
    // raises no alarm.
    auto one = request(0x03, 0xC7, 0x0011, 1);
    EXPECT_EQ(get(one).status, (uint32_t)OAM_STATUS_TIMEOUT);
    EXPECT_EQ(sent_count(), 4u);
    // Three more frames bring the total to 7. The maximum of three would raise the alarm, but the
    // ONU lookup fails, so the count stays at 1.
    onu_known = false;
    auto unknown = request(0x03, 0xC7, 0x0011, 3);
    EXPECT_EQ(get(unknown).status, (uint32_t)OAM_STATUS_TIMEOUT);
    // The sizes are read directly here, since sent_count() would lock mu a second time on this
    // thread.
    std::lock_guard<std::mutex> g(mu);
    EXPECT_EQ(sent.size(), 7u);
    EXPECT_EQ(alarms.size(), 1u);
}

TEST(OamTransport, LostLlidEndsTheWaitAndNoAnswerRequestReturnsAtOnce) {
    start();
    // Nothing will answer this request, so it must return after its send and leave no entry
    // queued.
    auto reset = request(0x03, 0xC9, 0x0001, 1, false);
    EXPECT_EQ(get(reset).status, 0u);
    EXPECT_EQ(olt_oam.units[kUnit]->head, nullptr);

    auto f = request(0x03, 0xC7, 0x0011, 3);
    wait_sent(2);
    // Changed only after the second frame, when the requester is surely waiting. The request then
    // ends as lost instead of using up its transmissions and timing out.
    llid_status = 3; // lost
    EXPECT_EQ(get(f).status, (uint32_t)OAM_STATUS_LOST);
    EXPECT_EQ(olt_oam.units[kUnit]->head, nullptr);
    EXPECT_EQ(olt_oam.units[kUnit]->in_flight, 0u);
    // The response semaphore was posted once: nothing is left to take.
    EXPECT_NE(sem_trywait(&olt_oam.sem_table[kUnit * 2 + 1]), 0);
    llid_status = 0; // no LLID
    auto g2 = request(0x03, 0xC7, 0x0011, 3);
    EXPECT_EQ(get(g2).status, (uint32_t)OAM_STATUS_LOST);
}

TEST(OamTransport, ANoAnswerRequestReturnsTheSendFailure) {
    start();
    // The hook's signed result becomes the request's unsigned status unchanged, so -1 reads as
    // 0xFFFFFFFF and 3 stays 3. The entry must leave the queue whether or not the send worked.
    struct Case {
        int32_t hook;
        uint32_t want;
    } cases[] = {{0, 0u}, {-1, 0xFFFFFFFFu}, {3, 3u}};
    for (const Case &c : cases) {
        send_rc = c.hook;
        auto r = request(0x03, 0xC9, 0x0001, 1, false);
        EXPECT_EQ(get(r).status, c.want) << c.hook;
        EXPECT_EQ(olt_oam.units[kUnit]->head, nullptr);
    }
    send_rc = 0;
}

TEST(OamTransport, EventNotificationsBecomeAlarmsInTlvOrder) {
    start();
    // Builds a 24-byte TLV whose length byte counts the type and length bytes too: 11 bytes up to
    // the instance, 5 for the alarm id and state, and two 32-bit values. The instance's last byte,
    // 3, comes back as the alarm's sub value.
    auto tlv = [](uint8_t oui0, uint16_t alarm, uint8_t state, uint32_t v1, uint32_t v2) {
        Bytes t = {0xFE, 24, oui0, 0x11, 0x11, 0x00, 0x01, 0, 0, 0, 3};
        t.insert(t.end(), {(uint8_t)(alarm >> 8), (uint8_t)alarm, 0, 0, state});
        for (uint32_t v : {v1, v2})
            t.insert(t.end(),
                     {(uint8_t)(v >> 24), (uint8_t)(v >> 16), (uint8_t)(v >> 8), (uint8_t)v});
        return t;
    };
    Bytes ev = header(0x01);
    // Two sequence bytes follow the header, so the first TLV starts at offset 20. Of the four TLVs
    // only the first two become alarms: the third has a foreign OUI and the fourth an alarm id
    // that raises none.
    ev.insert(ev.end(), {0x00, 0x07});
    for (const Bytes &t : {tlv(0x11, 0x0302, 1, 0xA, 0xB), tlv(0x11, 0x0306, 0, 0xC, 0xD),
                           tlv(0x22, 0x0001, 1, 1, 1), tlv(0x11, 0x0001, 1, 1, 1)})
        ev.insert(ev.end(), t.begin(), t.end());
    feed(ev);
    Bytes cut = ev;
    // Leaves 10 of the second TLV's 24 bytes. The whole first TLV still raises its alarm, so the
    // total becomes 2 + 1 = 3, and the last feed adds none because the ONU is unknown.
    cut.resize(20 + 24 + 10); // the second TLV ends early
    feed(cut);
    onu_known = false;
    feed(ev);
    std::lock_guard<std::mutex> g(mu);
    ASSERT_EQ(alarms.size(), 3u);
    EXPECT_EQ(alarms[0].id, 0x01010302u);
    EXPECT_EQ(alarms[0].clear, 1u);
    EXPECT_EQ(alarms[0].sub, 3u);
    EXPECT_EQ(alarms[0].value, 0xAu);
    EXPECT_EQ(alarms[1].id, 0x01010306u);
    EXPECT_EQ(alarms[1].value, 0xDu);
    EXPECT_EQ(alarms[2].id, 0x01010302u);
}

TEST(OamTransport, BroadcastLaserControlGoesToEveryOnuOfThePort) {
    start();
    pon_debug = PON_DEBUG_OAM_PACKET; // the dumps run too
    // The action 65535 fills the first two value bytes with FF, and the broadcast MAC fills the
    // next six. With four zero bytes the value is 12 long, and 22 + 4 + 12 gives the 38-byte
    // frame.
    EXPECT_EQ(qel_epon_onu_laser_control_set_all(1, 2, 65535, 0), 0);
    Sent s = wait_sent(1);
    EXPECT_EQ(s.chip, 1);
    EXPECT_EQ(s.pon, 2u);
    EXPECT_EQ(s.llid, 0xFFFFu);
    ASSERT_EQ(s.frame.size(), 38u);
    EXPECT_EQ(
        Bytes(s.frame.begin() + 22, s.frame.end()),
        (Bytes{0xC7, 0x00, 0xA1, 12, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0}));
}

TEST(OamTransport, DebugSelectorPicksTheLlidsOfOnePon) {
    // LLID 0xFF selects the whole PON: on chip 0, PON 1 these are units 64 to 127, so 0 and 128
    // fall just outside. Unit 320 has the same PON number but belongs to chip 1.
    const oam_debug_info sel = {1, 0, 1, 0xFF, 1, 0};
    qel_olt_oam_dump_info_set(&sel);
    EXPECT_EQ(qel_olt_oam_debug_check(64 + 0), 1);
    EXPECT_EQ(qel_olt_oam_debug_check(64 + 63), 1);
    EXPECT_EQ(qel_olt_oam_debug_check(0), 0);
    EXPECT_EQ(qel_olt_oam_debug_check(128), 0);
    EXPECT_EQ(qel_olt_oam_debug_check(256 + 64), 0); // chip 1, PON 1
    const oam_debug_info one = {1, 0, 1, 5, 1, 0};
    qel_olt_oam_dump_info_set(&one);
    EXPECT_EQ(qel_olt_oam_debug_check(64 + 5), 1);
    EXPECT_EQ(qel_olt_oam_debug_check(64 + 6), 0);
}

// ---- discovery ----

Bytes info_answer(uint8_t support, uint8_t version, const Bytes &pairs) {
    // Filling up to offset 50 stands for the local and remote information, 16 bytes each after the
    // header. The organisation TLV follows with its OUI at 52 to 54, support at 55, version at 56
    // and the list of OUI and version pairs from 57. Its length is 7 plus 4 for each pair.
    Bytes f = header(0x00);
    f.resize(50, 0x01);
    f.insert(f.end(), {0xFE, (uint8_t)(7 + pairs.size()), 0x11, 0x11, 0x11, support, version});
    f.insert(f.end(), pairs.begin(), pairs.end());
    return f;
}

TEST(OamDiscovery, VersionNegotiation) {
    start();
    // The answer may name a version directly or list several. From a list of 0x20 and 0x21 the
    // result is 0x21. A list with no offered version under the right OUI still returns 0 but
    // leaves the output at 0x77, so a caller must preset it. No support, or a frame cut at 56 just
    // before the version byte, returns -1.
    const uint8_t offer[3] = {0x30, 0x21, 0x20};
    struct Case {
        Bytes answer;
        int32_t rc;
        uint8_t out;
    } cases[] = {
        {info_answer(1, 0x30, {}), 0, 0x30},
        {info_answer(1, 0, {0x11, 0x11, 0x11, 0x20, 0x11, 0x11, 0x11, 0x21}), 0, 0x21},
        {info_answer(1, 0, {0x11, 0x11, 0x11, 0x01}), 0, 0x77},
        {info_answer(1, 0, {0x22, 0x11, 0x11, 0x30}), 0, 0x77},
        {info_answer(0, 0x30, {}), -1, 0x77},
        {prefix(info_answer(1, 0x30, {}), 56), -1, 0x77},
    };
    size_t n = 0;
    for (const Case &c : cases) {
        uint8_t out = 0x77;
        auto f = std::async(std::launch::async, [&] {
            return qel_epon_onu_ctc_ver_nego(kDev, kPon, kLlid, offer, 3, &out);
        });
        Sent s = wait_sent(++n);
        // The organisation TLV starts at 50 and takes 7 + 3 * 4 = 19 bytes, which gives 69 in
        // total. The ONU's own information is sent back at offset 34, behind the 16 bytes of local
        // information.
        ASSERT_EQ(s.frame.size(), 69u);
        EXPECT_EQ(s.frame[17], 0x00);
        EXPECT_EQ(s.frame[51], 19);
        EXPECT_EQ(memcmp(s.frame.data() + 34, kRemote, 16), 0);
        EXPECT_EQ(Bytes(s.frame.begin() + 55, s.frame.begin() + 61),
                  (Bytes{0x01, 0x30, 0x11, 0x11, 0x11, 0x30}));
        feed(c.answer);
        EXPECT_EQ(get(f), c.rc) << "case " << n;
        EXPECT_EQ(out, c.out) << "case " << n;
    }
    // One version alone: no list.
    uint8_t out = 0;
    auto f = std::async(std::launch::async, [&] {
        return qel_epon_onu_ctc_ver_nego(kDev, kPon, kLlid, offer + 2, 1, &out);
    });
    EXPECT_EQ(wait_sent(++n).frame.size(), 57u);
    feed(info_answer(1, 0x20, {}));
    EXPECT_EQ(get(f), 0);
    EXPECT_EQ(out, 0x20);

    // Without the ONU's information no frame can be built, so the call fails before sending and
    // the frame count stays at n.
    remote_ok = false;
    EXPECT_EQ(qel_epon_onu_ctc_ver_nego(kDev, kPon, kLlid, offer, 3, &out), -3);
    EXPECT_EQ(sent_count(), n);
    EXPECT_NE(olt_oam.units[kUnit], nullptr);
}

TEST(OamDiscovery, OnlyTheOrganisationTlvReleasesANegotiation) {
    start();
    const uint8_t offer[1] = {0x21};
    uint8_t out = 0;
    auto f = std::async(std::launch::async, [&] {
        return qel_epon_onu_ctc_ver_nego(kDev, kPon, kLlid, offer, 1, &out);
    });
    wait_sent(1);
    Bytes keepalive = header(0x00);
    keepalive.resize(50, 0x01); // local and remote information only
    Bytes other_oui = info_answer(1, 0x30, {});
    // Offset 53 is the middle byte of the OUI, and offset 50, changed below, is the TLV type. The
    // last frame fed ends at 54, inside the OUI. A negotiation must outlast all of them, as
    // keep-alives of this code arrive at any time.
    other_oui[53] = 0x22;
    Bytes other_type = info_answer(1, 0x30, {});
    other_type[50] = 0x01;
    for (const Bytes &b : {header(0x00), keepalive, other_oui, other_type, prefix(other_oui, 54)})
        feed(b);
    EXPECT_EQ(f.wait_for(std::chrono::milliseconds(0)), std::future_status::timeout)
        << "a keep-alive ended the negotiation";
    EXPECT_NE(olt_oam.units[kUnit]->head, nullptr);
    feed(info_answer(1, 0x21, {}));
    EXPECT_EQ(get(f), 0);
    EXPECT_EQ(out, 0x21);
}

TEST(OamDiscovery, AuthenticationReadsLoidAndPasswordSanitised) {
    start();
    pon_debug = PON_DEBUG_OAM_PACKET; // the dumps (password masked) run too
    // The length covers the type byte, 24 bytes of LOID and 12 of password, hence 37. Shorter text
    // is padded with zeros.
    auto answer = [](uint16_t len, const Bytes &loid, const Bytes &pw) {
        Bytes p = {0x02, (uint8_t)(len >> 8), (uint8_t)len, 0x01};
        Bytes l = loid, w = pw;
        l.resize(24, 0);
        w.resize(12, 0);
        p.insert(p.end(), l.begin(), l.end());
        p.insert(p.end(), w.begin(), w.end());
        return org(0x05, p);
    };
    // Leading zeros are skipped and control characters become underscores. A wrong length or a
    // frame cut inside the LOID returns -2 and must leave the caller's strings as they were, which
    // "keep" shows.
    struct Case {
        Bytes answer;
        int32_t rc;
        const char *loid, *pw;
    } cases[] = {
        {answer(37, {0, 0, 'a', 'b', 'c'}, {}), 0, "abc", ""},
        {answer(37, {'x', '\n', 'y'}, {0x01, 's', 'e', 0x7F}), 0, "x_y", "se_"},
        {answer(2, {'a'}, {}), -2, "keep", "keep"},
        {prefix(answer(37, {'a'}, {}), 40), -2, "keep", "keep"},
    };
    size_t n = 0;
    // The dump is captured over all cases: "73 65" would be the letters s and e of the second
    // case's password in hex.
    testing::internal::CaptureStderr();
    for (const Case &c : cases) {
        onu_loid_info out;
        strcpy(out.loid, "keep");
        strcpy(out.password, "keep");
        auto f = std::async(std::launch::async, [&] {
            return qel_epon_onu_ctc_auth_proc(kDev, kPon, kLlid, 1, 0, &out);
        });
        Sent s = wait_sent(++n);
        EXPECT_EQ(Bytes(s.frame.begin() + 21, s.frame.end()),
                  (Bytes{0x05, 0x01, 0x00, 0x01, 0x01}));
        feed(c.answer);
        EXPECT_EQ(get(f), c.rc) << "case " << n;
        EXPECT_STREQ(out.loid, c.loid) << "case " << n;
        EXPECT_STREQ(out.password, c.pw) << "case " << n;
    }
    std::string log = testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("[ OLT <== ONU ]"), std::string::npos);
    EXPECT_EQ(log.find("73 65"), std::string::npos) << "password dumped";
    // Success and failure are told without waiting; bad types go nowhere.
    EXPECT_EQ(qel_epon_onu_ctc_auth_proc(kDev, kPon, kLlid, 3, 0, nullptr), 0);
    EXPECT_EQ(wait_sent(++n).frame.size(), 25u);
    EXPECT_EQ(qel_epon_onu_ctc_auth_proc(kDev, kPon, kLlid, 4, 1, nullptr), 0);
    Sent s = wait_sent(++n);
    EXPECT_EQ(Bytes(s.frame.begin() + 22, s.frame.end()), (Bytes{0x04, 0x00, 0x01, 0x01}));
    // Type 2 is not accepted, and type 1 needs somewhere to put its result. These calls, and the
    // one with version 0xFF, fail before anything is sent, so the frame count does not move.
    EXPECT_EQ(qel_epon_onu_ctc_auth_proc(kDev, kPon, kLlid, 2, 0, nullptr), -2);
    EXPECT_EQ(qel_epon_onu_ctc_auth_proc(kDev, kPon, kLlid, 1, 0, nullptr), -2);
    ctc_ver = 0xFF;
    EXPECT_EQ(qel_epon_onu_ctc_auth_proc(kDev, kPon, kLlid, 3, 0, nullptr), -1);
    EXPECT_EQ(sent_count(), n);
    // Every entry went back to the pool.
    EXPECT_EQ(olt_oam.units[kUnit]->head, nullptr);
}

TEST(OamDiscovery, BaseInformationAndCapabilities) {
    start();
    ctc_onu_base_info b;
    memset(&b, 0, sizeof b);
    auto f = std::async(std::launch::async,
                        [&] { return qel_epon_onu_ctc_onu_base_info_get(kDev, kPon, kLlid, &b); });
    Sent s = wait_sent(1);
    EXPECT_EQ(Bytes(s.frame.begin() + 22, s.frame.end()),
              (Bytes{0xC7, 0, 1, 0xC7, 0, 2, 0xC7, 0, 3, 0xC7, 0, 4}));
    // One answer carries four containers, and the refused first one must not stop the others: the
    // call returns 0 with the vendor id still zero.
    Bytes p = {0xC7, 0x00, 0x01, 0x86};                               // SN refused
    p.insert(p.end(), {0xC7, 0x00, 0x02, 0x04, 'V', '1', 0x07, '2'}); // firmware
    p.insert(p.end(), {0xC7, 0x00, 0x03, 0x08, 1, 2, 3, 4, 5, 6, 7, 8});
    // The bitmap is big-endian over bytes 2 to 9, so 0x0F in its last byte lands in the low word,
    // ge_bitmap[0].
    Bytes cap1(25, 0);
    cap1[1] = 4;
    cap1[9] = 0x0F; // GE ports 1-4
    cap1[19] = 2;
    cap1[21] = 8;
    p.insert(p.end(), {0xC7, 0x00, 0x04, 25});
    p.insert(p.end(), cap1.begin(), cap1.end());
    feed(org(0x02, p));
    EXPECT_EQ(get(f), 0);
    EXPECT_STREQ(b.fw_version, "V1_2");
    EXPECT_EQ(b.vendor_id[0], 0);
    EXPECT_EQ(b.chip_revision, 5);
    EXPECT_EQ(b.chip_date[2], 8);
    EXPECT_EQ(b.ge_num, 4);
    EXPECT_EQ(b.ge_bitmap[0], 0x0Fu);
    EXPECT_EQ(b.ge_bitmap[1], 0u);
    EXPECT_EQ(b.pots_num, 2);
    EXPECT_EQ(b.us_queues, 8);
    EXPECT_EQ(b.llid_num, 1);

    // SN with a vendor id of 00 00 41 42; the firmware container's width runs past the end.
    memset(&b, 0, sizeof b);
    f = std::async(std::launch::async,
                   [&] { return qel_epon_onu_ctc_onu_base_info_get(kDev, kPon, kLlid, &b); });
    wait_sent(2);
    Bytes sn = {0, 0, 0x41, 0x42, 'M', 'D', 'L', '1', 1, 2, 3, 4, 5, 6, 0, 0, 'H', 'W', '1'};
    sn.resize(22, 0);
    sn.insert(sn.end(), {0, 'S', 'W', '\r'});
    sn.resize(38, 0);
    p = {0xC7, 0x00, 0x01, 38};
    p.insert(p.end(), sn.begin(), sn.end());
    // The width claims 64 bytes where one is left, so the call returns -1. The serial-number
    // container before it was already stored, so a failed call can still have changed the
    // structure.
    p.insert(p.end(), {0xC7, 0x00, 0x02, 0x40, 'V'});
    feed(org(0x02, p));
    EXPECT_EQ(get(f), -1);
    EXPECT_EQ(Bytes(b.vendor_id, b.vendor_id + 4), (Bytes{0x41, 0x42, 0, 0}));
    EXPECT_EQ(memcmp(b.onu_model, "MDL1", 4), 0);
    EXPECT_STREQ(b.hw_version, "HW1");
    EXPECT_STREQ(b.sw_version, "SW_");
    EXPECT_EQ(b.mac[5], 6);

    // Capabilities-2: interface entries; a count past the end stops at the last whole entry.
    uint8_t *cap = reinterpret_cast<uint8_t *>(&b) + CTC_BASE_INFO_CAP_OFFSET;
    auto c2 = std::async(std::launch::async,
                         [&] { return qel_epon_onu_ctc_onu_cap2_get(kDev, kPon, kLlid, cap); });
    EXPECT_EQ(wait_sent(3).frame.size(), 25u);
    // After the type (5) and the LLID count (2) comes an interface count of 9, then entries of a
    // 4-byte type and a 2-byte number. Type 1 gives 8 FE ports and type 8 one CATV port. The third
    // entry has 5 of its 6 bytes and is dropped.
    Bytes v = {0, 0, 0, 0x05, 2, 0, 0, 0, 9, 0, 0, 0, 1, 0, 8, 0, 0, 0, 8, 0, 1, 0, 0, 0, 6, 0};
    p = {0xC7, 0x00, 0x07, (uint8_t)v.size()};
    p.insert(p.end(), v.begin(), v.end());
    feed(org(0x02, p));
    EXPECT_EQ(get(c2), 0);
    EXPECT_EQ(b.onu_type, 5);
    EXPECT_EQ(b.llid_num, 2);
    EXPECT_EQ(b.fe_num, 8);
    EXPECT_EQ(b.catv_num, 1);
    EXPECT_EQ(b.ge_num, 0);
    EXPECT_EQ(b.wlan_num, 0);

    // Fast leave: count 9 gives six modes; a refusal fails.
    uint32_t fl[7] = {};
    auto f3 = std::async(std::launch::async, [&] {
        return qel_epon_onu_ctc_onu_fastleave_abt_get(kDev, kPon, kLlid, fl);
    });
    wait_sent(4);
    // The width is 4 + 9 * 4 = 40, but the output holds a count and six modes. The count is cut to
    // 6 so that the last mode stored is fl[6] = 5 and nothing is written past the array.
    p = {0xC7, 0x00, 0x46, 40, 0, 0, 0, 9};
    for (uint8_t i = 0; i < 9; i++) p.insert(p.end(), {0, 0, 0, i});
    feed(org(0x02, p));
    EXPECT_EQ(get(f3), 0);
    EXPECT_EQ(fl[0], 6u);
    EXPECT_EQ(fl[6], 5u);
    f3 = std::async(std::launch::async,
                    [&] { return qel_epon_onu_ctc_onu_fastleave_abt_get(kDev, kPon, kLlid, fl); });
    wait_sent(5);
    feed(org(0x02, {0xC7, 0x00, 0x46, 0x86}));
    // A refusal must also reset the count, or the six modes of the earlier read would look
    // current.
    EXPECT_EQ(get(f3), -1);
    EXPECT_EQ(fl[0], 0u);

    ctc_ver = 0xFF;
    EXPECT_EQ(qel_epon_onu_ctc_onu_cap3_get(kDev, kPon, kLlid, cap), -1);
    EXPECT_EQ(sent_count(), 5u);
}

} // namespace
