// The NSM link and the bridge mirror: the mirror's reference counting and clean-up directly, and
// the link against the NSM peer over the real socket (in-process peer, and the nsmpeer program
// going away and coming back).
#include "core/pon_main.h"
#include "core/pon_nsm.h"
#include "tests/platform/lyr/nsm_fixture.h"

#include <gmock/gmock.h>

#include <arpa/inet.h>
#include <csignal>
#include <fstream>
#include <spawn.h>
#include <sstream>
#include <sys/wait.h>
#include <thread>

using namespace nsmtest;
using nsmpeer::Bytes;

// Allocation failure on demand for one memory type (the link is built with --wrap=mfh_calloc).
static int fail_type = -1;
extern "C" void *__real_mfh_calloc(int type, size_t size);
// The linker's wrap option sends calls to mfh_calloc here and binds the __real_ name to the
// genuine allocator. Only a request whose type equals fail_type gets nullptr, so a test can fail
// one kind of allocation while those around it still succeed.
extern "C" void *__wrap_mfh_calloc(int type, size_t size) {
    return type == fail_type ? nullptr : __real_mfh_calloc(type, size);
}

namespace {

// Drives the mirror functions directly, with no peer and no messages. Each test starts with the
// master of virtual router 0 holding bridge "1" of type 1, with VLANs 10 and 20 and no ports.
class Mirror : public LoopFixture {
  protected:
    void SetUp() override {
        LoopFixture::SetUp();
        // The variable is static and outlives a test, so it is reset here to keep one test's
        // forced failure out of the next.
        fail_type = -1;
        ASSERT_EQ(epon_master_init(lyr_vr_get_privileged(lc)), 0);
        m = epon_master_lookup_by_id(lc, 0);
        ASSERT_NE(m, nullptr);
        br = epon_bridge_add(m, "1", 1);
        ASSERT_NE(br, nullptr);
        v10 = epon_bridge_vlan_add(m, br, 10, "ten", 0);
        v20 = epon_bridge_vlan_add(m, br, 20, "twenty", 1);
        ASSERT_TRUE(v10 && v20);
    }
    void TearDown() override {
        // Must come before the base TearDown, because it still works on lc. It takes the bridges,
        // VLANs and ports that a test left behind with it.
        epon_master_finish(lyr_vr_get_privileged(lc));
        LoopFixture::TearDown();
    }
    // Gives 0 for a port that the bridge does not hold, so tests that need to see the port gone
    // use the lookup itself.
    uint32_t count(uint32_t ifindex) {
        epon_bridge_port *p = epon_bridge_port_lookup(br, ifindex);
        return p ? p->refcnt : 0;
    }
    epon_master *m = nullptr;
    epon_bridge *br = nullptr;
    epon_bridge_vlan *v10 = nullptr, *v20 = nullptr;
};

} // namespace

// A port carries one count for being on the bridge and one for each VLAN it is in. Interface 7 in
// VLANs 10 and 20 therefore has 1 + 2 = 3, and leaving VLAN 10 makes it 2. Leaving the last VLAN
// removes the port from the bridge as well, so a count of 1 is not left standing.
TEST_F(Mirror, PortCountsFollowMemberships) {
    ASSERT_NE(epon_vlan_port_add(m, v10, 7, "ge1", 2, 0, 0), nullptr);
    ASSERT_NE(epon_vlan_port_add(m, v20, 7, "ge1", 2, 0, 0), nullptr);
    EXPECT_EQ(count(7), 3u);
    EXPECT_EQ(LISTCOUNT(br->port_list), 1u);
    EXPECT_EQ(epon_vlan_port_add(m, v10, 7, "ge1", 2, 0, 0), nullptr); // already a member
    EXPECT_EQ(count(7), 3u);

    EXPECT_EQ(epon_vlan_port_del(m, v10, 7), 0);
    EXPECT_EQ(count(7), 2u);
    EXPECT_EQ(epon_vlan_port_del(m, v10, 7), -1);
    EXPECT_EQ(epon_vlan_port_del(m, v20, 7), 0);
    EXPECT_EQ(epon_bridge_port_lookup(br, 7), nullptr);
    EXPECT_EQ(LISTCOUNT(br->port_list), 0u);

    // Deleting a VLAN keeps a member that is also in another VLAN.
    epon_vlan_port_add(m, v10, 8, "ge2", 2, 0, 0);
    epon_vlan_port_add(m, v20, 8, "ge2", 2, 0, 0);
    epon_vlan_port_add(m, v10, 9, "ge3", 2, 0, 0);
    // Port 8 is in both VLANs and drops from 3 to 2. Port 9 was only in VLAN 10, so the VLAN
    // delete takes its last membership and the port goes too.
    EXPECT_EQ(epon_bridge_vlan_del(m, br, 10), 0);
    EXPECT_EQ(epon_bridge_vlan_lookup(br, 10), nullptr);
    EXPECT_EQ(count(8), 2u);
    EXPECT_EQ(epon_bridge_port_lookup(br, 9), nullptr);
    EXPECT_EQ(epon_bridge_vlan_del(m, br, 10), -1);
}

