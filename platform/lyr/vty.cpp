// The vty: a telnet server in character mode with line editing, history, help and completion,
// one CLI context per session. Sessions from addresses other than the loopback log in with the
// password whose crypt(3) hash is in PON_VTY_PASSWORD_HASH, and are refused without it.
#include "platform/lyr/cli.h"
#include "platform/lyr/cli_tree.h"
#include "platform/lyr/lyr_priv.h"
#include "platform/lyr/lyr_sys.h"

#include <arpa/inet.h>
#include <cctype>
#include <cerrno>
#include <crypt.h>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <memory>
#include <netinet/in.h>
#include <set>
#include <string>
#include <sys/socket.h>
#include <unistd.h>
#include <utility>
#include <vector>

using namespace lyr_cli;

namespace {

// Runs the sessions on the library's event loop: on_accept takes connections, start_session sets
// each one up, and on_read passes bytes through the telnet states to key, which edits the line
// until enter executes it. Output collects in a session's buffer through raw and leaves with
// flush. Session events end in finish or destroy, either of which may free the session, so nothing
// may touch it afterwards. Events fire once; each handler clears its stored pointer, and the event
// is added again when wanted. Input that can't be handled yet waits in pending and is taken up in
// order by pump.
constexpr size_t kMaxInput = 1024;
constexpr size_t kMaxHistory = 50;
// A session whose output waits past kPauseOutput is not read from until its peer takes it; one
// line's answer past kMaxOutput drops the session.
constexpr size_t kPauseOutput = 64u << 10;
constexpr size_t kMaxOutput = 8u << 20;
// Counted per connection; kMaxFailsPerSource counts across the connections of one address.
constexpr int kMaxLoginTries = 3;
constexpr unsigned kDefaultSessions = 16;
// Failed logins per source address within kFailWindowMs after which the address is refused.
constexpr unsigned kMaxFailsPerSource = 6;
constexpr uint64_t kFailWindowMs = 60000;
// Bounds the table of failed logins; note_failed_login drops the entry with the oldest window to
// make room.
constexpr size_t kMaxSources = 256;
// The pause before accepting again when descriptors or memory ran out.
constexpr long kAcceptBackoffMs = 1000;

// Telnet command bytes (T_) and option numbers (O_). input relies on T_WILL to T_DONT being
// consecutive.
enum : unsigned char {
    T_SE = 240,
    T_SB = 250,
    T_WILL = 251,
    T_WONT = 252,
    T_DO = 253,
    T_DONT = 254,
    T_IAC = 255,
    O_ECHO = 1,
    O_SGA = 3,
    O_NAWS = 31,
    O_LINEMODE = 34
};

struct Vty;

// The listener and what its sessions share, reached through lc->vty_master. It owns the sessions
// in the set: destroy removes them one by one, and host_vty_free ends those that are left.
struct Server {
    lyr_ctx *lc = nullptr;
    int fd = -1;
    uint16_t port = 0;
    // Idle seconds before a session is closed; 0 turns the timeout off.
    unsigned timeout = 600;
    thread *t_accept = nullptr;
    // At most one of t_accept and t_backoff is set: the listener is either watched or pausing.
    thread *t_backoff = nullptr;
    std::set<Vty *> sessions;
    unsigned max_sessions = kDefaultSessions;
    // In lyr_now_ms time; 0 means nothing was logged yet.
    uint64_t last_refusal_log = 0;
    unsigned refusals_unlogged = 0;
    unsigned accept_failures = 0; // of the current run out of descriptors
    // The window starts with the first failure and does not move with later ones.
    struct Fails {
        unsigned count = 0;
        uint64_t first_ms = 0;
    };
    std::map<std::string, Fails> fails; // failed logins per source address
};

// One connection. It is allocated in start_session and freed only in destroy, and its address is
// also the argument of all its loop events, by which they are cancelled together.
struct Vty {
    Server *srv = nullptr;
    int fd = -1;
    std::string peer;
    bool login = false;
    int tries = 0;
    cli_context *ctx = nullptr;
    // Embedded here with ctx->priv pointing at it, so it lives as long as the session.
    CtxPriv priv;
    std::string line;
    // The cursor as an offset into line, from 0 to line.size(). The terminal's cursor must stand
    // at the same place, so each change of one is matched by output that moves the other.
    size_t cur = 0;
    std::vector<std::string> hist;
    // The history entry on display; hist.size() stands for the fresh line below the newest entry.
    size_t hist_pos = 0;
    std::string out;
    std::string pending; // input not yet handled while the output waits
    bool at_line_start = true;
    bool login_wait = false; // after a wrong password, until its delay has passed
    bool closing = false;
    // A command runs (it may wait on a chip or an ONU while other sessions are served); what
    // other handlers have to tell the session meanwhile waits in `notice` until it has ended.
    bool executing = false;
    std::string notice;
    // Interfaces deleted meanwhile: the context the command gives back may still name one (an
    // exec command given in an interface node restores that node when it ends).
    std::vector<std::pair<const void *, std::string>> gone;
    // Null whenever the event is not scheduled. The login delay has no pointer here.
    thread *t_read = nullptr, *t_write = nullptr, *t_timer = nullptr;
    // telnet input state
    int tstate = 0;
    // The WILL, WONT, DO or DONT whose option byte comes next.
    unsigned char tcmd = 0;
    bool after_cr = false;
    int esc = 0; // 1 after ESC, 2 inside ESC [
};

// The session whose command runs on this thread (handlers of other sessions run on others).
thread_local Vty *t_executing = nullptr;

Server *server_of(lyr_ctx *lc) {
    return lc ? static_cast<Server *>(lc->vty_master) : nullptr;
}

bool output_full(const Vty *v) {
    return v->out.size() >= kPauseOutput;
}

void raw(Vty *v, std::string_view s) {
    // An addition that would pass the limit is dropped whole and marks the session for closing;
    // the caller still has to reach finish for that to take effect.
    if (v->out.size() + s.size() > kMaxOutput) {
        v->closing = true;
        return;
    }
    v->out.append(s);
    // Lets show_prompt and the notices start on a fresh line without adding an empty one.
    if (!s.empty()) v->at_line_start = s.back() == '\n';
}

// Output of handlers: exact text, with line ends made "\r\n" for the terminal.
__attribute__((format(printf, 2, 3))) int vty_out(void *val, const char *fmt, ...) {
    auto *v = static_cast<Vty *>(val);
    va_list ap;
    va_start(ap, fmt);
    char *s = nullptr;
    int n = vasprintf(&s, fmt, ap);
    va_end(ap);
    // s is not defined after a failed vasprintf, so it must not be freed.
    if (n < 0) return n;
    std::string t;
    t.reserve(static_cast<size_t>(n) + 16);
    // The carriage return may have come at the end of an earlier call, so the buffer's last byte
    // counts as the previous one.
    char prev = v->out.empty() ? 0 : v->out.back();
    for (int i = 0; i < n; ++i) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        // Text from chips, ONUs and files never drives the terminal or the telnet protocol:
        // control bytes (but tab and line ends), DEL and IAC are shown escaped.
        if ((c < 0x20 && c != '\t' && c != '\n' && c != '\r') || c == 0x7f || c == 0xff) {
            char e[8];
            snprintf(e, sizeof e, "\\x%02x", c);
            // The byte 0x1b becomes the four visible characters \x1b.
            t += e;
            prev = 'x';
            continue;
        }
        // A bare newline gets its carriage return; one that already has it stays as it is.
        if (s[i] == '\n' && prev != '\r') t.push_back('\r');
        t.push_back(s[i]);
        prev = s[i];
    }
    free(s);
    raw(v, t);
    // The length of the formatted text, as printf gives it, not the bytes added to the buffer.
    return n;
}

