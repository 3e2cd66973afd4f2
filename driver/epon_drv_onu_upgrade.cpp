// The ONU software load: one download job per selected ONU on the LLID worker pool (worker
// type 1, at most seven at once), each holding its LLID's key for the whole transfer; the
// end-of-download steps retried every 30 s by whichever thread comes by; activation; the
// commits.
#include "driver/epon_drv_onu_upgrade.h"

#include <errno.h>
#include <fcntl.h>
#include <semaphore.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/log.h"
#include "core/ponDaemon.h"
#include "driver/eponDrv.h"
#include "driver/eponDrvDim.h"
#include "driver/epon_drv_onu_db.h"
#include "driver/hwAdapter.h"
#include "oam/olt_oam.h"
#include "platform/lyr/checked_mutex.h"
#include "platform/lyr/lyr.h"
#include "platform/lyr/lyr_sys.h"

// One per phy unit: the end-of-download step of a finished transfer.
struct onu_load_end {
    // Counts the end requests already sent and also spaces them: the next one is due 30 s x (tries
    // + 1) after the transfer ended.
    uint8_t tries;
    // Set while one thread waits for the ONU's answer with the lock released, so that other
    // callers of the check skip this record.
    uint8_t busy;
    // Kept here because the record is found by phy unit (LLID), while states and alarms go by ONU
    // id.
    uint8_t onu_id;
    uint32_t sec; // 0: nothing pending
    uint32_t usec;
};

extern "C" {
// Guarded by onu_load_sem, like the image below. It outlives a finished load, so results can still
// be read and new images committed.
onu_load_job onu_load_info;
onu_load_image onu_load_image;
lyr::mutex onu_load_sem{"onu_load_sem"};
// Taken second when both are needed, as in stop and start. Code holding this one must therefore
// not call set_state, get_state, image_size or fail, which take onu_load_sem.
lyr::mutex onu_load_end_sem LYR_ACQUIRED_AFTER(onu_load_sem){"onu_load_end_sem"};
onu_load_end *p_tv_load_end = nullptr;
uint32_t tv_load_end_num = 0;
// Number of end records still pending, changed under onu_load_end_sem together with the records.
// The finish step waits for it to reach 0.
uint32_t onu_load_wait_end = 0;

} // extern "C"

namespace {

constexpr uint32_t kUnits = 2 * 4 * 64;
constexpr uint32_t kPorts = 8, kPortOnus = 64;

bool g_inited = false;

// Seconds of the load's clock: monotonic, and as PON_TIME_SCALE says for the 30 s steps.
// Never 0, which marks an empty end record.
uint32_t now_s() {
    // Only differences between two readings are used, so the added 1 does not shift any wait.
    return uint32_t(lyr_now_ms() * lyr_time_scale() / 1000) + 1;
}

// Bits run from the most significant one down: port 1, ONU 10 is byte 1 x 8 + 1 = 9, bit 7 - 2 =
// 5.
bool selected(const onu_load_job &j, uint32_t port, uint32_t onu) {
    return (j.selection[port * 8 + onu / 8] >> (7 - onu % 8)) & 1;
}

uint32_t idx(uint32_t port, uint32_t onu) {
    return port * kPortOnus + onu;
}

// Takes onu_load_sem itself, so a caller already holding it, such as the queueing loop in start,
// writes the state directly.
void set_state(uint32_t port, uint32_t onu, uint8_t state) {
    onu_load_sem.lock();
    onu_load_info.state[idx(port, onu)] = state;
    onu_load_sem.unlock();
}

uint8_t get_state(uint32_t port, uint32_t onu) {
    onu_load_sem.lock();
    uint8_t s = onu_load_info.state[idx(port, onu)];
    onu_load_sem.unlock();
    return s;
}

uint32_t image_size() {
    onu_load_sem.lock();
    uint32_t n = onu_load_image.size;
    onu_load_sem.unlock();
    return n;
}

// The caller holds onu_load_sem. Zeroing the size tells running jobs to stop, and the null pointer
// lets the next image open free the old data without harm.
void free_image_locked() {
    free(onu_load_image.data);
    onu_load_image.data = nullptr;
    onu_load_image.size = 0;
}

// An operator's file name: a bare name, no "." or "..", no control character.
bool bare_name(const char *name, size_t size) {
    size_t len = strnlen(name, size);
    // A length equal to the buffer size means no terminator was found, so the name could not be
    // used as a string.
    if (len == 0 || len == size) return false;
    if (strcmp(name, ".") == 0 || strcmp(name, "..") == 0) return false;
    for (size_t i = 0; i < len; i++)
        if (name[i] == '/' || static_cast<unsigned char>(name[i]) < 0x20 || name[i] == 0x7F)
            return false;
    return true;
}

bool image_path(char *path, size_t len, const char *name) {
    // Room for the 9-character directory, a name of at most 127 characters and the terminator: 137
    // of 144 bytes.
    char rel[ONU_LOAD_FILE_LEN + 16];
    snprintf(rel, sizeof rel, "/tmp/onu/%s", name);
    return lyr_path(path, len, rel) != nullptr;
}

// Raises the alarm and records the failure. Call it with neither lock held, since set_state locks.
void fail(uint32_t port, uint32_t onu) {
    qel_epon_hw_onu_alarm_process(port, onu, ONU_ALARM_UPGRADE_FAILED, 0, 0, 0);
    set_state(port, onu, ONU_LOAD_FAILED);
}

} // namespace

