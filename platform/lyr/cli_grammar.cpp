// Command grammar parser and line matcher.
//
// A line is matched against each candidate form by a backtracking walk over the form's grammar
// that enumerates every complete reading; the best reading of all forms wins by per-word
// specificity (compared word by word from the left), then by the fewest optional elements left
// out, then by install order. Two forms with different handlers that tie are ambiguous. A word
// that is the complete keyword of one form and abbreviates a keyword of another matches the
// complete keyword only.
#include "platform/lyr/cli_grammar.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cctype>
#include <cstring>
#include <span>

namespace lyr_cli {

namespace {

bool is_sep(char c) {
    return c == ' ' || c == '\t' || c == '(' || c == ')' || c == '{' || c == '}' || c == '|';
}

bool all_digits(std::string_view s) {
    if (s.empty()) return false;
    for (char c : s)
        if (c < '0' || c > '9') return false;
    return true;
}

// Decimal digits to a number; false on overflow past 64 bits.
bool to_u64(std::string_view s, uint64_t &v) {
    v = 0;
    if (s.size() < 20) {
        // Nineteen digits never reach 2^64.
        for (char c : s) v = v * 10 + static_cast<uint64_t>(c - '0');
        return true;
    }
    for (char c : s) {
        uint64_t d = static_cast<uint64_t>(c - '0');
        if (v > (UINT64_MAX - d) / 10) return false;
        v = v * 10 + d;
    }
    return true;
}

// Keywords are short and mostly differ in their first letters: compared in line, where a call to
// the library's compare costs more than the compare.
bool starts_with_word(std::string_view k, std::string_view w) {
    if (k.size() < w.size()) return false;
    for (size_t i = 0; i < w.size(); ++i)
        if (k[i] != w[i]) return false;
    return true;
}

// The bytes of a head that a word of n bytes fills.
uint64_t head_mask(size_t n) {
    return n >= 8 ? ~uint64_t{0} : n == 0 ? 0 : ~uint64_t{0} << (64 - 8 * n);
}

// The same with both heads at hand (word_head): their first eight bytes compared at once.
bool starts_with_head(std::string_view k, uint64_t kh, std::string_view w, uint64_t wh) {
    if (k.size() < w.size() || (kh & head_mask(w.size())) != wh) return false;
    for (size_t i = 8; i < w.size(); ++i)
        if (k[i] != w[i]) return false;
    return true;
}

bool is_free_word(std::string_view w) {
    bool letter = false;
    for (char c : w) {
        if (c >= 'A' && c <= 'Z')
            letter = true;
        else if (!((c >= '0' && c <= '9') || c == '-' || c == '_' || c == '.' || c == '/'))
            return false;
    }
    return letter;
}

class Parser {
  public:
    explicit Parser(const char *s) : s_(s) {}

    bool parse(Grammar &g) {
        g_ = &g;
        if (!seq(g.top, 0)) return false;
        if (peek() != 0) return fail("unexpected '" + std::string(1, peek()) + "'");
        if (g.top.empty()) return fail("empty command");
        return true;
    }

  private:
    const char *s_;
    size_t i_ = 0;
    Grammar *g_ = nullptr;

    bool fail(std::string why) {
        g_->error = std::move(why) + " at offset " + std::to_string(i_);
        return false;
    }
    char peek() {
        while (s_[i_] == ' ' || s_[i_] == '\t') ++i_;
        return s_[i_];
    }

    bool seq(Seq &out, int depth) {
        for (;;) {
            char c = peek();
            if (c == 0 || c == ')' || c == '}' || c == '|') return true;
            Elem e;
            if (c == '(' || c == '{') {
                if (depth > 8) return fail("nesting too deep");
                ++i_;
                bool group = c == '{';
                e.kind = group ? Elem::Group : Elem::Choice;
                for (;;) {
                    Seq alt;
                    if (!seq(alt, depth + 1)) return false;
                    if (alt.empty()) {
                        if (group) return fail("empty group member");
                        e.has_empty = true;
                    } else {
                        e.alts.push_back(std::move(alt));
                    }
                    char d = peek();
                    if (d == '|') {
                        ++i_;
                        continue;
                    }
                    if (d != (group ? '}' : ')')) return fail("unclosed bracket");
                    ++i_;
                    break;
                }
                if (e.alts.empty()) return fail("empty brackets");
                if (group && e.alts.size() > 32) return fail("more than 32 group members");
                if (group) make_slots(e);
            } else {
                size_t b = i_;
                while (s_[i_] && !is_sep(s_[i_])) ++i_;
                if (!word(std::string_view(s_ + b, i_ - b), e)) return false;
                e.help = g_->words++;
            }
            out.push_back(std::move(e));
        }
    }