std::string prompt(Vty *v) {
    char host[64];
    // host_name_set limits names to 63 characters, which fit here; a longer system name falls back
    // to pon.
    if (host_name_get(host, sizeof host) != 0) snprintf(host, sizeof host, "pon");
    return std::string(host) + node_prompt(v->ctx->node) + " ";
}

int on_write(thread *t);
int on_read(thread *t);
int on_timeout(thread *t);

// Frees the session in an order that matters: its events are cancelled first, so none can fire
// with a dead pointer, and the descriptor is closed only when the loop no longer watches it.
void destroy(Vty *v) {
    Server *s = v->srv;
    // Cancelling by argument also catches the login delay timer, which is stored nowhere.
    thread_cancel_arg(s->lc->master, v);
    lyr_loop_frontend(s->lc->master, v, 0);
    if (v->fd >= 0) lyr_close(v->fd);
    s->sessions.erase(v);
    // The context came from calloc and the session from new, so each is released its own way.
    free(v->ctx);
    delete v;
}

// Sends what is buffered; false when the session has gone.
void flush(Vty *v) {
    while (!v->out.empty()) {
        // MSG_NOSIGNAL turns a write to a closed connection into an error instead of a SIGPIPE
        // that would end the process.
        ssize_t n = send(v->fd, v->out.data(), v->out.size(), MSG_NOSIGNAL);
        if (n > 0) {
            v->out.erase(0, static_cast<size_t>(n));
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            // The peer takes no more for now; the rest stays in out, and on_write goes on when the
            // socket has room. The check keeps a second event from being added.
            if (!v->t_write) v->t_write = thread_add_write(v->srv->lc->master, on_write, v, v->fd);
            return;
        }
        // The connection is broken. Emptying out lets finish destroy the session at once; flush
        // itself never frees it, so callers can still use v.
        v->closing = true;
        v->out.clear();
        return;
    }
}

// Ends the session once its output is out (or at once when the peer is gone).
void finish(Vty *v) {
    // A closing session goes when nothing is left to send or no write event is waiting to send it.
    if (v->closing && (v->out.empty() || !v->t_write)) {
        destroy(v);
        return;
    }
    if (v->closing) {
        // Output is still on its way: on_write calls finish again after each part, and meanwhile
        // no further input is read.
        if (v->t_read) {
            thread_cancel(v->t_read);
            v->t_read = nullptr;
        }
        return;
    }
    // Pending input also keeps reading off, so newer bytes can't overtake older ones.
    if (output_full(v) || !v->pending.empty() || v->login_wait) {
        // Not read from until the peer takes its output (or the login delay passes).
        if (v->t_read) {
            thread_cancel(v->t_read);
            v->t_read = nullptr;
        }
        return;
    }
    if (!v->t_read) v->t_read = thread_add_read(v->srv->lc->master, on_read, v, v->fd);
}

// Restarts the idle time. It runs at the start of a session and whenever bytes arrive, so output
// alone does not keep a session open.
void arm_timer(Vty *v) {
    if (v->t_timer) thread_cancel(v->t_timer);
    v->t_timer = nullptr;
    if (v->srv->timeout)
        v->t_timer =
            thread_add_timer(v->srv->lc->master, on_timeout, v, static_cast<long>(v->srv->timeout));
}

// Used after a command or a cancelled line. It prints the prompt only; callers have emptied line
// by then.
void show_prompt(Vty *v) {
    if (!v->at_line_start) raw(v, "\r\n");
    raw(v, prompt(v));
}

