// Recording stand-in for the chip request functions below the operations the OLT configuration
// dispatcher applies, and for the calls the database makes into the ONU tables and the chip
// bring-up.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

struct ChipCall {
    std::string op;
    uint32_t dev, pon, a, b;
};

struct ChipDouble {
    std::mutex mu;
    std::vector<ChipCall> calls;
    uint32_t encrypt_rc = 0;
    uint32_t enable_rc = 0;
    uint32_t p2p_rc = 0;
    uint32_t sfp_exist = 0;
    // ONU ids the authorisation table "holds" for the auth-mode purge (deleted one by one).
    std::vector<uint8_t> onus;

    void clear() {
        std::lock_guard<std::mutex> lk(mu);
        calls.clear();
        encrypt_rc = enable_rc = p2p_rc = sfp_exist = 0;
        onus.clear();
    }
    size_t count(const std::string &op) {
        std::lock_guard<std::mutex> lk(mu);
        size_t n = 0;
        for (auto &c : calls) n += c.op == op;
        return n;
    }
    std::vector<ChipCall> of(const std::string &op) {
        std::lock_guard<std::mutex> lk(mu);
        std::vector<ChipCall> out;
        for (auto &c : calls)
            if (c.op == op) out.push_back(c);
        return out;
    }
    uint32_t record(const char *op, uint32_t dev, uint32_t pon, uint32_t a, uint32_t b,
                    uint32_t rc) {
        std::lock_guard<std::mutex> lk(mu);
        calls.push_back({op, dev, pon, a, b});
        return rc;
    }
};

extern ChipDouble g_chip;
