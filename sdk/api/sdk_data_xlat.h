// Byte-order conversion of chip request keys, request and response values and event payloads.
//
// The chips exchange every multi-byte field big-endian; each chip record has a converter pair
// that rewrites it in place. All converters are driven by one field table per record and one
// interpreter; a converter never touches a field that does not lie wholly inside the key or
// value length it is given.
#pragma once

#include <cstdint>

#include "sdk/api/sdk_xlat_records.h"

#define SDK_OPCODE_MAX   305
#define SDK_OPCODE_COUNT 306
#define SDK_EVT_COUNT    56

// Request records, one id per converter pair.
enum sdk_rec_id : uint16_t {
#define SDK_X(n) SDK_REC_##n,
    SDK_XLAT_RECORDS(SDK_X)
#undef SDK_X
        SDK_REC_COUNT
};

// (buffer, key length, value length): the key words at the buffer, the value record behind them.
typedef void (*sdk_xlat_fn)(void *buf, uint32_t key_len, uint32_t value_len);

struct sdk_xlat_pair {
    sdk_xlat_fn hton;
    sdk_xlat_fn ntoh;
};

// Entry n is opcode n's pair; entry 306 is {null, null}.
extern const sdk_xlat_pair g_sdk_xlat_table[SDK_OPCODE_COUNT + 1];

// (payload, payload length).
typedef void (*evt_xlat_fn)(void *payload, uint32_t len);

struct evt_xlat_pair {
    evt_xlat_fn hton;
    evt_xlat_fn ntoh;
};

// Entry n is event n's pair; entry 56 is {null, null}.
extern const evt_xlat_pair g_evt_xlat_table[SDK_EVT_COUNT + 1];

// Bytes of each event's payload that hold its fields (the least a well-formed event carries).
extern const uint16_t g_evt_payload_size[SDK_EVT_COUNT];

// Named record converters (olt_mpcp_cfg_hton, olt_mpcp_cfg_ntoh, ...).
#define SDK_X(n)                                                                                   \
    void n##_hton(void *buf, uint32_t key_len, uint32_t value_len);                                \
    void n##_ntoh(void *buf, uint32_t key_len, uint32_t value_len);
SDK_XLAT_RECORDS(SDK_X)
#undef SDK_X

// Sub-record converters: the one sub-record that starts at the pointer, whole.
#define SDK_X(n)                                                                                   \
    void n##_hton(void *p);                                                                        \
    void n##_ntoh(void *p);
SDK_XLAT_SUB_RECORDS(SDK_X)
#undef SDK_X

// Event payload converters (evt_onu_reg_hton, evt_onu_reg_ntoh, ...).
#define SDK_X(n)                                                                                   \
    void n##_hton(void *payload, uint32_t len);                                                    \
    void n##_ntoh(void *payload, uint32_t len);
SDK_EVT_STEMS(SDK_X)
#undef SDK_X

// The double whose 8 bytes are those of the argument in reverse order.
double __cs_hton_double(double value);

// Checked entry points for the link: 0 when converted, -1 for an opcode outside 0-305.
int sdk_xlat_request_hton(uint32_t opcode, void *buf, uint32_t key_len, uint32_t value_len);

// A get response's value, converted with the pair of the request it answers: -1 (nothing
// converted) when the response names another opcode or one outside 0-305.
int sdk_xlat_response_ntoh(uint32_t req_opcode, uint32_t rsp_opcode, void *value,
                           uint32_t value_len);

// An event payload: -1 (nothing converted) for an event id of 56 or more.
int sdk_xlat_event_ntoh(uint32_t event_id, void *payload, uint32_t len);

// Record by id: name, nominal value size in bytes (0 where the size is the caller's: counted
// tables, data of a caller-given length, records no request of the system sends), and the
// bytes from the start of the value that its layout can reach.
const char *sdk_xlat_record_name(uint32_t rec);
uint32_t sdk_xlat_record_size(uint32_t rec);
uint32_t sdk_xlat_record_extent(uint32_t rec);
void sdk_xlat_record_hton(uint32_t rec, void *buf, uint32_t key_len, uint32_t value_len);
void sdk_xlat_record_ntoh(uint32_t rec, void *buf, uint32_t key_len, uint32_t value_len);

// The record whose pair opcode n uses (SDK_REC_COUNT for n outside 0-305).
uint32_t sdk_xlat_opcode_record(uint32_t opcode);
