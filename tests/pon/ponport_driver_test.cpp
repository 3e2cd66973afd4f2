// The PON interface node against the driver's real OLT configuration database (its chips down,
// so nothing is applied): the records and words the facade passes are the ones the driver reads,
// and the node's running configuration reads back into the same database.
#include "ponport_fixture.h"

#include "driver/epon_drv_db.h"

namespace {

using PonifDriver = PonIf;

TEST_F(PonifDriver, NodeSettingsReachTheDatabaseAndReadBack) {
    ASSERT_EQ(0u, qel_epon_drv_db_init(1, 2, 8, 0));
    ASSERT_EQ(0u, qel_epon_drv_db_sys_cfg_default());
    for (uint8_t dev : {0, 1}) ASSERT_EQ(0u, qel_epon_drv_db_dev_cfg_default(dev));
    const struct {
        const char *line, *out;
        int rc;
    } lines[] = {
        {"interface pon2", "", 0},
        {"ont-isolate disable", "", 0},
        {"ont-isolate disable", "Error: Make configuration repeatedly", 8},
        {"ont alarm dying-gasp disable", "success", 0},
        {"port encrypt mode aes-128 key-exchange-time 200", "success", 0},
        {"port encrypt key-exchange-time 200", "failed", 0},
        {"anti-rogueont auto-detect on", "", 0},
        {"shutdown", "", 0},
        {"interface pon8", "", 0},
        {"port encrypt key-exchange-time 50", "success", 0},
    };
    for (auto &l : lines) {
        SCOPED_TRACE(l.line);
        EXPECT_EQ(l.out, run(l.line));
        EXPECT_EQ(l.rc, rc_);
    }
    pon_port_cfg_info info{};
    ASSERT_EQ(0u, qel_epon_drv_db_port_cfg_get(1, &info));
    EXPECT_EQ(1, info.p2p);
    EXPECT_EQ(2, info.encrypt_mode);
    EXPECT_EQ(200u, info.key_update_time);
    EXPECT_EQ(1, info.shutdown);

    std::string text = running();
    EXPECT_NE(std::string::npos,
              text.find("interface pon2\n shutdown\r\n ont-isolate disable\r\n ont alarm "
                        "dying-gasp disable\r\n "
                        "port encrypt mode aes-128 key-exchange-time 200\r\n anti-rogueont "
                        "auto-detect on\r\n!\n"))
        << text;
    EXPECT_NE(std::string::npos,
              text.find("interface pon8\n port encrypt mode disable key-exchange-time 50\r\n!\n"))
        << text;

    for (uint8_t dev : {0, 1}) ASSERT_EQ(0u, qel_epon_drv_db_dev_cfg_default(dev));
    ASSERT_EQ(std::string::npos, running().find("port encrypt"));
    read_config(text);
    EXPECT_EQ(text, running());
}

} // namespace
