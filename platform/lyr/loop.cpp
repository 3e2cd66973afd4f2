// The event loop: one-shot registrations of reads, writes, timers and events, served on one
// thread with poll(2). Registrations may come from any thread: they take the master's lock and
// wake the loop through an eventfd.
//
// Every handler runs holding the front-end turn. The front ends' handlers (their arguments are
// marked with lyr_loop_frontend) run on handler threads of the loop: the loop hands one over and
// waits until it has ended or gave the turn up to wait on a chip or an ONU, and then goes on with
// the next registration. Registrations of an argument whose handler is still in flight wait until
// it has ended, so a session's handlers never overlap and keep their order.
#include "platform/lyr/frontend_turn.h"
#include "platform/lyr/lyr.h"
#include "platform/lyr/lyr_priv.h"
#include "platform/lyr/lyr_sys.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <thread>
#include <vector>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/eventfd.h>
#include <unistd.h>

namespace {

// Which queue a registration is on.
enum Queue { Q_NONE, Q_READ, Q_WRITE, Q_TIMER, Q_EVENT, Q_READY };

struct Reg {
    struct thread t; // first member: a struct thread * given out is a Reg *
    Queue q;
    uint64_t seq;
};

Reg *reg_of(struct thread *t) {
    return reinterpret_cast<Reg *>(t);
}

struct TimerOrder {
    bool operator()(const Reg *a, const Reg *b) const {
        if (a->t.when_ms != b->t.when_ms) return a->t.when_ms < b->t.when_ms;
        return a->seq < b->seq;
    }
};

// Intrusive FIFO over thread.next/prev.
struct Fifo {
    struct thread *head = nullptr, *tail = nullptr;
    bool empty() const { return head == nullptr; }
    void push(struct thread *t) {
        t->next = nullptr;
        t->prev = tail;
        if (tail)
            tail->next = t;
        else
            head = t;
        tail = t;
    }
    void remove(struct thread *t) {
        if (t->prev)
            t->prev->next = t->next;
        else
            head = t->next;
        if (t->next)
            t->next->prev = t->prev;
        else
            tail = t->prev;
        t->next = t->prev = nullptr;
    }
    struct thread *pop() {
        struct thread *t = head;
        if (t) remove(t);
        return t;
    }
};

// The handler's copy of the registration a handler thread runs (thread_cancel ignores it).
thread_local struct thread *t_running_copy = nullptr;

// The loop's thread holds the turn from the return of thread_fetch with a registration to its
// next call, so that what it runs between two fetches (a handler, start-up steps) holds it too.
thread_local bool t_loop_holds = false;

// Both follow this thread's note of the turn, which the analysis does not see.
LYR_NO_THREAD_SAFETY_ANALYSIS void loop_take_turn() {
    if (t_loop_holds) return;
    lyr::frontend_turn::get().lock();
    lyr::frontend_turn_enter(false, nullptr);
    t_loop_holds = true;
}

LYR_NO_THREAD_SAFETY_ANALYSIS void loop_give_turn() {
    if (!t_loop_holds) return;
    t_loop_holds = false;
    lyr::frontend_turn_leave();
    lyr::frontend_turn::get().unlock();
}

// A handler thread: runs one front-end handler at a time.
struct Handler {
    std::thread th;
    struct thread_master *m = nullptr;
    Reg *reg = nullptr; // the registration being run, owned here until its handler ended
    struct thread copy {};
    bool has_job = false, suspended = false, done = false, quit = false;
    std::condition_variable cv;
    lyr::frontend_turn_hooks hooks{};
};

} // namespace

struct thread_master {
    std::mutex mu;
    Fifo read, write, event, ready;
    std::set<Reg *, TimerOrder> timers;
    uint64_t seq = 0;
    int wake_fd = -1;
    std::atomic<bool> stop{false};
    std::atomic<std::thread::id> loop_thread;
    // The registration being run, kept until the next fetch so that a handler may still
    // cancel it (a no-op) through the pointer it stored; and the caller's copy of it.
    Reg *running = nullptr;
    struct thread *running_copy = nullptr;
    // Front ends: their arguments, the arguments whose handler is in flight (with how many), and
    // registrations cancelled by a handler thread, freed by the loop once it no longer polls them.
    std::set<void *> frontend;
    std::map<void *, unsigned> busy;
    std::vector<Reg *> graveyard;
    unsigned in_flight = 0;
    // Handler threads, under pool_mu; the loop waits on handed for the one it handed a job to.
    std::mutex pool_mu;
    std::condition_variable handed;
    std::vector<std::unique_ptr<Handler>> handlers;
    std::vector<Handler *> idle_handlers;

