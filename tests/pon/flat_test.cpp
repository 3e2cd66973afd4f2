// The flat "epon port" commands through the real command engine and the real adapter: the
// facade call each line makes (command, port id, buffer) and what it prints.
#include <crypt.h>

#include <cstring>
#include <map>

#include "core/eponDevError.h"
#include "driver/eponCmdId.h"
#include "driver/hwAdapter.h"
#include "pon/onura.h"
#include "pon/ponCliFlat.h"
#include "ponport_fixture.h"
#include "sdk/link/link.h"

namespace {

// One request as the adapter handed it over. The buffer is copied during the call, so a test can
// still read it after the command has returned and its own request is gone.
struct Rec {
    uint32_t cmd, port;
    std::vector<uint8_t> bytes;
};
// Calls in the order they were made. The list is shared by the plain-function case below and the
// tests, and it outlives each test, which is why SetUp clears it.
std::vector<Rec> &recs() {
    static std::vector<Rec> r;
    return r;
}
// Results forced by command id. A forced result is returned before the canned replies are written,
// so the request buffer comes back to the command unfilled.
std::map<uint32_t, uint32_t> &results() {
    static std::map<uint32_t, uint32_t> m;
    return m;
}

// How many bytes of a request buffer may be copied for a command. The default of 1 suits the
// one-byte switches, so a command with a larger record needs its own line here or its tests see
// only the first byte.
size_t size_of(uint32_t cmd) {
    switch (cmd) {
    case OLT_SET_ONU_AUTH_ADD:
    case OLT_SET_ONU_AUTH_CONFIRM: return sizeof(onu_auth_add_req);
    case OLT_SET_ONU_AUTH_CONFIRM_ALL: return sizeof(onu_confirm_all_req);
    case OLT_SET_SYS_AUTOAUTH_MODE: return sizeof(autoauth_mode);
    case OLT_SET_SYS_AUTOAUTH_RULE_ADD: return sizeof(autoauth_rule);
    case OLT_SET_BLACKLIST_ADD: return 6;
    default: return 1;
    }
}

// Stands in for the driver: it logs the request first and then answers it. The copy must come
// before the replies, which write into the same buffer; otherwise a confirm would be logged with
// the id the reply put there.
uint32_t record(const hw_olt_req *r) {
    auto *p = static_cast<uint8_t *>(r->buf);
    recs().push_back({r->cmd, r->port_id,
                      p ? std::vector<uint8_t>(p, p + size_of(r->cmd)) : std::vector<uint8_t>{}});
    if (auto it = results().find(r->cmd); it != results().end()) return it->second;
    // A driver id counted from 0, so 6 is printed as ONU 7.
    if (r->cmd == OLT_SET_ONU_AUTH_CONFIRM) static_cast<onu_auth_add_req *>(r->buf)->onu_id = 6;
    if (r->cmd == OLT_SET_ONU_AUTH_CONFIRM_ALL) {
        auto *q = static_cast<onu_confirm_all_req *>(r->buf);
        // The summary line adds the two: 3 authorised and 2 left over print as 5 that can be
        // added, 3 successful.
        q->authorised = 3;
        q->left_over = 2;
    }
    // The stored mode that a mode command starts from. The 2s let PolicyAuthorisation tell fields
    // that were kept from the one that was replaced.
    if (r->cmd == OLT_GET_SYS_AUTOAUTH_MODE) *static_cast<autoauth_mode *>(r->buf) = {1, 2, 2};
    if (r->cmd == OLT_SET_ONU_AUTH_DEL_FIRST) return 19; // nothing more to delete
    return 0;
}

// Answers from the state that the shared fake's set case stores, so a switch turned on by one
// command reads as on in the next. The port id indexes the array directly and must be below 8.
uint32_t auto_measure_get(const hw_olt_req *r) {
    *static_cast<uint8_t *>(r->buf) = fake_driver().port[r->port_id].auto_measure;
    return 0;
}

// Adds the flat commands and recording cases to the PonIf setup. PonIf::SetUp has to run first,
// because it installs the fake driver's cases and the ones set here replace some of them.
class PonxFlat : public PonIf {
  protected:
    void SetUp() override {
        PonIf::SetUp();
        recs().clear();
        results().clear();
        // Port isolation, alarm and encryption sets are not in this list. They stay with the
        // shared fake, which is why those tests look at fake_driver() and not at recs().
        for (uint32_t cmd :
             {OLT_SET_ONU_AUTH_ADD, OLT_SET_ONU_AUTH_CONFIRM, OLT_SET_ONU_AUTH_CONFIRM_ALL,
              OLT_SET_BLACKLIST_ADD, OLT_SET_PORT_AUTH_MODE, OLT_SET_SYS_AUTOAUTH_SW,
              OLT_SET_PORT_AUTOAUTH_SW, OLT_SET_SYS_AUTOAUTH_MODE, OLT_SET_SYS_AUTOAUTH_RULE_ADD,
              OLT_SET_ONU_AUTH_DEL_FIRST, OLT_SET_PORT_AUTOFIND_SW, OLT_SET_SYS_AUTOFIND_AGING})
            ASSERT_EQ(0u, qel_epon_hw_olt_case_set(HW_OLT_SET, cmd, record)) << cmd;
        // This read is logged in recs() like the sets, so a command that reads before it writes
        // leaves two records.
        ASSERT_EQ(0u, qel_epon_hw_olt_case_set(HW_OLT_GET, OLT_GET_SYS_AUTOAUTH_MODE, record));
        ASSERT_EQ(0u, qel_epon_hw_olt_case_set(HW_OLT_GET, OLT_GET_PORT_AUTO_MEASURE_SW,
                                               auto_measure_get));
        pon_cli_init(lc_);
        cli_->node = CONFIG_MODE;
    }
};

// Port numbers on the command line count from 1 and the driver's from 0, so "1-3,8" must reach
// ports 0, 1, 2 and 7.
TEST_F(PonxFlat, PortListsApplyInOrderAndReportByPosition) {
    FakeDriver &d = fake_driver();
    for (int p : {0, 1, 2}) d.port[p].p2p = 1; // forwarding; port 8 already isolated
    // Port 8 already has p2p 0, so its set answers 8 for an unchanged value. The message says 4
    // because port 8 is the fourth entry in the list; it is not a port number.
    EXPECT_EQ("  Configure port 4 error.\r\n", run("epon port 1-3,8 onu-p2p disable"));
    std::vector<uint32_t> ports;
    for (auto &c : d.take())
        if (c.cmd == OLT_SET_PORT_P2P) ports.push_back(c.port);
    EXPECT_EQ((std::vector<uint32_t>{0, 1, 2, 7}), ports);
    EXPECT_EQ(0, d.port[1].p2p);
    // Port 9 is past the eight ports, and the list is refused with a single message, not one per
    // port.
    EXPECT_EQ("  Error: Bad port list.\r\n", run("epon port 1-9 onu-p2p enable"));
    EXPECT_EQ("", run("epon port 2 onu-all alarm dying-gasp disable"));
    EXPECT_EQ(0, d.port[1].alarm_dg);

    // A key-exchange time alone keeps each port's mode; a port without encryption is refused.
    d.port[0].encrypt_mode = 2;
    // Port 1 has mode 2 and takes the new time. Port 2 still has the default mode 0 and is the one
    // named in the message, so a refusal does not undo the port handled before it.
    EXPECT_EQ("  Error: PON 2 current encrypt mode is disable.\r\n",
              run("epon port 1,2 encrypt key-exchange-time 200"));
    EXPECT_EQ(2, d.port[0].encrypt_mode);
    EXPECT_EQ(200u, d.port[0].key_update_time);
    EXPECT_EQ(0, d.port[1].encrypt_mode);
    EXPECT_EQ("", run("epon port 2 encrypt mode triple-churning"));
    EXPECT_EQ(1, d.port[1].encrypt_mode);
    // No time was given, so the default of 100 from FakeDriver::defaults() stays.
    EXPECT_EQ(100u, d.port[1].key_update_time);
    EXPECT_EQ("", run("epon port 1 encrypt mode disable"));
    EXPECT_EQ(0, d.port[0].encrypt_mode);
    // Disabling changes the mode alone; the 200 set earlier survives.
    EXPECT_EQ(200u, d.port[0].key_update_time);

    EXPECT_EQ("", run("epon port 5 anti-rogueont auto-detect on"));
    // Repeating the setting prints the bare text for code 8, with no "Error:" in front.
    EXPECT_EQ(gax_gpon_errorcode_print(8), run("epon port 5 anti-rogueont auto-detect on"));
    EXPECT_EQ(1, d.port[4].auto_measure);
}

// Checks the records built from the typed words, with ports and ONUs lowered by one: port 2 ONU 5
// becomes port 1, id 4.
TEST_F(PonxFlat, AdmissionCommandsFillTheirRequests) {
    EXPECT_EQ("", run("epon port 2 onu 5 add mac-auth 00:11:22:aa:bb:cc"));
    ASSERT_EQ(1u, recs().size());
    onu_auth_add_req add;
    // Copied out and not cast, because a byte vector gives no promise of being a valid, aligned
    // record.
    memcpy(&add, recs()[0].bytes.data(), sizeof add);
    EXPECT_EQ(1u, recs()[0].port);
    EXPECT_EQ(4, add.onu_id);
    EXPECT_EQ(ONURA_KEY_MAC, add.key_type);
    EXPECT_EQ(0xCC, add.mac[5]);

    recs().clear();
    EXPECT_EQ("", run("epon port 3 onu 1 add loid-auth LOID7 ont-lineprofile-id 12 "
                      "ont-srvprofile-id 0"));
    memcpy(&add, recs()[0].bytes.data(), sizeof add);
    EXPECT_EQ(ONURA_KEY_LOID, add.key_type);
    EXPECT_STREQ("LOID7", reinterpret_cast<const char *>(add.loid));
    // Profile ids go through as typed, unlike port and ONU numbers.
    EXPECT_EQ(12, add.line_profile_id);

    recs().clear();
    EXPECT_EQ("", run("epon port 3 onu 1 add loid-auth LOID7 password-auth pw1"));
    memcpy(&add, recs()[0].bytes.data(), sizeof add);
    EXPECT_EQ(ONURA_KEY_LOID_PWD, add.key_type);
    EXPECT_STREQ("pw1", reinterpret_cast<const char *>(add.password));

    // The forced result stays in place for later add commands in this test; the confirms below use
    // other command ids and are not affected.
    results()[OLT_SET_ONU_AUTH_ADD] = 20;
    EXPECT_EQ(std::string("Error: ") + gax_gpon_errorcode_print(20),
              run("epon port 2 onu 5 add mac-auth 00:11:22:aa:bb:cc"));
    EXPECT_EQ(1, rc_);

    // The reply's id 6 and port index 3 are turned back into ONU 7 and p4. The double space in the
    // line is accepted as one separator.
    EXPECT_EQ("  Add interface p4 ONU 7 successfully.",
              run("epon port 4 onu confirm  mac-auth 00:11:22:33:44:55"));
    EXPECT_EQ("  Number of ONTs that can be added: 5, success: 3",
              run("epon port 4 onu confirm all loid-auth password-auth"));
    onu_confirm_all_req all;
    memcpy(&all, recs().back().bytes.data(), sizeof all);
    EXPECT_EQ(ONURA_KEY_LOID_PWD, all.key_type);

    recs().clear();
    EXPECT_EQ("", run("epon port 6 onu authmode mac-or-loid"));
    EXPECT_EQ("", run("epon port 6 onu authmode all"));
    // Exactly two records also shows that the mode is written without a recorded read before it.
    ASSERT_EQ(2u, recs().size());
    EXPECT_EQ(5u, recs()[0].port);
    EXPECT_EQ(4, recs()[0].bytes[0]);
    EXPECT_EQ(6, recs()[1].bytes[0]);
}

TEST_F(PonxFlat, PolicyAuthorisation) {
    // A read, change and write: the stored {1, 2, 2} is fetched, only the policy becomes 3, and
    // the whole record is sent. The read is logged too, so the set is the last record.
    EXPECT_EQ("", run("epon onu autoauth mode vendor-auth"));
    autoauth_mode mode;
    memcpy(&mode, recs().back().bytes.data(), sizeof mode);
    EXPECT_EQ(3, mode.policy);
    EXPECT_EQ(2, mode.key_type); // kept as stored
    EXPECT_EQ(2, mode.time_mode);

    EXPECT_EQ("", run("epon onu autoauth policy model-swver-auth 0x0A0B0C0D V1.2"));
    autoauth_rule rule;
    memcpy(&rule, recs().back().bytes.data(), sizeof rule);
    EXPECT_EQ(4, rule.type);
    // The hex digits are stored in the order typed, highest byte first, whatever the host's byte
    // order.
    EXPECT_EQ((std::vector<uint8_t>{0x0A, 0x0B, 0x0C, 0x0D}),
              std::vector<uint8_t>(rule.model_id, rule.model_id + 4));
    EXPECT_STREQ("V1.2", reinterpret_cast<const char *>(rule.sw_version));

    recs().clear();
    // In turn: seven hex digits, a letter that is not hex, a vendor of five characters, and a
    // version of 17 characters.
    const struct {
        const char *line, *out;
    } refused[] = {
        {"epon onu autoauth policy model-auth 0x0A0B0C0", "Error: Invalid model ID\r\n"},
        {"epon onu autoauth policy model-auth 0x0A0B0C0G", "Error: Invalid model ID\r\n"},
        {"epon onu autoauth policy vendor-auth ABCDE", "Error: Invalid vendor ID\r\n"},
        {"epon onu autoauth policy model-swver-auth 0x0A0B0C0D 12345678901234567",
         "Error: The length of the software version is too long\r\n"},
    };
    for (auto &r : refused) {
        SCOPED_TRACE(r.line);
        EXPECT_EQ(r.out, run(r.line));
        EXPECT_EQ(6, rc_);
    }
    // The list was cleared before the loop, so this proves that the refused lines sent no request
    // at all.
    EXPECT_TRUE(recs().empty());

    // Disabling a port's policy authorisation deletes its authorised ONUs.
    EXPECT_EQ("", run("epon port 3 onu autoauth disable"));
    // The switch is turned off before the delete is asked for. The fake answers the first delete
    // with 19, so only one is logged.
    ASSERT_EQ(2u, recs().size());
    EXPECT_EQ(OLT_SET_PORT_AUTOAUTH_SW, recs()[0].cmd);
    EXPECT_EQ(0, recs()[0].bytes[0]);
    EXPECT_EQ(OLT_SET_ONU_AUTH_DEL_FIRST, recs()[1].cmd);
    EXPECT_EQ(2u, recs()[1].port);
    results()[OLT_SET_SYS_AUTOAUTH_SW] = 8;
    EXPECT_EQ(std::string("Error: ") + gax_gpon_errorcode_print(8) + "\r\n",
              run("epon onu autoauth enable"));
}

// The oam word moves only the OAM flag, while the access code moves both flags together.
TEST_F(PonxFlat, DebugLogSwitchesAndTheAccessCode) {
    g_ctc_oam_debug = 0;
    uc_debug_flag = 0;
    EXPECT_EQ("", run("epon debug oam log enable"));
    EXPECT_EQ(1, g_ctc_oam_debug);
    EXPECT_EQ("", run("epon debug oam log disable"));
    EXPECT_EQ(0, g_ctc_oam_debug);
    // No code configured: every word is refused.
    unsetenv("PON_DEBUG_CODE_HASH");
    EXPECT_EQ("Error: password error!!\r\n", run("epon debug 12345678 log enable"));
    // The setting holds the code's hash, never the code.
    crypt_data data{};
    // The returned hash lies inside data, which must stay alive while the pointer is used in the
    // loop below. A null return means hashing failed.
    const char *hash = crypt_r("12345678", "$6$debugsalt$", &data);
    ASSERT_NE(nullptr, hash);
    ASSERT_EQ(0, setenv("PON_DEBUG_CODE_HASH", hash, 1));
    // Near misses: last digit changed, too short, too long, first digit changed, a letter at the
    // end, and the stored hash itself typed as the code.
    for (const char *word : {"12345679", "1234567", "123456789", "02345678", "1234567a", hash}) {
        SCOPED_TRACE(word);
        EXPECT_EQ("Error: password error!!\r\n",
                  run(std::string("epon debug ") + word + " log enable"));
        EXPECT_EQ(0u, uc_debug_flag);
        EXPECT_EQ(0, g_ctc_oam_debug);
    }
    EXPECT_EQ("", run("epon debug 12345678 log enable"));
    EXPECT_EQ(1u, uc_debug_flag);
    EXPECT_EQ(1, g_ctc_oam_debug);
    EXPECT_EQ("", run("epon debug 12345678 log disable"));
    EXPECT_EQ(0u, uc_debug_flag);
    EXPECT_EQ(0, g_ctc_oam_debug);
    // The environment belongs to the whole process, so a hash left here would be seen by later
    // tests.
    unsetenv("PON_DEBUG_CODE_HASH");
}

} // namespace