// Redraws the line from the cursor after a change; `erased` characters were removed.
void redraw_tail(Vty *v, size_t erased) {
    // Deleting b from abc with the cursor at 1 leaves c as the tail: c is sent, a blank over the
    // old last character, then two backspaces, which bring the cursor back to 1.
    std::string s = v->line.substr(v->cur);
    s.append(erased, ' ');
    s.append(v->line.size() - v->cur + erased, '\b');
    raw(v, s);
}

// Goes back to the first character, writes the new text and blanks what the old line had beyond
// it. Replacing show run by exit sends 8 backspaces, exit, 4 blanks and 4 backspaces.
void replace_line(Vty *v, const std::string &nl) {
    std::string s(v->cur, '\b');
    s += nl;
    size_t old = v->line.size();
    if (old > nl.size()) {
        s.append(old - nl.size(), ' ');
        s.append(old - nl.size(), '\b');
    }
    raw(v, s);
    v->line = nl;
    v->cur = nl.size();
}

void insert(Vty *v, std::string_view text) {
    // Text that would make the line longer than kMaxInput is ignored as a whole.
    if (v->line.size() + text.size() > kMaxInput) return;
    v->line.insert(v->cur, text);
    raw(v, text);
    v->cur += text.size();
    // Inside the line the terminal has overwritten what followed, so the tail is drawn again.
    if (v->cur < v->line.size()) redraw_tail(v, 0);
}

void print_help(Vty *v, const std::vector<HelpItem> &items) {
    raw(v, "\r\n");
    if (items.empty()) {
        raw(v, "% There is no matched command.\r\n");
        return;
    }
    for (const HelpItem &it : items) {
        char buf[512];
        // A long help text is cut to the buffer, which would also lose the line end.
        snprintf(buf, sizeof buf, "  %-24s %s\r\n", it.text.c_str(), it.help.c_str());
        raw(v, buf);
    }
}

void redisplay(Vty *v) {
    raw(v, prompt(v));
    raw(v, v->line);
    // The whole line was printed, so the terminal's cursor now stands at its end.
    v->cur = v->line.size();
}

// Tells whether the last word is still being typed: sh asks which words begin that way, show
// followed by a blank asks what comes next.
bool partial_line(const std::string &l) {
    return !l.empty() && l.back() != ' ' && l.back() != '\t';
}

void do_help(Vty *v) {
    // The help is for the whole line and not the part before the cursor; redisplay leaves the
    // cursor at the end as well.
    v->cur = v->line.size();
    std::vector<HelpItem> items;
    context_help(v->ctx, v->line, partial_line(v->line), items);
    print_help(v, items);
    redisplay(v);
}

// Completes the last word as far as the matches agree, and lists them when nothing can be added.
// After a blank there is no word to complete, so the list comes at once.
void do_complete(Vty *v) {
    v->cur = v->line.size();
    bool partial = partial_line(v->line);
    std::vector<HelpItem> items;
    context_help(v->ctx, v->line, partial, items);
    if (partial) {
        size_t b = v->line.find_last_of(" \t");
        // The word begins after the last blank, or at 0 when there is none.
        b = b == std::string::npos ? 0 : b + 1;
        std::string typed = v->line.substr(b);
        std::vector<std::string> kws;
        // Set when something other than a keyword, whose text can't be typed for the user, would
        // also fit.
        bool others = false;
        for (const HelpItem &it : items) {
            if (it.keyword)
                kws.push_back(it.text);
            else
                others = true;
        }
        if (!kws.empty()) {
            std::string common = kws[0];
            for (const std::string &k : kws) {
                size_t i = 0;
                while (i < common.size() && i < k.size() && common[i] == k[i]) ++i;
                // Shrinks to what all keywords share: interface and internal leave inter.
                common.resize(i);
            }
            if (kws.size() == 1 && !others) {
                // A single match: after sh, the keyword show adds ow and a blank, ready for the
                // next word.
                insert(v, std::string_view(common).substr(typed.size()));
                insert(v, " ");
                return;
            }
            // With in typed and inter shared, ter is added without a blank, as the word is not
            // decided yet.
            if (common.size() > typed.size()) {
                insert(v, std::string_view(common).substr(typed.size()));
                return;
            }
        }
    }
    print_help(v, items);
    redisplay(v);
}

void history_add(Vty *v, const std::string &l) {
    // Blank lines are not kept, nor is a line equal to the one before it. Only the newest
    // kMaxHistory lines stay.
    if (l.find_first_not_of(" \t") == std::string::npos) return;
    if (v->hist.empty() || v->hist.back() != l) v->hist.push_back(l);
    if (v->hist.size() > kMaxHistory) v->hist.erase(v->hist.begin());
}

void history_move(Vty *v, int dir) {
    // dir is -1 for older and 1 for newer; at either end the line stays as it is.
    if (v->hist.empty()) return;
    if (dir < 0 && v->hist_pos > 0)
        --v->hist_pos;
    else if (dir > 0 && v->hist_pos < v->hist.size())
        ++v->hist_pos;
    else
        return;
    // Moving below the newest entry gives an empty line. A line that was being typed before the
    // move is not kept.
    replace_line(v, v->hist_pos < v->hist.size() ? v->hist[v->hist_pos] : std::string());
}

