// Records the emulated chip serves: get opcode, set opcode, value size, key words of each.
#include "sim/boardsim/tables.h"

#include "sim/boardsim/boardsim.h"

namespace boardsim {

namespace {
struct Pair {
    uint32_t get, set;
    int len;
    uint32_t get_words;
};
constexpr Pair kPairs[] = {
    {2, 3, 12, 0},       {13, 12, 32, 1},  {262, 263, 36, 0}, {264, 265, 2, 2},
    {232, 233, 1024, 2}, {222, 223, 4, 1}, {145, 146, 4, 1},  {296, 295, 4, 0},
};
} // namespace

int get_value_len(uint32_t opcode, const uint8_t *key, uint32_t key_len) {
    if (opcode == 252) // I2C read: the length is the fourth key word
        return key_len >= 16 ? int(be32(key + 12) > 1486 ? 1486 : be32(key + 12)) : 0;
    for (const auto &p : kPairs)
        if (p.get == opcode) return p.len;
    return -1;
}

void store_slot(uint32_t opcode, uint32_t key_len, uint32_t *get_opcode, uint32_t *key_words) {
    for (const auto &p : kPairs)
        if (p.get == opcode || p.set == opcode) {
            *get_opcode = p.get;
            *key_words = p.get_words;
            return;
        }
    *get_opcode = opcode;
    *key_words = key_len / 4;
}

} // namespace boardsim
