// Small routines of the daemon core.
#include "core/utilities.h"
#include "platform/lyr/lyr_sys.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

bool is_digit(char c) {
    return c >= '0' && c <= '9';
}

// Reads the decimal number at p (which must start with a digit); saturates above u32 so an
// oversized number fails the range test instead of wrapping into range.
uint64_t read_number(const char *p) {
    // Before each step v is at most 0xFFFFFFFF, so v * 10 + 9 fits in 64 bits. "4294967296"
    // therefore returns 0x100000000, which is above any u32 maximum.
    uint64_t v = 0;
    for (; is_digit(*p); ++p) {
        v = v * 10 + static_cast<uint64_t>(*p - '0');
        if (v > 0xFFFFFFFFull) return 0x100000000ull;
    }
    return v;
}

bool in_range(uint64_t v, uint32_t min, uint32_t max) {
    return v >= min && v <= max;
}

// A text of at most `cap - 1` characters; the position counts everything asked for, but
// nothing is ever written past the buffer.
struct Writer {
    char *buf;
    size_t cap;
    size_t pos = 0;
    void put(const char *s) {
        for (; *s; ++s, ++pos)
            if (pos + 1 < cap) buf[pos] = *s;
        buf[std::min(pos, cap - 1)] = '\0';
    }
    void id(const char *prefix, uint32_t v) {
        char num[16];
        snprintf(num, sizeof num, "%u", v);
        put(prefix);
        put(num);
    }
};

} // namespace

