// A daemon's command tree with the traffic, service and optical-alarm profile stores, made fresh
// in a child process for every run, so that cases never share a store.
#ifndef PON_TESTS_PROFILES_PROFB_FIXTURE_H
#define PON_TESTS_PROFILES_PROFB_FIXTURE_H

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>

#include "platform/lyr/cli.h"
#include "platform/lyr/lyr.h"

struct profile_env {
    lyr_ctx *lc = nullptr;
    cli_context *cli = nullptr; // a vty-like context (origin 1) collecting its output
    std::string dir;            // private directory of the test
    int rc = 0;                 // result of the last line

    // Runs one line in the context's node; the output it printed.
    std::string run(const std::string &line);
    // Runs several lines, failing the test on any output.
    void quiet(std::initializer_list<const char *> lines);
    // The running configuration as the writers give it.
    std::string running();
    // Reads a saved configuration through the engine, as at start-up.
    void read_config(const std::string &text);
};

// Runs body in a child process with fresh stores and a fresh tree; fails when the child fails.
void profile_isolated(const std::string &dir, const std::function<void(profile_env &)> &body);
// A private directory (mkdtemp) for the test.
std::string profile_dir();

// A test in its own directory, each run of its body in a fresh child.
class profile_test : public ::testing::Test {
  protected:
    void SetUp() override { dir_ = profile_dir(); }
    void TearDown() override { EXPECT_EQ(0, system(("rm -rf " + dir_).c_str())); }
    void isolated(const std::function<void(profile_env &)> &body) { profile_isolated(dir_, body); }
    // `write` sets a store up and gives its running configuration; read back in a fresh child,
    // that text gives the same `snapshot` of the store and the same running configuration.
    void round_trip(const std::function<std::string()> &snapshot,
                    const std::function<std::string(profile_env &)> &write);
    std::string dir_;
};

#endif
