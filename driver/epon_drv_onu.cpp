// The ONU life cycle outside discovery: the chip's MPCP, alert, laser and fibre events, the loss
// of an OAM link, deregistration and traffic switching of an LLID, the desilence and rogue jobs
// and the configuration state steps.
#include "driver/epon_drv_onu.h"
#include "driver/epon_drv_onu_life_internal.h"

#include <string.h>
#include <unistd.h>

#include "core/ponDaemon.h"
#include "core/eponDevError.h"
#include "core/utilities.h"
#include "driver/epon_drv_db.h"
#include "driver/epon_drv_onu_auth.h"
#include "driver/epon_drv_onu_cfg.h"
#include "driver/epon_drv_onu_cfg_record.h"
#include "driver/epon_drv_onu_db.h"
#include "driver/epon_drv_onu_db_internal.h"
#include "driver/epon_drv_onu_db_silence.h"
#include "driver/hwAdapter.h"
#include "driver/epon_drv_onu_upgrade.h"
#include "oam/olt_oam.h"
#include "platform/lyr/checked_mutex.h"
#include "platform/lyr/cli.h"
#include "platform/lyr/lyr.h"
#include "sdk/api/sc_api.h"
#include "sdk/link/link.h"
#include "core/onuAlarm.h"

extern "C" thread_pool phy_key_thread_pool;

