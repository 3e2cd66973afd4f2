/* The chip link: management frames between the host and its two OLT chips (socket and packet
 * threads, frames and demultiplexing, chip and request records, hello and registration, image
 * transfer, requests and responses, chip events, the SDK application threads and packet queues)
 * and the SDK's own CTC OAM layer (command engine, request builders, ONU upgrade, LOID
 * authentication). */
#ifndef PON_SDK_LINK_LINK_H
#define PON_SDK_LINK_LINK_H

#include <semaphore.h>
#include <stddef.h>
#include <stdint.h>

#include "sdk/link/link_wire.h"
#include "sdk/runtime/sdk_runtime.h"

#ifdef __cplusplus
#include "platform/lyr/checked_mutex.h"

/* Guards the request table; never held while a request waits for its answer. */
extern lyr::mutex g_sdk_req_mutex;
/* Guards the chip records. */
extern lyr::mutex g_info_mutex;

extern "C" {
#endif

/* ---- management frames ------------------------------------------------------------------- */

#define SC_MGMT_BLOCK_SIZE 1560

/* One management frame in one 1560-byte pool block. */
typedef struct sc_mgmt_frame {
    uint32_t length;
    uint16_t mgmt_port;
    uint16_t priority;
    uint16_t sock_port;
    uint8_t frame[SC_MGMT_FRAME_MAX];
} sc_mgmt_frame;

extern const uint8_t epon_macaddr_all_olt[6];
extern const uint8_t epon_macaddr_all_sc[6];
extern const uint8_t epon_macaddr_all_onu[6];
/* The host's fixed unicast MAC address (build-time setting). */
extern const uint8_t sc_host_macaddr[6];

typedef void (*cs_frame_hdl_t)(uint8_t *frame);

void cs_pkt_frame_hdl_reg(cs_frame_hdl_t handler);
uint32_t cs_pkt_init(uint32_t port, uint32_t reserved);
void cs_pkt_init_port(uint32_t mgmt_port, uint32_t reserved);
int32_t cs_pkt_ether_send(uint8_t *frame, uint32_t length);
void cs_pkt_send_out(uint8_t *frame, uint32_t length, uint16_t mgmt_port);

uint8_t *epon_frame_alloc(const uint8_t *dst, const uint8_t *inner_dst, uint16_t type,
                          uint16_t mgmt_port, uint16_t priority);
void epon_frame_free(uint8_t *frame);
int epon_handle_frame_free(void *pkt_data);
sc_mgmt_frame *epon_frame_block(uint8_t *frame);
void cs_ess_frame_proc(uint8_t *frame);
void cs_ess_msg_proc(uint8_t *msg, uint32_t length, uint32_t device_id);
void epon_iros_msg_proc(uint8_t *msg);

/* ---- packets (descriptor and receive callbacks of the request API) ----------------------- */

typedef int (*pkt_release_t)(void *data);
typedef struct pkt_buf {
    uint8_t *data;
    uint16_t len;
    uint16_t spare;
    pkt_release_t release;
    uint32_t reserved;
} pkt_buf;

typedef struct pkt_descriptor {
    uint16_t msg;
    uint8_t flag;
    uint8_t pkt_type;
    uint16_t port;
    uint16_t llid;
    uint16_t len;
    uint8_t cos;
    uint8_t buf_num;
    pkt_buf buf[4];
} pkt_descriptor;

typedef int (*olt_pkt_rx_cb_t)(uint16_t device_id, pkt_descriptor *desc, uint32_t cookie);

/* No in-use chip for the device id: nothing was built. */
#define SC_PKT_BUILD_NO_CHIP 3
int32_t cs_internal_pkt_build(uint32_t device_id, pkt_descriptor *desc, uint8_t **frame,
                              uint32_t *frame_len);
int32_t cs_port_packet_receive(uint32_t device_id, uint8_t *frame);
/* Offers a received descriptor to the registered receive callbacks in precedence order;
 * 1 when one took it. (Request API, packet registration.) */
int olt_pkt_rx_dispatch(uint16_t device_id, pkt_descriptor *desc);
int olt_pkt_rx_reg(uint32_t reserved, uint8_t precedence, olt_pkt_rx_cb_t cb, uint32_t cookie);
int32_t olt_pkt_tx(uint16_t chip, pkt_descriptor *desc);

/* ---- chip and request records ------------------------------------------------------------ */

#define SC_OLT_MAX 2
#define SC_ONU_MAX 256
#define SC_REQ_MAX 512

#define SC_OLT_STATUS_BOOT  1
#define SC_OLT_STATUS_REG   2
#define SC_OLT_STATUS_DEREG 4

typedef struct sc_olt_record sc_olt_record;

typedef struct epon_l2ftp {
    epon_timer tm;
    uint32_t tm_gen; /* which arming the pending timer belongs to */
    uint16_t block;
    uint32_t timeout_cnt;
    sc_olt_record *owner;
    const uint8_t *image;
    uint32_t image_len;
    uint8_t last;
    uint8_t extra[45];
    uint8_t read_disabled;
    // The name is kept as given (ARCHITECTURE.md).
    uint8_t olt_loader_donwload;
} epon_l2ftp;

typedef struct sc_onu_record {
    uint8_t in_use;
    sc_olt_record *olt;
    uint16_t port;
    uint8_t mac[6];
    uint16_t llid;
    uint8_t oam_info[16];
    uint8_t ctc_ver;   /* CTC OAM version agreed by the SDK's own discovery; 0 when none */
    uint8_t ctc_state; /* where that discovery stands (see ctc_discovery.cpp) */
} sc_onu_record;

struct sc_olt_record {
    uint16_t index;
    uint8_t in_use;
    uint32_t device_id;
    uint16_t mgmt_port;
    uint32_t transfer_id;
    uint32_t status;
    uint8_t mac[6];
    uint8_t evt_ack_enabled;
    uint32_t evt_seq_expected;
    sc_onu_record onu[SC_ONU_MAX];
    epon_l2ftp l2ftp;
    uint16_t hello_flags;
    uint16_t hello_countdown;
    uint8_t inusing;
    uint32_t gen; /* incarnation: which allocation of this record a late step belongs to */
    /* Set when a request went unanswered three times: further requests fail at once, but for
     * one probe (a single send) each probe period, until the chip answers or registers again. */
    uint8_t unreachable;
    uint64_t probe_due_ms;
};

typedef struct sc_req_cookie {
    uint32_t seq;
    uint32_t handle; /* the wait context's slot; the context itself stays on the host */
} sc_req_cookie;

typedef struct sdk_wait_ctx sdk_wait_ctx;

typedef struct sc_req_record {
    epon_timer tm;
    uint8_t in_use;
    uint32_t req_id;
    uint32_t type;
    uint32_t arg;
    sc_req_cookie cookie;
    /* host side only: who waits, for which chip and opcode */
    sdk_wait_ctx *ctx;
    uint32_t device_id;
    uint32_t opcode;
} sc_req_record;

typedef struct sc_node_t {
    uint8_t initialised;
    uint8_t host_mac[6];
    uint32_t next_req_id;
    sc_req_record req[SC_REQ_MAX] LYR_GUARDED_BY(g_sdk_req_mutex);
    sc_olt_record olt[SC_OLT_MAX];
    uint32_t hello_interval;
    uint32_t hello_count;
} sc_node_t;

extern sc_node_t sc_node;

void cs_sdk_core_init(uint32_t hello_interval, uint32_t hello_count);
void cs_mgmt_para_get(uint16_t *interval, uint16_t *count);
void cs_mgmt_para_set(uint16_t interval, uint16_t count);

/* Frees a chip record; one that was registered first raises Link-Down and loses its CTC OAM
 * slot. Called without g_info_mutex; gen names the allocation meant. */
void sc_olt_record_retire(sc_olt_record *r, uint32_t gen);
/* The chip answered (a response, or it registered again): it is reachable. */
void sc_olt_record_answered(uint32_t device_id);
sc_olt_record *epon_olt_record_alloc(void);
/* The same with g_info_mutex held, so that the caller fills the record before any other thread
 * (the hello tick) sees it in use. */
sc_olt_record *epon_olt_record_alloc_locked(void);
void epon_olt_record_free(sc_olt_record *r);
sc_olt_record *epon_olt_record_find_by_device_id(uint32_t device_id);
sc_olt_record *epon_olt_record_find_by_macaddr(const uint8_t *mac);
int32_t epon_index_find_by_device_id(uint32_t device_id);
int32_t epon_device_id_find_by_index(uint32_t index);
uint16_t olc4_raw_device_id_get(void);
void olc4_raw_device_id_set(uint16_t id);
int epon_olt_device_convert_host_to_raw(uint32_t device_id, uint32_t *raw);
int epon_olt_device_convert_raw_to_host(uint32_t raw, uint32_t *device_id);

sc_onu_record *epon_onu_record_alloc(sc_olt_record *olt);
sc_onu_record *epon_onu_record_find_by_olt_port(uint32_t device_id, uint16_t port, uint16_t llid);
sc_onu_record *epon_onu_record_find_by_device_id(const uint8_t *mac);
void epon_onu_record_free(sc_onu_record *onu);

uint32_t epon_req_id_alloc(void);
sc_req_record *epon_req_record_alloc(uint32_t type, uint32_t arg, uint32_t cookie0,
                                     uint32_t cookie1);
sc_req_record *epon_req_record_find(uint32_t req_id);
void epon_req_record_free(sc_req_record *r);
void epon_tmfunc_req_record(sc_req_record *r);

/* ---- hello ------------------------------------------------------------------------------- */

extern uint32_t hello_evt;
void hello_init(void);
void epon_tmfunc_hello(void);
void epon_hello_proc(uint8_t *frame);
void sc_hello_restart(uint32_t device_id);

/* ---- image transfer and image formats ---------------------------------------------------- */

void epon_l2ftp_proc(uint8_t *frame);
void epon_l2ftp_image_ready(epon_l2ftp *t, const uint8_t *image, uint32_t len,
                            const uint8_t *extra);
void epon_l2ftp_send_data(epon_l2ftp *t);
void epon_l2ftp_send_error(epon_l2ftp *t, uint32_t reason);
void epon_tmfunc_l2ftp(epon_l2ftp *t);
uint32_t epon_l2ftp_image_read(epon_l2ftp *t, uint8_t *dst);
void epon_l2ftp_onu_init(epon_l2ftp *t);
/* Why the chip on port index `chip` (0, 1) is not up, as a short text for the start-up log
 * ("not heard from", "loading its image, block 12", ...). */
void sc_olt_chip_state_text(uint16_t chip, char *buf, size_t size);
/* The chip on port index `chip` came up: its next image load is not held back. */
void epon_l2ftp_chip_up(uint16_t chip);
/* The box reset its chips: the load each chip asks for next starts afresh, whatever became of
 * the load the reset cut short. */
void epon_l2ftp_chips_reset(void);
/* The image download request: locks the chip's channel and starts the transfer. */
int32_t olt_mgmt_download(uint32_t device_id, const uint8_t *image, uint32_t len);

int32_t cs_mif_check_header(const uint8_t *image, uint32_t size);
uint32_t cs_mif_add_tlv(uint8_t *image, uint32_t size, uint32_t id, uint32_t attr, uint32_t len,
                        const uint8_t *data);

/* Typed start-up configuration (appended to an image like the board configuration). */
typedef struct startup_cfg_entry {
    cs_node node;
    uint16_t key1;
    uint16_t key2;
    uint32_t len;
    uint8_t value[]; /* 2- and 4-byte values big-endian */
} startup_cfg_entry;

typedef struct startup_cfg {
    cs_lst entries;
    uint32_t crc;
    uint32_t magic;
    uint32_t entries_len; /* sum of 8 + value length */
    uint32_t version;
} startup_cfg;

int sc_startup_cfg_match_entry(cs_node *e, void *key);
startup_cfg *cs_startup_cfg_create(void);
void cs_startup_cfg_destroy(startup_cfg *c);
startup_cfg_entry *cs_startup_cfg_find(startup_cfg *c, uint16_t k1, uint16_t k2);
int cs_startup_cfg_add_raw_entry(startup_cfg *c, uint16_t k1, uint16_t k2, uint32_t len,
                                 const uint8_t *value);
int cs_startup_cfg_add_int_entry(startup_cfg *c, uint16_t k1, uint16_t k2, uint32_t value);
int cs_startup_cfg_add_short_entry(startup_cfg *c, uint16_t k1, uint16_t k2, uint16_t value);
int cs_startup_cfg_add_byte_entry(startup_cfg *c, uint16_t k1, uint16_t k2, uint8_t value);
/* Results of the entry lookups beside 0. */
#define STARTUP_CFG_NO_ENTRY   3 /* no entry under the two keys */
#define STARTUP_CFG_BAD_LENGTH 4 /* an int entry that is not 1, 2 or 4 bytes long */
int cs_startup_cfg_del_entry(startup_cfg *c, uint16_t k1, uint16_t k2);
int cs_startup_cfg_get_raw_entry(startup_cfg *c, uint16_t k1, uint16_t k2, uint32_t *len,
                                 const uint8_t **value);
int cs_startup_cfg_get_int_entry(startup_cfg *c, uint16_t k1, uint16_t k2, int32_t *value);
uint32_t cs_startup_cfg_version(const startup_cfg *c);
uint32_t cs_startup_cfg_length(const startup_cfg *c);
void cs_startup_cfg_store(startup_cfg *c, uint8_t *dst);
uint32_t cs_mif_add_startup_cfg(uint8_t *image, uint32_t size, uint32_t id, startup_cfg *c);

/* ---- requests ---------------------------------------------------------------------------- */

#define SDK_REQ_DATA_MAX (SC_MGMT_FRAME_MAX - 64)

/* What a chip request comes back with: the link's own numbers, apart from the application codes
 * (5 is no answer here, "Inner error" there). Any other number is the chip's own result, passed
 * through as it came. */
enum sdk_link_result : int32_t {
    SDK_LINK_OK = 0,             /* answered with 0; a get's value is in the buffer */
    SDK_LINK_NO_MEMORY = 1,      /* no semaphore, request record or frame */
    SDK_LINK_BAD_ARGUMENT = 2,   /* no in-use chip for the device id, or nothing that can go out */
    SDK_LINK_MORE_DATA = 3,      /* answered with 3: a value still comes with it */
    SDK_LINK_NO_ANSWER = 5,      /* no answer after the last send */
    SDK_LINK_CHANNEL_LOCKED = 6, /* the chip's management channel is taken */
    SDK_LINK_SEND_FAILED = -1,   /* the transmit queue refused the frame */
};

struct sdk_wait_ctx {
    sem_t sem;
    sdk_link_result result;
    uint32_t set;
    uint32_t rsp_len;
    uint8_t *rsp_dst;
    /* set under g_sdk_req_mutex by the one answer that posts sem, after the mutex is released */
    uint8_t answered;
};

extern uint32_t g_sdk_counter;
sdk_link_result cs_ess_sdk_request_ex(const char *name, uint32_t device_id, uint32_t set,
                                      uint32_t opcode, uint32_t req_len, uint32_t val_len,
                                      void *buf);
sdk_link_result __cs_ess_sdk_request_ex(const char *name, uint32_t device_id, uint32_t set,
                                        uint32_t opcode, uint32_t req_len, uint32_t val_len,
                                        void *buf);
void cs_ess_sdk_rsp_proc(uint8_t *msg, uint32_t length, uint32_t device_id);
void cs_ess_sdk_req_timeout(sdk_wait_ctx *ctx);
/* Bound of one wait for an answer, in ms (time-scaled). */
uint32_t cs_ess_sdk_req_wait_ms(void);

/* ---- events ------------------------------------------------------------------------------ */

#define EVENT_ID_MAX 56

typedef void (*event_handler_t)(uint16_t chip, uint32_t event_id, void *payload, uint32_t cookie);
typedef struct event_cfg_entry {
    event_handler_t handler;
    uint32_t cookie;
} event_cfg_entry;

extern event_cfg_entry g_event_cfg_list[EVENT_ID_MAX];

int olt_evt_reg(uint32_t event_id, event_handler_t handler, uint32_t cookie);
int olt_evt_unreg(uint32_t event_id, event_handler_t handler, uint32_t cookie);
int olt_evt_relay(void);
int32_t olt_evt_cfg_set(uint32_t device_id, uint32_t key, const uint8_t *cfg);
int32_t olt_evt_cfg_get(uint32_t device_id, uint8_t *cfg);

void cs_event_init(void);
int cs_event_register(void);
void cs_ess_sdk_event_proc(uint8_t *msg, uint32_t length, uint32_t device_id);
void epon_event_msg_proc_control(uint8_t *msg, uint32_t length, uint32_t device_id);
int epon_olt_seq_num_check(uint32_t device_id, uint32_t seq);
void cs_sdk_event_local_proc(uint16_t chip, uint32_t event_id, void *payload);

/* The EPON driver's entry points that the chip event handlers call. The driver registers them
 * at start-up; an empty entry drops the event at the link. */
typedef struct sdk_drv_hooks {
    void (*olt_status_change_proc)(uint32_t chip, uint32_t state);
    void (*llid_reg_event_handle)(uint16_t chip, void *payload);
    void (*llid_oam_event_handle)(uint16_t chip, void *payload);
    void (*llid_oam_alert_event_handle)(uint16_t chip, void *payload);
    void (*llid_lao_event_handle)(uint16_t chip, void *payload);
    void (*llid_lol_event_handle)(uint16_t chip, void *payload);
    void (*fiber_cut_event_handle)(uint16_t chip, uint16_t port, uint8_t flag);
} sdk_drv_hooks;
void sdk_drv_hooks_set(const sdk_drv_hooks *hooks);

/* ---- SDK application threads and packet queues ------------------------------------------- */

typedef void (*oam_rx_hook_t)(uint16_t chip, uint16_t port, uint16_t llid, uint8_t *data,
                              uint16_t len);

#define ESS_MSG_AUTH_TICK   0
#define ESS_MSG_SPEC_PKT    2
#define ESS_MSG_OAM_PKT     6
#define ESS_MSG_ONU_REG     8
#define ESS_MSG_OLT_REG     9
#define ESS_MSG_PORT_DOWN   10
#define ESS_MSG_AUTH_CMD    11
#define ESS_MSG_IROS_PKT    12
#define ESS_MSG_CRYPTO_POLL 13

typedef struct ess_app_msg {
    uint16_t type;
    uint16_t chip; /* chip index (packets) or device id (type 10) */
    uint8_t data[24];
} ess_app_msg;

extern uint32_t oam_msg_q, spec_msg_g, ess_msg_q;
extern uint8_t pon_mac_addr[2][4][6];

int cs_ess_init(void);
int oam_ess_init(void);
int qel_olt_oam_receive_packet_func_reg(oam_rx_hook_t hook);
void oam_evt_handler(uint16_t chip, uint32_t event_id, void *payload, uint32_t cookie);
void ess_port_evt_handler(uint16_t device_id, uint32_t event_id, void *payload, uint32_t cookie);
void ess_olt_reg_evt_handler(uint16_t device_id, uint32_t event_id, void *payload, uint32_t cookie);
void ess_onu_reg_evt_handler(uint16_t device_id, uint32_t event_id, void *payload, uint32_t cookie);
void ess_init_device(uint32_t device_id);
int olt_pon_mac_get_by_mem(uint32_t chip, uint32_t pon, uint8_t *mac);

int psg_demo_init(void);
int psg_demo_create(uint32_t dev_a, uint32_t pon_a, uint32_t dev_b, uint32_t pon_b);
int psg_demo_delete(uint32_t grp);
void psg_demo_show(void);
int psg_demo_active(uint32_t device_id, uint32_t pon);
void psg_demo_switch(uint32_t from_dev, uint32_t from_pon, uint32_t to_dev, uint32_t to_pon);
void cs_onu_clean(uint32_t device_id);

/* ---- SDK CTC OAM command engine ---------------------------------------------------------- */

#define CTC_OAM_DEVICE_MAX 128
#define CTC_OAM_CMD_MAX    512
#define CTC_OAM_FRAME_MAX  1400

/* Command types (from the extended opcode, the first container's branch and the OUI). */
#define CTC_CMD_SET_STD        1
#define CTC_CMD_GET_STD        2
#define CTC_CMD_SET_EXT_ACTION 3
#define CTC_CMD_SET_STD_ACTION 4
#define CTC_CMD_GET_07         5
#define CTC_CMD_SET_07         6
#define CTC_CMD_DBA_GET        7
#define CTC_CMD_SET_SW         8 /* DBA set, software upgrade, churning */
#define CTC_CMD_GAX_SET        10
#define CTC_CMD_GAX_GET        11
#define CTC_CMD_NSCRTV_SET     12
#define CTC_CMD_NSCRTV_GET     13
#define CTC_CMD_DISCOVERY      16
#define CTC_CMD_UNKNOWN        255

#define CTC_LEAF_DBA      5
#define CTC_LEAF_UPGRADE  6
#define CTC_LEAF_CHURNING 0xFFFF

#define CTC_STATUS_TIMEOUT  2
#define CTC_STATUS_TOO_LONG 4

typedef struct ctc_oam_cmd_record {
    cs_timer_t timer;
    uint8_t in_use;
    uint16_t pon;
    uint16_t llid;
    uint8_t cmd_type;
    uint16_t leaf;
    uint16_t device;
    uint32_t ctx[2];
    uint8_t instance;
    void *upgrade;
    uint32_t lock;
    uint32_t gen; /* incarnation, so a late timer of a reused record finds nothing */
} ctc_oam_cmd_record;

typedef struct ctc_oam_device_slot {
    uint16_t device;
    uint8_t in_use;
    ctc_oam_cmd_record cmd[CTC_OAM_CMD_MAX];
} ctc_oam_device_slot;

/* What a handler of a command kind receives (the system registers none). */
typedef struct ctc_oam_handler_args {
    uint32_t ctx[2];
    uint16_t device;
    uint32_t unit; /* PON x 256 + LLID */
    uint32_t status;
    uint8_t instance;
    uint8_t port_based;
    const uint8_t *data;
    uint32_t data_len;
} ctc_oam_handler_args;
typedef void (*ctc_oam_handler_t)(const ctc_oam_handler_args *args);

#define CTC_SET_RESULT_MAX 20
typedef struct ctc_oam_set_result {
    uint8_t result;
    uint8_t done;
    uint8_t cmd_type;
    uint16_t leaf;
} ctc_oam_set_result;

/* The layer's OUIs (CTC, NSCRTV and the maker's own, a setting) and the OAM group address. */
extern const uint8_t sdk_oui_ctc[3];
extern const uint8_t sdk_oui_nscrtv[3];
extern const uint8_t sdk_oui_gax[3];
extern const uint8_t sdk_oam_group_addr[6];

extern ctc_oam_device_slot g_ctc_oam_cmd_list[CTC_OAM_DEVICE_MAX];
extern uint32_t ctc_oam_timeout;
/* Debug switch of the CTC OAM code: non-zero dumps every frame it receives. */
extern uint8_t g_ctc_oam_debug;
void cs_ctc_oam_debug_set(uint8_t value);

int cs_ctc_oam_add_device(uint16_t device);
int cs_ctc_oam_remove_device(uint16_t device);
ctc_oam_device_slot *cs_ctc_oam_find_device(uint16_t device);
void cs_ctc_oam_init_device_list(void);

int cs_ctc_oam_add_cmd_into_list(uint16_t device, uint16_t llid, uint16_t pon, uint8_t cmd_type,
                                 uint16_t leaf, uint32_t ctx0, uint32_t ctx1, uint8_t instance);
ctc_oam_cmd_record *cs_ctc_record_alloc(uint16_t device, uint16_t llid, uint16_t pon,
                                        uint8_t cmd_type, uint16_t leaf, const uint32_t ctx[2],
                                        uint8_t instance);
ctc_oam_cmd_record *cs_ctc_record_find_with_cmd(uint16_t device, uint16_t llid, uint16_t pon,
                                                uint8_t cmd_type, uint16_t leaf, uint8_t instance);
void cs_ctc_record_free(ctc_oam_cmd_record *r);
uint8_t cs_ctc_oam_get_cmd_type(uint8_t opcode, uint8_t branch, const uint8_t *oui);
int cs_ctc_oam_port_index_info(const uint8_t *tlv, uint16_t *index, uint32_t *size,
                               uint8_t *branch);
int epon_build_ctc_oam_header(uint16_t device, uint16_t pon, uint8_t opcode, uint8_t *frame);
uint16_t epon_get_pon_id_from_llid(uint32_t word);

ctc_oam_handler_t cs_ctc_oam_get_handler(uint8_t cmd_type, uint16_t leaf);
int cs_ctc_oam_is_handler_port_based(uint8_t cmd_type, uint16_t leaf);
void cs_ctc_oam_set_callback_handler(const ctc_oam_set_result *results, uint32_t n);
void cs_ctc_oam_get_callback_handler(void);
int cs_ctc_oam_port_info_set_callback(void);
int cs_ctc_oam_port_phy_get_callback(void);
int cs_ctc_oam_port_info_get_callback(void);
int cs_ctc_oam_onu_info_get_callback(void);
void ctc_oam_test_res(void);
void cs_ctc_oam_request_timeout(ctc_oam_cmd_record *r);

/* Receive side: the device is the chip's device id (low 16 bits). */
void cs_ctc_oam_process(uint16_t device, uint16_t pon, uint16_t llid, const uint8_t *frame,
                        uint32_t len);
void cs_ctc_oam_event_process(uint16_t device, uint32_t unit, const uint8_t *frame, uint32_t len);
void cs_ctc_oam_proc_auth_req_rsp(uint16_t device, uint16_t pon, uint16_t llid,
                                  const uint8_t *frame, uint32_t len);
/* The SDK's own OAM receive dispatcher, in the shape of the OAM receive hook: OAMPDU code 1
 * goes to the event processing, code 0xFE with the CTC, NSCRTV or maker's OUI to the engine,
 * code 0 (Information) to the SDK's own discovery. */
void oam_proc_all_oam(uint16_t chip, uint16_t port, uint16_t llid, uint8_t *data, uint16_t len);

/* The SDK's own CTC OAM discovery of an ONU (the daemon negotiates through its OAM stack). */
#define CTC_DISC_NONE      0
#define CTC_DISC_SEND_INFO 1
#define CTC_DISC_SEND_ACK  2
#define CTC_DISC_DONE      3

typedef struct onu_status_msg {
    uint16_t port;
    uint16_t llid;
    uint8_t mac[6];
    uint32_t status;      /* 1 registered, 0 gone */
    uint8_t oam_info[16]; /* the ONU's Local Information TLV */
} onu_status_msg;

extern const uint8_t g_ctc_ver_list[3];
int oam_is_in_ctc_version_list(uint8_t version);
void oam_onu_status_handler(uint16_t device, const onu_status_msg *msg);
void oam_onu_info_ack_handler(uint16_t device, uint16_t pon, uint16_t llid, const uint8_t *frame,
                              uint32_t len);
int oam_build_pdu_ctc_ext_discovery(uint16_t device, sc_onu_record *onu);
void oam_proc_pdu_ctc_info(void);

/* Frame checks nothing calls: the UDP payload offset of a DHCP-carrying frame (0 for none), and
 * 0 for a PPPoE discovery frame (-1 otherwise); both skip 802.1Q tags, keeping the first VID. */
uint32_t gax_DhcpPacket_From8022_Check(const uint8_t *frame, uint32_t len, const void *other,
                                       uint32_t *ip_offset, uint16_t *vid);
int gax_Ppoe_Discovery_Packet_From8022_Check(const uint8_t *frame, uint32_t len, uint16_t *vid);
/* Prints one forwarding-table entry field by field. */
void fdb_entry_dump(const uint8_t *entry);
/* Sets the LEDs of PON ports 0 to 3 off; nothing calls it. */
void epon_disable_all_pon_port(void);

/* ---- SDK CTC ONU software upgrade -------------------------------------------------------- */

#define CTC_ONU_IMAGE_MAX 20971520u

typedef struct ctc_upgrade_state ctc_upgrade_state;
extern uint32_t ctc_onu_image_len;
/* No image, an image over CTC_ONU_IMAGE_MAX, or no file name: the upgrade calls refuse it. */
#define CTC_UPGRADE_BAD_IMAGE 6
int epon_request_ctc_onu_upgrade_image_set(const uint8_t *image, uint32_t size);
int epon_request_ctc_onu_upgrade(uint32_t ctx0, uint32_t ctx1, uint32_t device, uint32_t llid_word,
                                 const char *file_name);
int epon_request_ctc_onu_upgrade_commit(uint32_t ctx0, uint32_t ctx1, uint32_t device,
                                        uint32_t llid_word);
int cs_ctc_oam_has_any_exist_upgrade(void);
int epon_ctc_handle_onu_upgrade_tx(uint16_t device, uint16_t pon, uint16_t llid, uint16_t opcode,
                                   const char *file_name);
void cs_ctc_oam_proc_upgrade_rsp(uint16_t device, uint16_t pon, uint16_t llid, const uint8_t *frame,
                                 uint32_t len);
/* State of the LLID's upgrade (0-5), or -1 when it has none. */
int ctc_upgrade_state_of(uint16_t device, uint16_t pon, uint16_t llid);
/* The time-out of the pending request; gen names the arming it belongs to. */
void epon_ctc_onu_ugprade_timeout(uint16_t device, uint16_t pon, uint16_t llid, uint16_t gen);

/* ---- SDK LOID authentication ------------------------------------------------------------- */

#define AUTH_LOID_LEN   24
#define AUTH_PASSWD_LEN 12

/* A LOID record as commands pass it in and the table read hands it out. */
typedef struct auth_loid_record {
    char loid[AUTH_LOID_LEN + 1];
    char passwd[AUTH_PASSWD_LEN + 1];
} auth_loid_record;

typedef struct onu_reg_info {
    uint16_t port;
    uint8_t mac[6];
    uint16_t llid;
    uint32_t registered;
    uint32_t kind;
} onu_reg_info;

int olt_auth_init(void);
void olt_auth_timer(void);
int olt_pon_port_down(uint16_t device_id, uint16_t port);
void olt_auth_cmd_process(ess_app_msg *msg);
int olt_auth_cmd_send(uint32_t unused, const uint8_t *cmd, uint32_t len);
int olt_auth_loid_entry_add(uint16_t device, uint16_t port, const auth_loid_record *rec);
int olt_auth_loid_entry_del(uint16_t device, uint16_t port, const auth_loid_record *rec);
int olt_auth_loid_table_clear(uint16_t device, uint16_t port);
int olt_auth_loid_table_get(uint16_t device, uint16_t port, uint32_t first, auth_loid_record *out,
                            uint32_t *count, uint32_t *total);
int olt_auth_loid_table_show(uint16_t device, uint16_t port);
int olt_auth_loid_passwd_check(const char *text);
int olt_auth_mode_set(uint16_t device, uint16_t port, uint32_t mode);
int olt_auth_mode_get(uint16_t device, uint16_t port, uint32_t *mode);
void olt_auth_olt_register_manage(uint16_t device, uint32_t status);
void olt_auth_onu_register_manage(uint16_t device, const onu_reg_info *info);
void olt_auth_process(uint16_t device, const uint8_t *msg);
void olt_auth_response_process(uint16_t device, uint16_t port, uint16_t llid, const uint8_t *frame,
                               uint32_t len);
void olt_auth_result_process(uint16_t device, uint16_t port, uint16_t llid, uint32_t cause);
int olt_auth_packet_send(uint16_t device, uint16_t port, uint16_t llid, uint8_t code,
                         uint8_t cause);
/* An ONU record's state and result kind (for the tests and the show), -1 when absent. */
int olt_auth_onu_state(uint16_t device, uint16_t port, uint16_t llid, uint32_t *kind);

/* ---- switch services entry points used at chip start-up ---------------------------------- */

int ess_add_device(uint16_t device_id);
int ess_vlan_init(void);
int ess_qos_init(void);
int ess_crypto_init(void);
void ess_process_iros_msg(ess_app_msg *msg);
void ess_crypto_timer_polling(void);
int32_t olt_mpcp_cfg_get(uint32_t device_id, uint32_t pon, uint8_t *cfg);

#ifdef __cplusplus
}
#endif

#endif
