/* Wire format of the NSM link (see nsm_protocol.md): frame header, message types and the
 * encoders and decoders of every message, shared by the NSM client and the NSM peer of sim/.
 * Decoders take the payload (the bytes after the header) and its real length; they refuse a
 * payload that is short, has a count or a text length past its end, or has bytes left over. */
#ifndef PON_PLATFORM_LYR_NSM_WIRE_H
#define PON_PLATFORM_LYR_NSM_WIRE_H

#include <stddef.h>
#include <stdint.h>

#include "platform/lyr/nsm_client.h"

#ifdef __cplusplus
extern "C" {
#endif

#define NSM_SOCKET_PATH  "/var/run/nsm.sock" /* under the runtime root */
#define NSM_HEADER_SIZE  8
#define NSM_MSG_MAX      4096 /* a whole frame, header included */
#define NSM_VR_NAMSIZ    31
#define NSM_MAX_SERVICES 64
#define NSM_TYPE_MAX     256 /* message types are below this */

struct nsm_msg_register {
    uint16_t version;
    uint32_t protocol;
    uint16_t num_services;
    uint16_t services[NSM_MAX_SERVICES];
};

struct nsm_msg_vr {
    char name[NSM_VR_NAMSIZ + 1];
};

struct nsm_msg_if {
    uint32_t ifindex;
    uint32_t flags;
    uint32_t mtu;
    uint8_t hw_addr[6];
    char name[NSM_IF_NAMSIZ + 1];
};

/* Header: fills the 8 header bytes of a frame of `total` bytes. */
void nsm_encode_header(uint8_t *buf, uint16_t total, uint16_t type, uint32_t vr_id);
/* Reads the header; -1 when the length field is below the header size or above NSM_MSG_MAX. */
int nsm_decode_header(const uint8_t *buf, struct nsm_msg_header *hdr);

/* Encoders write a whole frame (header included) into buf and return its length, or 0 when it
 * does not fit, a count is too large or a text is too long for its field. */
size_t nsm_encode_register(uint8_t *buf, size_t len, const struct nsm_msg_register *m);
size_t nsm_encode_vr(uint8_t *buf, size_t len, uint16_t type, uint32_t vr_id,
                     const struct nsm_msg_vr *m);
size_t nsm_encode_if(uint8_t *buf, size_t len, uint16_t type, uint32_t vr_id,
                     const struct nsm_msg_if *m);
size_t nsm_encode_bridge(uint8_t *buf, size_t len, uint16_t type, uint32_t vr_id,
                         const struct nsm_msg_bridge *m);
size_t nsm_encode_bridge_vlan(uint8_t *buf, size_t len, uint16_t type, uint32_t vr_id,
                              const struct nsm_msg_bridge_vlan *m);
size_t nsm_encode_bridge_vlan_port(uint8_t *buf, size_t len, uint16_t type, uint32_t vr_id,
                                   const struct nsm_msg_bridge_vlan_port *m);
size_t nsm_encode_epon(uint8_t *buf, size_t len, const struct nsm_msg_epon *m);
size_t nsm_encode_epon_onu_reg_dereg(uint8_t *buf, size_t len,
                                     const struct nsm_msg_epon_onu_reg_dereg *m);

/* Decoders: 0, or -1 for a malformed payload (out is then unspecified). */
int nsm_decode_register(const uint8_t *p, size_t len, struct nsm_msg_register *out);
int nsm_decode_vr(const uint8_t *p, size_t len, struct nsm_msg_vr *out);
int nsm_decode_if(const uint8_t *p, size_t len, struct nsm_msg_if *out);
int nsm_decode_bridge(const uint8_t *p, size_t len, struct nsm_msg_bridge *out);
int nsm_decode_bridge_vlan(const uint8_t *p, size_t len, struct nsm_msg_bridge_vlan *out);
/* The VLAN entries are written to vids (room for max_vids); out->vid_info points at vids. */
int nsm_decode_bridge_vlan_port(const uint8_t *p, size_t len, struct nsm_msg_bridge_vlan_port *out,
                                uint16_t *vids, size_t max_vids);
int nsm_decode_epon(const uint8_t *p, size_t len, struct nsm_msg_epon *out);
int nsm_decode_epon_onu_reg_dereg(const uint8_t *p, size_t len,
                                  struct nsm_msg_epon_onu_reg_dereg *out);

#ifdef __cplusplus
}
#endif

#endif
