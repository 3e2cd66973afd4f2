// The NSM client against the NSM peer over the real Unix socket: registration, the interface
// and virtual-router tables, decoded callbacks on the loop thread, malformed input, sends from
// other threads, and reconnecting with back-off on the same client.
#include "tests/platform/lyr/nsm_fixture.h"

#include <gmock/gmock.h>

#include <arpa/inet.h>
#include <atomic>
#include <fstream>
#include <sys/socket.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace nsmtest;
using nsmpeer::Bytes;

namespace {

// Drives an NSM client over a Unix socket against an in-process peer, with the test thread itself
// running the event loop inside run_until. The callbacks copy decoded messages into seen, and the
// tests compare those records, the interface and virtual-router tables, and the frames the peer
// received. send_and_sync puts a marker frame behind a test frame, so that the absence of an
// effect can be checked without a timed wait. The shared results are file-wide because the
// callbacks are plain functions, and SetUp resets them before each test.
struct Seen {
    nsm_msg_header hdr;
    std::string name, bridge;
    uint8_t type = 0;
    uint16_t vid = 0, flags = 0;
    uint32_t ifindex = 0;
    std::vector<uint16_t> vids;
    // Set by on_bridge alone: true when the callback ran on the thread that ran SetUp and also got
    // a non-null argument.
    bool on_loop_thread = false;
};
std::vector<Seen> seen;
std::thread::id loop_thread;
int disconnects = 0;

int on_bridge(nsm_msg_header *h, void *arg, void *m) {
    auto *b = static_cast<nsm_msg_bridge *>(m);
    Seen s{*h};
    s.name = b->bridge_name;
    s.type = b->type;
    s.on_loop_thread = std::this_thread::get_id() == loop_thread && arg != nullptr;
    seen.push_back(s);
    return 0;
}

int on_vlan(nsm_msg_header *h, void *, void *m) {
    auto *v = static_cast<nsm_msg_bridge_vlan *>(m);
    Seen s{*h};
    s.name = v->vlan_name;
    s.bridge = v->bridge_name;
    s.vid = v->vid;
    s.flags = v->flags;
    seen.push_back(s);
    return 0;
}

int on_port(nsm_msg_header *h, void *, void *m) {
    auto *p = static_cast<nsm_msg_bridge_vlan_port *>(m);
    Seen s{*h};
    s.bridge = p->bridge_name;
    s.ifindex = p->ifindex;
    // Entries are kept as raw 16-bit values with nothing masked off, so 0x1005 can be compared
    // exactly as it was sent.
    s.vids.assign(p->vid_info, p->vid_info + p->num);
    seen.push_back(s);
    return 0;
}

// Repeats only part of the set-up: version, protocol, callbacks and the other services are not set
// again. Later registrations still list them all, so these settings must outlive a connection, and
// setting service 3 twice must not list it twice.
void on_disconnect(lyr_ctx *lc) {
    disconnects++;
    // What the daemon does: the same set-up again, on the same client.
    nsm_client *nc = nsm_client_create(lc, 0);
    nsm_client_set_service(nc, 3);
    nsm_client_start(nc);
}

// A raw frame: header with the given length field, then the payload bytes.
Bytes raw(uint16_t type, std::vector<uint8_t> payload, int length_field = -1) {
    Bytes f(NSM_HEADER_SIZE);
    // A negative length_field means the true size, header plus payload. Any other value goes into
    // the header as it is, so a test can announce a length that does not match the bytes sent.
    uint16_t len = length_field < 0 ? uint16_t(f.size() + payload.size()) : uint16_t(length_field);
    nsm_encode_header(f.data(), len, type, 0);
    f.insert(f.end(), payload.begin(), payload.end());
    return f;
}

// Prepares a listening peer and a configured client but does not start the client, so a test can
// first choose what the peer announces on registration or check how sends behave before a
// connection exists.
class NsmClient : public LoopFixture {
  protected:
    void SetUp() override {
        // The base set-up comes first because it creates the context and the socket path used
        // below.
        LoopFixture::SetUp();
        seen.clear();
        disconnects = 0;
        loop_thread = std::this_thread::get_id();
        ASSERT_TRUE(peer.listen(sock));
        nc = nsm_client_create(lc, 0);
        ASSERT_NE(nc, nullptr);
        nsm_client_set_version(nc, 1);
        nsm_client_set_protocol(nc, 30);
        // Given out of order on purpose: the registration is expected to list them sorted, as
        // 0,1,3,23.
        for (int s : {23, 0, 3, 1}) nsm_client_set_service(nc, s);
        nsm_client_set_callback(nc, NSM_MSG_BRIDGE_ADD, on_bridge);
        nsm_client_set_callback(nc, NSM_MSG_BRIDGE_ADD_VLAN, on_vlan);
        nsm_client_set_callback(nc, NSM_MSG_BRIDGE_VLAN_ADD_IF, on_port);
        nsm_client_set_disconnect_callback(nc, on_disconnect);
    }
    void start_and_register(size_t registrations = 1) {
        ASSERT_EQ(nsm_client_start(nc), 0);
        // Both sides are awaited: the client must see itself connected and the peer must have read
        // the registration. The peer's count adds up over connections.
        ASSERT_TRUE(run_until(
            [&] { return connected() && peer.count(NSM_MSG_REGISTER) >= registrations; }));
    }
    // Sends a frame and a bridge-add marker behind it, and runs the loop until the marker arrives.
    void send_and_sync(const Bytes &f) {
        // The counter is static, so markers differ across calls (m1, m2, ...) and an earlier one
        // cannot satisfy the wait.
        static int n = 0;
        std::string marker = "m" + std::to_string(++n);
        ASSERT_TRUE(peer.send(f));
        ASSERT_TRUE(peer.send(nsmpeer::bridge(NSM_MSG_BRIDGE_ADD, 0, marker, 0)));
        // The socket keeps the order of the frames, so once the marker is back the frame before it
        // has been handled.
        ASSERT_TRUE(run_until([&] { return !seen.empty() && seen.back().name == marker; }));
        // With the marker removed, seen holds only what the tested frame itself produced.
        seen.pop_back();
    }
    nsm_client *nc = nullptr;
};

} // namespace

