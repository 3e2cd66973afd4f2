// The chip request opcodes 0-305: one row each, with the request's form, its key words, the
// record whose converter pair it uses and its value length (or the formula for it). The
// converter table, the request functions and the board simulator's request decoding are all
// made from these rows.
#pragma once

#include <cstdint>

#include "sdk/api/sdk_data_xlat.h"

enum sdk_op_form : uint8_t {
    SDK_OP_NONE,       // converter pair only: no request of the system sends this opcode
    SDK_OP_GET,        // set flag 0: key only, the chip answers with the value
    SDK_OP_SET,        // set flag 1: key and value, the whole record is written
    SDK_OP_SET_MASK,   // set flag 1: the last key word is the field mask
    SDK_OP_MSET,       // set flag 1: the record applied to the entries the key words name
    SDK_OP_ACTION,     // set flag 1, no value: a command
    SDK_OP_GET_NODATA, // set flag 0, no value: only the result comes back
    SDK_OP_HOST,       // has a converter pair; the operation of that name stays on the host
};

// What a key word holds.
enum sdk_key_kind : uint8_t {
    SDK_KEY_NONE,
    SDK_KEY_PORT,    // chip port 0-7
    SDK_KEY_PON,     // PON port 0-3
    SDK_KEY_LLID,    // 0-127
    SDK_KEY_SUB,     // subscriber id (PON port << 9) + LLID
    SDK_KEY_INDEX,   // rule or entry number
    SDK_KEY_FIRST,   // first entry of a run
    SDK_KEY_COUNT,   // entries in the value
    SDK_KEY_DIR,     // direction 0 or 1
    SDK_KEY_MASK,    // field mask, -1 for all
    SDK_KEY_K,       // a word whose meaning the chip firmware fixes
    SDK_KEY_ZONE,    // downstream rule zone
    SDK_KEY_FLAG,    // MPCP deregistration flag
    SDK_KEY_LENGTH,  // data bytes in the value
    SDK_KEY_ENABLE,  // a switch carried as a key word
    SDK_KEY_ADDRESS, // I2C address
    SDK_KEY_CONTROL, // the system control word
};

// Bytes of a key behind its u32 words.
enum sdk_key_tail : uint8_t {
    SDK_TAIL_NONE,
    SDK_TAIL_MAC,             // a 6-byte MAC address
    SDK_TAIL_FDB_ENTRY,       // a 24-byte forwarding-table entry (the whole key)
    SDK_TAIL_DN_RULE,         // a 28-byte downstream subscriber rule
    SDK_TAIL_DN_RULE_ZEROS,   // a downstream rule and 84 zero bytes
    SDK_TAIL_VLAN_RULE,       // a 12-byte subscriber VLAN rule (the whole key)
    SDK_TAIL_VLAN_RULE_ZEROS, // a VLAN rule and 36 zero bytes
};

#define SDK_OP_MAX_WORDS 5

struct sdk_op_desc {
    uint16_t opcode;
    const char *name;                // the request function, or the record where no request is sent
    uint16_t record;                 // sdk_rec_id of the converter pair
    uint8_t form;                    // sdk_op_form
    uint8_t nwords;                  // u32 key words
    uint8_t words[SDK_OP_MAX_WORDS]; // sdk_key_kind of each word, in key order
    uint8_t tail;                    // sdk_key_tail
    uint16_t key_len;                // key bytes in all: 4 x words + tail
    uint16_t value_len;              // value bytes, or the constant part of the formula
    uint16_t value_unit;             // bytes per unit of key word value_word; 0: value_len is fixed
    int8_t value_word;               // the key word that scales the value, -1 for none
};

extern const sdk_op_desc g_sdk_op_table[SDK_OPCODE_COUNT];

// The row of an opcode, null outside 0-305.
const sdk_op_desc *sdk_op_find(uint32_t opcode);

// Value bytes of a request with these host-order key words (value_len + value_unit x the
// scaling word); key_words must hold the row's nwords words.
uint32_t sdk_op_value_len(const sdk_op_desc *op, const uint32_t *key_words);

// 1 when the request frame carries the value (set, set-with-mask, mset), else 0.
int sdk_op_sends_value(const sdk_op_desc *op);
