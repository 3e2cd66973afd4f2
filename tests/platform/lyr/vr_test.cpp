// The library context, virtual routers and their hooks, interfaces, Ethernet addresses and
// the host name.
#include "platform/lyr/lyr_if.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <cstring>
#include <string>
#include <vector>

// Checks the address converter and station address test, the library context with its virtual
// routers and interfaces, and the host name store. The router and interface tests each build a
// context with lib_start, work on it through lookups, creates and deletes, and end it with
// lib_stop. Router hooks append to one process-wide list, so the order and number of hook runs can
// be compared at the end. Refused calls are followed by a look at the state, to show that it did
// not change.
TEST(LyrEther, ConverterAcceptsOnlyTheTwoForms) {
    struct Case {
        const char *text;
        bool ok;
        uint8_t mac[6];
    } cases[] = {
        {"0011.2233.4455", true, {0x00, 0x11, 0x22, 0x33, 0x44, 0x55}},
        {"a0B1.c2D3.e4F5", true, {0xa0, 0xb1, 0xc2, 0xd3, 0xe4, 0xf5}},
        {"00:11:22:33:44:55", true, {0x00, 0x11, 0x22, 0x33, 0x44, 0x55}},
        {"FF:ff:Fe:01:02:0a", true, {0xff, 0xff, 0xfe, 0x01, 0x02, 0x0a}},
        {"", false, {}},
        {"0011.2233.445", false, {}},        // short group
        {"0011.2233.44556", false, {}},      // long group
        {"0011.2233.4455 ", false, {}},      // trailing blank
        {"0011.2233.4455x", false, {}},      // trailing junk
        {"0011:2233:4455", false, {}},       // dotted form with colons
        {"00-11-22-33-44-55", false, {}},    // dashes
        {"0:11:22:33:44:55", false, {}},     // one-digit octet
        {"00:11:22:33:44:5g", false, {}},    // not hex
        {"00:11:22:33:44:55:66", false, {}}, // seven octets
        {"00:11:22:33:44:55\n", false, {}},  // line end
        {"001122334455", false, {}},         // no separators
        {"+011.2233.4455", false, {}},       // sign
        {" 011.2233.4455", false, {}},       // leading blank
        {"00:11:22.33:44:55", false, {}},    // mixed separators
    };
    for (const Case &c : cases) {
        // Prefilled with ones so that a refused text which wrote even its first octets would show
        // up in the comparison below.
        uint8_t mac[6] = {1, 1, 1, 1, 1, 1};
        int rc = l2_convert_ether_addr(c.text, mac);
        if (c.ok) {
            EXPECT_EQ(0, rc) << '"' << c.text << '"';
            EXPECT_EQ(0, memcmp(c.mac, mac, 6)) << '"' << c.text << '"';
        } else {
            EXPECT_LT(rc, 0) << '"' << c.text << '"';
            const uint8_t untouched[6] = {1, 1, 1, 1, 1, 1};
            EXPECT_EQ(0, memcmp(untouched, mac, 6)) << "refused text changed the result";
        }
    }
    uint8_t mac[6];
    EXPECT_LT(l2_convert_ether_addr(nullptr, mac), 0);
}

TEST(LyrEther, StationAddressesOnly) {
    struct Case {
        uint8_t mac[6];
        int valid;
    } cases[] = {
        {{0, 0, 0, 0, 0, 0}, 0},
        {{0xff, 0xff, 0xff, 0xff, 0xff, 0xff}, 0},
        {{0x01, 0x00, 0x5e, 0x00, 0x00, 0x01}, 0}, // IPv4 multicast
        {{0x33, 0x33, 0, 0, 0, 1}, 0},             // IPv6 multicast
        {{0x00, 0x11, 0x22, 0x33, 0x44, 0x55}, 1},
        {{0x02, 0, 0, 0, 0, 0}, 1}, // locally administered unicast
        {{0, 0, 0, 0, 0, 1}, 1},
    };
    // The answer is folded to 0 or 1, so any nonzero result counts as valid.
    for (const Case &c : cases) EXPECT_EQ(c.valid, l2_is_valid_ether_addr(c.mac) ? 1 : 0);
}