    Fifo *fifo(Queue q) {
        switch (q) {
        case Q_READ: return &read;
        case Q_WRITE: return &write;
        case Q_EVENT: return &event;
        case Q_READY: return &ready;
        default: return nullptr;
        }
    }
    bool idle() const {
        return read.empty() && write.empty() && event.empty() && ready.empty() && timers.empty() &&
               in_flight == 0;
    }
    bool on_loop_thread() const { return std::this_thread::get_id() == loop_thread.load(); }
};

namespace {

void wake(struct thread_master *m) {
    uint64_t one = 1;
    // A full counter already means "wake up", so a failed write loses nothing.
    while (write(m->wake_fd, &one, sizeof one) < 0 && errno == EINTR) {
    }
}

void drain_wake(struct thread_master *m) {
    uint64_t v;
    while (read(m->wake_fd, &v, sizeof v) < 0 && errno == EINTR) {
    }
}

// Takes a registration off whatever queue it is on. Lock held.
void unqueue(struct thread_master *m, Reg *r) {
    if (r->q == Q_TIMER)
        m->timers.erase(r);
    else if (Fifo *f = m->fifo(r->q))
        f->remove(&r->t);
    r->q = Q_NONE;
}

struct thread *add(struct thread_master *m, enum thread_type type, Queue q, thread_func f,
                   void *arg, int fdval, uint64_t when_ms) {
    if (!m || !f) return nullptr;
    auto *r = new Reg{};
    r->t.type = type;
    r->t.master = m;
    r->t.func = f;
    r->t.arg = arg;
    r->t.u.fd = fdval;
    r->t.when_ms = when_ms;
    {
        std::lock_guard<std::mutex> lk(m->mu);
        r->seq = m->seq++;
        r->q = q;
        if (q == Q_TIMER)
            m->timers.insert(r);
        else
            m->fifo(q)->push(&r->t);
    }
    // The loop thread itself is not in poll while it registers; any other thread wakes it.
    if (std::this_thread::get_id() != m->loop_thread.load()) wake(m);
    return &r->t;
}

uint64_t deadline_after_ms(long ms) {
    return lyr_now_ms() + (ms > 0 ? static_cast<uint64_t>(ms) : 0);
}

// Frees a registration taken off its queue: at once on the loop's thread, else once the loop no
// longer holds it in a poll set. Lock held.
void discard(struct thread_master *m, Reg *r) {
    if (m->on_loop_thread())
        delete r;
    else
        m->graveyard.push_back(r);
}

void handler_released(void *arg) {
    auto *h = static_cast<Handler *>(arg);
    {
        std::lock_guard<std::mutex> lk(h->m->pool_mu);
        h->suspended = true;
    }
    h->m->handed.notify_all();
}

void handler_main(Handler *h) {
    // Process signals go to the threads that wait for them, never into a front end's handler.
    sigset_t all;
    sigfillset(&all);
    for (int s : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGTRAP}) sigdelset(&all, s);
    pthread_sigmask(SIG_BLOCK, &all, nullptr);
    struct thread_master *m = h->m;
    for (;;) {
        {
            std::unique_lock<std::mutex> lk(m->pool_mu);
            h->cv.wait(lk, [h] { return h->has_job || h->quit; });
            if (!h->has_job) return;
        }
        lyr::frontend_turn &turn = lyr::frontend_turn::get();
        turn.lock();
        lyr::frontend_turn_enter(true, &h->hooks);
        t_running_copy = &h->copy;
        h->copy.func(&h->copy);
        t_running_copy = nullptr;
        lyr::frontend_turn_leave();
        turn.unlock();
        {
            std::lock_guard<std::mutex> lk(m->mu);
            auto it = m->busy.find(h->copy.arg);
            if (it != m->busy.end() && --it->second == 0) m->busy.erase(it);
            --m->in_flight;
            delete h->reg;
            h->reg = nullptr;
        }
        // What waited for this argument may run now.
        wake(m);
        {
            std::lock_guard<std::mutex> lk(m->pool_mu);
            h->has_job = false;
            h->done = true;
            m->idle_handlers.push_back(h);
        }
        m->handed.notify_all();
    }
}

