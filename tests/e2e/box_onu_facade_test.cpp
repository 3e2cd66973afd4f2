// The ONU configuration facade's live optical read through pon against boardsim's ONUs: the
// per-ONU estimate of "show port ddm-info ... detail" is made from what each online ONU reports
// over OAM, and an authorised ONU that is offline is not asked.
#include <gtest/gtest.h>

#include <stdio.h>

#include <map>
#include <sstream>

#include "box_fixture.h"

namespace {

// The rows "  <onu>   <dBm>" under "  ONT  RX power(dBm)".
std::map<int, double> onu_rows(const std::string &show) {
    std::map<int, double> rows;
    size_t at = show.find("ONT  RX power(dBm)");
    if (at == std::string::npos) return rows;
    std::istringstream in(show.substr(at));
    std::string line;
    std::getline(in, line);
    while (std::getline(in, line)) {
        int onu = 0;
        double dbm = 0;
        if (sscanf(line.c_str(), " %d %lf", &onu, &dbm) != 2) break;
        rows[onu] = dbm;
    }
    return rows;
}

TEST(BoxOnuFacade, OpticalEstimatePerOnuComesFromEachOnlineOnu) {
    e2e::Box box;
    box.start();
    ASSERT_FALSE(HasFatalFailure());
    auto s = box.cli({"configure terminal", "interface pon0/1", "ont add 1 mac-auth 0011.2233.4401",
                      "ont add 2 mac-auth 0011.2233.4402", "ont add 3 mac-auth 0011.2233.4403"});
    ASSERT_TRUE(s.ok) << s.transcript;
    // Temperature, voltage, bias, transmit and receive power (0.1 uW): ONU 1 sends and receives
    // 0 dBm, ONU 2 sends -10 dBm; ONU 3 stays away.
    EXPECT_EQ(box.ctl("attach 0 0 1 00:11:22:33:44:01 optical=0x1900,0x8000,0x0BB8,0x2710,0x2710"),
              "ok");
    EXPECT_EQ(box.ctl("attach 0 0 2 00:11:22:33:44:02 optical=0x1900,0x8000,0x0BB8,0x03E8,0x2710"),
              "ok");
    ASSERT_TRUE(e2e::eventually([&] { return e2e::reg_stats(box).online == 2; }, 60000))
        << box.diagnostics();

    std::map<int, double> rows;
    ASSERT_TRUE(e2e::eventually(
        [&] {
            auto d = box.cli({"show port ddm-info pon0/1 detail"});
            rows = d.out.size() == 1 ? onu_rows(d.out[0]) : std::map<int, double>{};
            return rows.size() == 2;
        },
        30000))
        << box.cli({"show port ddm-info pon0/1 detail"}).transcript;
    EXPECT_EQ(rows.count(3), 0u) << "the offline ONU is not asked";
    ASSERT_EQ(rows.count(1), 1u);
    ASSERT_EQ(rows.count(2), 1u);
    // The OLT's own transmit power is the same in both rows; the ONUs' readings differ by 10 dB.
    EXPECT_NEAR(rows[1] - rows[2], 10.0, 0.011);
}

} // namespace
