// The per-thread note of the counted locks held, for the wait sites' check.
#include "platform/lyr/checked_mutex.h"

#include <cstdio>
#include <cstdlib>

namespace {

struct Held {
    const void *lock;
    const char *name;
    const char *file;
    int line;
};

// Deeper nesting than this is not in the daemon; further locks are counted but not named.
constexpr int kNamed = 16;

struct HeldLocks {
    Held named[kNamed];
    int n = 0;
};

thread_local HeldLocks t_held;

} // namespace

namespace lyr::lock_check {

void taken(const void *lock, const char *name, const char *file, int line) {
    HeldLocks &h = t_held;
    if (h.n < kNamed) h.named[h.n] = Held{lock, name, file, line};
    ++h.n;
}

void given(const void *lock) {
    HeldLocks &h = t_held;
    if (h.n == 0) return;
    int top = h.n < kNamed ? h.n : kNamed;
    // Usually the last one taken; locks may also be given back out of order.
    for (int i = top - 1; i >= 0; --i) {
        if (h.named[i].lock != lock) continue;
        for (int j = i; j + 1 < top; ++j) h.named[j] = h.named[j + 1];
        break;
    }
    --h.n;
}

int held() {
    return t_held.n;
}

void none_held(const char *wait) {
    const HeldLocks &h = t_held;
    if (h.n == 0) return;
    std::fprintf(stderr, "lock check: %d lock(s) held while %s waits:\n", h.n, wait);
    int top = h.n < kNamed ? h.n : kNamed;
    for (int i = 0; i < top; ++i)
        std::fprintf(stderr, "  %s taken at %s:%d\n", h.named[i].name, h.named[i].file,
                     h.named[i].line);
    std::fflush(stderr);
    std::abort();
}

} // namespace lyr::lock_check
