// SDK module table and log: level-filtered console messages and the bounded record store.
#include "sdk/runtime/cs_log.h"
#include "sdk/runtime/cs_mempool.h"
#include "sdk/runtime/cs_osal.h"

#include "platform/lyr/lyr.h"
#include "platform/lyr/lyr_sys.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>

// Filters SDK messages by level on their way to the daemon's log, and separately keeps a bounded
// list of log records that can be dumped or cleared. cs_log_msg formats a message, tags it with
// its module name and hands it to cs_diag, which flattens it to one line and limits the rate.
// Records take another path: cs_log_entry receives them from a queue and cs_log_process prints,
// stores or frees them. cs_log_init has to run before the record store is used, and
// cs_sys_mod_init before module names resolve.
sys_mod_desc_t sys_mod_desc[CS_MOD_NUM] = {{0, "OSAL"},
                                           {1, "TIMER"},
                                           {2, "INTERRUPT"},
                                           {3, "CPU LOAD"},
                                           {4, "MALLOC"},
                                           {5, "INIT"},
                                           {6, "AAL"},
                                           {7, "APP"},
                                           {8, "CLI"},
                                           {9, "SC"},
                                           {10, "OAM"},
                                           {11, "HELLO"},
                                           {12, "DBA"},
                                           {13, "PACKET HEADER"},
                                           {14, "PACKET CONTENT"},
                                           {15, "EVENT"},
                                           {16, "L2FTP"},
                                           {17, "PKT"},
                                           {18, "SYSTEM"},
                                           {19, "OTHERS"},
                                           {20, "ESS"},
                                           {21, "ESS_VLAN"}};
uint32_t sys_mod_number = 0;

sys_log_ctrl_t sys_log_ctrl;
uint32_t logger_count = 0;

namespace {

// Set as the last step of cs_log_init. Dumps and clears return early while it is false, because
// the mutex they would lock does not exist yet.
bool log_ready = false;

bool mod_ok(uint32_t m) {
    return m < CS_MOD_NUM;
}

// Prints kept records that match, pausing 10 ms per record but at every 50th.
template <typename Pred> void dump_if(Pred pred) {
    if (!log_ready) return;
    // The lock stays held through the pauses: dumping 100 matching records makes 98 pauses, so
    // storing and clearing wait for about 980 ms.
    cs_mutex_lock(sys_log_ctrl.mutex_id);
    uint32_t n = 0;
    for (cs_node *e = sys_log_ctrl.records.first; e; e = e->next) {
        auto *r = reinterpret_cast<log_record *>(e);
        if (!pred(r)) continue;
        cs_log_show(r);
        if (++n % 50 != 0) cs_thread_delay(10);
    }
    cs_mutex_unlock(sys_log_ctrl.mutex_id);
}

template <typename Pred> void clear_if(Pred pred) {
    if (!log_ready) return;
    cs_mutex_lock(sys_log_ctrl.mutex_id);
    for (cs_node *e = sys_log_ctrl.records.first; e;) {
        // Read before the record is freed, since its links are gone afterwards.
        cs_node *next = e->next;
        auto *r = reinterpret_cast<log_record *>(e);
        if (pred(r)) {
            cs_lst_delete(&sys_log_ctrl.records, e);
            cs_sys_pool_free(r, __func__, __LINE__, 1);
        }
        e = next;
    }
    cs_mutex_unlock(sys_log_ctrl.mutex_id);
}

} // namespace