    bool word(std::string_view w, Elem &e) {
        e.kind = Elem::Word;
        e.text = std::string(w);
        e.head = word_head(w);
        if (w.front() == '<') {
            size_t dash = w.find('-');
            if (w.back() != '>' || dash == std::string_view::npos)
                return fail("bad range " + e.text);
            std::string_view a = w.substr(1, dash - 1), b = w.substr(dash + 1, w.size() - dash - 2);
            if (!all_digits(a) || !all_digits(b) || a.size() > 10 || b.size() > 10 ||
                !to_u64(a, e.lo) || !to_u64(b, e.hi) || e.lo > e.hi || e.hi > UINT32_MAX)
                return fail("bad range " + e.text);
            e.word = WordKind::Range;
        } else if (w == "A.B.C.D") {
            e.word = WordKind::IPv4;
        } else if (w == "AA:BB:CC:DD:EE:FF") {
            e.word = WordKind::MAC;
        } else if (is_free_word(w)) {
            e.word = WordKind::Free;
        } else {
            e.word = WordKind::Keyword;
        }
        return true;
    }

    static void make_slots(Elem &g) {
        for (const Seq &m : g.alts) {
            std::vector<std::pair<int, bool>> pos;
            for (size_t i = 0; i < m.size(); ++i) {
                if (m[i].kind == Elem::Word && m[i].word != WordKind::Keyword)
                    pos.emplace_back(static_cast<int>(i), false);
                else if (m[i].kind != Elem::Word)
                    pos.emplace_back(static_cast<int>(i), true);
            }
            g.slots.push_back(std::move(pos));
        }
    }
};

uint32_t members_mask(size_t n) {
    return n >= 32 ? UINT32_MAX : ((1u << n) - 1);
}

const char *first_keyword(const Seq &s) {
    for (const Elem &e : s) {
        if (e.kind == Elem::Word && e.word == WordKind::Keyword) return e.text.c_str();
        if (e.kind != Elem::Word) return nullptr;
    }
    return nullptr;
}

// One matched word of a reading, or (group_end) the point where a group was left.
struct Event {
    const Elem *w = nullptr;
    const Elem *group = nullptr; // the group the word belongs to
    const Elem *group_end = nullptr;
    int16_t member = -1;
    int16_t mpos = -1; // element index within the member
    bool in_choice = false;
    uint32_t word = 0; // typed word index
};

struct Cont {
    const Seq *seq;
    size_t pos;
    const Cont *next;
    uint32_t used; // members taken, when seq[pos] is a group
    const Elem *group;
    int member;
    int mpos; // -1: this is the member's own sequence
    bool in_choice;
    size_t start;
};

Cont advance(const Cont *k) {
    Cont c = *k;
    ++c.pos;
    c.used = 0;
    return c;
}

// What the forms made of one typed word.
struct WordInfo {
    // Keywords this word abbreviates: the first two distinct ones, and whether there are more
    // than one (all that is asked of them).
    std::string_view prefixed[2];
    uint8_t nprefixed = 0;
    bool exact = false, other = false, range_bad = false, addr_bad = false, repeated = false;
    const std::string *expect = nullptr; // the placeholder text of a refused word

    bool abbreviates() const { return nprefixed > 0; }
    bool abbreviates_several() const { return nprefixed > 1; }
    void note_prefix(std::string_view kw) {
        if (nprefixed == 2 || (nprefixed == 1 && prefixed[0] == kw)) return;
        prefixed[nprefixed++] = kw;
    }
};

// The buffers of one match, kept by the thread from match to match: a line is matched without
// a heap allocation of its own once the buffers have grown to its size.
struct MatchBuffers {
    std::vector<WordInfo> info;
    std::vector<Event> ev, best_ev, pass_ev;
    std::vector<uint8_t> q, best_q, pass_q;
    std::vector<uint64_t> heads; // word_head of each word, 0 until asked
};

// Leading keywords whose test a form's walk takes as read; a longer lead is walked afresh.
constexpr size_t kLeadTested = 16;

class Matcher {
  public:
    explicit Matcher(const std::vector<std::string_view> &t)
        : t_(t), n_(t.size()), b_(*lease_), info_(b_.info), ev_(b_.ev), q_(b_.q),
          best_ev(b_.best_ev), best_q(b_.best_q) {
        info_.assign(n_ + 1, WordInfo{});
        b_.heads.assign(n_, 0);
        ev_.clear();
        q_.clear();
        best_ev.clear();
        best_q.clear();
    }

