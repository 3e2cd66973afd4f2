// The emulated ONU's OAM responder. Everything it answers comes from its identity and its
// variable store, so whatever the OLT set can be read back.
#include "sim/boardsim/onu.h"

#include <ctype.h>
#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>

namespace boardsim {

namespace {

// These OUIs tell which dialect of extended OAM a frame speaks. oui_class turns the three bytes
// into a class, and that class becomes part of each VarKey, so the same branch and leaf under two
// OUIs are two separate variables.
const uint8_t kOuiCtcB[3] = {0x11, 0x11, 0x11};
const uint8_t kOuiNscrtvB[3] = {0x01, 0x74, 0x09};
const uint8_t kOuiMakerB[3] = {0x00, 0x0F, 0xE9};
const uint8_t kOuiMaker2B[3] = {0x00, 0x0F, 0xEA};
const uint8_t kOuiMacTableB[3] = {0x00, 0xE0, 0x0F};
const uint8_t kGroup[6] = {0x01, 0x80, 0xC2, 0x00, 0x00, 0x02};
const uint8_t kOnuOui[3] = {0x02, 0x42, 0x53};
constexpr size_t kLogDepth = 4096;
// A limit on distinct requests remembered, not on tries. respond tests it before it adds an entry,
// so the table reaches 513 and is then emptied whole by the next frame.
constexpr size_t kSeenDepth = 512;
constexpr size_t kDhcpServerValue = 27; // two zero bytes, state, lease, five addresses

// Reads big-endian, as do all fields of these frames: 0x12 0x34 gives 0x1234. There is no length
// check here, so each caller first makes sure that both bytes lie inside the frame.
uint16_t rd16(const uint8_t *p) {
    return uint16_t((p[0] << 8) | p[1]);
}
uint32_t rd32(const uint8_t *p) {
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3];
}
void add16(Bytes &b, uint16_t v) {
    b.push_back(uint8_t(v >> 8));
    b.push_back(uint8_t(v));
}
void add32(Bytes &b, uint32_t v) {
    add16(b, uint16_t(v >> 16));
    add16(b, uint16_t(v));
}
// Overwrites in place where add16 appends. It serves for lengths and counts that are known only
// once the rest of the frame is built, such as the two bytes at offset 23.
void wr16(uint8_t *p, uint16_t v) {
    p[0] = uint8_t(v >> 8);
    p[1] = uint8_t(v);
}

// A text in a field of n bytes: left-aligned and zero-padded, or right-aligned after zeros.
void add_text(Bytes &b, const std::string &s, size_t n, bool right) {
    // A text longer than its field keeps its first n bytes in both alignments. With n of 4, "ab"
    // becomes 'a' 'b' 0 0 on the left and 0 0 'a' 'b' on the right.
    size_t k = std::min(s.size(), n);
    if (right) b.insert(b.end(), n - k, 0);
    b.insert(b.end(), s.begin(), s.begin() + long(k));
    if (!right) b.insert(b.end(), n - k, 0);
}

// Variables whose get carries a selector (the alarm id, the WAN name, the SSID index) and whose
// sets are kept per selector, the first bytes of their value: how many, or 0.
size_t keyed(uint8_t ns, uint8_t branch, uint16_t leaf) {
    // get_answer and set_answer append this many value bytes to the key's instance, so two alarm
    // ids under one leaf are two store entries. Both must use the same count, or a get would not
    // find what a set stored.
    if (branch != 0xC7) return 0;
    if (ns == kOuiCtc && (leaf == 0x0081 || leaf == 0x0082)) return 2;
    if (ns == kOuiNscrtv && (leaf == 0x1001 || leaf == 0x1002)) return 32;
    if (ns == kOuiNscrtv && leaf == 0x100C) return 1;
    return 0;
}

// A container with one of these branches carries no variable. It names the object that the
// variables after it belong to, and is laid out as branch, two leaf bytes, width and then the
// instance value.
bool is_instance(uint8_t b) {
    return b == 0x36 || b == 0x37;
}

// Where the first variable container starts (after an instance container), or 0.
size_t first_var(const uint8_t *f, size_t n) {
    // Offset 22 follows 14 bytes of Ethernet header, subtype, two flag bytes, code, three OUI
    // bytes and opcode. With an instance container of width 4 at 22, its value fills 26 to 29 and
    // the first variable starts at 30.
    size_t c = 22;
    if (n > 22 && is_instance(f[22])) {
        if (n < 26) return 0;
        c = 26 + f[25];
    }
    // Branch and leaf need three bytes inside the frame. Offset 0 can stand for "none" because it
    // lies in the destination address, where no container can start.
    return c + 3 <= n ? c : 0;
}

// An empty string succeeds with no bytes and an odd number of digits fails. When a bad digit turns
// up midway, out still holds the pairs read before it, so callers must look at the result first.
bool hex(const std::string &s, Bytes &out) {
    out.clear();
    if (s.size() % 2) return false;
    for (size_t i = 0; i < s.size(); i += 2) {
        char b[3] = {s[i], s[i + 1], 0}, *end;
        long v = strtol(b, &end, 16);
        if (*end) return false;
        out.push_back(uint8_t(v));
    }
    return true;
}

// Empty pieces are kept: "a,,b" gives three pieces and an empty string gives one empty piece.
// Callers that want an empty list to mean no entries have to skip the empty pieces themselves.
std::vector<std::string> split(const std::string &s, char c) {
    std::vector<std::string> v;
    size_t a = 0;
    for (size_t b; (b = s.find(c, a)) != std::string::npos; a = b + 1)
        v.push_back(s.substr(a, b - a));
    v.push_back(s.substr(a));
    return v;
}

// Zero bytes are dropped, which removes the padding of a fixed field on either side. Spaces and
// unprintable bytes turn into underscores, so the result stays one word in a log line.
std::string printable(const uint8_t *p, size_t n) {
    std::string s;
    for (size_t i = 0; i < n; i++)
        if (p[i]) s += isprint(p[i]) && p[i] != ' ' ? char(p[i]) : '_';
    return s;
}

} // namespace

// Base 0 lets the prefix choose: "16", "0x10" and "020" all give 16. ok is only ever cleared,
// never set, so a caller starts it at true and can pass the same flag through several calls before
// testing it once.
long num(const std::string &s, bool &ok) {
    char *end;
    errno = 0;
    long v = strtol(s.c_str(), &end, 0);
    // A number past what a long holds would read as its largest value.
    ok = ok && !s.empty() && !*end && errno != ERANGE;
    return v;
}

OuiClass oui_class(const uint8_t *o) {
    if (memcmp(o, kOuiCtcB, 3) == 0) return kOuiCtc;
    if (memcmp(o, kOuiNscrtvB, 3) == 0) return kOuiNscrtv;
    if (memcmp(o, kOuiMakerB, 3) == 0) return kOuiMaker;
    if (memcmp(o, kOuiMaker2B, 3) == 0) return kOuiMaker2;
    if (memcmp(o, kOuiMacTableB, 3) == 0) return kOuiMacTable;
    return kOuiNone;
}