void log_refusal(Server *s, const char *what, const std::string &peer) {
    // Rate-limited: a peer that keeps trying cannot fill the log.
    uint64_t now = lyr_now_ms();
    // At most one message a second for the whole server, not per source. The refusals in between
    // are counted and reported with the next message.
    if (now - s->last_refusal_log < 1000 && s->last_refusal_log) {
        ++s->refusals_unlogged;
        return;
    }
    s->last_refusal_log = now;
    if (s->refusals_unlogged)
        zlog_warn(s->lc, "vty: %s from %s (%u more refusals not logged)", what, peer.c_str(),
                  s->refusals_unlogged);
    else
        zlog_warn(s->lc, "vty: %s from %s", what, peer.c_str());
    s->refusals_unlogged = 0;
}

// Counts a failed login of the source and returns how many it had within the window.
unsigned note_failed_login(Server *s, const std::string &peer) {
    uint64_t now = lyr_now_ms();
    auto it = s->fails.find(peer);
    if (it == s->fails.end()) {
        // The table is full: the source whose window began first is forgotten, together with its
        // count.
        if (s->fails.size() >= kMaxSources) {
            auto oldest = s->fails.begin();
            for (auto i = s->fails.begin(); i != s->fails.end(); ++i)
                if (i->second.first_ms < oldest->second.first_ms) oldest = i;
            s->fails.erase(oldest);
        }
        it = s->fails.emplace(peer, Server::Fails{}).first;
    }
    // A new entry, or one whose window has run out, starts again at 0 with the window beginning
    // now.
    if (!it->second.count || now - it->second.first_ms > kFailWindowMs) it->second = {0, now};
    return ++it->second.count;
}

bool source_blocked(Server *s, const std::string &peer) {
    auto it = s->fails.find(peer);
    if (it == s->fails.end()) return false;
    // Expired entries are removed when their source comes back; others stay until the table needs
    // the room.
    if (lyr_now_ms() - it->second.first_ms > kFailWindowMs) {
        s->fails.erase(it);
        return false;
    }
    return it->second.count >= kMaxFailsPerSource;
}

int on_login_delay(thread *t);

// Hashes the typed text with the settings held in the stored hash and compares the results. With
// no hash set, no password matches.
bool password_ok(const std::string &typed) {
    const char *hash = getenv("PON_VTY_PASSWORD_HASH");
    if (!hash || !*hash) return false;
    // On the heap because crypt_data is large for a thread's stack; crypt_r needs it zeroed before
    // first use.
    auto data = std::make_unique<crypt_data>();
    memset(data.get(), 0, sizeof(crypt_data));
    const char *h = crypt_r(typed.c_str(), hash, data.get());
    // crypt reports a failure as null or as a string that begins with an asterisk.
    if (!h || h[0] == '*') return false;
    size_t n = strlen(hash);
    if (strlen(h) != n) return false;
    unsigned char diff = 0;
    // Goes through all characters without stopping at the first difference, so the time taken does
    // not tell how much of the hash agreed.
    for (size_t i = 0; i < n; ++i) diff |= static_cast<unsigned char>(h[i] ^ hash[i]);
    return diff == 0;
}

bool in_interface_of(const cli_context *c, const void *ifp) {
    // Both the pointer and the node must fit, as index alone does not show which kind of node the
    // context is in.
    return c && c->index == ifp && (c->node == INTERFACE_MODE || c->node == INTERFACE_EPON_MODE);
}

// A session standing in the node of a deleted interface goes back to the configuration node;
// it is told once its command (if one runs) has ended.
void leave_gone_interface(Vty *v, const void *ifp, const char *name) {
    cli_context *c = v->ctx;
    if (!in_interface_of(c, ifp)) return;
    // The pointer is cleared together with the node, so no later command reaches the freed
    // interface through the context.
    c->index = nullptr;
    c->node = CONFIG_MODE;
    if (!v->login)
        v->notice += "% Interface " + std::string(name) +
                     " was deleted; back to the configuration node.\r\n";
}

// Ends the line: during login it is the password, otherwise a command. It may mark the session
// closing or start the login delay, and input then stops before the next byte.
void enter(Vty *v) {
    raw(v, "\r\n");
    std::string l;
    // The line is emptied before anything runs, so a redisplay during the command shows no old
    // text.
    l.swap(v->line);
    v->cur = 0;
    if (v->login) {
        if (password_ok(l)) {
            v->login = false;
            zlog_info(v->srv->lc, "vty: session from %s logged in", v->peer.c_str());
            show_prompt(v);
        } else {
            // Each failure from the same source waits longer before the answer.
            unsigned fails = note_failed_login(v->srv, v->peer);
            log_refusal(v->srv, ++v->tries >= kMaxLoginTries ? "failed login" : "wrong password",
                        v->peer);
            // 250 ms after the first failure, then 500, 1000 and 2000, and 4000 from the fifth on.
            long ms = 250L << (fails > 5 ? 4 : fails - 1);
            // Stops the handling of input until on_login_delay gives the answer; what is typed
            // meanwhile is kept in pending.
            v->login_wait = true;
            thread_add_timer_msec(v->srv->lc->master, on_login_delay, v, ms);
        }
        return;
    }
    history_add(v, l);
    // Has to follow history_add, so that the next step back shows the command just entered.
    v->hist_pos = v->hist.size();
    v->executing = true;
    // lyr_vty_interface_gone compares with this to tell the session whose own command deletes an
    // interface from others that are in the middle of one.
    t_executing = v;
    cli_execute(v->ctx, l.c_str());
    t_executing = nullptr;
    v->executing = false;
    // Checked again now that the command is over, since it may have put back a context that names
    // a deleted interface.
    for (const auto &g : v->gone) leave_gone_interface(v, g.first, g.second.c_str());
    v->gone.clear();
    if (!v->notice.empty()) {
        // The command may have ended in the middle of a line.
        if (!v->at_line_start) raw(v, "\r\n");
        raw(v, v->notice);
        v->notice.clear();
    }
    // Set during the command to end the session. No prompt follows; finish closes once the output
    // is out.
    if (v->priv.close) {
        v->closing = true;
        return;
    }
    show_prompt(v);
}

