// A test body run in a child process of its own, for what can be made only once per process (or
// leaves slots taken): whatever ran before it in the binary cannot change its result. The child's
// results go to its standard error, which the parent shows when the child fails.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <functional>

#include "tests/temp_dir.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

// check_leaks: the child looks for leaks before it ends (it ends with _exit, past the leak
// checker's own run at exit), where the build has the checker.
inline void in_own_process(const std::function<void()> &body, bool check_leaks = false) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            dup2(2, 1);
            body();
            fflush(stdout);
#if defined(__SANITIZE_ADDRESS__)
            if (check_leaks) __lsan_do_leak_check();
#else
            (void)check_leaks;
#endif
            test_dirs::remove_all(::testing::Test::HasFailure());
            _exit(::testing::Test::HasFailure() ? 1 : 0);
        },
        ::testing::ExitedWithCode(0), "");
}