const uint8_t *oui_bytes(OuiClass c) {
    // Indexed by OuiClass, so the order here must be that of the enum, as it must for the name
    // tables in describe and oam_summary. kOuiNone has no bytes of its own and falls back to the
    // CTC ones.
    static const uint8_t *t[] = {kOuiCtcB, kOuiNscrtvB, kOuiMakerB, kOuiMaker2B, kOuiMacTableB};
    return c < kOuiNone ? t[c] : kOuiCtcB;
}

// Orders by OUI class, branch, leaf and then instance. set_answer also decides through this that
// two keys are equal, when neither is less than the other, so a new field in the key has to be
// compared here too.
bool VarKey::operator<(const VarKey &o) const {
    if (ns != o.ns) return ns < o.ns;
    if (branch != o.branch) return branch < o.branch;
    if (leaf != o.leaf) return leaf < o.leaf;
    return instance < o.instance;
}

// The instance follows in hex only when there is one: the VLAN setting of port 1 reads
// "ctc:C7/0021@01000001".
std::string describe(const VarKey &k) {
    static const char *ns[] = {"ctc", "nscrtv", "maker", "maker2", "mactable"};
    char b[64];
    snprintf(b, sizeof(b), "%s:%02X/%04X", k.ns < kOuiNone ? ns[k.ns] : "?", k.branch, k.leaf);
    std::string s = b;
    if (!k.instance.empty()) {
        s += "@";
        for (uint8_t x : k.instance) {
            snprintf(b, sizeof(b), "%02x", x);
            s += b;
        }
    }
    return s;
}

bool is_oampdu(const uint8_t *f, size_t n) {
    // The 18 bytes reach just to the code at offset 17, which callers read without a further
    // check. Anything past that, the OUI and opcode included, needs its own length test.
    return n >= 18 && f[12] == 0x88 && f[13] == 0x09 && f[14] == 0x03;
}

void mask_secrets(uint8_t *f, size_t n) {
    // Matches only the ONU's authentication answer as auth_answer builds it: the LOID lies at 26
    // to 49 and the password at 50 to 61. The bytes are zeroed in the caller's own buffer, so a
    // frame still to be sent must be copied first.
    if (is_oampdu(f, n) && n > 25 && f[17] == 0xFE && f[21] == 0x05 && f[22] == 0x02)
        for (size_t i = 50; i < 62 && i < n; i++) f[i] = 0;
}

std::string oam_summary(const uint8_t *f, size_t n) {
    if (!is_oampdu(f, n)) return "not oam";
    char b[96];
    std::string s;
    uint8_t code = f[17];
    if (code == 0x00) {
        s = "info";
        // Two information TLVs of 16 bytes after the 18-byte header end at offset 50, where the
        // extension TLV starts. Its length counts 7 fixed bytes and then 4 for each version pair,
        // so a length of 15 means two pairs.
        if (n >= 57 && f[50] == 0xFE) {
            snprintf(b, sizeof(b), " ext support %u ver 0x%02x pairs %d", f[55], f[56],
                     f[51] > 7 ? (f[51] - 7) / 4 : 0);
            s += b;
        } else {
            s += " keep-alive";
        }
        return s;
    }
    if (code == 0x01) {
        snprintf(b, sizeof(b), "event seq %u", n >= 20 ? rd16(f + 18) : 0);
        s = b;
        // The walk steps by each TLV's own length. A length below 2 ends it, since a zero length,
        // which event can be asked to append, would leave the offset where it is for ever.
        for (size_t o = 20; o + 16 <= n && f[o] == 0xFE && f[o + 1] >= 2; o += f[o + 1]) {
            snprintf(b, sizeof(b), " alarm 0x%04x state %u", rd16(f + o + 11), f[o + 15]);
            s += b;
        }
        return s;
    }
    if (code != 0xFE || n < 22) {
        snprintf(b, sizeof(b), "oam code 0x%02x len %zu", code, n);
        return b;
    }
    static const char *ns[] = {"ctc", "nscrtv", "maker", "maker2", "mactable", "oui?"};
    uint8_t op = f[21];
    s = ns[oui_class(f + 18)];
    switch (op) {
    case 0x01:
    case 0x02:
    case 0x03:
    case 0x04: {
        static const char *names[] = {"", "get", "get-rsp", "set", "set-rsp"};
        s += std::string(" ") + names[op];
        size_t p = 22;
        int shown = 0;
        // A zero branch marks the end of the containers, because short frames are padded with
        // zeros. Eight variables at most are shown, to keep a log line short.
        while (p + 3 <= n && f[p] != 0 && shown < 8) {
            if (is_instance(f[p])) {
                if (p + 4 > n) break;
                snprintf(b, sizeof(b), " inst %02X/%04X", f[p], rd16(f + p + 1));
                s += b;
                p += 4 + f[p + 3];
                continue;
            }
            snprintf(b, sizeof(b), " %02X/%04X", f[p], rd16(f + p + 1));
            s += b;
            shown++;
            p += 3;
            // A get names its variables by branch and leaf alone, so the next container follows at
            // once. The other three operations have a width or result byte here.
            if (op == 0x01) continue;
            if (p >= n) break;
            uint8_t w = f[p++];
            snprintf(b, sizeof(b), w >= 0x80 ? ":0x%02x" : ":w%u", w);
            s += b;
            // Bytes from 0x80 up are result codes and have no value behind them. Below that the
            // byte is a width, where 0 stands for 128 bytes because 128 itself would read as a
            // code.
            if (op == 0x04 && w >= 0x80) continue;
            if (w < 0x80) p += w ? w : 128;
        }
        return s;
    }
    case 0x05:
        snprintf(b, sizeof(b), " auth code %u", n > 22 ? f[22] : 0);
        s += b;
        // The LOID field ends at offset 49, hence the 50 bytes. Only the fact that there is a
        // password goes into the text, never its value.
        if (n >= 50 && f[22] == 0x02) s += " loid " + printable(f + 26, 24) + " password hidden";
        return s;
    case 0x06:
        if (n < 29) return s + " swdl short";
        snprintf(b, sizeof(b), " swdl type %u op %u", f[22], rd16(f + 27));
        s += b;
        if (n >= 31 && (rd16(f + 27) == 3 || rd16(f + 27) == 4 || rd16(f + 27) == 5)) {
            snprintf(b, sizeof(b), " %s %u", rd16(f + 27) == 5 ? "error" : "block", rd16(f + 29));
            s += b;
        } else if (n >= 30 && rd16(f + 27) >= 7) {
            snprintf(b, sizeof(b), " code %u", f[29]);
            s += b;
        }
        return s;
    case 0x09: snprintf(b, sizeof(b), " churning code %u", n > 22 ? f[22] : 0); return s + b;
    case 0x0A: snprintf(b, sizeof(b), " dba code %u", n > 22 ? f[22] : 0); return s + b;
    case 0xFF:
        snprintf(b, sizeof(b), " bulk sub %u count %u", n > 22 ? f[22] : 0,
                 n >= 25 ? rd16(f + 23) : 0);
        return s + b;
    default: snprintf(b, sizeof(b), " opcode 0x%02x len %zu", op, n); return s + b;
    }
}