TEST_F(NsmClient, RegistersAndFillsTablesFromAnnouncements) {
    // Router 1 is announced before eth10, which belongs to it, because an interface of an unknown
    // router is refused. pon0/1 belongs to router 0, which needs no announcement.
    peer.set_on_register({nsmpeer::vr_add(1, "vr1"), nsmpeer::if_add(0, 5003, "pon0/1"),
                          nsmpeer::if_add(1, 10, "eth10")});
    start_and_register();
    auto reg = peer.received().front();
    EXPECT_EQ(nsmpeer::describe(reg), "register version=1 protocol=30 services=0,1,3,23");
    // eth10 is announced last, so finding it means the router and pon0/1 have been handled too.
    ASSERT_TRUE(run_until([&] { return ifg_lookup_by_index(lc->ifg, 10) != nullptr; }));
    ASSERT_NE(lyr_vr_lookup_by_id(lc, 1), nullptr);
    EXPECT_STREQ(lyr_vr_lookup_by_id(lc, 1)->name, "vr1");
    struct interface *pon = ifg_lookup_by_index(lc->ifg, 5003);
    ASSERT_NE(pon, nullptr);
    EXPECT_STREQ(pon->name, "pon0/1");
    EXPECT_EQ(ifg_lookup_by_index(lc->ifg, 10)->vr_id, 1u);

    // An interface of a virtual router nobody announced is refused; deletes are applied.
    send_and_sync(nsmpeer::if_add(7, 11, "eth11"));
    EXPECT_EQ(ifg_lookup_by_index(lc->ifg, 11), nullptr);
    send_and_sync(nsmpeer::if_delete(0, 5003));
    EXPECT_EQ(ifg_lookup_by_index(lc->ifg, 5003), nullptr);
    send_and_sync(nsmpeer::vr_delete(1));
    EXPECT_EQ(lyr_vr_lookup_by_id(lc, 1), nullptr);
}

