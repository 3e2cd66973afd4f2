// OLT configuration dispatcher: one thread visits the chips about once a second and queues, per
// ready chip with pending items, one apply job on the per-chip worker pool; the job checks the
// records out, applies them with no database lock held, and merges the failures back.
#include "core/pon_thread_pool.h"
#include "core/ponDaemon.h"
#include "core/utilities.h"
#include "driver/eponDrv.h"
#include "driver/epon_drv_db.h"
#include "driver/epon_drv_db_internal.h"
#include "driver/epon_drv_link.h"
#include "driver/epon_drv_olc4.h"
#include "platform/lyr/lyr.h"
#include "platform/lyr/lyr_sys.h"
#include "core/eponDevError.h"

#include <semaphore.h>
#include <stdint.h>
#include <string.h>

namespace {

constexpr uint8_t kMaxRetry = 2;   // re-pended while the retry count stays at or below this
constexpr uint8_t kDdmTicks = 10;  // optical data is read when the tick exceeds this
constexpr uint8_t kSlotReport = 5; // a slot is reported when its abnormal count exceeds this

// Transceiver vendors accepted on the customer-1 path, each compared as a prefix.
const char *const kSfpVendors[] = {"OPTIWAVE",  "LUMENTEC",  "PHOTONIX", "FIBRALINK",
                                   "LIGHTCORE", "GLASSWAYS", "BEAMTEC",  "OPTOGATE"};

bool pon_ok(uint32_t dev, uint32_t pon) {
    return p_olt_cfg && dev < p_olt_cfg->devs && pon < p_olt_cfg->pons_per_dev;
}

olt_port_cfg &port_rec(uint8_t dev, uint8_t pon) {
    return p_olt_cfg->dev_cfg[dev].ports[pon];
}

// F = failures now plus earlier failures not retried now; retried while the count allows.
template <typename R>
void merge_locked(R &rec, uint8_t pending, uint8_t prev_failed, uint8_t failed_now) {
    uint8_t f = static_cast<uint8_t>((prev_failed & ~pending) | failed_now);
    rec.failed = f;
    if (!f) return;
    rec.retry++;
    if (rec.retry <= kMaxRetry) rec.pending |= f;
}

void slot_watch() {
    if (!p_olt_cfg->sem.try_lock()) return;
    uint8_t report[256];
    unsigned n = 0;
    for (uint8_t s = 0; s < p_olt_cfg->slots; s++) {
        olt_slot_cfg &slot = p_olt_cfg->slot_cfg[s];
        if (!slot.plug_in_time || slot.abnormal_count > kSlotReport) continue;
        bool any_up = false;
        for (uint8_t i = 0; i < p_olt_cfg->devs_per_slot; i++)
            if (slot.devs[i].state != OLT_DEV_STATE_LINK_DOWN) any_up = true;
        if (any_up) {
            slot.abnormal_count = 0;
        } else if (++slot.abnormal_count > kSlotReport) {
            report[n++] = s;
        }
    }
    p_olt_cfg->sem.unlock();
    for (unsigned i = 0; i < n; i++) qel_epon_drv_olt_notify_slot_abnormal(report[i]);
}

void visit_dev(uint8_t dev) {
    DbLock lk;
    if (!lk.ok) return;
    olt_dev_cfg &d = p_olt_cfg->dev_cfg[dev];
    if (d.state != OLT_DEV_STATE_READY) return;
    if (++d.ddm_tick > kDdmTicks) {
        qel_pon_thread_pool_add_worker(&dev_key_thread_pool, qel_epon_drv_db_dev_opm_process, 0,
                                       dev, reinterpret_cast<void *>(uintptr_t{d.ddm_cursor}));
        d.ddm_cursor = static_cast<uint8_t>((d.ddm_cursor + 1) % p_olt_cfg->pons_per_dev);
        d.ddm_tick = 0;
    }
    if (d.busy) return;
    bool pending = d.pending != 0;
    for (uint8_t pon = 0; pon < p_olt_cfg->pons_per_dev && !pending; pon++)
        pending = d.ports[pon].pending != 0;
    if (pending)
        qel_pon_thread_pool_add_worker(&dev_key_thread_pool, qel_epon_drv_db_dev_cfg_process, 0,
                                       dev, nullptr);
}

// A transceiver vendor name is outside input: shown without control characters.
void printable(char *dst, const char *src, size_t len) {
    size_t i = 0;
    for (; i + 1 < len && src[i]; i++) dst[i] = (src[i] < 0x20 || src[i] == 0x7f) ? '_' : src[i];
    dst[i] = 0;
}

} // namespace

