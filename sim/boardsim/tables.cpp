// What the emulated chip knows of the request records, taken from the request API's opcode
// table: which opcodes are gets, how long their values are, which key words name a record.
#include "sim/boardsim/tables.h"

#include <algorithm>

#include "sdk/api/sdk_op_table.h"
#include "sim/boardsim/boardsim.h"

namespace boardsim {

int get_value_len(uint32_t opcode, const uint8_t *key, uint32_t key_len) {
    const sdk_op_desc *op = sdk_op_find(opcode);
    if (!op || op->form != SDK_OP_GET) return -1;
    uint32_t w[SDK_OP_MAX_WORDS] = {};
    for (uint32_t i = 0; i < op->nwords && 4 * (i + 1) <= key_len; i++) w[i] = be32(key + 4 * i);
    return int(std::min<uint32_t>(sdk_op_value_len(op, w), 1486));
}

void store_slot(uint32_t opcode, uint32_t key_len, uint32_t *slot, uint32_t *key_words) {
    const sdk_op_desc *op = sdk_op_find(opcode);
    if (!op) {
        *slot = 0x10000 | opcode;
        *key_words = key_len / 4;
        return;
    }
    // A get and the sets of the same record meet under the record; a set's mask word is not
    // part of the record's name.
    *slot = op->record;
    *key_words = op->nwords - (op->form == SDK_OP_SET_MASK && op->nwords ? 1u : 0u);
}

} // namespace boardsim
