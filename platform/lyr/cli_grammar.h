// Command grammar and line matcher of the command tree (internal to liblyr).
#ifndef PON_PLATFORM_LYR_CLI_GRAMMAR_H
#define PON_PLATFORM_LYR_CLI_GRAMMAR_H

#include <bit>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/lyr/cli.h"

namespace lyr_cli {

enum class WordKind : uint8_t { Keyword, Range, Free, IPv4, MAC };

// How well one typed word matched: higher is more specific.
enum Quality : uint8_t { Q_NONE = 0, Q_FREE = 1, Q_TYPED = 2, Q_PREFIX = 3, Q_EXACT = 4 };

// Lends the thread's spare T for the life of the lease, so that buffers keep their room from use
// to use; a lease taken while another lives (a command run from a command) gets one of its own.
template <class T> class Lease {
  public:
    Lease() {
        auto &spare = spares();
        if (spare.empty()) {
            b_ = std::make_unique<T>();
        } else {
            b_ = std::move(spare.back());
            spare.pop_back();
        }
    }
    ~Lease() {
        try {
            spares().push_back(std::move(b_));
        } catch (...) {
            // Not kept: the next lease grows its own.
        }
    }
    Lease(const Lease &) = delete;
    Lease &operator=(const Lease &) = delete;
    T &operator*() const { return *b_; }
    T *operator->() const { return b_.get(); }

  private:
    static std::vector<std::unique_ptr<T>> &spares() {
        thread_local std::vector<std::unique_ptr<T>> s;
        return s;
    }
    std::unique_ptr<T> b_;
};

struct Elem;
using Seq = std::vector<Elem>;

struct Elem {
    enum Kind : uint8_t { Word, Choice, Group } kind = Word;
    WordKind word = WordKind::Keyword;
    bool has_empty = false; // choice with an empty branch
    int help = -1;          // index of the word's help text
    uint64_t lo = 0, hi = 0;
    std::string text;      // keyword or placeholder as written
    uint64_t head = 0;     // word_head of the text
    std::vector<Seq> alts; // choice branches or group members
    // Group members' value positions for the slot layout: (element index, is choice); empty for
    // a member of keywords only.
    std::vector<std::vector<std::pair<int, bool>>> slots;
};

struct Grammar {
    Seq top;
    int words = 0;
    size_t nlead = 0;    // top[0 .. nlead) are plain keywords
    size_t nindex = 0;   // top[0 .. nindex) single words after them (nlead when none lead)
    bool linear = false; // top holds words and choices of one word each, none optional
    std::string error;
    // false with `error` set when the string is refused.
    bool parse(const char *str);
};

struct Form {
    Grammar g;
    const cli_command *cmd = nullptr;
    int privilege = CLI_PRIVILEGE_NORMAL;
    int order = 0;
    bool slots = false;
};

enum class Err { None, NoMatch, Incomplete, Ambiguous, Range, Address, Repeated };

struct Match {
    const Form *form = nullptr;
    std::vector<std::string> argv;
    Err err = Err::NoMatch;
    int word = -1;            // 0-based index of the offending word
    std::string expect;       // what was expected there (range, address form)
    size_t progress = 0;      // how far any form got, to pick the most relevant error
    bool abbreviated = false; // the reading took a keyword from an abbreviation
    size_t exact_lead = 0;    // the leading words the reading took as whole keywords
};

// Splits a line into words at blanks.
std::vector<std::string_view> split_words(std::string_view line);
// The same into `out`, whose room is kept.
void split_words(std::string_view line, std::vector<std::string_view> &out);

// Of the first n words, those that are the complete keyword of a form reached there and also
// abbreviate a keyword of another: such a word matches keywords in full only. Empty when none.
std::vector<bool> full_words(const std::vector<const Form *> &forms,
                             const std::vector<std::string_view> &words, size_t n);

// Finds the form that the words select among `forms` (any order). `full`: the words that match
// in full only, as full_words gives them for a wider set of forms (null: found among `forms`;
// empty: none).
Match match_words(const std::vector<const Form *> &forms,
                  const std::vector<std::string_view> &words,
                  const std::vector<bool> *full = nullptr);

// A node's forms indexed by their leading keywords. A form led by a keyword the first typed word
// neither equals nor abbreviates can take no part in matching that line (it records nothing),
// so only the forms whose first keyword starts with that word, and those not led by a keyword,
// are tried: the cost of a line does not grow with the commands installed. The same holds for
// each further leading keyword (the many "ont port attribute ..." forms, say): a look that only
// needs the forms the line can select narrows the set word by word. Past the leading keywords
// a form led by one goes on narrowing over its single words: a keyword by the typed word, a
// placeholder (number, name, address) taking any (the keyword after "ont port attribute <1-64>
// eth <1-24>" tells those forms apart). Every list is kept in install order as forms are added,
// so a look merges lists and never sorts.
class FormIndex {
  public:
    void add(const Form *f);
    // The forms the words may select, in install order (all of them when `words` is empty).
    // Without `narrow`, by the first word alone: the forms left out by the further words select
    // nothing, but they take part in telling which words are meant in full and in naming the
    // wrong word of a refused line.
    void candidates(const std::vector<std::string_view> &words, std::vector<const Form *> &out,
                    bool narrow = false) const;
    // Narrowed further: where a word is a whole keyword, the forms that it would only
    // abbreviate there are left out. A reading of whole keywords up to and past the last word
    // where that was done (the result; -1: nowhere, the set is the narrowed one) beats every
    // reading of those forms, so it is what the narrowed set gives too; any other reading is
    // taken from the narrowed set.
    int exact_candidates(const std::vector<std::string_view> &words,
                         std::vector<const Form *> &out) const;
    const std::vector<const Form *> &all() const { return root_.below; }

  private:
    using List = std::vector<const Form *>; // in install order
    // The forms whose leading words begin with the words on the way to here (a placeholder's
    // level has the empty keyword).
    struct Level {
        std::string_view keyword;
        List below;                  // all of them
        List here;                   // those whose leading keywords end here
        std::vector<Level> next;     // the others, by their next keyword
        std::vector<uint64_t> heads; // the heads of next's keywords, in its order
    };
    // `pruned`: null for the narrowed set, else the last word where forms it only abbreviates
    // were left out.
    void narrowed(const Level &l, const std::vector<std::string_view> &words, size_t at,
                  std::vector<const Form *> &out, int *pruned = nullptr) const;
    Level root_;
};

// The first eight bytes of a word as a number that orders as they do (zeros after a shorter
// word).
inline uint64_t word_head(std::string_view w) {
    uint64_t h = 0;
    if (w.size() >= 8) {
        std::memcpy(&h, w.data(), 8);
        if constexpr (std::endian::native == std::endian::little) h = __builtin_bswap64(h);
        return h;
    }
    for (char c : w) h = h << 8 | static_cast<unsigned char>(c);
    return w.empty() ? 0 : h << (8 * (8 - w.size()));
}

// What may come next. With `partial`, the last word is being typed: the items it may complete
// to; otherwise the items that may follow every word given. text "<cr>" for a complete command.
struct HelpItem {
    std::string text;
    std::string help;
    bool keyword = false;
};
void help_words(const std::vector<const Form *> &forms, const std::vector<std::string_view> &words,
                bool partial, std::vector<HelpItem> &out, const std::vector<bool> *full = nullptr);

bool valid_ipv4(std::string_view s);
bool valid_mac(std::string_view s);

} // namespace lyr_cli

#endif