extern "C" {

void *qel_epon_drv_db_dev_cfg_dispatch(void *) {
    lyr_thread_set_name("db_dev_cfg_disp");
    for (;;) {
        slot_watch();
        uint8_t devs = p_olt_cfg->devs;
        uint64_t step_ms = lyr_scaled(1000 / devs, 1);
        for (uint8_t dev = 0; dev < devs; dev++) {
            lyr_sleep_ms(step_ms);
            visit_dev(dev);
        }
    }
    return nullptr;
}

int qel_epon_drv_db_dev_cfg_process(uint32_t dev, void *) {
    if (!p_olt_cfg || dev >= p_olt_cfg->devs) return 0;
    olt_dev_cfg &rec = p_olt_cfg->dev_cfg[dev];
    {
        DbLock lk;
        if (!lk.ok || rec.busy || rec.state != OLT_DEV_STATE_READY) return 0;
        rec.busy = 1;
    }
    uint8_t d = static_cast<uint8_t>(dev);
    uint8_t pending = 0;
    olt_dev_cfg dev_copy;
    if (qel_epon_drv_db_dev_cfg_checkout(d, &pending, &dev_copy) == 0 && pending) {
        qel_epon_drv_dev_cfg_handle(d, &dev_copy);
        qel_epon_drv_db_dev_cfg_merge(d, pending, &dev_copy);
    }
    for (uint8_t pon = 0; pon < p_olt_cfg->pons_per_dev; pon++) {
        olt_port_cfg port_copy;
        if (qel_epon_drv_db_port_cfg_checkout(d, pon, &pending, &port_copy) == 0 && pending) {
            qel_epon_drv_port_cfg_handle(d, pon, &port_copy);
            qel_epon_drv_db_port_cfg_merge(d, pon, pending, &port_copy);
        }
    }
    for (;;) {
        DbLock lk;
        if (!lk.ok) continue; // busy must drop, or the chip is never configured again
        rec.busy = 0;
        break;
    }
    lyr_sleep_ms(10);
    return 0;
}

uint32_t qel_epon_drv_db_dev_cfg_checkout(uint8_t dev, uint8_t *pending, struct olt_dev_cfg *copy) {
    if (!pending || !copy) return APP_INVALID_PARAM;
    *pending = 0;
    if (!p_olt_cfg || dev >= p_olt_cfg->devs) return APP_INVALID_PARAM;
    DbLock lk;
    if (!lk.ok) return APP_INNER_ERROR;
    olt_dev_cfg &rec = p_olt_cfg->dev_cfg[dev];
    *copy = rec;
    *pending = rec.pending;
    rec.pending = 0;
    return 0;
}

uint32_t qel_epon_drv_db_port_cfg_checkout(uint8_t dev, uint8_t pon, uint8_t *pending,
                                           struct olt_port_cfg *copy) {
    if (!pending || !copy) return APP_INVALID_PARAM;
    *pending = 0;
    if (!pon_ok(dev, pon)) return APP_INVALID_PARAM;
    DbLock lk;
    if (!lk.ok) return APP_INNER_ERROR;
    olt_port_cfg &rec = port_rec(dev, pon);
    *copy = rec;
    *pending = rec.pending;
    rec.pending = 0;
    return 0;
}

void qel_epon_drv_dev_cfg_handle(uint8_t dev, struct olt_dev_cfg *copy) {
    uint8_t todo = copy->pending;
    copy->pending = 0;
    if ((todo & OLT_DEV_ITEM_MAC_TBL) &&
        qel_epon_drv_link_mac_table_set(dev, copy->mac_learning, copy->mac_aging_time) != 0)
        copy->pending |= OLT_DEV_ITEM_MAC_TBL;
    // Refused VLAN types stay in the table until the next VLAN-type setting marks the bit.
    if (todo & OLT_DEV_ITEM_VLAN_TYPE) {
        uint8_t failed = copy->pending;
        qel_epon_dev_vlan_type_set(dev, copy);
        copy->pending = failed;
    }
}

void qel_epon_drv_port_cfg_handle(uint8_t dev, uint8_t pon, struct olt_port_cfg *copy) {
    uint8_t todo = copy->pending;
    uint8_t failed = 0;
    copy->pending = 0;
    if ((todo & OLT_PORT_ITEM_P2P) &&
        qel_epon_drv_link_p2p_set(dev, pon, copy->p2p == 0 ? 1 : 0) != 0)
        failed |= OLT_PORT_ITEM_P2P;
    if (todo & OLT_PORT_ITEM_ENCRYPT) {
        // The time is kept in seconds; the chip takes milliseconds (saturated, not wrapped).
        uint64_t ms = uint64_t{copy->key_update_time} * 1000;
        if (ms > UINT32_MAX) ms = UINT32_MAX;
        if (qel_epon_drv_link_encrypt_set(dev, pon, copy->encrypt_mode,
                                          static_cast<uint32_t>(ms)) != 0)
            failed |= OLT_PORT_ITEM_ENCRYPT;
    }
    if ((todo & OLT_PORT_ITEM_ACL) && qel_epon_drv_port_acl_sync(dev, pon, copy) != 0)
        failed |= OLT_PORT_ITEM_ACL;
    if ((todo & OLT_PORT_ITEM_VLAN_AGG) && qel_epon_drv_port_vlan_agg_sync(dev, pon, copy) != 0)
        failed |= OLT_PORT_ITEM_VLAN_AGG;
    // Before start-up has restored the port its enable bit is consumed without effect.
    if ((todo & OLT_PORT_ITEM_ENABLE) && copy->ready == 1 &&
        qel_epon_drv_link_enable_set(dev, pon, copy->shutdown, 1) != 0)
        failed |= OLT_PORT_ITEM_ENABLE;
    // Dying-gasp alarm and automatic measurement are read where they are used.
    copy->pending = failed;
}

void qel_epon_drv_db_dev_cfg_merge(uint8_t dev, uint8_t pending, const struct olt_dev_cfg *copy) {
    if (!copy || !p_olt_cfg || dev >= p_olt_cfg->devs) return;
    DbLock lk;
    if (lk.ok) merge_locked(p_olt_cfg->dev_cfg[dev], pending, copy->failed, copy->pending);
}

void qel_epon_drv_db_port_cfg_merge(uint8_t dev, uint8_t pon, uint8_t pending,
                                    const struct olt_port_cfg *copy) {
    if (!copy || !pon_ok(dev, pon)) return;
    DbLock lk;
    if (lk.ok) merge_locked(port_rec(dev, pon), pending, copy->failed, copy->pending);
}

void pt_epon_drv_db_port_restore(uint8_t dev, uint8_t pon) {
    if (!pon_ok(dev, pon)) return;
    uint8_t shutdown, prev_failed;
    {
        DbLock lk;
        if (!lk.ok) return;
        // Only the enable item is taken: the other items still pending (settings the chip has
        // not received yet, retries) stay for the dispatcher.
        olt_port_cfg &rec = port_rec(dev, pon);
        rec.pending &= static_cast<uint8_t>(~OLT_PORT_ITEM_ENABLE);
        shutdown = rec.shutdown;
        prev_failed = rec.failed;
    }
    uint8_t failed =
        qel_epon_drv_link_enable_set(dev, pon, shutdown, 1) != 0 ? OLT_PORT_ITEM_ENABLE : 0;
    DbLock lk;
    if (lk.ok) merge_locked(port_rec(dev, pon), OLT_PORT_ITEM_ENABLE, prev_failed, failed);
}

int qel_epon_drv_db_dev_opm_process(uint32_t dev, void *arg) {
    uint32_t pon = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(arg));
    if (!pon_ok(dev, pon)) return 0;
    uint8_t d = static_cast<uint8_t>(dev), p = static_cast<uint8_t>(pon);
    if (qel_epon_drv_debug_info_check(DRV_DEBUG_PON, d, p, 0))
        zlog_debug(ponm, "[DRV ] pon(%d-%d) try to get ddm info", d, p);
    if (!qel_epon_drv_link_is_sfp_exist(d, p)) {
        DbLock lk;
        if (lk.ok) port_rec(d, p).ddm.valid = 0;
        return 0;
    }
    if (gax_customer_code == 1) {
        pon_sfp_info sfp{};
        qel_epon_drv_link_sfp_info_get(d, p, &sfp);
        {
            DbLock lk;
            if (lk.ok) port_rec(d, p).sfp = sfp;
        }
        qel_epon_drv_sfp_vender_verify(d, p, &sfp);
    }
    pon_ddm_info ddm{};
    if (_qel_epon_drv_link_ddm_info_get(d, p, &ddm) == 0) {
        ddm.valid = 1;
        DbLock lk;
        if (lk.ok) port_rec(d, p).ddm = ddm;
    }
    return 0;
}

void qel_epon_drv_sfp_vender_verify(uint8_t dev, uint8_t pon, const struct pon_sfp_info *info) {
    if (gax_customer_code != 1 || !info || !info->present) return;
    char name[sizeof info->vendor_name];
    memcpy(name, info->vendor_name, sizeof name);
    name[sizeof name - 1] = 0;
    for (const char *v : kSfpVendors)
        if (strncmp(name, v, strlen(v)) == 0) return;
    char shown[sizeof name];
    printable(shown, name, sizeof shown);
    zlog_debug(ponm, "[DRV ] dev %d port %d sfp verder %s shutdown now.", dev, pon, shown);
    qel_epon_drv_link_enable_set(dev, pon, 1, 0);
}

} // extern "C"
