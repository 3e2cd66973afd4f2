// A bounded watch before a blocking wait. On the request path each hand-over between threads
// that finds its receiver asleep costs a wake-up, which on a virtual machine's processor runs to
// tens of microseconds; a receiver that is still watching takes the hand-over at once. The
// watch does not yield between looks: on a busy machine a yield hands the processor to another
// process for a whole time slice, far longer than the watch.
//
// The watchers are the link's real-time threads: ordinary work of the machine gives way to
// them, so a watch still pays on a machine whose every processor is taken by such work, and
// the machine's count of running threads does not bound them. What bounds them is their own
// number: the watchers of this process take at most half of its processors, so the threads
// they wait for always find one, and a single processor is never watched on. One watch is cut
// short where no processor is free: that of a thread which has just sent work to another
// process (the chip's end). With no processor free, a woken process is put on the sender's own
// processor, and a real-time watcher there keeps it from running until the watch ends; not
// watching at all costs every hand-over to that thread a wake-up, which on a full machine runs
// to about 20 us here. The short watch still covers the next hand-over of a peer that answers
// at once, and holds up a peer that sleeps and wakes on the watcher's processor only that long.
//
// Of those watchers, the requesters waiting for their own answers (many threads at a time in a
// burst of requests) hold only some: the rest stay for the stages every request passes through
// one after another (the link's transmit, receive and core threads, the OAM handlers). A stage
// that finds no watch left costs every request behind it a wake-up, a requester only its own.
//
// Each place halves its watch after a wait longer than the full watch (a lull, or a round trip
// so slow that the watch would only add its own time) and goes back to the full watch after a
// wait it would have covered.
#ifndef SDK_RUNTIME_CS_SPIN_H
#define SDK_RUNTIME_CS_SPIN_H

#include <fcntl.h>
#include <sched.h>
#include <semaphore.h>
#include <stdint.h>
#include <stdio.h>
#include <unistd.h>

#include <atomic>
#include <chrono>

// Longer than a whole chip round trip of the emulated link (about 40-100 us when no hand-over
// sleeps), so that in a stream of requests no side of it sleeps; a shorter watch ends before
// the next hand-over comes and only adds its own time.
constexpr uint32_t kCsSpinRoundTripUs = 300;
// The shortest watch a place comes down to.
constexpr uint32_t kCsSpinShortestUs = 20;
// The watch of a thread that has just passed work to another process, on a machine with no
// processor free: a whole round trip of a peer that answers at once (about 10-15 us here).
constexpr uint32_t kCsSpinPassingOnFullUs = 30;

inline uint64_t cs_spin_clock_us() {
    return uint64_t(std::chrono::duration_cast<std::chrono::microseconds>(
                        std::chrono::steady_clock::now().time_since_epoch())
                        .count());
}

// Threads ready to run right now, machine-wide (the kernel's count in /proc/loadavg); -1 when
// it cannot be read.
inline int cs_spin_running_now() {
    int fd = open("/proc/loadavg", O_RDONLY | O_CLOEXEC);
    if (fd < 0) return -1;
    char b[128];
    ssize_t n = read(fd, b, sizeof b - 1);
    close(fd);
    if (n <= 0) return -1;
    b[n] = '\0';
    double l1, l5, l15;
    int running = -1, all;
    if (sscanf(b, "%lf %lf %lf %d/%d", &l1, &l5, &l15, &running, &all) != 5) return -1;
    return running;
}

// Processors this process may run on.
inline int cs_spin_cpus() {
    static const int cpus = [] {
        cpu_set_t set;
        return sched_getaffinity(0, sizeof set, &set) == 0 ? CPU_COUNT(&set) : 1;
    }();
    return cpus;
}

// Threads of this process watching right now.
inline std::atomic<int> &cs_spin_watchers() {
    static std::atomic<int> n{0};
    return n;
}

// One place that watches before it sleeps; the threads waiting there share it. A place whose
// waiter has just sent work to another process passes it on (a message queue's, set by
// cs_queue_spin_set_passing_on). A requesters' place is one where requesters wait for their
// own answers.
struct cs_spin_place {
    uint32_t max_us;
    std::atomic<uint32_t> now_us;
    bool passes_on = false;
    bool requesters = false;
    explicit constexpr cs_spin_place(uint32_t us, bool requesters_wait = false)
        : max_us(us), now_us(us), requesters(requesters_wait) {}
};

// The threads of the stages every request passes through (transmit, receive, core, two OAM
// handlers).
constexpr int kCsSpinStageThreads = 5;

// How many of this process's watchers may be requesters: the watchers half the processors
// allow, less one for each stage thread but never more than half of them (so a machine with a
// single watcher gives it to whoever comes first).
inline int cs_spin_requesters_cap(int cpus) {
    int cap = cpus / 2;
    int kept = cap / 2 < kCsSpinStageThreads ? cap / 2 : kCsSpinStageThreads;
    return cap - kept;
}

