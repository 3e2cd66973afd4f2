// Help texts of a command made from its grammar: each word takes the text its table gives,
// a value takes a text naming the keyword before it.
#pragma once

#include <cstring>
#include <deque>
#include <string>
#include <vector>

struct cli_word_text {
    const char *word;
    const char *text;
};

// The NULL-ended help array for `grammar`; it lives as long as the process. A word missing from
// `table` is looked up in `fallback` when one is given.
inline const char **cli_word_help(const char *grammar, const cli_word_text *table,
                                  const cli_word_text *fallback = nullptr) {
    static std::deque<std::string> texts;
    static std::deque<std::vector<const char *>> arrays;
    std::vector<const char *> out;
    std::string prev, word;
    auto flush = [&] {
        if (word.empty()) return;
        const char *t = nullptr;
        for (const cli_word_text *e = table; e->word; e++)
            if (word == e->word) t = e->text;
        for (const cli_word_text *e = fallback; !t && e && e->word; e++)
            if (word == e->word) t = e->text;
        if (!t) {
            texts.push_back(prev.empty() ? "Value" : "Value of " + prev);
            t = texts.back().c_str();
        } else {
            prev = word;
        }
        out.push_back(t);
        word.clear();
    };
    for (const char *p = grammar; *p; p++) {
        if (strchr(" (){}|", *p)) {
            flush();
            continue;
        }
        word += *p;
    }
    flush();
    out.push_back(nullptr);
    arrays.push_back(std::move(out));
    return arrays.back().data();
}
