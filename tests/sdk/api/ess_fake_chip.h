// A recording stand-in for the chip behind the request sender: every request is logged with
// its opcode, key words and value; a set keeps its value under the record and the key words
// without the mask, a get reads it back (zeros when never set). Packets handed to the link are
// captured. Device 1 is the one registered chip (index 0).
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

struct fake_req {
    uint32_t opcode;
    uint32_t set;
    std::vector<uint32_t> keys;
    std::vector<uint8_t> value;
};

struct fake_chip {
    std::vector<fake_req> log;
    std::map<std::pair<uint32_t, std::vector<uint32_t>>, std::vector<uint8_t>> store;
    std::map<uint32_t, int32_t> fail;   // opcode -> result
    std::map<uint32_t, int> fail_times; // opcode -> how many more times (absent: always)
    std::vector<std::vector<uint8_t>> frames;

    void reset();
    // The stored value of a record (by its get opcode) under these key words.
    std::vector<uint8_t> &rec(uint32_t get_opcode, std::vector<uint32_t> keys, uint32_t size);
    std::vector<fake_req> sets(uint32_t opcode) const;
    size_t count(uint32_t opcode) const;
};

extern fake_chip g_fake;
