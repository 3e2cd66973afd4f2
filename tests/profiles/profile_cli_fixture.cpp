/*
 * Gives each test body the profile stores and command tree in a forked child: the child starts the
 * library, fills a profile_env, runs the body and ends with an exit code that carries its failures
 * to the waiting parent. Commands run through that profile_env, whose buffer is emptied before
 * each line. A round trip uses two such children in turn.
 */
#include "tests/profiles/profile_cli_fixture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

#include "profiles/opticalAlarmProfile.h"
#include "profiles/srvProfile.h"
#include "profiles/trafficProfile.h"

std::string profile_env::run(const std::string &line) {
    cli_context_buf_reset(cli);
    rc = cli_execute(cli, line.c_str());
    return cli_context_buf(cli, nullptr);
}

void profile_env::quiet(std::initializer_list<const char *> lines) {
    for (const char *l : lines) EXPECT_EQ("", run(l)) << l;
}

std::string profile_env::running() {
    cli_context *b = cli_context_buf_new(lc, CLI_ORIGIN_VTY);
    cli_running_config(b);
    std::string text = cli_context_buf(b, nullptr);
    cli_context_free(b);
    return text;
}

void profile_env::read_config(const std::string &text) {
    std::string path = dir + "/pon.conf";
    // The temporary stream closes at the end of this statement, so the whole text is in the file
    // before the engine opens it.
    std::ofstream(path) << text;
    ASSERT_EQ(0, host_config_start(lc, path.c_str(), 0));
}

void profile_test::round_trip(const std::function<std::string()> &snapshot,
                              const std::function<std::string(profile_env &)> &write) {
    // Files carry the results across, since what the first child writes to memory is lost when it
    // ends.
    std::string conf = dir_ + "/written";
    std::string snap = dir_ + "/snapshot";
    isolated([&](profile_env &e) {
        std::string text = write(e);
        std::ofstream(conf) << text;
        std::ofstream(snap) << snapshot();
    });
    isolated([&](profile_env &e) {
        std::stringstream text, want;
        text << std::ifstream(conf).rdbuf();
        want << std::ifstream(snap).rdbuf();
        e.read_config(text.str());
        EXPECT_TRUE(snapshot() == want.str()) << "the store read back differs";
        EXPECT_EQ(text.str(), e.running());
    });
}

std::string profile_dir() {
    char tmpl[] = "/tmp/profile_cli_XXXXXX";
    EXPECT_NE(nullptr, mkdtemp(tmpl));
    return tmpl;
}

void profile_isolated(const std::string &dir, const std::function<void(profile_env &)> &body) {
    // Output still buffered at the fork would be copied into the child and printed twice.
    fflush(nullptr);
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        setenv("PON_ROOT", dir.c_str(), 1);
        memory_init(30);
        profile_env env;
        env.dir = dir;
        env.lc = lib_start();
        bool ok = env.lc != nullptr;
        if (ok) {
            env.lc->master = thread_master_create();
            ok = host_vty_init(env.lc) == 0 && gax_gpon_trafficprofile_init() == 0 &&
                 gax_gpon_srvprofile_module_init() == 0 &&
                 qel_epon_optical_alarmprofile_init() == 0;
        }
        EXPECT_TRUE(ok) << "start-up";
        if (ok) {
            epon_vty_srv_profile_install(env.lc);
            GponVty_TrafficProfile_install(env.lc);
            eponVty_OpticalAlarmProfile_install(env.lc);
            env.cli = cli_context_buf_new(env.lc, CLI_ORIGIN_VTY);
            env.cli->node = CONFIG_MODE;
            body(env);
            cli_context_free(env.cli);
        }
        fflush(nullptr);
        // Failure records stay in the child's memory, so the exit code has to report them. _exit
        // also keeps the child from running on into the parent's remaining tests.
        _exit(::testing::Test::HasFailure() ? 1 : 0);
    }
    int status = 0;
    ASSERT_EQ(pid, waitpid(pid, &status, 0));
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the child failed (above)";
}
