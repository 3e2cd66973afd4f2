// The front-end turn and the per-thread note of who holds it.
#include "platform/lyr/frontend_turn.h"
#include "platform/lyr/lyr_sys.h"

#include <cerrno>

namespace {

struct TurnState {
    bool held = false;
    bool may_release = false;
    bool released = false;
    const lyr::frontend_turn_hooks *hooks = nullptr;
};

thread_local TurnState t_turn;

} // namespace

namespace lyr {

frontend_turn &frontend_turn::get() {
    // Never destroyed: handler threads may still give it back while the process ends.
    static frontend_turn *turn = new frontend_turn;
    return *turn;
}

void frontend_turn::lock() {
    std::unique_lock<std::mutex> lk(mu_);
    uint64_t mine = next_++;
    cv_.wait(lk, [&] { return serving_ == mine; });
}

void frontend_turn::unlock() {
    {
        std::lock_guard<std::mutex> lk(mu_);
        ++serving_;
    }
    cv_.notify_all();
}

void frontend_turn_enter(bool may_release, const frontend_turn_hooks *hooks) {
    t_turn = TurnState{true, may_release, false, hooks};
}

void frontend_turn_leave() {
    t_turn = TurnState{};
}

} // namespace lyr

extern "C" {

// Both follow the thread's note of the turn, which the analysis does not see.
LYR_NO_THREAD_SAFETY_ANALYSIS int frontend_turn_release(void) {
    TurnState &s = t_turn;
    if (!s.held || !s.may_release || s.released) return 0;
    s.released = true;
    lyr::frontend_turn::get().unlock();
    if (s.hooks && s.hooks->released) s.hooks->released(s.hooks->arg);
    return 1;
}

LYR_NO_THREAD_SAFETY_ANALYSIS void frontend_turn_reacquire(int released) {
    TurnState &s = t_turn;
    if (!released || !s.released) return;
    lyr::frontend_turn::get().lock();
    s.released = false;
}

int frontend_turn_held(void) {
    return t_turn.held && !t_turn.released;
}

void frontend_turn_sleep_ms(uint64_t ms) {
    int t = frontend_turn_release();
    lyr_sleep_ms(ms);
    frontend_turn_reacquire(t);
}

int frontend_turn_sem_wait(sem_t *s) {
    int rc;
    while ((rc = sem_trywait(s)) != 0 && errno == EINTR) {
    }
    if (rc == 0 || errno != EAGAIN) return rc;
    int t = frontend_turn_release();
    rc = lyr_sem_wait(s);
    frontend_turn_reacquire(t);
    return rc;
}

} // extern "C"