    // Words that match keywords in full only (see full_words).
    const std::vector<bool> *full = nullptr;
    // Help collection: words at `probe` are gathered instead of matched.
    std::vector<HelpItem> *help = nullptr;
    size_t probe = SIZE_MAX;
    bool partial = false;

    // Runs one form; true when it has a complete reading (kept in best_*).
    bool run_form(const Form *f) {
        form_ = f;
        have_ = false;
        // Leading keywords filter most forms out cheaply.
        size_t lim = std::min(f->g.nlead, std::min(n_, probe));
        uint8_t lead_q[kLeadTested];
        for (size_t j = 0; j < lim; ++j) {
            uint8_t q = test_keyword(f->g.top[j], j);
            if (q == Q_NONE) {
                note_fail(j);
                return false;
            }
            if (j < kLeadTested) lead_q[j] = q;
        }
        if (lim < f->g.nlead || lim > kLeadTested) {
            Cont k{&f->g.top, 0, nullptr, 0, nullptr, -1, -1, false, 0};
            run(&k, 0, 0);
            return have_;
        }
        // The leading keywords matched: the walk takes them as read and goes on after them.
        for (size_t j = 0; j < lim; ++j) {
            const Elem &e = f->g.top[j];
            ev_.push_back({&e, nullptr, nullptr, -1, -1, false, static_cast<uint32_t>(j)});
            q_.push_back(lead_q[j]);
        }
        if (f->g.linear && !help) return run_linear(f->g.top, lim);
        Cont k{&f->g.top, lim, nullptr, 0, nullptr, -1, -1, false, 0};
        run(&k, lim, 0);
        ev_.resize(ev_.size() - lim);
        q_.resize(q_.size() - lim);
        return have_;
    }

    std::vector<WordInfo> &info() { return info_; }
    size_t fail() const { return fail_; }
    bool incomplete() const { return incomplete_; }
    MatchBuffers &buffers() { return b_; }

  private:
    const std::vector<std::string_view> &t_;
    size_t n_;
    Lease<MatchBuffers> lease_;
    MatchBuffers &b_;
    std::vector<WordInfo> &info_;
    std::vector<Event> &ev_;
    std::vector<uint8_t> &q_;

  public:
    std::vector<Event> &best_ev;
    std::vector<uint8_t> &best_q;
    int best_skip = 0;

  private:
    size_t fail_ = 0;
    bool incomplete_ = false;
    const Form *form_ = nullptr;
    bool have_ = false;

    void note_fail(size_t ti) { fail_ = std::max(fail_, ti); }

    // Q_EXACT, Q_PREFIX (the word abbreviates the keyword) or Q_NONE.
    uint8_t test_keyword(const Elem &e, size_t ti) {
        std::string_view tok = t_[ti];
        uint64_t &h = b_.heads[ti];
        if (!h) h = word_head(tok); // when first asked: a word's head is never 0
        if (!starts_with_head(e.text, e.head, tok, h)) return Q_NONE;
        if (tok.size() == e.text.size()) {
            info_[ti].exact = true;
            return Q_EXACT;
        }
        if (full && ti < full->size() && (*full)[ti]) return Q_NONE;
        info_[ti].note_prefix(e.text);
        return Q_PREFIX;
    }

