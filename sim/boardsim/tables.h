// What the emulated chip knows of the request records: value sizes and get/set pairs.
#ifndef PON_SIM_BOARDSIM_TABLES_H
#define PON_SIM_BOARDSIM_TABLES_H

#include <stdint.h>

namespace boardsim {

// Bytes of the value record that a get of this opcode answers with (key in wire order);
// -1 when the opcode is not a get the chip knows.
int get_value_len(uint32_t opcode, const uint8_t *key, uint32_t key_len);
// Where a get or a set keeps its record: a slot shared by every opcode of the record, and the
// number of leading key words that name it (a set's mask word is not part of the name).
void store_slot(uint32_t opcode, uint32_t key_len, uint32_t *slot, uint32_t *key_words);

} // namespace boardsim

#endif