void control(Vty *v, unsigned char c) {
    switch (c) {
    case 1: // ^A
        // Moving the cursor back is done with backspaces, which do not erase on the terminal.
        raw(v, std::string(v->cur, '\b'));
        v->cur = 0;
        break;
    case 2: // ^B
        if (v->cur) {
            raw(v, "\b");
            --v->cur;
        }
        break;
    case 3: // ^C
        // Drops the line without running it or adding it to the history.
        raw(v, "^C");
        v->line.clear();
        v->cur = 0;
        show_prompt(v);
        break;
    case 4: // ^D
        if (v->cur < v->line.size()) {
            v->line.erase(v->cur, 1);
            redraw_tail(v, 1);
        }
        break;
    case 5: // ^E
        // The cursor moves right by printing the characters it passes over.
        raw(v, v->line.substr(v->cur));
        v->cur = v->line.size();
        break;
    case 6: // ^F
        if (v->cur < v->line.size()) {
            raw(v, v->line.substr(v->cur, 1));
            ++v->cur;
        }
        break;
    // Terminals send either 8 or 127 for the backspace key, so both delete the character before
    // the cursor.
    case 8:
    case 127:
        if (v->cur) {
            --v->cur;
            v->line.erase(v->cur, 1);
            raw(v, "\b");
            redraw_tail(v, 1);
        }
        break;
    case 9: do_complete(v); break;
    case 11: { // ^K
        size_t gone = v->line.size() - v->cur;
        v->line.resize(v->cur);
        // The removed characters are blanked on the terminal, and the cursor returns to where it
        // was.
        redraw_tail(v, gone);
        break;
    }
    case 12: // ^L
        raw(v, "\r\n");
        redisplay(v);
        break;
    case 14: history_move(v, 1); break;
    case 16: history_move(v, -1); break;
    case 21: replace_line(v, ""); break; // ^U
    case 23: {                           // ^W
        // Skips blanks before the cursor, then the word in front of them: show vlan 10 with the
        // cursor at the end loses the 10 and keeps the blank before it.
        size_t b = v->cur;
        while (b && v->line[b - 1] == ' ') --b;
        while (b && v->line[b - 1] != ' ') --b;
        size_t gone = v->cur - b;
        raw(v, std::string(gone, '\b'));
        v->line.erase(b, gone);
        v->cur = b;
        redraw_tail(v, gone);
        break;
    }
    case 26: // ^Z
        raw(v, "^Z");
        v->line.clear();
        v->cur = 0;
        // Leaves any configuration node at once. The index belongs to the node that is left, so it
        // is cleared too.
        if (v->ctx->node != EXEC_MODE) {
            v->ctx->node = EXEC_MODE;
            v->ctx->index = nullptr;
        }
        show_prompt(v);
        break;
    default: break;
    }
}

void key(Vty *v, unsigned char c) {
    // Telnet clients send a return as CR LF or CR NUL; the second byte is swallowed, or LF would
    // enter an empty line.
    if (v->after_cr) {
        v->after_cr = false;
        if (c == '\n' || c == 0) return;
    }
    if (v->esc == 1) {
        // ESC O is accepted beside ESC [, as terminals in application mode send the arrow keys
        // that way. Any other byte after ESC is dropped with it.
        v->esc = (c == '[' || c == 'O') ? 2 : 0;
        return;
    }
    if (v->esc == 2) {
        // A byte from 0x40 to 0x7e ends the sequence; parameters before it are skipped, so unknown
        // keys leave no stray characters in the line.
        if (c >= 0x40 && c <= 0x7e) {
            v->esc = 0;
            // The arrows would bring up the history or move a cursor that is not shown while a
            // password is typed.
            if (v->login) return;
            if (c == 'A')
                history_move(v, -1);
            else if (c == 'B')
                history_move(v, 1);
            else if (c == 'C')
                control(v, 6);
            else if (c == 'D')
                control(v, 2);
        }
        return;
    }
    if (c == '\r' || c == '\n') {
        v->after_cr = c == '\r';
        enter(v);
        return;
    }
    if (c == 27) {
        v->esc = 1;
        return;
    }
    if (v->login) {
        // The password is not echoed.
        if ((c == 8 || c == 127) && !v->line.empty())
            v->line.pop_back();
        else if (c >= 0x20 && c < 0x7f && v->line.size() < kMaxInput)
            v->line.push_back(static_cast<char>(c));
        // Everything else is ignored here, so neither help nor completion nor the editing keys
        // work before the login.
        return;
    }
    if (c == '?') {
        do_help(v);
        return;
    }
    if (c >= 0x20 && c < 0x7f) {
        // insert takes a view, so the byte needs an address that lives through the call.
        char ch = static_cast<char>(c);
        insert(v, std::string_view(&ch, 1));
        return;
    }
    control(v, c);
}

// The conditions under which no further byte is handled. pump and input share them, so both stop
// at the same point.
bool input_stops(const Vty *v) {
    return v->closing || v->login_wait || output_full(v);
}

void telnet_reply(Vty *v, unsigned char cmd, unsigned char opt) {
    unsigned char r[3] = {T_IAC, cmd, opt};
    raw(v, std::string_view(reinterpret_cast<char *>(r), 3));
}

