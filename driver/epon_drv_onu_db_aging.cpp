// ONU auto-aging (offline authorisations deleted after a number of days) and the ONU automatic
// update (a scheduled ONU software load), with their two sleeping threads, and the adapter's
// cases of the silence table, auto-aging and automatic update. A setting that changes wakes its
// thread through a condition variable; nothing here uses signals, so no other thread's waits
// are broken by them.
#include <errno.h>
#include <pthread.h>
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>
#include <time.h>

#include "core/ponDaemon.h"
#include "driver/eponCmdId.h"
#include "driver/epon_drv_onu_db_internal.h"
#include "driver/epon_drv_onu_db_silence.h"
#include "driver/epon_drv_onu_upgrade.h"
#include "platform/lyr/checked_mutex.h"
#include "platform/lyr/lyr.h"
#include "platform/lyr/lyr_sys.h"

extern "C" {
// These three settings are written by qel_pon_drv_onu_db_onu_auto_aging_set and read without a
// lock by the aging thread and by the expiry test of the authorisation table, so no reader should
// count on them changing together.
volatile uint16_t onu_auto_aging_switch = 0;
volatile uint16_t onu_auto_aging_scan = ONU_AUTO_AGING_SCAN_DEF;
volatile uint16_t onu_auto_aging_time = ONU_AUTO_AGING_TIME_DEF;
}

namespace {

// The 64-bit type widens products with 16-bit day counts: 65535 days are 5,662,224,000 seconds,
// more than 32 bits hold.
constexpr uint64_t kDaySeconds = 86400;

// A sleep that a setting change ends early.
class Sleeper {
  public:
    Sleeper() {
        pthread_condattr_t a;
        pthread_condattr_init(&a);
        // sleep() takes its deadline from CLOCK_MONOTONIC, so the condition must wait on the same
        // clock. On the default realtime clock the deadline would mean another moment, and setting
        // the system time would move it.
        pthread_condattr_setclock(&a, CLOCK_MONOTONIC);
        pthread_cond_init(&cond_, &a);
        pthread_condattr_destroy(&a);
    }
    void wake() {
        mu_.lock();
        // The flag keeps a wake that comes while the thread is busy and not waiting: the next
        // sleep() sees it and returns at once, where a bare signal would be lost. Several wakes
        // before that count as one.
        changed_ = true;
        pthread_cond_signal(&cond_);
        mu_.unlock();
    }
    // Sleeps `seconds` (divided by the time scale); true when a wake ended it.
    bool sleep(uint64_t seconds) {
        uint64_t ms = lyr_scaled(seconds * 1000, 1);
        timespec end{};
        clock_gettime(CLOCK_MONOTONIC, &end);
        end.tv_sec += time_t(ms / 1000);
        end.tv_nsec += long(ms % 1000) * 1000000L;
        // timedwait rejects a tv_nsec of a full second or more, and the loop below ends only on a
        // wake or ETIMEDOUT. Example: 2700 ms added to 10 s and 600,000,000 ns gives 12 s and
        // 1,300,000,000 ns, carried to 13 s and 300,000,000 ns.
        if (end.tv_nsec >= 1000000000L) {
            end.tv_sec++;
            end.tv_nsec -= 1000000000L;
        }
        mu_.lock();
        int rc = 0;
        // A wait may return without a wake, so the flag is tested again. The deadline is absolute,
        // so going round does not lengthen the sleep.
        while (!changed_ && rc != ETIMEDOUT)
            rc = pthread_cond_timedwait(&cond_, mu_.native_handle(), &end);
        // The flag is read and cleared in one hold of the mutex. A wake that arrives together with
        // the timeout counts as a wake.
        bool woken = changed_;
        changed_ = false;
        mu_.unlock();
        return woken;
    }
    // Lent out to guard the automatic-update settings. wake() and sleep() lock it themselves, so a
    // caller releases it before calling either.
    lyr::mutex *mutex() LYR_RETURN_CAPABILITY(mu_) { return &mu_; }