// Names go into prompts, shows and the saved configuration: one printable word or nothing.
TEST_F(NsmClient, InterfaceAndRouterNamesMustBePrintableWords) {
    start_and_register();
    // In turn: a newline that would start a second configuration line, a space, a tab, the DEL
    // control character, and a letter outside ASCII.
    const char *bad[] = {"pon0/9\nhostname evil", "pon 9", "pon\t9", "pon\x7f", "p\xc3\xa9"};
    uint32_t ifindex = 6000;
    for (const char *name : bad) {
        SCOPED_TRACE(name);
        // Each name gets its own index, 6001 to 6005, so the lookup that follows can only find the
        // interface just sent.
        send_and_sync(nsmpeer::if_add(0, ++ifindex, name));
        EXPECT_EQ(ifg_lookup_by_index(lc->ifg, ifindex), nullptr);
    }
    send_and_sync(nsmpeer::vr_add(3, "vr 3"));
    EXPECT_EQ(lyr_vr_lookup_by_id(lc, 3), nullptr);
    send_and_sync(nsmpeer::if_add(0, 6100, "ge0/1"));
    EXPECT_NE(ifg_lookup_by_index(lc->ifg, 6100), nullptr);
    // Refusing a name must not cost the connection: the peer has still seen just the first one.
    EXPECT_EQ(peer.connections(), 1u);
}

// The library keeps a bounded number of virtual routers, each found by its id.
TEST_F(NsmClient, VirtualRoutersAreBounded) {
    start_and_register();
    // Ids 1 to 255 fill the table next to the privileged router, 256 in all, so 256 to 301 are
    // refused.
    for (uint32_t id = 1; id <= 301; ++id) send_and_sync(nsmpeer::vr_add(id, "v"));
    EXPECT_NE(lyr_vr_lookup_by_id(lc, 255), nullptr);
    EXPECT_EQ(lyr_vr_lookup_by_id(lc, 256), nullptr); // 255 announced + the privileged one
    EXPECT_EQ(lyr_vr_lookup_by_id(lc, 301), nullptr);
    // Deleting one router frees its place, and 301, refused a moment ago, now fits.
    send_and_sync(nsmpeer::vr_delete(7));
    send_and_sync(nsmpeer::vr_add(301, "v"));
    EXPECT_NE(lyr_vr_lookup_by_id(lc, 301), nullptr);
}

TEST_F(NsmClient, CallbacksGetDecodedMessagesOnTheLoopThread) {
    start_and_register();
    ASSERT_TRUE(peer.send(nsmpeer::bridge(NSM_MSG_BRIDGE_ADD, 4, "1", 3)));
    ASSERT_TRUE(peer.send(nsmpeer::bridge_vlan(NSM_MSG_BRIDGE_ADD_VLAN, 4, "1", 291, "v291", 1)));
    ASSERT_TRUE(peer.send(
        nsmpeer::vlan_port(NSM_MSG_BRIDGE_VLAN_ADD_IF, 4, "2", 5006, {10, 0x1005, 4095})));
    // No callback for 116: decoded and dropped quietly.
    ASSERT_TRUE(peer.send(nsmpeer::bridge(NSM_MSG_BRIDGE_DELETE, 4, "1", 3)));
    ASSERT_TRUE(run_until([&] { return seen.size() == 3; }));
    // Router 4 was never announced, yet its messages are delivered: bridge messages are not
    // refused the way interfaces of unknown routers are.
    EXPECT_EQ(seen[0].hdr.vr_id, 4u);
    EXPECT_EQ(seen[0].hdr.type, NSM_MSG_BRIDGE_ADD);
    EXPECT_EQ(seen[0].name, "1");
    EXPECT_EQ(seen[0].type, 3);
    EXPECT_TRUE(seen[0].on_loop_thread);
    EXPECT_EQ(seen[1].vid, 291);
    EXPECT_EQ(seen[1].flags, 1);
    EXPECT_EQ(seen[1].name, "v291");
    EXPECT_EQ(seen[1].bridge, "1");
    EXPECT_EQ(seen[2].bridge, "2");
    EXPECT_EQ(seen[2].ifindex, 5006u);
    EXPECT_EQ(seen[2].vids, (std::vector<uint16_t>{10, 0x1005, 4095}));
}