TEST_F(Mirror, NamesKeysAndDuplicates) {
    EXPECT_EQ(epon_bridge_add(m, "1", 9), nullptr);
    EXPECT_EQ(br->type, 1);
    EXPECT_EQ(epon_bridge_add(m, nullptr, 0), nullptr);
    EXPECT_EQ(epon_bridge_lookup(m, nullptr), nullptr);
    // Names keep 15 characters: the 17 letters here lose "pq". The duplicate check works on the
    // cut name, so two long names that differ only after the fifteenth character collide, as the
    // next add shows.
    epon_bridge *lng = epon_bridge_add(m, "abcdefghijklmnopq", 0);
    ASSERT_NE(lng, nullptr);
    EXPECT_STREQ(lng->name, "abcdefghijklmno");
    EXPECT_EQ(epon_bridge_add(m, "abcdefghijklmnoZZ", 0), nullptr); // same name once cut

    EXPECT_EQ(epon_bridge_vlan_add(m, br, 10, "other", 0), nullptr);
    EXPECT_STREQ(v10->name, "ten");
    // The VLAN table is a route table keyed by the VLAN id written as an IPv4 host address, /32
    // and in network byte order. 291 is 1 * 256 + 35, which reads as 0.0.1.35. With the bytes the
    // other way round the text would come out differently.
    epon_bridge_vlan *v291 = epon_bridge_vlan_add(m, br, 291, "a-very-long-vlan-name", 0);
    ASSERT_NE(v291, nullptr);
    EXPECT_STREQ(v291->name, "a-very-long-vla");
    EXPECT_EQ(v291->rn->p.family, AF_INET);
    EXPECT_EQ(v291->rn->p.prefixlen, 32);
    char text[INET_ADDRSTRLEN];
    EXPECT_STREQ(inet_ntop(AF_INET, &v291->rn->p.u.prefix4, text, sizeof text), "0.0.1.35");
    EXPECT_EQ(v291->rn->lock, 1u); // held by the VLAN only: lookups give their locks back
    epon_bridge_vlan_lookup(br, 291);
    EXPECT_EQ(v291->rn->lock, 1u);
    epon_bridge_port *p = epon_vlan_port_add(m, v291, 5, "a-long-interface-name", 2, 0, 0);
    ASSERT_NE(p, nullptr);
    EXPECT_STREQ(p->name, "a-long-interfac");
    EXPECT_EQ(p->kind, 2u);
}

TEST_F(Mirror, FailedVlanAllocationLeavesNoLockedNode) {
    fail_type = MTYPE_EPON_VLAN;
    EXPECT_EQ(epon_bridge_vlan_add(m, br, 30, "thirty", 0), nullptr);
    fail_type = -1;
    // Both VLANs of the fixture have to go first, so that a node still in the table could only be
    // the one from the failed add. v10 and v20 must not be used after this.
    EXPECT_EQ(epon_bridge_vlan_del(m, br, 10), 0);
    EXPECT_EQ(epon_bridge_vlan_del(m, br, 20), 0);
    // With the node of VLAN 30 still locked the table would not be empty now.
    EXPECT_EQ(route_top(br->vlan_table), nullptr);
    EXPECT_NE(epon_bridge_vlan_add(m, br, 30, "thirty", 0), nullptr);
}

