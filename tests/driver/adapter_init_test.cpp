// The driver's start-up behind the adapter, in a process of its own: its threads run on.
#include <gtest/gtest.h>

#include <dirent.h>

#include <fstream>
#include <string>

#include "driver/eponCmdId.h"
#include "driver/hwAdapter.h"
#include "platform/lyr/lyr_sys.h"

namespace {

int threads_named(const std::string &name) {
    int n = 0;
    DIR *d = opendir("/proc/self/task");
    if (!d) return -1;
    while (dirent *e = readdir(d)) {
        if (e->d_name[0] == '.') continue;
        std::ifstream f(std::string("/proc/self/task/") + e->d_name + "/comm");
        std::string comm;
        if (std::getline(f, comm) && comm == name) n++;
    }
    closedir(d);
    return n;
}

TEST(AdapterInit, StartsEveryTableTheCasesReachAndOneAutoMeasure) {
    alignas(8) uint8_t buf[512] = {}; // holds any reply asked for here
    ASSERT_EQ(6u, qel_epon_hw_onu_get(0, 5, ONU_GET_ONLINE, buf)) << "nothing before start-up";
    epon_adapter_init();
    // The authorisation table answers the lookup: an unknown ONU, not a missing table.
    EXPECT_EQ(19u, qel_epon_hw_onu_get(0, 5, ONU_GET_ONLINE, buf));
    EXPECT_EQ(64u, qel_epon_hw_pon_max_llid_num()) << "the LLID table";
    // The link's cases are in: the transceiver read reaches the driver, which has no ready chip.
    EXPECT_EQ(12u, qel_epon_hw_olt_get(0, OLT_GET_LINK_SFP_INFO, buf));
    // The silence table, auto-aging, automatic update, VLAN pools and the record's default have
    // their cases.
    for (uint32_t cmd :
         {75u, 77u, 79u, 81u, 82u, 83u, 84u, 85u, 92u, 93u, 94u, 96u, 97u, 128u, 129u, 130u}) {
        uint8_t zero[1024] = {};
        EXPECT_NE(6u, qel_epon_hw_olt_set(0, cmd, zero)) << "OLT set " << cmd;
    }
    for (uint32_t cmd : {76u, 78u, 80u, 95u, 131u}) {
        uint8_t zero[64] = {};
        EXPECT_NE(6u, qel_epon_hw_olt_get(0, cmd, zero)) << "OLT get " << cmd;
    }
    EXPECT_EQ(19u, qel_epon_hw_onu_set(0, 5, ONU_SET_CFG_DEFAULT, nullptr));
    // The configuration store's cases are in: it answers for the unknown ONU, and reads the
    // port's predetermined profiles.
    EXPECT_EQ(19u, qel_epon_hw_onu_get(0, 5, ONU_GET_DN_BW, buf));
    EXPECT_EQ(0u, qel_epon_hw_olt_get(0, OLT_GET_PREDETERMINE_PROFILE, buf));
    uint64_t end = lyr_now_ms() + 60000;
    while (threads_named("auto_measure") < 1 && lyr_now_ms() < end) lyr_sleep_ms(5);
    lyr_sleep_ms(200); // a second one would have named itself by now
    EXPECT_EQ(1, threads_named("auto_measure"));
}

} // namespace