    uint8_t test(const Elem &e, size_t ti) {
        std::string_view tok = t_[ti];
        WordInfo &wi = info_[ti];
        switch (e.word) {
        case WordKind::Keyword: return test_keyword(e, ti);
        case WordKind::Range: {
            std::string_view d = tok.starts_with('-') ? tok.substr(1) : tok;
            if (!all_digits(d)) return Q_NONE;
            uint64_t v = 0;
            if (d.size() == tok.size() && to_u64(tok, v) && v >= e.lo && v <= e.hi) {
                wi.other = true;
                return Q_TYPED;
            }
            if (!wi.range_bad) wi.expect = &e.text;
            wi.range_bad = true;
            return Q_NONE;
        }
        case WordKind::IPv4:
        case WordKind::MAC:
            if (e.word == WordKind::IPv4 ? valid_ipv4(tok) : valid_mac(tok)) {
                wi.other = true;
                return Q_TYPED;
            }
            if (std::any_of(tok.begin(), tok.end(), [](char c) { return std::isxdigit(c); })) {
                if (!wi.addr_bad && !wi.range_bad) wi.expect = &e.text;
                wi.addr_bad = true;
            }
            return Q_NONE;
        case WordKind::Free: wi.other = true; return Q_FREE;
        }
        return Q_NONE;
    }

    void add_help(const Elem &e) {
        const char *const *h = form_->cmd ? form_->cmd->help : nullptr;
        std::string text = e.text;
        std::string desc;
        if (h) {
            int i = 0;
            while (h[i] && i < e.help) ++i;
            if (i == e.help && h[i]) desc = h[i];
        }
        for (const HelpItem &it : *help)
            if (it.text == text) return;
        help->push_back({text, desc, e.word == WordKind::Keyword});
    }

    bool plausible(const Elem &e, std::string_view tok) {
        switch (e.word) {
        case WordKind::Keyword: return starts_with_word(e.text, tok);
        case WordKind::Range: return all_digits(tok);
        default: return true;
        }
    }

    // A form of words and choices of one word each reads the words in one way, but for the
    // branch a choice takes: the best one the word matches, the first of equals, as the walk
    // would pick it. The same tests are made, in the same order, so the notes on the words are
    // the walk's. The form's events so far are the only ones in ev_.
    bool run_linear(const Seq &top, size_t from) {
        bool ok = true;
        for (size_t i = from; ok && i < top.size(); ++i) {
            const Elem &e = top[i];
            if (i == n_) {
                incomplete_ = true;
                ok = false;
                break;
            }
            const Elem *w = &e;
            uint8_t q = Q_NONE;
            if (e.kind == Elem::Word) {
                q = test(e, i);
                if (q == Q_NONE) note_fail(i);
            } else {
                for (const Seq &alt : e.alts) {
                    uint8_t aq = test(alt[0], i);
                    if (aq == Q_NONE) {
                        note_fail(i);
                    } else if (aq > q) {
                        q = aq;
                        w = &alt[0];
                    }
                }
            }
            if (q == Q_NONE) {
                ok = false;
                break;
            }
            ev_.push_back(
                {w, nullptr, nullptr, -1, -1, e.kind == Elem::Choice, static_cast<uint32_t>(i)});
            q_.push_back(q);
        }
        if (ok && top.size() != n_) {
            note_fail(top.size());
            ok = false;
        }
        if (ok) {
            // The only reading: taken, not copied.
            best_ev.swap(ev_);
            best_q.swap(q_);
            best_skip = 0;
            have_ = true;
        }
        ev_.clear();
        q_.clear();
        return ok;
    }

    void complete(int skip) {
        if (have_) {
            int c = std::memcmp(q_.data(), best_q.data(), q_.size());
            if (c < 0 || (c == 0 && skip >= best_skip)) return;
        }
        have_ = true;
        best_ev = ev_;
        best_q = q_;
        best_skip = skip;
    }