TEST_F(NsmClient, MalformedMessagesAreDroppedAndTheLinkStays) {
    start_and_register();
    // Encodes a text as one length byte followed by its characters, with no terminator, so "1"
    // becomes the bytes 1 and '1'.
    auto text = [](const std::string &s) {
        std::vector<uint8_t> v(s.size() + 1);
        v[0] = uint8_t(s.size());
        std::copy(s.begin(), s.end(), v.begin() + 1);
        return v;
    };
    auto cat = [](std::initializer_list<std::vector<uint8_t>> parts) {
        std::vector<uint8_t> v;
        for (auto &p : parts) v.insert(v.end(), p.begin(), p.end());
        return v;
    };
    // Most significant byte first: 0x13 * 256 + 0x8b = 5003.
    const std::vector<uint8_t> ifx = {0, 0, 0x13, 0x8b}; // 5003
    // Each frame has a correct header length and only its payload or type is wrong. For example,
    // {9, '1', 0} promises nine characters where two bytes follow, and the count 0xffff promises
    // 65535 entries where one follows.
    struct Case {
        const char *what;
        Bytes frame;
    } cases[] = {
        {"empty bridge payload", raw(NSM_MSG_BRIDGE_ADD, {})},
        {"bridge without type byte", raw(NSM_MSG_BRIDGE_ADD, text("1"))},
        {"text length past the end", raw(NSM_MSG_BRIDGE_ADD, {9, '1', 0})},
        {"text too long for the field",
         raw(NSM_MSG_BRIDGE_ADD, cat({text(std::string(17, 'b')), {0}}))},
        {"NUL inside a text", raw(NSM_MSG_BRIDGE_ADD, {2, '1', 0, 0})},
        {"bytes left over", raw(NSM_MSG_BRIDGE_ADD, cat({text("1"), {0, 0}}))},
        {"vlan short", raw(NSM_MSG_BRIDGE_ADD_VLAN, {0, 1, 0})},
        {"vlan count past the end",
         raw(NSM_MSG_BRIDGE_VLAN_ADD_IF, cat({ifx, text("1"), {0xff, 0xff, 0, 10}}))},
        {"vlan count short of the bytes",
         raw(NSM_MSG_BRIDGE_VLAN_ADD_IF, cat({ifx, text("1"), {0, 1, 0, 10, 0, 20}}))},
        {"odd byte after the entries",
         raw(NSM_MSG_BRIDGE_VLAN_ADD_IF, cat({ifx, text("1"), {0, 1, 0, 10, 0}}))},
        {"interface add short", raw(NSM_MSG_IF_ADD, cat({ifx, {0, 0}}))},
        {"unknown type", raw(77, {1, 2, 3})},
    };
    for (auto &c : cases) {
        SCOPED_TRACE(c.what);
        // The marker must still get through after each bad frame, which shows that the reader
        // found the start of the next one.
        send_and_sync(c.frame);
        EXPECT_TRUE(seen.empty());
        EXPECT_EQ(peer.connections(), 1u);
    }
    EXPECT_EQ(disconnects, 0);
    // The short interface add did carry index 5003, so this shows that nothing was stored from a
    // message that ended early.
    EXPECT_EQ(ifg_lookup_by_index(lc->ifg, 5003), nullptr);
}