extern "C" {

int cs_sys_mod_init(void) {
    sys_mod_number = CS_MOD_NUM;
    return 0;
}

const char *cs_sys_mod_desc_get(uint32_t module) {
    // The bound is sys_mod_number, which is 0 until cs_sys_mod_init, so earlier lookups fall
    // through to the default text.
    for (uint32_t i = 0; i < sys_mod_number && i < CS_MOD_NUM; ++i)
        if (sys_mod_desc[i].module_id == module) return sys_mod_desc[i].name;
    return "[Not Defined]";
}

// Clears the whole control block without a lock, so it belongs before any thread uses the log.
// Levels set earlier are lost, and a cap of 0 selects 1024 records.
int cs_log_init(uint32_t cap) {
    memset(&sys_log_ctrl, 0, sizeof sys_log_ctrl);
    sys_log_ctrl.cap = cap ? cap : 1024;
    for (uint32_t m = 0; m < CS_MOD_NUM; ++m) {
        // A message passes when its level is at or above the threshold, so 7 prints the top level
        // only, while 4 keeps records of levels 4 to 7.
        sys_log_ctrl.print_level[m] = 7;
        sys_log_ctrl.record_level[m] = 4;
    }
    cs_mutex_init(&sys_log_ctrl.mutex_id, "log_mutex", 0);
    cs_lst_init(&sys_log_ctrl.records, nullptr);
    // Marks the queue as not created; cs_log_entry tests for this value and creates it.
    sys_log_ctrl.queue_id = static_cast<uint32_t>(-1);
    log_ready = true;
    return 0;
}

namespace {

// Token bucket: 40 lines may pass at once, then 5 a second, which is one each 200 ms. An empty
// bucket is full again after 8 seconds.
constexpr double kDiagBurst = 40, kDiagPerSecond = 5;

// Guards the three bucket variables below, which callers on different threads share.
std::mutex g_diag_mu;
double g_diag_tokens = kDiagBurst;
// Zero means that no line has arrived yet, so the first one skips the refill.
uint64_t g_diag_at = 0;
unsigned g_diag_held = 0;

void diag_line(const char *text) {
    // One record per line, without the console's blank lines and with control bytes escaped.
    std::string line;
    for (const char *c = text; *c; ++c) {
        // Unsigned, so that byte 0x80 is escaped as \x80 and not sign-extended to ffffff80 where
        // char is signed.
        unsigned char b = static_cast<unsigned char>(*c);
        if (b == '\r' || b == '\n') {
            // Line breaks before any text are dropped and later ones become a blank each:
            // "\r\nlink\r\ndown\r\n" ends up as "link", two blanks, "down", once the trailing
            // blanks are cut.
            if (!line.empty()) line.push_back(' ');
            continue;
        }
        if (b < 0x20 || b >= 0x7f) {
            char e[8];
            snprintf(e, sizeof e, "\\x%02x", b);
            line += e;
        } else {
            line.push_back(static_cast<char>(b));
        }
    }
    while (!line.empty() && line.back() == ' ') line.pop_back();
    size_t lead = line.find_first_not_of(' ');
    // Text of blanks and line breaks alone logs nothing and uses no token.
    if (lead == std::string::npos) return;
    std::lock_guard<std::mutex> lk(g_diag_mu);
    uint64_t now = lyr_now_ms();
    // Tokens are credited on arrival and need no timer: 300 ms since the last line adds 1.5. Held
    // lines also move g_diag_at, so no interval is credited twice.
    if (g_diag_at) g_diag_tokens += double(now - g_diag_at) * kDiagPerSecond / 1000.0;
    if (g_diag_tokens > kDiagBurst) g_diag_tokens = kDiagBurst;
    g_diag_at = now;
    if (g_diag_tokens < 1) {
        // The line is dropped for good; just the count survives, to be reported with the next line
        // that passes.
        ++g_diag_held;
        return;
    }
    g_diag_tokens -= 1;
    if (g_diag_held)
        zlog_warn(nullptr, "sdk: %s (%u lines held back)", line.c_str() + lead, g_diag_held);
    else
        zlog_warn(nullptr, "sdk: %s", line.c_str() + lead);
    g_diag_held = 0;
}

} // namespace

void cs_diag(const char *fmt, ...) {
    // Text is cut at 1023 bytes before escaping, so the logged line can be longer than that, as an
    // escaped byte takes four characters.
    char buf[1024];
    va_list ap;
    va_start(ap, fmt);
    vsnprintf(buf, sizeof buf, fmt, ap);
    va_end(ap);
    diag_line(buf);
}

void cs_log_msg(uint32_t level, uint32_t module, const char *fmt, ...) {
    if (level > CS_LOG_LEVEL_MAX || !mod_ok(module)) return;
    // The levels are fixed at 7 until the log is initialised.
    uint32_t print = log_ready ? sys_log_ctrl.print_level[module] : 7;
    if (level < print) return;
    // Cut at 511 bytes, which together with the module prefix still fits the buffer of cs_diag.
    char buf[512];
    va_list ap;
    va_start(ap, fmt);
    vsnprintf(buf, sizeof buf, fmt, ap);
    va_end(ap);
    // The messages are about what chips and ONUs sent: they go to the daemon's log, limited.
    cs_diag("[%s:%d] %s", cs_sys_mod_desc_get(module), level, buf);
}

// An unknown module or a level above 7 is ignored without notice.
void cs_log_print_level_set(uint32_t module, uint32_t level) {
    if (mod_ok(module) && level <= CS_LOG_LEVEL_MAX) sys_log_ctrl.print_level[module] = level;
}
void cs_log_record_level_set(uint32_t module, uint32_t level) {
    if (mod_ok(module) && level <= CS_LOG_LEVEL_MAX) sys_log_ctrl.record_level[module] = level;
}
void cs_log_print_level_set_all(uint32_t level) {
    if (level > CS_LOG_LEVEL_MAX) return;
    for (uint32_t m = 0; m < CS_MOD_NUM; ++m) sys_log_ctrl.print_level[m] = level;
}
void cs_log_record_level_set_all(uint32_t level) {
    if (level > CS_LOG_LEVEL_MAX) return;
    for (uint32_t m = 0; m < CS_MOD_NUM; ++m) sys_log_ctrl.record_level[m] = level;
}
int32_t cs_log_print_level_get(uint32_t module) {
    return mod_ok(module) ? static_cast<int32_t>(sys_log_ctrl.print_level[module]) : -1;
}
int32_t cs_log_record_level_get(uint32_t module) {
    return mod_ok(module) ? static_cast<int32_t>(sys_log_ctrl.record_level[module]) : -1;
}

// A level of -1 lists the print levels whatever the module is. Otherwise a module of -1 addresses
// all modules: (5, -1) sets each to 5, while (5, 3) sets module 3 alone.
void iros_log_level_proc(int32_t level, int32_t module) {
    if (level == -1) {
        for (uint32_t m = 0; m < CS_MOD_NUM; ++m)
            printf("mod %02d: logging print level %1d\n", m, sys_log_ctrl.print_level[m]);
        fflush(stdout);
        return;
    }
    if (module == -1) {
        if (level >= 0 && level <= CS_LOG_LEVEL_MAX)
            cs_log_print_level_set_all(static_cast<uint32_t>(level));
        else
            printf("invalid logging print level %1d\n", level);
    } else if (module >= 0 && module < CS_MOD_NUM && level >= 0 && level <= CS_LOG_LEVEL_MAX) {
        cs_log_print_level_set(static_cast<uint32_t>(module), static_cast<uint32_t>(level));
    } else {
        printf("invalid mod id and level: %d %d\n", module, level);
    }
    fflush(stdout);
}

void cs_log_show(log_record *rec) {
    if (!rec) return;
    char buf[256];
    const char *t = rec->text;
    // Leading line breaks are moved in front of the tag, so that tag and text share a line:
    // "\r\nup" from module 9 at level 7 prints a line break and then "[00000010:SC:7] up" for
    // timestamp 0x10.
    size_t lead = strspn(t, "\r\n");
    snprintf(buf, sizeof buf, "%.*s[%08x:%s:%d] %s", static_cast<int>(lead), t, rec->timestamp,
             cs_sys_mod_desc_get(rec->module), rec->level, t + lead);
    cs_printf("%s", buf);
}

// Takes ownership of the record: it ends up in the store or is freed, so the caller must not touch
// it afterwards.
void cs_log_process(log_record *rec) {
    if (!rec) return;
    // An unknown module borrows the levels of CS_MOD_OTHERS, but the record keeps its own number,
    // and dumps by module match on that.
    uint32_t m = rec->module < CS_MOD_NUM ? rec->module : CS_MOD_OTHERS;
    // Shown before the store step, because the record may be freed below, or by another thread
    // once it is in the list.
    if (rec->level >= sys_log_ctrl.print_level[m]) cs_log_show(rec);
    if (!log_ready || rec->level < sys_log_ctrl.record_level[m]) {
        cs_sys_pool_free(rec, __func__, __LINE__, 1);
        return;
    }
    cs_mutex_lock(sys_log_ctrl.mutex_id);
    // A full store drops its oldest record first, so the count stays at cap: with 1024 kept, the
    // next arrival evicts the first.
    if (sys_log_ctrl.records.count >= sys_log_ctrl.cap) {
        cs_node *old = cs_lst_get(&sys_log_ctrl.records);
        if (old) cs_sys_pool_free(old, __func__, __LINE__, 1);
    }
    cs_lst_add(&sys_log_ctrl.records, &rec->node);
    cs_mutex_unlock(sys_log_ctrl.mutex_id);
}

// Meant as the body of a thread of its own: it returns only when the queue cannot be created.
void cs_log_entry(void) {
    // The record queue exists only for this loop: nothing else in the system posts to it.
    if (sys_log_ctrl.queue_id == static_cast<uint32_t>(-1) &&
        cs_queue_create(&sys_log_ctrl.queue_id, "log_queue", 256, sizeof(void *), 0) != 0)
        return;
    for (;;) {
        logger_count++;
        cs_queue_msg msg{};
        uint32_t len = 0;
        if (cs_queue_get(sys_log_ctrl.queue_id, &msg, 4, &len, CS_OSAL_WAIT_FOREVER) != 0) continue;
        // The message carries the address of the record, whose ownership passes on to
        // cs_log_process.
        auto *rec = reinterpret_cast<log_record *>(msg.mtype);
        if (rec) cs_log_process(rec);
    }
}

uint32_t cs_log_count(void) {
    return sys_log_ctrl.records.count;
}

void cs_log_dump_all(void) {
    dump_if([](log_record *) { return true; });
}

void cs_log_dump_oldest(uint32_t n) {
    uint32_t k = 0;
    // The list runs oldest first, so counting the records offered selects the first n; the walk
    // still visits the rest.
    dump_if([&k, n](log_record *) { return k++ < n; });
}

void cs_log_dump_latest(uint32_t n) {
    if (!log_ready) return;
    cs_mutex_lock(sys_log_ctrl.mutex_id);
    uint32_t k = 0;
    // Walks back from the tail, so the output is newest first, unlike the other dumps.
    for (cs_node *e = sys_log_ctrl.records.last; e && k < n; e = e->prev) {
        cs_log_show(reinterpret_cast<log_record *>(e));
        if (++k % 50 != 0) cs_thread_delay(10);
    }
    cs_mutex_unlock(sys_log_ctrl.mutex_id);
}

void cs_log_dump_by_level(uint32_t level) {
    // Matches this exact level, not the levels above it.
    dump_if([level](log_record *r) { return r->level == level; });
}

void cs_log_dump_by_modid(uint32_t module) {
    dump_if([module](log_record *r) { return r->module == module; });
}

void cs_log_clear_all(void) {
    clear_if([](log_record *) { return true; });
}

void cs_log_clear_by_level(uint32_t level) {
    clear_if([level](log_record *r) { return r->level == level; });
}

void cs_log_clear_by_modid(uint32_t module) {
    clear_if([module](log_record *r) { return r->module == module; });
}

void cs_buf_print(const void *buf, int32_t len) {
    const auto *p = static_cast<const uint8_t *>(buf);
    cs_printf("\r\n==============================================================================");
    // A null buffer prints just the frame.
    if (!p) len = 0;
    for (int32_t off = 0; off < len; off += 16) {
        int32_t n = len - off < 16 ? len - off : 16;
        // The longest row takes 88 bytes: 20 for line break and 16-digit address, 48 for hex, 1
        // for the gap, 2 for the separator, 16 for text and the terminator.
        char line[128];
        int w = snprintf(line, sizeof line, "\r\n%08lx: ",
                         static_cast<unsigned long>(reinterpret_cast<uintptr_t>(p + off)));
        for (int32_t i = 0; i < 16; ++i) {
            // Absent bytes of the last row are padded with blanks to keep the text column aligned:
            // 20 bytes give one full row and one with 4 values.
            if (i < n)
                w += snprintf(line + w, sizeof line - w, "%02x ", p[off + i]);
            else
                w += snprintf(line + w, sizeof line - w, "   ");
            if (i == 7) w += snprintf(line + w, sizeof line - w, " ");
        }
        w += snprintf(line + w, sizeof line - w, "; ");
        for (int32_t i = 0; i < 16; ++i) {
            uint8_t c = i < n ? p[off + i] : '.';
            line[w++] = (c >= 32 && c <= 126) ? static_cast<char>(c) : '.';
        }
        line[w] = 0;
        cs_printf("%s", line);
    }
    cs_printf("\r\n");
}

// Level and module are only printed here; no threshold is applied.
void cs_buf_print_mem(uint32_t level, uint32_t module, const void *buf, int32_t len) {
    cs_printf("\r\n==============================================================================");
    cs_printf("\r\n%08x: module=%s , level=%d", static_cast<uint32_t>(cs_current_time()),
              cs_sys_mod_desc_get(module), level);
    cs_buf_print(buf, len);
}

void cs_sys_log(const char *, ...) {}

} // extern "C"
