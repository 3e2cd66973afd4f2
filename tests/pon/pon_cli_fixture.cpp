/*
 * Builds the library context that the PON command tests run in, and takes it down again. The calls
 * have an order: start_library, then the test's own command installs, then open_context, after
 * which run, running and read_config can be used. TearDown releases things in reverse and checks
 * each pointer, because it also runs when the setup stopped half way.
 */
#include "pon_cli_fixture.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "core/ponDaemon.h"
#include "platform/lyr/lyr_if.h"

void PonCliTest::start_library(const char *tag) {
    std::string tmpl = std::string("/tmp/") + tag + "_XXXXXX";
    // mkdtemp writes the final name into the string it is given, so the template must be writable.
    ASSERT_NE(nullptr, mkdtemp(tmpl.data()));
    dir_ = tmpl;
    setenv("PON_ROOT", dir_.c_str(), 1);
    memory_init(30);
    lc_ = lib_start();
    ASSERT_NE(nullptr, lc_);
    ponm = lc_;
    lc_->master = thread_master_create();
    ASSERT_EQ(0, host_vty_init(lc_));
    // Interfaces as NSM announces them.
    for (uint32_t i = 0; i < 8; i++)
        ASSERT_NE(nullptr, if_create(lc_, 0, ("pon" + std::to_string(i + 1)).c_str(), 5003 + i));
}

void PonCliTest::open_context() {
    cli_ = cli_context_buf_new(lc_, CLI_ORIGIN_VTY);
    ASSERT_NE(nullptr, cli_);
    cli_->node = CONFIG_MODE;
    cli_->privilege = CLI_PRIVILEGE_MAX;
}

void PonCliTest::TearDown() {
    if (cli_) cli_context_free(cli_);
    if (lc_) {
        host_vty_free(lc_);
        thread_master_free(lc_->master);
        lc_->master = nullptr;
        ponm = nullptr;
        lib_stop(lc_);
    }
    if (!dir_.empty()) std::filesystem::remove_all(dir_);
}

std::string PonCliTest::run(const std::string &line) {
    cli_context_buf_reset(cli_);
    rc_ = cli_execute(cli_, line.c_str());
    return cli_context_buf(cli_, nullptr);
}

std::string PonCliTest::running() {
    cli_context *b = cli_context_buf_new(lc_, CLI_ORIGIN_VTY);
    cli_running_config(b);
    std::string text = cli_context_buf(b, nullptr);
    cli_context_free(b);
    return text;
}

void PonCliTest::read_config(const std::string &text) {
    std::string path = dir_ + "/pon.conf";
    // The temporary stream closes at the end of this statement, so the text is on disk before it
    // is read.
    std::ofstream(path) << text;
    ASSERT_EQ(0, host_config_start(lc_, path.c_str(), 0));
}
