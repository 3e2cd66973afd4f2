// OLT chip bring-up: the chip image, the start of the SDK runtime, chip link and OAM stack, the
// chips' status reports and the configuration every Link-Up writes into a chip.
#include "driver/epon_drv_olc4.h"

#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/ponDaemon.h"
#include "core/ponStart.h"
#include "driver/epon_drv_link.h"
#include "driver/epon_drv_onu.h"
#include "driver/eponDrvDim.h"
#include "driver/epon_drv_db.h"
#include "driver/epon_drv_onu_db.h"
#include "driver/epon_drv_onu_db_silence.h"
#include "driver/epon_drv_onu_db.h"
#include "oam/olt_oam.h"
#include "platform/lyr/lyr_sys.h"
#include "sdk/api/ess.h"
#include "sdk/api/sc_api.h"
#include "sdk/api/sc_fields.h"
#include "sdk/link/link.h"
#include "sdk/runtime/sdk_runtime.h"

namespace {

const char *status_name(uint32_t s) {
    switch (s) {
    case OLT_STATUS_LINK_DOWN: return "Link-Down";
    case OLT_STATUS_LINK_UP: return "Link-Up";
    case OLT_STATUS_DOWNLOAD: return "Download request";
    default: return "Unknown";
    }
}

// Chip requests and switch services take the low 16 bits of the chip's device id; an index
// without a registered chip gives 0xFFFF, which no chip answers.
uint32_t dev_id(uint32_t dev) {
    return uint32_t(epon_device_id_find_by_index(dev)) & 0xFFFF;
}

bool chip_debug(uint32_t dev) {
    return qel_epon_drv_debug_info_check(DRV_DEBUG_CHIP, dev, 0, 0) != 0;
}

// Reads a whole regular file into buf (at most len bytes); the number of bytes read or -1.
ssize_t read_all(int fd, uint8_t *buf, size_t len) {
    size_t got = 0;
    while (got < len) {
        ssize_t n = lyr_read(fd, buf + got, len - got);
        if (n < 0) return -1;
        if (n == 0) break;
        got += size_t(n);
    }
    return ssize_t(got);
}

int open_file(const char *path, off_t *size) {
    char p[512];
    if (!lyr_path(p, sizeof p, path)) return -1;
    int fd;
    while ((fd = open(p, O_RDONLY | O_CLOEXEC)) < 0 && errno == EINTR) {
    }
    if (fd < 0) return -1;
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        lyr_close(fd);
        return -1;
    }
    *size = st.st_size;
    return fd;
}

// A Link-Up request that failed is tried once more after 50 ms; a second failure is reported
// and the configuration goes on.
template <typename F> void cfg_step(uint32_t dev, int line, bool to_log, F request) {
    int32_t rc = request();
    if (rc == 0) return;
    lyr_sleep_ms(50);
    rc = request();
    if (rc == 0) return;
    if (to_log)
        zlog_err(ponm, "[%s:%d]init dev %d ret %d.\r\n", "qel_epon_drv_olc4_cfg_init", line,
                 int(dev), int(rc));
    else {
        printf("[%s:%d]init dev %d ret %d.\r\n", "qel_epon_drv_olc4_cfg_init", line, int(dev),
               int(rc));
        fflush(stdout);
    }
}

// The chip's system enabled, with three more tries while it does not answer; the last result.
int32_t sys_enable(uint8_t dev) {
    int32_t rc = olt_mgmt_sys_enable(dev_id(dev));
    for (int i = 0; rc == SDK_LINK_NO_ANSWER && i < 3; i++) {
        lyr_sleep_ms(50);
        rc = olt_mgmt_sys_enable(dev_id(dev));
    }
    if (rc != 0)
        zlog_err(ponm, "Enable PON %d-%d error(%d).\r\n", dev * 4 + 1, (dev + 1) * 4, int(rc));
    return rc;
}

void put16_host(uint8_t *b, size_t off, uint16_t v) {
    memcpy(b + off, &v, 2);
}
void put32_host(uint8_t *b, size_t off, uint32_t v) {
    memcpy(b + off, &v, 4);
}

} // namespace

