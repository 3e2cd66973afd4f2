// The bare datagram round trip between two processes of this machine: the floor of the chip
// request round trip. A request-sized datagram goes out on the socket type of the management
// link, a response-sized one comes back from an echo process; nothing else happens.
//
// How fast the machine carries that depends on how the two ends wait, and which way is
// fastest depends on the machine (a real-time wake-up may cost more than an ordinary one on a
// virtual machine's processor, a wake-up on another processor more than a hand-over on the same
// one, and no wake-up at all least). So several kinds are measured and the fastest counts:
//  - both ends blocking, at one real-time level (where that is granted);
//  - both ends blocking, at the default policy;
//  - both ends blocking at the default policy on one shared processor;
//  - both ends watching on two processors of their own: each looks for the next datagram
//    without blocking for a bounded while (as the link's own threads do) before it blocks, so a
//    stream of round trips never sleeps; at the default policy and at the real-time level.
// The socket pair is connected, so no send looks its peer up: the cheapest datagram there is.
#ifndef PON_BENCH_BARE_ROUND_TRIP_H
#define PON_BENCH_BARE_ROUND_TRIP_H

#include <errno.h>
#include <pthread.h>
#include <sched.h>
#include <signal.h>
#include <stdint.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <vector>

namespace bare_round_trip {

enum Kind { kRealTime, kDefault, kSharedCpu, kWatching, kWatchingRealTime, kKinds };

inline const char *kind_text(int k) {
    static const char *const t[kKinds] = {
        "both ends real-time, blocking",
        "both ends default policy, blocking",
        "both ends default policy on one processor, blocking",
        "both ends watching on two processors, default policy",
        "both ends watching on two processors, real-time",
    };
    return k >= 0 && k < kKinds ? t[k] : "?";
}

// The level of the link's own receive thread (the lowest of its request path).
constexpr int kRealTimeLevel = 52;
// As long as the link's own watch before it sleeps.
constexpr uint64_t kWatchUs = 300;
constexpr size_t kRequestBytes = 16 + 58, kAnswerBytes = 16 + 14 + 50;

inline uint64_t now_ns() {
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return uint64_t(t.tv_sec) * 1000000000u + uint64_t(t.tv_nsec);
}

inline bool watches(int k) {
    return k == kWatching || k == kWatchingRealTime;
}
inline bool real_time(int k) {
    return k == kRealTime || k == kWatchingRealTime;
}

// A datagram into buf: watched for up to kWatchUs first when `watch`, then waited for.
inline ssize_t take(int fd, void *buf, size_t len, bool watch) {
    if (watch) {
        uint64_t end = now_ns() + kWatchUs * 1000;
        do {
            for (int i = 0; i < 32; ++i) {
                ssize_t n = recv(fd, buf, len, MSG_DONTWAIT);
                if (n >= 0 || (errno != EAGAIN && errno != EINTR)) return n;
            }
        } while (now_ns() < end);
    }
    ssize_t n;
    do n = recv(fd, buf, len, 0);
    while (n < 0 && errno == EINTR);
    return n;
}

// The processors this process may run on, in order.
inline std::vector<int> allowed_cpus() {
    std::vector<int> v;
    cpu_set_t set;
    if (sched_getaffinity(0, sizeof set, &set) == 0)
        for (int c = 0; c < CPU_SETSIZE; ++c)
            if (CPU_ISSET(c, &set)) v.push_back(c);
    return v;
}

// Where each end of a kind runs: -1 anywhere. The shared processor is the last one; the two
// watching ends take the two before it.
inline void placement(int k, int &near_cpu, int &far_cpu) {
    std::vector<int> c = allowed_cpus();
    near_cpu = far_cpu = -1;
    if (k == kSharedCpu && !c.empty()) near_cpu = far_cpu = c.back();
    if (watches(k) && c.size() >= 3) {
        near_cpu = c[c.size() - 3];
        far_cpu = c[c.size() - 2];
    } else if (watches(k) && c.size() == 2) {
        near_cpu = c[0];
        far_cpu = c[1];
    }
}

inline bool set_policy(bool rt) {
    sched_param sp{};
    sp.sched_priority = rt ? kRealTimeLevel : 0;
    return pthread_setschedparam(pthread_self(), rt ? SCHED_RR : SCHED_OTHER, &sp) == 0;
}

inline void pin(int cpu) {
    if (cpu < 0) return;
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(cpu, &one);
    pthread_setaffinity_np(pthread_self(), sizeof one, &one);
}

// One kind: its echo process, forked at construction and ended at destruction. Fork it before
// the calling process starts threads where it can: the echo runs only async-signal-safe calls.
class PingPong {
  public:
    explicit PingPong(int kind) : kind_(kind) {
        placement(kind, near_cpu_, far_cpu_);
        int sv[2];
        if (socketpair(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0, sv) != 0) return;
        echo_ = fork();
        if (echo_ == 0) {
            close(sv[0]);
            if (real_time(kind)) set_policy(true);
            pin(far_cpu_);
            uint8_t b[1600];
            for (;;) {
                if (take(sv[1], b, sizeof b, watches(kind)) <= 0) _exit(0);
                if (send(sv[1], b, kAnswerBytes, 0) < 0) _exit(0);
            }
        }
        close(sv[1]);
        if (echo_ < 0) {
            close(sv[0]);
            return;
        }
        fd_ = sv[0];
    }
    ~PingPong() {
        if (fd_ >= 0) close(fd_);
        // A datagram socket sees no end when its peer closes: the echo is ended here.
        if (echo_ > 0) {
            kill(echo_, SIGKILL);
            waitpid(echo_, nullptr, 0);
        }
    }
    PingPong(const PingPong &) = delete;
    PingPong &operator=(const PingPong &) = delete;

