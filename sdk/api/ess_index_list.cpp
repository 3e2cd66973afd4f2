// Index lists: per-chip lists of the rules the switch services programmed, each handing out the
// lowest free index of a caller's range.
#include <stdio.h>
#include <stdlib.h>

#include "sdk/api/ess_internal.h"
#include "sdk/link/link.h"

namespace {

// Each entry remembers its own size, so a read never copies past the block.
struct entry_box {
    // Counts the record's bytes only, without this header.
    uint32_t size;
    // The alignment puts the record at offset 16, so it can hold any ordinary type. A 20-byte
    // record takes a 36-byte block.
    alignas(16) unsigned char data[];
};

// The result points past the header, so it must be released with entry_free, never with free
// directly. The bytes are not initialised.
ess_index_entry *entry_alloc(uint32_t size) {
    auto *b = static_cast<entry_box *>(malloc(sizeof(entry_box) + size));
    if (!b) return nullptr;
    b->size = size;
    return reinterpret_cast<ess_index_entry *>(b->data);
}

// Valid only for pointers that entry_alloc returned, as it steps back to the header in front of
// them.
entry_box *box_of(ess_index_entry *e) {
    return reinterpret_cast<entry_box *>(reinterpret_cast<unsigned char *>(e) -
                                         offsetof(entry_box, data));
}

void entry_free(ess_index_entry *e) {
    free(box_of(e));
}

// Copies the smaller of the two sizes and zeroes what is left of the buffer. With 20 bytes held, a
// 32-byte request gets 20 copied and 12 zeroed, and an 8-byte request gets just the first 8.
void entry_copy_out(ess_index_entry *e, void *buffer, uint32_t size) {
    uint32_t held = box_of(e)->size;
    memcpy(buffer, e, size < held ? size : held);
    if (size > held) memset(static_cast<uint8_t *>(buffer) + held, 0, size - held);
}

// The link node must be the first member of ess_index_entry for this cast to hold.
ess_index_entry *first_of(ess_index_list *l) {
    return reinterpret_cast<ess_index_entry *>(cs_lst_first(&l->lst));
}
ess_index_entry *next_of(ess_index_entry *e) {
    return reinterpret_cast<ess_index_entry *>(cs_lst_next(&e->node));
}

ess_index_entry *find(ess_index_list *l, uint32_t index) {
    for (ess_index_entry *e = first_of(l); e; e = next_of(e))
        if (e->index == index) return e;
    return nullptr;
}

// Holds a mutex for the enclosing scope, so early returns release it too. Copying is deleted
// because a second destructor would unlock the same mutex again.
struct lock {
    explicit lock(uint32_t id) : id_(id) { cs_mutex_lock(id_); }
    ~lock() { cs_mutex_unlock(id_); }
    lock(const lock &) = delete;
    lock &operator=(const lock &) = delete;
    uint32_t id_;
};

ess_dev_index_node *dev_first(ess_dev_index_list *d) {
    return reinterpret_cast<ess_dev_index_node *>(cs_lst_first(&d->lst));
}
ess_dev_index_node *dev_next(ess_dev_index_node *n) {
    return reinterpret_cast<ess_dev_index_node *>(cs_lst_next(&n->node));
}

ess_dev_index_list g_test_list;

// The bytes every kept record starts with: link words and index.
constexpr uint32_t kEntryHead = offsetof(ess_index_entry, index) + sizeof(uint32_t);

} // namespace