// Runs the fetched registration of a front end on a handler thread; returns once its handler
// ended or waits on a chip or an ONU. Loop thread, not holding the turn.
void hand_to_handler(struct thread_master *m, struct thread *t) {
    Handler *h = nullptr;
    std::unique_lock<std::mutex> lk(m->pool_mu);
    if (!m->idle_handlers.empty()) {
        h = m->idle_handlers.back();
        m->idle_handlers.pop_back();
    } else {
        auto fresh = std::make_unique<Handler>();
        h = fresh.get();
        h->m = m;
        h->hooks = {handler_released, h};
        h->th = std::thread(handler_main, h);
        m->handlers.push_back(std::move(fresh));
    }
    {
        std::lock_guard<std::mutex> rl(m->mu);
        h->reg = m->running;
        m->running = nullptr;
        m->running_copy = nullptr;
        ++m->busy[t->arg];
        ++m->in_flight;
    }
    h->copy = *t;
    h->has_job = true;
    h->suspended = h->done = false;
    h->cv.notify_one();
    m->handed.wait(lk, [h] { return h->suspended || h->done; });
}

// The same from a loop that may hold the turn: it is given to the handler meanwhile.
void hand_over(struct thread_master *m, struct thread *t) {
    bool held = t_loop_holds;
    loop_give_turn();
    hand_to_handler(m, t);
    if (held) loop_take_turn();
}

} // namespace

