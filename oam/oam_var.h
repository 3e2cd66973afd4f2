/* The OAM variables as data: one descriptor per variable (OUI, branch, leaf, instance kind,
 * width, encoding, transmissions, answer) and the one exchange that every builder goes through
 * (CTC check, request mutex, entry, header, instance, containers, request, bounded decode). The
 * named builders of olt_oam.h are thin wrappers over it. Internal to the OAM stack and its
 * tests. */
#ifndef PON_OAM_OAM_VAR_H
#define PON_OAM_OAM_VAR_H

#include <stddef.h>
#include <stdint.h>

#include <functional>

/* Which OUI a request carries in its header. */
enum oam_oui_kind : uint8_t { OUI_CTC, OUI_NSCRTV, OUI_GAX, OUI_GAX_2, OUI_BODA };

/* The instance container in front of the variable. PORT_OR_PON: the caller chooses; POTS: a
 * UNI port container of the VoIP port type. */
enum oam_inst_kind : uint8_t { INST_NONE, INST_PORT, INST_PON, INST_PORT_OR_PON, INST_POTS };

/* How the value of a single-container request is written. */
enum oam_var_enc : uint8_t {
    ENC_NONE,  /* branch and leaf only: a plain get, or an action without value */
    ENC_NUM,   /* a big-endian number of `width` bytes */
    ENC_BYTES, /* the caller's bytes, `width` of them (or as many as given for VAR) */
    ENC_BUILT, /* the builder writes its own containers or opcode layout */
};

#define OAM_WIDTH_VAR 0xFF /* the width depends on the value */
#define OAM_WIDTH_MAX 127  /* one container's width byte cannot say more */

/* Extended opcodes of requests. */
#define OAM_OP_GET  0x01
#define OAM_OP_SET  0x03
#define OAM_OP_DBA  0x0A
#define OAM_OP_BULK 0xFF

