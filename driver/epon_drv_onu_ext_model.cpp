// ONU extended-model identification: the built-in table of known type codes, the operator's
// type file, and the names built from the model bytes or the port counts.
#include "driver/epon_drv_onu_ext_model.h"

#include <ctype.h>
#include <fcntl.h>
#include <semaphore.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/utilities.h"
#include "platform/lyr/checked_mutex.h"
#include "platform/lyr/lyr_sys.h"

extern "C" {
// Heap array owned by this module and null until a type file has been loaded. A reload frees it,
// so a pointer into it is good only while onu_ext_model_sem is held.
struct onu_ext_model_entry *p_g_ext_model;
// Entries filled, which can be fewer than were allocated, because rejected lines take no slot.
uint32_t g_ext_model_count;
// Guards the table pointer and its count as a pair.
lyr::mutex onu_ext_model_sem{"onu_ext_model_sem"};
}

namespace {

// The models of our own ONU families; customer code 1 knows two of them by a second name.
struct builtin_model {
    // The first four model bytes, most significant first: 00 C0 04 01 is 0x00C00401.
    uint32_t type;
    const char *name;
    const char *name_customer1;
};
const builtin_model kBuiltin[] = {
    {0x00C00101, "QO-E101", nullptr},    {0x00C00102, "QO-E102", nullptr},
    {0x00C00103, "QO-E103", nullptr},    {0x00C00104, "QO-E104", nullptr},
    {0x00C00105, "QO-E105", nullptr},    {0x00C00106, "QO-E106", nullptr},
    {0x00C00107, "QO-E107", nullptr},    {0x00C00108, "QO-E108", nullptr},
    {0x00C00109, "QO-E109", nullptr},    {0x00C0010A, "QO-E110", nullptr},
    {0x00C00201, "QO-E401", nullptr},    {0x00C00202, "QO-E402", nullptr},
    {0x00C00203, "QO-E403", nullptr},    {0x00C00204, "QO-E404", nullptr},
    {0x00C00205, "QO-E405", nullptr},    {0x00C00206, "QO-E406", nullptr},
    {0x00C00207, "QO-E407", nullptr},    {0x00C00208, "QO-E408", nullptr},
    {0x00C00209, "QO-E409", nullptr},    {0x00C0020A, "QO-E410", nullptr},
    {0x00C0020B, "QO-E411", nullptr},    {0x00C0020C, "QO-E412", nullptr},
    {0x00C0020D, "QO-E413", nullptr},    {0x00C0020E, "QO-E414", nullptr},
    {0x00C0020F, "QO-E415", nullptr},    {0x00C00301, "QO-V201", nullptr},
    {0x00C00302, "QO-V202", nullptr},    {0x00C00303, "QO-V203", nullptr},
    {0x00C00304, "QO-V204", nullptr},    {0x00C00305, "QO-V205", nullptr},
    {0x00C00306, "QO-V206", nullptr},    {0x00C00307, "QO-V207", nullptr},
    {0x00C00308, "QO-V208", nullptr},    {0x00C00309, "QO-V209", nullptr},
    {0x00C0030A, "QO-V210", nullptr},    {0x00C0030B, "QO-V211", nullptr},
    {0x00C0030C, "QO-V212", nullptr},    {0x00C00401, "QO-G401", "QO-G401B"},
    {0x00C00402, "QO-G402", "QO-G402B"}, {0x00C00403, "QO-G403", nullptr},
    {0x00C00404, "QO-G404", nullptr},    {0x00C00405, "QO-G405", nullptr},
    {0x00C00406, "QO-G406", nullptr},    {0x00C00407, "QO-G407", nullptr},
    {0x00C00408, "QO-G408", nullptr},    {0x00C00409, "QO-G409", nullptr},
    {0x00C0040A, "QO-G410", nullptr},    {0x00C0040B, "QO-G411", nullptr},
    {0x00C0040C, "QO-G412", nullptr},    {0x00C0040D, "QO-G413", nullptr},
    {0x00C0040E, "QO-G414", nullptr},    {0x00C0040F, "QO-G415", nullptr},
    {0x00C00501, "QO-C101", nullptr},    {0x00C00502, "QO-C102", nullptr},
    {0x00C00503, "QO-C103", nullptr},    {0x00C00504, "QO-C104", nullptr},
    {0x00C00505, "QO-C105", nullptr},    {0x00C00506, "QO-C106", nullptr},
    {0x00C00507, "QO-C107", nullptr},    {0x00C00508, "QO-C108", nullptr},
    {0x00C00509, "QO-C109", nullptr},    {0x00C0050A, "QO-C110", nullptr},
    {0x00C0050B, "QO-C111", nullptr},    {0x00C0050C, "QO-C112", nullptr},
    {0x00C0050D, "QO-C113", nullptr},    {0x00C0050E, "QO-C114", nullptr},
    {0x00C0050F, "QO-C115", nullptr},
};
// Adding or removing a row stops the build until this number is changed too.
static_assert(sizeof kBuiltin / sizeof kBuiltin[0] == 67, "built-in model table");

// Until init has set this, identify leaves the operator's table out of its search.
bool g_sem_ok;

// ASCII 0x20 to 0x7E whatever the locale; a space counts as printable.
bool printable(uint8_t c) {
    return c >= 0x20 && c < 0x7F;
}

// One line of the type file: exactly a hexadecimal code of at most 32 bits and a name of
// printable characters. The name is cut to 31 characters.
bool parse_line(const char *line, onu_ext_model_entry *out) {
    // Nothing is written to out until every check has passed, so a rejected line leaves the slot
    // ready for the next one.
    const char *p = line;
    while (*p == ' ' || *p == '\t') p++;
    const char *code = p;
    if (p[0] == '0' && (p[1] == 'x' || p[1] == 'X')) code = p + 2;
    const char *q = code;
    while (isxdigit(static_cast<unsigned char>(*q))) q++;
    size_t digits = size_t(q - code);
    // The 0x prefix is not counted among the digits. Eight digits at most keep strtoul within 32
    // bits, and the blank required after them rejects both a lone code and one such as 12G4.
    if (digits == 0 || digits > 8 || (*q != ' ' && *q != '\t')) return false;
    uint32_t type = uint32_t(strtoul(code, nullptr, 16));
    while (*q == ' ' || *q == '\t') q++;
    const char *name = q;
    while (*q && *q != ' ' && *q != '\t' && *q != '\r' && *q != '\n') {
        // Bytes from 0x80 up fail as well, so a name with UTF-8 accents drops its whole line.
        if (!printable(uint8_t(*q))) return false;
        q++;
    }
    size_t len = size_t(q - name);
    if (len == 0) return false;
    while (*q == ' ' || *q == '\t' || *q == '\r' || *q == '\n') q++;
    if (*q) return false; // a third field
    out->type = type;
    memset(out->name, 0, sizeof out->name);
    // Copying at most 31 bytes into the zeroed field keeps the final NUL.
    memcpy(out->name, name, len < sizeof out->name - 1 ? len : sizeof out->name - 1);
    return true;
}

// Reads the next line of at most ONU_TYPE_LINE_MAX characters into buf; a longer line is read
// to its end and reported as too long. 0 at the end of the file.
int next_line(FILE *f, char *buf, size_t size, bool *too_long) {
    *too_long = false;
    if (!fgets(buf, int(size), f)) return 0;
    size_t n = strlen(buf);
    // No newline before the end of the file means that the buffer filled up. With 257 bytes, 255
    // characters, the newline and the NUL just fit.
    if (n > 0 && buf[n - 1] != '\n' && !feof(f)) {
        *too_long = true;
        int c;
        // Without this the tail of a long line would come back as a line of its own.
        while ((c = fgetc(f)) != EOF && c != '\n') {
        }
    }
    return 1;
}

} // namespace

