// Intrusive list, hash tables, bitmaps and CRC-32 of the chip SDK.
#include "sdk/runtime/cs_lst.h"
#include "sdk/runtime/cs_log.h"
#include "sdk/runtime/cs_mempool.h"
#include "sdk/runtime/cs_osal.h"

#include <array>
#include <cstdio>
#include <cstring>

extern "C" {

// Supplies the lists, hash tables, bitmaps and checksums that other SDK code builds on. The lists
// are intrusive: the links sit inside the caller's element, so nothing here allocates or frees
// elements, and a node can be on one list at a time. A hash table is an array of such lists behind
// one mutex, whereas a bare list has no lock and leaves that to its user. The bit searches and the
// CRC variants are each thin wrappers around one shared routine.
void cs_lst_init(cs_lst *l, cs_lst_cmp_t cmp) {
    l->first = l->last = nullptr;
    l->count = 0;
    l->cmp = cmp;
}

// Puts e behind p, or at the front when p is null. A missing neighbour on either side means that e
// becomes that end of the list, so an empty list gets e as both first and last.
void cs_lst_insert(cs_lst *l, cs_node *p, cs_node *e) {
    cs_node *s = p ? p->next : l->first;
    if (p)
        p->next = e;
    else
        l->first = e;
    if (s)
        s->prev = e;
    else
        l->last = e;
    e->prev = p;
    e->next = s;
    l->count++;
}

void cs_lst_add(cs_lst *l, cs_node *e) {
    cs_lst_insert(l, l->last, e);
}

// Needs e to be on l, which is not checked: an element of another list would corrupt the count and
// perhaps the ends. The links inside e are left as they were.
void cs_lst_delete(cs_lst *l, cs_node *e) {
    if (e->prev)
        e->prev->next = e->next;
    else
        l->first = e->next;
    if (e->next)
        e->next->prev = e->prev;
    else
        l->last = e->prev;
    l->count--;
}

// Detaches the front element and hands it to the caller, who then owns it; null means the list is
// empty.
cs_node *cs_lst_get(cs_lst *l) {
    cs_node *e = l->first;
    if (!e) return nullptr;
    l->first = e->next;
    if (l->first)
        l->first->prev = nullptr;
    else
        l->last = nullptr;
    l->count--;
    return e;
}

cs_node *cs_lst_first(cs_lst *l) {
    return l->first;
}
cs_node *cs_lst_last(cs_lst *l) {
    return l->last;
}
cs_node *cs_lst_next(cs_node *e) {
    return e->next;
}
cs_node *cs_lst_prev(cs_node *e) {
    return e->prev;
}
uint32_t cs_lst_count(cs_lst *l) {
    return l->count;
}

cs_node *cs_lst_nth(cs_lst *l, int32_t n) {
    if (n < 1 || static_cast<uint32_t>(n) > l->count) return nullptr;
    cs_node *e;
    // Positions start at 1 and the walk begins at the nearer end. With 10 elements, the 8th is
    // reached by 2 steps back from the last, the 3rd by 2 steps on from the first.
    if (static_cast<uint32_t>(n) >= (l->count + 1) / 2) {
        e = l->last;
        for (uint32_t k = l->count - n; k > 0; --k) e = e->prev;
    } else {
        e = l->first;
        for (int32_t k = n - 1; k > 0; --k) e = e->next;
    }
    return e;
}

cs_node *cs_lst_find(cs_lst *l, void *key) {
    // A list set up without a comparator can't be searched and reports nothing found.
    if (!l->cmp) return nullptr;
    for (cs_node *e = l->first; e; e = e->next)
        if (l->cmp(e, key) == 0) return e;
    return nullptr;
}

cs_node *cs_lst_remove(cs_lst *l, void *key) {
    cs_node *e = cs_lst_find(l, key);
    if (e) cs_lst_delete(l, e);
    return e;
}

// Splices s onto the end of d without visiting the elements, and leaves s empty. They must be two
// different lists with the same comparator; a comparator mismatch returns null and changes
// nothing.
cs_lst *cs_lst_concat(cs_lst *d, cs_lst *s) {
    if (!d || !s || d->cmp != s->cmp) return nullptr;
    if (!d->first) {
        d->first = s->first;
        d->last = s->last;
        d->count = s->count;
    } else if (s->first) {
        d->last->next = s->first;
        s->first->prev = d->last;
        d->last = s->last;
        d->count += s->count;
    }
    s->first = s->last = nullptr;
    s->count = 0;
    return d;
}

// Hash tables

cs_hash_tbl *cs_hash_create(uint32_t buckets, cs_hash_func_t hash, cs_lst_cmp_t cmp) {
    // The structure already contains one bucket, so the size below adds buckets - 1; refusing 0
    // keeps that subtraction from wrapping.
    if (buckets == 0 || !hash || !cmp) return nullptr;
    // The bucket array must fit one signed allocation size.
    uint64_t size = sizeof(cs_hash_tbl) + (uint64_t)(buckets - 1) * sizeof(cs_lst);
    if (size > 0x7fffffff) return nullptr;
    auto *t = static_cast<cs_hash_tbl *>(
        cs_sys_pool_malloc(CS_MOD_SYSTEM, static_cast<int32_t>(size), __func__, __LINE__, 1));
    if (!t) return nullptr;
    memset(t, 0, size);
    t->buckets = buckets;
    t->hash = hash;
    t->cmp = cmp;
    // The buckets need no comparator, as cs_hash_find compares with the one of the table.
    for (uint32_t i = 0; i < buckets; ++i) cs_lst_init(&t->bucket[i], nullptr);
    char name[40];
    // The address makes the mutex name distinct among live tables.
    snprintf(name, sizeof name, "hash%lu",
             static_cast<unsigned long>(reinterpret_cast<uintptr_t>(t)));
    if (cs_mutex_init(&t->mutex_id, name, 0) != CS_E_OSAL_OK) {
        cs_sys_pool_free(t, __func__, __LINE__, 1);
        return nullptr;
    }
    return t;
}

// Frees the table but not the elements still in it; drain it with cs_hash_get first if they need
// freeing.
int cs_hash_destroy(cs_hash_tbl *t) {
    if (!t) return -1;
    cs_mutex_destroy(t->mutex_id);
    cs_sys_pool_free(t, __func__, __LINE__, 1);
    return 0;
}

int cs_hash_add(cs_hash_tbl *t, cs_node *e) {
    if (!t || !e) return -1;
    uint32_t i = t->hash(e);
    // The hash result is used directly as the bucket index, with no reduction, so the function
    // must return less than buckets.
    if (i >= t->buckets) return -1;
    cs_mutex_lock(t->mutex_id);
    cs_lst_add(&t->bucket[i], e);
    t->count++;
    cs_mutex_unlock(t->mutex_id);
    return 0;
}

int cs_hash_del(cs_hash_tbl *t, cs_node *e) {
    if (!t || !e) return -1;
    // The bucket is worked out again from the element, so the fields the hash reads must not
    // change while it is in the table, or the wrong list would be altered.
    uint32_t i = t->hash(e);
    if (i >= t->buckets) return -1;
    cs_mutex_lock(t->mutex_id);
    cs_lst_delete(&t->bucket[i], e);
    t->count--;
    cs_mutex_unlock(t->mutex_id);
    return 0;
}

cs_node *cs_hash_find(cs_hash_tbl *t, void *key) {
    if (!t) return nullptr;
    cs_node *found = nullptr;
    cs_mutex_lock(t->mutex_id);
    // The hash function takes an element, not a key, so the search goes through the buckets in
    // turn and its cost grows with the table.
    for (uint32_t i = 0; i < t->buckets && !found; ++i)
        for (cs_node *e = t->bucket[i].first; e; e = e->next)
            if (t->cmp(e, key) == 0) {
                found = e;
                break;
            }
    cs_mutex_unlock(t->mutex_id);
    return found;
}

// Removes some element, from the lowest filled bucket; calling it until it returns null empties
// the table.
cs_node *cs_hash_get(cs_hash_tbl *t) {
    if (!t) return nullptr;
    cs_node *e = nullptr;
    cs_mutex_lock(t->mutex_id);
    for (uint32_t i = 0; i < t->buckets; ++i)
        if ((e = cs_lst_get(&t->bucket[i]))) {
            t->count--;
            break;
        }
    cs_mutex_unlock(t->mutex_id);
    return e;
}

// An empty table gives -1 with a null element and leaves *bucket unwritten.
int cs_hash_first(cs_hash_tbl *t, cs_node **e, uint32_t *bucket) {
    if (!t || !e || !bucket) return -1;
    int rc = -1;
    *e = nullptr;
    cs_mutex_lock(t->mutex_id);
    for (uint32_t i = 0; i < t->buckets; ++i)
        if (t->bucket[i].first) {
            *e = t->bucket[i].first;
            *bucket = i;
            rc = 0;
            break;
        }
    cs_mutex_unlock(t->mutex_id);
    return rc;
}

// The lock is released between calls, so e must still be in the table when it is passed in. To
// delete during a walk, fetch the next element first.
int cs_hash_next(cs_hash_tbl *t, cs_node *e, uint32_t bucket, cs_node **next,
                 uint32_t *next_bucket) {
    if (!t || !next || !next_bucket) return -1;
    int rc = -1;
    *next = nullptr;
    cs_mutex_lock(t->mutex_id);
    if (e && e->next) {
        *next = e->next;
        *next_bucket = bucket;
        rc = 0;
    } else {
        for (uint32_t i = bucket + 1; i < t->buckets; ++i)
            if (t->bucket[i].first) {
                *next = t->bucket[i].first;
                *next_bucket = i;
                rc = 0;
                break;
            }
    }
    cs_mutex_unlock(t->mutex_id);
    return rc;
}

uint32_t cs_hash_count(cs_hash_tbl *t) {
    return t ? t->count : 0;
}

// Bitmaps

static const uint8_t bitMask[8] = {0x80, 0x40, 0x20, 0x10, 0x08, 0x04, 0x02, 0x01};

// Bits count from the top of each byte: bit 10 is mask 0x20 of byte 1. n must not be negative.
void cs_bit_set(uint8_t *map, int32_t n) {
    map[n / 8] |= bitMask[n % 8];
}
void cs_bit_clr(uint8_t *map, int32_t n) {
    map[n / 8] &= static_cast<uint8_t>(~bitMask[n % 8]);
}
int cs_bit_tst(const uint8_t *map, int32_t n) {
    return (map[n / 8] & bitMask[n % 8]) ? 1 : 0;
}

namespace {

// Finds the first bit equal to `want`, skipping whole words that cannot hold one.
int32_t bit_search(const uint8_t *map, int32_t bits, int want) {
    if (bits <= 0) return -1;
    // A word of this value holds no wanted bit. Both values read the same in either byte order, so
    // comparing in host order is correct.
    const uint32_t skip = want ? 0u : 0xffffffffu;
    int32_t words = bits / 32;
    for (int32_t w = 0; w < words; ++w) {
        uint32_t v;
        memcpy(&v, map + 4 * w, 4);
        if (v == skip) continue;
        for (int32_t j = 0; j < 32; ++j)
            if (cs_bit_tst(map, 32 * w + j) == want) return 32 * w + j;
    }
    // The remaining bits are tested singly, so nothing past the end counts: for 70 bits, two words
    // are scanned and then bits 64 to 69.
    for (int32_t n = 32 * words; n < bits; ++n)
        if (cs_bit_tst(map, n) == want) return n;
    return -1;
}

} // namespace

int32_t cs_bit_get_1(const uint8_t *map, int32_t bits) {
    return bit_search(map, bits, 1);
}
int32_t cs_bit_get_0(const uint8_t *map, int32_t bits) {
    return bit_search(map, bits, 0);
}
// A length of zero or less counts as all set, since no clear bit is found.
int cs_bit_tst_all(const uint8_t *map, int32_t bits) {
    return cs_bit_get_0(map, bits) == -1 ? 1 : 0;
}

// CRC-32

static const std::array<uint32_t, 256> crc32_tab = [] {
    std::array<uint32_t, 256> t{};
    for (uint32_t i = 0; i < 256; ++i) {
        uint32_t c = i;
        // Works from the low bit up, with the bit-reversed form of the usual CRC-32 polynomial.
        for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        t[i] = c;
    }
    return t;
}();

// Feeding the result back in continues the sum, so data may arrive in pieces. There is no
// inversion, so zero bytes at the start leave a sum of 0 unchanged.
uint32_t cs_crc32_accumulate(uint32_t crc, const void *buf, int32_t len) {
    if (!buf) return crc;
    const auto *p = static_cast<const uint8_t *>(buf);
    for (int32_t i = 0; i < len; ++i) crc = crc32_tab[(crc ^ p[i]) & 0xFF] ^ (crc >> 8);
    return crc;
}

uint32_t cs_crc32(const void *buf, int32_t len) {
    return cs_crc32_accumulate(0, buf, len);
}

uint32_t cs_ether_crc32_accumulate(uint32_t crc, const void *buf, int32_t len) {
    if (!buf) return 0;
    // Inverting on entry and exit cancels out between chained calls, so pieces still add up.
    // Starting from 0, the text "123456789" gives 0xCBF43926.
    return ~cs_crc32_accumulate(~crc, buf, len);
}

uint32_t cs_ether_crc32(const void *buf, int32_t len) {
    return cs_ether_crc32_accumulate(0, buf, len);
}

} // extern "C"
