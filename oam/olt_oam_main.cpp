// The OAM module: per-LLID records, semaphores, the transmit pool, the timer thread and the
// hooks; entry creation and the request operation every builder goes through.
#include <atomic>
#include <cstdlib>
#include <cstring>

#include "oam/olt_oam_internal.h"
#include "platform/lyr/checked_mutex.h"
#include "platform/lyr/frontend_turn.h"
#include "platform/lyr/lyr_sys.h"
#include "sdk/api/sc_api.h"
#include "sdk/link/link.h"
#include "sdk/runtime/cs_spin.h"

extern "C" {

// Brings the module up and carries one request at a time per unit. A requester takes the unit's
// request semaphore with qel_olt_oam_req_lock, gets a prefilled entry, adds its payload and passes
// it to qel_olt_oam_me_info_operate, which sends it and sleeps on the unit's response semaphore.
// The result comes back through the unit's status field, read under tx_lock, and the requester
// then unlocks. One status and one response semaphore serve the whole unit, so two overlapping
// requests could take each other's result. The laser broadcast at the end bypasses entries and
// semaphores and waits for no answer.
struct olt_oam_module olt_oam;

const uint8_t oam_group_addr[6] = {0x01, 0x80, 0xC2, 0x00, 0x00, 0x02};
const uint8_t oam_oui_ctc[3] = {0x11, 0x11, 0x11};
const uint8_t oam_oui_nscrtv[3] = {0x01, 0x74, 0x09};
// The maker's own OUIs (settings).
const uint8_t oam_oui_gax[3] = {0x00, 0x0F, 0xE9};
const uint8_t oam_oui_gax_2[3] = {0x00, 0x0F, 0xEA};

static std::atomic<bool> oam_inited{false};
// Set once the tables, semaphores and pool exist. The release store pairs with the acquire load in
// oam_module_ready, so a thread that sees true also sees them filled in.
static std::atomic<bool> oam_ready{false};

int oam_module_ready(void) {
    return oam_ready.load(std::memory_order_acquire) ? 1 : 0;
}

static int oam_db_init(uint32_t n) {
    // Once per process (oam_inited), on the zero-initialised module.
    olt_oam.unit_num = n;
    // A count of 0 still asks for one slot, because calloc of zero bytes may return null and would
    // look like a failed allocation.
    olt_oam.units = static_cast<ONU_OAM_CLASS **>(calloc(n ? n : 1, sizeof(ONU_OAM_CLASS *)));
    if (!olt_oam.units) {
        zlog_err(ponm, "malloc memory for oam info failed.\r\n");
        return -1;
    }
    for (uint32_t i = 0; i < n; i++) {
        olt_oam.units[i] = static_cast<ONU_OAM_CLASS *>(calloc(1, sizeof(ONU_OAM_CLASS)));
        if (!olt_oam.units[i]) {
            zlog_err(ponm, "malloc ONU_OAM_CLASS for ONU %u failed.", i);
            return -1;
        }
    }
    olt_oam.window = OAM_WINDOW;
    olt_oam.retx_ticks = OAM_RETX_TICKS;
    return 0;
}

static int oam_sem_init(uint32_t n) {
    olt_oam.sem_table = static_cast<sem_t *>(calloc((n ? n : 1) * 2, sizeof(sem_t)));
    if (!olt_oam.sem_table) {
        zlog_err(ponm, "Malloc memory for oam sem table failed.\r\n");
        return -1;
    }
    for (uint32_t i = 0; i < n; i++) {
        // Starts at 1, so the first requester passes at once and the next one waits for the
        // unlock.
        if (sem_init(oam_req_sem(i), 0, 1) != 0) {
            zlog_err(ponm, "Sem init failed. sem id %u\r\n", i);
            return -1;
        }
        // Starts at 0, so a requester sleeps until something posts it.
        if (sem_init(oam_rsp_sem(i), 0, 0) != 0) {
            zlog_err(ponm, "Sem init failed. sem id %u priority %d.\r\n", i, 0);
            return -1;
        }
    }
    return 0;
}

int qel_olt_oam_init(uint32_t llid_num) {
    // The exchange lets one caller through even if two race. The flag stays set after a failure,
    // so a later call also returns -1.
    if (oam_inited.exchange(true)) {
        zlog_err(ponm, "OAM module has been inited.\r\n");
        return -1;
    }
    if (oam_db_init(llid_num) != 0) {
        zlog_err(ponm, "OAM db init failed.\r\n");
        return -1;
    }
    if (oam_sem_init(llid_num) != 0) {
        zlog_err(ponm, "OAM sem init failed.\r\n");
        return -1;
    }
    if (qel_olt_oam_mempool_init(llid_num) != 0) {
        zlog_err(ponm, "Create mempool for oam failed.\r\n");
        return -1;
    }
    // Must precede the thread's creation, so the timer never starts on a module that still reads
    // as not ready. It is withdrawn below if the thread can't be created.
    oam_ready.store(true, std::memory_order_release);
    pthread_t tid;
    // The thread is unnamed; the name only labels it in the process list.
    if (lyr_rt_thread_create(&tid, "oam_timer", 88, 0, qel_olt_oam_timer_handelr, nullptr) != 0) {
        zlog_err(ponm, "Create thread for oam timer failed.");
        zlog_err(ponm, "Create thread for oam failed.\r\n");
        oam_ready.store(false, std::memory_order_release);
        return -1;
    }
    pthread_detach(tid);
    qel_olt_oam_receive_packet_func_reg(qel_olt_oam_receive_packet_physically);
    qel_olt_oam_send_packet_func_reg(qel_olt_app_oam_send);
    return 0;
}

// Writes bytes 0 to 21, so the caller's buffer needs at least 22 and its payload starts at offset
// 22. The source address is filled in at bytes 6 to 11.
void qel_epon_build_org_spec_ctc_oam_header(uint32_t dev, uint32_t pon, uint8_t opcode,
                                            uint8_t *frame) {
    memcpy(frame, oam_group_addr, 6);
    olt_pon_mac_get_by_mem(dev, pon, frame + 6);
    frame[12] = 0x88;
    frame[13] = 0x09;
    frame[14] = 0x03;
    frame[15] = 0x00;
    frame[16] = 0x50;
    frame[17] = 0xFE;
    memcpy(frame + 18, oam_oui_ctc, 3);
    frame[21] = opcode;
}

struct oam_tx_entry *gax_oam_msg_create_and_init_header(uint32_t phy_unit, uint8_t code,
                                                        uint8_t opcode, uint8_t branch,
                                                        uint16_t leaf, uint8_t max_tx) {
    if (!oam_module_ready() || phy_unit >= olt_oam.unit_num) {
        zlog_err(ponm, "Param error: %s phy_uint %u.\r\n", __func__, phy_unit);
        return nullptr;
    }
    oam_tx_entry *e = qel_olt_oam_malloc_tx_entry();
    if (!e) {
        zlog_err(ponm, "Malloc memory for oam failed.\r\n");
        return nullptr;
    }
    e->phy_unit = phy_unit;
    e->key.code = code;
    // The key holds 0x02 for a request of 0x01 and 0x04 for 0x03, while other opcodes go in
    // unchanged. The key therefore can't be used to recover the opcode passed in.
    e->key.opcode = opcode == 0x01 ? 0x02 : opcode == 0x03 ? 0x04 : opcode;
    e->key.branch = branch;
    e->key.leaf = leaf;
    e->msg.pon = PHY_UNIT_2_PON_ID(phy_unit);
    e->msg.llid = PHY_UNIT_2_LLID(phy_unit);
    // Length starts at 0 and the frame is cleared below, so the builder must set the length
    // itself, and bytes it leaves alone stay zero.
    e->msg.len = 0;
    e->ar = 1;
    e->max_tx = max_tx;
    memset(e->msg.frame, 0, sizeof e->msg.frame);
    return e;
}

uint32_t qel_olt_oam_me_info_operate(uint32_t phy_unit, struct oam_tx_entry *entry) {
    if (!entry || phy_unit >= olt_oam.unit_num) return OAM_STATUS_TIMEOUT;
    // Copied before the send, as the entry is not touched again once it has been handed over.
    uint8_t ar = entry->ar;
    int rc = qel_olt_oam_send_packet(entry);
    if (!ar) return uint32_t(rc); // a frame the ONU never got is a failure, not a success
    // The answer or the time-out: other sessions are served meanwhile.
    lyr::assert_no_lock_held("an OAM request");
    // The turn is given up only around the wait and taken back before tx_lock, so this thread
    // doesn't hold tx_lock while waiting for its turn.
    int turn = frontend_turn_release();
    // The ONU's answer usually follows within a round trip of the link: watch for it that long
    // before sleeping, so the receive side's post finds this requester awake.
    static cs_spin_place watch(kCsSpinRoundTripUs, true);
    cs_spin_sem_wait(watch, oam_rsp_sem(phy_unit), lyr_sem_wait);
    frontend_turn_reacquire(turn);
    olt_oam.tx_lock.lock();
    uint8_t st = olt_oam.units[phy_unit]->status;
    olt_oam.tx_lock.unlock();
    return st;
}

// Returns -1 without taking anything when the module isn't ready or the unit is out of range.
int qel_olt_oam_req_lock(uint32_t phy_unit) {
    if (!oam_module_ready() || phy_unit >= olt_oam.unit_num) return -1;
    // Its holder may be a session waiting on this ONU: give the turn up while it does.
    return frontend_turn_sem_wait(oam_req_sem(phy_unit));
}

// Call only after a successful lock: an extra post would raise the count above 1 and let two
// requesters in together.
void qel_olt_oam_req_unlock(uint32_t phy_unit) {
    if (oam_module_ready() && phy_unit < olt_oam.unit_num) sem_post(oam_req_sem(phy_unit));
}

int32_t qel_epon_onu_laser_control_set_all(uint32_t dev, uint32_t pon, int32_t action,
                                           int32_t transmitter) {
    auto *m = static_cast<oam_send_msg *>(calloc(1, sizeof(oam_send_msg)));
    if (!m) return -1;
    m->pon = pon;
    m->llid = 0xFFFF;
    // 22 header bytes, 1 for the branch, 2 for the leaf, 1 for the length and 12 of value make 38.
    m->len = 38;
    uint8_t *f = m->frame;
    qel_epon_build_org_spec_ctc_oam_header(dev, pon, 0x03, f);
    f[22] = 0xC7;
    oam_put16(f + 23, 0x00A1);
    // The value is 2 bytes of action, 6 of 0xFF and 4 of transmitter, 12 in all. Changing a field
    // means changing this and the message length together.
    f[25] = 12;
    // Only the low 16 bits of the action are sent.
    oam_put16(f + 26, (uint16_t)action);
    memset(f + 28, 0xFF, 6);
    oam_put32(f + 34, (uint32_t)transmitter);
    int32_t rc = qel_olt_oam_send_packet_broadcast(dev, m);
    free(m);
    return rc;
}

} // extern "C"
