// ONU authorisation commands through the real command engine: the requests they hand the
// admission facade, their refusals and texts, and the authorisation lines of the running
// configuration read back.
#include <cstring>

#include "admission_fixture.h"
#include "driver/eponCmdId.h"
#include "driver/hwAdapter.h"
#include "profiles/dbaProfile.h"
#include "profiles/lineProfile.h"
#include "profiles/srvProfile.h"
#include "profiles/trafficProfile.h"

namespace {

using AdmAuth = Adm;

// A size mismatch is reported but does not stop the test, so the copy is limited to the smaller
// size and the rest of the request stays zero.
onu_auth_add_req request_of(const AdmCall &c) {
    onu_auth_add_req r{};
    EXPECT_EQ(sizeof r, c.bytes.size());
    memcpy(&r, c.bytes.data(), std::min(sizeof r, c.bytes.size()));
    return r;
}

// The key fields have a fixed size, and a key that fills one has no terminator, so the length is
// bounded by the field.
std::string text(const uint8_t *field, size_t n) {
    return std::string(reinterpret_cast<const char *>(field),
                       strnlen(reinterpret_cast<const char *>(field), n));
}

// A command line and the request it must produce. onu_id counts from 0, so "ont add 1" gives 0.
// key_type is 0 for a MAC, 1 for a LOID and 2 for a LOID with password. time_mode is 0 without an
// ageing word or for always, 1 for once-aging and 2 for once-no-aging. aging is in seconds while
// the command takes minutes: 30 becomes 1800.
struct AddCase {
    const char *line;
    uint8_t onu_id, key_type;
    const char *loid, *password;
    uint16_t line_profile, srv_profile;
    uint8_t time_mode;
    uint32_t aging;
};

TEST_F(AdmAuth, AddFormsFillTheRequest) {
    const AddCase cases[] = {
        {"ont add 1 mac-auth 0011.2233.4455", 0, 0, "", "", 0, 0, 0, 0},
        {"ont add 2 mac-auth 00:11:22:33:44:56 ont-lineprofile-id 3 ont-srvprofile-id 4 "
         "once-no-aging",
         1, 0, "", "", 3, 4, 2, 0},
        {"ont add 3 mac-auth 0011.2233.4457 ont-lineprofile-id 5 ont-srvprofile-id 6", 2, 0, "", "",
         5, 6, 0, 0},
        {"ont add 4 loid-auth lo.id", 3, 1, "lo.id", "", 0, 0, 0, 0},
        {"ont add 5 loid-auth loid5 ont-lineprofile-id 1 ont-srvprofile-id 2 once-aging 30", 4, 1,
         "loid5", "", 1, 2, 1, 1800},
        {"ont add 6 loid-auth loid6 ont-lineprofile-id 0 ont-srvprofile-id 2", 5, 1, "loid6", "", 0,
         2, 0, 0},
        {"ont add 7 loid-auth loid7 password-auth pa!ss", 6, 2, "loid7", "pa!ss", 0, 0, 0, 0},
        {"ont add 8 loid-auth loid8 password-auth pw8 ont-lineprofile-id 7 ont-srvprofile-id 8", 7,
         2, "loid8", "pw8", 7, 8, 0, 0},
        {"ont add 64 loid-auth l64 password-auth pw ont-lineprofile-id 1 ont-srvprofile-id 1 "
         "once-aging 1",
         63, 2, "l64", "pw", 1, 1, 1, 60},
    };
    for (const AddCase &c : cases) {
        SCOPED_TRACE(c.line);
        // Drops the calls recorded so far, so the single add found below belongs to this line. The
        // ONUs themselves stay, which is why each row uses its own ID and key.
        fake_adm().take();
        EXPECT_EQ("", at("pon2", c.line));
        EXPECT_EQ(0, rc_);
        auto calls = fake_adm().of(OLT_SET_ONU_AUTH_ADD);
        ASSERT_EQ(1u, calls.size());
        // Ports count from 0 in the request, so pon2 is port 1.
        EXPECT_EQ(1u, calls[0].port);
        onu_auth_add_req r = request_of(calls[0]);
        EXPECT_EQ(c.onu_id, r.onu_id);
        EXPECT_EQ(c.key_type, r.key_type);
        EXPECT_EQ(c.loid, text(r.loid, 24));
        EXPECT_EQ(c.password, text(r.password, 12));
        EXPECT_EQ(c.line_profile, r.line_profile_id);
        EXPECT_EQ(c.srv_profile, r.srv_profile_id);
        EXPECT_EQ(c.time_mode, r.time_mode);
        EXPECT_EQ(c.aging, r.aging);
    }
    const uint8_t mac[6] = {0x00, 0x11, 0x22, 0x33, 0x44, 0x56};
    // The second row added ONU 2 on pon2 with the colon form of the address, so it is found at
    // [1][1].
    EXPECT_EQ(0, memcmp(mac, fake_adm().onus[1][1].mac, 6));
}

TEST_F(AdmAuth, BadKeysAreRefusedWithoutARequest) {
    // The texts are not uniform: add tells an unreadable address from one that is no station
    // address, while confirm words the two cases differently. The over-long keys are one character
    // past the limit, 25 for the LOID and 13 for the password.
    struct Case {
        const char *line, *out;
        int rc;
    } cases[] = {
        {"ont add 1 mac-auth 0011.2233.44", "% Unable to translate mac address \n", 1},
        {"ont add 1 mac-auth ffff.ffff.ffff", "% Invalid mac address \n", 1},
        {"ont add 1 mac-auth 0100.5e00.0001", "% Invalid mac address \n", 1},
        {"ont confirm mac-auth zz", "% mac address invalid\n", 1},
        {"ont confirm mac-auth 0000.0000.0000", "% Unable to translate mac address \n", 1},
        {"ont cancel 12", "% Unable to translate mac address \n", 1},
        {"ont add 1 loid-auth .loid",
         "  Error, check inputauth_cfg_info.loid parameter value error, aborting\r\n", 1},
        {"ont add 1 loid-auth loid:",
         "  Error, check inputauth_cfg_info.loid parameter value error, aborting\r\n", 1},
        {"ont add 1 loid-auth 1234567890123456789012345",
         "  Error, check inputauth_cfg_info.loid parameter value error, aborting\r\n", 1},
        {"ont add 1 loid-auth @a password-auth pw!",
         "  Error, check inputauth_cfg_info.loid parameter value error, aborting\r\n", 1},
        {"ont add 1 loid-auth loid password-auth pw!",
         "  Error, check inputauth_cfg_info.pwd parameter value error, aborting\r\n", 1},
        {"ont add 1 loid-auth loid password-auth 1234567890123",
         "  Error, check inputauth_cfg_info.pwd parameter value error, aborting\r\n", 1},
        {"ont confirm loid-auth loid password-auth ,pw",
         "  Error, check inputauth_cfg_info.pwd parameter value error, aborting\r\n", 1},
        {"ont modify 1 auth-type loid-auth \"x",
         "  Error, check inputauth_cfg_info.loid parameter value error, aborting\r\n", 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.line);
        fake_adm().take();
        EXPECT_EQ(c.out, at("pon1", c.line));
        EXPECT_EQ(c.rc, rc_);
        // Reading a table is allowed before the refusal; a call on another table would mean that a
        // bad key got through.
        for (const AdmCall &call : fake_adm().calls) EXPECT_EQ(HW_OLT_GET, call.table);
    }
    // A control character never reaches a handler.
    fake_adm().take();
    // The hex escape ends at z, which is not a hex digit, so the LOID is the letter a, a byte of
    // value 1 and z.
    at("pon1", "ont add 1 loid-auth a\x01z");
    EXPECT_NE(0, rc_);
    EXPECT_TRUE(fake_adm().of(OLT_SET_ONU_AUTH_ADD).empty());
}

TEST_F(AdmAuth, FailuresPrintTheCodeText) {
    // Occupies ID 1 on pon1, which the refusals and the description lines below rely on.
    at("pon1", "ont add 1 mac-auth 0011.2233.4455");
    EXPECT_EQ("Error: The ONT ID is occupied", at("pon1", "ont add 1 loid-auth x"));
    EXPECT_EQ(20, rc_);
    // The web service's context gets the code plus 1200.
    cli_->origin = CLI_ORIGIN_WEB;
    EXPECT_EQ("1220 The ONT ID is occupied", at("pon1", "ont add 1 loid-auth x"));
    // The lines below use the same context and expect the terminal's wording, so the origin has to
    // be put back.
    cli_->origin = CLI_ORIGIN_VTY;
    EXPECT_EQ("The ONT is not exist", at("pon1", "ont delete 9"));
    // Deleting an ONU that does not exist prints a text but still counts as a successful command.
    EXPECT_EQ(0, rc_);
    EXPECT_EQ("", at("pon1", "ont deactivate 1"));
    EXPECT_EQ("Make configuration repeatedly", at("pon1", "ont deactivate 1"));
    // 64 characters is the longest description: 65 is refused with the length in the text, and 64
    // is stored whole.
    EXPECT_EQ("ErrorThe length of ont description is 65, exceed limit\n\r",
              at("pon1", "ont description 1 " + std::string(65, 'd')));
    EXPECT_EQ(1, rc_);
    EXPECT_EQ("", at("pon1", "ont description 1 " + std::string(64, 'd')));
    EXPECT_EQ(std::string(64, 'd'), fake_adm().onus[0][0].description);
}

TEST_F(AdmAuth, ConfirmTakesTheIdTheDriverChose) {
    at("pon3", "ont add 1 mac-auth 0011.2233.4455");
    at("pon3", "ont add 2 mac-auth 0011.2233.4456");
    // IDs 1 and 2 are taken, so the driver picks 3; the command learns it from the answer and
    // prints it.
    EXPECT_EQ("  Add interface p3 ONU 3 successfully.",
              at("pon3", "ont confirm loid-auth abc password-auth pw ont-lineprofile-id 4 "
                         "ont-srvprofile-id 5 always"));
    onu_auth_add_req r = request_of(fake_adm().of(OLT_SET_ONU_AUTH_CONFIRM).at(0));
    // A confirm with a LOID and a password carries the same key type as the matching add.
    EXPECT_EQ(2, r.key_type);
    EXPECT_EQ(4, r.line_profile_id);
    EXPECT_EQ(5, r.srv_profile_id);
    // Fills the remaining IDs 4 to 64 straight into the fake, which is quicker than 61 commands,
    // so that the next confirm finds no free one.
    for (uint8_t id = 3; id < 64; id++) fake_adm().onus[2][id] = onu_auth_info{};
    EXPECT_EQ("Error: NO free ONU ID for this ONU",
              at("pon3", "ont confirm mac-auth 0011.2233.4457"));
    EXPECT_EQ("  Number of ONTs that can be added: 3, success: 2",
              at("pon3", "ont confirm all loid-auth password-auth"));
    // Three ONUs came from the commands and 61 from the loop, 64 in all.
    EXPECT_EQ("  Number of ONTs that can be delete: 64, success: 64", at("pon3", "ont delete all"));
    EXPECT_TRUE(fake_adm().onus[2].empty());
    // An empty port is reported with zero counts and not as an error.
    EXPECT_EQ("  Number of ONTs that can be delete: 0, success: 0", at("pon3", "ont delete all"));
}

TEST_F(AdmAuth, ProfileNamesResolveThroughTheStores) {
    // The line profile store binds DBA and traffic profiles.
    gax_gpon_dbaprofile_init();
    gax_gpon_trafficprofile_init();
    gax_gpon_lineprofile_init();
    gax_gpon_srvprofile_module_init();
    // 65535 goes in as no ID yet, and each store writes back the one it assigned. A value still at
    // 65535 means that the profile was not made.
    uint16_t line = 65535, srv = 65535;
    gax_gpon_lineprofile_enter(&line, "lp-adm");
    gax_gpon_srvprofile_enter(&srv, "sp-adm");
    ASSERT_LT(line, 65535);
    ASSERT_LT(srv, 65535);
    // Each name is either unknown or 17 characters long, and the two failures have different texts
    // for line and service profiles.
    struct Case {
        const char *line, *out;
    } cases[] = {
        {"ont confirm mac-auth 0011.2233.4455 ont-lineprofile-name nope ont-srvprofile-id 1",
         "Error: The line profile nope does not exist.\r\n"},
        {"ont confirm mac-auth 0011.2233.4455 ont-lineprofile-name 12345678901234567 "
         "ont-srvprofile-id 1",
         "Error: The length of the line profile name exceed limit.\n\r"},
        {"ont confirm loid-auth l ont-lineprofile-id 1 ont-srvprofile-name nope",
         "Error: The service profile nope does not exist.\r\n"},
        {"ont modify 1 ont-srvprofile-name 12345678901234567",
         "Error: The length of the service profile name exceed limit.\n\r"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.line);
        fake_adm().take();
        EXPECT_EQ(c.out, at("pon1", c.line));
        // A name is resolved before the request is built, so when that fails neither command
        // reaches the driver.
        EXPECT_TRUE(fake_adm().of(OLT_SET_ONU_AUTH_CONFIRM).empty());
        EXPECT_TRUE(fake_adm().of(OLT_SET_ONU_AUTH_MODIFY_PROFILE).empty());
    }
    EXPECT_EQ("  Add interface p1 ONU 1 successfully.",
              at("pon1", "ont confirm mac-auth 0011.2233.4455 ont-lineprofile-name lp-adm "
                         "ont-srvprofile-name sp-adm"));
    onu_auth_add_req r = request_of(fake_adm().of(OLT_SET_ONU_AUTH_CONFIRM).at(0));
    // The request carries IDs and no names, so these must be the ones the stores assigned above.
    EXPECT_EQ(line, r.line_profile_id);
    EXPECT_EQ(srv, r.srv_profile_id);
    // The profile forms of add refuse a bad MAC too rather than authorise a zero address.
    fake_adm().take();
    EXPECT_EQ("% Unable to translate mac address \n",
              at("pon1", "ont add 2 mac-auth 0011 ont-lineprofile-id 1 ont-srvprofile-id 1"));
    EXPECT_TRUE(fake_adm().of(OLT_SET_ONU_AUTH_ADD).empty());
}

TEST_F(AdmAuth, ModifySetsOnlyTheGivenProfiles) {
    at("pon1", "ont add 1 mac-auth 0011.2233.4455");
    // Forgets the add, so that the calls picked out below come from the modify lines.
    fake_adm().take();
    EXPECT_EQ("", at("pon1", "ont modify 1 ont-srvprofile-id 9"));
    EXPECT_EQ("", at("pon1", "ont modify 1 ont-lineprofile-id 3 ont-srvprofile-id 4"));
    auto calls = fake_adm().of(OLT_SET_ONU_AUTH_MODIFY_PROFILE);
    ASSERT_EQ(2u, calls.size());
    onu_auth_profile_req a{}, b{};
    memcpy(&a, calls[0].bytes.data(), sizeof a);
    memcpy(&b, calls[1].bytes.data(), sizeof b);
    // The change flags tell which of the two IDs the request means. With the service profile alone
    // given, the line flag stays 0 and the ONU keeps its line profile.
    EXPECT_EQ(0, a.change_line);
    EXPECT_EQ(1, a.change_srv);
    EXPECT_EQ(9, a.srv_profile_id);
    EXPECT_EQ(1, b.change_line);
    EXPECT_EQ(3, b.line_profile_id);
    EXPECT_EQ(4, b.srv_profile_id);
    EXPECT_EQ("", at("pon1", "ont modify 1 auth-type loid-auth mloid password-auth pw"));
    // A key change goes out under its own command but in the same structure as an add, so the same
    // reader serves.
    onu_auth_add_req k = request_of(fake_adm().of(OLT_SET_ONU_AUTH_MODIFY_AUTH_KEY).at(0));
    EXPECT_EQ(2, k.key_type);
    EXPECT_EQ("mloid", text(k.loid, 24));
    EXPECT_EQ("pw", text(k.password, 12));
}

TEST_F(AdmAuth, RunningConfigurationKeepsTheKeysAndReadsBack) {
    // One ONU of each saved kind: a MAC without and with profiles, and a LOID with password that
    // is also deactivated and described. A fourth is once-aging, and the blacklist entry is on
    // another port.
    at("pon1", "ont add 1 mac-auth 0011.2233.4455");
    at("pon1", "ont add 2 mac-auth 0011.2233.4466 ont-lineprofile-id 0 ont-srvprofile-id 2");
    at("pon1", "ont add 3 loid-auth lo.id1 password-auth s3cr.t");
    at("pon1", "ont deactivate 3");
    at("pon1", "ont description 3 roof");
    at("pon1", "ont add 4 loid-auth aged ont-lineprofile-id 1 ont-srvprofile-id 1 once-aging 5");
    at("pon2", "ont black-list add 0011.2233.44aa");
    // The deactivate and description lines follow the add of their ONU, because on reading back it
    // has to exist before they can apply to it.
    const std::string pon1 = " ont add 1 mac-auth 0011.2233.4455  \n"
                             " ont add 2 mac-auth 0011.2233.4466 ont-lineprofile-id 0 "
                             "ont-srvprofile-id 2  \n"
                             " ont add 3 loid-auth lo.id1 password-auth s3cr.t  \n"
                             " ont deactivate 3\n"
                             " ont description 3 roof\n";
    std::string text = running();
    EXPECT_NE(std::string::npos, text.find("interface pon1\n" + pon1)) << text;
    // An ONU authorised with once-aging is left out of the saved configuration.
    EXPECT_EQ(std::string::npos, text.find("aged")) << text;
    // Hex letters are saved in upper case: 44aa was typed and 44AA is written.
    EXPECT_NE(std::string::npos, text.find("interface pon2\n ont black-list add 0011.2233.44AA\n"))
        << text;

    // A copy and not a reference, since the reset below empties the fake.
    auto before = fake_adm().onus[0];
    before.erase(3); // once-aging: not saved
    fake_adm().reset();
    // With the fake empty, whatever it holds after this comes from the saved text alone.
    read_config(text);
    auto &after = fake_adm().onus[0];
    // The sizes are compared before the loop, because after[id] would quietly add an empty entry
    // for an ONU that did not come back.
    ASSERT_EQ(before.size(), after.size());
    for (auto &[id, v] : before) {
        SCOPED_TRACE(id);
        EXPECT_EQ(v.key_type, after[id].key_type);
        EXPECT_EQ(0, memcmp(v.mac, after[id].mac, 6));
        EXPECT_STREQ(v.loid, after[id].loid);
        EXPECT_STREQ(v.password, after[id].password);
        EXPECT_EQ(v.line_profile_id, after[id].line_profile_id);
        EXPECT_EQ(v.srv_profile_id, after[id].srv_profile_id);
        EXPECT_EQ(v.deactivated, after[id].deactivated);
        EXPECT_STREQ(v.description, after[id].description);
    }
    EXPECT_EQ(1u, fake_adm().black[1].size());
    // Saving again must give the same text, so repeated save and load does not drift.
    EXPECT_EQ(text, running());
}

TEST_F(AdmAuth, DeactivateAndActivateAllCount) {
    for (int i = 1; i <= 3; i++)
        at("pon1", "ont add " + std::to_string(i) + " loid-auth l" + std::to_string(i));
    // One ONU is already inactive when all are deactivated, and it still counts as a success: 3 of
    // 3.
    at("pon1", "ont deactivate 2");
    EXPECT_EQ("Number of ONTs that can be deactivated: 3, success: 3",
              at("pon1", "ont deactivate all"));
    EXPECT_EQ("Number of ONTs that can be activated: 3, success: 3",
              at("pon1", "ont activate all"));
    // ONU 2, at index 1, was deactivated both by itself and with the rest; a single activate all
    // brings it back.
    EXPECT_EQ(0, fake_adm().onus[0][1].deactivated);
}

} // namespace