extern "C" {

// Returns a constant string that the caller must not free. For 0x00C00401 customer code 1 gets
// "QO-G401B" and any other code "QO-G401".
const char *_onu_type_to_ext_model(uint32_t type) {
    for (const builtin_model &m : kBuiltin)
        if (m.type == type)
            return gax_customer_code == 1 && m.name_customer1 ? m.name_customer1 : m.name;
    return nullptr;
}

// Reads the file twice: once to count its lines and size the table, then again to fill it.
int qel_pon_drv_onu_ext_model_file_parse(void) {
    char path[4096];
    if (!lyr_path(path, sizeof path, ONU_TYPE_FILE)) return -1;
    struct stat st;
    if (stat(path, &st) != 0) return 0; // no type file: the built-in table alone
    // O_NOFOLLOW refuses a symbolic link as the last path component, and the fstat below tests the
    // file really opened, not whatever the path names by then.
    int fd = open(path, O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) return -1;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        return -1;
    }
    // From here on the stream owns fd and fclose closes it; only a failed fdopen leaves it to be
    // closed by hand.
    FILE *f = fdopen(fd, "r");
    if (!f) {
        close(fd);
        return -1;
    }
    char line[ONU_TYPE_LINE_MAX + 2];
    bool too_long = false;
    // Counts bad lines too, so it is an upper bound for the entries, and the number printed may
    // exceed those loaded.
    uint32_t lines = 0;
    while (next_line(f, line, sizeof line, &too_long)) lines++;
    printf("[%s:%d]found %d onu extended model.\r\n", "qel_pon_drv_onu_ext_model_file_parse",
           __LINE__, int(lines));
    fflush(stdout);
    onu_ext_model_sem.lock();
    int rc = 0;
    // An empty file discards the table loaded before, whereas a failed allocation below keeps it.
    if (lines == 0) {
        g_ext_model_count = 0;
        free(p_g_ext_model);
        p_g_ext_model = nullptr;
        rc = -1;
    } else {
        auto *t = static_cast<onu_ext_model_entry *>(calloc(lines, sizeof(onu_ext_model_entry)));
        if (!t) {
            rc = -1;
        } else {
            // Also clears the end-of-file flag left by the counting pass, which next_line tests.
            rewind(f);
            uint32_t n = 0;
            // n moves on only for an accepted line: five lines with two bad ones give three
            // entries in five slots. The bound on n keeps the writes inside the array if the file
            // has grown since it was counted.
            while (n < lines && next_line(f, line, sizeof line, &too_long))
                if (!too_long && parse_line(line, &t[n])) n++;
            free(p_g_ext_model);
            p_g_ext_model = t;
            g_ext_model_count = n;
        }
    }
    onu_ext_model_sem.unlock();
    fclose(f);
    return rc;
}