    int kind() const { return kind_; }
    // False once a real-time kind found real-time scheduling refused (it ran at the default).
    bool granted() const { return granted_; }

    // n round trips from the calling thread, their times (us) appended to lat. The thread takes
    // the kind's policy and processor for the batch and gets its own back after it.
    bool batch(int n, std::vector<double> &lat) {
        if (fd_ < 0) return false;
        int policy;
        sched_param was{};
        pthread_getschedparam(pthread_self(), &policy, &was);
        cpu_set_t all;
        bool pinned =
            near_cpu_ >= 0 && pthread_getaffinity_np(pthread_self(), sizeof all, &all) == 0;
        if (!set_policy(real_time(kind_)) && real_time(kind_)) granted_ = false;
        if (pinned) pin(near_cpu_);
        uint8_t b[1600] = {};
        bool ok = true;
        for (int i = 0; i < n; ++i) {
            uint64_t t0 = now_ns();
            if (send(fd_, b, kRequestBytes, 0) < 0 || take(fd_, b, sizeof b, watches(kind_)) <= 0) {
                ok = false;
                break;
            }
            lat.push_back(double(now_ns() - t0) / 1000.0);
        }
        if (pinned) pthread_setaffinity_np(pthread_self(), sizeof all, &all);
        pthread_setschedparam(pthread_self(), policy, &was);
        return ok;
    }

  private:
    int kind_;
    int near_cpu_ = -1, far_cpu_ = -1;
    int fd_ = -1;
    pid_t echo_ = -1;
    bool granted_ = true;
};

inline double median(std::vector<double> v) {
    if (v.empty()) return 0;
    size_t at = v.size() / 2;
    std::nth_element(v.begin(), v.begin() + long(at), v.end());
    return v[at];
}

// The fastest kind's median (us) of a few measurements of each kind, one kind after another:
// whether two ends share a processor changes a figure severalfold from one measurement to the
// next. 0 when nothing could be measured.
inline double fastest_us(int rounds = 3, int warm = 200, int counted = 1000) {
    double best = 0;
    for (int round = 0; round < rounds; ++round)
        for (int k = 0; k < kKinds; ++k) {
            PingPong p(k);
            std::vector<double> v;
            v.reserve(size_t(warm + counted));
            if (!p.batch(warm + counted, v) || (real_time(k) && !p.granted())) continue;
            v.erase(v.begin(), v.begin() + warm);
            double us = median(v);
            if (us > 0 && (best == 0 || us < best)) best = us;
        }
    return best;
}

} // namespace bare_round_trip

#endif
