/* liblyr NSM client: the daemon's link to the NSM daemon over a Unix stream socket under the
 * runtime root (protocol in nsm_protocol.md).
 *
 * Threading: set-up calls and every callback run on the event loop's thread (the context's
 * master). The two send functions are safe from any thread.
 *
 * A lost connection is closed, the interfaces and virtual routers NSM announced are removed, the
 * disconnect callback runs, and the same client connects again with back-off (100 ms doubling to
 * 5 s while connections fail or bring no valid message). NSM announces everything again on the
 * new registration. */
#ifndef PON_PLATFORM_LYR_NSM_CLIENT_H
#define PON_PLATFORM_LYR_NSM_CLIENT_H

#include <stddef.h>
#include <stdint.h>

#include "platform/lyr/lyr.h"

#ifdef __cplusplus
extern "C" {
#endif

#define NSM_BRIDGE_NAMSIZ 16
#define NSM_VLAN_NAMSIZ   16
#define NSM_IF_NAMSIZ     20

/* Message types (nsm_protocol.md). */
enum nsm_msg_type {
    NSM_MSG_REGISTER = 1,  /* client -> NSM */
    NSM_MSG_VR_ADD = 2,    /* NSM -> client */
    NSM_MSG_VR_DELETE = 3, /* NSM -> client */
    NSM_MSG_IF_ADD = 4,    /* NSM -> client */
    NSM_MSG_IF_DELETE = 5, /* NSM -> client */
    NSM_MSG_BRIDGE_ADD = 115,
    NSM_MSG_BRIDGE_DELETE = 116,
    NSM_MSG_BRIDGE_ADD_VLAN = 121,
    NSM_MSG_BRIDGE_DELETE_VLAN = 122,
    NSM_MSG_BRIDGE_VLAN_ADD_IF = 123,
    NSM_MSG_BRIDGE_VLAN_DELETE_IF = 124,
    NSM_MSG_EPON_PORT_STATE = 189,   /* client -> NSM */
    NSM_MSG_EPON_ONU_REG_DEREG = 190 /* client -> NSM */
};

/* The header handed to every callback; the first word is the virtual-router id. */
struct nsm_msg_header {
    uint32_t vr_id;
    uint16_t type;
    uint16_t length; /* of the whole frame on the wire */
};

/* Messages 115 and 116. */
struct nsm_msg_bridge {
    char bridge_name[NSM_BRIDGE_NAMSIZ + 1];
    uint8_t type;
};

/* Messages 121 and 122. */
struct nsm_msg_bridge_vlan {
    uint32_t reserved;
    uint16_t flags;
    uint16_t vid;
    char vlan_name[NSM_VLAN_NAMSIZ + 1];
    char bridge_name[NSM_BRIDGE_NAMSIZ + 1];
};

/* Messages 123 and 124: num entries at vid_info, VLAN id in the low 12 bits of each. */
struct nsm_msg_bridge_vlan_port {
    uint32_t reserved;
    uint32_t ifindex;
    uint16_t num;
    uint16_t reserved2;
    uint16_t *vid_info;
    char bridge_name[NSM_BRIDGE_NAMSIZ + 1];
};

/* Message 189, native byte order. */
struct nsm_msg_epon {
    uint16_t flags;
    uint16_t reserved;
    uint32_t ifindex;
};

/* Message 190, native byte order. */
struct nsm_msg_epon_onu_reg_dereg {
    uint16_t flags;
    uint16_t reserved;
    uint32_t value[4];
};

struct nsm_client;

/* arg is the client's library context; message points at the decoded message of the type. */
typedef int (*nsm_msg_callback_t)(struct nsm_msg_header *header, void *arg, void *message);
/* Called on the event loop after a lost connection, with the client's library context. */
typedef void (*nsm_disconnect_callback_t)(struct lyr_ctx *lc);

/* Makes the context's client and keeps it in lc->nsm_client; when the context already has one it
 * is returned as it is (set-up after a loss reuses it). NULL without a context or event loop. */
struct nsm_client *nsm_client_create(struct lyr_ctx *lc, int debug);
/* The setters return 0, or -1 for a missing client or a value out of range. Services and
 * callbacks accumulate; setting one again is harmless. */
int nsm_client_set_version(struct nsm_client *nc, uint16_t version);
int nsm_client_set_protocol(struct nsm_client *nc, uint32_t protocol);
int nsm_client_set_service(struct nsm_client *nc, int service);
int nsm_client_set_callback(struct nsm_client *nc, int msg_type, nsm_msg_callback_t cb);
int nsm_client_set_disconnect_callback(struct nsm_client *nc, nsm_disconnect_callback_t cb);
/* Connects (now, or after the back-off when the last connection was lost) and registers. Calling
 * it while connected or while a connection attempt is pending does nothing. 0, or -1. */
int nsm_client_start(struct nsm_client *nc);
/* Any thread. 0 when the whole message was sent or queued on the connection; -1 when there is no
 * connection, no client or the connection's output is full. Nothing is retried. */
int nsm_client_send_epon_message(struct nsm_client *nc, struct nsm_msg_epon *msg);
int nsm_client_send_epon_onu_reg_dereg_message(struct nsm_client *nc,
                                               struct nsm_msg_epon_onu_reg_dereg *msg);
/* 1 while connected (for shows and tests). */
int nsm_client_connected(struct nsm_client *nc);
/* Closes the connection, cancels the client's event-loop registrations, clears lc->nsm_client
 * and frees the client. Event-loop thread, with no sender left. */
void nsm_client_free(struct nsm_client *nc);

#ifdef __cplusplus
}
#endif

#endif
