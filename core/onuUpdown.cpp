// ONU online, offline and device-reset events, and the ONU up/down log.
#include "core/onuAlarm.h"
#include "core/eponAlarm.h"
#include "core/log.h"
#include "core/ponDaemon.h"
#include "core/utilities.h"
#include "driver/eponDrv.h"
#include "onu/onucfg.h"
#include "platform/lyr/lyr_sys.h"
#include "pon/onura.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Turns ONU online, offline and reset events into event reports, alarm raises or clears, and lines
// in a size-limited text log. The online and offline handlers gather the ONU's MAC and IPv4
// address, send the report, then bring the optical, power-down and port alarms into line with the
// new state. The dying-gasp marks in p_alarm_status link the handlers: a mark set before the ONU
// leaves changes how its offline event is treated, and the next online event clears it. PON and
// ONU numbers are 0-based here and become 1-based only in reports and log lines.
constexpr uint32_t kMaxPon = 7;
constexpr uint32_t kMaxOnu = 63;

// Callers must have checked pon and onu first, since the index is not bounded here: PON 2, ONU 5
// reads entry 2 x 64 + 5 = 133 of 512. Before the marks are allocated, every ONU counts as
// unmarked.
bool dying_gasp_marked(uint32_t slot, uint32_t pon, uint32_t onu) {
    return slot == 0 && p_alarm_status && p_alarm_status[pon * 64 + onu];
}

// The events' text: the ONU's MAC address, then its IPv4 address most significant byte first.
// Failed reads leave zeros.
void onu_identity(uint32_t slot, uint32_t pon, uint32_t onu, uint8_t text[10]) {
    onu_auth_info info{};
    info.onu_id = uint8_t(onu);
    qel_epon_onura_onu_auth_info_get(slot, pon, &info);
    onu_ip_cfg ip;
    memset(&ip, 0, sizeof ip);
    qel_epon_onucfg_ipconfig_get(slot, pon, onu, &ip);
    uint32_t addr = ip.ip;
    memcpy(text, info.mac, 6);
    // Shifting keeps the order independent of the host's endianness: 0xC0A8010A gives 192, 168, 1,
    // 10.
    text[6] = uint8_t(addr >> 24);
    text[7] = uint8_t(addr >> 16);
    text[8] = uint8_t(addr >> 8);
    text[9] = uint8_t(addr);
}

void report_event(uint32_t code, uint32_t slot, uint32_t pon, uint32_t onu, const uint8_t *text,
                  uint32_t len) {
    if (slot != 0) {
        qellog(0x800, 0, "[%s:%d] parameter error!", __func__, __LINE__);
        return;
    }
    alarm_source src{0, uint8_t(slot),   uint8_t(pon + 1), uint8_t(onu + 1), 0, 0,
                     0, ALARM_SOURCE_ONU};
    gax_event_additionText(code, &src, text, len);
}

// Number of online ONUs on the PON port.
int online_onus(uint32_t slot, uint32_t pon) {
    int n = 0;
    onu_auth_info info{};
    info.onu_id = 0;
    while (qel_epon_onura_onu_info_get_first(slot, pon, &info) == 0) {
        if (info.online) ++n;
        // The next search starts one past the id just returned. Computing it in 32 bits lets it be
        // compared with the limit before it is narrowed to the 8-bit field.
        uint32_t next = uint32_t(info.onu_id) + 1;
        if (next > kMaxOnu) break;
        memset(&info, 0, sizeof info);
        info.onu_id = uint8_t(next);
    }
    return n;
}

void record_losi(uint32_t slot, uint32_t pon, uint32_t onu) {
    qel_pon_drv_onu_db_onu_auth_info_tbl_set_offline_reason(slot * 8 + pon, onu,
                                                            ONU_OFFLINE_REASON_LOSI);
}

void up_down_line(uint32_t slot, uint32_t pon, uint32_t onu, const char *state) {
    gax_write_onu_runstate_to_updownlog(slot, pon + 1, onu + 1, state);
}

// Rewrites the log with the lines that begin at or after the keep offset, through a temporary
// file renamed over it. 0 or -1 (the log then stays as it is).
int trim_updown_log(int log_fd, const char *log_path) {
    char tmp[4096];
    // The 8 bytes held back are for ".XXXXXX" and its terminating null, so the strcat below fits.
    if (!lyr_path(tmp, sizeof tmp - 8, ONU_UPDOWN_LOG_TMP)) return -1;
    strcat(tmp, ".XXXXXX");
    int out = mkstemp(tmp);
    if (out < 0) return -1;
    fchmod(out, 0640);

    // The first line that begins at or after the offset starts after the first newline at or
    // after offset - 1.
    char buf[16384];
    // Starting one byte early keeps a line that begins exactly at 524288: its predecessor's
    // newline is at 524287 and is found at once. Starting at 524288 would skip that whole line.
    off_t pos = ONU_UPDOWN_LOG_KEEP_OFF - 1;
    bool found = false, failed = false;
    for (;;) {
        ssize_t n = pread(log_fd, buf, sizeof buf, pos);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) failed = true;
        if (n <= 0) break;
        const char *start = buf;
        size_t len = size_t(n);
        if (!found) {
            const char *nl = static_cast<const char *>(memchr(buf, '\n', len));
            if (nl) {
                found = true;
                len -= size_t(nl + 1 - buf);
                start = nl + 1;
            } else {
                // No newline yet, so the whole chunk still belongs to the line being cut and is
                // dropped.
                len = 0;
            }
        }
        if (len && lyr_write_all(out, start, len) != ssize_t(len)) {
            failed = true;
            break;
        }
        // Advances by the bytes read, not by len, which may have been shortened above.
        pos += n;
    }
    // A write error may surface only at close, so it must be checked before the rename replaces
    // the good log.
    if (lyr_close(out) != 0) failed = true;
    if (failed || rename(tmp, log_path) != 0) {
        unlink(tmp);
        return -1;
    }
    return 0;
}

} // namespace

