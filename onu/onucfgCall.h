// The facade's one adapter call: the argument checks every operation shares, then the call.
#pragma once

#include <stdint.h>

namespace onucfg {

enum Call : uint8_t { S, G, PS, PG };
enum Kind : uint8_t { ETH, POTS, CATV };

constexpr uint32_t kBadArg = 4;

// Every operation narrows its ids to bytes for the adapter; they are checked first, so that no
// out-of-range id wraps round onto another port, ONU or UNI port.
bool port_id_of(uint32_t slot, uint32_t port, uint8_t &port_id);
bool port_id_ok(uint32_t port_id);
bool onu_ok(uint32_t onu_id);
bool uni_ok(Kind kind, uint32_t uni);
inline bool fits(uint64_t value, uint64_t max) {
    return value <= max;
}

// (slot, port, ONU id) and (port id, ONU id) forms of an ONU call, and their ONU-port forms.
uint32_t onu_op(Call call, uint32_t cmd, uint32_t slot, uint32_t port, uint32_t onu_id, void *buf);
uint32_t onu_id_op(Call call, uint32_t cmd, uint32_t port_id, uint32_t onu_id, void *buf);
uint32_t port_op(Call call, uint32_t cmd, Kind kind, uint32_t slot, uint32_t port, uint32_t onu_id,
                 uint32_t uni, void *buf);
uint32_t port_id_op(Call call, uint32_t cmd, Kind kind, uint32_t port_id, uint32_t onu_id,
                    uint32_t uni, void *buf);

} // namespace onucfg