    void run(const Cont *k, size_t ti, int skip) {
        if (!k) {
            if (help) {
                if (!partial && ti == probe) {
                    for (const HelpItem &it : *help)
                        if (it.text == "<cr>") return;
                    help->push_back({"<cr>", "", false});
                }
                return;
            }
            if (ti == n_)
                complete(skip);
            else
                note_fail(ti);
            return;
        }
        const Seq &s = *k->seq;
        if (k->pos == s.size()) {
            if (k->member >= 0 && k->mpos < 0 && ti == k->start) return; // a member takes a word
            run(k->next, ti, skip);
            return;
        }
        const Elem &e = s[k->pos];
        int mpos = k->mpos < 0 ? static_cast<int>(k->pos) : k->mpos;
        switch (e.kind) {
        case Elem::Word: {
            if (help && ti == probe) {
                if (!partial || plausible(e, t_[ti])) add_help(e);
                return;
            }
            if (ti == n_) {
                incomplete_ = true;
                return;
            }
            uint8_t q = test(e, ti);
            if (q == Q_NONE) {
                note_fail(ti);
                return;
            }
            Cont nx = advance(k);
            ev_.push_back({&e, k->group, nullptr, static_cast<int16_t>(k->member),
                           static_cast<int16_t>(k->group ? mpos : -1), k->in_choice,
                           static_cast<uint32_t>(ti)});
            q_.push_back(q);
            run(&nx, ti + 1, skip);
            ev_.pop_back();
            q_.pop_back();
            return;
        }
        case Elem::Choice: {
            Cont after = advance(k);
            for (const Seq &alt : e.alts) {
                Cont a{&alt, 0, &after, 0, k->group, k->member, mpos, true, k->start};
                run(&a, ti, skip);
            }
            if (e.has_empty) run(&after, ti, skip + 1);
            return;
        }
        case Elem::Group: {
            uint32_t used = k->used;
            Cont after = advance(k);
            int missing = std::popcount(members_mask(e.alts.size()) & ~used);
            Event end;
            end.group_end = &e;
            ev_.push_back(end);
            run(&after, ti, skip + missing);
            ev_.pop_back();
            bool at_probe = help && ti == probe;
            if (ti >= n_ && !at_probe) return;
            for (size_t m = 0; m < e.alts.size(); ++m) {
                uint32_t bit = 1u << m;
                if (used & bit) {
                    const char *kw = first_keyword(e.alts[m]);
                    if (!at_probe && kw && starts_with_word(kw, t_[ti])) info_[ti].repeated = true;
                    continue;
                }
                Cont ret = *k;
                ret.used = used | bit;
                Cont mem{&e.alts[m], 0, &ret, 0, &e, static_cast<int>(m), -1, false, ti};
                run(&mem, ti, skip);
            }
            return;
        }
        }
    }
};

std::string word_text(const Event &ev, const std::vector<std::string_view> &t) {
    if (ev.w->word == WordKind::Keyword) return ev.w->text; // abbreviations appear in full
    return std::string(t[ev.word]);
}

std::vector<std::string> build_argv(const Form *f, const std::vector<Event> &evs,
                                    const std::vector<std::string_view> &t) {
    std::vector<std::string> argv;
    argv.reserve(evs.size());
    std::vector<const Event *> pending; // words of the slot-layout group being read
    std::vector<const Event *> words;   // those of one member
    for (const Event &ev : evs) {
        if (ev.group_end) {
            if (!f->slots) continue;
            const Elem &g = *ev.group_end;
            for (size_t m = 0; m < g.alts.size(); ++m) {
                words.clear();
                for (const Event *p : pending)
                    if (p->group == &g && p->member == static_cast<int>(m)) words.push_back(p);
                if (g.slots[m].empty()) {
                    argv.emplace_back(words.empty() ? "" : first_keyword(g.alts[m]));
                    continue;
                }
                for (auto [pos, is_choice] : g.slots[m]) {
                    bool any = false;
                    for (const Event *p : words)
                        if (p->mpos == pos) {
                            argv.push_back(word_text(*p, t));
                            any = true;
                            if (!is_choice) break;
                        }
                    if (!any) argv.emplace_back();
                }
            }
            std::erase_if(pending, [&](const Event *p) { return p->group == &g; });
            continue;
        }
        if (ev.group) {
            if (f->slots)
                pending.push_back(&ev);
            else
                argv.push_back(word_text(ev, t));
            continue;
        }
        if (ev.w->word != WordKind::Keyword || ev.in_choice) argv.push_back(word_text(ev, t));
    }
    return argv;
}

} // namespace

bool Grammar::parse(const char *str) {
    *this = Grammar();
    if (!str) {
        error = "no command string";
        return false;
    }
    Parser p(str);
    if (!p.parse(*this)) return false;
    while (nlead < top.size() && top[nlead].kind == Elem::Word &&
           top[nlead].word == WordKind::Keyword)
        ++nlead;
    nindex = nlead;
    if (nlead > 0)
        while (nindex < top.size() && top[nindex].kind == Elem::Word) ++nindex;
    linear = std::all_of(top.begin(), top.end(), [](const Elem &e) {
        if (e.kind == Elem::Word) return true;
        return e.kind == Elem::Choice && !e.has_empty &&
               std::all_of(e.alts.begin(), e.alts.end(),
                           [](const Seq &a) { return a.size() == 1 && a[0].kind == Elem::Word; });
    });
    return true;
}

std::vector<std::string_view> split_words(std::string_view line) {
    std::vector<std::string_view> out;
    split_words(line, out);
    return out;
}

void split_words(std::string_view line, std::vector<std::string_view> &out) {
    out.clear();
    // Room for the most words a line of its length holds: at most one allocation a line.
    out.reserve(line.size() / 2 + 1);
    if (line.empty()) return;
    const char *p = line.data(), *end = p + line.size();
    if (!memchr(p, '\t', line.size())) {
        // Blanks only (every line a writer makes): the end of a word is found by the library's
        // search, many bytes a step.
        while (p < end) {
            while (p < end && *p == ' ') ++p;
            if (p == end) break;
            const char *b = p;
            p = static_cast<const char *>(memchr(b, ' ', static_cast<size_t>(end - b)));
            if (!p) p = end;
            out.emplace_back(b, static_cast<size_t>(p - b));
        }
        return;
    }
    while (p < end) {
        while (p < end && (*p == ' ' || *p == '\t')) ++p;
        const char *b = p;
        while (p < end && *p != ' ' && *p != '\t') ++p;
        if (p > b) out.emplace_back(b, static_cast<size_t>(p - b));
    }
}

bool valid_ipv4(std::string_view s) {
    int parts = 0;
    size_t i = 0;
    while (true) {
        size_t b = i;
        unsigned v = 0;
        while (i < s.size() && s[i] >= '0' && s[i] <= '9' && i - b < 4) v = v * 10 + (s[i++] - '0');
        if (i == b || i - b > 3 || v > 255) return false;
        ++parts;
        if (i == s.size()) return parts == 4;
        if (s[i] != '.' || parts == 4) return false;
        ++i;
    }
}

bool valid_mac(std::string_view s) {
    int parts = 0;
    size_t i = 0;
    while (true) {
        size_t b = i;
        while (i < s.size() && std::isxdigit(static_cast<unsigned char>(s[i])) && i - b < 3) ++i;
        if (i == b || i - b > 2) return false;
        ++parts;
        if (i == s.size()) return parts == 6;
        if (s[i] != ':' || parts == 6) return false;
        ++i;
    }
}

std::vector<bool> full_words(const std::vector<const Form *> &forms,
                             const std::vector<std::string_view> &words, size_t n) {
    std::vector<std::string_view> head(words.begin(), words.begin() + std::min(n, words.size()));
    Matcher m(head);
    for (const Form *f : forms) m.run_form(f);
    std::vector<bool> full(head.size());
    bool any = false;
    for (size_t i = 0; i < head.size(); ++i) {
        const auto &wi = m.info()[i];
        full[i] = wi.exact && wi.abbreviates();
        any = any || full[i];
    }
    if (!any) full.clear();
    return full;
}

namespace {

Match match_pass(const std::vector<const Form *> &forms, const std::vector<std::string_view> &words,
                 const std::vector<bool> *full) {
    Match r;
    Matcher m(words);
    if (full && !full->empty()) m.full = full;
    const Form *best = nullptr;
    std::vector<Event> &best_ev = m.buffers().pass_ev;
    std::vector<uint8_t> &best_q = m.buffers().pass_q;
    best_ev.clear();
    best_q.clear();
    int best_skip = 0;
    bool tie = false;
    for (const Form *f : forms) {
        if (!m.run_form(f)) continue;
        if (best) {
            int c = std::memcmp(m.best_q.data(), best_q.data(), best_q.size());
            if (c == 0) c = best_skip - m.best_skip;
            if (c == 0) {
                // Same specificity: the earlier install wins; different handlers are ambiguous.
                bool earlier = f->order < best->order;
                if (f->cmd->func != best->cmd->func) tie = true;
                if (!earlier) continue;
            } else if (c < 0) {
                continue;
            } else {
                tie = false;
            }
        }
        best = f;
        // Taken, not copied: the next form's reading starts afresh.
        best_ev.swap(m.best_ev);
        best_q.swap(m.best_q);
        best_skip = m.best_skip;
    }
    auto &info = m.info();
    if (best) {
        r.progress = words.size() + 1;
        for (size_t i = 0; i < best_q.size(); ++i)
            if (best_q[i] == Q_PREFIX && (info[i].abbreviates_several() || info[i].exact)) {
                r.err = Err::Ambiguous;
                r.word = static_cast<int>(i);
                return r;
            }
        if (tie) {
            r.err = Err::Ambiguous;
            for (size_t i = 0; i < best_q.size(); ++i)
                if (best_q[i] != Q_EXACT) {
                    r.word = static_cast<int>(i);
                    break;
                }
            return r;
        }
        r.form = best;
        r.err = Err::None;
        r.abbreviated = std::find(best_q.begin(), best_q.end(), Q_PREFIX) != best_q.end();
        while (r.exact_lead < best_q.size() && best_q[r.exact_lead] == Q_EXACT) ++r.exact_lead;
        r.argv = build_argv(best, best_ev, words);
        return r;
    }
    // No reading: name the word that is wrong.
    for (size_t i = 0; i < words.size() && i <= m.fail(); ++i)
        if (info[i].abbreviates_several() && !info[i].exact && !info[i].other) {
            r.err = Err::Ambiguous;
            r.word = static_cast<int>(i);
            r.progress = i + 1;
            return r;
        }
    if (m.incomplete()) {
        r.err = Err::Incomplete;
        r.word = static_cast<int>(words.size());
        r.progress = words.size();
        return r;
    }
    size_t f = m.fail();
    r.word = static_cast<int>(f);
    r.progress = f;
    const auto &wi = info[f];
    if (wi.expect) r.expect = *wi.expect;
    if (wi.range_bad)
        r.err = Err::Range;
    else if (wi.addr_bad)
        r.err = Err::Address;
    else if (wi.repeated)
        r.err = Err::Repeated;
    else
        r.err = Err::NoMatch;
    return r;
}

} // namespace

namespace {

// The level of a placeholder (number, name, address): no typed word is empty.
constexpr std::string_view kAnyWord{};

// Into a list in install order, where it belongs.
void add_in_order(std::vector<const Form *> &l, const Form *f) {
    l.insert(std::upper_bound(l.begin(), l.end(), f,
                              [](const Form *a, const Form *b) { return a->order < b->order; }),
             f);
}

// A list in install order joins those appended before it, in install order too.
void append_in_order(std::vector<const Form *> &out, std::span<const Form *const> l) {
    if (l.empty()) return;
    size_t i = out.size(), j = l.size();
    // Lists installed after those before them need no merge.
    if (!i || out[i - 1]->order < l.front()->order) {
        out.insert(out.end(), l.begin(), l.end());
        return;
    }
    // Merged from the back into the grown list: no merge buffer.
    out.resize(i + j);
    for (size_t k = out.size(); j > 0;)
        out[--k] = i > 0 && out[i - 1]->order > l[j - 1]->order ? out[--i] : l[--j];
}

// The order of string_view's own comparison, done in line: keywords are short and mostly differ
// in their first letters, where a call to the library's compare costs more than the compare.
bool keyword_less(std::string_view a, std::string_view b) {
    size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i)
        if (a[i] != b[i])
            return static_cast<unsigned char>(a[i]) < static_cast<unsigned char>(b[i]);
    return a.size() < b.size();
}

// The entries whose keyword starts with w lie together from the first one not below it. Their
// heads are compared first: most keywords differ within them, and the keyword's own bytes lie
// elsewhere in memory.
template <class L, class Each>
void each_started_by(const L &l, std::string_view w, uint64_t hw, Each each) {
    // The search runs over the heads alone, side by side in memory; only a head equal to the
    // word's, of a word of eight bytes or more, needs the keyword itself.
    size_t i =
        static_cast<size_t>(std::lower_bound(l.heads.begin(), l.heads.end(), hw) - l.heads.begin());
    // Equal heads of a word shorter than eight bytes: the keyword is that word. Of a longer
    // one: their first eight bytes are equal, and the order is that of the rest.
    if (w.size() >= 8)
        while (i < l.next.size() && l.heads[i] == hw &&
               keyword_less(l.next[i].keyword.substr(8), w.substr(8)))
            ++i;
    for (; i < l.next.size() && starts_with_head(l.next[i].keyword, l.heads[i], w, hw); ++i)
        each(l.next[i]);
}

} // namespace

