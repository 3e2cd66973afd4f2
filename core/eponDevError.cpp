// The result-code texts: what the operator reads when an operation fails.
#include "core/eponDevError.h"

#include <cstring>
#include <iterator>

namespace {

// The list runs 0, 1, 2 ... without a gap: a code's number is its place in the texts table.
#define APP_RETURN_CODE_NUMBER(num, name, text) num,
constexpr unsigned kNumbers[] = {APP_RETURN_CODES(APP_RETURN_CODE_NUMBER)};
#undef APP_RETURN_CODE_NUMBER

constexpr bool numbered_in_place() {
    for (unsigned i = 0; i < std::size(kNumbers); ++i)
        if (kNumbers[i] != i) return false;
    return std::size(kNumbers) == APP_RETURN_CODE_COUNT;
}
static_assert(numbered_in_place(), "one text per code, in the order of the numbers");

} // namespace

extern "C" {

#define APP_RETURN_CODE_TEXT(num, name, text) text,
const char *const errorMsg[APP_RETURN_CODE_COUNT] = {APP_RETURN_CODES(APP_RETURN_CODE_TEXT)};
#undef APP_RETURN_CODE_TEXT

const char *gax_gpon_errorcode_print(app_return_code code) {
    if (code >= APP_RETURN_CODE_COUNT) return "Unknown return code";
    return errorMsg[code];
}

int gax_gpon_errortext_refuses(const char *text) {
    if (!text) return 0;
    size_t n = strlen(text);
    while (n && (text[n - 1] == ' ' || text[n - 1] == '\r' || text[n - 1] == '\n')) --n;
    for (app_return_code c = APP_ERROR; c < APP_RETURN_CODE_COUNT; ++c) {
        if (c == APP_CONFIG_REPEATED || c == APP_ONT_NOT_ONLINE_DEFERRED) continue;
        if (strlen(errorMsg[c]) == n && memcmp(errorMsg[c], text, n) == 0) return 1;
    }
    return strcmp(text, "Unknown return code") == 0;
}

} // extern "C"
