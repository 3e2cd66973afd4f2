// The NSM link: registration with NSM, the bridge callbacks that fill the mirror, and the two
// EPON messages the daemon sends.
#include "core/pon_nsm.h"

#include "core/pon_main.h"
#include "platform/lyr/lyr_if.h"

#include <atomic>

namespace {

// The context the link was set up with; senders on driver threads read it.
std::atomic<lyr_ctx *> nsm_lc{nullptr};

// Port messages are applied without reading a bridge name from them. Both port handlers look up
// this name, so a membership change has no effect until a bridge called "1" is in the mirror.
constexpr const char *kPortBridge = "1"; // port membership always goes to this bridge

// The master of the message's virtual router, or none for a call that cannot be used.
epon_master *master_of(nsm_msg_header *header, void *arg, void *message) {
    // The callers answer 0 when they get null, so an unusable message or an unknown virtual router
    // is dropped without an error to the library.
    if (!header || !arg || !message) return nullptr;
    return epon_master_lookup_by_id(static_cast<lyr_ctx *>(arg), header->vr_id);
}

// Null until epon_nsm_init has stored a context. The client pointer is read from the context anew
// on each call, so after a repeated set-up the senders use the client the context holds then.
nsm_client *client() {
    lyr_ctx *lc = nsm_lc.load();
    return lc ? static_cast<nsm_client *>(lc->nsm_client) : nullptr;
}

} // namespace