// Handles input until it is done or must wait; returns the bytes used.
size_t input(Vty *v, const unsigned char *b, size_t n) {
    size_t i = 0;
    // Checked before each byte, because any of them can run a command, fill the output or end the
    // session.
    for (; i < n && !input_stops(v); ++i) {
        unsigned char c = b[i];
        // 0 is plain data, 1 follows IAC, 2 waits for the option byte, 3 is inside a
        // subnegotiation and 4 follows an IAC there. The state is kept in the session, so a
        // sequence may be split between two reads.
        switch (v->tstate) {
        case 0:
            if (c == T_IAC)
                v->tstate = 1;
            else
                key(v, c);
            break;
        case 1:
            if (c >= T_WILL && c <= T_DONT) {
                v->tcmd = c;
                v->tstate = 2;
            } else if (c == T_SB) {
                v->tstate = 3;
            } else {
                // Two-byte commands carry no data, so the next byte is ordinary input again.
                v->tstate = 0; // IAC IAC (not text here), NOP, GA and the like
            }
            break;
        case 2:
            // Answer only what we did not ask for, so negotiation can never loop.
            if (v->tcmd == T_DO && c != O_ECHO && c != O_SGA)
                telnet_reply(v, T_WONT, c);
            else if (v->tcmd == T_WILL && c != O_NAWS && c != O_SGA)
                telnet_reply(v, T_DONT, c);
            // One option byte follows each of the four commands, answered or not.
            v->tstate = 0;
            break;
        case 3: // subnegotiation: discarded up to IAC SE, however long; none of it is typed input
            if (c == T_IAC) v->tstate = 4;
            break;
        // Only SE ends the subnegotiation; an IAC followed by anything else belongs to its
        // content.
        case 4: v->tstate = (c == T_SE) ? 0 : 3; break;
        }
    }
    return i;
}

// Input is kept while the session waits (its output, a login delay) and handled afterwards.
void feed(Vty *v, const unsigned char *b, size_t n) {
    // Relies on pending being empty: finish does not read from a session that still has input
    // waiting.
    size_t used = input(v, b, n);
    if (used < n && !v->closing)
        v->pending.append(reinterpret_cast<const char *>(b + used), n - used);
}

void drain_pending(Vty *v) {
    while (!v->pending.empty() && !input_stops(v)) {
        std::string p;
        // Taken out first, so that what input leaves can be stored as the new pending without
        // copying over itself.
        p.swap(v->pending);
        size_t used = input(v, reinterpret_cast<const unsigned char *>(p.data()), p.size());
        if (used < p.size() && !v->closing) v->pending.assign(p, used, std::string::npos);
    }
}

// Sends output and handles kept input as far as the peer takes the output.
void pump(Vty *v) {
    // Output goes first, since sending it may bring the buffer below kPauseOutput and let kept
    // input run again.
    flush(v);
    // Ends when all input is handled, or when the peer takes no more, a login delay begins or the
    // session closes.
    while (!v->pending.empty() && !input_stops(v)) {
        drain_pending(v);
        flush(v);
    }
}

int on_login_delay(thread *t) {
    auto *v = static_cast<Vty *>(THREAD_ARG(t));
    v->login_wait = false;
    // tries was already raised when the password was entered, so the third failure ends the
    // connection here.
    if (v->tries >= kMaxLoginTries) {
        raw(v, "% Bad passwords, too many failures!\r\n");
        v->closing = true;
    } else {
        raw(v, "% Bad password.\r\nPassword: ");
    }
    // Input typed during the delay is handled now, as the answer to the new password prompt.
    pump(v);
    finish(v);
    return 0;
}

int on_timeout(thread *t) {
    auto *v = static_cast<Vty *>(THREAD_ARG(t));
    // This event has fired, so the pointer must not be left for arm_timer to cancel.
    v->t_timer = nullptr;
    raw(v, "\r\n% Connection timed out.\r\n");
    v->closing = true;
    flush(v);
    finish(v);
    return 0;
}

int on_write(thread *t) {
    auto *v = static_cast<Vty *>(THREAD_ARG(t));
    // Cleared before pump, since flush adds a new write event only when none is noted.
    v->t_write = nullptr;
    pump(v);
    finish(v);
    return 0;
}

int on_read(thread *t) {
    auto *v = static_cast<Vty *>(THREAD_ARG(t));
    v->t_read = nullptr;
    unsigned char buf[4096];
    ssize_t n;
    do n = recv(v->fd, buf, sizeof buf, 0);
    while (n < 0 && errno == EINTR);
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
        // Nothing to read after all; finish arms the read event again.
        finish(v);
        return 0;
    }
    // The peer closed or the connection failed, so output still waiting has no receiver and is
    // discarded.
    if (n <= 0) {
        v->closing = true;
        v->out.clear();
        destroy(v);
        return 0;
    }
    arm_timer(v);
    feed(v, buf, static_cast<size_t>(n));
    pump(v);
    finish(v);
    return 0;
}

bool is_loopback(const sockaddr_storage &ss) {
    if (ss.ss_family == AF_INET) {
        auto *a = reinterpret_cast<const sockaddr_in *>(&ss);
        return (ntohl(a->sin_addr.s_addr) >> 24) == 127;
    }
    if (ss.ss_family == AF_INET6) {
        auto *a = reinterpret_cast<const sockaddr_in6 *>(&ss);
        if (IN6_IS_ADDR_LOOPBACK(&a->sin6_addr)) return true;
        // An IPv6 socket reports an IPv4 peer as ::ffff:a.b.c.d, with the IPv4 address in bytes 12
        // to 15.
        if (IN6_IS_ADDR_V4MAPPED(&a->sin6_addr)) return a->sin6_addr.s6_addr[12] == 127;
    }
    return false;
}

