// Recording stand-in for the chip request functions and switch services (see the .cpp).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <string>
#include <vector>

// A test loads g_chip with results and read data, runs driver code, then inspects the logged calls
// through of and ops. These take mu, as rec does, because the driver may issue requests from
// another thread while the test is looking. Direct access to the fields is not locked.
constexpr uint32_t kDeviceBase = 0x100; // device id of chip i is kDeviceBase + i

struct Call {
    std::string op;
    uint32_t device, a, b, c;
    std::vector<uint8_t> rec;
};

struct ChipDouble {
    std::mutex mu;
    std::vector<Call> calls;
    std::map<std::string, int32_t> rc;                 // result of every call of an op
    std::map<std::string, std::deque<int32_t>> rc_seq; // results of the next calls, then rc
    uint8_t status[56] = {};
    uint8_t page[255] = {};
    uint8_t p2p[10] = {};
    uint32_t stats[38] = {};
    uint8_t sched[656] = {};
    uint32_t aging = 300;
    std::vector<std::array<uint8_t, 24>> fdb;
    int online_llid = -1;
    bool lao_event = false;
    uint8_t lao_event_port = 0;

    // Drops logged calls and planned results, so a test can start a new phase halfway through.
    void reset() {
        std::lock_guard<std::mutex> lk(mu);
        calls.clear();
        rc.clear();
        rc_seq.clear();
        memset_all();
        aging = 300;
        fdb.clear();
        online_llid = -1;
        lao_event = false;
    }
    // Returns copies, in call order, which stay valid after later requests or a reset.
    std::vector<Call> of(const std::string &op) {
        std::lock_guard<std::mutex> lk(mu);
        std::vector<Call> out;
        for (auto &c : calls)
            if (c.op == op) out.push_back(c);
        return out;
    }
    std::vector<std::string> ops() {
        std::lock_guard<std::mutex> lk(mu);
        std::vector<std::string> out;
        for (auto &c : calls) out.push_back(c.op);
        return out;
    }
    int32_t rec(const char *op, uint32_t device, uint32_t a = 0, uint32_t b = 0, uint32_t c = 0,
                const void *data = nullptr, size_t len = 0);

  private:
    // Called with mu held. An I2C page full of 0xFF is what the driver takes for an empty
    // transceiver cage, so a test that wants a transceiver must fill page itself.
    void memset_all() {
        for (auto &b : status) b = 0;
        for (auto &b : page) b = 0xFF;
        for (auto &b : p2p) b = 0;
        for (auto &w : stats) w = 0;
        for (auto &b : sched) b = 0;
    }
};

extern ChipDouble g_chip;
