// The stored-text check: what each kind takes and refuses, and what an ONU's text becomes.
#include <gtest/gtest.h>

#include <string>

#include "core/storedText.h"

namespace {

// Runs two tables of cases through the stored-text functions. The first gives each text to
// stored_text_check with its kind and expects one exact result, with length limits tried on both
// sides, such as 64 and 65 bytes for a description. The second has stored_text_clean rewrite a
// text in place, compares the outcome, and then asks stored_text_ok to accept it.
TEST(StoredText, EachKindTakesOneWordOfItsLength) {
    const struct {
        stored_text_kind kind;
        // A std::string carries its own length, so the case built with an explicit 5 keeps its
        // zero byte and the x after it; a plain literal would end at "nul" and pass for an
        // ordinary word.
        std::string text;
        stored_text_fault want;
    } cases[] = {
        {STORED_TEXT_DESCRIPTION, "desc", STORED_TEXT_OK},
        {STORED_TEXT_DESCRIPTION, "!bang?#", STORED_TEXT_OK},
        {STORED_TEXT_DESCRIPTION, "caf\xc3\xa9", STORED_TEXT_OK},
        {STORED_TEXT_DESCRIPTION, std::string(64, 'd'), STORED_TEXT_OK},
        {STORED_TEXT_DESCRIPTION, std::string(65, 'd'), STORED_TEXT_BAD_LENGTH},
        {STORED_TEXT_DESCRIPTION, "", STORED_TEXT_BAD_LENGTH},
        {STORED_TEXT_DESCRIPTION, "a\n shutdown", STORED_TEXT_BAD_CHAR},
        {STORED_TEXT_DESCRIPTION, "two words", STORED_TEXT_BAD_CHAR},
        {STORED_TEXT_DESCRIPTION, "tab\t", STORED_TEXT_BAD_CHAR},
        {STORED_TEXT_DESCRIPTION, "del\x7f", STORED_TEXT_BAD_CHAR},
        {STORED_TEXT_DESCRIPTION, std::string("nul\0x", 5), STORED_TEXT_BAD_CHAR},
        {STORED_TEXT_LOID, "in!si?de", STORED_TEXT_OK},
        {STORED_TEXT_LOID, "#hash#", STORED_TEXT_OK},
        {STORED_TEXT_LOID, std::string(24, 'l'), STORED_TEXT_OK},
        {STORED_TEXT_LOID, std::string(25, 'l'), STORED_TEXT_BAD_LENGTH},
        {STORED_TEXT_LOID, "!bang", STORED_TEXT_BAD_CHAR},
        {STORED_TEXT_LOID, "end?", STORED_TEXT_BAD_CHAR},
        {STORED_TEXT_LOID, "\"q", STORED_TEXT_BAD_CHAR},
        {STORED_TEXT_LOID, "x`", STORED_TEXT_BAD_CHAR},
        {STORED_TEXT_PASSWORD, "p@ss", STORED_TEXT_OK},
        {STORED_TEXT_PASSWORD, "@pass", STORED_TEXT_BAD_CHAR},
        {STORED_TEXT_PASSWORD, std::string(13, 'p'), STORED_TEXT_BAD_LENGTH},
        {STORED_TEXT_HOST_NAME, std::string(63, 'h'), STORED_TEXT_OK},
        {STORED_TEXT_HOST_NAME, std::string(64, 'h'), STORED_TEXT_BAD_LENGTH},
        {STORED_TEXT_HOST_NAME, "caf\xc3\xa9", STORED_TEXT_BAD_CHAR},
        {STORED_TEXT_HOST_NAME, "two words", STORED_TEXT_BAD_CHAR},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(c.want, stored_text_check(c.kind, c.text.data(), c.text.size()));
    }
}

// A refused character becomes one underscore, and its position counts: the ! of "!bang" is
// replaced, that of "in!side" stays.
TEST(StoredText, AnOnusTextBecomesOneThatPasses) {
    const struct {
        stored_text_kind kind;
        std::string sent, kept;
    } cases[] = {
        {STORED_TEXT_LOID, "!bang", "_bang"},
        {STORED_TEXT_LOID, ".dot.", "_dot_"},
        {STORED_TEXT_LOID, "in!side", "in!side"},
        {STORED_TEXT_LOID, "a b\nc", "a_b_c"},
        {STORED_TEXT_LOID, "ctl\x01x\xe9", "ctl_x_"},
        {STORED_TEXT_LOID, "?", "_"},
        {STORED_TEXT_LOID, "", ""},
        {STORED_TEXT_PASSWORD, "pw?", "pw_"},
        {STORED_TEXT_PASSWORD, "12345678901234", "123456789012"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.sent);
        char buf[32] = {};
        // copy writes no terminator; the zero fill and the byte held back supply it.
        c.sent.copy(buf, sizeof buf - 1);
        // The size is the whole buffer's, 32, so the cut from 14 characters to 12 comes from the
        // password kind.
        stored_text_clean(c.kind, buf, sizeof buf);
        EXPECT_EQ(c.kept, buf);
        // Empty text stays empty, and the check above refuses an empty description for its length.
        if (!c.kept.empty()) {
            EXPECT_TRUE(stored_text_ok(c.kind, buf));
        }
    }
}

} // namespace
