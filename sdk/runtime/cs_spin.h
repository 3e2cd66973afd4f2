// A bounded watch before a blocking wait. On the request path each hand-over between threads
// that finds its receiver asleep costs a wake-up, which on a virtual machine's idle processor
// runs to tens of microseconds, more on a busy one; a receiver that is still watching takes the
// hand-over at once. The watch does not yield between looks: on a busy machine a yield hands
// the processor to another process for a whole time slice, far longer than the watch. It is
// left out where the process has a single processor: the watcher, often of a higher priority,
// would only keep the thread it waits for from running.
#ifndef SDK_RUNTIME_CS_SPIN_H
#define SDK_RUNTIME_CS_SPIN_H

#include <sched.h>
#include <stdint.h>

#include <chrono>

// Longer than a whole chip round trip of the emulated link (about 40-100 us when no hand-over
// sleeps), so that in a stream of requests no side of it sleeps; a shorter watch ends before
// the next hand-over comes and only adds its own time.
constexpr uint32_t kCsSpinRoundTripUs = 300;

inline bool cs_spin_worthwhile() {
    static const bool several = [] {
        cpu_set_t set;
        return sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 1;
    }();
    return several;
}

// Looks at ready() for up to `us` microseconds; true when it held.
template <class Ready> bool cs_spin_wait(uint32_t us, Ready ready) {
    if (us == 0 || !cs_spin_worthwhile()) return ready();
    auto end = std::chrono::steady_clock::now() + std::chrono::microseconds(us);
    do {
        for (int i = 0; i < 32; ++i) {
            if (ready()) return true;
#if defined(__x86_64__) || defined(__i386__)
            __builtin_ia32_pause();
#endif
        }
    } while (std::chrono::steady_clock::now() < end);
    return ready();
}

#endif
