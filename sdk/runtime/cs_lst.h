/* Containers and checksums of the chip SDK: the intrusive list cs_lst, bucketed hash tables,
 * bitmaps over byte arrays and CRC-32. */
#ifndef PON_SDK_RUNTIME_CS_LST_H
#define PON_SDK_RUNTIME_CS_LST_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Every list element begins with this node. */
typedef struct cs_node {
    struct cs_node *prev;
    struct cs_node *next;
} cs_node;

/* 0 when the element matches the key. */
typedef int (*cs_lst_cmp_t)(cs_node *element, void *key);

typedef struct cs_lst {
    cs_node *last;
    cs_node *first;
    uint32_t count;
    cs_lst_cmp_t cmp;
} cs_lst;

/* No list function locks or checks: the owner serialises and passes sound elements. */
void cs_lst_init(cs_lst *l, cs_lst_cmp_t cmp);
void cs_lst_add(cs_lst *l, cs_node *e);
void cs_lst_insert(cs_lst *l, cs_node *prev, cs_node *e); /* prev null: at the front */
void cs_lst_delete(cs_lst *l, cs_node *e);
cs_node *cs_lst_get(cs_lst *l);
cs_node *cs_lst_first(cs_lst *l);
cs_node *cs_lst_last(cs_lst *l);
cs_node *cs_lst_next(cs_node *e);
cs_node *cs_lst_prev(cs_node *e);
uint32_t cs_lst_count(cs_lst *l);
cs_node *cs_lst_nth(cs_lst *l, int32_t n); /* 1-based */
cs_node *cs_lst_find(cs_lst *l, void *key);
cs_node *cs_lst_remove(cs_lst *l, void *key);
cs_lst *cs_lst_concat(cs_lst *dst, cs_lst *src);

/* Hash table: buckets of cs_lst under one mutex. */
typedef uint32_t (*cs_hash_func_t)(cs_node *element);

typedef struct cs_hash_tbl {
    uint32_t buckets;
    uint32_t mutex_id;
    cs_hash_func_t hash;
    cs_lst_cmp_t cmp;
    uint32_t count;
    cs_lst bucket[1]; /* `buckets` lists */
} cs_hash_tbl;

cs_hash_tbl *cs_hash_create(uint32_t buckets, cs_hash_func_t hash, cs_lst_cmp_t cmp);
int cs_hash_destroy(cs_hash_tbl *t);
int cs_hash_add(cs_hash_tbl *t, cs_node *e);
int cs_hash_del(cs_hash_tbl *t, cs_node *e);
cs_node *cs_hash_find(cs_hash_tbl *t, void *key);
cs_node *cs_hash_get(cs_hash_tbl *t);
int cs_hash_first(cs_hash_tbl *t, cs_node **e, uint32_t *bucket);
int cs_hash_next(cs_hash_tbl *t, cs_node *e, uint32_t bucket, cs_node **next,
                 uint32_t *next_bucket);
uint32_t cs_hash_count(cs_hash_tbl *t);

/* Bitmaps: bit n is bit 7 - n % 8 of byte n / 8. Searched maps are read in 32-bit words, so
 * they are at least ceil(bits / 32) * 4 bytes long. */
void cs_bit_set(uint8_t *map, int32_t n);
void cs_bit_clr(uint8_t *map, int32_t n);
int cs_bit_tst(const uint8_t *map, int32_t n);
int32_t cs_bit_get_1(const uint8_t *map, int32_t bits);
int32_t cs_bit_get_0(const uint8_t *map, int32_t bits);
int cs_bit_tst_all(const uint8_t *map, int32_t bits);

/* CRC-32: the plain reflected CRC (no inversions) and the IEEE 802.3 one. */
uint32_t cs_crc32_accumulate(uint32_t crc, const void *buf, int32_t len);
uint32_t cs_crc32(const void *buf, int32_t len);
uint32_t cs_ether_crc32_accumulate(uint32_t crc, const void *buf, int32_t len);
uint32_t cs_ether_crc32(const void *buf, int32_t len);

#ifdef __cplusplus
}
#endif

#endif
