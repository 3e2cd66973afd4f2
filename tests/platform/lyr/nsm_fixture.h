// Shared by the NSM client and NSM link tests: a private runtime root, a library context with an
// event loop that the test thread runs, and the in-process NSM peer on the link's socket.
#pragma once

#include "platform/lyr/lyr.h"
#include "platform/lyr/lyr_if.h"
#include "platform/lyr/lyr_sys.h"
#include "platform/lyr/nsm_client.h"
#include "platform/lyr/nsm_wire.h"
#include "sim/nsmpeer/nsmpeer.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

namespace nsmtest {

constexpr int kDeadlineMs = 30000; // generous: loaded machine under the sanitizers

// One private root per process, set before the library first reads it.
inline const std::string &root() {
    static std::string dir = [] {
        char tmpl[] = "/tmp/pon-nsm-XXXXXX";
        const char *d = mkdtemp(tmpl);
        if (!d) abort();
        setenv("PON_ROOT", d, 1);
        std::string s = d;
        atexit([] { std::filesystem::remove_all(getenv("PON_ROOT")); });
        return s;
    }();
    return dir;
}

inline std::string socket_path() {
    root();
    lyr_mkdir_root("/var/run");
    char buf[256];
    return lyr_path(buf, sizeof buf, NSM_SOCKET_PATH);
}

class LoopFixture : public ::testing::Test {
  protected:
    void SetUp() override {
        sock = socket_path();
        memory_init(30);
        lc = lib_start();
        ASSERT_NE(lc, nullptr);
        lc->protocol = 30;
        lc->master = thread_master_create();
        ASSERT_NE(lc->master, nullptr);
        tick = thread_add_timer_msec(lc->master, on_tick, this, 10);
    }
    void TearDown() override {
        peer.stop();
        if (lc) {
            nsm_client_free(static_cast<nsm_client *>(lc->nsm_client));
            thread_cancel_arg(lc->master, this);
            thread_master_free(lc->master);
            lc->master = nullptr;
            lib_stop(lc);
        }
    }

    // Runs the event loop on this thread until pred holds; false at the deadline.
    bool run_until(const std::function<bool()> &pred, int timeout_ms = kDeadlineMs) {
        uint64_t end = lyr_now_ms() + uint64_t(timeout_ms);
        while (!pred()) {
            if (lyr_now_ms() >= end) return false;
            struct thread t;
            if (!thread_fetch(lc->master, &t)) return false;
            thread_call(&t);
        }
        return true;
    }
    void run_for(int ms) {
        uint64_t end = lyr_now_ms() + uint64_t(ms);
        run_until([&] { return lyr_now_ms() >= end; }, ms + kDeadlineMs);
    }
    nsm_client *client() const { return static_cast<nsm_client *>(lc->nsm_client); }
    bool connected() const { return nsm_client_connected(client()) == 1; }

    std::string sock;
    lyr_ctx *lc = nullptr;
    nsmpeer::Peer peer;

  private:
    static int on_tick(struct thread *t) {
        auto *self = static_cast<LoopFixture *>(THREAD_ARG(t));
        self->tick = thread_add_timer_msec(self->lc->master, on_tick, self, 10);
        return 0;
    }
    struct thread *tick = nullptr;
};

} // namespace nsmtest
