// The line protocol of the control socket: one command a line, one reply line.
#include <stdlib.h>
#include <string.h>

#include <sstream>

#include "sim/boardsim/boardsim.h"
#include "sim/boardsim/classifierView.h"

namespace boardsim {

namespace {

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

bool parse_mac(const std::string &s, Mac &m) {
    unsigned v[6];
    if (sscanf(s.c_str(), "%x:%x:%x:%x:%x:%x", &v[0], &v[1], &v[2], &v[3], &v[4], &v[5]) != 6)
        return false;
    for (int i = 0; i < 6; i++) m[i] = uint8_t(v[i]);
    return true;
}

long num(const std::string &s, bool &ok) {
    char *end;
    long v = strtol(s.c_str(), &end, 0);
    ok = ok && !s.empty() && !*end;
    return v;
}

} // namespace

std::string Board::control(const std::string &line) {
    std::istringstream in(line);
    std::vector<std::string> w;
    for (std::string t; in >> t;) w.push_back(t);
    if (w.empty()) return "err empty";
    const std::string &c = w[0];
    bool ok = true;
    auto chip = [&](size_t i) {
        long v = i < w.size() ? num(w[i], ok) : -1;
        ok = ok && (v == 0 || v == 1);
        return int(v & 1);
    };
    if (c == "help")
        return "ok reset off id hello flags spoofhost event policy loader attach detach gasp "
               "packet inject state sends frames requests blacklist cls";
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
        if (!ok || (w[3] != "-" && !parse_hex(w[3], p))) return "err arguments";
        emit_event(ch, uint32_t(id), p, !(w.size() > 4 && w[4] == "unseq"));
        return "ok";
    }
    if (c == "policy" && w.size() >= 3) {
        int ch = chip(1);
        if (!ok) return "err chip";
        if (w[2] == "clear") {
            clear_policies(ch);
            return "ok";
        }
        uint32_t op = w[2] == "any" ? kAnyOpcode : uint32_t(num(w[2], ok));
        AnswerPolicy p;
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
    if ((c == "attach" && w.size() >= 5) || ((c == "detach" || c == "gasp") && w.size() == 4)) {
        int ch = chip(1);
        uint16_t pon = uint16_t(num(w[2], ok)), llid = uint16_t(num(w[3], ok));
        if (!ok) return "err arguments";
        if (c == "attach") {
            Mac m;
            if (!parse_mac(w[4], m)) return "err mac";
            attach_onu(ch, pon, llid, m, w.size() > 5 ? uint16_t(num(w[5], ok)) : 500);
        } else if (c == "detach") {
            detach_onu(ch, pon, llid);
        } else {
            dying_gasp(ch, pon, llid);
        }
        return "ok";
    }
    if (c == "packet" && w.size() == 5) {
        int ch = chip(1);
        Bytes d;
        uint16_t pon = uint16_t(num(w[2], ok)), llid = uint16_t(num(w[3], ok));
        if (!ok || !parse_hex(w[4], d)) return "err arguments";
        send_packet(ch, pon, llid, d);
        return "ok";
    }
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
            snprintf(b, sizeof(b), "ok %s registered %d boots %d image %zu enabled %d onus %zu",
                     state_name(x.state), x.registered, x.boots, x.last_image.size(), x.sys_enabled,
                     x.onus.size());
            return std::string(b);
        });
    }
    if (c == "sends" && w.size() == 3) {
        int ch = chip(1);
        uint32_t id = uint32_t(num(w[2], ok));
        if (!ok) return "err arguments";
        return with_chip(ch, [id](const Chip &x) {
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
        if (!ok || pon >= 4) return "err arguments";
        return with_chip(ch, [pon](const Chip &x) {
            std::string r = "ok writes " + std::to_string(x.blacklist_writes);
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
        return with_chip(ch, [](const Chip &x) { return "ok " + classifier_rules(x); });
    }
    if (c == "frames") {
        long type = w.size() > 1 ? num(w[1], ok) : -1;
        if (!ok) return "err arguments";
        auto v = frames([type](const FrameRecord &r) { return type < 0 || r.type == type; });
        return "ok " + std::to_string(v.size());
    }
    return "err unknown command";
}

} // namespace boardsim
