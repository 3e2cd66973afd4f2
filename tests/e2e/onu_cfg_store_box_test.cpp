// The ONU configuration store as the operator reaches it through pon against boardsim: the
// port's predetermined profiles (OLT set 126, get 127) with their bind counts in the profile
// shows, their line in the running configuration and that line typed back, and the ONU VLAN
// aggregation rules (ONU set 211, get 214) answered by the store.
#include <gtest/gtest.h>

#include <string>

#include "box_fixture.h"

namespace {

using e2e::has;
using e2e::lacks;
using e2e::prints;

const char kLine[] = " ont predetermine ont-lineprofile-id 5 ont-srvprofile-id 6";

TEST(OnuCfgStoreBox, PredeterminedProfilesAreBoundWrittenAndReadBack) {
    e2e::Box box;
    box.start();
    ASSERT_FALSE(HasFatalFailure());
    const std::string written = "interface pon0/2\n" + std::string(kLine) + "\n";
    auto s = box.steps({
        {"configure terminal"},
        {"ont-lineprofile profile-id 5"},
        {"commit"},
        {"exit"},
        {"ont-srvprofile profile-id 6"},
        {"commit"},
        {"exit"},
        {"interface pon0/2"},
        {"ont predetermine ont-lineprofile-id 5 ont-srvprofile-id 6",
         has("success: 64, failed: 0")},
        {.line = "ont predetermine ont-lineprofile-id 5",
         .out = has("success: 64, failed: 0"),
         .why = "unchanged counts as done"},
        {"exit"},
        {"no ont-lineprofile epon profile-id 5", has("The line profile has been bound")},
        {"exit"},
        {"show ont-lineprofile epon profile-id 5", has("Binding times       : 64")},
        {"show ont-srvprofile profile-id 6", has("Binding times : 64")},
        {"write"},
        {"show running-config", has(written)},
    });
    ASSERT_TRUE(s.ok);
    std::string saved = box.file("etc/pon.conf");
    ASSERT_TRUE(has(saved, "interface pon0/2\n" + std::string(kLine) + "\n")) << saved;

    // Switched off, the bindings are given back; the written line, typed again, restores them.
    auto off = box.steps({
        {"configure terminal"},
        {"interface pon0/2"},
        {"no ont predetermine"},
        {"exit"},
        {"exit"},
        {"show ont-srvprofile profile-id 6", has("Binding times : 0")},
        {"show running-config", lacks("ont predetermine")},
    });
    ASSERT_TRUE(off.ok);
    auto back = box.steps({
        {"configure terminal"},
        {"interface pon0/2"},
        {kLine + 1},
        {"exit"},
        {"exit"},
        {"show ont-lineprofile epon profile-id 5", has("Binding times       : 64")},
        {"show running-config", prints(s.out.back())},
    });
    ASSERT_TRUE(back.ok);
}

TEST(OnuCfgStoreBox, OnuVlanAggregationReachesTheStore) {
    e2e::Box box;
    box.start();
    ASSERT_FALSE(HasFatalFailure());
    // No ONU 5 is authorised on the port: the store answers, nothing is kept.
    auto s = box.steps({
        {"configure terminal"},
        {"interface pon0/3"},
        {"vlan aggregation ont 5 cvlan-range 10 20 100", has("The ONT is not exist")},
        {"exit"},
        {"exit"},
        {"show vlan aggregation ont pon0/3 5", has("There is no vlan aggregation configuration")},
    });
    ASSERT_TRUE(s.ok);
}

} // namespace