extern "C" {

struct epon_image epon_image_g;
volatile uint8_t epon_init_done;
thread_pool dev_key_thread_pool;

void qel_epon_drv_olt_image_load(void) {
    off_t m = 0, k = 0;
    int ifd = open_file(OLC4_IMAGE_FILE, &m);
    if (ifd < 0) {
        zlog_err(ponm, "Error: failed to read mif");
        return;
    }
    int cfd = open_file(OLC4_SCFG_FILE, &k);
    if (cfd < 0) {
        if (qel_epon_drv_debug_info_check(DRV_DEBUG_SYSTEM, 0, 0, 0))
            zlog_debug(ponm, "[DRV ] Error: failed to read scfg");
        auto *img = static_cast<uint8_t *>(malloc(size_t(m) ? size_t(m) : 1));
        ssize_t n = img ? read_all(ifd, img, size_t(m)) : -1;
        if (n < 0) {
            free(img);
            zlog_err(ponm, "Error: failed to read mif");
        } else {
            epon_image_g.image = img;
            epon_image_g.length = uint32_t(n);
        }
        lyr_close(ifd);
        return;
    }
    auto *cfg = static_cast<uint8_t *>(malloc(size_t(k) ? size_t(k) : 1));
    auto *img = static_cast<uint8_t *>(malloc(size_t(m) + OLC4_MIF_TLV_LEN + size_t(k)));
    ssize_t kn = cfg ? read_all(cfd, cfg, size_t(k)) : -1;
    ssize_t mn = img ? read_all(ifd, img, size_t(m)) : -1;
    if (kn < 0 || mn < 0) {
        // Nothing half-read is ever offered to a chip.
        zlog_err(ponm, "Error: failed to read mif");
        free(img);
    } else {
        uint32_t payload =
            cs_mif_add_tlv(img, uint32_t(mn), OLC4_SCFG_TLV_ID, 0, uint32_t(kn), cfg);
        if (payload == 0) {
            // A header that fails its check gives no image: a chip offered the bare header
            // would refuse it at every download.
            zlog_err(ponm, "Error: mif header check failed");
            free(img);
        } else {
            epon_image_g.image = img;
            epon_image_g.length = payload + OLC4_MIF_HDR_LEN;
        }
    }
    free(cfg);
    lyr_close(cfd);
    lyr_close(ifd);
}

void qel_epon_drv_olt_image_download(uint32_t dev) {
    if (dev >= qel_epon_drv_db_sys_max_dev_num_get()) return;
    if (epon_image_g.length == 0) {
        zlog_err(ponm, "dev(%d) download mif failed, image length 0", int(dev));
        return;
    }
    int32_t rc = olt_mgmt_download(dev_id(dev), epon_image_g.image, epon_image_g.length);
    if (rc != 0) zlog_err(ponm, "dev(%d) download mif failed, errcode: %d", int(dev), int(rc));
}

void qel_epon_drv_olt_status_change_proc(uint32_t dev, uint32_t status) {
    if (dev >= qel_epon_drv_db_sys_max_dev_num_get() || !p_olt_cfg) return;
    // Reports come from the core dispatch thread and the hello threads: compare and store
    // under the database semaphore, for memory work only.
    p_olt_cfg->sem.lock();
    uint8_t record = p_olt_cfg->dev_cfg[dev].state;
    if (status != OLT_STATUS_DOWNLOAD && (record & 0x3) == status) {
        p_olt_cfg->sem.unlock();
        if (chip_debug(dev))
            zlog_debug(ponm, "[DRV ] dev(%d) report status %s again, record:%d, new:%d", int(dev),
                       status_name(status), int(record), int(status));
        return;
    }
    p_olt_cfg->dev_cfg[dev].state = uint8_t(status);
    p_olt_cfg->sem.unlock();
    if (chip_debug(dev))
        zlog_debug(ponm, "[DRV ] dev(%d) new status: %s, record:%d, new:%d", int(dev),
                   status_name(status), int(record), int(status));
    switch (status) {
    case OLT_STATUS_LINK_UP:
        qel_pon_thread_pool_add_worker(&dev_key_thread_pool, qel_epon_drv_olc4_cfg_init, 0, dev,
                                       nullptr);
        break;
    case OLT_STATUS_LINK_DOWN: {
        // Whatever the chip held is gone: its queued work would talk to a chip that no longer
        // has our configuration, and its ONUs must register again as new.
        qel_pon_thread_pool_clear_worker(&dev_key_thread_pool, dev);
        qel_epon_drv_llid_chip_down(uint8_t(dev));
        for (uint32_t pon = 0; pon < qel_epon_drv_db_dev_max_pon_num_get(); pon++)
            qel_pon_drv_onu_db_onu_auth_info_tbl_set_offline_flag_all(PON_ID_TO_PORT_ID(dev, pon));
        ess_remove_device(uint16_t(dev_id(dev)));
        uint8_t first = PON_ID_TO_SLOT_PORT(dev, 0);
        zlog_err(ponm, "Warning: Slot %d Port %d-%d is offline!",
                 int(DEV_ID_TO_SLOT_ID(dev)) + qel_epon_drv_db_visual_slot_id_offset(), first + 1,
                 first + qel_epon_drv_db_dev_max_pon_num_get());
        break;
    }
    case OLT_STATUS_DOWNLOAD: qel_epon_drv_olt_image_download(dev); break;
    default: break;
    }
}

// Counts the box's resets of its chips: a configuration that began before the last one does
// not end the start-up's wait, since the chip it configured is being reset.
static uint32_t g_box_resets;

void qel_epon_drv_olc4_reset_begun(void) {
    __atomic_add_fetch(&g_box_resets, 1, __ATOMIC_ACQ_REL);
    epon_init_done = 0;
}

int qel_epon_drv_olc4_cfg_init(uint32_t dev, void *) {
    if (dev >= qel_epon_drv_db_sys_max_dev_num_get()) return 0;
    const uint32_t resets = __atomic_load_n(&g_box_resets, __ATOMIC_ACQUIRE);
    ess_init_device(dev_id(dev));
    cfg_step(dev, __LINE__, true, [&] { return olt_mgmt_sys_disable(dev_id(dev)); });
    cfg_step(dev, __LINE__, false, [&] {
        using namespace scf::fdb_cfg;
        uint8_t fdb[size] = {};
        put16_host(fdb, cap, 511);
        fdb[cap_en_a] = fdb[cap_en_b] = 1;
        return olt_l2_fdb_cfg_set(dev_id(dev), MB_CAP | MB_CAP_EN_A | MB_CAP_EN_B, fdb);
    });
    cfg_step(dev, __LINE__, false, [&] {
        uint8_t p2p[scf::p2p_cfg::size] = {};
        p2p[scf::p2p_cfg::isolate] = 0x0F; // every PON port of the chip
        return olt_p2p_cfg_set(dev_id(dev), scf::p2p_cfg::MB_ISOLATE, p2p);
    });
    cfg_step(dev, __LINE__, false, [&] {
        return int32_t(ess_bdg_mode_set(uint16_t(dev_id(dev)), 1, 1, GAX_OLT_DEF_MAC_AGING_TIME));
    });
    cfg_step(dev, __LINE__, false,
             [&] { return int32_t(ess_cls_flush_all(uint16_t(dev_id(dev)))); });
    uint8_t pons = qel_epon_drv_db_dev_max_pon_num_get();
    for (uint32_t pon = 0; pon < pons; pon++) {
        cfg_step(dev, __LINE__, false, [&] {
            using namespace scf::mpcp_cfg;
            uint8_t mpcp[size] = {};
            mpcp[mode] = 2;
            put16_host(mpcp, timer_a, 5000);
            put16_host(mpcp, timer_b, 3076);
            return olt_mpcp_cfg_set(dev_id(dev), pon, M_BASIC, mpcp);
        });
        cfg_step(dev, __LINE__, false,
                 [&] { return olt_auth_whitelist_mode_set(dev_id(dev), pon, 0); });
        cfg_step(dev, __LINE__, false, [&] {
            uint8_t dba[scf::dba_cfg::size] = {};
            put32_host(dba, scf::dba_cfg::cycle, 1000000);
            put32_host(dba, scf::dba_cfg::grant, 62500);
            return olt_dba_cfg_set(dev_id(dev), pon, dba);
        });
        cfg_step(dev, __LINE__, false, [&] {
            uint8_t psg[scf::psg_pon::size] = {};
            psg[scf::psg_pon::timer] = 10;
            return olt_psg_pon_cfg_set(dev_id(dev), pon, scf::psg_pon::MB_TIMER, psg);
        });
        qel_epon_drv_link_enable_set(uint8_t(dev), uint8_t(pon), 1, 1);
    }
    // A chip that was reset has lost its black list: write the ports' static entries again.
    qel_pon_drv_onu_db_onu_silence_tbl_blacklist_write(uint8_t(dev));
    qel_epon_drv_db_dev_cfg_restore(uint8_t(dev));
    qel_epon_drv_db_dev_cfg_process(dev, nullptr);
    qel_epon_drv_db_dev_state_try_set_ready(uint8_t(dev));
    // A chip that comes up after the configuration-restored work (a late or reset chip) is
    // enabled and its ports restored as that work would have done; otherwise it would stay
    // disabled until the next SIGCONT. The restore sets its flag before it queues its own work
    // on this chip's key, so one of the two always runs after the other has finished.
    if (g_ulapp_config_restore_complete) qel_epon_drv_olc4_restore_job(dev, nullptr);
    if (__atomic_load_n(&g_box_resets, __ATOMIC_ACQUIRE) == resets) {
        epon_init_done = 1;
        pon_first_chip_up();
    }
    return 0;
}

int qel_epon_drv_olc4_restore_job(uint32_t dev, void *) {
    if (dev >= qel_epon_drv_db_sys_max_dev_num_get()) return 0;
    int32_t rc = sys_enable(uint8_t(dev));
    uint8_t pons = qel_epon_drv_db_dev_max_pon_num_get();
    for (uint32_t pon = 0; pon < pons; pon++) {
        qel_epon_drv_db_port_ready_set(uint8_t(dev), uint8_t(pon), 1);
        pt_epon_drv_db_port_restore(uint8_t(dev), uint8_t(pon));
    }
    return int(rc);
}

void qel_epon_drv_olt_notify_slot_abnormal(uint8_t slot) {
    zlog_err(ponm, "Warning: Slot %d plugged abnormal!",
             int(slot) + qel_epon_drv_db_visual_slot_id_offset());
}

uint32_t epon_drv_sys_enable(uint8_t dev) {
    sys_enable(dev);
    return 0;
}

uint32_t qel_epon_drv_olc4_init(void) {
    uint16_t llids = qel_pon_drv_onu_db_sys_max_llid_num();
    qel_epon_drv_olt_image_load();
    qel_pon_thread_pool_init(&dev_key_thread_pool, qel_epon_drv_db_sys_max_dev_num_get());
    qel_pon_thread_pool_worker_type_set_limit(&dev_key_thread_pool, 0, 2);

    // What the chip link and the switch services call back into the driver.
    sdk_drv_hooks link_hooks{};
    link_hooks.olt_status_change_proc = qel_epon_drv_olt_status_change_proc;
    qel_epon_drv_onu_event_hooks_fill(&link_hooks);
    sdk_drv_hooks_set(&link_hooks);
    ess_drv_hooks ess_hooks{qel_epon_drv_db_dev_max_pon_num_get, qel_epon_drv_debug_info_check,
                            ponm};
    ess_drv_hooks_set(&ess_hooks);

    cs_osal_core_init();
    cs_mempool_init(30);
    cs_timer_init();
    cs_log_init(1024);
    psg_demo_init();
    cs_pkt_frame_hdl_reg(cs_ess_frame_proc);
    // The chip events are handled before the link's core takes the chips' requests: a chip that
    // asks for its image at once is served through its status event, and one raised before its
    // handler is lost, with the chip's later requests waiting on that download for good.
    cs_event_init();
    cs_event_register();
    cs_pkt_init(0, 0);
    cs_sdk_core_init(2, 3);
    cs_ess_init();
    qel_olt_oam_init(llids);
    return 0;
}

} // extern "C"
