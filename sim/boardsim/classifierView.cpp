// Decoding of the classifier rule records the host writes, for the frame log and the "cls"
// control command.
#include "sim/boardsim/classifierView.h"

#include <cstdio>

#include "sim/boardsim/tables.h"

namespace boardsim {

namespace {

// Numbers of the get requests; classifier_rules passes them to store_slot to find the slots where
// stored rules sit.
constexpr uint32_t kRuleGet = 181, kSubRuleGet = 179;

// Writes one key half k and its action block a as text. k is read up to byte 87 and a up to byte
// 22, so the caller must have checked the record's length.
std::string half_text(const uint8_t *k, const uint8_t *a) {
    char b[256];
    uint32_t mask = be32(k + 4);
    // snprintf returns the length it wanted, so n can pass the end of b; add then skips, and the
    // text stays cut at 255 characters.
    int n = snprintf(b, sizeof b, "type %u prec %u mask 0x%x", k[0], k[2], mask);
#define add(...)                                                                                   \
    do {                                                                                           \
        if (n < int(sizeof b)) n += snprintf(b + n, sizeof b - n, __VA_ARGS__);                    \
    } while (0)
    if (mask & 0x1)
        add(" mac %u %02x%02x.%02x%02x.%02x%02x-%02x%02x.%02x%02x.%02x%02x", k[8], k[12], k[13],
            k[14], k[15], k[16], k[17], k[18], k[19], k[20], k[21], k[22], k[23]);
    if (mask & 0x2) add(" tags %u", k[24]);
    // Bytes 30-31 print before bytes 28-29; the 8021p and l4 pairs below are swapped in the same
    // way.
    if (mask & 0x4) add(" vlan %u %u-%u", k[25], be16(k + 30), be16(k + 28));
    if (mask & 0x8) add(" 8021p %u %u-%u", k[32], k[34], k[33]);
    if (mask & 0x10) add(" ethtype-slot %u", k[35]);
    if (mask & 0x20) add(" dscp %u", k[36]);
    if (mask & 0x40) add(" proto %u", k[37]);
    if (mask & 0x100) {
        uint32_t x = be32(k + 40), y = be32(k + 60);
        add(" ip %u %u.%u.%u.%u/%u %u.%u.%u.%u/%u", k[39], x >> 24, (x >> 16) & 255, (x >> 8) & 255,
            x & 255, k[56], y >> 24, (y >> 16) & 255, (y >> 8) & 255, y & 255, k[57]);
    }
    if (mask & 0x800)
        add(" l4 %u %u-%u %u-%u", k[78], be16(k + 82), be16(k + 80), be16(k + 86), be16(k + 84));
    add(" ->%s", a[22] ? " forward" : " drop");
    // A non-zero flag byte decides whether its value is shown, so a value of 0 still prints. The
    // top and inner tags share the vid at bytes 2-3.
    if (a[11]) add(" 8021p %u", a[8]);
    if (a[13]) add(" cos %u", a[10]);
    if (a[5]) add(" top %u vid %u", a[4], be16(a + 2));
    if (a[7]) add(" inner %u vid %u", a[6], be16(a + 2));
    if (a[19]) add(" flow %u", be16(a + 20));
#undef add
    return b;
}

} // namespace

std::string classifier_rule_text(const uint8_t *rule, size_t n) {
    // The layout is 4 leading bytes, two keys of 100 at 4 and 104, then two actions of 28 at 204
    // and 232, which ends at 260.
    if (n < 260) return "";
    std::string s;
    for (int h = 0; h < 2; h++) {
        const uint8_t *k = rule + 4 + 100 * h;
        // A half whose first byte is outside 2 to 4 counts as empty, so "h1" can appear without
        // "h0".
        if (k[0] < 2 || k[0] > 4) continue;
        if (!s.empty()) s += " | ";
        s += "h" + std::to_string(h) + " " + half_text(k, rule + 204 + 28 * h);
    }
    return s;
}

std::string classifier_rules(const Chip &c) {
    uint32_t g_slot, g_words, s_slot, s_words;
    store_slot(kRuleGet, 4, &g_slot, &g_words);
    store_slot(kSubRuleGet, 12, &s_slot, &s_words);
    std::string out;
    for (const auto &[key, value] : c.store) {
        bool global = key.first == g_slot, sub = key.first == s_slot;
        if (!global && !sub) continue;
        std::string t = classifier_rule_text(value.data(), value.size());
        if (t.empty()) continue;
        const Bytes &name = key.second;
        // A word beyond the end of the name reads as 0 instead of running past the buffer.
        auto word = [&](size_t i) { return name.size() >= 4 * (i + 1) ? be32(&name[4 * i]) : 0u; };
        std::string head = global ? "g" + std::to_string(word(0))
                                  : "s" + std::to_string(word(0)) + "/" + std::to_string(word(1)) +
                                        "/" + std::to_string(word(2));
        if (!out.empty()) out += "; ";
        out += head + " " + t;
    }
    return out;
}

} // namespace boardsim