int qel_pon_drv_onu_ext_model_init(void) {
    if (!g_sem_ok) {
        g_sem_ok = true;
    }
    return qel_pon_drv_onu_ext_model_file_parse();
}

// The first source that matches wins, so the type file cannot rename a built-in code, and of two
// file lines with the same code the earlier one counts.
int qel_pon_drv_onu_ext_model_identify(const struct ctc_onu_base_info *info, uint8_t *ext_model) {
    if (!info || !ext_model) return -1;
    char *out = reinterpret_cast<char *>(ext_model);
    const uint8_t *m = info->onu_model;
    uint32_t type = uint32_t(m[0]) << 24 | uint32_t(m[1]) << 16 | uint32_t(m[2]) << 8 | m[3];
    // An all-zero model skips both tables, so a type-file entry for code 0 is never used.
    if (type != 0) {
        if (const char *name = _onu_type_to_ext_model(type)) {
            memset(out, 0, ONU_EXT_MODEL_LEN);
            strncpy(out, name, ONU_EXT_MODEL_LEN - 1);
            return 0;
        }
        bool found = false;
        if (g_sem_ok) {
            onu_ext_model_sem.lock();
            for (uint32_t i = 0; i < g_ext_model_count && !found; i++)
                if (p_g_ext_model[i].type == type) {
                    // Copied under the lock, since a reload may free the entry as soon as it is
                    // released.
                    memcpy(out, p_g_ext_model[i].name, ONU_EXT_MODEL_LEN);
                    found = true;
                }
            onu_ext_model_sem.unlock();
        }
        if (found) return 0;
    }
    memset(out, 0, ONU_EXT_MODEL_LEN);
    // An unlisted model made of text is its own name: 47 34 30 31 becomes "G401".
    if (printable(m[0]) && printable(m[1]) && printable(m[2]) && printable(m[3])) {
        memcpy(out, m, 4);
        return 0;
    }
    // Builds names such as "ONU4GE1CATV2POTS". With all four counts at 255 the text is 27
    // characters, so n stays below the buffer size.
    int n = snprintf(out, ONU_EXT_MODEL_LEN, "ONU");
    struct {
        uint8_t count;
        const char *kind;
    } parts[] = {{info->fe_num, "FE"},
                 {info->ge_num, "GE"},
                 {info->catv_num, "CATV"},
                 {info->pots_num, "POTS"}};
    bool any = false;
    for (const auto &p : parts) {
        if (!p.count) continue;
        any = true;
        n += snprintf(out + n, size_t(ONU_EXT_MODEL_LEN - n), "%d%s", p.count, p.kind);
    }
    // Replaces the bare "ONU" prefix when no port was reported.
    if (!any) snprintf(out, ONU_EXT_MODEL_LEN, "Unknown");
    return 0;
}

} // extern "C"
