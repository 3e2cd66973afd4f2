// The parts of the store frame that need no record type.
#include "profiles/profileStore.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace profile {

long default_name_number(const char *prefix, const char *name) {
    if (!prefix || !name) return -1;
    size_t len = strlen(prefix);
    if (strncmp(name, prefix, len) != 0) return -1;
    const char *p = name + len;
    if (!*p) return -1;
    long n = 0;
    for (; *p; ++p) {
        if (!isdigit(static_cast<unsigned char>(*p))) return -1;
        if (n < 100000000) n = n * 10 + (*p - '0'); // past any table: stays too large
    }
    return n;
}

void default_name(char *field, size_t size, const char *prefix, uint32_t n) {
    if (!size) return;
    if (prefix)
        snprintf(field, size, "%s%u", prefix, n);
    else
        field[0] = 0;
}

bool name_ok(const char *name) {
    if (!name || !*name) return false;
    for (const char *p = name; *p; ++p)
        if (static_cast<unsigned char>(*p) <= ' ' || *p == 0x7f) return false;
    return true;
}

void name_copy(char *field, size_t size, const char *name) {
    if (!size) return;
    size_t len = name ? strnlen(name, size - 1) : 0;
    if (len) memcpy(field, name, len);
    memset(field + len, 0, size - len);
}

bool enter_args(struct cli_context *cli, int argc, char **argv, uint16_t *number,
                const char **name) {
    *number = PROFILE_NONE;
    *name = nullptr;
    for (int i = 0; i + 1 < argc; i += 2) {
        if (strcmp(argv[i], "profile-id") == 0)
            *number = static_cast<uint16_t>(strtoul(argv[i + 1], nullptr, 10));
        else
            *name = argv[i + 1];
    }
    if (*name && strlen(*name) > PROFILE_NAME_MAX) {
        cli_out(cli, "ERROR: The profile name is too long.\r\n");
        return false;
    }
    return true;
}

} // namespace profile
