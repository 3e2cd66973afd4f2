/* The one check of the texts the box keeps from outside: ONU descriptions, LOIDs, LOID passwords
 * and the host name (profile names have theirs in the profile store). Each kind takes exactly
 * what the command that reads its saved line back takes, whichever front end (vty, SNMP, web)
 * or ONU brought the text, so a stored value always reads back. */
#ifndef PON_CORE_STOREDTEXT_H
#define PON_CORE_STOREDTEXT_H

#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

enum stored_text_kind {
    STORED_TEXT_DESCRIPTION, /* "ont description <1-64> DESCRIPTION": one word, 1-64 bytes */
    STORED_TEXT_LOID,        /* one word, 1-24 bytes, no edge character at either end */
    STORED_TEXT_PASSWORD,    /* one word, 1-12 bytes, no edge character at either end */
    STORED_TEXT_HOST_NAME,   /* printable characters only, 1-63 bytes */
};

/* Why a text was refused. */
enum stored_text_fault {
    STORED_TEXT_OK = 0,
    STORED_TEXT_BAD_LENGTH, /* empty, or longer than the kind holds */
    STORED_TEXT_BAD_CHAR,   /* a control byte, a blank or (LOID, password) an edge character */
};

/* The longest text of the kind, in bytes. */
size_t stored_text_max(enum stored_text_kind kind);

/* Whether the len bytes at text may be stored as the kind. */
enum stored_text_fault stored_text_check(enum stored_text_kind kind, const char *text, size_t len);

/* The same for a NUL-terminated text. */
int stored_text_ok(enum stored_text_kind kind, const char *text);

/* Makes a text that an ONU sent storable in place: every byte that is not a printable character
 * and, for LOIDs and passwords, an edge character at either end become '_'. The text is cut to
 * the kind's length (size is the buffer's, the result is NUL-terminated). An empty text stays
 * empty: the ONU sent none. */
void stored_text_clean(enum stored_text_kind kind, char *text, size_t size);

#ifdef __cplusplus
}
#endif

#endif