TEST_F(Mirror, VirtualRouterDeleteFreesItsMaster) {
    // Virtual router 0 got its master by a direct call in SetUp. From here on the hooks do that
    // work: creating router 3 runs epon_master_init and deleting it runs epon_master_finish, which
    // is why a master for id 3 can be found without an explicit init.
    lyr_vr_add_callback(lc, LYR_VR_CB_CREATE, epon_master_init);
    lyr_vr_add_callback(lc, LYR_VR_CB_DELETE, epon_master_finish);
    ASSERT_NE(lyr_vr_create(lc, 3, "vr3"), nullptr);
    epon_master *m3 = epon_master_lookup_by_id(lc, 3);
    ASSERT_NE(m3, nullptr);
    epon_bridge *b = epon_bridge_add(m3, "1", 0);
    epon_bridge_vlan *v = epon_bridge_vlan_add(m3, b, 10, "ten", 0);
    // Interface 1 joins two VLANs, so the clean-up meets a port that is reachable from two lists
    // and must free it once. The second bridge covers one without VLANs or ports.
    epon_vlan_port_add(m3, v, 1, "ge1", 2, 0, 0);
    epon_vlan_port_add(m3, epon_bridge_vlan_add(m3, b, 11, "eleven", 0), 1, "ge1", 2, 0, 0);
    epon_bridge_add(m3, "2", 0);
    // Everything is freed (the sanitizer's leak check has the last word).
    EXPECT_EQ(lyr_vr_delete(lc, 3), 0);
    EXPECT_EQ(epon_master_lookup_by_id(lc, 3), nullptr);
    EXPECT_EQ(epon_master_lookup_by_id(lc, 0), m);
    // A bridge delete with members frees them as well.
    epon_vlan_port_add(m, v10, 4, "ge4", 2, 0, 0);
    // br, v10 and v20 are dead after this call. TearDown still works because it starts from the
    // virtual router and not from these pointers.
    EXPECT_EQ(epon_bridge_del(m, "1"), 0);
    EXPECT_EQ(epon_bridge_lookup(m, "1"), nullptr);
}

