// A small mutation loop: inputs are grown from seed inputs by flipping, replacing, inserting,
// deleting and repeating bytes and by splicing seeds together, and each is handed to the target.
// A fault shows as an ASan or UBSan report (which ends the test) or as a failed expectation.
//
// Bounds: PON_FUZZ_ITERATIONS (default 20000 per target) and PON_FUZZ_SECONDS (default 3);
// whichever is reached first ends the loop. PON_FUZZ_SEED picks another sequence. Run longer by
// hand, e.g. PON_FUZZ_SECONDS=600 PON_FUZZ_ITERATIONS=100000000 ./fuzz_cli_test
#pragma once

#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <string>
#include <vector>

namespace fuzz {

using Bytes = std::string;

inline uint64_t setting(const char *name, uint64_t def) {
    const char *v = getenv(name);
    if (!v || !*v) return def;
    char *end = nullptr;
    unsigned long long n = strtoull(v, &end, 10);
    return *end ? def : uint64_t(n);
}

class Mutator {
  public:
    explicit Mutator(uint64_t seed) : s_(seed ? seed : 0x9E3779B97F4A7C15ull) {}
    uint64_t next() {
        s_ ^= s_ << 13;
        s_ ^= s_ >> 7;
        s_ ^= s_ << 17;
        return s_;
    }
    size_t below(size_t n) { return n ? size_t(next() % n) : 0; }

    Bytes mutate(const std::vector<Bytes> &seeds, size_t max_len) {
        Bytes b = seeds[below(seeds.size())];
        int rounds = 1 + int(below(4));
        for (int r = 0; r < rounds; ++r) step(b, seeds);
        if (b.size() > max_len) b.resize(max_len);
        return b;
    }

  private:
    void step(Bytes &b, const std::vector<Bytes> &seeds) {
        static const unsigned char interesting[] = {0x00, 0x01, 0x7f, 0x80, 0xff, 0xfe,
                                                    '\r', '\n', ' ',  '?',  '\t', 0x1b};
        switch (below(8)) {
        case 0:
            if (!b.empty()) b[below(b.size())] ^= char(1u << below(8));
            break;
        case 1:
            if (!b.empty()) b[below(b.size())] = char(next());
            break;
        case 2:
            b.insert(below(b.size() + 1), 1, char(interesting[below(sizeof interesting)]));
            break;
        case 3:
            if (!b.empty()) b.erase(below(b.size()), 1 + below(8));
            break;
        case 4:
            if (!b.empty()) {
                size_t at = below(b.size()), n = 1 + below(b.size() - at);
                std::string piece = b.substr(at, n);
                size_t times = 1 + below(16);
                for (size_t i = 0; i < times; ++i) b.insert(at, piece);
            }
            break;
        case 5: {
            const Bytes &o = seeds[below(seeds.size())];
            if (!o.empty()) {
                size_t at = below(o.size());
                b.insert(below(b.size() + 1), o.substr(at, 1 + below(o.size() - at)));
            }
            break;
        }
        case 6:
            if (b.size() >= 2) { // a 16-bit field set to an edge value
                static const uint16_t edges[] = {0, 1, 0x7fff, 0x8000, 0xffff, 0x100, 0xff};
                size_t at = below(b.size() - 1);
                uint16_t v = edges[below(sizeof edges / sizeof edges[0])];
                b[at] = char(v >> 8);
                b[at + 1] = char(v);
            }
            break;
        default:
            if (!b.empty()) b.resize(below(b.size()));
            break;
        }
    }
    uint64_t s_;
};

// Runs target on mutated inputs (the seeds themselves first) within the bounds; returns the
// number of inputs run.
inline uint64_t run(const std::vector<Bytes> &seeds, size_t max_len,
                    const std::function<void(const Bytes &)> &target) {
    uint64_t iterations = setting("PON_FUZZ_ITERATIONS", 20000);
    uint64_t seconds = setting("PON_FUZZ_SECONDS", 3);
    Mutator m(setting("PON_FUZZ_SEED", 1));
    time_t end = time(nullptr) + time_t(seconds);
    uint64_t n = 0;
    for (const Bytes &s : seeds) {
        target(s);
        ++n;
    }
    while (n < iterations && (n & 63 || time(nullptr) < end)) {
        target(m.mutate(seeds, max_len));
        ++n;
    }
    return n;
}

} // namespace fuzz
