// Containers: a doubly linked list and a binary prefix trie.
#include "platform/lyr/lyr.h"
#include "platform/lyr/lyr_table.h"

#include <cstdlib>
#include <cstring>
#include <sys/socket.h>

// Definitions take C linkage from the header's declarations.

/* ---------------------------------------------------------------------------------------------
 * List */

struct list *list_new(void) {
    // Zeroed memory is a valid empty list with neither cmp nor del set; null when memory runs out.
    return static_cast<struct list *>(calloc(1, sizeof(struct list)));
}

// Frees the nodes, and the data too if del is set; otherwise the data stays with its owner.
void list_delete(struct list *l) {
    if (!l) return;
    struct listnode *n = l->head;
    while (n) {
        // Read before the node is freed.
        struct listnode *next = n->next;
        if (l->del) l->del(n->data);
        free(n);
        n = next;
    }
    free(l);
}

namespace {

struct listnode *lnode_new(void *data) {
    auto *n = static_cast<struct listnode *>(calloc(1, sizeof(struct listnode)));
    if (n) n->data = data;
    return n;
}

// Links n in front of at, or at the tail when at is null. n must come fresh from lnode_new, since
// only the pointers that change are written and the others are taken to be null.
void insert_before(struct list *l, struct listnode *at, struct listnode *n) {
    if (!at) { // append
        n->prev = l->tail;
        if (l->tail)
            l->tail->next = n;
        else
            l->head = n;
        l->tail = n;
    } else {
        n->next = at;
        n->prev = at->prev;
        if (at->prev)
            at->prev->next = n;
        else
            l->head = n;
        at->prev = n;
    }
    l->count++;
}

} // namespace

// When no node can be allocated the data is not added, and the caller is not told.
void listnode_add(struct list *l, void *data) {
    if (!l) return;
    if (struct listnode *n = lnode_new(data)) insert_before(l, nullptr, n);
}

// Inserts before the first element that sorts after data, so equal elements keep their order of
// arrival: adding a 3 to 1, 3, 5 puts it after the old 3. Without cmp this is a plain append.
void listnode_add_sort(struct list *l, void *data) {
    if (!l) return;
    struct listnode *n = lnode_new(data);
    if (!n) return;
    struct listnode *at = nullptr;
    if (l->cmp)
        for (at = l->head; at; at = at->next)
            if (l->cmp(data, at->data) < 0) break;
    insert_before(l, at, n);
}

// Compares pointers, not contents; cmp plays no part.
struct listnode *listnode_lookup(struct list *l, void *data) {
    if (!l) return nullptr;
    for (struct listnode *n = l->head; n; n = n->next)
        if (n->data == data) return n;
    return nullptr;
}

// Unlinks the first node that holds this pointer and frees the node only. del is not called, so
// the data remains valid and is the caller's to free.
void listnode_delete(struct list *l, void *data) {
    struct listnode *n = listnode_lookup(l, data);
    if (!n) return;
    if (n->prev)
        n->prev->next = n->next;
    else
        l->head = n->next;
    if (n->next)
        n->next->prev = n->prev;
    else
        l->tail = n->prev;
    l->count--;
    free(n);
}

/* ---------------------------------------------------------------------------------------------
 * Route table */