namespace {
// Shared by both hooks and the test. Its address also serves as the non-null value put in the
// router's protocol slot.
std::vector<std::string> g_hooks;
int on_create(lyr_vr *vr) {
    g_hooks.push_back("create " + std::to_string(vr->id));
    // Any non-null pointer would do: on_delete looks for it to prove that the slot survives until
    // the delete hook runs.
    vr->proto[30] = &g_hooks;
    return 0;
}
int on_delete(lyr_vr *vr) {
    // Runs before the virtual router goes: its slot and interfaces are still there.
    g_hooks.push_back("delete " + std::to_string(vr->id) + " ifs " +
                      std::to_string(LISTCOUNT(vr->ifm)) + (vr->proto[30] ? " slot" : ""));
    vr->proto[30] = nullptr;
    return 0;
}
} // namespace

TEST(LyrVr, ContextHasPrivilegedRouterAndHooksRunOnCreateAndDelete) {
    // The 30 given here comes back as lc->protocol, and the hooks use the slot of the same number.
    ASSERT_EQ(0, memory_init(30));
    lyr_ctx *lc = lib_start();
    ASSERT_NE(nullptr, lc);
    EXPECT_EQ(30, lc->protocol);
    lyr_vr *vr0 = lyr_vr_get_privileged(lc);
    ASSERT_NE(nullptr, vr0);
    EXPECT_EQ(0u, vr0->id);
    EXPECT_EQ(vr0, lyr_vr_lookup_by_id(lc, 0));
    ASSERT_NE(nullptr, lc->ifg);
    EXPECT_EQ(0u, LISTCOUNT(lc->ifg->if_list));
    EXPECT_EQ(nullptr, lyr_vr_lookup_by_id(lc, 5));

    // Router 0 was made by lib_start before the hooks are registered, so the list starts empty and
    // holds nothing about it.
    g_hooks.clear();
    EXPECT_EQ(0, lyr_vr_add_callback(lc, LYR_VR_CB_CREATE, on_create));
    EXPECT_EQ(0, lyr_vr_add_callback(lc, LYR_VR_CB_DELETE, on_delete));
    EXPECT_EQ(-1, lyr_vr_add_callback(lc, 2, on_create));
    lyr_vr *vr5 = lyr_vr_create(lc, 5, "five");
    ASSERT_NE(nullptr, vr5);
    // The second create must not run the create hook again; the list compared at the end holds one
    // "create 5".
    EXPECT_EQ(vr5, lyr_vr_create(lc, 5, "again")) << "an existing one is returned";
    EXPECT_EQ(vr5, lyr_vr_lookup_by_id(lc, 5));
    // Gives the delete hook one interface to count, and gives the lookup of index 77 after the
    // delete something that must have gone.
    ASSERT_NE(nullptr, if_create(lc, 5, "ge5", 77));
    EXPECT_EQ(0, lyr_vr_delete(lc, 5));
    EXPECT_EQ(nullptr, lyr_vr_lookup_by_id(lc, 5));
    EXPECT_EQ(nullptr, ifg_lookup_by_index(lc->ifg, 77)) << "its interfaces went with it";
    EXPECT_EQ(-1, lyr_vr_delete(lc, 5));
    EXPECT_EQ(-1, lyr_vr_delete(lc, 0)) << "the privileged one stays";
    // Two creates and three deletes were asked for, yet one of each is recorded: returning an
    // existing router and refusing a delete run no hook.
    EXPECT_EQ((std::vector<std::string>{"create 5", "delete 5 ifs 1 slot"}), g_hooks);
    lib_stop(lc);
}