void FormIndex::add(const Form *f) {
    Level *l = &root_;
    add_in_order(l->below, f);
    for (size_t i = 0; i < f->g.nindex; ++i) {
        const Elem &e = f->g.top[i];
        std::string_view k = e.word == WordKind::Keyword ? std::string_view(e.text) : kAnyWord;
        auto at = std::lower_bound(
            l->next.begin(), l->next.end(), k,
            [](const Level &a, std::string_view b) { return keyword_less(a.keyword, b); });
        if (at == l->next.end() || at->keyword != k) {
            l->heads.insert(l->heads.begin() + (at - l->next.begin()), word_head(k));
            at = l->next.insert(at, Level{k, {}, {}, {}, {}});
        }
        l = &*at;
        add_in_order(l->below, f);
    }
    add_in_order(l->here, f);
}

// Forms few enough to be told apart by their own words rather than by the levels.
constexpr size_t kFewForms = 4;

void FormIndex::narrowed(const Level &l, const std::vector<std::string_view> &words, size_t at,
                         std::vector<const Form *> &out, int *pruned) const {
    if (at == words.size()) {
        append_in_order(out, l.below);
        return;
    }
    if (l.below.size() <= kFewForms) {
        // A few forms left: their own words tell, as the levels below would, without them.
        std::array<const Form *, kFewForms> kept;
        size_t n = 0;
        for (const Form *f : l.below) {
            bool in = true;
            for (size_t i = at; in && i < f->g.nindex && i < words.size(); ++i) {
                const Elem &e = f->g.top[i];
                in = e.word != WordKind::Keyword ||
                     starts_with_head(e.text, e.head, words[i], word_head(words[i]));
            }
            if (in) kept[n++] = f;
        }
        append_in_order(out, {kept.data(), n});
        return;
    }
    append_in_order(out, l.here);
    // A placeholder takes any word; it sorts first.
    if (!l.next.empty() && l.next.front().keyword == kAnyWord)
        narrowed(l.next.front(), words, at + 1, out, pruned);
    bool whole = false; // the word is the first keyword it starts, when it is one
    each_started_by(l, words[at], word_head(words[at]), [&](const Level &n) {
        if (pruned && whole) {
            *pruned = std::max(*pruned, static_cast<int>(at));
            return;
        }
        whole = n.keyword.size() == words[at].size();
        narrowed(n, words, at + 1, out, pruned);
    });
}

