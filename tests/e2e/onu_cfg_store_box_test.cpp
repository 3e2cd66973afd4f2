// The ONU configuration store as the operator reaches it through pon against boardsim: the
// port's predetermined profiles (OLT set 126, get 127) with their bind counts in the profile
// shows, their line in the running configuration and that line typed back, and the ONU VLAN
// aggregation rules (ONU set 211, get 214) answered by the store.
#include <gtest/gtest.h>

#include <string>

#include "box_fixture.h"

namespace {

using e2e::has;

const char kLine[] = " ont predetermine ont-lineprofile-id 5 ont-srvprofile-id 6";

TEST(OnuCfgStoreBox, PredeterminedProfilesAreBoundWrittenAndReadBack) {
    e2e::Box box;
    box.start();
    ASSERT_FALSE(HasFatalFailure());
    auto s = box.cli({"configure terminal", "ont-lineprofile profile-id 5", "commit", "exit",
                      "ont-srvprofile profile-id 6", "commit", "exit", "interface pon0/2",
                      "ont predetermine ont-lineprofile-id 5 ont-srvprofile-id 6",
                      "ont predetermine ont-lineprofile-id 5", "exit",
                      "no ont-lineprofile epon profile-id 5", "exit",
                      "show ont-lineprofile epon profile-id 5", "show ont-srvprofile profile-id 6",
                      "write", "show running-config"});
    ASSERT_TRUE(s.ok) << s.transcript;
    ASSERT_EQ(17u, s.out.size()) << s.transcript;
    EXPECT_TRUE(has(s.out[8], "success: 64, failed: 0")) << s.out[8];
    EXPECT_TRUE(has(s.out[9], "success: 64, failed: 0")) << "unchanged counts as done";
    EXPECT_TRUE(has(s.out[11], "The line profile has been bound")) << s.out[11];
    EXPECT_TRUE(has(s.out[13], "Binding times       : 64")) << s.out[13];
    EXPECT_TRUE(has(s.out[14], "Binding times : 64")) << s.out[14];
    EXPECT_TRUE(has(s.out[16], "interface pon0/2\n" + std::string(kLine) + "\n")) << s.out[16];
    std::string saved = box.file("etc/pon.conf");
    ASSERT_TRUE(has(saved, "interface pon0/2\n" + std::string(kLine) + "\n")) << saved;

    // Switched off, the bindings are given back; the written line, typed again, restores them.
    auto off = box.cli({"configure terminal", "interface pon0/2", "no ont predetermine", "exit",
                        "exit", "show ont-srvprofile profile-id 6", "show running-config"});
    ASSERT_EQ(7u, off.out.size()) << off.transcript;
    EXPECT_TRUE(has(off.out[5], "Binding times : 0")) << off.out[5];
    EXPECT_FALSE(has(off.out[6], "ont predetermine")) << off.out[6];
    auto back = box.cli({"configure terminal", "interface pon0/2", kLine + 1, "exit", "exit",
                         "show ont-lineprofile epon profile-id 5", "show running-config"});
    ASSERT_EQ(7u, back.out.size()) << back.transcript;
    EXPECT_TRUE(has(back.out[5], "Binding times       : 64")) << back.out[5];
    EXPECT_EQ(s.out[16], back.out[6]);
}

TEST(OnuCfgStoreBox, OnuVlanAggregationReachesTheStore) {
    e2e::Box box;
    box.start();
    ASSERT_FALSE(HasFatalFailure());
    auto s = box.cli({"configure terminal", "interface pon0/3",
                      "vlan aggregation ont 5 cvlan-range 10 20 100", "exit", "exit",
                      "show vlan aggregation ont pon0/3 5"});
    ASSERT_EQ(6u, s.out.size()) << s.transcript;
    // No ONU 5 is authorised on the port: the store answers, nothing is kept.
    EXPECT_TRUE(has(s.out[2], "The ONT is not exist")) << s.out[2];
    EXPECT_TRUE(has(s.out[5], "There is no vlan aggregation configuration")) << s.out[5];
}

} // namespace