std::string addr_text(const sockaddr_storage &ss) {
    char buf[INET6_ADDRSTRLEN] = "?";
    if (ss.ss_family == AF_INET)
        inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in *>(&ss)->sin_addr, buf, sizeof buf);
    else if (ss.ss_family == AF_INET6)
        inet_ntop(AF_INET6, &reinterpret_cast<const sockaddr_in6 *>(&ss)->sin6_addr, buf,
                  sizeof buf);
    return buf;
}

// Takes over fd: it is closed here on failure and by destroy later. A loopback peer gets a prompt
// straight away, others the password prompt or a refusal.
void start_session(Server *s, int fd, const sockaddr_storage &peer) {
    auto *v = new (std::nothrow) Vty;
    if (!v) {
        lyr_close(fd);
        return;
    }
    v->ctx = static_cast<cli_context *>(calloc(1, sizeof(cli_context)));
    if (!v->ctx) {
        delete v;
        lyr_close(fd);
        return;
    }
    v->srv = s;
    v->fd = fd;
    v->peer = addr_text(peer);
    context_init(v->ctx, s->lc, CLI_ORIGIN_VTY, CLI_PRIVILEGE_MAX);
    v->ctx->out_func = vty_out;
    // vty_out gets the session back through out_val, so the context must not outlive it; destroy
    // frees both.
    v->ctx->out_val = v;
    v->ctx->priv = &v->priv;
    v->priv.session = v;
    s->sessions.insert(v);
    lyr_loop_frontend(s->lc->master, v, 1);

    // Offers to echo and to suppress go-ahead, which puts clients in character mode, and asks them
    // not to edit lines themselves.
    const unsigned char neg[] = {T_IAC, T_WILL, O_ECHO, T_IAC,     T_WILL,
                                 O_SGA, T_IAC,  T_DONT, O_LINEMODE};
    raw(v, std::string_view(reinterpret_cast<const char *>(neg), sizeof neg));
    if (!is_loopback(peer)) {
        const char *hash = getenv("PON_VTY_PASSWORD_HASH");
        bool blocked = source_blocked(s, v->peer);
        if (!hash || !*hash || blocked) {
            log_refusal(s,
                        blocked ? "session refused (too many failed logins)"
                                : "session refused (no password is set for remote sessions)",
                        v->peer);
            raw(v, blocked ? "\r\n% Too many failed logins; try again later.\r\n"
                           : "\r\n% Access denied.\r\n");
            // Marked closing before the flush: finish then destroys the session at once if the
            // text went out, and otherwise leaves the rest to on_write.
            v->closing = true;
            flush(v);
            finish(v);
            return;
        }
        v->login = true;
        raw(v, "\r\nUser Access Verification\r\n\r\nPassword: ");
    } else {
        raw(v, "\r\n");
        show_prompt(v);
    }
    arm_timer(v);
    flush(v);
    // Also arms the first read event.
    finish(v);
}

int on_accept(thread *t);

int on_accept_again(thread *t) {
    auto *s = static_cast<Server *>(THREAD_ARG(t));
    s->t_backoff = nullptr;
    // The connection that could not be taken is still queued, so the listener is ready at once and
    // on_accept tries it again.
    s->t_accept = thread_add_read(s->lc->master, on_accept, s, s->fd);
    return 0;
}

int on_accept(thread *t) {
    auto *s = static_cast<Server *>(THREAD_ARG(t));
    s->t_accept = nullptr;
    // Takes all waiting connections until accept would block. This needs the listener to be
    // non-blocking, as open_listener makes it.
    for (;;) {
        sockaddr_storage peer{};
        socklen_t len = sizeof peer;
        int fd =
            accept4(s->fd, reinterpret_cast<sockaddr *>(&peer), &len, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0) {
            int e = errno;
            // These concern one connection or a signal, not the listener, so the next connection
            // is tried.
            if (e == EINTR || e == ECONNABORTED || e == EPROTO) continue;
            if (e == EAGAIN || e == EWOULDBLOCK) break;
            // Out of descriptors or memory: the connection stays queued, and the listener waits
            // instead of being woken for it again at once.
            if (s->accept_failures++ == 0)
                zlog_err(s->lc, "vty: accept failed: %s; new sessions wait", strerror(e));
            s->t_backoff =
                thread_add_timer_msec(s->lc->master, on_accept_again, s, kAcceptBackoffMs);
            return 0;
        }
        if (s->accept_failures) {
            zlog_info(s->lc, "vty: accepting sessions again (%u attempts failed)",
                      s->accept_failures);
            s->accept_failures = 0;
        }
        if (s->sessions.size() >= s->max_sessions) {
            static const char kFull[] = "\r\n% Too many sessions; try again later.\r\n";
            // Sent without waiting and without checking the result: the peer gets the message if
            // the socket takes it, and the listener is not held up.
            ssize_t w = send(fd, kFull, sizeof kFull - 1, MSG_NOSIGNAL | MSG_DONTWAIT);
            (void)w;
            lyr_close(fd);
            log_refusal(s, "session refused (too many sessions)", addr_text(peer));
            continue;
        }
        start_session(s, fd, peer);
    }
    // Reached only when no connection is left; the other way out of the loop arms the backoff
    // timer instead.
    s->t_accept = thread_add_read(s->lc->master, on_accept, s, s->fd);
    return 0;
}