extern "C" {

// A repeated call changes nothing. When the allocation fails, g_inited stays false, so the entry
// points keep refusing work and init can be called again.
uint32_t qel_epon_drv_onu_upgrade_init(void) {
    if (g_inited) return 0;
    p_tv_load_end = static_cast<onu_load_end *>(calloc(kUnits, sizeof(onu_load_end)));
    if (!p_tv_load_end) return 1;
    tv_load_end_num = kUnits;
    g_inited = true;
    return 0;
}

uint32_t qel_epon_drv_onu_upgrade_status(onu_load_job *out) {
    if (!out) return APP_INVALID_PARAM;
    if (!g_inited) {
        memset(out, 0, sizeof *out);
        return 0;
    }
    // Copied under the lock so that state, progress and file name belong to the same moment.
    onu_load_sem.lock();
    *out = onu_load_info;
    onu_load_sem.unlock();
    return 0;
}

// Holds the lock only to copy the name and to publish the result; the disk is read without it. An
// image already in memory is kept and the file name is then not looked at.
uint32_t qel_epon_drv_onu_image_open(struct onu_load_image *image) {
    onu_load_sem.lock();
    bool have = image->size != 0;
    char name[ONU_LOAD_FILE_LEN];
    memcpy(name, onu_load_info.file, sizeof name);
    onu_load_sem.unlock();
    if (have) {
        qellog_debug(6, "[OCFG] ONU's image already read.");
        return 0;
    }
    char path[4096];
    int fd = -1;
    // Only a regular file directly in /tmp/onu/: no path, no symbolic link, nothing that blocks.
    if (bare_name(name, sizeof name) && image_path(path, sizeof path, name))
        fd = open(path, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    struct stat st;
    // The check is made on the open descriptor, so the file examined is the same one that is read
    // below.
    if (fd < 0 || fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        if (fd >= 0) close(fd);
        zlog_err(ponm, "Open local ONU's image failed.");
        return APP_LOAD_FILE_OPEN_ERROR;
    }
    // The upper limit also keeps the 16-bit block number from wrapping: 20971520 bytes in blocks
    // of 1400 make 14980 blocks.
    if (st.st_size < (off_t)ONU_LOAD_SIZE_MIN || st.st_size > (off_t)ONU_LOAD_SIZE_MAX) {
        close(fd);
        zlog_err(ponm, "Can not porcess the ONU's image, file size is %dbytes.", (int)st.st_size);
        return APP_LOAD_FILE_NOT_ACCEPTABLE;
    }
    uint32_t size = uint32_t(st.st_size);
    uint8_t *data = static_cast<uint8_t *>(malloc(size));
    if (!data) {
        close(fd);
        zlog_err(ponm, "Can not malloc memory for the ONU's image.");
        return APP_NO_MEMORY;
    }
    uint32_t got = 0;
    // A read may return less than asked or be interrupted, so it goes on until the size is
    // reached. An end of file before that means the file shrank, and the load is refused.
    while (got < size) {
        ssize_t r = read(fd, data + got, size - got);
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) break;
        got += uint32_t(r);
    }
    close(fd);
    if (got < size) {
        zlog_err(ponm, "Read the ONU's image failed.");
        free(data);
        return APP_LOAD_FILE_OPEN_ERROR;
    }
    onu_load_sem.lock();
    // Pointer and size change under one lock, so a job cannot pair the new size with the old data.
    free(image->data);
    image->data = data;
    image->size = size;
    onu_load_sem.unlock();
    return 0;
}

// Ends a load and forgets it: file, image, selection, states and pending end steps. Start also
// calls it when it fails early, so that in_progress does not block the next attempt. Call it
// without either lock held.
uint32_t qel_epon_drv_onu_upgrade_stop(void) {
    qellog_debug(6, "[OCFG] Start to stop upgrade onts.");
    qel_pon_thread_pool_clear_type_worker(&phy_key_thread_pool, 1);
    onu_load_sem.lock();
    if (!onu_load_info.in_progress) {
        onu_load_sem.unlock();
        return APP_LOAD_NOT_START;
    }
    onu_load_info.in_progress = 0;
    // The file is deleted as well, so loading again needs it put back. The name is checked again
    // because it becomes part of a path to unlink.
    char path[4096];
    if (bare_name(onu_load_info.file, sizeof onu_load_info.file) &&
        image_path(path, sizeof path, onu_load_info.file))
        unlink(path);
    // A job in the middle of a transfer finds the size changed before its next block and gives up.
    free_image_locked();
    memset(&onu_load_info, 0, sizeof onu_load_info);
    // A stopped load activates nothing: its pending end-of-download steps go too.
    onu_load_end_sem.lock();
    if (p_tv_load_end) memset(p_tv_load_end, 0, tv_load_end_num * sizeof *p_tv_load_end);
    onu_load_wait_end = 0;
    onu_load_end_sem.unlock();
    onu_load_sem.unlock();
    qellog_debug(6, "[OCFG] Stop ont's upgrade done.");
    return 0;
}

// Sends the end requests that have come due, then activates the images the ONUs accepted. Jobs
// call it during and after their transfers, and finish calls it once a second; there is no thread
// of its own. Requests go out with no lock held, because waiting for an ONU would hold up the
// other jobs.
void qel_epon_drv_onu_upgrade_check_end(void) {
    onu_load_end_sem.lock();
    uint32_t pending = onu_load_wait_end;
    onu_load_end_sem.unlock();
    if (pending == 0 || !p_tv_load_end) return;
    for (uint32_t dev = 0; dev < g_drv_dim.llid_dev_num; dev++) {
        for (uint32_t pon = 0; pon < g_drv_dim.llid_dev_pon_num; pon++) {
            for (uint32_t llid = 0; llid < g_drv_dim.pon_llid_num; llid++) {
                uint32_t unit = LLID_2_PHY_UNIT(dev, pon, llid);
                // The loops follow the configured dimensions while the table has a fixed size, so
                // units beyond it are skipped.
                if (unit >= tv_load_end_num) continue;
                onu_load_end *r = &p_tv_load_end[unit];
                onu_load_end_sem.lock();
                if (r->sec == 0) {
                    onu_load_end_sem.unlock();
                    continue;
                }
                uint32_t elapsed = now_s() - r->sec;
                // With tries 0 a record is due at 30 s, with tries 1 at 60 s, and so on. A late
                // visit catches up: at 95 s tries 0, 1 and 2 are all due, one per visit, and the
                // fourth waits until 120 s.
                if (int64_t(elapsed) - 30 * int64_t(r->tries) <= 29 || r->busy) {
                    onu_load_end_sem.unlock();
                    continue;
                }
                qellog_debug(6, "[PCFG] unit %d end %d second %d try %d", (int)unit, (int)r->sec,
                             (int)elapsed, r->tries);
                // Claimed before the lock is released, so two threads cannot send the same end
                // request. The ONU id is copied out because a stop may clear the record meanwhile.
                r->tries++;
                r->busy = 1;
                uint8_t tries = r->tries, onu = r->onu_id;
                onu_load_end_sem.unlock();

                uint32_t port = PHY_UNIT_2_PORT_ID(unit);
                int32_t rc = ctc_epon_onu_upgrade_end_request(dev, pon, llid, image_size());
                onu_load_end_sem.lock();
                // No answer, or an ONU still writing its flash, leaves the record pending for a
                // later visit. tries was already raised, so this holds for the first five
                // requests; the sixth, due at 180 s, is final whatever it returns.
                if ((rc == OAM_STATUS_TIMEOUT || rc == ONU_UPGRADE_STILL_WRITING) && tries <= 5) {
                    r->busy = 0;
                    onu_load_end_sem.unlock();
                    continue;
                }
                // The record is closed before activation, so activation is sent once and not
                // repeated by another visit.
                r->sec = r->usec = 0;
                r->busy = 0;
                r->tries = 0;
                // A stop may have zeroed the count while the request was out. Without the test it
                // would wrap to a huge number and finish would keep waiting.
                if (onu_load_wait_end) onu_load_wait_end--;
                onu_load_end_sem.unlock();
                if (rc != 0) {
                    if (rc == ONU_UPGRADE_IMAGE_UNFIT)
                        zlog_err(ponm,
                                 " ONU %d upgrade end request error, the upgrade image is unfit "
                                 "for the ONU.",
                                 onu + 1);
                    else
                        zlog_err(ponm, " ONU %d upgrade error while sending end request message.",
                                 onu + 1);
                    fail(port, onu);
                    continue;
                }
                if (ctc_epon_onu_upgrade_img_active(dev, pon, llid) == 0) {
                    set_state(port, onu, ONU_LOAD_WAIT_COMMIT);
                    qel_epon_hw_onu_alarm_process(port, onu, ONU_ALARM_UPGRADE_SUCCESS, 0, 0, 0);
                    continue;
                }
                uint8_t status = 0;
                if (qel_pon_drv_onu_db_llid_info_tbl_get_status(uint8_t(dev), uint8_t(pon),
                                                                uint8_t(llid), &status) == 0 &&
                    status == 1) {
                    // Gone down to restart into the new image before its answer left: the
                    // image was taken, as with an answer.
                    set_state(port, onu, ONU_LOAD_WAIT_COMMIT);
                    qel_epon_hw_onu_alarm_process(port, onu, ONU_ALARM_UPGRADE_SUCCESS, 0, 0, 0);
                    continue;
                }
                // Still there and the activation refused or unanswered: nothing retries it, so
                // the ONU's load has failed.
                zlog_err(ponm, " ONU %d upgrade error while sending active message.", onu + 1);
                // Leaving the LLID loop skips the rest of this port for now; records further along
                // stay pending and are taken on a later call.
                fail(port, onu);
                break; // the next PON port
            }
        }
    }
}

// Ends a load once its jobs are done, either as the pool's release callback or directly from start
// when nothing was queued. It drives the remaining end steps itself, since no job may be left to
// do so. The wait is bounded by the six tries of each record, or cut short by a stop zeroing the
// count.
void qel_epon_drv_onu_upgrade_finish(void) {
    zlog_err(ponm, "start to upgrade finish");
    for (;;) {
        onu_load_end_sem.lock();
        uint32_t pending = onu_load_wait_end;
        onu_load_end_sem.unlock();
        if (pending == 0) break;
        qel_epon_drv_onu_upgrade_check_end();
        lyr_sleep_ms(lyr_scaled(1000, 1));
    }
    // The image is freed only now because each end request still reports its size. States are left
    // alone: ONUs waiting for a commit need them.
    onu_load_sem.lock();
    onu_load_info.in_progress = 0;
    free_image_locked();
    onu_load_sem.unlock();
    qel_pon_thread_pool_worker_type_set_limit(&phy_key_thread_pool, 1, 0);
    zlog_err(ponm, "ONU upgrade is complete.");
}

// Expects the file name and in_progress to be set by the handler already. It reads the image,
// clears old end records and queues one job for each ONU that is both selected and in state
// WAITING.
uint32_t qel_epon_drv_onu_upgrade_start(void) {
    qel_pon_thread_pool_worker_type_set_limit(&phy_key_thread_pool, 1, kPorts - 1);
    qel_pon_thread_pool_worker_type_set_release_cb(&phy_key_thread_pool, 1,
                                                   qel_epon_drv_onu_upgrade_finish);
    qellog_debug(6, "[OCFG] Start to upgrade onts.");
    uint32_t rc = qel_epon_drv_onu_image_open(&onu_load_image);
    if (rc != 0) {
        qel_epon_drv_onu_upgrade_stop();
        return rc;
    }
    onu_load_sem.lock();
    if (!p_tv_load_end) {
        // Unlocked first, since stop takes the same lock.
        onu_load_sem.unlock();
        qel_epon_drv_onu_upgrade_stop();
        return APP_NO_MEMORY;
    }
    onu_load_end_sem.lock();
    memset(p_tv_load_end, 0, tv_load_end_num * sizeof *p_tv_load_end);
    onu_load_wait_end = 0;
    onu_load_end_sem.unlock();
    uint32_t queued = 0;
    // The lock is held over the whole loop, so a job the pool picks up at once waits for it before
    // sending its first request.
    for (uint32_t port = 0; port < kPorts; port++) {
        for (uint32_t onu = 0; onu < kPortOnus; onu++) {
            if (!selected(onu_load_info, port, onu) ||
                onu_load_info.state[idx(port, onu)] != ONU_LOAD_WAITING)
                continue;
            uint8_t llid = 0;
            uint32_t r =
                qel_pon_drv_onu_db_onu_auth_info_tbl_get_llid(uint8_t(port), uint8_t(onu), &llid);
            if (r != 0) {
                zlog_err(ponm, " ONU %d upgrade start error: llid %s.", (int)onu + 1,
                         r == 19 ? "not found" : "not online");
                // Written directly because onu_load_sem is held here. One ONU without an LLID does
                // not stop the others from being queued.
                onu_load_info.state[idx(port, onu)] = ONU_LOAD_FAILED;
                continue;
            }
            if (qel_pon_thread_pool_add_worker(&phy_key_thread_pool, qel_epon_drv_onu_upgrade, 1,
                                               LLID_PORT_2_PHY_UNIT(port, llid), nullptr) == 0)
                queued++;
            else
                onu_load_info.state[idx(port, onu)] = ONU_LOAD_FAILED;
        }
    }
    onu_load_sem.unlock();
    // With no job queued, the load is ended here. The result is still 0: it tells that the load
    // was started, while each ONU's outcome is in its state.
    if (queued == 0) qel_epon_drv_onu_upgrade_finish();
    return 0;
}

// Sends the whole image to one ONU: start request, numbered blocks, then an end record for the
// check to work on. Every path returns 0; the outcome goes to the ONU's state and alarms.
int qel_epon_drv_onu_upgrade(uint32_t unit, void *) {
    if (unit >= tv_load_end_num) {
        zlog_err(ponm, "%s param error.", __func__);
        return 0;
    }
    uint8_t dev = PHY_UNIT_2_DEV_ID(unit), pon = PHY_UNIT_2_PON_ID(unit),
            llid = PHY_UNIT_2_LLID(unit), port = PHY_UNIT_2_PORT_ID(unit);
    uint32_t t0 = now_s();
    uint8_t onu = 0;
    if (qel_pon_drv_onu_db_onu_auth_info_tbl_get_onu_id_by_llid(port, llid, &onu) != 0) {
        zlog_err(ponm, "llid(%d-%d-%d) hasn't been authed", dev, pon, llid);
        return 0;
    }
    onu_load_sem.lock();
    onu_load_info.state[idx(port, onu)] = ONU_LOAD_LOADING;
    onu_load_info.progress[idx(port, onu)] = 0;
    char file[ONU_LOAD_FILE_LEN];
    memcpy(file, onu_load_info.file, sizeof file);
    file[sizeof file - 1] = 0;
    onu_load_sem.unlock();
    // A private copy of the current block, so the image lock need not be held while the ONU is
    // being waited for.
    uint8_t *block = static_cast<uint8_t *>(malloc(ONU_LOAD_BLOCK_MAX));
    if (!block) {
        zlog_err(ponm, "%s memory alloc error.", __func__);
        set_state(port, onu, ONU_LOAD_FAILED);
        return 0;
    }
    // Shared exit for a failed transfer. It also gives other ONUs' end steps a turn, as the normal
    // exit does.
    auto failed = [&] {
        fail(port, onu);
        free(block);
        qel_epon_drv_onu_upgrade_check_end();
        return 0;
    };
    int32_t rc = ctc_epon_onu_upgrade_start_request(dev, pon, llid, file);
    // Only a missing answer earns a second request; any other error ends the job at once.
    if (rc == OAM_STATUS_TIMEOUT) {
        qellog_debug(6, "[PCFG] Warning: ONU %d upgrade request %d times.", onu + 1, 1);
        rc = ctc_epon_onu_upgrade_start_request(dev, pon, llid, file);
        if (rc == OAM_STATUS_TIMEOUT)
            zlog_err(ponm, " ONU %d upgrade start request timeout.", onu + 1);
    }
    if (rc == ONU_UPGRADE_IMAGE_UNFIT)
        zlog_err(ponm,
                 " ONU %d upgrade start request error, the upgrade image is unfit for the ONU.",
                 onu + 1);
    else if (rc == ONU_UPGRADE_WRONG_ANSWER)
        zlog_err(ponm, " ONU %d upgrade start request error, ONU response error block.", onu + 1);
    if (rc != 0) return failed();
    qellog_debug(6, "[PCFG] ONU %d llid %d start transfer data", onu + 1, llid);
    uint32_t size = image_size();
    // The image went away before the first block, so the load was stopped. No state is written,
    // because the stop has already cleared the record.
    if (size == 0) {
        zlog_err(ponm, " ONU %d upgrade stop.", onu + 1);
        free(block);
        return 0;
    }
    uint32_t offset = 0, k = 0;
    // Data blocks count from 1; block 0 is what the ONU acknowledges for the start request.
    uint16_t number = 1;
    while (offset < size) {
        // k counts the checks made so far, so they fall at about 30, 60 and 90 s into the job.
        // This keeps other ONUs' end steps moving during a long transfer.
        if (int64_t(now_s() - t0) - 30 * int64_t(k) > 29) {
            k++;
            qel_epon_drv_onu_upgrade_check_end();
        }
        // The last block carries the remainder: 3000 bytes go out as 1400, 1400 and 200.
        uint16_t len =
            uint16_t(size - offset < ONU_LOAD_BLOCK_MAX ? size - offset : ONU_LOAD_BLOCK_MAX);
        onu_load_sem.lock();
        // A stop frees the image (and a new load may have read another): stop either way.
        if (onu_load_image.size != size || !onu_load_image.data) {
            onu_load_sem.unlock();
            zlog_err(ponm, " ONU %d upgrade stop.", onu + 1);
            free(block);
            return 0;
        }
        // With the size confirmed under the same lock, offset + len cannot pass the end of the
        // image.
        memcpy(block, onu_load_image.data + offset, len);
        onu_load_sem.unlock();
        int sends = 1;
        // At most five sends of a block, all with the same number, so a repeated block keeps its
        // place in the image.
        while ((rc = ctc_epon_onu_upgrade_send_data(dev, pon, llid, number, block, len)) != 0 &&
               sends < 5) {
            qellog_debug(6, "[PCFG] Warning: ONU %d upgrade re-send data %d times.", onu + 1,
                         sends);
            sends++;
        }
        if (rc != 0) {
            zlog_err(ponm, " ONU %d upgrade error while sending data.", onu + 1);
            zlog_err(ponm, " ONU %d upgrade error.", onu + 1);
            return failed();
        }
        offset += len;
        number++;
        onu_load_sem.lock();
        // Rounded down: 1400 of 3000 bytes show as 46. 100 means that all data was sent, not that
        // the ONU accepted it.
        onu_load_info.progress[idx(port, onu)] = uint8_t(float(offset) / float(size) * 100.0f);
        onu_load_sem.unlock();
    }
    qellog_debug(6, "[PCFG] ONU %d end transfer data", onu + 1);
    onu_load_end_sem.lock();
    onu_load_end *r = &p_tv_load_end[unit];
    // A non-zero time makes the record pending, and the count goes up under the same lock. The
    // first end request follows 30 s later from some other call, so the job does not wait for it.
    r->sec = now_s();
    r->usec = 0;
    r->tries = 0;
    r->busy = 0;
    r->onu_id = onu;
    onu_load_wait_end++;
    onu_load_end_sem.unlock();
    free(block);
    // Serves other ONUs only, as this one's record has just been written and is not yet due.
    qel_epon_drv_onu_upgrade_check_end();
    return 0;
}

uint32_t qel_epon_drv_onu_upgrade_handle(onu_load_job *req) {
    if (!req || !g_inited) return APP_INVALID_PARAM;
    switch (req->operation) {
    // Select only stores the ONUs and their states as given in the request. The caller must mark
    // those to be loaded as WAITING, or start passes them over.
    case 0:
        onu_load_sem.lock();
        if (onu_load_info.in_progress) {
            onu_load_sem.unlock();
            return APP_LOAD_ALREADY_START;
        }
        memcpy(onu_load_info.selection, req->selection, sizeof req->selection);
        memcpy(onu_load_info.state, req->state, sizeof req->state);
        onu_load_sem.unlock();
        return 0;
    case 1: {
        // Refused before any ONU is touched: only a bare name of a file in /tmp/onu/.
        if (!bare_name(req->file, sizeof req->file)) return APP_LOAD_FILE_NOT_ACCEPTABLE;
        onu_load_sem.lock();
        // Test and set happen under one lock, so two start requests cannot both go ahead.
        if (onu_load_info.in_progress) {
            onu_load_sem.unlock();
            return APP_LOAD_ALREADY_START;
        }
        memset(onu_load_info.file, 0, sizeof onu_load_info.file);
        // The name check has proved a terminator inside the buffer, so the cleared field stays
        // terminated after the copy.
        memcpy(onu_load_info.file, req->file, strnlen(req->file, sizeof req->file));
        onu_load_info.in_progress = 1;
        onu_load_info.commit_mode = req->commit_mode;
        onu_load_sem.unlock();
        return qel_epon_drv_onu_upgrade_start();
    }
    case 2: return qel_epon_drv_onu_upgrade_stop();
    default: return APP_INVALID_PARAM;
    }
}

// Commit by hand. A failure raises the alarm but leaves the state at WAIT_COMMIT, so the commit
// can be tried again.
uint32_t qel_epon_drv_onu_upgrade_commit(uint32_t port, uint32_t onu) {
    if (!g_inited || port >= kPorts || onu >= kPortOnus) return APP_INVALID_PARAM;
    if (get_state(port, onu) != ONU_LOAD_WAIT_COMMIT) return APP_LOAD_NOT_WAITING_COMMIT;
    uint8_t llid = 0;
    if (qel_pon_drv_onu_db_onu_auth_info_tbl_get_llid(uint8_t(port), uint8_t(onu), &llid) != 0)
        return 1;
    // The port id counts through the PONs of one device after another: with 4 PONs per device,
    // port 5 is device 1, PON 1.
    uint8_t dev = uint8_t(port / g_drv_dim.llid_dev_pon_num),
            pon = uint8_t(port % g_drv_dim.llid_dev_pon_num);
    if (qel_epon_drv_debug_info_check(DRV_DEBUG_LLID, dev, pon, llid))
        zlog_debug(ponm, "[DRV ] llid(%d-%d-%d) commit", dev, pon, llid);
    if (ctc_epon_onu_upgrade_img_commit(dev, pon, llid) == 0) {
        set_state(port, onu, ONU_LOAD_SUCCESS);
        return 0;
    }
    qel_epon_hw_onu_alarm_process(port, onu, ONU_ALARM_COMMIT_FAILED, 0, 0, 0);
    return 1;
}

void qel_epon_drv_onu_upgrade_commit_auto(uint32_t port, uint32_t onu) {
    if (!g_inited || port >= kPorts || onu >= kPortOnus) return;
    onu_load_sem.lock();
    // Mode and state are read under one lock, so both belong to the same load.
    bool due = onu_load_info.commit_mode != 1 &&
               onu_load_info.state[idx(port, onu)] == ONU_LOAD_WAIT_COMMIT;
    onu_load_sem.unlock();
    if (!due) return;
    uint8_t llid = 0;
    if (qel_pon_drv_onu_db_onu_auth_info_tbl_get_llid(uint8_t(port), uint8_t(onu), &llid) != 0) {
        zlog_err(ponm, " ONU %d auto commit error.", (int)onu + 1);
        return;
    }
    uint8_t dev = uint8_t(port / g_drv_dim.llid_dev_pon_num),
            pon = uint8_t(port % g_drv_dim.llid_dev_pon_num);
    if (qel_epon_drv_debug_info_check(DRV_DEBUG_LLID, dev, pon, llid))
        zlog_debug(ponm, "[DRV ] llid(%d-%d-%d) commit auto", dev, pon, llid);
    int32_t rc = ctc_epon_onu_upgrade_img_commit(dev, pon, llid);
    if (rc == 0) {
        set_state(port, onu, ONU_LOAD_SUCCESS);
        return;
    }
    // The state stays at WAIT_COMMIT, so the next configuration push tries again.
    zlog_err(ponm, " ONU %d commit error while sending data ret %d.", (int)onu + 1, (int)rc);
    qel_epon_hw_onu_alarm_process(port, onu, ONU_ALARM_COMMIT_FAILED, 0, 0, 0);
}

uint32_t qel_epon_drv_onu_upgrade_wait_commit_check(uint32_t unit, const uint8_t *mac) {
    // Checked against the constant, not the table size, which is still 0 before init.
    if (!mac || unit >= kUnits) {
        zlog_err(ponm, "%s param error.", __func__);
        return 1;
    }
    uint8_t port = PHY_UNIT_2_PORT_ID(unit), onu = 0;
    if (qel_pon_drv_onu_db_onu_auth_info_tbl_get_onu_id_by_mac_no_check_expire(port, mac, &onu) !=
        0) {
        uint8_t dev = PHY_UNIT_2_DEV_ID(unit), pon = PHY_UNIT_2_PON_ID(unit),
                llid = PHY_UNIT_2_LLID(unit);
        if (qel_epon_drv_debug_info_check(DRV_DEBUG_LLID, dev, pon, llid))
            zlog_debug(ponm,
                       "[DRV ] llid(%d-%d-%d) upgrade_wait_commit_check done, llid hasn't been "
                       "authed phy_unit %d",
                       dev, pon, llid, (int)unit);
        return 1;
    }
    if (!g_inited) return 1;
    return get_state(port, onu) == ONU_LOAD_WAIT_COMMIT ? 0 : 1;
}

} // extern "C"