enum oam_var_id : uint16_t {
    /* ONU and UNI port settings */
    VAR_LASER_CONTROL_V3,
    VAR_LASER_CONTROL,
    VAR_ETH_MC_TAGSTRIP,
    VAR_ETH_DISABLE_LOOP_DETECT,
    VAR_ETH_LOOP_DETECT,
    VAR_ETH_DS_POLICING,
    VAR_ETH_UP_POLICING,
    VAR_ETH_NSCRTV_LEARNED_MAC_CLEAR,
    VAR_ETH_STORM_CTRL,
    VAR_ETH_NSCRTV_MAX_MAC_COUNT,
    VAR_ETH_MAX_MAC_COUNT,
    VAR_ETH_SPEED_DUPLEX,
    VAR_ETH_NEG_RESTART,
    VAR_ETH_NEG_ADMIN,
    VAR_ETH_OP_STATE,
    VAR_ETH_MAXGRP,
    VAR_ETH_FLOW_CTRL,
    VAR_CATV_ADMIN,
    VAR_CTC_FEC,
    VAR_PORT_ISOLATE,
    VAR_NSCRTV_PORT_ISOLATE,
    VAR_MC_FAST_LEAVE,
    VAR_MC_MODE,
    VAR_SNMP_CONFIG,
    VAR_MAC_AGING,
    VAR_IPCONFIG,
    VAR_RESET,
    /* alarm switches and thresholds */
    VAR_ALARM_STATE_GET,
    VAR_ALARM_STATE_SET,
    VAR_ALARM_THRESHOLD_GET,
    VAR_ALARM_THRESHOLD_SET,
    VAR_BULK_ALARM_STATE_GET,
    VAR_BULK_ALARM_STATE_SET,
    VAR_BULK_ALARM_THRESHOLD_GET,
    VAR_BULK_ALARM_THRESHOLD_SET,
    /* status and statistics */
    VAR_MAC_TABLE_NORMAL,
    VAR_MAC_TABLE_BODA,
    VAR_MAC_TABLE_PELUNA,
    VAR_CATV_ADMIN_GET,
    VAR_MC_CTRL_GET,
    VAR_SNMP_CONFIG_GET,
    VAR_IPCONFIG_GET,
    VAR_MC_MODE_GET,
    VAR_OPM_DIAG,
    VAR_PM_STATUS_GET,
    VAR_PM_CURRENT_GET,
    VAR_PM_HISTORY_GET,
    VAR_PM_CURRENT_RESET,
    VAR_PM_HISTORY_RESET,
    VAR_PM_PERIOD_SET,
    VAR_PHY_INFO,
    VAR_PORT_INFO,
    VAR_MC_CTRL_SET,
    /* port VLAN, SLA and DBA */
    VAR_PORT_VLAN_GET,
    VAR_PORT_VLAN_SET,
    VAR_PORT_MC_VLAN_SET,
    VAR_SLA_SET,
    VAR_DBA_GET,
    VAR_DBA_SET,
    /* VoIP and DHCP server */
    VAR_POTS_H248_USER_TID_GET,
    VAR_POTS_H248_USER_TID_SET,
    VAR_POTS_SIP_USER_GET,
    VAR_POTS_SIP_USER_SET,
    VAR_POTS_ADMIN_GET,
    VAR_POTS_ADMIN_SET,
    VAR_POTS_STATUS_GET,
    VAR_H248_RTP_TID_SET,
    VAR_H248_RTP_TID_INFO_GET,
    VAR_H248_PARA_GET,
    VAR_H248_PARA_SET,
    VAR_SIP_PARA_GET,
    VAR_SIP_PARA_SET,
    VAR_SIP_DIGIT_MAP,
    VAR_IAD_INFO_GET,
    VAR_IAD_OP,
    VAR_IAD_OP_STATUS_GET,
    VAR_VOIP_GLOBAL_GET,
    VAR_VOIP_GLOBAL_SET,
    VAR_FAX_MODEM_GET,
    VAR_FAX_MODEM_SET,
    VAR_DHCP_SERVER_SET,
    VAR_DHCP_SERVER_GET,
    VAR_DHCP_LAN_SET,
    VAR_DHCP_LAN_GET,
    /* home gateway: WAN connections and Wi-Fi */
    VAR_WAN_CONN_SET,
    VAR_WAN_CONN_GET,
    VAR_WAN_MTU_SET,
    VAR_WAN_MTU_GET,
    VAR_WAN_NAMES_GET,
    VAR_WIFI_RESTORE,
    VAR_WAN_DEL,
    VAR_WAN_UPGRADE,
    VAR_WAN_CLEAR_ALL,
    VAR_WIFI_ADMIN_SET,
    VAR_WIFI_ADMIN_GET,
    VAR_WAN_STATUS_GET,
    VAR_SSID_MAXSTA_SET,
    VAR_SSID_MAXSTA_GET,
    VAR_SSID_SET,
    VAR_SSID_GET,
    VAR_WIFI_VER_GET,
    VAR_WIFI_PARA_GET,
    VAR_WIFI_PARA_SET,
    /* CATV receiver, port classification and the private variables of customer variant 1 */
    VAR_NSCRTV_CATV_ADMIN_SET,
    VAR_NSCRTV_CATV_ADMIN_GET,
    VAR_NSCRTV_CATV_INFO_GET,
    VAR_NSCRTV_CATV_GAIN_SET,
    VAR_NSCRTV_CATV_GAIN_GET,
    VAR_NSCRTV_CATV_THRESH_SET,
    VAR_NSCRTV_CATV_THRESH_GET,
    VAR_PORT_CLASSIF_SET,
    VAR_PORT_CLASSIF_GET,
    VAR_PORT_SPEED_DUPLEX_V1,
    VAR_SYS_PERF_V1,
    /* further variables go above this line */
    VAR_COUNT
};

struct oam_var_desc {
    oam_var_id id;
    const char *builder; /* the named builder that sends it */
    uint8_t opcode;      /* OAM_OP_* */
    oam_oui_kind oui;
    uint8_t branch; /* 0 with leaf 0 for the DBA and bulk opcodes, whose answers carry no key */
    uint16_t leaf;
    oam_inst_kind inst;
    uint8_t width; /* the width byte of the request; OAM_WIDTH_VAR, or 0 with ENC_NONE */
    oam_var_enc enc;
    uint8_t max_tx; /* 1 or 3 */
    uint8_t answer; /* 1: an answer is awaited */
};

extern const oam_var_desc oam_var_table[VAR_COUNT];
const oam_var_desc *oam_var_find(const char *builder);

/* A bounded writer over a request frame: a write past 1518 bytes, or a container wider than
 * 127, marks it bad and the request is refused before sending. */
