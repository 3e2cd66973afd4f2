/* liblyr virtual routers, interfaces and Ethernet address helpers. Event-loop thread only. */
#ifndef PON_PLATFORM_LYR_LYR_IF_H
#define PON_PLATFORM_LYR_LYR_IF_H

#include <stdint.h>

#include "platform/lyr/lyr.h"
#include "platform/lyr/lyr_table.h"

#ifdef __cplusplus
extern "C" {
#endif

#define INTERFACE_NAMSIZ 20

struct interface {
    char name[INTERFACE_NAMSIZ + 1];
    uint32_t ifindex;
    uint32_t flags;
    uint32_t mtu;
    uint8_t hw_addr[6];
    uint32_t vr_id;
    void *info; /* owner's data */
};

/* One virtual router: its interfaces and one slot per protocol for the daemon's master. */
#define LYR_PROTO_MAX 64
struct lyr_vr {
    uint32_t id;
    char name[32];
    struct lyr_ctx *lc;
    struct list *ifm;           /* interfaces of this virtual router, in ifindex order */
    void *proto[LYR_PROTO_MAX]; /* per protocol master, indexed by lyr_ctx.protocol */
};

/* All interfaces the library knows, whatever their virtual router. */
struct if_group {
    struct list *if_list; /* in ifindex order */
};

struct lyr_vr *lyr_vr_get_privileged(struct lyr_ctx *lc);
struct lyr_vr *lyr_vr_lookup_by_id(struct lyr_ctx *lc, uint32_t id);
/* Creates a virtual router (running the create hooks); returns the existing one if present. */
struct lyr_vr *lyr_vr_create(struct lyr_ctx *lc, uint32_t id, const char *name);
/* Deletes a virtual router (running the delete hooks first); 0, or -1 when absent or id 0. */
int lyr_vr_delete(struct lyr_ctx *lc, uint32_t id);
/* kind 0: called after a virtual router is created; kind 1: before one is deleted. */
enum { LYR_VR_CB_CREATE = 0, LYR_VR_CB_DELETE = 1 };
typedef int (*lyr_vr_cb)(struct lyr_vr *vr);
int lyr_vr_add_callback(struct lyr_ctx *lc, int kind, lyr_vr_cb cb);

/* Interfaces are announced by NSM; these keep the tables. if_create makes one in an existing
 * virtual router, or updates the one of that name (or else of that ifindex): NULL for an
 * empty name, one longer than INTERFACE_NAMSIZ or an unknown virtual router. The lookups
 * return NULL for what they do not find; ifg_get_by_name makes nothing. */
struct interface *if_create(struct lyr_ctx *lc, uint32_t vr_id, const char *name, uint32_t ifindex);
void if_delete(struct lyr_ctx *lc, struct interface *ifp);
struct interface *ifg_lookup_by_index(struct if_group *ifg, uint32_t ifindex);
struct interface *ifg_get_by_name(struct if_group *ifg, const char *name);
struct interface *if_lookup_by_name(struct list *ifm, const char *name);

/* HHHH.HHHH.HHHH or hh:hh:hh:hh:hh:hh (hex, either case) to six bytes; 0, or -1. */
int l2_convert_ether_addr(const char *text, uint8_t mac[6]);
/* 0 for all-zero, multicast (including broadcast); 1 otherwise. */
int l2_is_valid_ether_addr(const uint8_t mac[6]);

#ifdef __cplusplus
}
#endif

#endif