namespace {

constexpr uint32_t kSyncVr = 9; // markers go to a virtual router of their own

std::vector<Bytes> announcements() {
    std::vector<Bytes> f = {nsmpeer::vr_add(1, "vr1"), nsmpeer::vr_add(kSyncVr, "sync")};
    // Gives ifindex 5003 the name pon0/1 and so on up to 5010 with pon0/8: the interface index
    // counts from 5003, the name from 1.
    for (int p = 0; p < 8; p++)
        f.push_back(nsmpeer::if_add(0, 5003 + p, "pon0/" + std::to_string(p + 1)));
    // Has to stay the last frame. start_with_peer waits for interface 100 and takes it as the sign
    // that the routers and PON interfaces before it have been handled.
    f.push_back(nsmpeer::if_add(1, 100, "eth100"));
    return f;
}

// Runs the real link against a peer. A test starts with start_with_peer, or spawns the peer
// program itself, then feeds frames and compares the mirror through members() and bridge(). SetUp
// creates only the master of router 0; the other routers come from what the peer announces.
class Link : public LoopFixture {
  protected:
    void SetUp() override {
        LoopFixture::SetUp();
        ASSERT_EQ(epon_master_init(lyr_vr_get_privileged(lc)), 0);
    }
    void TearDown() override {
        // lib_stop frees virtual routers without their hooks: give the masters back first.
        for (uint32_t id : {1u, kSyncVr}) lyr_vr_delete(lc, id);
        epon_master_finish(lyr_vr_get_privileged(lc));
        LoopFixture::TearDown();
    }
    void start_with_peer() {
        // The frames are set before the peer listens, and the peer listens before the link starts,
        // so the first registration already finds both in place.
        peer.set_on_register(announcements());
        ASSERT_TRUE(peer.listen(sock));
        epon_initialize(lc);
        ASSERT_TRUE(run_until([&] { return ifg_lookup_by_index(lc->ifg, 100) != nullptr; }));
    }
    // Sends frames, then a marker bridge, and runs the loop until the marker is mirrored.
    void send(std::initializer_list<Bytes> frames) {
        // A failed ASSERT leaves only this helper, not the calling test, which then carries on
        // with its own checks.
        for (auto &f : frames) ASSERT_TRUE(peer.send(f));
        // Each call needs a fresh name ("s1", "s2" and so on), as a marker already in the mirror
        // would end the wait at once. The marker follows the frames on the same connection, so
        // even frames that change nothing are known to have been handled when it appears. Router 9
        // must have been announced first, so send() only works after start_with_peer().
        std::string marker = "s" + std::to_string(++markers);
        ASSERT_TRUE(peer.send(nsmpeer::bridge(NSM_MSG_BRIDGE_ADD, kSyncVr, marker, 0)));
        ASSERT_TRUE(run_until([&] {
            return epon_bridge_lookup(epon_master_lookup_by_id(lc, kSyncVr), marker.c_str());
        }));
    }
    epon_bridge *bridge(uint32_t vr, const char *name) {
        return epon_bridge_lookup(epon_master_lookup_by_id(lc, vr), name);
    }
    // "ifindex:count" of each member of a VLAN of bridge "1", or "none".
    std::string members(uint32_t vr, uint32_t vid) {
        // Tests poll this before the bridge, or even the virtual router's master, exists. It
        // therefore relies on the lookups accepting null and passing it on.
        epon_bridge_vlan *v = epon_bridge_vlan_lookup(bridge(vr, "1"), vid);
        // "none" means that the VLAN does not exist, while an empty string means that it exists
        // without members. The count shown belongs to the port on the bridge, so a port in two
        // VLANs reads "5003:3" in both.
        if (!v) return "none";
        std::string s;
        struct listnode *n;
        epon_bridge_port *p;
        LIST_LOOP(v->port_list, p, n) {
            s += (s.empty() ? "" : " ") + std::to_string(p->ifindex) + ":" +
                 std::to_string(p->refcnt);
        }
        return s;
    }
    Bytes vlan(uint16_t type, uint32_t vr, uint16_t vid, const char *name, const char *br = "1") {
        return nsmpeer::bridge_vlan(type, vr, br, vid, name);
    }
    Bytes port(uint16_t type, uint32_t vr, uint32_t ifindex, std::vector<uint16_t> vids,
               const char *br = "1") {
        return nsmpeer::vlan_port(type, vr, br, ifindex, vids);
    }
    int markers = 0;
};

constexpr uint16_t BR_ADD = NSM_MSG_BRIDGE_ADD, BR_DEL = NSM_MSG_BRIDGE_DELETE,
                   VL_ADD = NSM_MSG_BRIDGE_ADD_VLAN, VL_DEL = NSM_MSG_BRIDGE_DELETE_VLAN,
                   IF_ADD = NSM_MSG_BRIDGE_VLAN_ADD_IF, IF_DEL = NSM_MSG_BRIDGE_VLAN_DELETE_IF;

} // namespace

