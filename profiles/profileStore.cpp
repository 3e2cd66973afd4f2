// The parts of the store frame that need no record type.
#include "profiles/profileStore.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Does the name handling and the common printing for the profile stores and their commands,
// without knowing a record type. The name helpers build, recognise, check and copy names in fields
// of a given size; the store template calls them while it holds its semaphore, and they take no
// lock themselves. The display helpers print only what they are handed.
const char kRule[] = "=====================================================================\r\n";

} // namespace

namespace profile {

long default_name_number(const char *prefix, const char *name) {
    if (!prefix || !name) return -1;
    size_t len = strlen(prefix);
    if (strncmp(name, prefix, len) != 0) return -1;
    const char *p = name + len;
    // The bare prefix without a number is not a default name.
    if (!*p) return -1;
    long n = 0;
    for (; *p; ++p) {
        if (!isdigit(static_cast<unsigned char>(*p))) return -1;
        // Further digits are dropped once n has nine, so the result cannot overflow even a 32-bit
        // long: the last step at most turns 99999999 into 999999999.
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
    // The cast keeps bytes above 0x7f, negative where char is signed, from counting as control
    // characters.
    for (const char *p = name; *p; ++p)
        if (static_cast<unsigned char>(*p) <= ' ' || *p == 0x7f) return false;
    return true;
}

bool name_too_long(struct cli_context *cli, const char *name, size_t size) {
    if (name_fits(name, size)) return false;
    cli_out(cli, "ERROR: The profile name is too long.\r\n");
    return true;
}

void name_copy(char *field, size_t size, const char *name) {
    if (!size) return;
    size_t len = name ? strnlen(name, size - 1) : 0;
    if (len) memcpy(field, name, len);
    // Clears the whole tail, so nothing of a longer earlier name remains, and supplies the
    // terminator.
    memset(field + len, 0, size - len);
}

bool enter_args(struct cli_context *cli, int argc, char **argv, uint16_t *number,
                const char **name) {
    *number = PROFILE_NONE;
    *name = nullptr;
    // Reads keyword and value in pairs; a last word without a partner is ignored.
    for (int i = 0; i + 1 < argc; i += 2) {
        if (strcmp(argv[i], "profile-id") == 0)
            *number = static_cast<uint16_t>(cli_arg_num(argv[i + 1]));
        else
            *name = argv[i + 1];
    }
    if (*name && strlen(*name) > PROFILE_NAME_MAX) {
        cli_out(cli, "ERROR: The profile name is too long.\r\n");
        return false;
    }
    return true;
}

void show_head(struct cli_context *cli, uint16_t number, const char *name, uint32_t count) {
    cli_out(cli, "%s", kRule);
    cli_out(cli, "  Profile-ID    : %d\r\n", number);
    cli_out(cli, "  Profile-name  : %s\r\n", name);
    cli_out(cli, "  Binding times : %d\r\n", static_cast<int>(count));
}

void list_row(struct cli_context *cli, int total, uint16_t number, const char *name,
              uint32_t count) {
    if (total == 0)
        cli_out(cli,
                "%s  Profile-ID  Profile-name                                     Binding "
                "times\r\n%s",
                kRule, kRule);
    cli_out(cli, "  %-3d         %-40s         %d\r\n", number, name, static_cast<int>(count));
}

void list_end(struct cli_context *cli, int total) {
    // Without rows no head was printed, so the message stands alone.
    if (!total)
        cli_out(cli, "Error: There is no profile available.\r\n");
    else
        cli_out(cli, "%s  Total: %d\r\n", kRule, total);
}

} // namespace profile
