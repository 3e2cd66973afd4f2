/* The NSM bridge mirror: per virtual router, the bridges NSM configured, their VLANs and the
 * VLANs' member interfaces. Event-loop thread only (the NSM callbacks and the virtual-router
 * hooks), so nothing here locks. */
#ifndef PON_CORE_PON_MAIN_H
#define PON_CORE_PON_MAIN_H

#include <stdint.h>

#include "platform/lyr/lyr.h"
#include "platform/lyr/lyr_if.h"
#include "platform/lyr/lyr_table.h"

#ifdef __cplusplus
extern "C" {
#endif

#define EPON_NAMSIZ 16 /* names keep at most 15 characters */

/* Memory types handed to mfh_calloc / pal_mem_free. */
enum { MTYPE_EPON_MASTER = 300, MTYPE_EPON_BRIDGE, MTYPE_EPON_VLAN, MTYPE_EPON_PORT };

struct epon_master {
    struct lyr_vr *vr;
    struct lyr_ctx *lc;
    struct list *bridge_list;
};

struct epon_bridge {
    char name[EPON_NAMSIZ];
    struct route_table *vlan_table; /* keyed by VLAN id */
    struct list *port_list;
    uint8_t type;
};

struct epon_bridge_vlan {
    struct route_node *rn;
    struct epon_bridge *bridge;
    char name[EPON_NAMSIZ];
    uint32_t vid;
    struct list *port_list; /* members */
};

/* One per interface and bridge, shared by every VLAN of the bridge the interface is in. */
struct epon_bridge_port {
    char name[EPON_NAMSIZ];
    uint32_t ifindex;
    struct list *list; /* made and deleted with the port; holds nothing */
    uint32_t kind;
    uint32_t refcnt; /* 1 for the bridge's port list, plus 1 per VLAN membership */
    uint32_t word1;
    uint32_t word2;
};

int epon_master_init(struct lyr_vr *vr);
int epon_master_finish(struct lyr_vr *vr);
struct epon_master *epon_master_lookup_by_id(struct lyr_ctx *lc, uint32_t vr_id);
/* Sets up the NSM link and registers the two virtual-router hooks. */
void epon_initialize(struct lyr_ctx *lc);

struct epon_bridge *epon_bridge_lookup(struct epon_master *master, const char *name);
struct epon_bridge *epon_bridge_add(struct epon_master *master, const char *name, uint8_t type);
int epon_bridge_del(struct epon_master *master, const char *name);
int epon_bridge_delete(struct epon_master *master, struct epon_bridge *bridge);
int epon_bridge_clean(struct epon_master *master);

struct epon_bridge_vlan *epon_bridge_vlan_lookup(struct epon_bridge *bridge, uint32_t vid);
struct epon_bridge_vlan *epon_bridge_vlan_add(struct epon_master *master,
                                              struct epon_bridge *bridge, uint32_t vid,
                                              const char *name, int flag);
int epon_bridge_vlan_del(struct epon_master *master, struct epon_bridge *bridge, uint32_t vid);
int epon_bridge_vlan_delete(struct epon_master *master, struct epon_bridge *bridge,
                            struct epon_bridge_vlan *vlan);
int epon_bridge_vlan_clean(struct epon_master *master, struct epon_bridge *bridge);

struct epon_bridge_port *epon_bridge_port_lookup(struct epon_bridge *bridge, uint32_t ifindex);
struct epon_bridge_port *epon_vlan_port_lookup(struct epon_bridge_vlan *vlan, uint32_t ifindex);
struct epon_bridge_port *epon_bridge_port_add(struct epon_master *master,
                                              struct epon_bridge *bridge, uint32_t ifindex,
                                              const char *name, uint32_t kind, uint32_t word1,
                                              uint32_t word2);
struct epon_bridge_port *epon_bridge_port_get(struct epon_master *master,
                                              struct epon_bridge *bridge, uint32_t ifindex,
                                              const char *name, uint32_t kind, uint32_t word1,
                                              uint32_t word2);
struct epon_bridge_port *epon_vlan_port_add(struct epon_master *master,
                                            struct epon_bridge_vlan *vlan, uint32_t ifindex,
                                            const char *name, uint32_t kind, uint32_t word1,
                                            uint32_t word2);
int epon_vlan_port_del(struct epon_master *master, struct epon_bridge_vlan *vlan, uint32_t ifindex);
int epon_vlan_port_delete(struct epon_master *master, struct epon_bridge_vlan *vlan,
                          struct epon_bridge_port *port);
int epon_bridge_port_del(struct epon_master *master, struct epon_bridge *bridge, uint32_t ifindex);
int epon_bridge_port_delete(struct epon_master *master, struct epon_bridge *bridge,
                            struct epon_bridge_port *port);
int epon_vlan_port_clean(struct epon_master *master, struct epon_bridge_vlan *vlan);

#ifdef __cplusplus
}
#endif

#endif