namespace {

void real_usleep(uint32_t us) {
    usleep(us);
}

// The ONU id holding the LLID on the port, or false.
bool onu_of_llid(uint8_t port, uint8_t llid, uint8_t *onu) {
    return qel_pon_drv_onu_db_onu_auth_info_tbl_get_onu_id_by_llid(port, llid, onu) == 0;
}

// One chip request tried `tries` times with a pause between.
template <typename F> int32_t with_retries(int tries, uint32_t pause_us, F request) {
    int32_t rc = -1;
    for (int i = 0; i < tries; i++) {
        if (i) onu_life_usleep(pause_us);
        rc = request();
        if (rc == 0) break;
    }
    return rc;
}

int32_t device_of(uint8_t dev) {
    return epon_device_id_find_by_index(dev);
}

uint32_t dereg(uint8_t dev, uint8_t pon, uint8_t llid, uint32_t flag, const char *origin,
               uint32_t line) {
    if (!ids_ok(dev, pon, llid)) return APP_INVALID_PARAM;
    int32_t dev_id = device_of(dev);
    int32_t rc = dev_id < 0 ? -1 : with_retries(2, 5000, [&] {
        return olt_mpcp_dereg_llid_set(uint32_t(dev_id), pon, llid, flag);
    });
    const char *nack = flag == MPCP_DEREG_FLAG_NACK ? " nack" : "";
    if (rc != 0) {
        LLID_DEBUG("dereg%s by %s:%d failed, ret %d", nack, origin, int(line), int(rc));
        return APP_GENERAL_ERROR;
    }
    LLID_DEBUG("dereg%s by %s:%d%s", nack, origin, int(line), *nack ? "." : "");
    return 0;
}

uint32_t traffic_switch(uint8_t dev, uint8_t pon, uint8_t llid, uint8_t on, int tries) {
    if (!ids_ok(dev, pon, llid)) return APP_INVALID_PARAM;
    uint8_t rec[32] = {};
    rec[6] = on;
    rec[21] = on;
    int32_t dev_id = device_of(dev);
    int32_t rc = dev_id < 0 ? -1 : with_retries(tries, 50000, [&] {
        return olt_llid_ingress_behavior_set(uint32_t(dev_id), pon, llid, 0x420, rec);
    });
    const char *what = on ? "enable" : "disable";
    if (rc != 0) {
        LLID_DEBUG("traffic %s failed, ret %d", what, int(rc));
        return APP_GENERAL_ERROR;
    }
    LLID_DEBUG("traffic %s success", what);
    return 0;
}

// The authorisation step runs on the common key, the registration and deregistration steps on
// the LLID's: the state lock of the ONU keeps each step's read, decision and write whole.
lyr::wait_mutex g_state_lock[EPON_PORT_NUM * EPON_PORT_ONU_NUM];

const char *state_name(uint8_t s) {
    return s < 6 ? p_onu_state_name[s] : "UNKNOWN";
}

bool onu_dbg(uint8_t port, uint8_t onu) {
    return qel_epon_drv_debug_info_check(DRV_DEBUG_ONU, port, onu, 0) != 0;
}

void laser_event(uint16_t chip, const uint8_t *p, bool always_on) {
    uint32_t pon32 = u16_at(p, 0), llid32 = u16_at(p, 2);
    if (chip >= g_drv_dim.llid_dev_num || pon32 >= g_drv_dim.llid_dev_pon_num) {
        zlog_err(ponm, "%s param error.",
                 always_on ? "qel_epon_drv_llid_lao_event_handle"
                           : "qel_epon_drv_llid_lol_event_handle");
        return;
    }
    uint8_t dev = uint8_t(chip), pon = uint8_t(pon32);
    uint8_t port = PON_ID_TO_PORT_ID(dev, pon);
    if (always_on) qel_epon_drv_db_port_lao_detect_set(port, 1);
    const char *what = always_on ? "Laser Always On" : "Laser Over-Lapping";
    int slot = PORT_ID_TO_SLOT_ID(port) + qel_epon_drv_db_visual_slot_id_offset();
    int sport = PORT_ID_TO_SLOT_PORT(port) + 1;
    if (llid32 == 0x00FF) {
        zlog_err(ponm, "Warning: %s detected on SLOT %d PORT %d\r\n", what, slot, sport);
        return;
    }
    if (llid32 >= g_drv_dim.pon_llid_num) {
        zlog_err(ponm, "%s param error.", "laser event");
        return;
    }
    uint8_t llid = uint8_t(llid32);
    uint8_t mac[6];
    if (qel_pon_drv_onu_db_llid_info_tbl_get_mac(dev, pon, llid, mac) == 0) {
        uint8_t onu = 0;
        if (onu_of_llid(port, llid, &onu)) {
            qel_epon_hw_onu_alarm_process(port, onu, ONU_ALARM_ROGUE_ONU, 0, 0, 0);
            zlog_err(ponm, "Warning: %s detected on SLOT %d PORT %d ONU %d\r\n", what, slot, sport,
                     onu + 1);
        } else {
            qel_epon_hw_onu_alarm_process(port, EPON_PORT_ALL_ONU, ONU_ALARM_ROGUE_ONU, 0, 0, 0);
            zlog_err(ponm,
                     "Warning: %s detected on SLOT %d PORT %d LLID %d MAC "
                     "%02X:%02X:%02X:%02X:%02X:%02X\r\n",
                     what, slot, sport, llid, mac[0], mac[1], mac[2], mac[3], mac[4], mac[5]);
        }
    }
    qel_pon_thread_pool_add_worker(&phy_key_thread_pool, qel_epon_drv_llid_rogue_handle, 0,
                                   LLID_2_PHY_UNIT(dev, pon, llid), nullptr);
}

void *unit_arg(uint32_t unit) {
    return reinterpret_cast<void *>(uintptr_t(unit));
}
uint32_t arg_unit(void *arg) {
    return uint32_t(reinterpret_cast<uintptr_t>(arg));
}

// Sessions of each chip: a chip that went down ended every LLID session it had, and a job that
// began in an older session must not take an ONU online in the new one.
uint32_t g_chip_session[256];

} // namespace