  private:
    lyr::mutex mu_{"sleeper"};
    pthread_cond_t cond_;
    bool changed_ = false;
};

// One sleeper per thread: wake() signals a single waiter, and the first to see the flag clears it,
// so a second thread on the same object could miss a change.
Sleeper aging_sleeper;
Sleeper update_sleeper;

// The automatic-update settings; the arrays are read and written under update_sleeper's mutex.
uint16_t onu_auto_update_switch = 0;
uint32_t onu_auto_update_time = ONU_AUTO_UPDATE_TIME_DEF;
// Set by the timer command; cleared by cancel, by switching off and at the end of a run. The
// thread starts a run only when both this and the switch are nonzero.
uint16_t onu_auto_update_waiting = 0;
char onu_auto_update_file[ONU_AUTO_UPDATE_FILE_LEN];
uint8_t onu_auto_update_bitmap[64];
uint8_t onu_auto_update_status[512];

// Holds the table's semaphore for a scope. The table pointer stays null until set-up has built the
// table, so a holder tests ok before touching it; with ok false nothing was locked and nothing is
// unlocked.
struct LYR_SCOPED_CAPABILITY AuthLock {
    bool ok;
    AuthLock() LYR_ACQUIRE(p_auth_info_tbl->sem) LYR_NO_THREAD_SAFETY_ANALYSIS
        : ok(p_auth_info_tbl != nullptr) {
        if (ok) p_auth_info_tbl->sem.lock();
    }
    ~AuthLock() LYR_RELEASE() LYR_NO_THREAD_SAFETY_ANALYSIS {
        if (ok) p_auth_info_tbl->sem.unlock();
    }
    AuthLock(const AuthLock &) = delete;
    AuthLock &operator=(const AuthLock &) = delete;
};

// The index holds the ports one after another: with 64 ONUs per port, port 2 and ONU 5 give 2 * 64
// + 5 = 133. The range is not checked here, and an unused id gives null.
onu_auth_entry *slot(uint32_t port, uint32_t onu) {
    return p_auth_info_tbl->index[port * p_auth_info_tbl->port_onus + onu];
}

// A status query that fails counts as no upgrade in progress.
bool upgrading() {
    onu_load_job job{};
    return qel_epon_drv_onu_upgrade_status(&job) == 0 && job.in_progress;
}

// The image to load is a bare name of a regular file directly in /tmp/onu/: no directory part,
// no "." or "..", no control character, no symbolic link.
bool update_file_ok(const char *name, size_t size) {
    size_t len = strnlen(name, size);
    // A length equal to the size means the field has no terminator, which the string calls below
    // need.
    if (len == 0 || len == size) return false;
    if (strcmp(name, ".") == 0 || strcmp(name, "..") == 0) return false;
    // The comparison is made on unsigned bytes, so bytes from 0x80 up, as in UTF-8 names, pass. As
    // signed characters they would be negative and fall under the 0x20 limit.
    for (size_t i = 0; i < len; i++)
        if (name[i] == '/' || static_cast<unsigned char>(name[i]) < 0x20 || name[i] == 0x7F)
            return false;
    char rel[ONU_AUTO_UPDATE_FILE_LEN + 16];
    snprintf(rel, sizeof rel, "/tmp/onu/%s", name);
    char path[4096];
    struct stat st;
    // lstat describes a link itself and not its target, so a link to a regular file fails S_ISREG.
    // A missing file is refused here too.
    return lyr_path(path, sizeof path, rel) && lstat(path, &st) == 0 && S_ISREG(st.st_mode);
}

// The caller holds update_sleeper's mutex. The switch is left alone, so after a run the feature
// stays enabled but idle until a new timer is set.
void update_reset_locked() {
    onu_auto_update_time = ONU_AUTO_UPDATE_TIME_DEF;
    onu_auto_update_waiting = 0;
    memset(onu_auto_update_file, 0, sizeof onu_auto_update_file);
    memset(onu_auto_update_bitmap, 0, sizeof onu_auto_update_bitmap);
    memset(onu_auto_update_status, 0, sizeof onu_auto_update_status);
}

uint16_t u16_of(const void *buf) {
    uint16_t v;
    // The request buffer is untyped and may not be aligned for a 16-bit read, so the value is
    // copied out.
    memcpy(&v, buf, sizeof v);
    return v;
}

// The rows pass r->cmd on, so one setter and one getter serve the three auto-aging settings and
// tell them apart by command.
const struct {
    uint32_t table, cmd;
    hw_olt_case fn;
} kCases[] = {
    {HW_OLT_SET, OLT_SET_ONU_AUTO_AGING_1,
     [](const hw_olt_req *r) {
         return qel_pon_drv_onu_db_onu_auto_aging_set(r->cmd, u16_of(r->buf));
     }},
    {HW_OLT_SET, OLT_SET_ONU_AUTO_AGING_2,
     [](const hw_olt_req *r) {
         return qel_pon_drv_onu_db_onu_auto_aging_set(r->cmd, u16_of(r->buf));
     }},
    {HW_OLT_SET, OLT_SET_ONU_AUTO_AGING_3,
     [](const hw_olt_req *r) {
         return qel_pon_drv_onu_db_onu_auto_aging_set(r->cmd, u16_of(r->buf));
     }},
    {HW_OLT_GET, OLT_GET_ONU_AUTO_AGING_1,
     [](const hw_olt_req *r) {
         return qel_pon_drv_onu_db_onu_auto_aging_get(r->cmd, static_cast<uint16_t *>(r->buf));
     }},
    {HW_OLT_GET, OLT_GET_ONU_AUTO_AGING_2,
     [](const hw_olt_req *r) {
         return qel_pon_drv_onu_db_onu_auto_aging_get(r->cmd, static_cast<uint16_t *>(r->buf));
     }},
    {HW_OLT_GET, OLT_GET_ONU_AUTO_AGING_3,
     [](const hw_olt_req *r) {
         return qel_pon_drv_onu_db_onu_auto_aging_get(r->cmd, static_cast<uint16_t *>(r->buf));
     }},
    {HW_OLT_SET, OLT_SET_BLACKLIST_ADD,
     [](const hw_olt_req *r) {
         // A blacklist entry names a MAC address on a PON port, not a link, hence EPON_LLID_NONE,
         // and it is marked static instead of being given an expiry time.
         return qel_pon_drv_onu_db_onu_silence_tbl_add(r->dev_id, r->pon_id, EPON_LLID_NONE,
                                                       static_cast<const uint8_t *>(r->buf),
                                                       SILENCE_EXPIRE_STATIC);
     }},
    {HW_OLT_SET, OLT_SET_BLACKLIST_DEL,
     [](const hw_olt_req *r) {
         return qel_pon_drv_onu_db_onu_silence_tbl_del_static(r->dev_id, r->pon_id,
                                                              static_cast<const uint8_t *>(r->buf));
     }},
    {HW_OLT_SET, OLT_SET_BLACKLIST_FLUSH,
     [](const hw_olt_req *r) {
         return qel_pon_drv_onu_db_onu_silence_tbl_flush_static(r->dev_id, r->pon_id,
                                                                static_cast<uint32_t *>(r->buf));
     }},
};

uint32_t update_case(const hw_olt_req *r) {
    return qel_pon_drv_onu_db_onu_auto_update_set(r->cmd,
                                                  static_cast<const onu_auto_update_req *>(r->buf));
}

} // namespace