namespace {

// The longest prefix of the family in bits; 0 marks a family the table does not take.
unsigned max_len(uint8_t family) {
    return family == AF_INET ? 32 : family == AF_INET6 ? 128 : 0;
}

unsigned bit_at(const struct prefix *p, unsigned i) {
    // Bit 0 is the top bit of the first byte: bit 9 is in byte 1, shifted down by 6.
    return (p->u.bytes[i / 8] >> (7 - i % 8)) & 1u;
}

// Clears every bit past prefixlen, so 10.1.2.3/8 and 10.0.0.0/8 are one node.
void apply_mask(struct prefix *p) {
    unsigned len = p->prefixlen;
    for (unsigned i = 0; i < sizeof p->u.bytes; ++i) {
        if (len >= 8) {
            len -= 8;
        } else {
            // For a /20, two whole bytes are kept, then len is 4 and the mask 0xF0. Once len is 0
            // the low byte of 0xFF00 is 0, which clears the remaining bytes.
            p->u.bytes[i] &= static_cast<uint8_t>(0xFF00u >> len);
            len = 0;
        }
    }
}

// True when n covers p: n is no longer than p and their first n->prefixlen bits agree.
bool covers(const struct prefix *n, const struct prefix *p) {
    if (n->prefixlen > p->prefixlen) return false;
    unsigned full = n->prefixlen / 8, rest = n->prefixlen % 8;
    if (memcmp(n->u.bytes, p->u.bytes, full) != 0) return false;
    // On a byte boundary all is compared already; going on would read the byte after the prefix,
    // which for a full-length one may lie past the address.
    if (!rest) return true;
    uint8_t mask = static_cast<uint8_t>(0xFF00u >> rest);
    // For a /12, one byte went through memcmp and the mask 0xF0 compares the top four bits of the
    // second.
    return (n->u.bytes[full] & mask) == (p->u.bytes[full] & mask);
}

// The longest prefix that covers both a and b.
struct prefix common(const struct prefix *a, const struct prefix *b) {
    struct prefix c {};
    c.family = a->family;
    unsigned lim = a->prefixlen < b->prefixlen ? a->prefixlen : b->prefixlen;
    unsigned len = 0;
    while (len < lim && bit_at(a, len) == bit_at(b, len)) ++len;
    memcpy(c.u.bytes, a->u.bytes, sizeof c.u.bytes);
    c.prefixlen = static_cast<uint8_t>(len);
    apply_mask(&c);
    return c;
}

// The node starts unlinked, with no lock and no info. It counts in t->count at once, junctions
// included, and node_delete takes it off again.
struct route_node *node_new(struct route_table *t, const struct prefix *p) {
    auto *n = static_cast<struct route_node *>(calloc(1, sizeof(struct route_node)));
    if (!n) return nullptr;
    n->p = *p;
    n->table = t;
    t->count++;
    return n;
}

// Hangs child under parent (or at the top) on the side its next bit says.
void set_link(struct route_table *t, struct route_node *parent, struct route_node *child) {
    child->parent = parent;
    if (parent)
        parent->link[bit_at(&child->p, parent->p.prefixlen)] = child;
    else
        t->top = child;
}

// Removes a node that has neither lock nor info, and then its parent when that became
// a bare junction; nodes with two children stay as junctions.
void node_delete(struct route_node *n) {
    while (n && n->lock == 0 && !n->info && !(n->link[0] && n->link[1])) {
        struct route_table *t = n->table;
        struct route_node *child = n->link[0] ? n->link[0] : n->link[1];
        struct route_node *parent = n->parent;
        // At most one child is left here, and it moves up into n's place. It shares n's leading
        // bits, so it belongs on the same side of the parent.
        if (child) child->parent = parent;
        if (parent)
            parent->link[parent->link[0] == n ? 0 : 1] = child;
        else
            t->top = child;
        t->count--;
        free(n);
        // The parent has lost a child or had it replaced; the loop condition decides whether it
        // goes as well. A locked parent, or one with info, ends the climb.
        n = parent;
    }
}

// Also guards bit_at and covers, which index the address bytes by prefixlen without a check.
bool valid_key(const struct route_table *t, const struct prefix *p) {
    if (!t || !p) return false;
    unsigned max = max_len(p->family);
    if (!max || p->prefixlen > max) return false;
    // One family per table: bits of different families do not compare.
    return !t->top || t->top->p.family == p->family;
}

} // namespace

struct route_table *route_table_init(void) {
    return static_cast<struct route_table *>(calloc(1, sizeof(struct route_table)));
}

// Frees every node whatever its locks, so no node pointer may be used afterwards. What info points
// to is not freed.
void route_table_finish(struct route_table *t) {
    if (!t) return;
    struct route_node *n = t->top;
    while (n) {
        if (n->link[0]) {
            n = n->link[0];
            continue;
        }
        if (n->link[1]) {
            n = n->link[1];
            continue;
        }
        struct route_node *parent = n->parent;
        // Cutting the link makes the next visit to the parent go to its other child, or free it
        // when none is left. Walking by parent pointers needs no recursion.
        if (parent) parent->link[parent->link[0] == n ? 0 : 1] = nullptr;
        free(n);
        n = parent;
    }
    free(t);
}

