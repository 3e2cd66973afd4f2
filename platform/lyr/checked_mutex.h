/* liblyr checked locks: the one mutex type of the daemon, annotated for Clang's thread-safety
 * analysis (the Clang tree checks the lock order and the guarded data as errors), with a
 * per-thread count of the locks held, asserted zero where a chip request or an OAM request
 * starts to wait (sanitizer builds; elsewhere the count compiles away).
 *
 *     lyr::mutex g_unread_mu{"g_unread_mu"};
 *     int unread LYR_GUARDED_BY(g_unread_mu);
 *     ...
 *     lyr::lock_guard g(g_unread_mu);
 *
 * A lock held across a wait on purpose (the ONU state lock, the black-list lock, the leaf locks
 * held across their own chip requests) is a lyr::wait_mutex: the same lock, not counted. */
#ifndef PON_PLATFORM_LYR_CHECKED_MUTEX_H
#define PON_PLATFORM_LYR_CHECKED_MUTEX_H

#include <mutex>
#include <new>

#if defined(__clang__)
#define LYR_TSA(x) __attribute__((x))
#else
#define LYR_TSA(x)
#endif

#define LYR_CAPABILITY(x)             LYR_TSA(capability(x))
#define LYR_SCOPED_CAPABILITY         LYR_TSA(scoped_lockable)
#define LYR_GUARDED_BY(x)             LYR_TSA(guarded_by(x))
#define LYR_PT_GUARDED_BY(x)          LYR_TSA(pt_guarded_by(x))
#define LYR_ACQUIRED_BEFORE(...)      LYR_TSA(acquired_before(__VA_ARGS__))
#define LYR_ACQUIRED_AFTER(...)       LYR_TSA(acquired_after(__VA_ARGS__))
#define LYR_REQUIRES(...)             LYR_TSA(requires_capability(__VA_ARGS__))
#define LYR_ACQUIRE(...)              LYR_TSA(acquire_capability(__VA_ARGS__))
#define LYR_RELEASE(...)              LYR_TSA(release_capability(__VA_ARGS__))
#define LYR_TRY_ACQUIRE(...)          LYR_TSA(try_acquire_capability(__VA_ARGS__))
#define LYR_EXCLUDES(...)             LYR_TSA(locks_excluded(__VA_ARGS__))
#define LYR_ASSERT_CAPABILITY(x)      LYR_TSA(assert_capability(x))
#define LYR_RETURN_CAPABILITY(x)      LYR_TSA(lock_returned(x))
#define LYR_NO_THREAD_SAFETY_ANALYSIS LYR_TSA(no_thread_safety_analysis)

namespace lyr {

namespace lock_check {
/* The count itself (PON_LOCK_CHECK builds): a note per counted lock this thread holds. */
void taken(const void *lock, const char *name, const char *file, int line);
void given(const void *lock);
int held();
/* Aborts, naming every counted lock this thread holds, when there is one. `wait` says which
 * wait it is ("a chip request", "an OAM request"). */
void none_held(const char *wait);
} // namespace lock_check

/* Where a chip or an ONU answer is waited for: no counted lock may be held. */
inline void assert_no_lock_held(const char *wait) {
#ifdef PON_LOCK_CHECK
    lock_check::none_held(wait);
#else
    (void)wait;
#endif
}

class LYR_CAPABILITY("mutex") mutex {
  public:
    constexpr mutex() noexcept = default;
    constexpr explicit mutex(const char *name) noexcept : name_(name) {}
    mutex(const mutex &) = delete;
    mutex &operator=(const mutex &) = delete;

    void lock(const char *file = __builtin_FILE(), int line = __builtin_LINE()) LYR_ACQUIRE() {
        m_.lock();
        note_taken(file, line);
    }
    bool try_lock(const char *file = __builtin_FILE(), int line = __builtin_LINE())
        LYR_TRY_ACQUIRE(true) {
        if (!m_.try_lock()) return false;
        note_taken(file, line);
        return true;
    }
    void unlock() LYR_RELEASE() {
        note_given();
        m_.unlock();
    }
    /* For a pthread condition variable's wait; the lock stays counted meanwhile. */
    std::mutex::native_handle_type native_handle() { return m_.native_handle(); }
    const char *name() const { return name_; }
    bool counted() const { return counted_; }

  protected:
    constexpr mutex(const char *name, bool counted) noexcept : name_(name), counted_(counted) {}

  private:
    void note_taken(const char *file, int line) {
#ifdef PON_LOCK_CHECK
        if (counted_) lock_check::taken(this, name_, file, line);
#else
        (void)file;
        (void)line;
#endif
    }
    void note_given() {
#ifdef PON_LOCK_CHECK
        if (counted_) lock_check::given(this);
#endif
    }

    std::mutex m_;
    const char *name_ = "unnamed lock";
    bool counted_ = true;
};

/* A lock held across a chip or ONU wait on purpose: not counted by the wait sites' check. */
class LYR_CAPABILITY("mutex") wait_mutex : public mutex {
  public:
    constexpr wait_mutex() noexcept : mutex("unnamed lock", false) {}
    constexpr explicit wait_mutex(const char *name) noexcept : mutex(name, false) {}
};

template <class Mutex> class LYR_SCOPED_CAPABILITY lock_guard {
  public:
    explicit lock_guard(Mutex &m, const char *file = __builtin_FILE(), int line = __builtin_LINE())
        LYR_ACQUIRE(m)
        : m_(m) {
        m_.lock(file, line);
    }
    ~lock_guard() LYR_RELEASE() { m_.unlock(); }
    lock_guard(const lock_guard &) = delete;
    lock_guard &operator=(const lock_guard &) = delete;

  private:
    Mutex &m_;
};

/* A holder that may give the lock up and take it again (and wait on a condition_variable_any). */
template <class Mutex> class LYR_SCOPED_CAPABILITY unique_lock {
  public:
    explicit unique_lock(Mutex &m, const char *file = __builtin_FILE(), int line = __builtin_LINE())
        LYR_ACQUIRE(m)
        : m_(m) {
        m_.lock(file, line);
        owns_ = true;
    }
    unique_lock(Mutex &m, std::defer_lock_t) LYR_EXCLUDES(m) : m_(m) {}
    ~unique_lock() LYR_RELEASE() {
        if (owns_) m_.unlock();
    }
    void lock(const char *file = __builtin_FILE(), int line = __builtin_LINE()) LYR_ACQUIRE() {
        m_.lock(file, line);
        owns_ = true;
    }
    void unlock() LYR_RELEASE() {
        owns_ = false;
        m_.unlock();
    }
    bool owns_lock() const { return owns_; }
    unique_lock(const unique_lock &) = delete;
    unique_lock &operator=(const unique_lock &) = delete;

  private:
    Mutex &m_;
    bool owns_ = false;
};

} // namespace lyr

#endif
