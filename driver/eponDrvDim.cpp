// Dimensions, their getters, the intrusive queue and the authentication-key hash.
#include "driver/eponDrvDim.h"
#include "core/eponDevError.h"

extern "C" {

// Holds the counts that every identifier conversion divides or multiplies by, and two small
// helpers of the driver's tables. The initial values keep each divisor non-zero before any table
// starts; three setters then replace one group each, and refuse a zero count before writing
// anything. The getters read the record directly, without a lock. The queue functions only relink
// nodes that their callers own, first in, first out.
struct drv_dim g_drv_dim = {
    EPON_SLOT_NUM,
    EPON_DEV_NUM,
    EPON_PORT_NUM,
    EPON_DEV_NUM / EPON_SLOT_NUM,
    EPON_PORT_NUM / EPON_SLOT_NUM,
    EPON_PORT_NUM / EPON_DEV_NUM,
    0,
    EPON_DEV_NUM,
    EPON_DEV_PON_NUM,
    EPON_PON_LLID_NUM,
    EPON_PORT_NUM,
    EPON_PORT_ONU_NUM,
};

uint32_t qel_epon_drv_dim_olt_set(uint8_t slots, uint8_t devs, uint8_t ports, uint8_t offset) {
    // The per-slot and per-chip counts are divisors: none of them may come out 0.
    if (!slots || devs < slots || ports < devs) return APP_INVALID_PARAM;
    g_drv_dim.slot_num = slots;
    g_drv_dim.dev_num = devs;
    g_drv_dim.port_num = ports;
    // Integer division drops a remainder: 8 ports on 2 chips give 4 PONs per chip, while 9 ports
    // would also give 4.
    g_drv_dim.slot_dev_num = static_cast<uint8_t>(devs / slots);
    g_drv_dim.slot_port_num = static_cast<uint8_t>(ports / slots);
    g_drv_dim.dev_pon_num = static_cast<uint8_t>(ports / devs);
    g_drv_dim.visual_slot_offset = offset;
    return 0;
}

uint32_t qel_epon_drv_dim_llid_set(uint8_t devs, uint8_t dev_pons, uint8_t pon_llids) {
    if (!devs || !dev_pons || !pon_llids) return APP_INVALID_PARAM;
    g_drv_dim.llid_dev_num = devs;
    g_drv_dim.llid_dev_pon_num = dev_pons;
    g_drv_dim.pon_llid_num = pon_llids;
    return 0;
}

uint32_t qel_epon_drv_dim_auth_set(uint8_t ports, uint8_t port_onus) {
    if (!ports || !port_onus) return APP_INVALID_PARAM;
    g_drv_dim.auth_port_num = ports;
    g_drv_dim.port_onu_num = port_onus;
    return 0;
}

uint8_t qel_epon_drv_db_sys_max_slot_num_get(void) {
    return g_drv_dim.slot_num;
}

uint8_t qel_epon_drv_db_sys_max_dev_num_get(void) {
    return g_drv_dim.dev_num;
}

uint8_t qel_epon_drv_db_sys_max_port_num_get(void) {
    return g_drv_dim.port_num;
}

uint8_t qel_epon_drv_db_slot_max_dev_num_get(void) {
    return g_drv_dim.slot_dev_num;
}

uint8_t qel_epon_drv_db_dev_max_pon_num_get(void) {
    return g_drv_dim.dev_pon_num;
}

uint8_t qel_epon_drv_db_visual_slot_id_offset(void) {
    return g_drv_dim.visual_slot_offset;
}

uint8_t qel_pon_drv_onu_db_pon_max_llid_num(void) {
    return g_drv_dim.pon_llid_num;
}

// The product needs 16 bits: the start values 2 * 4 * 64 give 512 LLIDs, which an 8-bit result
// would cut to 0.
uint16_t qel_pon_drv_onu_db_sys_max_llid_num(void) {
    return static_cast<uint16_t>(g_drv_dim.llid_dev_num * g_drv_dim.llid_dev_pon_num *
                                 g_drv_dim.pon_llid_num);
}

uint32_t qel_epon_drv_db_slot_operate_set(uint8_t, uint8_t) {
    return 0;
}

// Appends at the tail. The entry must not be in a queue already, since both its links are
// overwritten.
void add_entry_to_queue(struct drv_queue *queue, struct drv_queue_node *entry) {
    entry->prev = queue->tail;
    entry->next = nullptr;
    if (queue->tail)
        queue->tail->next = entry;
    else
        queue->head = entry;
    queue->tail = entry;
}

// Takes the oldest entry, or null from an empty queue. Its links are cleared so that a later
// delete sees it as unlinked.
struct drv_queue_node *get_entry_from_queue(struct drv_queue *queue) {
    drv_queue_node *entry = queue->head;
    if (!entry) return nullptr;
    queue->head = entry->next;
    if (queue->head)
        queue->head->prev = nullptr;
    else
        queue->tail = nullptr;
    entry->next = entry->prev = nullptr;
    return entry;
}

void delete_entry_from_queue(struct drv_queue *queue, struct drv_queue_node *entry) {
    if (!entry->next && !entry->prev) {
        // Unlinked both ways: the only element (or none of this queue's).
        if (queue->head == entry) queue->head = queue->tail = nullptr;
        return;
    }
    if (entry->prev)
        entry->prev->next = entry->next;
    else
        queue->head = entry->next;
    if (entry->next)
        entry->next->prev = entry->prev;
    else
        queue->tail = entry->prev;
    entry->next = entry->prev = nullptr;
}

// The key must have 25 readable bytes, because byte 0, the type, is skipped and bytes 1 to 24 are
// hashed.
uint8_t auth_key_to_hash(const uint8_t *key) {
    uint32_t h = 0;
    // The sum wraps modulo 2^32. Bytes 1 and 2 at the start give 1 * 131 + 2 = 133.
    for (int i = 1; i <= ONU_AUTH_KEY_LEN; i++) h = h * 131 + key[i];
    return static_cast<uint8_t>(h & ONU_AUTH_HASH_MASK);
}

} // extern "C"