TEST_F(NsmClient, MalformedInputIsLoggedAtAFewLinesASecond) {
    start_and_register();
    std::string log = root() + "/malformed.log";
    // The log goes to a file under the private root so that its lines can be counted; the sink is
    // reset before the file is read.
    ASSERT_EQ(zlog_set_sink(log.c_str()), 0);
    for (int i = 0; i < 200; i++) ASSERT_TRUE(peer.send(raw(NSM_MSG_BRIDGE_ADD, {9})));
    // One more malformed frame, with a marker behind it, so all the earlier ones have been handled
    // before the count.
    send_and_sync(raw(NSM_MSG_BRIDGE_ADD, {}));
    zlog_set_sink(nullptr);
    std::ifstream in(log);
    int lines = 0;
    for (std::string l; std::getline(in, l);) lines += l.find("dropped") != std::string::npos;
    // Five a second: a run of 200 would need many seconds to reach this.
    EXPECT_GE(lines, 1);
    EXPECT_LT(lines, 40);
    EXPECT_TRUE(seen.empty());
}

TEST_F(NsmClient, BrokenFramingDropsTheConnectionAndItComesBack) {
    start_and_register();
    // One length is too small and the other is one above the maximum. Unlike a bad payload, a
    // wrong length hides where the next frame starts, so the connection has to be given up.
    for (int len : {4, NSM_MSG_MAX + 1}) {
        SCOPED_TRACE(len);
        size_t before = peer.connections();
        ASSERT_TRUE(peer.send(raw(NSM_MSG_BRIDGE_ADD, {1, '1', 0}, len)));
        // Every connection registers once, so the registration count follows the connection count:
        // with one connection before, the second registration ends the wait.
        ASSERT_TRUE(
            run_until([&] { return peer.count(NSM_MSG_REGISTER) == before + 1 && connected(); }));
        EXPECT_EQ(peer.connections(), before + 1);
    }
    EXPECT_EQ(disconnects, 2);
    EXPECT_TRUE(seen.empty());
}

TEST_F(NsmClient, SendsFromOtherThreadsArriveWhole) {
    // A null message is refused with -1 instead of being read.
    EXPECT_EQ(nsm_client_send_epon_message(nc, nullptr), -1);
    nsm_msg_epon early = {2, 0, 5006};
    EXPECT_EQ(nsm_client_send_epon_message(nc, &early), -1); // not connected yet
    start_and_register();

    constexpr int kThreads = 4, kEach = 200;
    std::atomic<int> failed{0};
    std::vector<std::thread> senders;
    for (int t = 0; t < kThreads; t++) {
        senders.emplace_back([&, t] {
            for (int i = 0; i < kEach; i++) {
                // The interface index names the sending thread and the flags alternate between 1
                // and 2, so bytes mixed from two senders would show up as an unexpected value.
                nsm_msg_epon m = {uint16_t(i % 2 ? 2 : 1), 0, uint32_t(5003 + t)};
                if (nsm_client_send_epon_message(nc, &m) != 0) failed++;
            }
            nsm_msg_epon_onu_reg_dereg r = {2, 0, {uint32_t(t), 2, 3, 4}};
            if (nsm_client_send_epon_onu_reg_dereg_message(nc, &r) != 0) failed++;
        });
    }
    // The loop keeps running meanwhile, as in the daemon.
    ASSERT_TRUE(run_until([&] {
        // 4 threads times 200 sends make 800 port-state frames, plus one registration message from
        // each thread.
        return peer.count(NSM_MSG_EPON_PORT_STATE) == kThreads * kEach &&
               peer.count(NSM_MSG_EPON_ONU_REG_DEREG) == kThreads;
    }));
    for (auto &t : senders) t.join();
    EXPECT_EQ(failed.load(), 0);
    int per_port[kThreads] = {};
    for (auto &f : peer.received()) {
        if (f.type == NSM_MSG_EPON_PORT_STATE) {
            nsm_msg_epon m;
            ASSERT_EQ(nsm_decode_epon(f.payload.data(), f.payload.size(), &m), 0);
            // These bounds also protect per_port, which is indexed by the distance from 5003.
            ASSERT_GE(m.ifindex, 5003u);
            ASSERT_LT(m.ifindex, 5003u + kThreads);
            EXPECT_TRUE(m.flags == 1 || m.flags == 2);
            EXPECT_EQ(m.reserved, 0);
            per_port[m.ifindex - 5003]++;
        } else if (f.type == NSM_MSG_EPON_ONU_REG_DEREG) {
            EXPECT_THAT(nsmpeer::describe(f), ::testing::StartsWith("onu-reg flags=2 values="));
        }
    }
    // The total alone could hide a loss on one port made up by a surplus on another, so each port
    // must have exactly its 200.
    for (int n : per_port) EXPECT_EQ(n, kEach);
    EXPECT_EQ(peer.count(NSM_MSG_REGISTER), 1u); // no stray connection
}