// ---- identity and knobs from words ----------------------------------------------------------

bool parse_identity(const std::vector<std::string> &w, size_t from, OnuIdentity &id,
                    std::string &bad) {
    // Words are applied one by one, so a repeated key takes its last value, and when a word is
    // refused those before it have already changed id. A caller that needs all or nothing has to
    // parse into a copy.
    for (size_t i = from; i < w.size(); i++) {
        auto eq = w[i].find('=');
        std::string k = w[i].substr(0, eq), v = eq == std::string::npos ? "" : w[i].substr(eq + 1);
        bool ok = true;
        auto byte = [&]() { return uint8_t(num(v, ok)); };
        // The limits of 24 and 12 are the field sizes in auth_answer, where a longer text would be
        // cut without notice.
        if (k == "loid")
            ok = v.size() <= 24, id.loid = v;
        else if (k == "password")
            ok = v.size() <= 12, id.password = v;
        else if (k == "rtt")
            id.rtt = uint16_t(num(v, ok));
        else if (k == "versions") {
            // The list replaces the earlier one, and its entries are read as hex with or without a
            // prefix: "30,21" gives 0x30 and 0x21. Their order does not decide the negotiation,
            // which takes the highest common one.
            id.versions.clear();
            for (auto &x : split(v, ','))
                id.versions.push_back(uint8_t(strtol(x.c_str(), nullptr, 16)));
        } else if (k == "vendor")
            id.vendor = v;
        else if (k == "model")
            id.model = v;
        else if (k == "hw")
            id.hw = v;
        else if (k == "sw")
            id.sw = v;
        else if (k == "fw")
            id.fw = v;
        else if (k == "chipset") {
            // Exactly 16 hex digits are needed, and the copy happens only then, so a wrong length
            // leaves the old chipset in place and cannot run past the fixed array.
            Bytes b;
            ok = hex(v, b) && b.size() == 8;
            if (ok) std::copy(b.begin(), b.end(), id.chipset.begin());
        } else if (k == "cap1")
            ok = hex(v, id.cap1);
        else if (k == "cap2")
            ok = hex(v, id.cap2);
        else if (k == "cap3")
            ok = hex(v, id.cap3);
        else if (k == "fastleave") {
            // An empty value leaves the list empty rather than failing, because split returns one
            // empty piece that is skipped here.
            id.fastleave.clear();
            for (auto &x : split(v, ','))
                if (!x.empty()) id.fastleave.push_back(uint32_t(num(x, ok)));
        } else if (k == "optical") {
            auto p = split(v, ',');
            // All five readings must be given. The loop stops at the first one that is not a
            // number, with those before it already stored.
            ok = p.size() == 5;
            for (size_t j = 0; ok && j < 5; j++) id.optical[j] = uint16_t(num(p[j], ok));
        } else if (k == "type")
            id.onu_type = byte();
        else if (k == "llids")
            id.llids = byte();
        else if (k == "ge")
            id.ge = byte();
        else if (k == "fe")
            id.fe = byte();
        else if (k == "pots")
            id.pots = byte();
        else if (k == "catv")
            id.catv = byte();
        else if (k == "wlan")
            id.wlan = byte();
        else if (k == "noctc")
            id.no_ctc = v.empty() || v == "1";
        else if (k == "keepalive")
            id.keepalive_ms = uint32_t(num(v, ok));
        else
            ok = false;
        if (!ok) {
            // The word may hold a secret: name only its key.
            bad = k;
            return false;
        }
    }
    return true;
}

bool parse_knob(const std::vector<std::string> &w, size_t from, OnuKnob &k, std::string &bad) {
    for (size_t i = from; i < w.size(); i++) {
        auto eq = w[i].find('=');
        std::string n = w[i].substr(0, eq), v = eq == std::string::npos ? "" : w[i].substr(eq + 1);
        bool ok = true;
        if (n == "op") {
            // The first two kinds lie above 0xFF so that they cannot meet a real opcode, which is
            // one byte: respond gives 0x100 to information frames, and 0x101 matches every kind. A
            // word not in the table is read as an opcode number.
            static const std::pair<const char *, int> ops[] = {
                {"info", 0x100}, {"any", 0x101}, {"get", 0x01},   {"set", 0x03}, {"auth", 0x05},
                {"swdl", 0x06},  {"dba", 0x0A},  {"churn", 0x09}, {"bulk", 0xFF}};
            k.kind = -1;
            for (auto &o : ops)
                if (v == o.first) k.kind = o.second;
            if (k.kind < 0) k.kind = int(num(v, ok));
        } else if (n == "branch")
            k.branch = int(num(v, ok));
        else if (n == "leaf")
            k.leaf = int(num(v, ok));
        else if (n == "next")
            k.next = int(num(v, ok));
        else if (n == "silence")
            k.silence = true;
        else if (n == "drop")
            k.drop = int(num(v, ok));
        else if (n == "delay")
            k.delay_ms = uint32_t(num(v, ok));
        else if (n == "late")
            k.late_ms = uint32_t(num(v, ok));
        else if (n == "dup")
            k.dup = v.empty() ? 1 : int(num(v, ok));
        else if (n == "trunc")
            k.truncate = int(num(v, ok));
        else if (n == "width")
            k.width = int(num(v, ok));
        else if (n == "count")
            k.count = int(num(v, ok));
        else if (n == "refuse")
            k.refuse = v.empty() ? 0x86 : int(num(v, ok));
        else if (n == "lose")
            k.lose = true;
        else if (n == "echo")
            k.echo = true;
        else if (n == "otheroui")
            k.other_oui = true;
        else if (n == "wrongblock")
            k.wrong_block = true;
        else if (n == "busy")
            k.busy = int(num(v, ok));
        else if (n == "code")
            k.code = int(num(v, ok));
        else if (n == "error")
            k.error = int(num(v, ok));
        else if (n == "restart")
            k.restart = true;
        else if (n == "split")
            k.split = int(num(v, ok));
        else if (n == "evtzero")
            k.evt_zero = true;
        else
            ok = false;
        if (!ok) {
            // The whole word is reported here, value included, unlike in parse_identity, which
            // must not repeat a password.
            bad = w[i];
            return false;
        }
    }
    return true;
}

// ---- the store's defaults -------------------------------------------------------------------