TEST_F(Link, RegistersAndMirrorsBridgeVlanAndPortSequences) {
    start_with_peer();
    EXPECT_EQ(nsmpeer::describe(peer.received().front()),
              "register version=1 protocol=30 services=0,1,3,23");

    // The bits above the 12-bit VLAN id do not take part in the match: 0x1014 & 0x0fff is 0x014,
    // which is 20. The one port message thus puts interface 5003 into VLANs 10 and 20, giving 1 +
    // 2 = 3.
    send({nsmpeer::bridge(BR_ADD, 0, "1", 1), vlan(VL_ADD, 0, 10, "ten"),
          vlan(VL_ADD, 0, 20, "twenty"), port(IF_ADD, 0, 5003, {10, 0x1014})});
    EXPECT_EQ(members(0, 10), "5003:3");
    EXPECT_EQ(members(0, 20), "5003:3");
    epon_bridge_port *p = epon_bridge_port_lookup(bridge(0, "1"), 5003);
    ASSERT_NE(p, nullptr);
    // The port message carries only an ifindex. The name comes from the interface announced
    // earlier, and for an index without one, like 9999 below, no port is added.
    EXPECT_STREQ(p->name, "pon0/1");
    EXPECT_EQ(p->kind, 2u);

    // The rows run in order on one mirror, so each expectation builds on the rows before it, and
    // moving or removing one changes the later ones. For instance, 5004 rises to 3 when it joins
    // VLAN 20 and falls back to 2 when VLAN 10 is deleted.
    struct Step {
        const char *what;
        Bytes frame;
        std::string vlan10, vlan20;
    } steps[] = {
        {"same port again", port(IF_ADD, 0, 5003, {10}), "5003:3", "5003:3"},
        {"port message naming bridge 2 goes to bridge 1", port(IF_ADD, 0, 5004, {10}, "2"),
         "5003:3 5004:2", "5003:3"},
        {"unknown interface", port(IF_ADD, 0, 9999, {10, 20}), "5003:3 5004:2", "5003:3"},
        {"VLAN not in the bridge", port(IF_ADD, 0, 5005, {30}), "5003:3 5004:2", "5003:3"},
        {"VLAN add for an existing id", vlan(VL_ADD, 0, 10, "other"), "5003:3 5004:2", "5003:3"},
        {"bridge add again with another type", nsmpeer::bridge(BR_ADD, 0, "1", 7), "5003:3 5004:2",
         "5003:3"},
        {"VLAN add for a missing bridge", vlan(VL_ADD, 0, 30, "thirty", "5"), "5003:3 5004:2",
         "5003:3"},
        {"port leaves VLAN 10", port(IF_DEL, 0, 5003, {10}), "5004:2", "5003:2"},
        {"port delete naming bridge 2, VLAN 0x1014", port(IF_DEL, 0, 5003, {0x1014}, "2"), "5004:2",
         ""},
        {"bridge delete changes nothing", nsmpeer::bridge(BR_DEL, 0, "1", 1), "5004:2", ""},
        {"port rejoins VLAN 20", port(IF_ADD, 0, 5004, {20}), "5004:3", "5004:3"},
        {"VLAN 10 deleted, port stays in 20", vlan(VL_DEL, 0, 10, "ten"), "none", "5004:2"},
        {"VLAN 20 deleted", vlan(VL_DEL, 0, 20, "twenty"), "none", "none"},
    };
    for (auto &s : steps) {
        SCOPED_TRACE(s.what);
        send({s.frame});
        EXPECT_EQ(members(0, 10), s.vlan10);
        EXPECT_EQ(members(0, 20), s.vlan20);
    }
    // The bridge outlives both the delete message and its last VLAN, and it keeps type 1 although
    // the repeated add carried 7.
    epon_bridge *b = bridge(0, "1");
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->type, 1);
    EXPECT_EQ(LISTCOUNT(b->port_list), 0u);
    EXPECT_EQ(route_top(b->vlan_table), nullptr);
    EXPECT_EQ(bridge(0, "5"), nullptr);
}

TEST_F(Link, VirtualRoutersKeepTheirOwnMirror) {
    start_with_peer();
    send({nsmpeer::bridge(BR_ADD, 1, "1", 0), vlan(VL_ADD, 1, 5, "five"),
          port(IF_ADD, 1, 100, {0x1005}), nsmpeer::bridge(BR_ADD, 4, "1", 0)});
    EXPECT_EQ(members(1, 5), "100:2");
    EXPECT_EQ(bridge(0, "1"), nullptr);
    EXPECT_EQ(epon_master_lookup_by_id(lc, 4), nullptr); // never announced

    // Deleting the router drops its master with the whole mirror, and later bridge and VLAN
    // messages for that id do not bring it back. The markers still arrive because they use router
    // 9.
    send({nsmpeer::vr_delete(1)});
    EXPECT_EQ(epon_master_lookup_by_id(lc, 1), nullptr);
    send({nsmpeer::bridge(BR_ADD, 1, "1", 0), vlan(VL_ADD, 1, 6, "six")});
    EXPECT_EQ(epon_master_lookup_by_id(lc, 1), nullptr);
}

