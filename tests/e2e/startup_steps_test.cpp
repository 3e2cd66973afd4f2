// The module initialisation of start-up as the running daemon goes through it: the steps in
// their order, and a start-up that stops at the first step that fails, with that step's text.
// A step fails the way it would on a box short of resources: a preloaded library
// (step_fault_preload.c) makes one platform call fail while the step is on the stack.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "box_fixture.h"

namespace {

// The steps in their order; the poncfg and VLAN aggregation steps make no platform call, so the
// library never sees them.
const std::vector<std::string> kStepsSeen = {
    "gax_gpon_dbaprofile_init",        "gax_gpon_lineprofile_init",
    "gax_gpon_srvprofile_module_init", "qel_epon_slaprofile_module_init",
    "qel_epon_alarmprofile_init",      "qel_epon_optical_alarmprofile_init",
    "gax_gpon_trafficprofile_init",    "epon_adapter_init",
    "qel_epon_onu_alarm_init",         "qel_epon_dev_queue_init",
    "qel_epon_classif_module_init",    "qel_epon_drv_olc4_init",
};

std::string watch_list() {
    // Given in another order than the start-up's, so the trace's order is the daemon's own.
    std::vector<std::string> w = kStepsSeen;
    w.push_back("gax_gpon_poncfg_module_init");
    w.push_back("qel_epon_vlan_aggregation_init");
    std::sort(w.begin(), w.end());
    std::string s;
    for (auto &n : w) s += (s.empty() ? "" : ",") + n;
    return s;
}

std::vector<std::pair<std::string, std::string>>
injector_env(const std::string &trace, const std::string &call = "", const std::string &in = "") {
    const char *asan = getenv("ASAN_OPTIONS");
    std::string opts =
        std::string(asan ? asan : "") + (asan && *asan ? ":" : "") + "verify_asan_link_order=0";
    std::vector<std::pair<std::string, std::string>> env{
        {"LD_PRELOAD", std::string(getenv("PON_BUILD_DIR")) + "/tests/step_fault_preload.so"},
        {"ASAN_OPTIONS", opts},
        {"STEP_FAULT_WATCH", watch_list()},
        {"STEP_FAULT_TRACE", trace}};
    if (!call.empty()) {
        env.push_back({"STEP_FAULT_CALL", call});
        env.push_back({"STEP_FAULT_IN", in});
    }
    return env;
}

std::vector<std::string> lines(const std::string &text, const std::string &prefix = "") {
    std::vector<std::string> out;
    std::istringstream in(text);
    std::string l;
    while (std::getline(in, l))
        if (l.compare(0, prefix.size(), prefix) == 0) out.push_back(l.substr(prefix.size()));
    return out;
}

// The lines holding each text, in order, -1 where one is missing.
std::vector<long> line_numbers(const std::string &text, const std::vector<std::string> &wanted) {
    std::vector<std::string> all = lines(text);
    std::vector<long> at;
    for (auto &w : wanted) {
        auto it = std::find_if(all.begin(), all.end(), [&](const std::string &l) {
            return l.find(w) != std::string::npos;
        });
        at.push_back(it == all.end() ? -1 : long(it - all.begin()));
    }
    return at;
}

// A fresh file for the injector's trace; empty when none could be made.
std::string trace_file() {
    char t[] = "/tmp/pon_steps.XXXXXX";
    int fd = mkstemp(t);
    if (fd < 0) return "";
    close(fd);
    return t;
}

// What the trace holds; the file is gone afterwards.
std::string take_trace(const std::string &path) {
    std::string text = e2e::slurp(path);
    unlink(path.c_str());
    return text;
}

TEST(StartupSteps, ModulesStartInTheirOrder) {
    e2e::Box box;
    e2e::BoxOptions o;
    o.restore = false;
    std::string trace = trace_file();
    ASSERT_FALSE(trace.empty());
    o.pon_env = injector_env(trace);
    box.start(o);
    if (HasFatalFailure()) return;
    std::string traced = take_trace(trace);
    EXPECT_EQ(lines(traced, "in "), kStepsSeen) << traced;
    EXPECT_EQ(lines(traced, "failed ").size(), 0u);
}

struct FailingStep {
    std::string step; // the function that fails
    std::string call; // the platform call made to fail in it
    std::string text; // what start-up says
};

void PrintTo(const FailingStep &f, std::ostream *os) {
    *os << f.call << " in " << f.step;
}

class StartupStepFails : public ::testing::TestWithParam<FailingStep> {};

TEST_P(StartupStepFails, StartUpStopsThereWithItsText) {
    const FailingStep &f = GetParam();
    e2e::Box box;
    e2e::BoxOptions o;
    o.start_fails = true;
    std::string trace = trace_file();
    ASSERT_FALSE(trace.empty());
    o.pon_env = injector_env(trace, f.call, f.step);
    box.start(o);
    if (HasFatalFailure()) return;
    std::string traced = take_trace(trace);

    EXPECT_EQ(box.pon_exit_status(), 1) << box.diagnostics();
    EXPECT_EQ(lines(traced, "failed "), std::vector<std::string>{f.call + " in " + f.step})
        << traced;
    // Every step before it ran, and none after it.
    auto upto = std::find(kStepsSeen.begin(), kStepsSeen.end(), f.step);
    ASSERT_NE(upto, kStepsSeen.end());
    EXPECT_EQ(lines(traced, "in "), std::vector<std::string>(kStepsSeen.begin(), upto + 1))
        << traced;
    // The step's text, then the start-up's own, on standard error and in the log.
    const std::vector<std::string> said{f.text, "Init gpon device failed! Reboot the system!!!"};
    for (const std::string &where : {std::string("pon.err"), std::string("pon.log")}) {
        std::vector<long> at = line_numbers(box.file(where), said);
        EXPECT_TRUE(at[0] >= 0 && at[1] > at[0]) << where << ":\n" << box.file(where);
    }
}

INSTANTIATE_TEST_SUITE_P(
    EachStepThatCanFail, StartupStepFails,
    ::testing::Values(
        FailingStep{"gax_gpon_dbaprofile_init", "sem_init", "Init gpon dba profile failed!"},
        FailingStep{"gax_gpon_dbaprofile_init", "calloc", "Init gpon dba profile failed!"},
        FailingStep{"gax_gpon_lineprofile_init", "sem_init", "Init gpon line profile failed!"},
        FailingStep{"gax_gpon_srvprofile_module_init", "sem_init",
                    "Init gpon service profile failed!"},
        FailingStep{"qel_epon_slaprofile_module_init", "sem_init", "Init gpon sla profile failed!"},
        FailingStep{"qel_epon_alarmprofile_init", "sem_init", "Init gpon alarm profile failed!"},
        FailingStep{"qel_epon_optical_alarmprofile_init", "sem_init",
                    "Init gpon optical alarm profile failed!"},
        FailingStep{"gax_gpon_trafficprofile_init", "sem_init",
                    "Init gpon ont traffic profile failed!"},
        FailingStep{"qel_epon_onu_alarm_init", "calloc", "Init gpon onu alarm failed!"},
        FailingStep{"qel_epon_dev_queue_init", "pthread_create", "Init pon dev queue failed!"},
        FailingStep{"qel_epon_classif_module_init", "sem_init", "Init pon classif moudle failed!"},
        FailingStep{"qel_epon_classif_module_init", "calloc", "Init pon classif moudle failed!"}),
    [](const ::testing::TestParamInfo<FailingStep> &i) {
        return i.param.step + "_" + i.param.call;
    });

} // namespace
