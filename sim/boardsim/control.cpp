// The line protocol of the control socket: one command a line, one reply line.
#include <ctype.h>
#include <stdlib.h>
#include <string.h>

#include <sstream>

#include "sim/boardsim/boardsim.h"
#include "sim/boardsim/classifierView.h"

namespace boardsim {

namespace {

// Two digits make one byte, so "0aff" gives 0x0a, 0xff. An empty string succeeds with no bytes and
// an odd length fails. After a failure out may hold the bytes parsed so far, so callers must not
// use it.
bool parse_hex(const std::string &s, Bytes &out) {
    out.clear();
    if (s.size() % 2) return false;
    for (size_t i = 0; i < s.size(); i += 2) {
        char *end;
        std::string b = s.substr(i, 2);
        long v = strtol(b.c_str(), &end, 16);
        if (*end) return false;
        out.push_back(uint8_t(v));
    }
    return true;
}

// All six fields must convert before m is written, so a failed parse leaves m as it was. Each
// field keeps its low 8 bits.
bool parse_mac(const std::string &s, Mac &m) {
    unsigned v[6];
    if (sscanf(s.c_str(), "%x:%x:%x:%x:%x:%x", &v[0], &v[1], &v[2], &v[3], &v[4], &v[5]) != 6)
        return false;
    for (int i = 0; i < 6; i++) m[i] = uint8_t(v[i]);
    return true;
}

} // namespace

// Splits the line into words and runs the first branch whose verb and word count both fit. A known
// verb with the wrong number of words therefore usually falls through to "err unknown command";
// the per-ONU verbs answer "err arguments" once they have four words and a known ONU.
std::string Board::control(const std::string &line) {
    // Whoever asks may read the files next: they hold every frame seen so far.
    flush_observation();
    std::istringstream in(line);
    std::vector<std::string> w;
    for (std::string t; in >> t;) w.push_back(t);
    if (w.empty()) return "err empty";
    const std::string &c = w[0];
    // One flag gathers the result of the number parsing in a branch, so several words can be read
    // in a row and checked once before anything is changed.
    bool ok = true;
    // A missing word becomes -1 and fails like any value other than 0 or 1. The result is masked
    // to 0 or 1 even then, so callers must look at ok before acting on it. An earlier failure in
    // ok is kept.
    auto chip = [&](size_t i) {
        long v = i < w.size() ? num(w[i], ok) : -1;
        ok = ok && (v == 0 || v == 1);
        return int(v & 1);
    };
    if (c == "help")
        return "ok reset off id hello flags spoofhost event policy loader attach detach gasp "
               "packet inject state sends frames requests blacklist cls onu knob onuevent onusend "
               "store macs alert sets alarms dba onuframes onustate onureset lao overlap fibrecut "
               "transceiver now";
    if (c == "reset" || c == "off") {
        int ch = chip(1);
        if (!ok) return "err chip";
        c == "reset" ? reset(ch) : power_off(ch);
        return "ok";
    }
    if (c == "id" && w.size() >= 4) {
        int ch = chip(1);
        long dev = num(w[2], ok);
        Mac m;
        if (!ok || !parse_mac(w[3], m)) return "err arguments";
        set_identity(ch, uint32_t(dev), m, w.size() > 4 ? uint32_t(num(w[4], ok)) : 0);
        return "ok";
    }
    if (c == "hello" && w.size() == 3) {
        int ch = chip(1);
        if (!ok || (w[2] != "pause" && w[2] != "resume")) return "err arguments";
        pause_hello(ch, w[2] == "pause");
        return "ok";
    }
    if (c == "flags" && w.size() == 3) {
        int ch = chip(1);
        // "auto" is passed on as -1 and skips number parsing, so it can't upset ok.
        int f = w[2] == "auto" ? -1 : int(num(w[2], ok));
        if (!ok) return "err arguments";
        set_flags(ch, f);
        return "ok";
    }
    if (c == "spoofhost" && w.size() == 3) {
        int ch = chip(1);
        if (!ok) return "err chip";
        spoof_host_mac(ch, w[2] == "on");
        return "ok";
    }
    if (c == "event" && w.size() >= 4) {
        int ch = chip(1);
        long id = num(w[2], ok);
        Bytes p;
        // "-" stands for an empty payload, because splitting on blanks can't yield an empty word.
        if (!ok || (w[3] != "-" && !parse_hex(w[3], p))) return "err arguments";
        // The last argument is true unless the fifth word is exactly "unseq".
        emit_event(ch, uint32_t(id), p, !(w.size() > 4 && w[4] == "unseq"));
        return "ok";
    }
    if (c == "policy" && w.size() >= 3) {
        int ch = chip(1);
        // The chip is checked here, ahead of the options, because "clear" returns before the
        // common check further down.
        if (!ok) return "err chip";
        if (w[2] == "clear") {
            clear_policies(ch);
            return "ok";
        }
        uint32_t op = w[2] == "any" ? kAnyOpcode : uint32_t(num(w[2], ok));
        AnswerPolicy p;
        // Options are collected in a local policy and installed only if all of them parse, so a
        // bad word leaves the chip's policies alone. "delay=50" splits into k "delay" and v "50".
        // A bare word such as "otherport" has no '=', so find gives npos and the whole word
        // becomes k with v empty. If a key is repeated, the later value wins.
        for (size_t i = 3; i < w.size(); i++) {
            auto eq = w[i].find('=');
            std::string k = w[i].substr(0, eq),
                        v = eq == std::string::npos ? "" : w[i].substr(eq + 1);
            if (k == "result")
                p.result = int(num(v, ok));
            else if (k == "delay")
                p.delay_ms = uint32_t(num(v, ok));
            else if (k == "drop")
                p.drop = int(num(v, ok));
            else if (k == "dup")
                p.duplicate = int(num(v, ok));
            else if (k == "trunc")
                p.truncate = int(num(v, ok));
            else if (k == "wrongdev")
                p.wrong_device = true;
            else if (k == "wrongid")
                p.wrong_request_id = true;
            else if (k == "otherport")
                p.other_port = true;
            else
                ok = false;
        }
        if (!ok) return "err arguments";
        set_policy(ch, op, p);
        return "ok";
    }
    // The options work as for "policy", but the knobs always start from the defaults: a line with
    // no options passes a default LoaderKnobs, and a knob set by an earlier command has to be
    // named again to be passed.
    if (c == "loader" && w.size() >= 2) {
        int ch = chip(1);
        LoaderKnobs k;
        for (size_t i = 2; i < w.size(); i++) {
            auto eq = w[i].find('=');
            std::string n = w[i].substr(0, eq),
                        v = eq == std::string::npos ? "" : w[i].substr(eq + 1);
            if (n == "dropack")
                k.drop_ack_block = int(num(v, ok));
            else if (n == "wrongack")
                k.wrong_ack_block = int(num(v, ok));
            else if (n == "dupacks")
                k.duplicate_acks = true;
            else if (n == "stopacks")
                k.stop_acking = true;
            else if (n == "errorafter")
                k.error_after_block = int(num(v, ok));
            else
                ok = false;
        }
        if (!ok) return "err arguments";
        set_loader_knobs(ch, k);
        return "ok";
    }
    // The three verbs share the chip, PON and LLID words. Only attach takes more, so detach and
    // gasp require exactly four words.
    if ((c == "attach" && w.size() >= 5) || ((c == "detach" || c == "gasp") && w.size() == 4)) {
        int ch = chip(1);
        uint16_t pon = uint16_t(num(w[2], ok)), llid = uint16_t(num(w[3], ok));
        if (!ok) return "err arguments";
        if (c == "attach") {
            OnuIdentity id;
            if (!parse_mac(w[4], id.mac)) return "err mac";
            size_t from = 5;
            // The round-trip value is optional and recognised by its leading digit. With "200" as
            // the sixth word, rtt becomes 200 and the identity options start at word 6; otherwise
            // they start at word 5 and rtt keeps its default.
            if (w.size() > 5 && !w[5].empty() && isdigit((unsigned char)w[5][0])) {
                id.rtt = uint16_t(num(w[5], ok));
                from = 6;
            }
            std::string bad;
            // A malformed rtt is reported here too. parse_identity is then skipped and bad is
            // still empty, so nothing follows "err identity ".
            if (!ok || !parse_identity(w, from, id, bad)) return "err identity " + bad;
            if (attach_described(ch, pon, llid, id) != 0) return "err full, taken or out of range";
        } else if (c == "detach") {
            detach_onu(ch, pon, llid);
        } else {
            dying_gasp(ch, pon, llid);
        }
        return "ok";
    }
    // Per-ONU commands: VERB CHIP PON LLID ...
    static const char *onu_verbs[] = {"onu",      "knob",   "onuevent", "onusend",   "store",
                                      "macs",     "alert",  "sets",     "onuframes", "onustate",
                                      "onureset", "alarms", "dba"};
    bool onu_verb = false;
    for (const char *v : onu_verbs) onu_verb = onu_verb || c == v;
    if (onu_verb && w.size() >= 4) {
        int ch = chip(1);
        uint16_t pon = uint16_t(num(w[2], ok)), llid = uint16_t(num(w[3], ok));
        if (!ok) return "err arguments";
        // The empty callback makes this a pure existence test. The branches below rely on it and
        // ignore what their own with_onu calls return.
        bool known = with_onu(ch, pon, llid, [](const Onu &) {});
        if (!known) return "err no such onu";
        std::string bad;
        if (c == "onu") {
            OnuIdentity id;
            // The current identity is copied first so that the options are applied on top of it
            // instead of on defaults. The callback sees a const Onu, so the change goes back
            // through set_onu_identity.
            with_onu(ch, pon, llid, [&](const Onu &o) { id = o.id; });
            if (!parse_identity(w, 4, id, bad)) return "err identity " + bad;
            set_onu_identity(ch, pon, llid, id);
            return "ok";
        }
        if (c == "knob") {
            // "clear" counts only as the sole option; with more words after it, the line goes to
            // parse_knob.
            if (w.size() == 5 && w[4] == "clear") {
                clear_onu_knobs(ch, pon, llid);
                return "ok";
            }
            OnuKnob k;
            if (!parse_knob(w, 4, k, bad)) return "err knob " + bad;
            add_onu_knob(ch, pon, llid, k);
            return "ok";
        }
        // The words after the LLID are object, instance, alarm, state and info, in that order. The
        // info must be 4 or 8 bytes, that is 8 or 16 hex digits.
        if (c == "onuevent" && w.size() >= 9) {
            Bytes info;
            uint16_t object = uint16_t(num(w[4], ok)), alarm = uint16_t(num(w[6], ok));
            uint32_t inst = uint32_t(num(w[5], ok));
            uint8_t state = uint8_t(num(w[7], ok));
            if (!ok || !parse_hex(w[8], info) || (info.size() != 4 && info.size() != 8))
                return "err arguments";
            onu_event(ch, pon, llid, object, inst, alarm, state, info,
                      w.size() > 9 && w[9] == "evtzero");
            return "ok";
        }
        if (c == "onusend" && w.size() == 5) {
            Bytes d;
            // For "auth" and "keepalive" the ONU builds the frame from its own state; any other
            // word is taken as the frame in hex.
            if (w[4] == "auth")
                with_onu(ch, pon, llid, [&](const Onu &o) { d = o.auth_answer(); });
            else if (w[4] == "keepalive")
                with_onu(ch, pon, llid, [&](const Onu &o) { d = o.keepalive(); });
            else if (!parse_hex(w[4], d))
                return "err hex";
            return onu_send(ch, pon, llid, d) ? "ok" : "err not registered";
        }
        if (c == "store" && w.size() == 9) {
            static const char *ns[] = {"ctc", "nscrtv", "maker", "maker2", "mactable"};
            VarKey k;
            // kOuiNone marks "no match yet". A name's position in ns is the namespace number
            // stored in the key, so the order of the table matters, and it needs at least kOuiNone
            // entries.
            k.ns = kOuiNone;
            for (uint8_t i = 0; i < kOuiNone; i++)
                if (w[4] == ns[i]) k.ns = i;
            k.branch = uint8_t(num(w[5], ok));
            k.leaf = uint16_t(num(w[6], ok));
            Bytes v;
            // The instance may be left empty with "-", but the value has no such form and must be
            // hex.
            if (!ok || k.ns == kOuiNone || (w[7] != "-" && !parse_hex(w[7], k.instance)) ||
                !parse_hex(w[8], v))
                return "err arguments";
            onu_store(ch, pon, llid, k, v);
            return "ok";
        }
        if (c == "macs" && w.size() == 5) {
            size_t n = size_t(num(w[4], ok));
            if (!ok) return "err arguments";
            onu_macs(ch, pon, llid, n);
            return "ok";
        }
        if (c == "onureset" && w.size() == 4) {
            reset_onu(ch, pon, llid);
            return "ok";
        }
        if (c == "alert" && w.size() == 5) {
            uint16_t type = uint16_t(num(w[4], ok));
            if (!ok) return "err arguments";
            onu_alert(ch, pon, llid, type);
            return "ok";
        }
        // The reply gives the number of records, then key=value for each. The parts of a value are
        // joined by commas, so {01 02} and {ff} come out as "0102,ff".
        if (c == "sets") {
            auto v = onu_sets(ch, pon, llid);
            std::string out = "ok " + std::to_string(v.size());
            for (auto &r : v) {
                out += " " + describe(r.key) + "=";
                for (size_t i = 0; i < r.value.size(); i++) {
                    if (i) out += ",";
                    for (uint8_t b : r.value[i]) {
                        char h[3];
                        snprintf(h, sizeof(h), "%02x", b);
                        out += h;
                    }
                }
            }
            return out;
        }
        if (c == "dba") { // the queue sets of the last DBA set, as it came (padding included)
            // If the ONU holds no queue sets, the reply is "ok " with nothing after it.
            std::string out = "ok ";
            with_onu(ch, pon, llid, [&](const Onu &o) {
                char h[3];
                for (uint8_t b : o.dba) {
                    snprintf(h, sizeof(h), "%02x", b);
                    out += h;
                }
            });
            return out;
        }
        if (c == "alarms") { // the bulk alarm entries: (object, instance, id)=state/raise/clear
            std::string out;
            with_onu(ch, pon, llid, [&](const Onu &o) {
                out = "ok " + std::to_string(o.bulk.size());
                for (auto &[key, b] : o.bulk) {
                    // The prefix takes 20 characters, and three numbers of up to 10 digits with
                    // two slashes take 32 more, so 64 bytes hold the longest entry and its
                    // terminator.
                    char e[64];
                    snprintf(e, sizeof(e), " %02x%02x/%02x%02x%02x%02x/%02x%02x=%u/%u/%u", key[0],
                             key[1], key[2], key[3], key[4], key[5], key[6], key[7], b.state,
                             b.raise, b.clear);
                    out += e;
                }
            });
            return out;
        }
        if (c == "onuframes") {
            // The direction is the sixth word, so asking for "from" means giving a start value
            // first, 0 if need be. Without it, the frames sent to the ONU are listed.
            uint64_t since = w.size() > 4 ? uint64_t(num(w[4], ok)) : 0;
            bool to_onu = !(w.size() > 5 && w[5] == "from");
            if (!ok) return "err arguments";
            auto v = onu_frames(ch, pon, llid, since, to_onu);
            std::string out = "ok " + std::to_string(v.size());
            for (auto &f : v)
                out += " | " + std::to_string(f.t_ms) + " tx " + std::to_string(f.tx) + " " +
                       f.summary;
            return out;
        }
        if (c == "onustate") {
            std::string out;
            with_onu(ch, pon, llid, [&](const Onu &o) {
                // FNV-1a of the reassembled image, for a test that knows the file.
                uint32_t sum = 2166136261u;
                // The byte is mixed in before the multiply, and the product is meant to wrap at 32
                // bits. An empty image leaves the start value, printed as 811c9dc5.
                for (uint8_t byte : o.image) sum = (sum ^ byte) * 16777619u;
                // Long software or file names are cut by snprintf, and then the fields after them,
                // sum included, can be missing from the reply.
                char b[320];
                snprintf(b, sizeof(b),
                         "ok registered %d version 0x%02x auth %d cause %d sw %s file %s "
                         "image %zu blocks %zu activated %d committed %d sets %zu sum %08x",
                         o.registered, o.version, o.auth_result, o.auth_cause, o.id.sw.c_str(),
                         o.file.c_str(), o.image.size(), o.blocks.size(), o.activated, o.committed,
                         o.sets.size(), sum);
                out = b;
            });
            return out;
        }
        // Reached when the ONU exists but the word count fits no form of the verb.
        return "err arguments";
    }
    // These act on a whole PON and need no existing ONU, so they stay outside the per-ONU block
    // and its lookup.
    if ((c == "lao" || c == "overlap" || c == "fibrecut") && w.size() >= 3) {
        int ch = chip(1);
        uint16_t pon = uint16_t(num(w[2], ok));
        if (!ok || pon > 3) return "err arguments";
        if (c == "fibrecut") {
            if (w.size() != 4 || (w[3] != "on" && w[3] != "off")) return "err arguments";
            fiber_cut(ch, pon, w[3] == "on");
            return "ok";
        }
        // Without a fourth word, 255 is passed as the LLID.
        uint16_t llid = w.size() > 3 ? uint16_t(num(w[3], ok)) : 255;
        if (!ok) return "err arguments";
        c == "lao" ? laser_always_on(ch, pon, llid) : overlap(ch, pon, llid);
        return "ok";
    }
    // Three forms are accepted: "absent", "default", or five comma-separated raw readings,
    // optionally followed by rxcoef= lists. "default" passes on an untouched PonTransceiver.
    if (c == "transceiver" && w.size() >= 4) {
        int ch = chip(1);
        uint16_t pon = uint16_t(num(w[2], ok));
        if (!ok || pon > 3) return "err arguments";
        PonTransceiver t;
        if (w[3] == "absent" && w.size() == 4) {
            t.absent = true;
        } else if (w[3] != "default") {
            // Reads exactly n comma-separated numbers and hands each to put with its index. The
            // index is checked before put runs, so a sixth item can't write past an array of five.
            // Too few items fail at the end: "1,2,3,4" stops with i at 4, not 5. put may clear ok
            // itself, which ends the loop.
            auto list = [&](const std::string &s, size_t n, auto put) {
                std::stringstream items(s);
                std::string v;
                size_t i = 0;
                for (; ok && std::getline(items, v, ','); i++) {
                    char *end;
                    double d = strtod(v.c_str(), &end);
                    ok = i < n && !v.empty() && !*end;
                    if (ok) put(i, d);
                }
                ok = ok && i == n;
            };
            list(w[3], 5, [&](size_t i, double d) {
                // A reading must be a whole number from 0 to 65535. 12.5 becomes 12 in the cast
                // and no longer compares equal, so it is refused.
                ok = d >= 0 && d <= 0xFFFF && d == double(uint16_t(d));
                t.raw[i] = uint16_t(d);
            });
            for (size_t i = 4; ok && i < w.size(); i++) {
                // rfind with position 0 can match only at the start of the word, which makes it a
                // prefix test. The 7 in the substr below is the length of that prefix.
                if (w[i].rfind("rxcoef=", 0) != 0) {
                    ok = false;
                    break;
                }
                list(w[i].substr(7), 5, [&](size_t j, double d) { t.rx_coef[j] = float(d); });
            }
            t.readings_set = true;
        } else if (w.size() != 4) {
            // This catches "default" followed by further words. "absent" with further words has
            // already failed above, since it doesn't parse as a list of numbers.
            ok = false;
        }
        if (!ok) return "err arguments";
        set_transceiver(ch, pon, t);
        return "ok";
    }
    if (c == "now") return "ok " + std::to_string(board_ms());
    if (c == "packet" && w.size() == 5) {
        int ch = chip(1);
        Bytes d;
        uint16_t pon = uint16_t(num(w[2], ok)), llid = uint16_t(num(w[3], ok));
        if (!ok || !parse_hex(w[4], d)) return "err arguments";
        send_packet(ch, pon, llid, d);
        return "ok";
    }
    // No chip, PON or LLID is given here; the bytes go to inject_raw as they are.
    if (c == "inject" && w.size() == 2) {
        Bytes d;
        if (!parse_hex(w[1], d)) return "err hex";
        inject_raw(d);
        return "ok";
    }
    if (c == "state" && w.size() == 2) {
        int ch = chip(1);
        if (!ok) return "err chip";
        return with_chip(ch, [](const Chip &x) {
            char b[200];
            snprintf(b, sizeof(b),
                     "ok %s registered %d boots %d image %zu enabled %d onus %zu events %zu",
                     state_name(x.state), x.registered, x.boots, x.last_image.size(), x.sys_enabled,
                     x.onus.size(), x.evq.size());
            // The explicit string copies the text out of b before the lambda returns; returning b
            // itself would hand back a pointer to a dead buffer.
            return std::string(b);
        });
    }
    if (c == "sends" && w.size() == 3) {
        int ch = chip(1);
        uint32_t id = uint32_t(num(w[2], ok));
        if (!ok) return "err arguments";
        return with_chip(ch, [id](const Chip &x) {
            // find is used because x is const and operator[] would insert. An id with no entry
            // reports 0 instead of an error; "requests" below does the same.
            auto it = x.sends.find(id);
            return "ok " + std::to_string(it == x.sends.end() ? 0 : it->second);
        });
    }
    if (c == "requests" && w.size() == 3) {
        int ch = chip(1);
        uint32_t op = uint32_t(num(w[2], ok));
        if (!ok) return "err arguments";
        return with_chip(ch, [op](const Chip &x) {
            auto it = x.requests.find(op);
            return "ok " + std::to_string(it == x.requests.end() ? 0 : it->second);
        });
    }
    if (c == "blacklist" && w.size() == 3) { // blacklist CHIP PON: writes and the list
        int ch = chip(1);
        uint32_t pon = uint32_t(num(w[2], ok));
        // The PON indexes the blacklist array in the callback, so it must be below 4 before
        // with_chip is called.
        if (!ok || pon >= 4) return "err arguments";
        return with_chip(ch, [pon](const Chip &x) {
            std::string r = "ok writes " + std::to_string(x.blacklist_writes);
            // Each entry takes 18 characters, a blank and 17 for the address, plus the terminator.
            char m[20];
            for (const Mac &a : x.blacklist[pon]) {
                snprintf(m, sizeof m, " %02x:%02x:%02x:%02x:%02x:%02x", a[0], a[1], a[2], a[3],
                         a[4], a[5]);
                r += m;
            }
            return r;
        });
    }
    if (c == "cls" && w.size() == 2) {
        int ch = chip(1);
        if (!ok) return "err chip";
        // A chip with no decodable rules gives "ok " and nothing more, not an error.
        return with_chip(ch, [](const Chip &x) { return "ok " + classifier_rules(x); });
    }
    if (c == "frames") {
        long type = w.size() > 1 ? num(w[1], ok) : -1;
        if (!ok) return "err arguments";
        // Any negative type matches every record, so a bare "frames" counts them all. Only the
        // number is returned, not the frames.
        auto v = frames([type](const FrameRecord &r) { return type < 0 || r.type == type; });
        return "ok " + std::to_string(v.size());
    }
    return "err unknown command";
}

} // namespace boardsim