TEST_F(Link, MalformedPortMessagesChangeNothing) {
    start_with_peer();
    send({nsmpeer::bridge(BR_ADD, 0, "1", 0), vlan(VL_ADD, 0, 10, "ten")});
    Bytes past_end = port(IF_ADD, 0, 5003, {10});
    past_end[past_end.size() - 4] = 0x7f; // count 0x7f01, two bytes of entries
    Bytes short_msg = port(IF_ADD, 0, 5003, {10});
    short_msg.resize(short_msg.size() - 1);
    // The header is written again with the shorter length, so the frame is consistent as a frame
    // and only its last VLAN entry is a byte short. With the old length the reader would take the
    // missing byte from the next frame.
    nsm_encode_header(short_msg.data(), uint16_t(short_msg.size()), IF_ADD, 0);
    send({past_end, short_msg});
    EXPECT_EQ(members(0, 10), "");
    // A valid message on the same connection still works, and the count of one connection shows
    // that the bad frames did not make the link reconnect.
    send({port(IF_ADD, 0, 5003, {10})});
    EXPECT_EQ(members(0, 10), "5003:2");
    EXPECT_EQ(peer.connections(), 1u);
}

TEST_F(Link, PortStateIsSentFromADriverThread) {
    start_with_peer();
    std::thread driver([] {
        EXPECT_EQ(epon_send_port_state_to_nsm(EPON_NSM_PON_IFINDEX_BASE + 3, 1), 0);
        EXPECT_EQ(epon_send_port_state_to_nsm(EPON_NSM_PON_IFINDEX_BASE + 0, 0), 0);
        EXPECT_EQ(epon_send_port_state_to_nsm(EPON_NSM_PON_IFINDEX_BASE + 7, 2), 0);
        EXPECT_EQ(epon_send_epon_onu_reg_dereg_to_nsm(1, 2, 3, 4, 1), 0);
        EXPECT_EQ(epon_send_epon_onu_reg_dereg_to_nsm(5, 6, 7, 8, 0), 0);
    });
    // Six frames are the registration and the five sent by the thread. The loop has to run here
    // while the thread is sending, so the join comes afterwards.
    ASSERT_TRUE(run_until([&] { return peer.received().size() == 6; }));
    driver.join();
    std::vector<std::string> got;
    for (auto &f : peer.received()) got.push_back(nsmpeer::describe(f));
    // State 1 becomes flags=2, while 0 and 2 both become flags=1. The last argument of the ONU
    // call maps the same way for 1 and 0, and its first four values pass through unchanged. The
    // frames arrive in the order of the calls.
    EXPECT_THAT(got, ::testing::ElementsAre(::testing::StartsWith("register "),
                                            "port-state flags=2 reserved=0 ifindex=5006",
                                            "port-state flags=1 reserved=0 ifindex=5003",
                                            "port-state flags=1 reserved=0 ifindex=5010",
                                            "onu-reg flags=2 values=1,2,3,4",
                                            "onu-reg flags=1 values=5,6,7,8"));
}

