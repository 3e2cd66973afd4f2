// The stored-text check. One command word is what the command reader takes: it splits a line at
// blanks and tabs and refuses a line with a control byte; a LOID or password command also
// refuses an edge character at either end of its word.
#include "core/storedText.h"

#include <cstring>

namespace {

constexpr char kEdge[] = "@.,?!;:`\"";

bool is_edge(char c) {
    return c != 0 && strchr(kEdge, c) != nullptr;
}

bool keyed(stored_text_kind kind) {
    return kind == STORED_TEXT_LOID || kind == STORED_TEXT_PASSWORD;
}

// A byte a command word may hold: no control byte, no blank. Bytes above 0x7f pass, as the
// command reader passes them; the host name takes printable ASCII only.
bool word_byte(stored_text_kind kind, unsigned char c) {
    if (kind == STORED_TEXT_HOST_NAME) return c > 0x20 && c < 0x7f;
    return c > 0x20 && c != 0x7f;
}

} // namespace

extern "C" {

size_t stored_text_max(stored_text_kind kind) {
    switch (kind) {
    case STORED_TEXT_DESCRIPTION: return 64;
    case STORED_TEXT_LOID: return 24;
    case STORED_TEXT_PASSWORD: return 12;
    case STORED_TEXT_HOST_NAME: return 63;
    }
    return 0;
}

stored_text_fault stored_text_check(stored_text_kind kind, const char *text, size_t len) {
    if (!text || len == 0 || len > stored_text_max(kind)) return STORED_TEXT_BAD_LENGTH;
    for (size_t i = 0; i < len; ++i)
        if (!word_byte(kind, static_cast<unsigned char>(text[i]))) return STORED_TEXT_BAD_CHAR;
    if (keyed(kind) && (is_edge(text[0]) || is_edge(text[len - 1]))) return STORED_TEXT_BAD_CHAR;
    return STORED_TEXT_OK;
}

int stored_text_ok(stored_text_kind kind, const char *text) {
    return text && stored_text_check(kind, text, strlen(text)) == STORED_TEXT_OK;
}

void stored_text_clean(stored_text_kind kind, char *text, size_t size) {
    if (!text || size == 0) return;
    size_t len = strnlen(text, size - 1);
    len = len < stored_text_max(kind) ? len : stored_text_max(kind);
    text[len] = 0;
    // What an ONU sends is taken as ASCII: a byte above 0x7f would reach the shows raw.
    for (size_t i = 0; i < len; ++i) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        if (c <= 0x20 || c >= 0x7f) text[i] = '_';
    }
    if (len && keyed(kind)) {
        if (is_edge(text[0])) text[0] = '_';
        if (is_edge(text[len - 1])) text[len - 1] = '_';
    }
}

} // extern "C"
