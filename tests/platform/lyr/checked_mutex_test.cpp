// The wait sites' check of the checked locks: a counted lock held where a chip or an OAM request
// starts to wait aborts with the lock's name and where it was taken; a lock held across waits on
// purpose, or one given back, does not.
#include "platform/lyr/checked_mutex.h"

#include <gtest/gtest.h>

namespace {

#ifdef PON_LOCK_CHECK

lyr::mutex g_counted{"g_counted"};
lyr::wait_mutex g_across{"g_across"};
lyr::mutex g_other{"g_other"};

TEST(CheckedMutex, CountedLockHeldAtAWaitAbortsNamingIt) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(
        {
            lyr::lock_guard across(g_across);
            lyr::lock_guard g(g_counted);
            lyr::assert_no_lock_held("a chip request");
        },
        "1 lock\\(s\\) held while a chip request waits:\n  g_counted taken at "
        ".*checked_mutex_test.cpp:[0-9]+");
}

TEST(CheckedMutex, OnlyCountedLocksStillHeldAreCounted) {
    lyr::lock_guard across(g_across);
    EXPECT_EQ(lyr::lock_check::held(), 0);
    {
        lyr::unique_lock a(g_counted);
        lyr::lock_guard b(g_other);
        EXPECT_EQ(lyr::lock_check::held(), 2);
        a.unlock(); // given back out of order
        EXPECT_EQ(lyr::lock_check::held(), 1);
        if (g_counted.try_lock()) {
            EXPECT_EQ(lyr::lock_check::held(), 2);
            g_counted.unlock();
        } else {
            ADD_FAILURE() << "g_counted is free";
        }
    }
    EXPECT_EQ(lyr::lock_check::held(), 0);
    lyr::assert_no_lock_held("an OAM request"); // returns
}

#else

TEST(CheckedMutex, CountedLockHeldAtAWaitAbortsNamingIt) {
    GTEST_SKIP() << "the held count is kept in the sanitizer build";
}

#endif

} // namespace
