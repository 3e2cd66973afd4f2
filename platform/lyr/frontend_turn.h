/* liblyr front-end turn: the vty, the SNMP sub-agent and the web service run their handlers one
 * at a time, each holding the turn while it runs. A handler gives the turn up only while it waits
 * on a chip or an ONU answer (or sleeps for one), so that the event loop and the other sessions
 * go on meanwhile, and takes it back before it goes on. Everything else that runs on the event
 * loop holds the turn for its whole run, waits included.
 *
 * A wait site changes by one call pair:
 *
 *     int t = frontend_turn_release();
 *     ...the timed wait...
 *     frontend_turn_reacquire(t);
 *
 * Both are no-ops on any thread that does not hold the turn as a front-end handler (the SDK's
 * and the driver's own threads, start-up). A handler that released the turn must check again
 * what another handler may have changed meanwhile. */
#ifndef PON_PLATFORM_LYR_FRONTEND_TURN_H
#define PON_PLATFORM_LYR_FRONTEND_TURN_H

#include <semaphore.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Gives the turn up when this thread holds it as a front-end handler; returns 1 when it did (to
 * be handed to frontend_turn_reacquire), else 0. */
int frontend_turn_release(void);
/* Takes the turn back after frontend_turn_release returned 1; does nothing for 0. */
void frontend_turn_reacquire(int released);
/* Whether this thread holds the turn. */
int frontend_turn_held(void);

/* A sleep of a handler: the turn is given up for it. */
void frontend_turn_sleep_ms(uint64_t ms);
/* Takes a semaphore that another handler may hold across its own wait on an ONU or a chip: the
 * turn is given up only when the semaphore is not free at once. 0, or -1 as sem_wait. */
int frontend_turn_sem_wait(sem_t *s);

#ifdef __cplusplus
}

#include <condition_variable>
#include <cstdint>
#include <mutex>

#include "platform/lyr/checked_mutex.h"

namespace lyr {

/* The turn itself: a first-come first-served lock, so that a handler whose answer came is not
 * kept waiting by a busy loop that takes and gives the turn again and again. One per process. */
class LYR_CAPABILITY("mutex") frontend_turn {
  public:
    static frontend_turn &get();
    void lock() LYR_ACQUIRE();
    void unlock() LYR_RELEASE();

    frontend_turn(const frontend_turn &) = delete;
    frontend_turn &operator=(const frontend_turn &) = delete;

  private:
    frontend_turn() = default;
    std::mutex mu_;
    std::condition_variable cv_;
    uint64_t next_ = 0, serving_ = 0;
};

/* How the event loop learns that a front-end handler running on one of its handler threads gave
 * the turn up (so the loop goes on) or took it back. Set per handler thread by the loop. */
struct frontend_turn_hooks {
    void (*released)(void *arg);
    void *arg;
};

/* Marks this thread as holding the turn (taken by the caller) as a front-end handler (may_release
 * true: waits give it up) or as anything else (false); `hooks` may be null. */
void frontend_turn_enter(bool may_release, const frontend_turn_hooks *hooks);
/* The thread no longer holds the turn (given back by the caller). */
void frontend_turn_leave();

/* A lock of a mutex that another handler may hold across its wait: as frontend_turn_sem_wait. */
template <class Mutex> void frontend_turn_lock(Mutex &m) LYR_ACQUIRE(m) {
    if (m.try_lock()) return;
    int t = frontend_turn_release();
    m.lock();
    frontend_turn_reacquire(t);
}

template <class Mutex> class LYR_SCOPED_CAPABILITY frontend_turn_guard {
  public:
    explicit frontend_turn_guard(Mutex &m) LYR_ACQUIRE(m) : m_(m) { frontend_turn_lock(m_); }
    ~frontend_turn_guard() LYR_RELEASE() { m_.unlock(); }
    frontend_turn_guard(const frontend_turn_guard &) = delete;
    frontend_turn_guard &operator=(const frontend_turn_guard &) = delete;

  private:
    Mutex &m_;
};

} // namespace lyr

#endif

#endif
