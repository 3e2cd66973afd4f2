/* VLAN aggregation of the PON ports and ONUs: the facade over the driver's entries (20 per PON
 * port, 8 per ONU), the record of which S-VLANs are aggregation VLANs on each OLT chip, the
 * commands and shows, and the running-configuration writers. Main thread only. */
#ifndef PON_PON_VLANAGG_H
#define PON_PON_VLANAGG_H

#include <stdint.h>

#include "driver/epon_drv_db.h" /* vlan_agg_entry */
#include "platform/lyr/cli.h"
#include "platform/lyr/lyr.h"

#ifdef __cplusplus
extern "C" {
#endif

#define VLAN_AGG_PORT_ENTRIES 20
#define VLAN_AGG_ONU_ENTRIES  8
#define VLAN_AGG_CHIPS        2

/* VLAN types. */
#define VLAN_TYPE_REGULAR   0
#define VLAN_TYPE_AGGREGATE 2

/* Record of OLT set 152 and get 153. */
struct vlan_type_req {
    uint16_t vlan_id;
    uint32_t vlan_type;
};

/* Clears the record of aggregation VLANs; 0. */
uint32_t qel_epon_vlan_aggregation_init(void);

/* Port entries (PON port id slot x 8 + port). The get reads entry->index; 123 when it is empty. */
uint32_t qel_epon_port_vlan_aggregation_bind(uint32_t slot, uint32_t port,
                                             struct vlan_agg_entry *entry);
uint32_t qel_epon_port_vlan_aggregation_unbind(uint32_t slot, uint32_t port,
                                               struct vlan_agg_entry *entry);
uint32_t qel_epon_port_vlan_aggregation_unbind_all(uint32_t slot, uint32_t port, void *buf);
uint32_t qel_epon_port_vlan_aggregation_binding_get(uint32_t slot, uint32_t port,
                                                    struct vlan_agg_entry *entry);
uint32_t qel_epon_vlan_type_set(uint32_t port_id, struct vlan_type_req *req);
uint32_t qel_epon_vlan_type_get(uint32_t port_id, struct vlan_type_req *req);

/* ONU entries. */
uint32_t qel_epon_onu_vlan_aggregation_bind(uint32_t slot, uint32_t port, uint32_t onu_id,
                                            struct vlan_agg_entry *entry);
uint32_t qel_epon_onu_vlan_aggregation_unbind(uint32_t slot, uint32_t port, uint32_t onu_id,
                                              struct vlan_agg_entry *entry);
uint32_t qel_epon_onu_vlan_aggregation_unbind_all(uint32_t slot, uint32_t port, uint32_t onu_id,
                                                  void *buf);
uint32_t qel_epon_onu_vlan_aggregation_binding_get(uint32_t slot, uint32_t port, uint32_t onu_id,
                                                   struct vlan_agg_entry *entry);
uint32_t qel_epon_onu_vlan_mode_set(uint32_t slot, uint32_t port, uint32_t onu_id, void *buf);
uint32_t qel_epon_onu_vlan_mode_get(uint32_t slot, uint32_t port, uint32_t onu_id, void *buf);
uint32_t qel_epon_onu_vlan_access_set(uint32_t slot, uint32_t port, uint32_t onu_id, void *buf);
uint32_t qel_epon_onu_vlan_access_get(uint32_t slot, uint32_t port, uint32_t onu_id, void *buf);

/* 1 when no port or ONU entry of the port's chip uses the S-VLAN any more, else 0. Only the
 * ports and ONUs that bound an entry with it through this facade are read. */
uint32_t qel_epon_vlan_aggregation_type_invalid(uint32_t slot, uint32_t port, uint16_t svlan);
/* Mark the S-VLAN an aggregation or a regular VLAN on the port's chip; 0, or the result code of
 * the failed send (4 for a port no chip carries); the record then stays as it was. */
int qel_epon_vlan_aggregation_type_set(uint32_t slot, uint32_t port, uint16_t svlan);
int qel_epon_vlan_regular_type_set(uint32_t slot, uint32_t port, uint16_t svlan);
/* The type the system has recorded for the S-VLAN on the chip (VLAN_TYPE_*). */
uint32_t qel_epon_vlan_aggregation_type_of(uint32_t chip, uint16_t svlan);

/* Shows into node 4 and commands into node 120. */
void epon_vty_vlanagg_install(struct lyr_ctx *lc);

/* Running-configuration lines of the port's and of one ONU's entries; 0. */
int qel_epon_port_vlan_aggregation_cfg_write(struct cli_context *cli, uint32_t slot, uint32_t port);
int qel_epon_onu_vlan_aggregation_cfg_write(struct cli_context *cli, uint32_t slot, uint32_t port,
                                            uint32_t onu_id);

#ifdef __cplusplus
}
#endif

#endif