extern "C" {

const uint8_t bitMask[8] = {0x80, 0x40, 0x20, 0x10, 0x08, 0x04, 0x02, 0x01};

// For n = 10 the byte is 10 / 8 = 1 and the mask is bitMask[2] = 0x20.
void bitListSet(uint8_t *list, uint32_t n) {
    list[n / 8] |= bitMask[n % 8];
}

void bitListClr(uint8_t *list, uint32_t n) {
    list[n / 8] &= static_cast<uint8_t>(~bitMask[n % 8]);
}

int bitListTst(const uint8_t *list, uint32_t n) {
    return (list[n / 8] & bitMask[n % 8]) ? 1 : 0;
}

// The last byte counts whole: with bits = 9 two bytes are summed, so a set bit 15 also gives a
// non-zero result.
uint32_t bitListTstAll(const uint8_t *list, uint32_t bits) {
    uint32_t sum = 0;
    for (uint32_t i = 0; i < (bits + 7) / 8; ++i) sum += list[i];
    return sum;
}

// Everything is collected in `out`, which stays sorted and free of duplicates after each step.
// `ids` and `count` are written only once the whole text has parsed, which is what leaves them
// untouched on failure. An empty text succeeds with a count of 0.
int gax_str_2_id_array(const char *text, uint32_t *ids, uint32_t capacity, uint32_t min,
                       uint32_t max, uint32_t *count) {
    if (!text || !ids || !count || capacity >= GAX_ID_ARRAY_MAX) return -1;
    // Refuse rather than cut: a cut could split the last number into a different one.
    if (strlen(text) > GAX_ID_TEXT_MAX) return -1;
    char work[GAX_ID_TEXT_MAX + 1] = {};
    memcpy(work, text, strlen(text));
    std::vector<uint32_t> out;
    out.reserve(capacity);
    char *save = nullptr;
    // strtok_r skips runs of separators, so "1,,3" reads like "1,3". A blank inside a range splits
    // it: "5 - 8" yields a lone "-", which is refused.
    for (char *tok = strtok_r(work, ", ", &save); tok; tok = strtok_r(nullptr, ", ", &save)) {
        if (!is_digit(tok[0])) return -1;
        uint64_t value = read_number(tok);
        if (!in_range(value, min, max)) return -1;
        auto at = std::lower_bound(out.begin(), out.end(), static_cast<uint32_t>(value));
        if (at == out.end() || *at != value) {
            if (out.size() + 1 > capacity) return -2;
            out.insert(at, static_cast<uint32_t>(value));
        }
        uint64_t last = value;
        // Walks the rest of the token; each '-' extends the range from `last`. "1-3-5" first adds
        // 1 to 3, then 3 to 5, and so gives 1 to 5.
        for (const char *p = tok + 1; *p;) {
            if (is_digit(*p)) {
                ++p;
                continue;
            }
            if (*p != '-' || !is_digit(p[1])) return -1;
            uint64_t hi = read_number(p + 1);
            // A descending range such as "8-5" is refused, while "5-5" is accepted as the single
            // number 5.
            if (!in_range(hi, min, max) || hi < last) return -1;
            auto lo_it = std::lower_bound(out.begin(), out.end(), static_cast<uint32_t>(last));
            auto hi_it = std::upper_bound(out.begin(), out.end(), static_cast<uint32_t>(hi));
            size_t below = static_cast<size_t>(lo_it - out.begin());
            size_t above = static_cast<size_t>(out.end() - hi_it);
            // The merged size is computed before anything is built, so a huge range is refused
            // without being expanded. For "1,6,9,5-8", `out` holds 1,5,6,9 here: one below, four
            // in the range and one above need a capacity of 6.
            if (below + (hi - last + 1) + above > capacity) return -2;
            std::vector<uint32_t> merged(out.begin(), lo_it);
            for (uint64_t v = last; v <= hi; ++v) merged.push_back(static_cast<uint32_t>(v));
            merged.insert(merged.end(), hi_it, out.end());
            out.swap(merged);
            last = hi;
            p += 2; // past the '-' and the upper bound's first digit
        }
    }
    std::copy(out.begin(), out.end(), ids);
    *count = static_cast<uint32_t>(out.size());
    return 0;
}

int gax_id_array_2_str(const uint32_t *ids, uint32_t count, int format, char *out,
                       uint32_t out_size, const char *prefix) {
    if (!ids || count == 0 || !out || out_size == 0 || out_size > 4096) return -1;
    if (format != 0) return -2;
    if (!prefix) prefix = "";
    // The text is built here and then copied, cut to out_size if need be; a cut text still returns
    // 0.
    char work[4096];
    Writer w{work, sizeof work};
    w.id(prefix, ids[0]);
    uint32_t run = 1;
    // The start of a run is already written when the run opens, so closing it adds only the end:
    // nothing for one number, ",last" for two, "-last" for three or more. With 1,2,3,5,7,8 this
    // gives "1-3,5,7,8".
    auto close_run = [&](uint32_t last) {
        if (run == 2) {
            w.put(",");
            w.id(prefix, last);
        } else if (run >= 3) {
            w.put("-");
            w.id(prefix, last);
        }
    };
    for (uint32_t i = 0; i + 1 < count; ++i) {
        if (ids[i + 1] == ids[i] + 1) {
            ++run;
            continue;
        }
        close_run(ids[i]);
        w.put(",");
        w.id(prefix, ids[i + 1]);
        run = 1;
    }
    close_run(ids[count - 1]);
    snprintf(out, out_size, "%s", work);
    return 0;
}

// Returns a pointer into the same buffer and moves no bytes, so an allocated text must still be
// freed through its original pointer.
char *lstripNewLine(char *text) {
    if (!text) return text;
    while (*text == '\r' || *text == '\n') ++text;
    return text;
}

char *ltrim(char *text) {
    if (!text) return text;
    while (*text == ' ') ++text;
    return text;
}

namespace {
// Cuts in place by writing terminators and returns the same pointer. Stopping at n = 1 means that
// a text of only "\n" stays as it is.
char *strip_right(char *text, bool (*drop)(char)) {
    if (!text || !*text) return text;
    size_t n = strlen(text);
    while (n > 1 && drop(text[n - 1])) text[--n] = '\0';
    return text;
}
} // namespace

char *rstripNewLine(char *text) {
    return strip_right(text, [](char c) { return c == '\r' || c == '\n'; });
}

char *rtrim(char *text) {
    return strip_right(text, [](char c) { return c == ' '; });
}

// Clearing the caller's pointer makes a second call on it harmless; copies of the pointer held
// elsewhere are not cleared.
void saferFree(void **pp) {
    if (pp && *pp) {
        free(*pp);
        *pp = nullptr;
    }
}

void safeFree(void *p) {
    if (p) free(p);
}

int install_signal_handler(int sig, int flags, void (*handler)(int)) {
    if (!handler) return -1;
    struct sigaction sa;
    memset(&sa, 0, sizeof sa);
    sa.sa_handler = handler;
    // The handler is stored in sa_handler and takes one argument; SA_SIGINFO would have it called
    // as a three-argument sa_sigaction.
    sa.sa_flags = flags & ~SA_SIGINFO;
    sigemptyset(&sa.sa_mask);
    if (sigaction(sig, &sa, nullptr) != 0) {
        perror("install_signal_handler");
        return -1;
    }
    return 0;
}

int gax_cfg_restore_notifier(void (*handler)(int)) {
    if (!handler) return -1;
    // No SA_RESTART: blocking calls everywhere retry on EINTR themselves.
    return install_signal_handler(SIGCONT, 0, handler);
}

// 0 when no known code was found, otherwise 1 to 6 for K301 to K306.
uint32_t gax_customer_code = 0;
uint8_t gIgmp_en = 0;

// Scans the file for lines of the form "0x3000f : K301" and takes the first one with the key. A
// value longer than the buffer is cut.
int gax_get_custom_info(uint32_t key, char *out, uint32_t out_size) {
    if (!out || out_size == 0) return -1;
    char path[512];
    if (!lyr_path(path, sizeof path, "/tmp/gax_custom.config")) return -1;
    int fd;
    // O_NOFOLLOW makes the open fail if the last path component is a symbolic link.
    while ((fd = open(path, O_RDONLY | O_NOFOLLOW | O_CLOEXEC)) < 0 && errno == EINTR) {
    }
    if (fd < 0) return -1;
    FILE *f = fdopen(fd, "r");
    if (!f) {
        // A failed fdopen leaves the descriptor with this function; after a successful one, fclose
        // closes it too.
        lyr_close(fd);
        return -1;
    }
    char line[1024];
    int rc = -1;
    while (fgets(line, sizeof line, f)) {
        unsigned int k = 0;
        char value[1024];
        // Both fields must convert, so a line with no value after the colon is skipped like a
        // malformed one.
        if (sscanf(line, "0x%8x : %1023[^\n]", &k, value) != 2) continue;
        if (k != key) continue;
        snprintf(out, out_size, "%s", value);
        rc = 0;
        break;
    }
    fclose(f);
    return rc;
}

void gax_get_custom_code(void) {
    static const char *const codes[] = {"K301", "K302", "K303", "K304", "K305", "K306"};
    char value[128];
    // Reset first, so a missing file or an unknown code leaves 0 and not the result of an earlier
    // call.
    gax_customer_code = 0;
    if (gax_get_custom_info(GAX_CUSTOM_CODE_KEY, value, sizeof value) != 0) return;
    for (uint32_t i = 0; i < 6; ++i)
        if (strcmp(value, codes[i]) == 0) gax_customer_code = i + 1;
}

const char *gax_get_custom_logo(void) {
    // The result may point to this static buffer, which the next call rewrites; callers must not
    // free it.
    static char path[512];
    if (!lyr_path(path, sizeof path, "/tmp/logo.gif")) return "/tmp/logo.gif";
    return path;
}

int process_gpon_cmd_task(void) {
    return 0;
}

void pon_igs_pkt_set(uint8_t value) {
    gIgmp_en = value;
}

} // extern "C"
