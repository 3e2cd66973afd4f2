// The fixture of the web tests: a box whose web data service is connected and whose PON ports
// are announced.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "box_fixture.h"
#include "web_client.h"

namespace e2e {

class WebBoxTest : public ::testing::Test {
  protected:
    // Starts the box with this user allowed on the web socket, connects, and waits until each of
    // ports answers request 693.
    void start_web(const std::vector<std::string> &ports) {
        BoxOptions o;
        o.pon_env = {{"PON_WEB_USER", std::to_string(getuid())}};
        box.start(o);
        ASSERT_FALSE(HasFatalFailure());
        web.set_path(box.root() + "/tmp/pon_web");
        ASSERT_TRUE(eventually([&] { return web.connect(); }, 30000)) << box.diagnostics();
        // The PON interfaces are announced by the NSM after the vty answers.
        ASSERT_TRUE(eventually(
            [&] {
                for (const std::string &p : ports)
                    if (web.request(693, {p}).status != 0) return false;
                return true;
            },
            30000))
            << box.diagnostics();
    }
    WebReply ask(uint16_t code, const std::vector<std::string> &args = {}) {
        auto r = web.ask(code, args);
        EXPECT_TRUE(r.ok) << "code " << code << "\n" << box.diagnostics();
        return r;
    }
    Box box;
    WebClient web;
};

} // namespace e2e