// Driver threads keep sending while the connection is lost and made again: every send either
// fails or arrives whole on a connection, and none touches a closed socket.
TEST_F(NsmClient, SendersRacingALossNeverMeetAClosedConnection) {
    start_and_register();
    std::atomic<bool> stop{false};
    std::atomic<int> sent{0};
    std::vector<std::thread> senders;
    for (int t = 0; t < 3; t++) {
        senders.emplace_back([&, t] {
            nsm_msg_epon m = {2, 0, uint32_t(5003 + t)};
            while (!stop) {
                // Failures are expected while the link is down and are not counted; only
                // successful sends move the counter.
                if (nsm_client_send_epon_message(nc, &m) == 0) sent++;
                std::this_thread::yield();
            }
        });
    }
    for (int round = 1; round <= 3; round++) {
        SCOPED_TRACE(round);
        peer.drop_clients();
        // on_disconnect runs inside the loop and starts the client again, so the reconnect needs
        // no further call here.
        ASSERT_TRUE(run_until([&] { return disconnects == round; }));
        ASSERT_TRUE(run_until(
            [&] { return connected() && peer.count(NSM_MSG_REGISTER) == size_t(round) + 1; }));
        int before = sent;
        // A send that succeeds after the snapshot shows that the senders, which were never
        // restarted, have picked up the new connection.
        ASSERT_TRUE(run_until([&] { return sent > before; }));
    }
    stop = true;
    for (auto &t : senders) t.join();
    // The peer reads every frame it got whole; a torn frame would show as a malformed one.
    ASSERT_TRUE(run_until([&] { return peer.count(NSM_MSG_EPON_PORT_STATE) > 0; }));
    for (auto &f : peer.received()) {
        if (f.type != NSM_MSG_EPON_PORT_STATE) continue;
        EXPECT_THAT(nsmpeer::describe(f), ::testing::StartsWith("port-state flags=2 reserved=0"));
    }
}