TEST(LyrVr, InterfacesAreFoundByNameAndIndexInIndexOrder) {
    lyr_ctx *lc = lib_start();
    ASSERT_NE(nullptr, lc);
    lyr_vr *vr0 = lyr_vr_get_privileged(lc);
    // Created out of index order, so that the sorted walk below proves something. The names become
    // pon0/8, pon0/1 and pon0/4.
    for (uint32_t idx : {5010u, 5003u, 5006u}) {
        std::string name = "pon0/" + std::to_string(idx - 5002);
        ASSERT_NE(nullptr, if_create(lc, 0, name.c_str(), idx));
    }
    // Added last with the lowest index, so it has to be inserted at the head of the list.
    ASSERT_NE(nullptr, if_create(lc, 0, "ge1", 1));
    interface *p1 = ifg_get_by_name(lc->ifg, "pon0/1");
    ASSERT_NE(nullptr, p1);
    EXPECT_EQ(5003u, p1->ifindex);
    EXPECT_EQ(p1, ifg_lookup_by_index(lc->ifg, 5003));
    EXPECT_EQ(p1, if_lookup_by_name(vr0->ifm, "pon0/1"));
    EXPECT_EQ(nullptr, ifg_get_by_name(lc->ifg, "pon0/9")) << "an unknown name makes nothing";
    EXPECT_EQ(nullptr, if_lookup_by_name(vr0->ifm, "pon0"));
    EXPECT_EQ(4u, LISTCOUNT(lc->ifg->if_list));

    std::vector<uint32_t> order;
    listnode *n;
    interface *ifp;
    LIST_LOOP(vr0->ifm, ifp, n) order.push_back(ifp->ifindex);
    EXPECT_EQ((std::vector<uint32_t>{1, 5003, 5006, 5010}), order);

    // Announced again with another index: one record, updated and re-sorted.
    EXPECT_EQ(p1, if_create(lc, 0, "pon0/1", 5011));
    EXPECT_EQ(4u, LISTCOUNT(lc->ifg->if_list));
    // 5011 is now above 5010, so the record moves from second place to the tail while its address
    // stays the same.
    EXPECT_EQ(p1, GETDATA(lc->ifg->if_list->tail));
    EXPECT_EQ(nullptr, ifg_lookup_by_index(lc->ifg, 5003));

    EXPECT_EQ(nullptr, if_create(lc, 9, "x", 9)) << "unknown virtual router";
    EXPECT_EQ(nullptr, if_create(lc, 0, "", 9));
    EXPECT_EQ(nullptr, if_create(lc, 0, std::string(INTERFACE_NAMSIZ + 1, 'p').c_str(), 9));
    // Deleting must unlink the record from the context's list and from the router's own, hence one
    // lookup in each: four interfaces become three.
    if_delete(lc, p1);
    EXPECT_EQ(nullptr, ifg_get_by_name(lc->ifg, "pon0/1"));
    EXPECT_EQ(3u, LISTCOUNT(vr0->ifm));
    lib_stop(lc);
}

TEST(LyrHost, NameIsKeptAndRefusesWhatCannotBeOneWord) {
    char buf[64];
    ASSERT_EQ(0, host_name_get(buf, sizeof buf));
    EXPECT_NE('\0', buf[0]);
    EXPECT_EQ(0, host_name_set("olt-1"));
    ASSERT_EQ(0, host_name_get(buf, sizeof buf));
    EXPECT_STREQ("olt-1", buf);
    for (const char *bad : {"", "two words", "line\nend", "tab\t"})
        EXPECT_EQ(-1, host_name_set(bad)) << bad;
    // 64 characters need 65 bytes with the terminator, one more than buf holds.
    EXPECT_EQ(-1, host_name_set(std::string(64, 'h').c_str()));
    // The comma expression reads the name again before comparing, so this sees what is stored
    // after the refusals and not the earlier copy in buf.
    EXPECT_STREQ("olt-1", (host_name_get(buf, sizeof buf), buf));
    char small[4];
    // "olt-1" needs six bytes with its terminator; a four-byte buffer is refused rather than given
    // a cut name.
    EXPECT_EQ(-1, host_name_get(small, sizeof small));

    in_addr a;
    EXPECT_EQ(1, pal_inet_pton(AF_INET, "192.168.1.2", &a));
    EXPECT_EQ(htonl(0xC0A80102), a.s_addr);
    EXPECT_EQ(0, pal_inet_pton(AF_INET, "192.168.1", &a));
}