extern "C" {

void qel_epon_drv_onu_db_silence_cmd_init(void) {
    for (const auto &c : kCases) qel_epon_hw_olt_case_set(c.table, c.cmd, c.fn);
    // The whole command range shares one handler, which finds the wanted action from r->cmd.
    for (uint32_t cmd = OLT_SET_ONU_AUTO_UPDATE_FIRST; cmd <= OLT_SET_ONU_AUTO_UPDATE_LAST; cmd++)
        qel_epon_hw_olt_case_set(HW_OLT_SET, cmd, update_case);
}

/* ---- auto-aging ---- */

int qel_pon_drv_onu_auto_aging_expired(uint32_t t, uint32_t now, uint16_t days) {
    // A zero time means nothing was recorded. A time later than now is refused because the
    // unsigned subtraction below would wrap to a huge age.
    if (t == 0 || t > now) return 0;
    // Example: with 7 days the limit is 604,800 seconds, so a time of 1000 expires once now
    // reaches 605,800. Zero days would expire at once, which is why the setter refuses 0.
    return uint64_t(now - t) >= kDaySeconds * days ? 1 : 0;
}

uint32_t qel_pon_drv_onu_db_onu_auto_aging_set(uint32_t cmd, uint16_t value) {
    switch (cmd) {
    case OLT_SET_ONU_AUTO_AGING_1:
        if (value != onu_auto_aging_switch) {
            onu_auto_aging_switch = value;
            // Switching off also puts the scan interval and aging time back to their defaults, so
            // they must be set again after the next switch-on.
            if (value == 0) {
                onu_auto_aging_scan = ONU_AUTO_AGING_SCAN_DEF;
                onu_auto_aging_time = ONU_AUTO_AGING_TIME_DEF;
            }
        }
        // The thread answers a wake by starting its sleep again, so the first scan comes a full
        // interval after this command, not at once.
        aging_sleeper.wake();
        return 0;
    case OLT_SET_ONU_AUTO_AGING_2:
        if (value == 0) return APP_INVALID_PARAM; // a scan every 0 days would never sleep
        if (value != onu_auto_aging_scan) {
            onu_auto_aging_scan = value;
            aging_sleeper.wake();
        }
        return 0;
    case OLT_SET_ONU_AUTO_AGING_3:
        if (value == 0) return APP_INVALID_PARAM; // every offline ONU would age at once
        // No wake is needed: the time is read at each scan and each expiry test, not while
        // sleeping.
        onu_auto_aging_time = value;
        return 0;
    default: return 1;
    }
}

uint32_t qel_pon_drv_onu_db_onu_auto_aging_get(uint32_t cmd, uint16_t *value) {
    if (!value) return APP_INVALID_PARAM;
    switch (cmd) {
    case OLT_GET_ONU_AUTO_AGING_1: *value = onu_auto_aging_switch; return 0;
    case OLT_GET_ONU_AUTO_AGING_2: *value = onu_auto_aging_scan; return 0;
    case OLT_GET_ONU_AUTO_AGING_3: *value = onu_auto_aging_time; return 0;
    default: return 1;
    }
}

// The caller holds the table's semaphore and passes an offline entry: the authorised count is
// lowered here, but the online count is not touched.
uint32_t qel_pon_drv_onu_auto_aging_del(uint8_t port_id, uint8_t onu_id) {
    onu_auth_tbl &t = *p_auth_info_tbl;
    onu_auth_entry *e = slot(port_id, onu_id);
    if (!e) {
        zlog_err(ponm, " %s %d onu[%d/%d] entry is NULL\r\n", __func__, __LINE__, port_id, onu_id);
        return 0;
    }
    // The chain is found from the key, so this must come before entry_init, which zeroes the key.
    // Afterwards the entry would be taken from the wrong chain.
    uint8_t bucket =
        auth_key_to_hash(reinterpret_cast<const uint8_t *>(&e->ident.key)) & uint8_t(t.bucket_mask);
    delete_entry_from_queue(&t.hash[bucket], &e->links);
    add_entry_to_queue(&t.free_queue, &e->links);
    qel_pon_drv_onu_db_onu_auth_info_tbl_entry_init(e);
    t.index[port_id * t.port_onus + onu_id] = nullptr;
    if (t.authed_count[port_id]) t.authed_count[port_id]--;
    return 0;
}

uint32_t qel_pon_drv_onu_auto_aging_proc(void) {
    AuthLock lk;
    if (!lk.ok) return APP_INNER_ERROR;
    onu_auth_tbl &t = *p_auth_info_tbl;
    uint32_t now = onu_db_uptime();
    uint16_t days = onu_auto_aging_time;
    for (uint8_t port = 0; port < t.ports; port++) {
        // With no entries, or with as many online as authorised, the port has nothing to age and
        // its slots need not be walked.
        if (t.authed_count[port] == 0 || t.authed_count[port] == t.online_count[port]) continue;
        for (uint8_t onu = 0; onu < t.port_onus; onu++) {
            const onu_auth_entry *e = slot(port, onu);
            if (!e || e->ident.online) continue;
            // An ONU that has gone offline ages from that moment; one that has not yet been online
            // ages from its authorisation.
            uint32_t ts = e->ident.offline_ts ? e->ident.offline_ts : e->ident.auth_ts;
            if (qel_pon_drv_onu_auto_aging_expired(ts, now, days))
                qel_pon_drv_onu_auto_aging_del(port, onu);
        }
    }
    return 0;
}

// Makes room on a full port before an add. It takes the semaphore itself, so add_entry calls it
// before locking. The aging time plays no part here: on a full port even an ONU that went offline
// recently can be deleted.
uint32_t qel_pon_drv_onu_auto_aging_check(uint8_t port_id) {
    if (!onu_auto_aging_switch) return 0;
    AuthLock lk;
    if (!lk.ok) return APP_INNER_ERROR;
    onu_auth_tbl &t = *p_auth_info_tbl;
    if (port_id >= t.ports) return APP_INVALID_PARAM;
    if (t.authed_count[port_id] == 0 || t.authed_count[port_id] < t.port_onus) return 0;
    // a is the entry that has been offline longest, b the oldest authorisation without an offline
    // time. The strict comparisons keep the lower id on a tie.
    int a = -1, b = -1;
    bool any_offline = false;
    for (uint8_t onu = 0; onu < t.port_onus; onu++) {
        const onu_auth_entry *e = slot(port_id, onu);
        if (!e || e->ident.online) continue;
        any_offline = true;
        if (e->ident.offline_ts) {
            if (a < 0 || e->ident.offline_ts < slot(port_id, uint8_t(a))->ident.offline_ts) a = onu;
        } else if (e->ident.auth_ts) {
            if (b < 0 || e->ident.auth_ts < slot(port_id, uint8_t(b))->ident.auth_ts) b = onu;
        }
    }
    if (!any_offline) {
        zlog_err(ponm, " %s %d table full --> port[%d] all onu are online\r\n", __func__, __LINE__,
                 port_id);
        return APP_AUTH_TABLE_FULL;
    }
    // Both candidates go. With offline times 500 and 300 and one never-online entry authorised at
    // 100, the entries with 300 and 100 are deleted and the one with 500 stays.
    if (a >= 0) qel_pon_drv_onu_auto_aging_del(port_id, uint8_t(a));
    if (b >= 0) qel_pon_drv_onu_auto_aging_del(port_id, uint8_t(b));
    return 0;
}

void *qel_pon_drv_onu_auto_aging_handle(void *) {
    for (;;) {
        // A wake means a setting changed, so the sleep starts again with the new interval and no
        // scan is made.
        if (aging_sleeper.sleep(kDaySeconds * onu_auto_aging_scan)) continue;
        if (onu_auto_aging_switch) qel_pon_drv_onu_auto_aging_proc();
    }
    return nullptr;
}

/* ---- automatic update ---- */

uint32_t qel_pon_drv_onu_db_onu_auto_update_set(uint32_t cmd,
                                                const struct onu_auto_update_req *req) {
    if (!req) return APP_INVALID_PARAM;
    if (cmd < OLT_SET_ONU_AUTO_UPDATE_FIRST || cmd > OLT_SET_ONU_AUTO_UPDATE_LAST) return 1;
    bool busy = upgrading();
    lyr::mutex *mu = update_sleeper.mutex();
    if (cmd == OLT_SET_ONU_AUTO_UPDATE_FIRST) {
        mu->lock();
        bool same = req->sw == onu_auto_update_switch;
        mu->unlock();
        // Repeating the current switch value succeeds even during an upgrade, since nothing would
        // change.
        if (same) return 0;
        if (busy) {
            zlog_err(ponm, " %s %d updating state, can't modify!\r\n", __func__, __LINE__);
            return 1;
        }
        mu->lock();
        onu_auto_update_switch = req->sw;
        if (req->sw == 0) update_reset_locked();
        mu->unlock();
        update_sleeper.wake();
        return 0;
    }
    // The commands after the first carry the switch in the request, and it is this field that is
    // tested, not the stored value.
    if (req->sw == 0) {
        zlog_err(ponm, " %s %d error, onu_auto_update_switch is [disable]!\r\n", __func__,
                 __LINE__);
        return 1;
    }
    if (cmd == OLT_SET_ONU_AUTO_UPDATE_FIRST + 1 && req->timer == 0) {
        zlog_err(ponm, " %s %d error, update_time[%ld]!\r\n", __func__, __LINE__, long(req->timer));
        return 1;
    }
    if (busy) {
        zlog_err(ponm, " %s %d updating state, can't modify!\r\n", __func__, __LINE__);
        return 1;
    }
    bool wake = false;
    mu->lock();
    switch (cmd - OLT_SET_ONU_AUTO_UPDATE_FIRST) {
    case 1: // timer
        onu_auto_update_switch = req->sw;
        onu_auto_update_time = req->timer;
        onu_auto_update_waiting = 1;
        // The thread is sleeping on the old time; the wake makes it read the new one and count
        // from now.
        wake = true;
        break;
    case 2: // file
        if (!update_file_ok(req->file, sizeof req->file)) {
            // The mutex is released by hand on this early return, or the update thread would block
            // on it for good.
            mu->unlock();
            zlog_err(ponm, " %s %d error, the file is not a regular file in /tmp/onu/!\r\n",
                     __func__, __LINE__);
            return 1;
        }
        memcpy(onu_auto_update_file, req->file, sizeof onu_auto_update_file);
        break;
    case 3: // cancel
        onu_auto_update_waiting = 0;
        onu_auto_update_time = ONU_AUTO_UPDATE_TIME_DEF;
        memset(onu_auto_update_bitmap, 0, sizeof onu_auto_update_bitmap);
        memset(onu_auto_update_status, 0, sizeof onu_auto_update_status);
        wake = true;
        break;
    default: // selection
        memcpy(onu_auto_update_bitmap, req->bitmap, sizeof onu_auto_update_bitmap);
        memcpy(onu_auto_update_status, req->status, sizeof onu_auto_update_status);
        break;
    }
    mu->unlock();
    // wake() locks the same mutex, so it is called after the unlock.
    if (wake) update_sleeper.wake();
    return 0;
}

void qel_pon_drv_onu_auto_update_proc(void) {
    lyr::mutex *mu = update_sleeper.mutex();
    if (upgrading()) {
        zlog_err(ponm, " %s %d onu is updating , auto update timer clear!\r\n", __func__, __LINE__);
    } else {
        onu_load_job select{};
        onu_load_job start{};
        // The settings are copied under the mutex so that the upgrade calls below run without it.
        mu->lock();
        memcpy(select.selection, onu_auto_update_bitmap, sizeof select.selection);
        memcpy(select.state, onu_auto_update_status, sizeof select.state);
        memcpy(start.file, onu_auto_update_file, sizeof start.file);
        mu->unlock();
        select.operation = 0;
        // The selection goes to the upgrade code as a job of its own, ahead of the one that starts
        // the load.
        qel_epon_drv_onu_upgrade_handle(&select);
        // The file may have been replaced since it was named.
        if (update_file_ok(start.file, sizeof start.file)) {
            zlog_err(ponm, " %s %d onu_auto_update_file[%s] \r\n", __func__, __LINE__, start.file);
            start.operation = 1;
            start.commit_mode = 0;
            qel_epon_drv_onu_upgrade_handle(&start);
        } else {
            zlog_err(ponm, " %s %d error, the file is not a regular file in /tmp/onu/!\r\n",
                     __func__, __LINE__);
        }
    }
    // The settings are cleared on both paths, so a timer that falls due during another upgrade is
    // dropped, not retried.
    mu->lock();
    update_reset_locked();
    mu->unlock();
}

void *qel_pon_drv_onu_auto_update_handle(void *) {
    for (;;) {
        lyr::mutex *mu = update_sleeper.mutex();
        mu->lock();
        uint32_t secs = onu_auto_update_time;
        mu->unlock();
        if (update_sleeper.sleep(secs)) continue;
        mu->lock();
        // Read again after the sleep, because the settings may have changed meanwhile. With no
        // timer set the thread just goes round at the default interval.
        bool run = onu_auto_update_switch && onu_auto_update_waiting;
        mu->unlock();
        if (run) qel_pon_drv_onu_auto_update_proc();
    }
    return nullptr;
}

} // extern "C"