extern "C" {

// Runs at first set-up and again as the disconnect callback, so it must stay repeatable. It relies
// on nsm_client_create leaving the new client in lc->nsm_client, from where the services and
// message callbacks are set.
void epon_nsm_init(struct lyr_ctx *lc) {
    struct nsm_client *nc = nsm_client_create(lc, 0);
    // Leaves nsm_lc as it was: still null if this was the first set-up.
    if (!nc) return;
    nsm_lc.store(lc);
    nsm_client_set_version(nc, 1);
    nsm_client_set_protocol(nc, 30);
    auto *held = static_cast<nsm_client *>(lc->nsm_client);
    nsm_client_set_service(held, 0);
    nsm_client_set_service(held, 1);
    nsm_client_set_service(held, 3);
    nsm_client_set_callback(held, NSM_MSG_BRIDGE_ADD, epon_nsm_recv_bridge_add);
    nsm_client_set_callback(held, NSM_MSG_BRIDGE_DELETE, epon_nsm_recv_bridge_delete);
    nsm_client_set_service(held, 23);
    nsm_client_set_callback(held, NSM_MSG_BRIDGE_ADD_VLAN, epon_nsm_recv_bridge_add_vlan);
    nsm_client_set_callback(held, NSM_MSG_BRIDGE_DELETE_VLAN, epon_nsm_recv_bridge_delete_vlan);
    nsm_client_set_callback(held, NSM_MSG_BRIDGE_VLAN_ADD_IF, epon_nsm_recv_bridge_vlan_add_if);
    nsm_client_set_callback(held, NSM_MSG_BRIDGE_VLAN_DELETE_IF,
                            epon_nsm_recv_bridge_vlan_delete_if);
    // The library calls this with the client's context, so set-up after a loss gets ours.
    nsm_client_set_disconnect_callback(nc, epon_nsm_init);
    // Started last, so that the version, protocol, services and callbacks are in place before the
    // link comes up.
    nsm_client_start(nc);
}

int epon_send_port_state_to_nsm(uint32_t ifindex, int state) {
    struct nsm_msg_epon msg = {};
    // State 1 is sent as 2 and any other value as 1, so states 0 and 5 both give 1.
    msg.flags = state == 1 ? 2 : 1;
    msg.ifindex = ifindex;
    return nsm_client_send_epon_message(client(), &msg);
}

int epon_send_epon_onu_reg_dereg_to_nsm(uint32_t value1, uint32_t value2, uint32_t value3,
                                        uint32_t value4, int reg_flag) {
    struct nsm_msg_epon_onu_reg_dereg msg = {};
    // Same mapping as for the port state: reg_flag 1 gives 2, anything else 1. The four values go
    // out unchanged and in argument order.
    msg.flags = reg_flag == 1 ? 2 : 1;
    msg.value[0] = value1;
    msg.value[1] = value2;
    msg.value[2] = value3;
    msg.value[3] = value4;
    return nsm_client_send_epon_onu_reg_dereg_message(client(), &msg);
}

int epon_nsm_recv_bridge_add(struct nsm_msg_header *header, void *arg, void *message) {
    epon_master *master = master_of(header, arg, message);
    if (!master) return 0;
    auto *msg = static_cast<nsm_msg_bridge *>(message);
    epon_bridge_add(master, msg->bridge_name, msg->type);
    return 0;
}

int epon_nsm_recv_bridge_delete(struct nsm_msg_header *header, void *arg, void *message) {
    // The mirror keeps the bridge with its VLANs and members.
    master_of(header, arg, message);
    return 0;
}

int epon_nsm_recv_bridge_add_vlan(struct nsm_msg_header *header, void *arg, void *message) {
    epon_master *master = master_of(header, arg, message);
    if (!master) return 0;
    auto *msg = static_cast<nsm_msg_bridge_vlan *>(message);
    epon_bridge *bridge = epon_bridge_lookup(master, msg->bridge_name);
    // A VLAN whose bridge is not in the mirror is dropped, so the bridge has to be added first.
    // Just the lowest flag bit is passed on: flags 3 gives 1, flags 2 gives 0.
    if (bridge) epon_bridge_vlan_add(master, bridge, msg->vid, msg->vlan_name, msg->flags & 1);
    return 0;
}

int epon_nsm_recv_bridge_delete_vlan(struct nsm_msg_header *header, void *arg, void *message) {
    epon_master *master = master_of(header, arg, message);
    if (!master) return 0;
    auto *msg = static_cast<nsm_msg_bridge_vlan *>(message);
    epon_bridge *bridge = epon_bridge_lookup(master, msg->bridge_name);
    if (bridge) epon_bridge_vlan_del(master, bridge, msg->vid);
    return 0;
}

int epon_nsm_recv_bridge_vlan_add_if(struct nsm_msg_header *header, void *arg, void *message) {
    epon_master *master = master_of(header, arg, message);
    if (!master) return 0;
    auto *msg = static_cast<nsm_msg_bridge_vlan_port *>(message);
    auto *lc = static_cast<lyr_ctx *>(arg);
    // The interface must already be known to the context, because the member's name is taken from
    // it and not from the message.
    struct interface *ifp = lc->ifg ? ifg_lookup_by_index(lc->ifg, msg->ifindex) : nullptr;
    if (!ifp) return 0;
    epon_bridge *bridge = epon_bridge_lookup(master, kPortBridge);
    if (!bridge || !msg->vid_info) return 0;
    for (unsigned i = 0; i < msg->num; i++) {
        // The low 12 bits of an entry are the VLAN id, so 0x1064 selects VLAN 0x064, which is 100.
        // An id without a VLAN in the mirror is skipped and the rest of the list still applies.
        epon_bridge_vlan *vlan = epon_bridge_vlan_lookup(bridge, msg->vid_info[i] & 0xFFF);
        if (vlan) epon_vlan_port_add(master, vlan, msg->ifindex, ifp->name, 2, 0, 0);
    }
    return 0;
}

int epon_nsm_recv_bridge_vlan_delete_if(struct nsm_msg_header *header, void *arg, void *message) {
    epon_master *master = master_of(header, arg, message);
    if (!master) return 0;
    auto *msg = static_cast<nsm_msg_bridge_vlan_port *>(message);
    // Unlike the add handler, this one does not look up the interface: the index alone identifies
    // the member, so a membership can be removed after the interface itself is gone.
    epon_bridge *bridge = epon_bridge_lookup(master, kPortBridge);
    if (!bridge || !msg->vid_info) return 0;
    for (unsigned i = 0; i < msg->num; i++) {
        epon_bridge_vlan *vlan = epon_bridge_vlan_lookup(bridge, msg->vid_info[i] & 0xFFF);
        if (vlan) epon_vlan_port_del(master, vlan, msg->ifindex);
    }
    return 0;
}

int epon_nsm_disconnect_process(void) {
    return 0;
}

int epon_nsm_recv_interface_delete(struct nsm_msg_header *header, void *arg, void *message) {
    return 0;
}

int epon_nsm_recv_interface_state(struct nsm_msg_header *header, void *arg, void *message) {
    return 0;
}

} // extern "C"
