// Containers: sorted list insertion, the safe walk, and the route table's lock counting.
#include "platform/lyr/lyr_table.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <string>
#include <sys/socket.h>
#include <vector>

namespace {

int by_int(void *a, void *b) {
    return *static_cast<int *>(a) - *static_cast<int *>(b);
}

int g_deleted;

prefix vlan_key(uint32_t vid) {
    prefix p{};
    p.family = AF_INET;
    p.prefixlen = 32;
    p.u.prefix4.s_addr = htonl(vid);
    return p;
}

prefix v4(const char *addr, int len) {
    prefix p{};
    p.family = AF_INET;
    p.prefixlen = static_cast<uint8_t>(len);
    inet_pton(AF_INET, addr, &p.u.prefix4);
    return p;
}

} // namespace

TEST(LyrList, SortedInsertIsStableAndSafeWalkMayDelete) {
    list *l = list_new();
    l->cmp = by_int;
    l->del = [](void *) { ++g_deleted; };
    // Two 5s: the later one goes after the earlier.
    int v[] = {5, 1, 9, 5, 3};
    for (int &x : v) listnode_add_sort(l, &x);
    std::vector<int *> seen;
    listnode *n, *nn;
    int *d;
    LIST_LOOP(l, d, n) seen.push_back(d);
    ASSERT_EQ(5u, LISTCOUNT(l));
    EXPECT_EQ((std::vector<int *>{&v[1], &v[4], &v[0], &v[3], &v[2]}), seen);

    // Deleting the current node inside the safe walk.
    LIST_LOOP_DEL(l, d, n, nn) {
        if (*d == 5) listnode_delete(l, d);
    }
    EXPECT_EQ(3u, l->count);
    EXPECT_EQ(nullptr, listnode_lookup(l, &v[0]));
    EXPECT_EQ(&v[2], GETDATA(l->tail));
    listnode_delete(l, &v[0]); // absent: nothing
    EXPECT_EQ(3u, l->count);
    g_deleted = 0;
    list_delete(l);
    EXPECT_EQ(3, g_deleted);
}

TEST(LyrRouteTable, GetAndLookupCountLocksAndBareNodesAreFreed) {
    route_table *t = route_table_init();
    prefix k = vlan_key(291);
    route_node *n = route_node_get(t, &k);
    ASSERT_NE(nullptr, n);
    EXPECT_EQ(1u, n->lock);
    EXPECT_EQ(nullptr, route_node_lookup(t, &k)) << "lookup finds only nodes that hold info";
    int info = 7;
    n->info = &info;
    route_node *same = route_node_get(t, &k);
    EXPECT_EQ(n, same);
    EXPECT_EQ(2u, n->lock);
    route_unlock_node(same);
    route_node *found = route_node_lookup(t, &k);
    ASSERT_EQ(n, found);
    EXPECT_EQ(2u, n->lock);
    route_unlock_node(found);
    EXPECT_EQ(1u, n->lock);
    // Lock 1 held for the info: releasing it with the info gone frees the node.
    n->info = nullptr;
    route_unlock_node(n);
    EXPECT_EQ(0u, t->count);
    EXPECT_EQ(nullptr, t->top);
    // Host bits beyond the length do not make another node.
    prefix p1 = v4("10.1.2.3", 8), p2 = v4("10.0.0.0", 8);
    route_node *a = route_node_get(t, &p1);
    route_node *b = route_node_get(t, &p2);
    EXPECT_EQ(a, b);
    EXPECT_EQ(2u, a->lock);
    route_unlock_node(a);
    route_unlock_node(b);
    EXPECT_EQ(0u, t->count);
    // Over-long prefixes and other families are refused.
    prefix bad = v4("10.0.0.0", 33);
    EXPECT_EQ(nullptr, route_node_get(t, &bad));
    route_table_finish(t);
}

namespace {
// Locks of every node, in walk order, without touching them.
void collect(route_node *n, std::vector<uint32_t> &locks) {
    if (!n) return;
    locks.push_back(n->lock);
    collect(n->link[0], locks);
    collect(n->link[1], locks);
}
} // namespace

TEST(LyrRouteTable, WalkVisitsInOrderHoldingOnlyTheCurrentNode) {
    route_table *t = route_table_init();
    static uint32_t ids[] = {300, 10, 20, 4094, 1, 291, 2};
    for (uint32_t &id : ids) {
        prefix k = vlan_key(id);
        route_node *n = route_node_get(t, &k); // this lock stays with the info
        n->info = &id;
    }
    const uint32_t nodes = t->count; // holders plus junctions
    std::vector<uint32_t> before;
    collect(t->top, before);

    std::vector<uint32_t> order;
    for (route_node *n = route_top(t); n; n = route_next(n)) {
        std::vector<uint32_t> now;
        collect(t->top, now);
        uint32_t extra = 0;
        for (size_t i = 0; i < now.size(); ++i) extra += now[i] - before[i];
        EXPECT_EQ(1u, extra) << "the walk holds exactly one lock";
        if (n->info) order.push_back(*static_cast<uint32_t *>(n->info));
    }
    EXPECT_EQ((std::vector<uint32_t>{1, 2, 10, 20, 291, 300, 4094}), order);
    std::vector<uint32_t> after;
    collect(t->top, after);
    EXPECT_EQ(before, after) << "every lock the walk took was released";
    EXPECT_EQ(nodes, t->count);

    // Leaving the walk early: the caller releases the node it stopped at.
    route_node *stop = route_top(t);
    stop = route_next(stop);
    route_unlock_node(stop);
    collect(t->top, after = {});
    EXPECT_EQ(before, after);

    // Deleting while walking, as a VLAN table is cleaned: drop the info and its lock.
    for (route_node *n = route_top(t); n; n = route_next(n)) {
        if (!n->info) continue;
        n->info = nullptr;
        route_unlock_node(n);
    }
    EXPECT_EQ(0u, t->count);
    EXPECT_EQ(nullptr, t->top);
    route_table_finish(t);
}

TEST(LyrRouteTable, FinishFreesNodesWhateverTheirLocks) {
    route_table *t = route_table_init();
    for (uint32_t id = 1; id < 200; id += 3) {
        prefix k = vlan_key(id);
        route_node_get(t, &k);
        route_node_get(t, &k);
    }
    route_table_finish(t); // the sanitizer reports anything left behind
}
