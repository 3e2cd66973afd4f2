// The ACL rule table, its use counts through the driver's OLT database, its printers and the
// ACL commands through the real command engine.
#include <cstring>

#include "core/eponDevError.h"
#include "driver/eponDrvDim.h"
#include "driver/epon_drv_db.h"
#include "ponport_fixture.h"
#include "pon/acl.h"

// Drives the ACL rule table by direct calls, by its printed text and by command lines. A rule is
// set in the table, then bound to a port and direction; each binding raises the rule's use count,
// and while that is above zero the rule can be neither changed nor cleared. Rules and driver
// bindings live for the whole process, so the fixture resets the database before a test and, after
// it, removes bindings first and rules second. The last test saves a configuration and reads it
// back to get the same text.
extern "C" void qel_epon_drv_db_cmd_init(void);

namespace {

class PonxAcl : public PonIf {
  protected:
    void SetUp() override {
        // The base goes first: the commands installed below need the lc_ it provides.
        PonIf::SetUp();
        // The database starts once per process (its dispatcher runs on); each test resets it.
        static const uint32_t db = qel_epon_drv_db_init(1, 2, 8, 0);
        ASSERT_EQ(0u, db);
        // Bindings are kept in the database, so the system and both devices go back to their
        // defaults for each test.
        ASSERT_EQ(0u, qel_epon_drv_db_sys_cfg_default());
        for (uint8_t dev : {0, 1}) ASSERT_EQ(0u, qel_epon_drv_db_dev_cfg_default(dev));
        qel_epon_drv_db_cmd_init();
        epon_vty_acl_install(lc_);
    }
    // The table outlives a test: every binding goes, then every rule.
    void TearDown() override {
        for (uint8_t p = 0; p < 8; p++)
            for (uint8_t d : {0, 1}) {
                acl_binding_req r{};
                qel_epon_init_action_param(&r.binding);
                qel_epon_acl_port_acl_unbind_all(0, p, &r, d);
            }
        for (uint16_t id = ACL_ID_MIN; id <= ACL_ID_MAX; id++)
            EXPECT_EQ(qel_epon_acl_entry_init(id), 0u) << id;
        PonIf::TearDown();
    }
    // Zeroing is not enough, since 0 is a valid match value in several groups; the init call marks
    // each group as unused.
    static acl_entry rule() {
        acl_entry e{};
        qel_epon_acl_entry_matching_init(&e);
        return e;
    }
    // Binds on unit 0 with a fixed precedence and hands the code back, so tests can check refusals
    // as well.
    static uint32_t bind(uint8_t port, uint16_t id, uint8_t dir) {
        acl_binding_req r{};
        qel_epon_init_action_param(&r.binding);
        r.binding.acl_id = id;
        r.binding.direction = dir;
        r.binding.precedence = 7;
        return qel_epon_acl_port_acl_bind(0, port, &r);
    }
    // Empties the buffer first so the text is this rule's alone. The result code is left in rc_,
    // to be checked after the call.
    std::string print(uint16_t id) {
        cli_context_buf_reset(cli_);
        rc_ = static_cast<int>(qel_epon_acl_print(cli_, id));
        return cli_context_buf(cli_, nullptr);
    }
    static std::string err(uint32_t code) {
        return std::string("Error: ") + gax_gpon_errorcode_print(code);
    }
};

TEST_F(PonxAcl, IdsOutsideTheTableAndRulesInUseAreRefused) {
    acl_entry e = rule();
    e.proto_match = 1;
    e.proto = 6;
    // The table runs from 8000 to 8199; 7999 and 8200 are the nearest IDs on either side.
    struct {
        uint16_t id;
        uint32_t rc;
    } cases[] = {{7999, 95}, {8000, 0}, {8199, 0}, {8200, 95}, {0, 95}, {65535, 95}};
    for (auto &c : cases) {
        SCOPED_TRACE(c.id);
        acl_entry out;
        // Reading an ID inside the table succeeds even though no rule has been set there yet.
        EXPECT_EQ(qel_epon_acl_entry_get(c.id, &out), c.rc);
        EXPECT_EQ(qel_epon_acl_entry_set(c.id, &e), c.rc);
        // The set just before made the rule exist, and the init after it takes it away again.
        EXPECT_EQ(qel_epon_acl_entry_check_exist(c.id), c.rc == 0 ? 1 : 0);
        EXPECT_EQ(qel_epon_acl_entry_init(c.id), c.rc);
        EXPECT_EQ(qel_epon_acl_entry_check_exist(c.id), 0);
    }
    // A rule set without any group is no rule at all.
    ASSERT_EQ(qel_epon_acl_entry_set(8010, &e), 0u);
    e.proto_match = ACL_MATCH_NONE;
    // The set is accepted, but with its one group gone the rule no longer counts as existing, so
    // printing gives no text and 97.
    ASSERT_EQ(qel_epon_acl_entry_set(8010, &e), 0u);
    EXPECT_EQ(qel_epon_acl_entry_check_exist(8010), 0);
    EXPECT_EQ(print(8010), "");
    EXPECT_EQ(rc_, 97);
}

TEST_F(PonxAcl, UseCountsFollowWhatTheDriverReallyRemoved) {
    acl_entry e = rule();
    e.tag_num = 1;
    ASSERT_EQ(qel_epon_acl_entry_set(8001, &e), 0u);
    ASSERT_EQ(bind(1, 8001, 0), 0u);
    ASSERT_EQ(bind(1, 8001, 1), 0u);
    EXPECT_EQ(bind(1, 8001, 0), 99u) << "bound in that direction already";
    acl_entry got;
    qel_epon_acl_entry_get(8001, &got);
    // One for each direction bound; the refused third bind added nothing.
    EXPECT_EQ(got.use_count, 2);

    acl_binding_req all{};
    qel_epon_init_action_param(&all.binding);
    // The direction argument selects what goes, so the downstream binding stays and the count
    // falls from 2 to 1.
    ASSERT_EQ(qel_epon_acl_port_acl_unbind_all(0, 1, &all, 0), 0u);
    qel_epon_acl_entry_get(8001, &got);
    EXPECT_EQ(got.use_count, 1);
    // The remaining binding still locks the rule against both change and clearing.
    EXPECT_EQ(qel_epon_acl_entry_set(8001, &e), 96u);
    EXPECT_EQ(qel_epon_acl_entry_init(8001), 96u);

    // An unbind that finds nothing answers 0 but counts nothing.
    acl_binding_req none{};
    qel_epon_init_action_param(&none.binding);
    none.binding.acl_id = 8001;
    none.binding.direction = 0;
    EXPECT_EQ(qel_epon_acl_port_acl_unbind(0, 1, &none), 0u);
    none.binding.direction = 1;
    EXPECT_EQ(qel_epon_acl_port_acl_unbind(0, 1, &none), 0u);
    // The count goes 1, 1, 0, 0 over these three calls: the repeated unbind must not take it below
    // zero.
    EXPECT_EQ(qel_epon_acl_port_acl_unbind(0, 1, &none), 0u);
    qel_epon_acl_entry_get(8001, &got);
    EXPECT_EQ(got.use_count, 0);
    EXPECT_EQ(qel_epon_acl_entry_init(8001), 0u);

    // Twenty upstream slots a port.
    for (uint16_t id = 8100; id < 8120; id++) ASSERT_EQ(bind(3, id, 0), 0u);
    EXPECT_EQ(bind(3, 8120, 0), 98u);
    // The downstream direction has slots of its own, so the bind refused upstream succeeds here.
    EXPECT_EQ(bind(3, 8120, 1), 0u);
}

// The table's test and the chip's key choice differ for IP and L4 port matches; a command
// takes a rule only when both find a key.
TEST_F(PonxAcl, ValidityAllowsOnlyGroupsThatShareAKey) {
    // types is a bit mask of the keys that can still hold the rule: no match leaves all three bits
    // (7), a VLAN with an IP host leaves two (3), and an invalid mix leaves 0. programmable is the
    // chip's answer, which differs from valid in several rows.
    struct {
        const char *what;
        void (*set)(acl_entry &);
        int valid;
        uint8_t types;
        int programmable;
    } cases[] = {
        {"nothing", [](acl_entry &) {}, 1, 7, 1},
        {"mac", [](acl_entry &e) { e.mac_match = 1; }, 1, 1, 1},
        {"mac and vlan", [](acl_entry &e) { e.mac_match = 0, e.vlan_match = 1; }, 1, 1, 1},
        {"mac and dscp", [](acl_entry &e) { e.mac_match = 1, e.dscp_match = 1; }, 0, 0, 0},
        {"ports", [](acl_entry &e) { e.l4_match = 1; }, 1, 2, 1},
        {"ports and mac", [](acl_entry &e) { e.l4_match = 1, e.mac_match = 2; }, 0, 0, 1},
        {"ip and ports", [](acl_entry &e) { e.ip_match = 1, e.l4_match = 0; }, 1, 2, 1},
        {"protocol", [](acl_entry &e) { e.proto_match = 1; }, 1, 4, 1},
        {"protocol and vlan", [](acl_entry &e) { e.proto_match = 1, e.vlan_match = 0; }, 0, 0, 0},
        {"mac and ip range", [](acl_entry &e) { e.mac_match = 1, e.ip_match = 1; }, 1, 1, 0},
        {"mac and ip pair", [](acl_entry &e) { e.mac_match = 0, e.ip_match = 0; }, 1, 1, 0},
        {"vlan and ip host", [](acl_entry &e) { e.vlan_match = 1, e.ip_match = 5; }, 1, 3, 0},
        {"port range and source", [](acl_entry &e) { e.l4_match = 5; }, 1, 4, 1},
    };
    for (auto &c : cases) {
        SCOPED_TRACE(c.what);
        acl_entry e = rule();
        c.set(e);
        // Not a possible mask, so the check proves that types is written even when the mix is
        // refused.
        uint8_t types = 0xFF;
        EXPECT_EQ(qel_epon_acl_entry_check_validity(&e, &types), c.valid);
        EXPECT_EQ(types, c.types);
        EXPECT_EQ(qel_epon_acl_entry_programmable(&e), c.programmable);
    }
}

TEST_F(PonxAcl, RulesPrintAsTheirCommandsReadThem) {
    acl_entry e = rule();
    e.l4_match = 1;
    // Equal ends print as one port; raising the upper end alone brings out the "to" form.
    e.dport_low = e.dport_high = 80;
    ASSERT_EQ(qel_epon_acl_entry_set(8002, &e), 0u);
    EXPECT_EQ(print(8002), "acl 8002\r\n port dst-port 80\r\n");
    e.dport_high = 90;
    ASSERT_EQ(qel_epon_acl_entry_set(8002, &e), 0u);
    EXPECT_EQ(print(8002), "acl 8002\r\n port dst-port 80 to 90\r\n");
    e = rule();
    e.ip_match = 5;
    uint32_t ip = 0x0A000001;
    // The field holds the address in host byte order: 0x0A000001 prints as 10.0.0.1.
    memcpy(e.ip1, &ip, 4);
    ASSERT_EQ(qel_epon_acl_entry_set(8003, &e), 0u);
    EXPECT_EQ(print(8003), "acl 8003\r\n ip dst-ip 10.0.0.1\r\n");
    EXPECT_EQ(print(8199), "");
    EXPECT_EQ(rc_, 97);
}

TEST_F(PonxAcl, CommandsEditBindShowAndWrite) {
    cli_context_buf_reset(cli_);
    qel_epon_acl_bind_cfg_write(cli_);
    EXPECT_EQ(std::string(cli_context_buf(cli_, nullptr)), "") << "an empty table writes nothing";

    // Entering a rule's mode creates nothing until a match is given.
    EXPECT_EQ(run("acl 8005"), "");
    EXPECT_EQ(run("exit"), "");
    EXPECT_EQ(run("show acl 8005"), err(97)) << "a rule without a match does not exist";

    // The lines run in order in one session, and each depends on the mode and the rule that the
    // earlier ones left. The refused ones must not alter rule 8006, which "show current" proves by
    // listing just the MAC and Ethernet type matches.
    struct {
        const char *line;
        std::string out;
    } lines[] = {
        {"acl 8006", ""},
        {"vlan-id top-vid 100 to 100", "Error: Invalid range!"},
        {"eth-type 05ff", "Error: Invalid Ethernet type, must be in hex format. <H><0600-FFFF>\n!"},
        {"eth-type 08g0", "Error: Invalid Ethernet type, must be in hex format. <H><0600-FFFF>\n!"},
        {"eth-type 800", "Error: Invalid Ethernet type!"},
        {"eth-type 0800", ""},
        {"mac dst-mac 0000.1111.2222", ""},
        {"dscp 10", "Error: Such parameter can not coexist in one acl!"},
        // The chip keys a MAC match in one half and an IP match in the whole rule.
        {"ip dst-ip 10.0.0.1 to 10.0.0.9", "Error: Such parameter can not coexist in one acl!"},
        {"ip dst-ip 10.0.0.1", "Error: Such parameter can not coexist in one acl!"},
        {"show current", "acl 8006\r\n mac dst-mac 0000.1111.2222 \r\n eth-type 0800\r\n"},
        {"exit", ""},
        {"interface pon1", ""},
        {"traffic-modify pon-port upstream precedence 7 acl 8001 8021p 5",
         "Error: ACL 8001 does not exist"},
        {"traffic-modify pon-port downstream precedence 4 acl 8001 deny", ""},
        {"traffic-modify pon-port upstream precedence 6 acl 8006 8021p 5 swap-top-vlan 30", ""},
    };
    for (auto &l : lines) {
        SCOPED_TRACE(l.line);
        EXPECT_EQ(run(l.line), l.out);
    }
    const std::string written = running();
    EXPECT_NE(written.find("acl 8006\r\n mac dst-mac 0000.1111.2222 \r\n eth-type 0800\r\n"),
              std::string::npos)
        << written;
    // Typed inside the interface, the binding is saved with its frame, slot and port spelled out.
    EXPECT_NE(written.find("traffic-modify pon-port 0/0 1 downstream precedence 4 acl 8001 "
                           "deny  \r\n"),
              std::string::npos)
        << written;
    EXPECT_NE(written.find("traffic-modify pon-port 0/0 1 upstream precedence 6 acl 8006 8021p 5 "
                           "swap-top-vlan 30  \r\n"),
              std::string::npos)
        << written;

    // Read back after the bindings are gone, the saved lines make the same configuration.
    EXPECT_EQ(run("no traffic-modify pon-port F/S 1 downstream all"), "");
    EXPECT_EQ(run("no traffic-modify pon-port upstream 8006"), "");
    // Reading the file back sets rule 8006 again, which would be refused if a binding still held
    // it.
    EXPECT_EQ(qel_epon_acl_entry_check_used(8006), 0);
    // Leaves whatever mode the session is in and enters configuration mode, where the saved lines
    // are read.
    run("end");
    run("configure terminal");
    read_config(written);
    EXPECT_EQ(running(), written);
}

} // namespace
