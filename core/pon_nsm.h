/* The NSM link: receives the bridge configuration into the bridge mirror and sends the PON port
 * states. Set-up and callbacks run on the event loop; the senders are safe from any thread. */
#ifndef PON_CORE_PON_NSM_H
#define PON_CORE_PON_NSM_H

#include <stdint.h>

#include "platform/lyr/lyr.h"
#include "platform/lyr/nsm_client.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Interface index of PON port p (0-7) in NSM messages. */
#define EPON_NSM_PON_IFINDEX_BASE 5003

void epon_nsm_init(struct lyr_ctx *lc);
int epon_send_port_state_to_nsm(uint32_t ifindex, int state);
int epon_send_epon_onu_reg_dereg_to_nsm(uint32_t value1, uint32_t value2, uint32_t value3,
                                        uint32_t value4, int reg_flag);

int epon_nsm_recv_bridge_add(struct nsm_msg_header *header, void *arg, void *message);
int epon_nsm_recv_bridge_delete(struct nsm_msg_header *header, void *arg, void *message);
int epon_nsm_recv_bridge_add_vlan(struct nsm_msg_header *header, void *arg, void *message);
int epon_nsm_recv_bridge_delete_vlan(struct nsm_msg_header *header, void *arg, void *message);
int epon_nsm_recv_bridge_vlan_add_if(struct nsm_msg_header *header, void *arg, void *message);
int epon_nsm_recv_bridge_vlan_delete_if(struct nsm_msg_header *header, void *arg, void *message);

int epon_nsm_disconnect_process(void);
int epon_nsm_recv_interface_delete(struct nsm_msg_header *header, void *arg, void *message);
int epon_nsm_recv_interface_state(struct nsm_msg_header *header, void *arg, void *message);

#ifdef __cplusplus
}
#endif

#endif