void Onu::seed() {
    // put overwrites, so variables that follow from the identity change with it at every seeding.
    // The entries made with emplace further down are added only when the key is absent, which is
    // what keeps the OLT's settings.
    auto put = [&](uint16_t leaf, Bytes v) { store[{kOuiCtc, 0xC7, leaf, {}}] = {std::move(v)}; };
    // The value has a fixed size of 38 bytes: 4 for the vendor, 4 for the model, 6 for the MAC, 8
    // for the hardware and 16 for the software version. The last two are right-aligned after
    // zeros.
    Bytes sn;
    add_text(sn, id.vendor, 4, false);
    add_text(sn, id.model, 4, false);
    sn.insert(sn.end(), mac.begin(), mac.end());
    add_text(sn, id.hw, 8, true);
    add_text(sn, id.sw, 16, true);
    put(0x0001, sn);
    Bytes fw;
    // The field is as long as the text itself, up to 32 bytes, so this value has no padding.
    add_text(fw, id.fw, std::min<size_t>(id.fw.size(), 32), false);
    put(0x0002, fw);
    put(0x0003, Bytes(id.chipset.begin(), id.chipset.end()));
    Bytes c1 = id.cap1;
    // A capability given in the identity is used byte for byte, even if it contradicts the port
    // counts. Only an empty one is built from them, and the same holds for the two others below.
    if (c1.empty()) {
        auto bitmap = [&](uint8_t count) {
            // Sets one bit for each port from the lowest up, in eight big-endian bytes: 4 ports
            // give seven zero bytes and 0x0F. Counts from 64 up are handled apart because shifting
            // a 64-bit value by 64 is undefined.
            uint64_t m = count >= 64 ? ~0ull : (1ull << count) - 1;
            for (int i = 7; i >= 0; i--) c1.push_back(uint8_t(m >> (8 * i)));
        };
        c1.push_back(0x01);
        c1.push_back(id.ge);
        bitmap(id.ge);
        c1.push_back(id.fe);
        bitmap(id.fe);
        c1.push_back(id.pots);
        c1.push_back(0); // E1
        c1.insert(c1.end(), {id.us_queues, id.us_per_port, id.ds_queues, id.ds_per_port, 0});
    }
    put(0x0004, c1);
    Bytes c2 = id.cap2;
    if (c2.empty()) {
        add32(c2, id.onu_type);
        c2.push_back(id.llids);
        c2.insert(c2.end(), {0x00, 0x01, 0x00}); // protection, PON interfaces, slots
        // Only interface types the ONU has are listed, and the count byte comes from the list, so
        // the two always agree. Each entry takes 6 bytes, four for the type and two for the number
        // of ports.
        std::vector<std::pair<uint32_t, uint8_t>> ifs;
        if (id.ge) ifs.push_back({0, id.ge});
        if (id.fe) ifs.push_back({1, id.fe});
        if (id.pots) ifs.push_back({2, id.pots});
        if (id.wlan) ifs.push_back({6, id.wlan});
        if (id.catv) ifs.push_back({8, id.catv});
        c2.push_back(uint8_t(ifs.size()));
        for (auto &x : ifs) {
            add32(c2, x.first);
            add16(c2, x.second);
        }
        c2.push_back(0); // battery backup
    }
    put(0x0007, c2);
    put(0x000C, id.cap3.empty() ? Bytes{id.ipv6, id.power_ctrl, id.sla} : id.cap3);
    Bytes fl;
    // The number of entries comes first as 32 bits, then the entries. An empty list is thus a
    // value of four zero bytes and not a missing variable.
    add32(fl, uint32_t(id.fastleave.size()));
    for (uint32_t m : id.fastleave) add32(fl, m);
    put(0x0046, fl);
    Bytes op;
    for (uint16_t v : id.optical) add16(op, v);
    put(0x0005, op);
    // Each Ethernet UNI answers its VLAN setting (C7/0021 on the port instance); an ONU starts
    // with them transparent and keeps what the OLT set when its identity is seeded again.
    for (unsigned port = 1; port <= unsigned(id.ge) + id.fe && port <= 0xFF; port++)
        store.emplace(VarKey{kOuiCtc, 0xC7, 0x0021, {0x01, 0x00, 0x00, uint8_t(port)}},
                      std::vector<Bytes>{{0x00}});
    // A home gateway (an ONU with a WLAN) leaves the factory without WAN connections and with
    // its LAN at 192.168.1.1/24, its DHCP server on for a day's lease over .2-.254, the gateway
    // itself as DNS. Kept, as above, over what the OLT set.
    if (id.wlan) {
        store.emplace(VarKey{kOuiNscrtv, 0xC7, 0x1003, {}}, std::vector<Bytes>{{0x00}});
        store.emplace(VarKey{kOuiMaker2, 0xC7, 0x0A01, {}},
                      std::vector<Bytes>{{0xC0, 0xA8, 0x01, 0x01, 0xFF, 0xFF, 0xFF, 0x00}});
        // Three bytes here, four for the lease and five addresses of four make the 27 of
        // kDhcpServerValue, the size to which set_answer brings whatever the OLT sets.
        Bytes srv = {0x00, 0x00, 0x01};
        add32(srv, 86400);
        add32(srv, 0xC0A80102);
        add32(srv, 0xC0A801FE);
        add32(srv, 0xC0A80101);
        add32(srv, 0);
        add32(srv, 0);
        store.emplace(VarKey{kOuiMaker2, 0xC7, 0x0A02, {}}, std::vector<Bytes>{srv});
    }
    // Filled only once, so a report the OLT has set survives another seeding.
    if (dba.empty()) {
        dba = {0x01, 0xFF};
        for (int i = 0; i < 8; i++) add16(dba, 0x1000);
    }
}

void Onu::note(uint64_t now, bool to_onu, int tx, const std::string &s) {
    // The oldest entry goes once the log is past its depth, so a long run keeps its latest 4096
    // lines.
    log.push_back({now, to_onu, tx, s});
    if (log.size() > kLogDepth) log.pop_front();
}

// ---- frames ---------------------------------------------------------------------------------

Bytes Onu::header(uint8_t code) const {
    // These 18 bytes, and the 22 of header_org, are what every fixed offset in this file counts
    // from. The destination is the slow-protocols group address, and the source is this ONU's MAC.
    Bytes b(kGroup, kGroup + 6);
    b.insert(b.end(), mac.begin(), mac.end());
    b.insert(b.end(), {0x88, 0x09, 0x03, 0x00, 0x50, code});
    return b;
}

Bytes Onu::header_org(const uint8_t *oui, uint8_t opcode) const {
    Bytes b = header(0xFE);
    b.insert(b.end(), oui, oui + 3);
    b.push_back(opcode);
    return b;
}