// A callback without header, argument or message is ignored (and must not crash).
TEST_F(Link, CallbacksWithoutHeaderArgumentOrMessageAreIgnored) {
    epon_master *m = epon_master_lookup_by_id(lc, 0);
    epon_bridge *b = epon_bridge_add(m, "1", 0);
    ASSERT_NE(epon_bridge_vlan_add(m, b, 10, "ten", 0), nullptr);
    nsm_msg_header hdr = {0, 0, 0};
    nsm_msg_bridge br = {"2", 0};
    nsm_msg_bridge_vlan vl = {0, 0, 11, "eleven", "1"};
    uint16_t vids[] = {10};
    nsm_msg_bridge_vlan_port pt = {0, 5003, 1, 0, vids, "1"};
    struct {
        nsm_msg_callback_t cb;
        void *msg;
    } calls[] = {
        {epon_nsm_recv_bridge_add, &br},         {epon_nsm_recv_bridge_delete, &br},
        {epon_nsm_recv_bridge_add_vlan, &vl},    {epon_nsm_recv_bridge_delete_vlan, &vl},
        {epon_nsm_recv_bridge_vlan_add_if, &pt}, {epon_nsm_recv_bridge_vlan_delete_if, &pt},
    };
    // With the interface in place, an ignored port call can't be put down to an unknown ifindex.
    // The final call, which succeeds, differs only in having all its arguments.
    ASSERT_NE(if_create(lc, 0, "pon0/1", 5003), nullptr);
    for (auto &c : calls) {
        EXPECT_EQ(c.cb(nullptr, lc, c.msg), 0);
        EXPECT_EQ(c.cb(&hdr, nullptr, c.msg), 0);
        EXPECT_EQ(c.cb(&hdr, lc, nullptr), 0);
    }
    EXPECT_EQ(bridge(0, "2"), nullptr);
    EXPECT_EQ(epon_bridge_vlan_lookup(b, 11), nullptr);
    EXPECT_EQ(members(0, 10), "");
    // The same calls with everything given do reach the mirror.
    EXPECT_EQ(epon_nsm_recv_bridge_vlan_add_if(&hdr, lc, &pt), 0);
    EXPECT_EQ(members(0, 10), "5003:2");
}