// Requesters watching right now.
inline std::atomic<int> &cs_spin_requesters_watching() {
    static std::atomic<int> n{0};
    return n;
}

// The rule above: how long a place whose watch is now `us` may watch (0: not at all). `own` is
// this process's watchers apart from the asking thread, `running` the machine's count of
// running threads (-1 when unknown), asked for only by a place that passes work on.
template <class Running>
uint32_t cs_spin_watch_us(bool passes_on, int cpus, int own, uint32_t us, Running running) {
    if (cpus < 2 || own >= cpus / 2) return 0;
    if (!passes_on) return us;
    int r = running();
    if (r < 0 || r < cpus) return us;
    return us < kCsSpinPassingOnFullUs ? us : kCsSpinPassingOnFullUs;
}

// The machine's count is looked at every few milliseconds.
inline int cs_spin_running_lately() {
    static std::atomic<uint64_t> looked_us{0};
    static std::atomic<int> running{-1};
    uint64_t now = cs_spin_clock_us(), last = looked_us.load(std::memory_order_relaxed);
    if (now - last > 5000 && looked_us.compare_exchange_strong(last, now))
        running.store(cs_spin_running_now(), std::memory_order_relaxed);
    return running.load(std::memory_order_relaxed);
}

// Counts the asking thread among the watchers, if the rule lets it watch, and gives the watch
// it may keep (0: none); cs_spin_leave takes it off again.
inline uint32_t cs_spin_enter(const cs_spin_place &p, uint32_t us) {
    int cpus = cs_spin_cpus();
    if (p.requesters) {
        std::atomic<int> &r = cs_spin_requesters_watching();
        int cap = cs_spin_requesters_cap(cpus), m = r.load(std::memory_order_relaxed);
        do {
            if (m >= cap) return 0;
        } while (!r.compare_exchange_weak(m, m + 1, std::memory_order_relaxed));
    }
    std::atomic<int> &w = cs_spin_watchers();
    int n = w.load(std::memory_order_relaxed);
    uint32_t may;
    do {
        may = cs_spin_watch_us(p.passes_on, cpus, n, us, cs_spin_running_lately);
        if (may == 0) {
            if (p.requesters) cs_spin_requesters_watching().fetch_sub(1, std::memory_order_relaxed);
            return 0;
        }
    } while (!w.compare_exchange_weak(n, n + 1, std::memory_order_relaxed));
    return may;
}

inline void cs_spin_leave(const cs_spin_place &p) {
    cs_spin_watchers().fetch_sub(1, std::memory_order_relaxed);
    if (p.requesters) cs_spin_requesters_watching().fetch_sub(1, std::memory_order_relaxed);
}

// Looks at ready() up to the place's current watch; true when it held. After a watch that
// found nothing the caller blocks, then calls cs_spin_waited with the time the wait began.
template <class Ready> bool cs_spin_wait(cs_spin_place &p, Ready ready) {
    uint32_t us = p.now_us.load(std::memory_order_relaxed);
    if (us != 0) us = cs_spin_enter(p, us);
    if (us == 0) return ready();
    auto end = std::chrono::steady_clock::now() + std::chrono::microseconds(us);
    do {
        for (int i = 0; i < 32; ++i) {
            if (ready()) {
                cs_spin_leave(p);
                p.now_us.store(p.max_us, std::memory_order_relaxed);
                return true;
            }
#if defined(__x86_64__) || defined(__i386__)
            __builtin_ia32_pause();
#endif
        }
    } while (std::chrono::steady_clock::now() < end);
    cs_spin_leave(p);
    return ready();
}

inline void cs_spin_waited(cs_spin_place &p, uint64_t began_us) {
    uint32_t us = p.now_us.load(std::memory_order_relaxed);
    if (us == 0) return;
    if (cs_spin_clock_us() - began_us <= p.max_us)
        us = p.max_us;
    else
        us = us / 2 > kCsSpinShortestUs ? us / 2 : kCsSpinShortestUs;
    p.now_us.store(us, std::memory_order_relaxed);
}

// A semaphore taken at place p: watched for first, then waited for with block(s), which gives
// 0 when it took the semaphore; the place is told how long a wait that took it lasted. 0, or
// block's result.
template <class Block> int cs_spin_sem_wait(cs_spin_place &p, sem_t *s, Block block) {
    uint64_t from = cs_spin_clock_us();
    if (cs_spin_wait(p, [s] { return sem_trywait(s) == 0; })) return 0;
    int rc = block(s);
    if (rc == 0) cs_spin_waited(p, from);
    return rc;
}

#endif