extern "C" {

void (*onu_life_usleep)(uint32_t us) = real_usleep;

uint32_t qel_epon_drv_llid_chip_session(uint8_t dev) {
    return __atomic_load_n(&g_chip_session[dev], __ATOMIC_ACQUIRE);
}

void qel_epon_drv_llid_chip_down(uint8_t dev) {
    if (dev >= g_drv_dim.llid_dev_num) return;
    // A rebooted chip reports no loss of the links it had: every record still in use is ended
    // here, or the ONU's next discovery on it would be taken for a repeat and dropped, and its
    // queued steps (a discovery, a silence's end) would run against the new session.
    for (uint8_t pon = 0; pon < g_drv_dim.llid_dev_pon_num; pon++)
        for (uint16_t l = 0; l < g_drv_dim.pon_llid_num; l++) {
            uint8_t llid = uint8_t(l), status = 0;
            if (qel_pon_drv_onu_db_llid_info_tbl_get_status(dev, pon, llid, &status) != 0 ||
                status == LLID_STATUS_NONE)
                continue;
            qel_pon_thread_pool_clear_worker(&phy_key_thread_pool, LLID_2_PHY_UNIT(dev, pon, llid));
            qel_pon_drv_onu_db_llid_info_tbl_set_status(dev, pon, llid, LLID_STATUS_LOST);
        }
    // The new session begins only once every record of the old one is ended: a discovery that
    // takes the new session then reads its record as lost, and one that read a live record
    // holds the old session and sees it change.
    __atomic_add_fetch(&g_chip_session[dev], 1, __ATOMIC_ACQ_REL);
}

const char *const p_onu_state_name[6] = {"NANR", "NAR", "ANR", "AR", "AR_PENDING", "PROCESSING"};

void qel_epon_drv_llid_reg_event_handle(uint16_t chip, void *payload) {
    if (!payload) return;
    const uint8_t *p = static_cast<const uint8_t *>(payload);
    uint8_t pon = p[0], llid = p[8];
    const uint8_t *mac = p + 2;
    if (!ids_ok(chip, pon, llid)) {
        zlog_err(ponm, "%s param error.", __func__);
        return;
    }
    uint8_t dev = uint8_t(chip);
    uint32_t status = u32_at(p, 16), reason = u32_at(p, 20);
    uint32_t rtt = u16_at(p, 10);
    LLID_DEBUG("start to handle new mpcp status %d", int(status));
    uint32_t unit = LLID_2_PHY_UNIT(dev, pon, llid);
    if (status == 1) {
        int32_t distance = rtt > 99 ? (16393 * int32_t(rtt) - 1570000) / 10000 : 5;
        qel_pon_drv_onu_db_llid_info_tbl_set_distance(dev, pon, llid, uint32_t(distance));
        qel_pon_drv_onu_db_llid_info_tbl_set_rtt(dev, pon, llid, rtt);
    } else {
        if (qel_epon_drv_onu_upgrade_wait_commit_check(unit, mac) != 0) {
            qel_pon_thread_pool_clear_worker(&phy_key_thread_pool, unit);
            // The chip reports the loss of the OAM link first: its lost job, still queued, must
            // survive the cancel or the ONU would stay online on a dead LLID.
            uint8_t st = 0;
            if (qel_pon_drv_onu_db_llid_info_tbl_get_status(dev, pon, llid, &st) == 0 &&
                st == LLID_STATUS_LOST)
                qel_pon_thread_pool_add_worker(&phy_key_thread_pool, qel_epon_drv_llid_lost_handle,
                                               0, unit, nullptr);
        }
        if (reason == 4) {
            uint32_t sub = uint32_t(mac[4]) << 8 | mac[5];
            uint32_t value =
                uint32_t(mac[0]) << 24 | uint32_t(mac[1]) << 16 | uint32_t(mac[2]) << 8 | mac[3];
            qel_epon_hw_onu_alarm_process(PON_ID_TO_PORT_ID(dev, pon), EPON_PORT_ALL_ONU,
                                          ONU_ALARM_AUTOFIND, 0, sub, value);
        }
    }
    LLID_DEBUG("mpcp status %d handle done", int(status));
}

int qel_epon_drv_llid_lost_handle(uint32_t unit, void *) {
    uint8_t dev = PHY_UNIT_2_DEV_ID(unit), pon = PHY_UNIT_2_PON_ID(unit),
            llid = PHY_UNIT_2_LLID(unit);
    if (!ids_ok(dev, pon, llid)) {
        zlog_err(ponm, "%s param error.", __func__);
        return 0;
    }
    LLID_DEBUG("start to handle lost");
    uint8_t status = 0;
    qel_pon_drv_onu_db_llid_info_tbl_get_status(dev, pon, llid, &status);
    // A link that came back before this job ran still ended the ONU's session: the discovery
    // queued behind this job would find the ONU online on the LLID and refuse it.
    if (status == 0) {
        LLID_DEBUG("lost abort, but record status is %x", status);
        return 0;
    }
    uint8_t port = PON_ID_TO_PORT_ID(dev, pon);
    uint8_t onu = 0;
    if (!onu_of_llid(port, llid, &onu)) {
        LLID_DEBUG("lost handle done, llid hasn't been authed");
        return 0;
    }
    LLID_DEBUG("set onu %d offline and disable traffic", onu);
    qel_pon_drv_onu_db_onu_auth_info_tbl_set_online_flag(port, onu, llid, 0);
    qel_epon_drv_llid_traffic_disable(dev, pon, llid);
    LLID_DEBUG("lost handle done");
    // The deregistration step runs here, on the LLID's key, instead of being queued: the chip's
    // MPCP deregistration that follows the loss of the link cancels the LLID's queued work, and
    // a cancelled step would leave the ONU registered in its state, so that its next
    // registration would not pend its configuration again.
    _qel_pon_onucfg_worker_cb_dereg(unit, unit_arg(ONU_ID_2_ONU_UNIT(port, onu)));
    return 0;
}

void qel_epon_drv_llid_oam_alert_event_handle(uint16_t chip, void *payload) {
    if (!payload) return;
    const uint8_t *p = static_cast<const uint8_t *>(payload);
    uint8_t pon = p[0], llid = p[8];
    if (!ids_ok(chip, pon, llid)) {
        zlog_err(ponm, "%s param error.", __func__);
        return;
    }
    uint8_t port = PON_ID_TO_PORT_ID(chip, pon);
    uint8_t onu = 0;
    if (!onu_of_llid(port, llid, &onu)) return;
    switch (u16_at(p, 10)) {
    case 0: qel_epon_hw_onu_alarm_process(port, onu, ONU_ALARM_CRITICAL_EVENT, 0, 0, 0); break;
    case 1:
        qel_epon_hw_onu_alarm_process(port, onu, ONU_ALARM_DYING_GASP, 0, 0, 0);
        qel_pon_drv_onu_db_onu_auth_info_tbl_set_dying_gasp_ts(port, onu);
        qel_pon_drv_onu_db_onu_auth_info_tbl_set_offline_reason(port, onu, 1);
        break;
    case 2: qel_epon_hw_onu_alarm_process(port, onu, ONU_ALARM_OAM_ALERT, 0, 0, 0); break;
    default: break;
    }
}

void qel_epon_drv_llid_lao_event_handle(uint16_t chip, void *payload) {
    if (payload) laser_event(chip, static_cast<const uint8_t *>(payload), true);
}

void qel_epon_drv_llid_lol_event_handle(uint16_t chip, void *payload) {
    if (payload) laser_event(chip, static_cast<const uint8_t *>(payload), false);
}

int qel_epon_drv_llid_rogue_handle(uint32_t unit, void *) {
    uint8_t dev = PHY_UNIT_2_DEV_ID(unit), pon = PHY_UNIT_2_PON_ID(unit),
            llid = PHY_UNIT_2_LLID(unit);
    if (!ids_ok(dev, pon, llid)) return 0;
    uint8_t mac[6], ver = 0;
    if (qel_pon_drv_onu_db_llid_info_tbl_get_mac(dev, pon, llid, mac) != 0 ||
        qel_pon_drv_onu_db_llid_info_tbl_get_ctc_ver(dev, pon, llid, &ver) != 0)
        return 0;
    if (ver == 0x30)
        qel_epon_onu_laser_control_set_v3(dev, pon, llid, 65535, mac, 0);
    else
        qel_epon_onu_laser_control_set(dev, pon, llid, 65535, mac, 0);
    return 0;
}

void qel_epon_drv_fiber_cut_event_handle(uint16_t chip, uint16_t pon16, uint8_t flag) {
    // Only the cut is an event here; the next discovery on the port restores it.
    if (!flag) return;
    if (chip >= g_drv_dim.llid_dev_num || pon16 >= g_drv_dim.llid_dev_pon_num) {
        zlog_err(ponm, "%s param error.", __func__);
        return;
    }
    uint8_t dev = uint8_t(chip), pon = uint8_t(pon16);
    uint8_t port = PON_ID_TO_PORT_ID(dev, pon);
    if (qel_epon_drv_debug_info_check(DRV_DEBUG_PON, dev, pon, 0))
        zlog_debug(ponm, "[DRV ] pon(%d-%d) pon fiber cut", dev, pon);
    if (port < sizeof fiber_cut) __atomic_store_n(&fiber_cut[port], 1, __ATOMIC_RELEASE);
    qel_epon_hw_onu_alarm_process(port, EPON_PORT_ALL_ONU, ONU_ALARM_PON_LOS, 0, 0, 0);
}

void qel_epon_drv_onu_event_hooks_fill(sdk_drv_hooks *h) {
    h->llid_reg_event_handle = qel_epon_drv_llid_reg_event_handle;
    h->llid_oam_event_handle = qel_epon_drv_llid_oam_event_handle;
    h->llid_oam_alert_event_handle = qel_epon_drv_llid_oam_alert_event_handle;
    h->llid_lao_event_handle = qel_epon_drv_llid_lao_event_handle;
    h->llid_lol_event_handle = qel_epon_drv_llid_lol_event_handle;
    h->fiber_cut_event_handle = qel_epon_drv_fiber_cut_event_handle;
}

int qel_epon_drv_llid_desilence_handle(uint32_t unit, void *) {
    uint8_t dev = PHY_UNIT_2_DEV_ID(unit), pon = PHY_UNIT_2_PON_ID(unit),
            llid = PHY_UNIT_2_LLID(unit);
    if (!ids_ok(dev, pon, llid)) {
        zlog_err(ponm, "%s param error.", __func__);
        return 0;
    }
    LLID_DEBUG("start to handle silence aged");
    auto discovered = [&] {
        uint8_t status = 0;
        return qel_pon_drv_onu_db_llid_info_tbl_get_status(dev, pon, llid, &status) == 0 &&
               (status & LLID_STATUS_DISCOVERED);
    };
    uint8_t mac[6];
    // An ONU whose deregistration the chip did not take stays registered and unserved, with no
    // event to come: a second's silence has the aging try again.
    if (discovered() && qel_epon_drv_llid_do_dereg(dev, pon, llid, __func__, __LINE__) != 0 &&
        discovered() && qel_pon_drv_onu_db_llid_info_tbl_get_mac(dev, pon, llid, mac) == 0)
        qel_pon_drv_onu_db_onu_silence_tbl_add(dev, pon, llid, mac, onu_db_uptime() + 1);
    LLID_DEBUG("silence aged handle done");
    return 0;
}

uint32_t qel_epon_drv_llid_traffic_enable(uint8_t dev, uint8_t pon, uint8_t llid) {
    return traffic_switch(dev, pon, llid, 1, 3);
}

uint32_t qel_epon_drv_llid_traffic_disable(uint8_t dev, uint8_t pon, uint8_t llid) {
    return traffic_switch(dev, pon, llid, 0, 2);
}

uint32_t qel_epon_drv_llid_do_dereg(uint8_t dev, uint8_t pon, uint8_t llid, const char *origin,
                                    uint32_t line) {
    return dereg(dev, pon, llid, MPCP_DEREG_FLAG, origin, line);
}

uint32_t qel_epon_drv_llid_do_dereg_nack(uint8_t dev, uint8_t pon, uint8_t llid, const char *origin,
                                         uint32_t line) {
    return dereg(dev, pon, llid, MPCP_DEREG_FLAG_NACK, origin, line);
}

uint32_t qel_epon_drv_llid_do_dereg_by_mac(uint8_t dev, uint8_t pon, const uint8_t *mac,
                                           const char *origin, uint32_t line) {
    if (!mac || dev >= g_drv_dim.llid_dev_num || pon >= g_drv_dim.llid_dev_pon_num)
        return APP_INVALID_PARAM;
    int32_t dev_id = device_of(dev);
    int32_t rc = dev_id < 0 ? -1 : with_retries(2, 5000, [&] {
        return olt_mpcp_dereg_mac_set(uint32_t(dev_id), pon, mac, MPCP_DEREG_FLAG);
    });
    bool dbg = qel_epon_drv_debug_info_check(DRV_DEBUG_PON, dev, pon, 0) != 0;
    if (rc != 0) {
        if (dbg)
            zlog_debug(ponm,
                       "[DRV ] llid(%d-%d-%02x%02x%02x%02x%02x%02x) dereg by %s:%d failed, ret %d",
                       dev, pon, mac[0], mac[1], mac[2], mac[3], mac[4], mac[5], origin, int(line),
                       int(rc));
        return APP_GENERAL_ERROR;
    }
    if (dbg)
        zlog_debug(ponm, "[DRV ] llid(%d-%d-%02x%02x%02x%02x%02x%02x) dereg by %s:%d", dev, pon,
                   mac[0], mac[1], mac[2], mac[3], mac[4], mac[5], origin, int(line));
    return 0;
}

void qel_epon_drv_llid_record_flush(uint8_t dev, uint8_t pon, uint8_t llid) {
    if (!ids_ok(dev, pon, llid)) return;
    static const uint8_t zero[6] = {};
    int32_t dev_id = device_of(dev);
    int32_t rc = dev_id < 0 ? -1 : with_retries(2, 1, [&] {
        return olt_mpcp_mac_llid_set(uint32_t(dev_id), pon, llid, zero);
    });
    if (rc != 0) {
        LLID_DEBUG("flush record failed, ret %d", int(rc));
        return;
    }
    qel_epon_drv_llid_do_dereg(dev, pon, llid, __func__, __LINE__);
    LLID_DEBUG("flush record");
}

static void queue_auth_step(void *unit) {
    qel_pon_thread_pool_add_worker(&phy_key_thread_pool, _qel_pon_onucfg_worker_cb_auth, 0,
                                   ONU_CFG_AUTH_KEY, unit);
}

uint32_t _qel_pon_onucfg_onu_auth_hook(uint8_t port_id, uint8_t onu_id, uint8_t llid) {
    if (port_id >= g_drv_dim.auth_port_num || onu_id >= g_drv_dim.port_onu_num)
        return APP_INVALID_PARAM;
    if (gax_customer_code == 4)
        qel_epon_hw_onu_alarm_process(port_id, onu_id, ONU_ALARM_REGISTERED, 0, 0, 0);
    // The fresh record is in place before the authorisation returns to its caller: what is
    // stored for the ONU right after (the lines of the saved configuration that follow its add
    // line) must not be wiped by an initialisation that a worker runs later.
    qel_epon_drv_onu_db_onu_cfg_init(port_id, onu_id);
    // The ONUs of a saved configuration have their steps queued together when the read ends:
    // a worker woken for each one would take the processor from the read every time. No chip
    // is up during that read, so nothing else waits for those steps meanwhile.
    void *unit = unit_arg(ONU_ID_2_ONU_UNIT(port_id, onu_id));
    if (cli_config_read_defer(queue_auth_step, unit) != 0) queue_auth_step(unit);
    return 0;
}

static uint32_t queue_llid_step(const char *name, thread_pool_func fn, uint8_t port_id,
                                uint8_t onu_id, uint8_t llid) {
    if (llid == EPON_LLID_NONE || port_id >= g_drv_dim.auth_port_num ||
        onu_id >= g_drv_dim.port_onu_num || llid >= g_drv_dim.pon_llid_num) {
        zlog_debug(ponm, "[DRV ] Error: %s invalid parameter", name);
        return APP_INVALID_PARAM;
    }
    qel_pon_thread_pool_add_worker(&phy_key_thread_pool, fn, 0, PHY_ID_2_PHY_UNIT(port_id, llid),
                                   unit_arg(ONU_ID_2_ONU_UNIT(port_id, onu_id)));
    return 0;
}

uint32_t _qel_pon_onucfg_onu_register_hook(uint8_t port_id, uint8_t onu_id, uint8_t llid) {
    return queue_llid_step(__func__, _qel_pon_onucfg_worker_cb_register, port_id, onu_id, llid);
}

uint32_t _qel_pon_onucfg_onu_deregister_hook(uint8_t port_id, uint8_t onu_id, uint8_t llid) {
    return queue_llid_step(__func__, _qel_pon_onucfg_worker_cb_dereg, port_id, onu_id, llid);
}

int _qel_pon_onucfg_worker_cb_auth(uint32_t, void *arg) {
    uint32_t unit = arg_unit(arg);
    uint8_t port = ONU_UNIT_2_PORT_ID(unit), onu = ONU_UNIT_2_ONU_ID(unit);
    if (unit >= EPON_PORT_NUM * EPON_PORT_ONU_NUM) return 0;
    lyr::lock_guard lk(g_state_lock[unit]);
    uint8_t state = 0;
    uint32_t rc = qel_pon_drv_onu_db_onu_auth_info_tbl_get_cfg_state(port, onu, &state);
    if (rc != 0) {
        zlog_err(ponm, "Error: Get PON %d ONU %d state ret %d!!!", port + 1, onu + 1, int(rc));
        return 0;
    }
    if (onu_dbg(port, onu))
        zlog_debug(ponm, "[DRV ] Start to process PON %d ONU %d auth event, cur state %s.",
                   port + 1, onu + 1, state_name(state));
    switch (state) {
    case NANR:
    case NAR:
        // The authorisation hook made the record fresh already.
        qel_pon_drv_onu_db_onu_auth_info_tbl_set_ar_state(port, onu, state == NANR ? ANR : AR);
        break;
    case ANR:
    case AR:
        zlog_err(ponm, "Error: Recv auth event while PON %d ONU %d in %s state!!!", port + 1,
                 onu + 1, state_name(state));
        break;
    default: break;
    }
    return 0;
}

int _qel_pon_onucfg_worker_cb_register(uint32_t key, void *arg) {
    uint32_t unit = arg_unit(arg);
    uint8_t port = ONU_UNIT_2_PORT_ID(unit), onu = ONU_UNIT_2_ONU_ID(unit);
    if (unit >= EPON_PORT_NUM * EPON_PORT_ONU_NUM) return 0;
    lyr::lock_guard lk(g_state_lock[unit]);
    uint8_t state = 0;
    if (qel_pon_drv_onu_db_onu_auth_info_tbl_get_cfg_state(port, onu, &state) != 0) return 0;
    bool dbg = onu_dbg(port, onu);
    if (dbg)
        zlog_debug(ponm, "[DRV ] Start to process PON %d ONU %d reg event, state %s.", port + 1,
                   onu + 1, state_name(state));
    if (state == AR_PENDING || state == PROCESSING) return 0;
    if (state != ANR) {
        if (dbg)
            zlog_debug(ponm, "[DRV ] Error: Recv reg event while PON %d ONU %d in %s state!!!",
                       port + 1, onu + 1, state_name(state));
        return 0;
    }
    // A step whose session already ended (the link was lost while the discovery job ran, and
    // the lost job, queued ahead of this step, took the ONU offline and deregistered it) leaves
    // the state to the next registration.
    uint8_t holder = 0;
    if (!onu_of_llid(port, PHY_UNIT_2_LLID(key), &holder) || holder != onu) return 0;
    qel_pon_drv_onu_db_onu_auth_info_tbl_set_ar_state(port, onu, AR);
    predetermine_profile_req pre{};
    pre.onu_id = onu;
    qel_epon_drv_onu_db_onu_cfg_get_predetermine_profile(port, &pre);
    if (pre.line_profile_id == 0 && pre.srv_profile_id == 0) {
        qel_epon_drv_onu_db_onu_cfg_restore(port, onu);
        return 0;
    }
    onu_profile_modify_req req{};
    req.onu_id = onu;
    req.change_line = 1;
    req.change_srv = 1;
    req.line_profile_id = pre.line_profile_id;
    req.srv_profile_id = pre.srv_profile_id;
    uint32_t rc = qel_epon_drv_onu_auth_modify_profile(port, &req);
    if (rc == APP_CONFIG_REPEATED)
        qel_epon_drv_onu_db_onu_cfg_restore(port, onu);
    else if (rc != 0 && dbg)
        zlog_debug(ponm, "[DRV ] Error: Predetermine PON %d ONU %d error %s.", port + 1, onu + 1,
                   gax_gpon_errorcode_print(app_return_code(rc)));
    return 0;
}

int _qel_pon_onucfg_worker_cb_dereg(uint32_t, void *arg) {
    uint32_t unit = arg_unit(arg);
    uint8_t port = ONU_UNIT_2_PORT_ID(unit), onu = ONU_UNIT_2_ONU_ID(unit);
    if (unit >= EPON_PORT_NUM * EPON_PORT_ONU_NUM) return 0;
    lyr::lock_guard lk(g_state_lock[unit]);
    uint8_t state = 0;
    if (qel_pon_drv_onu_db_onu_auth_info_tbl_get_cfg_state(port, onu, &state) != 0) return 0;
    bool dbg = onu_dbg(port, onu);
    if (dbg)
        zlog_debug(ponm, "[DRV ] Start to process PON %d ONU %d dereg event, state %s.", port + 1,
                   onu + 1, state_name(state));
    if (state == NAR || state == AR) {
        qel_pon_drv_onu_db_onu_auth_info_tbl_set_ar_state(port, onu, state == NAR ? NANR : ANR);
    } else if ((state == NANR || state == ANR) && dbg) {
        zlog_debug(ponm, "[DRV ] Error: Recv dereg event while PON %d ONU %d in %s state!!!",
                   port + 1, onu + 1, state_name(state));
    }
    return 0;
}

} // extern "C"