extern "C" {

int gax_onu_registered_event(uint32_t slot, uint32_t pon, uint32_t onu) {
    if (pon > kMaxPon || onu > kMaxOnu) return -1;
    uint8_t text[10];
    // Needed even for customer variant 4, which sends no report here, because the MAC at the start
    // of text is used for the authentication clear below.
    onu_identity(slot, pon, onu, text);
    if (gax_customer_code != 4) report_event(GAX_EVENT_ONU_ONLINE, slot, pon, onu, text, 10);
    // Clearing the power-down alarm also resets the mark; left set, it would make a later loss of
    // light look like another dying gasp.
    if (dying_gasp_marked(slot, pon, onu)) gax_onu_power_down_alarm(slot, pon, onu, 0);
    up_down_line(slot, pon, onu, "online");
    if (gax_customer_code != 3) gax_onu_optical_down_alarm(slot, pon, onu, 0);
    if (online_onus(slot, pon) > 0) qel_pon_operation_disable_alarm(slot, pon, 0);
    gax_onu_macAuth_fail_alarm(slot, pon, 0, text);
    return 0;
}

int gax_onu_deregistered_event(uint32_t slot, uint32_t pon, uint32_t onu) {
    if (pon > kMaxPon || onu > kMaxOnu) return -1;
    if (gax_customer_code != 4) {
        uint8_t text[10];
        onu_identity(slot, pon, onu, text);
        report_event(GAX_EVENT_ONU_OFFLINE, slot, pon, onu, text, 10);
    }
    gax_onu_oam_response_timeout_alarm(slot, pon, onu, 0);
    // After a dying gasp the driver has recorded why the ONU left; otherwise the light was lost.
    bool gasped = dying_gasp_marked(slot, pon, onu);
    if (gax_customer_code != 3 && !gasped) gax_onu_optical_down_alarm(slot, pon, onu, 1);
    if (!gasped) record_losi(slot, pon, onu);
    up_down_line(slot, pon, onu, "offline");
    // The port alarm is raised only when no ONU on the port is online any more; the online event
    // clears it again.
    if (online_onus(slot, pon) == 0) qel_pon_operation_disable_alarm(slot, pon, 1);
    return 0;
}

// Sends the report whatever the customer code, and leaves the alarms and the up/down log alone.
int gax_onu_registered_event_by_peluna(uint32_t slot, uint32_t pon, uint32_t onu) {
    if (pon > kMaxPon || onu > kMaxOnu) return -1;
    uint8_t text[10];
    onu_identity(slot, pon, onu, text);
    report_event(GAX_EVENT_ONU_ONLINE, slot, pon, onu, text, 10);
    return 0;
}

int gax_onu_deregistered_event_by_peluna(uint32_t slot, uint32_t pon, uint32_t onu) {
    if (pon > kMaxPon || onu > kMaxOnu) return -1;
    uint8_t text[10];
    onu_identity(slot, pon, onu, text);
    report_event(GAX_EVENT_ONU_OFFLINE, slot, pon, onu, text, 10);
    if (!dying_gasp_marked(slot, pon, onu)) record_losi(slot, pon, onu);
    return 0;
}

int gax_onu_device_reset_event(uint32_t slot, uint32_t pon, uint32_t onu) {
    if (pon > kMaxPon || onu > kMaxOnu) return -1;
    onu_auth_info info{};
    info.onu_id = uint8_t(onu);
    qel_epon_onura_onu_auth_info_get(slot, pon, &info);
    // Only the 6 MAC bytes go out, without the IPv4 address the online and offline events add.
    report_event(GAX_EVENT_ONU_DEVICE_RESET, slot, pon, onu, info.mac, 6);
    return 0;
}

int gax_write_onu_runstate_to_updownlog(uint32_t slot, uint32_t pon_no, uint32_t onu_no,
                                        const char *state) {
    time_t now = time(nullptr);
    struct tm tmv;
    localtime_r(&now, &tmv);
    char stamp[32];
    strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S", &tmv);

    char path[4096];
    int fd = -1;
    if (lyr_path(path, sizeof path, ONU_UPDOWN_LOG)) {
        do {
            // Read access is for the trim, which reads through this same descriptor; O_APPEND puts
            // each line at the current end. O_NOFOLLOW makes the open fail if the log's name is a
            // symbolic link.
            fd = open(path, O_RDWR | O_APPEND | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0640);
        } while (fd < 0 && errno == EINTR);
    }
    if (fd < 0) {
        zlog_err(ponm, "Open onu_updown.log failed.");
        printf("Open onu_updown.log failed.\r\n");
        return -1;
    }

    char line[128];
    int len = snprintf(line, sizeof line, "%s %d/%d/%d onu is %s!\n", stamp, int(slot), int(pon_no),
                       int(onu_no), state);
    // A length of 128 or more means snprintf cut the text, so nothing is written rather than a
    // line without its newline.
    if (len < 0 || size_t(len) >= sizeof line ||
        lyr_write_all(fd, line, size_t(len)) != ssize_t(len)) {
        lyr_close(fd);
        return -1;
    }

    struct stat st;
    int rc = 0;
    // The size is taken after the append, so the new line is among those kept. A failed trim
    // returns -1 although the line is already in the log. After a successful one, fd still refers
    // to the replaced file and is only good for closing.
    if (fstat(fd, &st) == 0 && st.st_size > ONU_UPDOWN_LOG_MAX) rc = trim_updown_log(fd, path);
    lyr_close(fd);
    return rc;
}

} // extern "C"
