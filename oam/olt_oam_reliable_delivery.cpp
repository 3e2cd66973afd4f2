// Reliable delivery: the pool of transmit entries, one transmit queue per LLID with a window of
// one unanswered request, retransmission and give-up on the timer, release on a matching answer.
#include <cstdlib>
#include <cstring>

#include "driver/hwAdapter.h"
#include "oam/olt_oam_internal.h"
#include "platform/lyr/lyr_sys.h"

extern "C" {

struct oam_mem_pool oam_mem_pool;

// ---- doubly linked lists (the free list and every unit's queue) ----

static void oam_list_append(oam_tx_entry **head, oam_tx_entry **tail, oam_tx_entry *e) {
    if (!head || !tail || !e) {
        zlog_err(ponm, "Param error: %s p_link %#lx p_link_to_add %#lx.\r\n", __func__,
                 (unsigned long)head, (unsigned long)e);
        return;
    }
    e->next = nullptr;
    e->prev = *tail;
    if (*tail)
        (*tail)->next = e;
    else
        *head = e;
    *tail = e;
}

static void oam_list_delete(oam_tx_entry **head, oam_tx_entry **tail, oam_tx_entry *e) {
    if (!head || !tail || !e) {
        zlog_err(ponm, "Param error: %s pQueueLink %#lx p_link_to_add %#lx.\r\n", __func__,
                 (unsigned long)head, (unsigned long)e);
        return;
    }
    if (e->prev)
        e->prev->next = e->next;
    else
        *head = e->next;
    if (e->next)
        e->next->prev = e->prev;
    else
        *tail = e->prev;
    e->next = e->prev = nullptr;
}

static oam_tx_entry *oam_list_take_first(oam_tx_entry **head, oam_tx_entry **tail) {
    if (!head || !tail) {
        zlog_err(ponm, "Param error: %s p_link %#lx p_link_to_add %#lx.\r\n", __func__,
                 (unsigned long)head, 0ul);
        return nullptr;
    }
    oam_tx_entry *e = *head;
    if (e) oam_list_delete(head, tail, e);
    return e;
}

// ---- pool ----

int qel_olt_oam_mempool_init(uint32_t n) {
    // Once per process, on the zero-initialised pool.
    oam_mem_pool.block = static_cast<oam_tx_entry *>(calloc(n ? n : 1, sizeof(oam_tx_entry)));
    if (!oam_mem_pool.block) {
        zlog_err(ponm, "%s can not get memory", __func__);
        return -2;
    }
    oam_mem_pool.first = oam_mem_pool.block;
    oam_mem_pool.end = oam_mem_pool.block + n;
    for (uint32_t i = 0; i < n; i++)
        oam_list_append(&oam_mem_pool.head, &oam_mem_pool.tail, &oam_mem_pool.block[i]);
    return 0;
}

struct oam_tx_entry *qel_olt_oam_malloc_tx_entry(void) {
    oam_mem_pool.sem.lock();
    oam_tx_entry *e = oam_list_take_first(&oam_mem_pool.head, &oam_mem_pool.tail);
    oam_mem_pool.sem.unlock();
    return e;
}

void qel_olt_oam_free_tx_entry(struct oam_tx_entry *entry) {
    uintptr_t a = (uintptr_t)entry, lo = (uintptr_t)oam_mem_pool.first,
              hi = (uintptr_t)oam_mem_pool.end;
    if (!entry || a < lo || a >= hi || (a - lo) % sizeof(oam_tx_entry) != 0) {
        zlog_err(ponm, "Free oam mem failed.\r\n");
        return;
    }
    oam_mem_pool.sem.lock();
    oam_list_append(&oam_mem_pool.head, &oam_mem_pool.tail, entry);
    oam_mem_pool.sem.unlock();
}

// ---- queues (all under the transmit-queue lock) ----

static void oam_queue_remove_free(ONU_OAM_CLASS *u, oam_tx_entry *e) {
    oam_list_delete(&u->head, &u->tail, e);
    qel_olt_oam_free_tx_entry(e);
}

// A request that awaits an answer, taken for sending under the transmit-queue lock and sent once
// it is released: the send hands the frame to the link's transmit thread, and a wake-up of that
// thread must not keep the receive path and the other requesters off the lock. A copy goes out,
// since the entry may be answered, given up or dropped as soon as the lock is free; with the
// entry in flight, nothing else of its unit is sent before it.
struct oam_deferred_send {
    bool due = false;
    uint32_t unit = 0;
    oam_send_msg msg;
};

static void oam_defer(oam_deferred_send *later, const oam_tx_entry *e) {
    later->due = true;
    later->unit = e->phy_unit;
    uint32_t n = e->msg.len > OAM_FRAME_MAX ? OAM_FRAME_MAX : e->msg.len;
    later->msg.pon = e->msg.pon;
    later->msg.llid = e->msg.llid;
    later->msg.len = e->msg.len;
    memcpy(later->msg.frame, e->msg.frame, n);
}

static void oam_send_deferred(const oam_deferred_send &later) {
    if (later.due) qel_olt_oam_send_frame_physically(later.unit, &later.msg);
}

// Sends what the window allows. When `mine` (an entry that awaits no answer) goes out here, its
// send result lands in *mine_rc. The request that fills the window is left in *later, to be sent
// once the lock is released.
static void _qel_olt_oam_check_for_packets_to_send(uint32_t unit, oam_deferred_send *later,
                                                   const oam_tx_entry *mine = nullptr,
                                                   int32_t *mine_rc = nullptr) {
    ONU_OAM_CLASS *u = olt_oam.units[unit];
    if (u->in_flight >= olt_oam.window) return;
    oam_tx_entry *e = u->head;
    while (e) {
        oam_tx_entry *next = e->next;
        if (e->tx_count == 0) {
            if (e->ar) {
                u->in_flight++;
                e->tx_count = 1;
                e->tick = 0;
                if (u->in_flight >= olt_oam.window) {
                    oam_defer(later, e);
                    break;
                }
                qel_olt_oam_send_packet_physically(e);
            } else {
                int32_t rc = qel_olt_oam_send_packet_physically(e);
                if (e == mine && mine_rc) *mine_rc = rc;
                OAM_LLID_DEBUG(unit, "delete oam frome tx queue due to nar");
                oam_queue_remove_free(u, e);
            }
        }
        e = next;
    }
}

static void oam_drop_queue(uint32_t unit, const char *why) {
    ONU_OAM_CLASS *u = olt_oam.units[unit];
    while (oam_tx_entry *e = u->head) {
        if (e->tx_count && u->in_flight) u->in_flight--;
        OAM_LLID_DEBUG(unit, "delete oam frome tx queue due to %s", why);
        uint8_t ar = e->ar;
        oam_queue_remove_free(u, e);
        // Only a requester that waits may be woken; a stray post would release its next wait.
        if (ar) sem_post(oam_rsp_sem(unit));
    }
}

int32_t qel_olt_oam_add_tx_packet_to_queue(struct oam_tx_entry *entry) {
    if (!entry) return -1;
    uint32_t unit = entry->phy_unit;
    if (unit >= olt_oam.unit_num) {
        zlog_err(ponm, "Param error: %s phy_uint %u.\r\n", __func__, unit);
        qel_olt_oam_free_tx_entry(entry);
        return -1;
    }
    entry->tx_count = 0;
    entry->tick = 0;
    int32_t rc = 0;
    oam_deferred_send later;
    olt_oam.tx_lock.lock();
    ONU_OAM_CLASS *u = olt_oam.units[unit];
    oam_list_append(&u->head, &u->tail, entry);
    _qel_olt_oam_check_for_packets_to_send(unit, &later, entry->ar ? nullptr : entry, &rc);
    olt_oam.tx_lock.unlock();
    oam_send_deferred(later);
    return rc;
}

void _qel_olt_oam_check_for_retransmit(void) {
    olt_oam.tx_lock.lock();
    for (uint32_t unit = 0; unit < olt_oam.unit_num; unit++) {
        ONU_OAM_CLASS *u = olt_oam.units[unit];
        uint8_t dev = PHY_UNIT_2_DEV_ID(unit), pon = PHY_UNIT_2_PON_ID(unit),
                llid = PHY_UNIT_2_LLID(unit);
        for (oam_tx_entry *e = u->head; e; e = e->next) {
            if (e->tx_count == 0) continue;
            uint8_t status = 0;
            uint32_t rc = qel_pon_drv_onu_db_llid_info_tbl_get_status(dev, pon, llid, &status);
            if (rc != 0 || status == 0 || (status & 1)) {
                u->status = OAM_STATUS_LOST;
                OAM_LLID_DEBUG(unit, "ret %u status %d, clear oam queue", rc, status);
                oam_drop_queue(unit, "reached max tx count");
                break;
            }
            if (++e->tick < olt_oam.retx_ticks) continue;
            if (e->tx_count >= e->max_tx) {
                u->status = OAM_STATUS_TIMEOUT;
                u->rx_len = 0;
                uint8_t sent = e->tx_count;
                oam_drop_queue(unit, "reached max tx count");
                uint8_t port = PHY_UNIT_2_PORT_ID(unit), onu = 0;
                if (sent == 3 &&
                    qel_pon_drv_onu_db_onu_auth_info_tbl_get_onu_id_by_llid(port, llid, &onu) == 0)
                    qel_epon_hw_onu_alarm_process(port, onu, OAM_ALARM_RESPONSE_TIMEOUT, 0, 0, 0);
                break;
            }
            qel_olt_oam_send_packet_physically(e);
            e->tick = 0;
            e->tx_count++;
        }
    }
    olt_oam.tx_lock.unlock();
}

// The name is kept as given; callers and tests use it (ARCHITECTURE.md).
void *qel_olt_oam_timer_handelr(void *) {
    for (;;) {
        _qel_olt_oam_check_for_retransmit();
        lyr_sleep_ms(lyr_scaled(OAM_TIMER_MS, 1));
    }
    return nullptr;
}

static bool oam_key_eq(const oam_match_key &a, const oam_match_key &b) {
    return a.code == b.code && a.opcode == b.opcode && a.branch == b.branch && a.leaf == b.leaf;
}

int qel_olt_oam_release_tx_packets_from_queue(uint32_t unit, const struct oam_match_key *key,
                                              const uint8_t *frame, uint32_t len) {
    if (!key || unit >= olt_oam.unit_num) {
        zlog_err(ponm, "Param error: %s phy_uint %u.\r\n", __func__, unit);
        return -1;
    }
    olt_oam.tx_lock.lock();
    ONU_OAM_CLASS *u = olt_oam.units[unit];
    if (!u->head) {
        OAM_LLID_DEBUG(unit, "release packet but tx queue is null");
        olt_oam.tx_lock.unlock();
        return -1;
    }
    oam_tx_entry *hit = nullptr;
    for (oam_tx_entry *e = u->head; e; e = e->next) {
        if (oam_key_eq(e->key, *key)) {
            hit = e;
            break;
        }
        if (key->opcode == 0x06 && key->leaf == 5 && e->key.code == key->code &&
            e->key.opcode == key->opcode && e->key.branch == key->branch) {
            e->key.leaf = 5;
            hit = e;
            break;
        }
        OAM_LLID_DEBUG(unit,
                       "release (%#02x-%#02x-%#02x-%#04x) but record (%#02x-%#02x-%#02x-%#04x)",
                       key->code, key->opcode, key->branch, key->leaf, e->key.code, e->key.opcode,
                       e->key.branch, e->key.leaf);
    }
    if (!hit) {
        olt_oam.tx_lock.unlock();
        return -1;
    }
    uint32_t n = len > OAM_FRAME_MAX ? OAM_FRAME_MAX : len;
    u->status = 0;
    u->rx_len = (uint16_t)n;
    memset(u->rx, 0, sizeof u->rx);
    memcpy(u->rx, frame, n);
    OAM_LLID_DEBUG(unit, "delete oam frome tx queue due to recv pkt");
    if (hit->tx_count && u->in_flight) u->in_flight--;
    oam_queue_remove_free(u, hit);
    // The window may have held a later entry back.
    oam_deferred_send later;
    _qel_olt_oam_check_for_packets_to_send(unit, &later);
    olt_oam.tx_lock.unlock();
    oam_send_deferred(later);
    return 0;
}

void qel_olt_oam_packet_clear(uint32_t unit) {
    if (!oam_module_ready() || unit >= olt_oam.unit_num) {
        zlog_err(ponm, "Param error: %s phy_uint %u.\r\n", __func__, unit);
        return;
    }
    OAM_LLID_DEBUG(unit, "start to clear oam queue");
    lyr_sem_wait(oam_req_sem(unit));
    olt_oam.tx_lock.lock();
    oam_drop_queue(unit, "clear");
    olt_oam.tx_lock.unlock();
    sem_post(oam_req_sem(unit));
    zlog_debug(ponm, "[OAM] Clear onu %u oam queue done", unit);
}

} // extern "C"