int open_listener(Server *s, uint16_t port) {
    const char *addr = getenv("PON_VTY_ADDR");
    if (!addr || !*addr) addr = "127.0.0.1";
    sockaddr_storage ss{};
    socklen_t len;
    auto *a4 = reinterpret_cast<sockaddr_in *>(&ss);
    auto *a6 = reinterpret_cast<sockaddr_in6 *>(&ss);
    // Both pointers look at the same storage, and the form that parses sets family, port and
    // length. inet_pton takes numeric addresses only, so a host name is refused.
    if (inet_pton(AF_INET, addr, &a4->sin_addr) == 1) {
        a4->sin_family = AF_INET;
        a4->sin_port = htons(port);
        len = sizeof *a4;
    } else if (inet_pton(AF_INET6, addr, &a6->sin6_addr) == 1) {
        a6->sin6_family = AF_INET6;
        a6->sin6_port = htons(port);
        len = sizeof *a6;
    } else {
        zlog_err(s->lc, "vty: PON_VTY_ADDR \"%s\" is no IPv4 or IPv6 address", addr);
        return -1;
    }
    int fd = socket(ss.ss_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        zlog_err(s->lc, "vty: socket: %s", strerror(errno));
        return -1;
    }
    int one = 1;
    // Lets a restarted process bind the port while connections of the last run are still in
    // TIME_WAIT.
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    if (bind(fd, reinterpret_cast<sockaddr *>(&ss), len) != 0 || listen(fd, 16) != 0) {
        zlog_err(s->lc, "vty: can't listen on %s port %u: %s", addr, port, strerror(errno));
        lyr_close(fd);
        return -1;
    }
    len = sizeof ss;
    // With port 0 the kernel picks a free one; reading it back gives host_vty_port the real
    // number.
    getsockname(fd, reinterpret_cast<sockaddr *>(&ss), &len);
    s->port = ntohs(ss.ss_family == AF_INET ? a4->sin_port : a6->sin6_port);
    s->fd = fd;
    s->t_accept = thread_add_read(s->lc->master, on_accept, s, fd);
    zlog_info(s->lc, "vty: listening on %s port %u", addr, s->port);
    return 0;
}

} // namespace

extern "C" {

int host_vty_init(struct lyr_ctx *lc) {
    if (!lc) return -1;
    // A further call does nothing once the command tree exists.
    if (lc->ctree) return 0;
    lc->ctree = tree_new(lc);
    if (!lc->ctree) return -1;
    auto *s = new (std::nothrow) Server;
    if (!s) return -1;
    s->lc = lc;
    const char *max = getenv("PON_VTY_SESSIONS");
    if (max && *max) {
        char *end = nullptr;
        unsigned long n = strtoul(max, &end, 10);
        // strtoul would take a leading sign or blank, so the first character must be a digit. A
        // bad value is logged and the default stays.
        if (*end || n < 1 || n > 1024 || !isdigit(static_cast<unsigned char>(*max)))
            zlog_err(lc, "vty: PON_VTY_SESSIONS \"%s\" is no number from 1 to 1024; %u sessions",
                     max, kDefaultSessions);
        else
            s->max_sessions = static_cast<unsigned>(n);
    }
    lc->vty_master = s;
    return 0;
}

// Reads the configuration before it opens the listener, so no session is served until that is
// done. Called again, it reads the file again and keeps the open listener.
int host_config_start(struct lyr_ctx *lc, const char *config_file, uint16_t vty_port) {
    Server *s = server_of(lc);
    if (!s || !lc->master) {
        zlog_err(lc, "vty: host_config_start before host_vty_init or without an event loop");
        return -1;
    }
    config_read(lc, config_file);
    if (s->fd >= 0) return 0;
    return open_listener(s, vty_port);
}

uint16_t host_vty_port(struct lyr_ctx *lc) {
    Server *s = server_of(lc);
    // 0 until the listener is open.
    return s ? s->port : 0;
}

// Sessions go first, as destroy still uses the server and its loop; the listener's events are then
// cancelled before its descriptor is closed.
void host_vty_free(struct lyr_ctx *lc) {
    Server *s = server_of(lc);
    if (s) {
        while (!s->sessions.empty()) destroy(*s->sessions.begin());
        if (s->t_accept) thread_cancel(s->t_accept);
        if (s->t_backoff) thread_cancel(s->t_backoff);
        if (s->fd >= 0) lyr_close(s->fd);
        delete s;
        lc->vty_master = nullptr;
    }
    tree_free(lc);
}

void host_vty_set_timeout(struct lyr_ctx *lc, unsigned seconds) {
    // Applies to a running session only from its next input, when arm_timer reads the value again;
    // the timer already set keeps the old time.
    if (Server *s = server_of(lc)) s->timeout = seconds;
}

} // extern "C"

// Moves every session out of the node of an interface about to be freed. if_delete calls it while
// the name is still valid.
void lyr_vty_interface_gone(struct lyr_ctx *lc, const void *ifp, const char *name) {
    Server *s = server_of(lc);
    if (!s) return;
    // flush marks a broken session as closing but does not destroy it, so the set does not change
    // during the walk.
    for (Vty *v : s->sessions) {
        cli_context *c = v->ctx;
        if (v->executing && v != t_executing) {
            // Its command waits meanwhile: told after that command's output.
            leave_gone_interface(v, ifp, name);
            // Recorded even when the context does not name the interface now, because the command
            // may restore an older one. The name is copied, as the interface will be gone by then.
            v->gone.emplace_back(ifp, name);
            continue;
        }
        if (!in_interface_of(c, ifp)) continue;
        c->index = nullptr;
        c->node = CONFIG_MODE;
        // Its context is corrected like the others, but nothing is printed into the password
        // prompt.
        if (v->login) continue;
        raw(v, "\r\n% Interface ");
        raw(v, name);
        raw(v, " was deleted; back to the configuration node.\r\n");
        // The message broke into the line being typed, so the prompt and the text so far are shown
        // again.
        redisplay(v);
        flush(v);
    }
}