extern "C" {

// The name and its terminator must fit in ESS_NAME_LEN. A list has to pass through here before any
// other call, as they all use its mutex or links.
int ess_index_list_init(ess_index_list *list, const char *name) {
    if (!list || !name || strlen(name) >= ESS_NAME_LEN) {
        ESS_ASSERT_FAIL("ess_index_list_init");
        return SDK_LINK_BAD_ARGUMENT;
    }
    if (cs_mutex_init(&list->mutex, name, 0) != 0) return -1;
    cs_lst_init(&list->lst, nullptr);
    return 0;
}

// Takes no lock, so the caller must hold the list's mutex for the answer to stay true;
// ess_index_list_add does. It tries each index from lo upward against the whole list: with 350,
// 351 and 353 held, a range from 350 gives 352. A full range returns -1 and leaves the output
// alone.
int ess_index_list_avail_index_get(ess_index_list *list, uint32_t lo, uint32_t hi,
                                   uint32_t *index) {
    if (!list || !index || lo > hi) {
        ESS_ASSERT_FAIL("ess_index_list_avail_index_get");
        return SDK_LINK_BAD_ARGUMENT;
    }
    for (uint32_t cand = lo;; ++cand) {
        bool held = false;
        for (ess_index_entry *e = first_of(list); e; e = next_of(e))
            if (e->index == cand) held = true;
        if (!held) {
            *index = cand;
            return 0;
        }
        // Testing for the end here, not in the loop header, keeps a hi of 0xFFFFFFFF from wrapping
        // the counter into an endless loop.
        if (cand == hi) return -1;
    }
}

// Keeps its own copy of the record, so the caller's may be reused at once. The size must cover the
// links and index, because the index is written into both.
int ess_index_list_add(ess_index_list *list, uint32_t lo, uint32_t hi, void *record,
                       uint32_t size) {
    if (!list || !record || size < kEntryHead) {
        ESS_ASSERT_FAIL("ess_index_list_add");
        return SDK_LINK_BAD_ARGUMENT;
    }
    // Allocating and copying before taking the mutex keeps the locked part short.
    ess_index_entry *e = entry_alloc(size);
    if (!e) return -1;
    memcpy(e, record, size);
    lock g(list->mutex);
    uint32_t index;
    // The search and the insertion share one lock, so two callers can't be given the same index.
    if (ess_index_list_avail_index_get(list, lo, hi, &index) != 0) {
        entry_free(e);
        return -1;
    }
    // The copy was made before the index was known, so the stored record and the caller's each
    // need it set.
    e->index = index;
    static_cast<ess_index_entry *>(record)->index = index;
    cs_lst_add(&list->lst, &e->node);
    return 0;
}

int ess_index_list_get(ess_index_list *list, void *buffer, uint32_t size, uint32_t index) {
    if (!list || !buffer) {
        ESS_ASSERT_FAIL("ess_index_list_get");
        return SDK_LINK_BAD_ARGUMENT;
    }
    lock g(list->mutex);
    ess_index_entry *e = find(list, index);
    // A missing index returns -1 here, while ess_index_list_get_next answers ESS_NOT_FOUND.
    if (!e) return -1;
    entry_copy_out(e, buffer, size);
    return 0;
}

// Walks the list with the last index as the cursor, starting from ESS_INDEX_NONE. Records come in
// list order, which need not be index order, and the lock is dropped between calls.
int ess_index_list_get_next(ess_index_list *list, void *buffer, uint32_t size, uint32_t index) {
    if (!list || !buffer) {
        ESS_ASSERT_FAIL("ess_index_list_get_next");
        return SDK_LINK_BAD_ARGUMENT;
    }
    lock g(list->mutex);
    ess_index_entry *e;
    if (index == ESS_INDEX_NONE) {
        e = first_of(list);
    } else {
        // If the cursor's record was deleted since the last call, the walk ends with
        // ESS_NOT_FOUND, just as at the end of the list.
        e = find(list, index);
        if (e) e = next_of(e);
    }
    if (!e) return ESS_NOT_FOUND;
    entry_copy_out(e, buffer, size);
    return 0;
}

int ess_index_list_del(ess_index_list *list, uint32_t index) {
    if (!list) {
        ESS_ASSERT_FAIL("ess_index_list_del");
        return SDK_LINK_BAD_ARGUMENT;
    }
    lock g(list->mutex);
    // Deleting an index that is not held also returns 0.
    if (ess_index_entry *e = find(list, index)) {
        cs_lst_delete(&list->lst, &e->node);
        entry_free(e);
    }
    return 0;
}

int ess_index_list_range_del(ess_index_list *list, uint32_t lo, uint32_t hi) {
    if (!list || lo > hi) {
        ESS_ASSERT_FAIL("ess_index_list_range_del");
        return SDK_LINK_BAD_ARGUMENT;
    }
    lock g(list->mutex);
    for (ess_index_entry *e = first_of(list); e;) {
        // The next link is read first because the current entry may be freed below.
        ess_index_entry *next = next_of(e);
        // Both bounds are included.
        if (e->index >= lo && e->index <= hi) {
            cs_lst_delete(&list->lst, &e->node);
            entry_free(e);
        }
        e = next;
    }
    return 0;
}

void ess_index_list_free(ess_index_list *list) {
    if (!list) {
        ESS_ASSERT_FAIL("ess_index_list_free");
        return;
    }
    // Locked by hand because the scope guard would unlock after the mutex had been destroyed. The
    // list structure itself is not freed, and it must be initialised again before further use.
    cs_mutex_lock(list->mutex);
    while (ess_index_entry *e = first_of(list)) {
        cs_lst_delete(&list->lst, &e->node);
        entry_free(e);
    }
    cs_mutex_unlock(list->mutex);
    cs_mutex_destroy(list->mutex);
}

int ess_index_list_dump(ess_index_list *list) {
    if (!list) {
        ESS_ASSERT_FAIL("ess_index_list_dump");
        return SDK_LINK_BAD_ARGUMENT;
    }
    lock g(list->mutex);
    for (ess_index_entry *e = first_of(list); e; e = next_of(e))
        cs_printf("Node index = %d \n", int(e->index));
    return 0;
}

int ess_dev_index_list_init(ess_dev_index_list *dlist, const char *name) {
    // the field keeps "<name>_mtx" with its terminator
    if (!dlist || !name || strlen(name) + 4 >= ESS_NAME_LEN) {
        ESS_ASSERT_FAIL("ess_dev_index_list_init");
        return SDK_LINK_BAD_ARGUMENT;
    }
    memset(dlist->name, 0, sizeof dlist->name);
    snprintf(dlist->name, sizeof dlist->name, "%s_mtx", name);
    if (cs_mutex_init(&dlist->mutex, dlist->name, 0) != 0) return -1;
    cs_lst_init(&dlist->lst, nullptr);
    return 0;
}

// Takes no lock: the caller should hold the device list's mutex and use the result only while
// holding it, since removing the device frees the list. On ESS_NOT_FOUND the output is not
// written.
int ess_dev_index_list_get_list_by_device(ess_dev_index_list *dlist, uint16_t device,
                                          ess_index_list **out) {
    if (!dlist || !out) {
        ESS_ASSERT_FAIL("ess_dev_index_list_get_list_by_device");
        return SDK_LINK_BAD_ARGUMENT;
    }
    for (ess_dev_index_node *n = dev_first(dlist); n; n = dev_next(n))
        if (n->device == device) {
            *out = &n->list;
            return 0;
        }
    return ESS_NOT_FOUND;
}

int ess_dev_index_list_add_device(ess_dev_index_list *dlist, uint16_t device) {
    if (!dlist) {
        ESS_ASSERT_FAIL("ess_dev_index_list_add_device");
        return SDK_LINK_BAD_ARGUMENT;
    }
    char name[64];
    int n = snprintf(name, sizeof name, "%s_d%d", dlist->name, int(device));
    // The device's list name extends the stored one, so device 7 of "test_list" gets
    // "test_list_mtx_d7". It is checked against the same limit as in ess_index_list_init, before
    // anything is allocated.
    if (n < 0 || n >= ESS_NAME_LEN) return -1;
    lock g(dlist->mutex);
    ess_index_list *have;
    // The check and the insertion are under one lock, so a device can't be added twice.
    if (ess_dev_index_list_get_list_by_device(dlist, device, &have) == 0) return -1;
    auto *node = static_cast<ess_dev_index_node *>(calloc(1, sizeof(ess_dev_index_node)));
    if (!node) return -1;
    node->device = device;
    if (ess_index_list_init(&node->list, name) != 0) {
        free(node);
        return -1;
    }
    cs_lst_add(&dlist->lst, &node->node);
    return 0;
}

// The device-level calls hold the outer mutex throughout, so none of them can be inside this
// device's list while it is torn down.
int ess_dev_index_list_remove_device(ess_dev_index_list *dlist, uint16_t device) {
    if (!dlist) {
        ESS_ASSERT_FAIL("ess_dev_index_list_remove_device");
        return SDK_LINK_BAD_ARGUMENT;
    }
    lock g(dlist->mutex);
    for (ess_dev_index_node *n = dev_first(dlist); n; n = dev_next(n))
        if (n->device == device) {
            cs_lst_delete(&dlist->lst, &n->node);
            // The list is part of the node, so it must be emptied before the node is freed.
            // Returning right after keeps the loop from reading the freed node.
            ess_index_list_free(&n->list);
            free(n);
            return 0;
        }
    return ESS_NOT_FOUND;
}

// The device-level forms: the device list's mutex, then the device's own list.
#define ESS_DEV_OP(fn, check, call)                                                                \
    if (!dlist || (check)) {                                                                       \
        ESS_ASSERT_FAIL(fn);                                                                       \
        return SDK_LINK_BAD_ARGUMENT;                                                              \
    }                                                                                              \
    lock g(dlist->mutex);                                                                          \
    ess_index_list *l;                                                                             \
    if (ess_dev_index_list_get_list_by_device(dlist, device, &l) != 0) return ESS_NOT_FOUND;       \
    return call;

// Indexes are unique within a device only, so two devices can hold the same one. An unknown device
// gives ESS_NOT_FOUND, and a full range gives -1.
int ess_dev_index_list_add(ess_dev_index_list *dlist, uint16_t device, uint32_t lo, uint32_t hi,
                           void *record, uint32_t size) {
    ESS_DEV_OP("ess_dev_index_list_add", !record, ess_index_list_add(l, lo, hi, record, size))
}

int ess_dev_index_list_get(ess_dev_index_list *dlist, uint16_t device, void *buffer, uint32_t size,
                           uint32_t index) {
    // The outer mutex is held while the inner call takes the list's own. Keep this order in new
    // code, or two threads could block each other.
    ESS_DEV_OP("ess_dev_index_list_get", !buffer, ess_index_list_get(l, buffer, size, index))
}

int ess_dev_index_list_get_next(ess_dev_index_list *dlist, uint16_t device, void *buffer,
                                uint32_t size, uint32_t index) {
    // ESS_NOT_FOUND can mean either an unknown device or the end of the walk.
    ESS_DEV_OP("ess_dev_index_list_get_next", !buffer,
               ess_index_list_get_next(l, buffer, size, index))
}

int ess_dev_index_list_del(ess_dev_index_list *dlist, uint16_t device, uint32_t index) {
    // An unknown device is reported, but an index missing from a known device still returns 0.
    ESS_DEV_OP("ess_dev_index_list_del", false, ess_index_list_del(l, index))
}

int ess_dev_index_list_range_del(ess_dev_index_list *dlist, uint16_t device, uint32_t lo,
                                 uint32_t hi) {
    // A lo above hi is rejected by the inner call, so an unknown device is reported first.
    ESS_DEV_OP("ess_dev_index_list_range_del", false, ess_index_list_range_del(l, lo, hi))
}

int ess_dev_index_list_dump(ess_dev_index_list *dlist) {
    if (!dlist) {
        ESS_ASSERT_FAIL("ess_dev_index_list_dump");
        return SDK_LINK_BAD_ARGUMENT;
    }
    lock g(dlist->mutex);
    for (ess_dev_index_node *n = dev_first(dlist); n; n = dev_next(n)) {
        cs_printf("device id  = %d \n", int(n->device));
        // The inner dump locks each list in turn, under the device list's mutex.
        ess_index_list_dump(&n->list);
    }
    return 0;
}

void test_list(void) {
    ess_index_entry r{}; // 20 bytes used: the link words and the index
    ess_dev_index_list_init(&g_test_list, "test_list");
    ess_dev_index_list_add_device(&g_test_list, 0);
    ess_dev_index_list_add_device(&g_test_list, 7);
    // The range 350 to 400 has 51 indexes, so for devices 0 and 7 the first 51 adds succeed and
    // the other 49 return -1. Device 5 was never added, so its adds return ESS_NOT_FOUND.
    for (int i = 0; i < 100; ++i) {
        ess_dev_index_list_add(&g_test_list, 0, 350, 400, &r, 20);
        ess_dev_index_list_add(&g_test_list, 7, 350, 400, &r, 20);
        ess_dev_index_list_add(&g_test_list, 5, 350, 400, &r, 20);
    }
    // The range covers everything device 0 holds, so the dump shows it empty and device 7 with 51
    // entries.
    ess_dev_index_list_range_del(&g_test_list, 0, 1, 400);
    ess_dev_index_list_dump(&g_test_list);
    ess_dev_index_list_remove_device(&g_test_list, 0);
    ess_dev_index_list_remove_device(&g_test_list, 7);
    ess_dev_index_list_remove_device(&g_test_list, 5);
}

} // extern "C"