static Bytes local_info() {
    // Nine bytes here, three of OUI and four zeros make 16, which is what the TLV's own length
    // byte 0x10 says. Offset 34 in keepalive and info_answer depends on that size.
    Bytes b = {0x01, 0x10, 0x01, 0x00, 0x00, 0x00, 0x10, 0x05, 0xEE};
    b.insert(b.end(), kOnuOui, kOnuOui + 3);
    b.insert(b.end(), 4, 0);
    return b;
}

Bytes onu_local_info() {
    return local_info();
}

Bytes Onu::keepalive() const {
    Bytes b = header(0x00);
    Bytes l = local_info();
    b.insert(b.end(), l.begin(), l.end());
    // Until the OLT has sent its own information TLV there is nothing to mirror, and the
    // keep-alive carries the local one alone. Afterwards the copy starts at offset 34, 18 of
    // header plus 16, where its type byte is changed to mark it as remote.
    if (olt_info.size() == 16) {
        b.insert(b.end(), olt_info.begin(), olt_info.end());
        b[34] = 0x02; // the OLT's local information, seen from here
    }
    return b;
}

Bytes Onu::auth_answer() const {
    Bytes a = header_org(kOuiCtcB, 0x05);
    a.push_back(0x02);
    // The length 0x0025 is 37: the type byte that follows, 24 bytes of LOID and 12 of password. It
    // has to change together with those fields.
    add16(a, 0x0025);
    a.push_back(0x01);
    add_text(a, id.loid, 24, true);
    add_text(a, id.password, 12, true);
    return a;
}

Bytes Onu::event(uint16_t object, uint32_t instance, uint16_t alarm, uint8_t state,
                 const Bytes &info, bool zero_tlv) {
    Bytes e = header(0x01);
    // Every call takes a new sequence number. Sending the same event again therefore means
    // resending the built bytes, not calling this once more.
    add16(e, evt_seq++);
    e.push_back(0xFE);
    // The 16 covers the TLV from its type byte to the state, and the extra information comes on
    // top: 4 bytes of it give a length of 20. The length is a single byte, so info can have at
    // most 239.
    e.push_back(uint8_t(16 + info.size()));
    e.insert(e.end(), kOuiCtcB, kOuiCtcB + 3);
    add16(e, object);
    add32(e, instance);
    add16(e, alarm);
    add16(e, 0); // time stamp
    e.push_back(state);
    e.insert(e.end(), info.begin(), info.end());
    if (zero_tlv) e.insert(e.end(), {0xFE, 0x00, 0x11, 0x11, 0x11});
    return e;
}

void Onu::info_answer(const uint8_t *f, size_t n, std::vector<Bytes> &out) {
    // Kept even when the frame gets no answer below, since keepalive mirrors it later.
    if (n >= 34 && f[18] == 0x01 && f[19] == 0x10) olt_info.assign(f + 18, f + 34);
    if (id.no_ctc) {
        out.push_back(keepalive());
        return;
    }
    // An information frame without the CTC extension TLV is a plain keep-alive and is not answered
    // from here. The check also guarantees the fixed bytes up to 56 that the code below reads.
    if (n < 57 || f[50] != 0xFE || f[51] < 7 || memcmp(f + 52, kOuiCtcB, 3) != 0) return;
    Bytes a = header(0x00);
    Bytes l = local_info();
    a.insert(a.end(), l.begin(), l.end());
    a.insert(a.end(), f + 18, f + 34); // the OLT's Local Information TLV as its Remote one
    a[34] = 0x02;
    uint8_t chosen = 0;
    // A length of 7 has no room for version pairs, so the OLT is confirming the version in byte
    // 56. A longer TLV is its offer, and the answer to that lists this ONU's versions as well.
    bool ack = f[51] == 7;
    if (ack) {
        if (std::find(id.versions.begin(), id.versions.end(), f[56]) != id.versions.end())
            chosen = f[56];
    } else {
        // The number of pairs is limited both by the TLV's length and by what the frame really
        // holds. The loops then pick the highest version on both lists, and 0 stays when there is
        // none in common.
        size_t m = std::min<size_t>((f[51] - 7u) / 4u, (n - 57) / 4);
        for (uint8_t v : id.versions)
            for (size_t j = 0; j < m; j++)
                if (memcmp(f + 57 + 4 * j, kOuiCtcB, 3) == 0 && f[60 + 4 * j] == v && v > chosen)
                    chosen = v;
    }
    size_t pairs = ack ? 0 : id.versions.size();
    a.push_back(0xFE);
    a.push_back(uint8_t(7 + 4 * pairs));
    a.insert(a.end(), kOuiCtcB, kOuiCtcB + 3);
    a.push_back(0x01);
    a.push_back(chosen);
    for (size_t j = 0; j < pairs; j++) {
        a.insert(a.end(), kOuiCtcB, kOuiCtcB + 3);
        a.push_back(id.versions[j]);
    }
    // Negotiation ends only with a confirmation of a version this ONU has. An offer, or a
    // confirmation of an unknown version, leaves the stored version as it was.
    if (ack && chosen) version = chosen;
    out.push_back(a);
}

// Containers of one variable: values over 127 bytes are split (128 alone is width 0).
static void add_containers(Bytes &a, uint8_t branch, uint16_t leaf, const std::vector<Bytes> &vals,
                           int split) {
    for (const Bytes &v : vals) {
        // A width must stay below 0x80, where result codes begin. A value of 300 bytes therefore
        // goes out as 127, 127 and 46, while a positive split makes the pieces as small as the
        // knob asks.
        size_t lim = split > 0 ? size_t(split) : 127;
        if (split <= 0 && v.size() == 128) lim = 128;
        size_t off = 0;
        do {
            size_t k = std::min(lim, v.size() - off);
            // When the next container would pass the largest frame the rest of the value is left
            // out, so the answer always ends on a whole container.
            if (a.size() + 4 + k > kOamMax) return;
            a.push_back(branch);
            add16(a, leaf);
            a.push_back(uint8_t(k == 128 ? 0 : k));
            a.insert(a.end(), v.begin() + long(off), v.begin() + long(off + k));
            off += k;
        } while (off < v.size());
    }
}

// One page of the learned-MAC table: the 16 entries after the MAC the request names.
void Onu::mac_page(const uint8_t *v, size_t vn, Bytes &a) const {
    // The request's value has three bytes ahead of the MAC. A missing or zero MAC asks for the
    // table from its start.
    Mac after{};
    if (vn >= 9) memcpy(after.data(), v + 3, 6);
    // Sorts a copy, so the learned order stays as it is. Paging needs a fixed order: of 20 entries
    // the first page has 16, and a request naming the 16th MAC gets the remaining 4.
    std::vector<LearnedMac> sorted = macs;
    std::sort(sorted.begin(), sorted.end(),
              [](const LearnedMac &x, const LearnedMac &y) { return x.mac < y.mac; });
    Bytes val = {0x03, 0x01, 0};
    bool zero = after == Mac{};
    for (auto &m : sorted) {
        if (!zero && !(after < m.mac)) continue;
        // A full page is 3 + 16 * 12 = 195 bytes, which still fits the single width byte. Readers
        // of this variable must take that byte as a plain length, although it is above 0x7F.
        if (val[2] == 16) break;
        val.insert(val.end(), m.mac.begin(), m.mac.end());
        add16(val, m.vlan);
        val.insert(val.end(), 3, 0);
        val.push_back(m.ports);
        val[2]++;
    }
    a.push_back(0xC7);
    add16(a, 0x0001);
    a.push_back(uint8_t(val.size()));
    a.insert(a.end(), val.begin(), val.end());
}