extern "C" {

struct thread_master *thread_master_create(void) {
    int fd = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (fd < 0) return nullptr;
    auto *m = new thread_master;
    m->wake_fd = fd;
    m->loop_thread.store(std::this_thread::get_id());
    return m;
}

void thread_master_free(struct thread_master *m) {
    if (!m) return;
    loop_give_turn();
    {
        // Handlers in flight end first (their waits are bounded).
        std::unique_lock<std::mutex> lk(m->pool_mu);
        m->handed.wait(lk, [m] { return m->idle_handlers.size() == m->handlers.size(); });
        for (auto &h : m->handlers) {
            h->quit = true;
            h->cv.notify_one();
        }
    }
    for (auto &h : m->handlers) h->th.join();
    m->handlers.clear();
    for (Reg *r : m->graveyard) delete r;
    m->graveyard.clear();
    lyr_signal_master_gone(m);
    for (Fifo *f : {&m->read, &m->write, &m->event, &m->ready})
        while (struct thread *t = f->pop()) delete reg_of(t);
    delete m->running;
    for (Reg *r : m->timers) delete r;
    m->timers.clear();
    close(m->wake_fd);
    delete m;
}

struct thread *thread_add_read(struct thread_master *m, thread_func f, void *arg, int fd) {
    if (fd < 0) return nullptr;
    return add(m, THREAD_READ, Q_READ, f, arg, fd, 0);
}

struct thread *thread_add_write(struct thread_master *m, thread_func f, void *arg, int fd) {
    if (fd < 0) return nullptr;
    return add(m, THREAD_WRITE, Q_WRITE, f, arg, fd, 0);
}

struct thread *thread_add_timer(struct thread_master *m, thread_func f, void *arg, long sec) {
    long ms = sec > 0 ? (sec > LONG_MAX / 1000 ? LONG_MAX : sec * 1000) : 0;
    return add(m, THREAD_TIMER, Q_TIMER, f, arg, 0, deadline_after_ms(ms));
}

struct thread *thread_add_timer_msec(struct thread_master *m, thread_func f, void *arg, long ms) {
    return add(m, THREAD_TIMER, Q_TIMER, f, arg, 0, deadline_after_ms(ms));
}

struct thread *thread_add_event(struct thread_master *m, thread_func f, void *arg, int val) {
    return add(m, THREAD_EVENT, Q_EVENT, f, arg, val, 0);
}

void thread_cancel(struct thread *t) {
    if (!t || !t->master) return;
    struct thread_master *m = t->master;
    // The handler's own copy: it is running already.
    if (t == t_running_copy || (m->on_loop_thread() && t == m->running_copy)) return;
    Reg *r = reg_of(t);
    std::lock_guard<std::mutex> lk(m->mu);
    if (r->q == Q_NONE) return;
    unqueue(m, r);
    discard(m, r);
}

void thread_cancel_arg(struct thread_master *m, void *arg) {
    if (!m) return;
    std::vector<Reg *> gone;
    {
        std::lock_guard<std::mutex> lk(m->mu);
        for (Fifo *f : {&m->read, &m->write, &m->event, &m->ready})
            for (struct thread *t = f->head; t; t = t->next)
                if (t->arg == arg) gone.push_back(reg_of(t));
        for (Reg *r : m->timers)
            if (r->t.arg == arg) gone.push_back(r);
        for (Reg *r : gone) {
            unqueue(m, r);
            discard(m, r);
        }
    }
}

struct thread *thread_fetch(struct thread_master *m, struct thread *fetch) {
    if (!m || !fetch) return nullptr;
    // Handlers that waited go on while the loop polls; it takes the turn again for what it hands
    // out.
    loop_give_turn();
    m->loop_thread.store(std::this_thread::get_id());
    delete m->running;
    m->running = nullptr;
    m->running_copy = nullptr;
    std::vector<pollfd> pfds;
    std::vector<Reg *> owners;
    for (;;) {
        if (m->stop.load()) return nullptr;
        lyr_signal_loop_pass(m);
        std::unique_lock<std::mutex> lk(m->mu);
        for (Reg *r : m->graveyard) delete r;
        m->graveyard.clear();
        // The first ready registration whose argument has no handler in flight.
        struct thread *next = m->ready.head;
        while (next && !m->busy.empty() && m->busy.count(next->arg)) next = next->next;
        if (next) {
            m->ready.remove(next);
            Reg *r = reg_of(next);
            *fetch = r->t;
            fetch->next = fetch->prev = nullptr;
            r->q = Q_NONE;
            m->running = r;
            m->running_copy = fetch;
            lk.unlock();
            loop_take_turn();
            return fetch;
        }
        if (m->idle()) return nullptr;

        // Build this pass's poll set; only this thread removes registrations, so the
        // pointers stay valid while the lock is released for poll.
        pfds.clear();
        owners.clear();
        pfds.push_back({m->wake_fd, POLLIN, 0});
        owners.push_back(nullptr);
        for (struct thread *t = m->read.head; t; t = t->next) {
            pfds.push_back({t->u.fd, POLLIN, 0});
            owners.push_back(reg_of(t));
        }
        for (struct thread *t = m->write.head; t; t = t->next) {
            pfds.push_back({t->u.fd, POLLOUT, 0});
            owners.push_back(reg_of(t));
        }
        int timeout = -1;
        if (!m->event.empty()) {
            timeout = 0;
        } else if (!m->timers.empty()) {
            uint64_t now = lyr_now_ms(), when = (*m->timers.begin())->t.when_ms;
            uint64_t wait = when > now ? when - now : 0;
            timeout = wait > INT32_MAX ? INT32_MAX : static_cast<int>(wait);
        }
        lk.unlock();
        int n = poll(pfds.data(), pfds.size(), timeout);
        int err = errno;
        if (n < 0 && err != EINTR) {
            zlog_err(nullptr, "event loop: poll failed: %s", strerror(err));
            return nullptr;
        }
        if (n > 0 && pfds[0].revents) drain_wake(m);
        lk.lock();

        // Events first, then due timers in deadline order, then descriptors.
        while (struct thread *t = m->event.pop()) {
            reg_of(t)->q = Q_READY;
            m->ready.push(t);
        }
        uint64_t now = lyr_now_ms();
        while (!m->timers.empty() && (*m->timers.begin())->t.when_ms <= now) {
            Reg *r = *m->timers.begin();
            m->timers.erase(m->timers.begin());
            r->q = Q_READY;
            m->ready.push(&r->t);
        }
        if (n > 0) {
            for (size_t i = 1; i < pfds.size(); ++i) {
                if (!pfds[i].revents) continue;
                // Errors and hang-ups are ready too: the handler's read or write sees them.
                Reg *r = owners[i];
                if (r->q != Q_READ && r->q != Q_WRITE) continue; // cancelled meanwhile
                unqueue(m, r);
                r->q = Q_READY;
                m->ready.push(&r->t);
            }
        }
    }
}

void thread_call(struct thread *t) {
    if (!t || !t->func) return;
    struct thread_master *m = t->master;
    if (m && t == m->running_copy && m->on_loop_thread()) {
        bool frontend;
        {
            std::lock_guard<std::mutex> lk(m->mu);
            frontend = m->frontend.count(t->arg) != 0;
        }
        if (frontend) {
            hand_over(m, t);
            return;
        }
    }
    if (frontend_turn_held()) {
        t->func(t);
        return;
    }
    lyr::frontend_turn &turn = lyr::frontend_turn::get();
    turn.lock();
    lyr::frontend_turn_enter(false, nullptr);
    t->func(t);
    lyr::frontend_turn_leave();
    turn.unlock();
}

void thread_master_stop(struct thread_master *m) {
    if (!m) return;
    m->stop.store(true);
    wake(m);
}

} // extern "C"

void lyr_loop_frontend(struct thread_master *m, void *arg, int on) {
    if (!m || !arg) return;
    std::lock_guard<std::mutex> lk(m->mu);
    if (on)
        m->frontend.insert(arg);
    else
        m->frontend.erase(arg);
}
