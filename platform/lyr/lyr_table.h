/* liblyr containers: a sorted doubly linked list and a prefix-keyed route table. Neither locks:
 * they live on the event loop's thread. */
#ifndef PON_PLATFORM_LYR_LYR_TABLE_H
#define PON_PLATFORM_LYR_LYR_TABLE_H

#include <stdint.h>
#include <netinet/in.h>

#ifdef __cplusplus
extern "C" {
#endif

struct listnode {
    struct listnode *next, *prev;
    void *data;
};

struct list {
    struct listnode *head, *tail;
    uint32_t count;
    /* Order for listnode_add_sort: negative when a sorts before b. NULL appends. */
    int (*cmp)(void *a, void *b);
    /* Called on each element by list_delete, when set. */
    void (*del)(void *data);
};

struct list *list_new(void);
/* Frees every node (calling del on each element when set) and the list. NULL does nothing. */
void list_delete(struct list *l);
void listnode_add(struct list *l, void *data);
/* Inserts before the first element that cmp orders after data (stable for equal elements). */
void listnode_add_sort(struct list *l, void *data);
/* Removes the first node holding data; nothing when absent. */
void listnode_delete(struct list *l, void *data);
struct listnode *listnode_lookup(struct list *l, void *data);

#define LISTHEAD(l)  ((l) ? (l)->head : NULL)
#define LISTCOUNT(l) ((l) ? (l)->count : 0)
#define GETDATA(n)   ((n)->data)
/* Walks a list; `v` is each element in turn. The body must not delete nodes. */
#define LIST_LOOP(l, v, node)                                                                      \
    for ((node) = LISTHEAD(l); (node) && (((v) = (__typeof__(v))(node)->data), 1);                 \
         (node) = (node)->next)
/* Safe walk: the body may delete the current node. */
#define LIST_LOOP_DEL(l, v, node, nnode)                                                           \
    for ((node) = LISTHEAD(l);                                                                     \
         (node) && ((nnode) = (node)->next, ((v) = (__typeof__(v))(node)->data), 1);               \
         (node) = (nnode))

/* Prefixes: family AF_INET (2) with a 32-bit address in network byte order, or AF_INET6. */
struct prefix {
    uint8_t family;
    uint8_t prefixlen;
    union {
        uint8_t prefix;
        struct in_addr prefix4;
        struct in6_addr prefix6;
        uint8_t bytes[16];
    } u;
};

struct route_table;
struct route_node {
    struct prefix p;
    struct route_table *table;
    struct route_node *parent;
    struct route_node *link[2];
    void *info;
    uint32_t lock; /* one per holder; a node without info and lock is freed */
};

struct route_table {
    struct route_node *top;
    uint32_t count;
};

struct route_table *route_table_init(void);
/* Frees every node, whatever its lock count, and the table. */
void route_table_finish(struct route_table *t);
/* Finds or makes the node of exactly p and adds one lock. */
struct route_node *route_node_get(struct route_table *t, const struct prefix *p);
/* Finds the node of exactly p that holds info; adds one lock; NULL when absent. */
struct route_node *route_node_lookup(struct route_table *t, const struct prefix *p);
/* The first node of the table in walk order, locked; NULL when empty. */
struct route_node *route_top(struct route_table *t);
/* The node after n in walk order, locked; releases n's lock. NULL at the end. */
struct route_node *route_next(struct route_node *n);
/* Releases one lock; frees the node when no lock and no info remain. */
void route_unlock_node(struct route_node *n);
struct route_node *route_lock_node(struct route_node *n);

#ifdef __cplusplus
}
#endif

#endif
