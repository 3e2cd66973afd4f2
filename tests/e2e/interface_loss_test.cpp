// A session standing in a PON interface's node while NSM takes the interface away (deleted, or
// the NSM connection lost): the session is told, goes back to the configuration node and keeps
// working; the interface can be entered again once NSM announces it again.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <thread>

#include "box_fixture.h"

namespace {

struct Case {
    const char *what;
    bool drop_connection; // else an interface delete
};

class InterfaceLoss : public ::testing::TestWithParam<Case> {};

TEST_P(InterfaceLoss, SessionLeavesTheNodeOfAGoneInterface) {
    e2e::Box box;
    box.start();
    ASSERT_FALSE(HasFatalFailure());
    std::string mark = box.root() + "/in-node", go = box.root() + "/go";
    e2e::Session s;
    std::thread typist([&] {
        s = box.cli({"configure terminal", "interface pon0/1", "!touch " + mark,
                     "!expect back to the configuration node.", "shutdown", "!await " + go,
                     "interface pon0/2", "ont-isolate enable", "exit"});
    });
    bool in_node = e2e::eventually([&] { return access(mark.c_str(), F_OK) == 0; }, 60000);
    if (GetParam().drop_connection)
        box.nsm_drop();
    else
        box.nsm_send("if-delete 0 5003\n");
    // After a lost connection NSM announces the interfaces again once pon has registered again.
    auto registrations = [&] {
        std::string r = box.file("nsm.record");
        size_t n = 0;
        for (size_t at = r.find("register "); at != std::string::npos;
             at = r.find("register ", at + 1))
            ++n;
        return n;
    };
    bool back = e2e::eventually(
        [&] {
            if (GetParam().drop_connection && registrations() < 2) return false;
            auto r = box.cli({"configure terminal", "interface pon0/2"});
            return r.out.size() == 2 && r.out[1].find("% ") == std::string::npos;
        },
        60000);
    close(open(go.c_str(), O_CREAT | O_WRONLY, 0600));
    typist.join();
    ASSERT_TRUE(in_node && back) << box.diagnostics();
    ASSERT_TRUE(s.ok) << s.transcript;
    ASSERT_EQ(s.out.size(), 9u) << s.transcript;
    EXPECT_NE(s.out[3].find("% Interface pon0/1 was deleted; back to the configuration node."),
              std::string::npos)
        << s.out[3];
    // "shutdown" now runs in the configuration node, where no such command is.
    EXPECT_NE(s.out[4].find("% "), std::string::npos) << s.transcript;
    EXPECT_EQ(s.out[7].find("% "), std::string::npos) << s.out[7];
    EXPECT_TRUE(kill(box.pon_pid(), 0) == 0) << box.diagnostics();
}

INSTANTIATE_TEST_SUITE_P(Nsm, InterfaceLoss,
                         ::testing::Values(Case{"delete", false}, Case{"connection", true}),
                         [](const auto &i) { return std::string(i.param.what); });

} // namespace
