// Private directories under /tmp for tests, removed with everything in them when the process that
// made them ends: at exit, or in a child of in_own_process just before its _exit. A directory is
// kept while a test of that process has failed, for a look at what it holds.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <mutex>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

namespace test_dirs {

struct Made {
    std::mutex lock;
    std::vector<std::pair<pid_t, std::string>> dirs;
    bool keep = false; // a test of this process failed
};

inline Made &made() {
    static Made *m = new Made; // outlives every static destructor that might still use a dir
    return *m;
}

// Removes what this process made (a forked child never removes its parent's directories),
// unless `keep`.
inline void remove_all(bool keep) {
    Made &m = made();
    std::lock_guard<std::mutex> g(m.lock);
    std::vector<std::pair<pid_t, std::string>> rest;
    for (auto &d : m.dirs) {
        if (d.first != getpid()) {
            rest.push_back(d);
        } else if (!keep) {
            std::error_code ec;
            std::filesystem::remove_all(d.second, ec);
        }
    }
    m.dirs = std::move(rest);
}

// At exit the test framework is gone: whether a test failed is noted when the last test ends.
struct NoteFailure : ::testing::Environment {
    void TearDown() override {
        const ::testing::UnitTest *unit = ::testing::UnitTest::GetInstance();
        std::lock_guard<std::mutex> g(made().lock);
        made().keep = unit->Failed();
    }
};

inline void remove_at_exit() {
    remove_all(made().keep);
}

} // namespace test_dirs

// A new directory /tmp/<prefix>.XXXXXX; empty when none could be made.
inline std::string make_test_dir(const char *prefix) {
    std::string t = std::string("/tmp/") + prefix + ".XXXXXX";
    if (!mkdtemp(t.data())) return "";
    test_dirs::Made &m = test_dirs::made();
    std::lock_guard<std::mutex> g(m.lock);
    static bool registered = (::testing::AddGlobalTestEnvironment(new test_dirs::NoteFailure),
                              atexit(test_dirs::remove_at_exit) == 0);
    (void)registered;
    m.dirs.emplace_back(getpid(), t);
    return t;
}