namespace {

// The nsmpeer program as a child process.
pid_t spawn_peer(const std::string &script, const std::string &record) {
    // PON_BUILD_DIR must be set, since a string can't be built from the null that getenv returns
    // otherwise. Both tests that come here assert it first.
    std::string prog = std::string(getenv("PON_BUILD_DIR")) + "/sim/nsmpeer/nsmpeer";
    std::vector<std::string> args = {prog, "-r", record, script};
    // The pointers lead into the strings of args, which must stay alive and unchanged until
    // posix_spawn returns.
    std::vector<char *> argv;
    for (auto &a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = -1;
    if (posix_spawn(&pid, prog.c_str(), nullptr, nullptr, argv.data(), environ) != 0) return -1;
    return pid;
}

// The pid must be a real child: kill with -1 would signal every process the user is allowed to
// reach, so callers assert pid > 0 first. A result of 0 means that the peer handled SIGTERM and
// exited normally; death by a signal gives -1.
int stop_peer(pid_t pid) {
    kill(pid, SIGTERM);
    int st = 0;
    while (waitpid(pid, &st, 0) < 0 && errno == EINTR) {
    }
    return WIFEXITED(st) ? WEXITSTATUS(st) : -1;
}

// Counts lines that equal the text in full. A file that can't be opened yet gives 0, so the
// function can be polled while the peer is still starting.
size_t lines_with(const std::string &file, const std::string &text) {
    std::ifstream in(file);
    size_t n = 0;
    for (std::string l; std::getline(in, l);) n += l == text;
    return n;
}

} // namespace

// The script `make run` hands the nsmpeer program: the box's eight PON interfaces under the names
// the CLI takes for PON interfaces, and every port in VLAN 1 of bridge "1".
TEST_F(Link, BoxScriptAnnouncesTheBox) {
    ASSERT_NE(getenv("PON_BUILD_DIR"), nullptr);
    pid_t pid = spawn_peer(NSM_BOX_SCRIPT, root() + "/box.record");
    ASSERT_GT(pid, 0);
    epon_initialize(lc);
    // Interfaces 3 and 4 and the eight PON ports are each in VLAN 1 alone, hence the count of 1 +
    // 1 = 2 throughout.
    const std::string all = "3:2 4:2 5003:2 5004:2 5005:2 5006:2 5007:2 5008:2 5009:2 5010:2";
    ASSERT_TRUE(run_until([&] { return members(0, 1) == all; })) << members(0, 1);
    for (uint32_t port = 0; port < 8; port++) {
        SCOPED_TRACE(port);
        struct interface *ifp = ifg_lookup_by_index(lc->ifg, EPON_NSM_PON_IFINDEX_BASE + port);
        ASSERT_NE(ifp, nullptr);
        EXPECT_EQ(std::string(ifp->name), "pon0/" + std::to_string(port + 1));
        EXPECT_EQ(ifp->vr_id, 0u);
    }
    EXPECT_EQ(ifg_lookup_by_index(lc->ifg, EPON_NSM_PON_IFINDEX_BASE + 8), nullptr);
    EXPECT_STREQ(epon_bridge_vlan_lookup(bridge(0, "1"), 1)->name, "default");
    EXPECT_EQ(stop_peer(pid), 0);
}

TEST_F(Link, PeerProgramGoesAwayAndComesBack) {
    ASSERT_NE(getenv("PON_BUILD_DIR"), nullptr);
    std::string script = root() + "/nsm.script", record = root() + "/nsm.record";
    // The stream is a temporary that closes at the end of the statement, so the script is complete
    // on disk before the peer starts. The port line for 5004 names bridge 2 and VLAN 0x100a, yet
    // is expected in VLAN 10 of bridge "1".
    std::ofstream(script) << "# what NSM announces on every registration\n"
                             "vr-add 1 vr1\n"
                             "if-add 0 5003 pon0/1\nif-add 0 5004 pon0/2\nif-add 1 100 eth100\n"
                             "bridge-add 0 1 1\nvlan-add 0 1 10 ten\nvlan-add 0 1 20 twenty 1\n"
                             "port-add 0 1 5003 10 20\nport-add 0 2 5004 0x100a\n"
                             "bridge-add 1 1 0\nvlan-add 1 1 7 seven\nport-add 1 1 100 7\n";
    pid_t pid = spawn_peer(script, record);
    ASSERT_GT(pid, 0);
    epon_initialize(lc);
    auto full = [&] { return members(0, 10) == "5003:3 5004:2" && members(1, 7) == "100:2"; };
    ASSERT_TRUE(run_until(full));
    EXPECT_EQ(members(0, 20), "5003:3");

    EXPECT_EQ(stop_peer(pid), 0);
    ASSERT_TRUE(run_until([&] { return !connected(); }));
    EXPECT_EQ(epon_master_lookup_by_id(lc, 1), nullptr); // its virtual router went with NSM
    EXPECT_EQ(ifg_lookup_by_index(lc->ifg, 5003), nullptr);
    EXPECT_EQ(members(0, 10), "5003:3 5004:2"); // the privileged mirror stays
    EXPECT_EQ(epon_send_port_state_to_nsm(5003, 1), -1);

    pid = spawn_peer(script, record);
    ASSERT_GT(pid, 0);
    // The wait looks at things that vanished with the old connection: router 1's member and
    // interface 5004. Router 0's mirror stayed, so its members would match before the peer had
    // announced anything.
    ASSERT_TRUE(run_until([&] {
        return connected() && members(1, 7) == "100:2" && ifg_lookup_by_index(lc->ifg, 5004);
    }));
    EXPECT_TRUE(full()); // announced twice, counted once
    EXPECT_EQ(members(0, 20), "5003:3");
    EXPECT_EQ(epon_send_port_state_to_nsm(5004, 1), 0);
    // The send only hands the frame to the link; another process receives and records it, so the
    // file has to be polled while the loop runs.
    ASSERT_TRUE(run_until(
        [&] { return lines_with(record, "port-state flags=2 reserved=0 ifindex=5004") == 1; }));
    EXPECT_EQ(stop_peer(pid), 0);
    // Both peer runs were given the same record file, so two registration lines show one
    // registration for each run.
    EXPECT_EQ(lines_with(record, "register version=1 protocol=30 services=0,1,3,23"), 2u);
}