TEST_F(NsmClient, LossRemovesAnnouncementsAndTheSameClientReconnects) {
    // The router comes first, as eth20 belongs to it and would otherwise be refused.
    peer.set_on_register({nsmpeer::vr_add(2, "vr2"), nsmpeer::if_add(2, 20, "eth20")});
    start_and_register();
    ASSERT_TRUE(run_until([&] { return ifg_lookup_by_index(lc->ifg, 20) != nullptr; }));

    peer.drop_clients();
    // Before the loop has seen the loss, sends on the dead connection fail (once the peer's
    // socket is really gone) instead of reporting success for frames that go nowhere.
    nsm_msg_epon lost = {2, 0, 5003};
    bool refused = false;
    // This loop sleeps and does not run the event loop, because handling events would let the
    // client notice the loss by itself and the refusal would no longer come from the send.
    for (uint64_t end = lyr_now_ms() + kDeadlineMs; !refused && lyr_now_ms() < end;) {
        refused = nsm_client_send_epon_message(nc, &lost) == -1;
        if (!refused) lyr_sleep_ms(1);
    }
    EXPECT_TRUE(refused);
    ASSERT_TRUE(run_until([&] { return disconnects == 1; }));
    // Checked as soon as the loss is handled, before a reconnect brings the same announcements
    // back.
    EXPECT_EQ(ifg_lookup_by_index(lc->ifg, 20), nullptr);
    EXPECT_EQ(lyr_vr_lookup_by_id(lc, 2), nullptr);
    ASSERT_TRUE(run_until([&] { return peer.count(NSM_MSG_REGISTER) == 2 && connected(); }));
    ASSERT_TRUE(run_until([&] { return ifg_lookup_by_index(lc->ifg, 20) != nullptr; }));
    EXPECT_EQ(client(), nc);
    // Creating a client on a context that already has one returns the existing one, which
    // on_disconnect relies on.
    EXPECT_EQ(nsm_client_create(lc, 0), nc);

    // NSM gone for a while: the client keeps trying, then registers when it is back.
    peer.stop();
    ASSERT_TRUE(run_until([&] { return disconnects == 2; }));
    nsm_msg_epon m = {2, 0, 5003};
    EXPECT_EQ(nsm_client_send_epon_message(nc, &m), -1);
    // Long enough for retries to fail while nobody listens, as the back-off starts at about 100
    // ms.
    run_for(300);
    EXPECT_FALSE(connected());
    ASSERT_TRUE(peer.listen(sock));
    ASSERT_TRUE(run_until([&] { return peer.count(NSM_MSG_REGISTER) == 3 && connected(); }));
    // The newest frame must be a full registration, showing that the settings lasted through two
    // losses.
    EXPECT_EQ(nsmpeer::describe(peer.received().back()),
              "register version=1 protocol=30 services=0,1,3,23");
    EXPECT_EQ(nsm_client_send_epon_message(nc, &m), 0);
    EXPECT_EQ(disconnects, 2);
}

// A server that accepts and hangs up at once must be retried ever more slowly.
TEST_F(NsmClient, APeerThatHangsUpAtOnceIsRetriedWithBackoff) {
    // The fixture's peer has to release the socket path, because this test listens there with a
    // bare socket of its own.
    peer.stop();
    int ls = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(ls, 0);
    sockaddr_un sa{};
    sa.sun_family = AF_UNIX;
    snprintf(sa.sun_path, sizeof sa.sun_path, "%s", sock.c_str());
    // Binding a Unix socket fails if the path still exists.
    unlink(sock.c_str());
    ASSERT_EQ(bind(ls, reinterpret_cast<sockaddr *>(&sa), sizeof sa), 0);
    ASSERT_EQ(listen(ls, 16), 0);
    // Atomic because the acceptor thread writes these while the test thread polls the count from
    // its loop.
    std::atomic<int> accepted{0};
    std::atomic<uint64_t> first_ms{0}, fourth_ms{0};
    std::thread acceptor([&] {
        for (;;) {
            int c = accept(ls, nullptr, nullptr);
            if (c < 0) return;
            int n = ++accepted;
            if (n == 1) first_ms = lyr_now_ms();
            if (n == 4) fourth_ms = lyr_now_ms();
            close(c);
        }
    });
    ASSERT_EQ(nsm_client_start(nc), 0);
    // The result is kept and asserted only after the join: returning here with the thread still
    // joinable would end the whole process.
    bool got = run_until([&] { return accepted >= 4; });
    // The shutdown wakes the acceptor out of its blocking accept, which then fails and ends the
    // thread, so the join can return.
    shutdown(ls, SHUT_RDWR);
    close(ls);
    acceptor.join();
    unlink(sock.c_str());
    ASSERT_TRUE(got);
    // 100 + 200 + 400 ms of back-off at least between the first and the fourth connection.
    EXPECT_GE(fourth_ms - first_ms, 700u);
}