struct oam_writer {
    uint8_t *f;
    uint32_t len;
    bool ok = true;
    bool room(uint32_t n) {
        if (!ok || len + n > 1518) return ok = false;
        return true;
    }
    void u8(uint8_t v) {
        if (room(1)) f[len++] = v;
    }
    void u16(uint16_t v) {
        if (room(2)) f[len++] = (uint8_t)(v >> 8), f[len++] = (uint8_t)v;
    }
    void u24(uint32_t v) {
        if (room(3))
            f[len++] = (uint8_t)(v >> 16), f[len++] = (uint8_t)(v >> 8), f[len++] = (uint8_t)v;
    }
    void u32(uint32_t v) {
        u16((uint16_t)(v >> 16));
        u16((uint16_t)v);
    }
    void bytes(const void *p, uint32_t n);
    void zeros(uint32_t n);
    /* Branch, leaf and (width >= 0) the width byte; a width above 127 is refused. */
    void container(uint8_t branch, uint16_t leaf, int width = -1);
    /* The width byte of a container whose value length is known only at the end. */
    uint32_t open(uint8_t branch, uint16_t leaf);
    void close(uint32_t width_at);
};

/* The answer copy of a request: reads outside the received frame fail. */
struct oam_answer {
    const uint8_t *rx;
    uint32_t len;
    uint32_t var; /* offset of the first variable container (22, or 30 after an instance) */
    bool has(uint32_t off, uint32_t n) const { return off + n <= len; }
    int width() const { return has(var + 3, 1) ? rx[var + 3] : -1; }
    bool refused() const {
        int w = width();
        return w == 0x86 || w == 0x87;
    }
    /* The value of the first variable container holds n bytes inside its width and the
     * frame. */
    bool value_has(uint32_t n) const {
        int w = width();
        return w >= 0 && w < 0x80 && (uint32_t)w >= n && has(var + 4, n);
    }
    const uint8_t *value() const { return rx + var + 4; }
    uint8_t at(uint32_t off) const { return off < len ? rx[off] : 0; }
    uint16_t be16(uint32_t off) const { return (uint16_t)(at(off) << 8 | at(off + 1)); }
    uint32_t be32(uint32_t off) const { return (uint32_t)be16(off) << 16 | be16(off + 2); }
};

using oam_body_fn = std::function<void(oam_writer &)>;
using oam_decode_fn = std::function<int32_t(const oam_answer &)>;

/* Result of a request refused before sending (value too wide, frame too long, bad choice). */
#define OAM_VAR_REFUSED 1

/* The one exchange. inst_kind INST_PORT takes `inst` as the wire port number, INST_PON as the
 * instance number. The body writes from offset 22 or 30; none writes the descriptor's single
 * container with `value` (ENC_NUM: value_num). Without a decode, a set gives its verdict (0 for
 * 0x80) and a get gives 1 when refused, 0 otherwise. `awaited` overrides the descriptor's
 * answer flag when 0 or 1. */
struct oam_var_call {
    oam_inst_kind inst_kind = INST_NONE;
    uint32_t inst = 0;
    const uint8_t *value = nullptr;
    uint32_t value_len = 0;
    uint32_t value_num = 0;
    oam_body_fn body;
    oam_decode_fn decode;
    int awaited = -1;
    bool locked = false; /* the caller holds the LLID's request mutex (several exchanges) */
    /* The request may end after its instance container: no variable follows it, and the answer
     * is taken by its opcode alone (what follows its instance is the frame's padding). */
    bool instance_only_ok = false;
};
int32_t oam_var_exchange(uint32_t dev, uint32_t pon, uint32_t llid, oam_var_id id,
                         const oam_var_call &call);

/* Blanks the secrets a variable carries (the SNMP communities of C7/000A, in sets and get
 * answers) in a copy of a frame that is about to be dumped. */
void oam_var_mask_secrets(uint8_t *frame, uint32_t len);

/* Text fields of fixed width: a set puts the text (up to its NUL, at most `width` bytes of
 * `max`) at the end of the field behind zero bytes; a get keeps the field's non-zero bytes, in
 * order, NUL-ended when the caller's field has room, the rest of it cleared. */
void oam_text_put(uint8_t *field, uint32_t width, const char *text, uint32_t max);
void oam_text_get(char *out, uint32_t out_size, const uint8_t *field, uint32_t width);

/* Shorthands of the wrappers. */
int32_t oam_var_set_num(uint32_t dev, uint32_t pon, uint32_t llid, oam_var_id id, uint32_t port,
                        uint32_t value);
int32_t oam_var_set_bytes(uint32_t dev, uint32_t pon, uint32_t llid, oam_var_id id, uint32_t port,
                          const uint8_t *value, uint32_t len);

#endif