void Onu::get_answer(const uint8_t *f, size_t n, OuiClass ns, const OnuKnob *k,
                     std::vector<Bytes> &out) {
    // The answer repeats the request's own OUI, so it stays in the dialect the OLT used.
    Bytes a = header_org(f + 18, 0x02);
    Bytes inst;
    size_t p = 22;
    while (p + 3 <= n && f[p] != 0) {
        if (is_instance(f[p])) {
            if (p + 4 > n || p + 4 + f[p + 3] > n) break;
            // The instance holds for every variable after it until another instance container
            // replaces it. It is copied into the answer so that the OLT can tell which object the
            // values belong to.
            inst.assign(f + p + 4, f + p + 4 + f[p + 3]);
            a.insert(a.end(), f + p, f + p + 4 + f[p + 3]);
            p += 4 + f[p + 3];
            continue;
        }
        uint8_t branch = f[p];
        uint16_t leaf = rd16(f + p + 1);
        p += 3;
        if (ns == kOuiMacTable && branch == 0xC7 && leaf == 0x0001) {
            size_t w = p < n ? std::min<size_t>(f[p], n - p - 1) : 0;
            mac_page(f + p + 1, w, a);
            // This request has a value of its own and is the last thing read from the frame, so
            // the rest is skipped rather than parsed as variables.
            p = n;
            break;
        }
        VarKey key{uint8_t(ns), branch, leaf, inst};
        if (keyed(ns, branch, leaf) && p < n) {
            // A keyed get has a width and a selector behind the leaf. The key takes only as many
            // bytes as the selector has, but the offset moves on by the full width, or the next
            // variable would be read from the wrong place.
            size_t w = std::min<size_t>(f[p], n - p - 1);
            key.instance.insert(key.instance.end(), f + p + 1,
                                f + p + 1 + std::min(w, keyed(ns, branch, leaf)));
            p += 1 + w;
        }
        auto it = store.find(key);
        // A refusal or an unknown variable puts a result code where the width would be and has no
        // value. The loop goes on, so one missing variable does not spoil the others in the same
        // request.
        if (k && k->refuse) {
            a.insert(a.end(), {branch, uint8_t(leaf >> 8), uint8_t(leaf), uint8_t(k->refuse)});
        } else if (it == store.end()) {
            a.insert(a.end(), {branch, uint8_t(leaf >> 8), uint8_t(leaf), 0x86});
        } else {
            add_containers(a, branch, leaf, it->second, k ? k->split : 0);
        }
        if (a.size() >= kOamMax) break;
    }
    out.push_back(a);
}

void Onu::set_answer(const uint8_t *f, size_t n, OuiClass ns, const OnuKnob *k, uint64_t now,
                     std::vector<Bytes> &out, OnuAction &act) {
    Bytes a = header_org(f + 18, 0x04);
    Bytes inst;
    VarKey last;
    bool have_last = false, silent = false;
    size_t p = 22;
    while (p + 3 <= n && f[p] != 0) {
        if (is_instance(f[p])) {
            if (p + 4 > n || p + 4 + f[p + 3] > n) break;
            inst.assign(f + p + 4, f + p + 4 + f[p + 3]);
            a.insert(a.end(), f + p, f + p + 4 + f[p + 3]);
            p += 4 + f[p + 3];
            // A new instance ends a run of containers, so what follows starts a value of its own
            // and is not appended to the last one.
            have_last = false;
            continue;
        }
        uint8_t branch = f[p];
        uint16_t leaf = rd16(f + p + 1);
        p += 3;
        if ((ns == kOuiCtc || ns == kOuiMaker2) && branch == 0xC7 &&
            (leaf == 0x0A01 || leaf == 0x0A02) && (p >= n || f[p] == 0)) {
            // DHCP-server reads come as sets without a width and are answered with the value;
            // the sets themselves carry one.
            auto it = store.find({uint8_t(ns), branch, leaf, inst});
            if (it != store.end())
                add_containers(a, branch, leaf, it->second, 0);
            else
                a.insert(a.end(), {branch, uint8_t(leaf >> 8), uint8_t(leaf), 0x86});
            continue;
        }
        uint8_t w = p < n ? f[p] : 0;
        p += p < n ? 1 : 0;
        // A byte from 0x80 up is not a width, so the container is taken to have no value.
        size_t vl = w >= 0x80 ? 0 : w;
        // The DHCP server's fields lie at fixed places whatever the width byte says (it does
        // not cover them); the rest of the frame holds nothing else, and what the frame ends
        // before is the fibre's zero padding.
        bool dhcp_server = (ns == kOuiCtc || ns == kOuiMaker2) && branch == 0xC7 && leaf == 0x0A02;
        if (dhcp_server) vl = kDhcpServerValue;
        if (w == 0 && branch == 0xC7 && (leaf == 0x00B2 || leaf == 0x00B3) && p + 128 <= n)
            vl = 128;
        // The offset never passes n here, so the subtraction cannot wrap, and a width that claims
        // more than the frame holds yields a shorter value.
        vl = std::min(vl, n - p);
        Bytes v(f + p, f + p + vl);
        p += vl;
        if (dhcp_server) v.resize(kDhcpServerValue, 0);
        VarKey key{uint8_t(ns), branch, leaf, inst};
        if (keyed(ns, branch, leaf))
            key.instance.insert(key.instance.end(), v.begin(),
                                v.begin() + long(std::min(v.size(), keyed(ns, branch, leaf))));
        // These sets take the ONU or its link away, so the whole answer is withheld, including the
        // verdicts of other variables in the same frame.
        if ((branch == 0xC9 && leaf == 0x0001) || (branch == 0xC7 && leaf == 0x00A1) ||
            (branch == 0xC7 && leaf == 0x0043 && v.size() == 1 && v[0] == 127))
            silent = true;
        if (branch == 0xC9 && leaf == 0x0001) act = OnuAction::Reset;
        if (branch == 0xC7 && leaf == 0x00A1) act = OnuAction::Laser;
        uint8_t verdict = k && k->refuse ? uint8_t(k->refuse) : 0x80;
        // A refused set reaches neither the store nor the list of sets, and a later get still
        // returns the earlier value.
        if (verdict == 0x80) {
            // A 300-byte value that arrives as 127, 127 and 46 is kept as three pieces, and
            // get_answer returns it in the same three. If another variable stands between two
            // containers of the same key, the later one replaces the earlier.
            auto &slot = store[key];
            // Several containers of one variable in a row make one multi-container value.
            if (have_last && !(last < key) && !(key < last))
                slot.push_back(v);
            else
                slot = {v};
            if (have_last && !(last < key) && !(key < last) && !sets.empty())
                sets.back().value.push_back(v);
            else
                sets.push_back({now, key, {v}});
        }
        last = key;
        have_last = true;
        a.insert(a.end(), {branch, uint8_t(leaf >> 8), uint8_t(leaf), verdict});
    }
    if (!silent) out.push_back(a);
}