int FormIndex::exact_candidates(const std::vector<std::string_view> &words,
                                std::vector<const Form *> &out) const {
    out.clear();
    int pruned = -1;
    if (words.empty())
        out = root_.below;
    else
        narrowed(root_, words, 0, out, &pruned);
    return pruned;
}

void FormIndex::candidates(const std::vector<std::string_view> &words,
                           std::vector<const Form *> &out, bool narrow) const {
    out.clear();
    if (words.empty()) {
        out = root_.below;
        return;
    }
    if (narrow) {
        narrowed(root_, words, 0, out);
        return;
    }
    append_in_order(out, root_.here);
    each_started_by(root_, words[0], word_head(words[0]),
                    [&](const Level &n) { append_in_order(out, n.below); });
}

Match match_words(const std::vector<const Form *> &forms,
                  const std::vector<std::string_view> &words, const std::vector<bool> *full) {
    if (full) return match_pass(forms, words, full);
    // A reading of full keywords stands whatever the other words are; only abbreviations and
    // refusals need to know which words match in full only.
    Match r = match_pass(forms, words, nullptr);
    if (r.form && !r.abbreviated) return r;
    std::vector<bool> own = full_words(forms, words, words.size());
    return own.empty() ? r : match_pass(forms, words, &own);
}

void help_words(const std::vector<const Form *> &forms, const std::vector<std::string_view> &words,
                bool partial, std::vector<HelpItem> &out, const std::vector<bool> *full) {
    if (partial && words.empty()) return;
    size_t probe = partial ? words.size() - 1 : words.size();
    std::vector<bool> own;
    if (!full) {
        own = full_words(forms, words, probe);
        full = &own;
    }
    Matcher m(words);
    if (!full->empty()) m.full = full;
    m.help = &out;
    m.partial = partial;
    m.probe = probe;
    for (const Form *f : forms) m.run_form(f);
}

} // namespace lyr_cli