struct route_node *route_lock_node(struct route_node *n) {
    if (n) n->lock++;
    return n;
}

// Gives back one lock. The node may be freed here when that was the last one and info is null, so
// the caller must not use it afterwards.
void route_unlock_node(struct route_node *n) {
    if (!n) return;
    if (n->lock == 0) {
        zlog_err(nullptr, "route table: unlock of a node that holds no lock");
        return;
    }
    n->lock--;
    node_delete(n);
}

// Finds the node for exactly this prefix or creates it. The result carries a lock the caller must
// release, and its info is null when the node is new or was a junction.
struct route_node *route_node_get(struct route_table *t, const struct prefix *key) {
    if (!valid_key(t, key)) return nullptr;
    struct prefix p = *key;
    apply_mask(&p);

    struct route_node *match = nullptr, *n = t->top;
    while (n && covers(&n->p, &p)) {
        if (n->p.prefixlen == p.prefixlen) return route_lock_node(n);
        // match ends as the deepest node that covers p and is shorter; the new node or junction
        // goes below it.
        match = n;
        n = n->link[bit_at(&p, n->p.prefixlen)];
    }

    struct route_node *made;
    if (!n) {
        // The branch ended at an empty link, so the new node becomes a leaf under match, or the
        // top of an empty table.
        made = node_new(t, &p);
        if (!made) return nullptr;
        set_link(t, match, made);
    } else {
        // n branches off p somewhere: put their common prefix between match and n.
        struct prefix c = common(&n->p, &p);
        struct route_node *junction = node_new(t, &c);
        if (!junction) return nullptr;
        // The junction takes over the link of match that led to n, and n is then hung below it.
        set_link(t, match, junction);
        set_link(t, junction, n);
        if (c.prefixlen == p.prefixlen) {
            made = junction;
        } else {
            made = node_new(t, &p);
            if (!made) {
                // The junction has only n below it, so node_delete removes it and puts n back
                // under match.
                node_delete(junction);
                return nullptr;
            }
            set_link(t, junction, made);
        }
    }
    return route_lock_node(made);
}

// An exact match, not the longest one. A node without info counts as absent, so junctions are
// never returned. A hit is locked for the caller.
struct route_node *route_node_lookup(struct route_table *t, const struct prefix *key) {
    if (!valid_key(t, key)) return nullptr;
    struct prefix p = *key;
    apply_mask(&p);
    struct route_node *n = t->top;
    while (n && covers(&n->p, &p)) {
        if (n->p.prefixlen == p.prefixlen) return n->info ? route_lock_node(n) : nullptr;
        n = n->link[bit_at(&p, n->p.prefixlen)];
    }
    return nullptr;
}

// Starts a walk for route_next. The node may be a junction, so the caller has to check info.
struct route_node *route_top(struct route_table *t) {
    if (!t || !t->top) return nullptr;
    return route_lock_node(t->top);
}

// Steps to the next node in preorder: a prefix before the longer ones inside it, and the 0 side
// before the 1 side. It takes over the caller's lock on n and returns the next node locked; a walk
// that stops early must unlock the node it holds.
struct route_node *route_next(struct route_node *n) {
    if (!n) return nullptr;
    struct route_node *next = nullptr;
    if (n->link[0]) {
        next = n->link[0];
    } else if (n->link[1]) {
        next = n->link[1];
    } else {
        // From a leaf, climbs until it leaves a 0 side whose parent also has a 1 side. Reaching
        // the top without one ends the walk with null.
        for (struct route_node *c = n; c->parent; c = c->parent) {
            if (c == c->parent->link[0] && c->parent->link[1]) {
                next = c->parent->link[1];
                break;
            }
        }
    }
    // Lock the next one first: releasing n may free n and junctions above it, never next.
    route_lock_node(next);
    route_unlock_node(n);
    return next;
}