void Onu::swdl_answer(const uint8_t *f, size_t n, const OnuKnob *k, std::vector<Bytes> &out,
                      OnuAction &act) {
    if (n < 29) return;
    uint8_t type = f[22];
    uint16_t tid = rd16(f + 25), op = rd16(f + 27);
    // Fills in the length once the content is there. It counts from the type byte at offset 22 to
    // the end, so a block acknowledgement of 31 bytes has a length of 9.
    auto reply = [&](uint16_t rop, const Bytes &content) {
        Bytes a = header_org(kOuiCtcB, 0x06);
        a.push_back(type);
        add16(a, 0);
        add16(a, tid);
        add16(a, rop);
        a.insert(a.end(), content.begin(), content.end());
        wr16(&a[23], uint16_t(a.size() - 22));
        out.push_back(a);
    };
    // Comes before any state changes, so an emulated failure leaves the transfer as it was. The
    // text goes out with its closing zero byte.
    if (k && k->error >= 0) {
        Bytes e;
        add16(e, uint16_t(k->error));
        const char *t = "emulated failure";
        e.insert(e.end(), t, t + strlen(t) + 1);
        reply(0x0005, e);
        return;
    }
    uint8_t code = k && k->code >= 0 ? uint8_t(k->code) : 0;
    Bytes b2(2);
    switch (op) {
    // Starts a new transfer: everything left of the previous one is cleared, so block numbers may
    // begin again and a second download is not taken for repeats of the first. The answer
    // acknowledges block 0.
    case 0x0002: {
        file.clear();
        for (size_t i = 29; i < n && f[i]; i++) file += char(f[i]);
        blocks.clear();
        image.clear();
        image_size = 0;
        busy_left = -1;
        activated = committed = false;
        reply(0x0004, b2);
        break;
    }
    case 0x0003: {
        if (n < 31) return;
        uint16_t block = rd16(f + 29);
        // The length field includes the 9 bytes of type, length, transfer id, operation and block
        // number, so 1033 means 1024 bytes of data. Measuring by the frame's end instead would
        // append the padding of a short last block to the image.
        size_t dl = rd16(f + 23) >= 9 ? rd16(f + 23) - 9u : 0;
        dl = std::min(dl, n - 31);
        // Repeats of a block are acknowledged again but appended once.
        if (blocks.insert(block).second) image.insert(image.end(), f + 31, f + 31 + dl);
        // Only the acknowledgement is wrong under this knob. The block itself has been stored
        // under its true number.
        wr16(b2.data(), k && k->wrong_block ? uint16_t(block + 1) : block);
        reply(0x0004, b2);
        break;
    }
    case 0x0006:
        if (n >= 33) image_size = rd32(f + 29);
        // A negative value means that this transfer has not been asked about yet, so the knob's
        // count is loaded just once. With busy=2 the first two requests are answered busy and the
        // third gets the final code.
        if (busy_left < 0) busy_left = k && k->busy >= 0 ? k->busy : 0;
        if (busy_left > 0) {
            busy_left--;
            reply(0x0007, {0x01});
        } else {
            reply(0x0007, {code});
        }
        break;
    case 0x0008:
        // A real ONU may go down to restart before its answer leaves.
        if (k && k->restart) {
            activated = true;
            act = OnuAction::Reboot;
            break;
        }
        reply(0x0009, {code});
        // A non-zero code reports a failed activation, and the ONU then stays up with its state
        // unchanged.
        if (code == 0) {
            activated = true;
            act = OnuAction::Reboot;
        }
        break;
    case 0x000A:
        reply(0x000B, {code});
        if (code == 0) committed = true;
        break;
    default: break;
    }
}

void Onu::bulk_answer(const uint8_t *f, size_t n, std::vector<Bytes> &out) {
    if (n < 25) return;
    uint8_t sub = f[22];
    // An entry is an 8-byte key, followed in the two setting forms by 4 bytes of state or by two
    // 4-byte thresholds. An unknown form gives 0 and gets no answer.
    size_t in = sub == 0x01 || sub == 0x04 ? 8 : sub == 0x02 ? 12 : sub == 0x05 ? 16 : 0;
    if (!in) return;
    bool admin = sub == 0x01 || sub == 0x02;
    Bytes a = header_org(kOuiCtcB, 0xFF);
    a.push_back(sub);
    add16(a, 0);
    uint16_t cnt = rd16(f + 23), done = 0;
    for (size_t i = 0; i < cnt && 25 + in * (i + 1) <= n; i++) {
        const uint8_t *e = f + 25 + in * i;
        std::array<uint8_t, 8> key;
        memcpy(key.data(), e, 8);
        // A key not seen before gets an entry here, even when it is only read, so each key in a
        // request is answered and none is reported as missing.
        BulkEntry &b = bulk[key];
        if (sub == 0x02) b.state = rd32(e + 8);
        if (sub == 0x05) {
            b.raise = rd32(e + 8);
            b.clear = rd32(e + 12);
        }
        // When reading, 8 bytes of request become 12 or 16 of answer, so the frame can fill before
        // the request is used up. done then holds the number really returned, and that is what
        // goes into the count field.
        if (a.size() + (admin ? 12 : 16) > kOamMax) break;
        a.insert(a.end(), key.begin(), key.end());
        if (admin) {
            add32(a, b.state);
        } else {
            add32(a, b.raise);
            add32(a, b.clear);
        }
        done++;
    }
    wr16(&a[23], done);
    out.push_back(a);
}

