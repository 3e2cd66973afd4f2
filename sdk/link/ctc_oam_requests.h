/* The SDK's CTC OAM request builders as data: one descriptor per request (OUI, extended opcode,
 * the command it registers, the object its instance TLV names, the container and the layout of
 * its value) and the one exchange every request goes through (registration, header, instance
 * TLV, value, length check, send). */
#ifndef PON_SDK_LINK_CTC_OAM_REQUESTS_H
#define PON_SDK_LINK_CTC_OAM_REQUESTS_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

enum ctc_req_oui { CTC_REQ_OUI_CTC, CTC_REQ_OUI_NSCRTV, CTC_REQ_OUI_GAX };

/* Which object the instance TLV in front of the container names. PORT_OR_PON: a PON index
 * when the request's PON flag argument is set, else a port. */
enum ctc_req_scope {
    CTC_SCOPE_ONU,
    CTC_SCOPE_PORT,
    CTC_SCOPE_VOIP,
    CTC_SCOPE_PON,
    CTC_SCOPE_LLID,
    CTC_SCOPE_PORT_OR_PON
};

/* One argument of a request: a number, or bytes (a record, a text, a list). */
typedef struct ctc_arg {
    uint32_t n;
    const void *p;
    uint32_t len;
} ctc_arg;

struct ctc_req_desc;
/* Writes the value of a request whose layout is its own from frame byte `at`; returns the
 * frame length, or -1 to refuse (the message is printed by the encoder). */
typedef int (*ctc_req_enc_t)(const struct ctc_req_desc *d, uint8_t *frame, uint32_t at,
                             const ctc_arg *args, size_t nargs);

#define CTC_REG_NONE      0    /* not registered: no answer is expected */
#define CTC_REG_BY_BRANCH 0xFE /* type 5 when the asked branch is 0x07, else 2 */
#define CTC_LEAF_ASKED    0    /* registered under the leaf the caller asks for */

typedef struct ctc_req_desc {
    const char *name;
    uint8_t oui;    /* enum ctc_req_oui */
    uint8_t opcode; /* extended opcode */
    uint8_t cmd_type;
    uint16_t reg_leaf;
    uint8_t scope; /* enum ctc_req_scope */
    uint8_t branch;
    uint16_t leaf;
    /* Value fields in argument order: B u8, W BE16, T BE24, L BE32, Sn a text cut and padded
     * to n bytes, Rn n bytes of the caller's record unchanged; spaces separate them. */
    const char *layout;
    uint8_t pad;       /* zero bytes sent behind the container */
    ctc_req_enc_t enc; /* a layout of its own instead of `layout` */
} ctc_req_desc;

extern const ctc_req_desc ctc_req_table[];
extern const size_t ctc_req_count;

/* The descriptor of a builder by its name, or none. */
const ctc_req_desc *ctc_req_find(const char *name);

/* Builds, registers and sends one request. `index` is the object's index for an instance
 * scope (ignored otherwise). 0 when sent, the send's result when it failed, 1 when the command
 * was not registered, the header not built or the frame too long; -1 for an LLID-scoped
 * request to an ONU without the long instance form or an invalid LLID queue. */
int epon_request_ctc(const ctc_req_desc *d, uint32_t ctx0, uint32_t ctx1, uint32_t device,
                     uint32_t llid_word, uint32_t index, const ctc_arg *args, size_t nargs);

/* The instance TLV writers: the TLV's size, or -1 (LLID form for an old ONU). */
int epon_build_ctc_port_index(uint16_t device, uint8_t *buf, uint32_t llid_word, uint32_t port);
int epon_build_ctc_voip_index(uint16_t device, uint8_t *buf, uint32_t llid_word, uint32_t port);
int epon_build_ctc_pon_index(uint16_t device, uint8_t *buf, uint32_t llid_word, uint32_t index);
int epon_build_ctc_llid_index(uint16_t device, uint8_t *buf, uint32_t llid_word, uint32_t index);

/* A raw organisation-specific OAMPDU (body from its OUI on); nothing is registered. */
int epon_request_iop_onu_ctrl(uint32_t device, uint32_t pon, uint32_t llid, const uint8_t *body,
                              uint32_t size);

#ifdef __cplusplus
}
#endif

#endif