std::vector<OamOut> Onu::respond(const uint8_t *f, size_t n, uint64_t now, uint32_t repeat_ms,
                                 OnuAction &act) {
    // Set first, so that a frame which is ignored or left unanswered cannot leave the caller with
    // the action of an earlier one.
    act = OnuAction::None;
    std::vector<OamOut> res;
    if (!is_oampdu(f, n)) return res;
    uint8_t code = f[17];
    // Information frames have no opcode and get a kind of their own. Any other code, or an
    // organisation frame too short for an opcode, becomes -1: it is logged below but not answered.
    int kind = code == 0x00 ? 0x100 : code == 0xFE && n >= 22 ? f[21] : -1;
    int branch = -1, leaf = -1;
    OuiClass ns = code == 0xFE && n >= 22 ? oui_class(f + 18) : kOuiCtc;
    if (kind == 0x01 || kind == 0x03) {
        if (size_t c = first_var(f, n)) {
            branch = f[c];
            leaf = rd16(f + c + 1);
        }
    } else if (kind == 0x06 && n >= 29) {
        leaf = rd16(f + 27);
    }
    // Must come before the reference below is taken, which clearing would leave dangling. Requests
    // still being retried then count from their first try again.
    if (seen.size() > kSeenDepth) seen.clear();
    auto &s = seen[Bytes(f, f + n)];
    // The same bytes after an answer are a new request, not a retransmission.
    if (s.answered || (s.tx && now - s.last > repeat_ms)) s = Seen();
    s.last = now;
    int tx = ++s.tx;
    // The knob is chosen on the first try and kept for the retransmissions, so next=1 affects one
    // request however often the OLT repeats it. The first matching knob wins, and the rest are not
    // consulted.
    if (tx == 1) {
        s.knob = -1;
        for (size_t i = 0; i < knobs.size(); i++) {
            OnuKnob &k = knobs[i];
            // A used-up knob stays in the list and is passed over. Removing it here would shift
            // the indexes that other remembered requests hold.
            if (k.next == 0) continue;
            if (k.kind != 0x101 && k.kind != kind) continue;
            if ((k.branch >= 0 && k.branch != branch) || (k.leaf >= 0 && k.leaf != leaf)) continue;
            if (k.next > 0) k.next--;
            s.knob = int(i);
            break;
        }
    }
    // Logged before any knob can suppress the answer, so the log also shows requests that were met
    // with silence.
    note(now, true, tx, oam_summary(f, n));
    const OnuKnob *k =
        s.knob >= 0 && size_t(s.knob) < knobs.size() ? &knobs[size_t(s.knob)] : nullptr;
    if (kind < 0 || (id.no_ctc && code == 0xFE)) return res;
    if (k) {
        // With drop=2 the first two tries go unanswered and the third gets its answer. A late
        // answer is produced for the first try alone, so retransmissions do not add more of them.
        if (k->silence || tx <= k->drop || (k->late_ms && tx > 1)) return res;
        if (k->lose) {
            act = OnuAction::Lose;
            // The same bytes arriving after the loss then count as a new request, which may match
            // a different knob.
            s.answered = true;
            return res;
        }
    }
    std::vector<Bytes> out;
    if (kind == 0x100) {
        info_answer(f, n, out);
    } else if (ns == kOuiNone) {
        return res;
    } else {
        switch (kind) {
        case 0x01: get_answer(f, n, ns, k, out); break;
        case 0x03: set_answer(f, n, ns, k, now, out, act); break;
        case 0x05:
            if (n < 23) break;
            if (f[22] == 0x01) out.push_back(auth_answer());
            if (f[22] == 0x03) auth_result = 3;
            if (f[22] == 0x04) {
                auth_result = 4;
                auth_cause = n > 25 ? f[25] : 0;
            }
            break;
        case 0x06: swdl_answer(f, n, k, out, act); break;
        case 0x09:
            if (n >= 24 && f[22] == 0x00) {
                Bytes a = header_org(kOuiCtcB, 0x09);
                // The answer is derived from the MAC and the request's own byte at 23, so it is
                // the same on every run and whoever knows both can predict it.
                a.insert(a.end(), {0x01, f[23], uint8_t(mac[3] ^ f[23]), mac[4], mac[5]});
                out.push_back(a);
            }
            break;
        case 0x0A:
            if (n >= 23 && f[22] == 0x00) {
                Bytes a = header_org(kOuiCtcB, 0x0A);
                a.push_back(0x01);
                a.insert(a.end(), dba.begin(), dba.end());
                out.push_back(a);
            } else if (n >= 24 && f[22] == 0x02) {
                // The OLT's report replaces the stored one, so the confirmation here and every
                // later read return it.
                dba.assign(f + 23, f + n);
                Bytes a = header_org(kOuiCtcB, 0x0A);
                a.insert(a.end(), {0x03, 0x01});
                a.insert(a.end(), dba.begin(), dba.end());
                out.push_back(a);
            }
            break;
        case 0xFF: bulk_answer(f, n, out); break;
        default: break;
        }
    }
    // The knobs below distort answers that are already built. The store, the image and the other
    // state have changed as for a normal request, and only what the OLT sees differs.
    for (Bytes &a : out) {
        if (k) {
            if (k->echo && a.size() > 21) a[21] = f[21];
            if (k->other_oui && a.size() > 21 && a[17] == 0xFE)
                memcpy(&a[18], oui_class(&a[18]) == kOuiCtc ? kOuiNscrtvB : kOuiCtcB, 3);
            if (k->width >= 0 && a[17] == 0xFE) {
                // Only the width byte changes while the value behind it keeps its size, so the two
                // disagree and the OLT has to cope with the mismatch.
                if (size_t c = first_var(a.data(), a.size()); c && c + 3 < a.size())
                    a[c + 3] = uint8_t(k->width);
            }
            if (k->count >= 0 && a.size() > 24 && a[17] == 0xFE) {
                if (a[21] == 0xFF) {
                    wr16(&a[23], uint16_t(k->count));
                } else if (size_t c = first_var(a.data(), a.size()); c && c + 4 < a.size()) {
                    // Falsifies a count at the start of the first value: as four big-endian bytes
                    // when the value has at least four, otherwise in its single first byte. Bulk
                    // answers have theirs at a fixed place and are handled above.
                    if (a[c + 3] >= 4 && c + 8 <= a.size()) {
                        a[c + 4] = a[c + 5] = a[c + 6] = 0;
                        a[c + 7] = uint8_t(k->count);
                    } else {
                        a[c + 4] = uint8_t(k->count);
                    }
                }
            }
        }
        // A truncated answer is not padded afterwards, since padding to 60 bytes would hide that
        // it was cut.
        bool cut = k && k->truncate >= 0 && size_t(k->truncate) < a.size();
        if (cut)
            a.resize(size_t(k->truncate));
        else if (a.size() < 60)
            a.resize(60, 0); // the MAC pads short frames
        uint32_t delay = k ? (k->late_ms ? k->late_ms : k->delay_ms) : 0;
        // One copy goes out in any case and dup adds to it, so dup=1 gives two identical frames
        // with the same delay. A negative count is taken as 0.
        for (int i = 0; i <= (k ? std::max(k->dup, 0) : 0); i++) res.push_back({delay, a});
    }
    // A late answer is still to come, an echo answers nothing: repeats are retransmissions.
    s.answered = act != OnuAction::None || (!res.empty() && !(k && (k->late_ms || k->echo)));
    return res;
}

} // namespace boardsim
