// Port admission settings, the black list, the auto-find views and policy authorisation through
// the real command engine.
#include <cstring>

#include "admission_fixture.h"
#include "driver/eponCmdId.h"
#include "driver/hwAdapter.h"
#include "pon/onuraVty.h"

namespace {

using AdmPort = Adm;

// All cases run in order on pon4, which is port 3 in the fake, and each one builds on the state
// left by the one before: the second line counts as repeated only because the first has just set
// the same mode.
TEST_F(AdmPort, PortSettingsReachTheDriver) {
    struct Case {
        const char *line, *out;
        int rc;
    } cases[] = {
        {"ont authmode mac", "", 0},
        {"ont authmode mac", "Make configuration repeatedly", 0},
        {"ont authmode loid-password", "", 0},
        {"ont autofind disable", "", 0},
        {"ont optical-power limit -24", "", 0},
        {"ont optical-power limit -30", "", 0},
        {"ont optical-power limit -23", "illegal value!\n", 1},
        {"ont optical-power limit -31", "illegal value!\n", 1},
        {"ont optical-power limit 5", "illegal value!\n", 1},
        {"ont optical-power limit -2a", "illegal value!\n", 1},
    };
    // The limit is accepted from -30 to -24. The cases try both ends, the first value beyond each
    // end, a positive number and a number with a stray letter.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(c.out, at("pon4", c.line));
        EXPECT_EQ(c.rc, rc_);
    }
    // Holds the value of loid-password, the last mode set in the table.
    EXPECT_EQ(1, fake_adm().auth_mode[3]);
    EXPECT_EQ(0, fake_adm().autofind_sw[3]);
    // The four refused limits came after -30, so finding it here shows that they changed nothing.
    // The field is unsigned, hence the cast: -30 is held as 4294967266.
    EXPECT_EQ(static_cast<uint32_t>(-30), fake_adm().power_limit[3]);
    // The web service hears nothing about a repeated mode.
    cli_->origin = CLI_ORIGIN_WEB;
    EXPECT_EQ("", at("pon4", "ont authmode loid-password"));
    cli_->origin = CLI_ORIGIN_VTY;
    // The PON interface writer saves them and they read back.
    std::string text = running();
    // Puts the port back to mode 6, auto-find on and limit 0, so the three checks after
    // read_config() pass only if the saved text carried the settings.
    fake_adm().reset();
    read_config(text);
    EXPECT_EQ(1, fake_adm().auth_mode[3]);
    EXPECT_EQ(0, fake_adm().autofind_sw[3]);
    EXPECT_EQ(static_cast<uint32_t>(-30), fake_adm().power_limit[3]);
    EXPECT_EQ("", at("pon4", "no ont optical-power limit"));
    // The "no" form stores 0, the same value reset() gives.
    EXPECT_EQ(0u, fake_adm().power_limit[3]);
}

// Settings are entered in the configuration node and shown from the exec node, which is why the
// node is switched back and forth.
TEST_F(AdmPort, SystemSettingsAndTheirShows) {
    cli_->node = CONFIG_MODE;
    EXPECT_EQ("", run("ont autofind timeout 120"));
    run("end");
    cli_->node = EXEC_MODE;
    EXPECT_EQ("Aging time of the automatically found ONTs : 120s", run("show ont autofind time"));
    cli_->node = CONFIG_MODE;
    run("ont autofind no-aging");
    run("ont moving-check enable");
    cli_->node = EXEC_MODE;
    // The same show command has to print the word no-aging here instead of a number of seconds.
    EXPECT_EQ("Aging time of the automatically found ONTs : no-aging",
              run("show ont autofind time"));
    EXPECT_EQ("ONT moving check : enable", run("show ont moving-check"));
    cli_->node = CONFIG_MODE;
    run("ont moving-check disable");
    // The switch was on just before, so 0 proves that disable reached the fake and was not simply
    // the starting value.
    EXPECT_EQ(0, fake_adm().conflict);
    EXPECT_EQ("",
              run("ont autofind timeout 99").substr(0, 0)); // out of range: refused by the engine
    // The refusal is judged by the return code; the text it prints is not compared.
    EXPECT_NE(0, rc_);
}

// Follows one list on pon2 from adding to empty. Later steps count on the entries left by earlier
// ones, so their order matters.
TEST_F(AdmPort, BlackListCommandsAndShow) {
    EXPECT_EQ("", at("pon2", "ont black-list add 0011.2233.4455"));
    // The address is accepted with dots as well as with colons, and the table further down prints
    // both entries with colons.
    EXPECT_EQ("", at("pon2", "ont black-list add 00:11:22:33:44:66"));
    EXPECT_EQ("% Unable to translate mac address \n",
              at("pon2", "ont black-list add ffff.ffff.ffff"));
    EXPECT_EQ(1, rc_);
    cli_->node = EXEC_MODE;
    // Exactly two rows are expected, so the broadcast address refused above must not have been
    // stored. Rows follow the order of adding and are numbered from 1, while the fake's cursor
    // starts at 0.
    EXPECT_EQ("  INDEX    PORT        MAC\r\n"
              "======     ===    ==============\r\n"
              "  1      pon2  00:11:22:33:44:55\r\n"
              "  2      pon2  00:11:22:33:44:66\r\n"
              "  Total: 2\r\n",
              run("show ont black-list pon2 all"));
    // There are eight PON interfaces, so pon9 is refused by name and the command returns 1.
    EXPECT_EQ("% Can't find interface pon9\r\n", run("show ont black-list pon9 all"));
    EXPECT_EQ(1, rc_);
    // No entry matches this address, so the fake answers 14 and the list stays at two.
    EXPECT_EQ("The ONT do not exist in the silence table",
              at("pon2", "ont black-list del 0011.2233.4499"));
    EXPECT_EQ("", at("pon2", "ont black-list del 0011.2233.4455"));
    // One entry is left after the deletion above. The flush adds its size to the caller's count,
    // which gives 1 here.
    EXPECT_EQ("  Number of ONTs that can be delete: 1, success: 1",
              at("pon2", "ont black-list del all"));
    cli_->node = EXEC_MODE;
    EXPECT_EQ("Error: There is no ONT exist in the blacklist.\r\n",
              run("show ont black-list pon2 all"));
}

// Places an auto-found ONU straight into the fake, since the fake has no request that creates one,
// and checks each way of showing it.
TEST_F(AdmPort, AutofindShowsMaskThePassword) {
    autofind_entry e{};
    // The llid appears again below as the 5 in "llid 5" and in "pon1/5".
    e.llid = 5;
    const uint8_t mac[6] = {0, 0x11, 0x22, 0x33, 0x44, 0x55};
    memcpy(e.mac, mac, 6);
    strcpy(e.loid, "found-loid");
    strcpy(e.password, "hunter2");
    // Four characters without a terminator fill the copied part, so the show code must limit its
    // output to the field: ABCD has to be followed directly by the line end.
    memcpy(e.vendor_id, "ABCD", 4);
    const uint8_t model[4] = {1, 2, 3, 4};
    memcpy(e.model, model, 4);
    // Expected as CTC2.1, one hex digit for each part of the version.
    e.ctc_oam_version = 0x21;
    // List 0 belongs to pon1.
    fake_adm().autofind[0].push_back(e);
    cli_->node = EXEC_MODE;
    // The same entry is looked up as part of all, by llid and by address, and each form has to
    // print the same details.
    for (const char *line : {"show ont autofind pon1 all", "show ont autofind pon1 llid 5",
                             "show ont autofind pon1 mac 0011.2233.4455"}) {
        SCOPED_TRACE(line);
        std::string out = run(line);
        EXPECT_NE(std::string::npos, out.find("  Loid                      : found-loid\r\n"));
        EXPECT_NE(std::string::npos, out.find("  Password                  : ******\r\n"));
        // Searching the whole output also catches a password printed somewhere other than on its
        // own line.
        EXPECT_EQ(std::string::npos, out.find("hunter2"));
        EXPECT_NE(std::string::npos, out.find("  Vendor ID                 : ABCD\r\n"));
        EXPECT_NE(std::string::npos, out.find("  OUI Version               : CTC2.1 \r\n"));
        EXPECT_NE(std::string::npos, out.find("  ONT model                 : 0x01020304\r\n"));
    }
    EXPECT_EQ("Error: The automatically found ONTs does not exist.\r\n",
              run("show ont autofind pon1 llid 6"));
    // An entry that is not found prints an error text, yet the command still returns 0.
    EXPECT_EQ(0, rc_);
    std::string brief = run("show ont autofind pon1 all brief");
    // The short form prints port and llid together and the address with dots. The whole output is
    // added to the message if the check fails.
    EXPECT_NE(std::string::npos, brief.find("  1  pon1/5  0011.2233.4455 found-loid")) << brief;
    // The short form has its own layout, so the password is checked for again.
    EXPECT_EQ(std::string::npos, brief.find("hunter2"));
}

// Adds three entries to pon7, list 6 in the fake, then removes one by address and the rest
// together.
TEST_F(AdmPort, CancelDropsAutoFoundOnus) {
    // Ascending order matters because the fake takes the first entry at or above the requested
    // llid in list order.
    for (uint8_t llid : {3, 9, 40}) {
        autofind_entry e{};
        e.llid = llid;
        // The last byte of the address equals the llid, so llid 40, which is 0x28, has the address
        // ending in 4428.
        const uint8_t mac[6] = {0, 0x11, 0x22, 0x33, 0x44, llid};
        memcpy(e.mac, mac, 6);
        fake_adm().autofind[6].push_back(e);
    }
    EXPECT_EQ("", at("pon7", "ont cancel 0011.2233.4428"));
    // The entry went with the previous line, so the fake finds no match and answers 16.
    EXPECT_EQ("The LLID is not registered", at("pon7", "ont cancel 0011.2233.4428"));
    // Llids 3 and 9 are still there, which makes two.
    EXPECT_EQ("  Number of ONTs that can be cancel: 2, success: 2", at("pon7", "ont cancel all"));
    EXPECT_TRUE(fake_adm().autofind[6].empty());
    // An empty list is reported as a count of zero, not as an error.
    EXPECT_EQ("  Number of ONTs that can be cancel: 0, success: 0", at("pon7", "ont cancel all"));
}

// A single run through the life of the rule table: bad input, filling it, overflow, replacement,
// deletion and a change of mode. Each step relies on the mode and the slots left by the step
// before.
TEST_F(AdmPort, PolicyRulesAndShow) {
    cli_->node = CONFIG_MODE;
    EXPECT_EQ("", run("ont policy-auth enable"));
    EXPECT_EQ("", run("ont policy-auth mode model-auth to loid-auth once-no-aging"));
    // A model ID needs eight hex digits. This one has seven, and the next has a G in the eighth
    // place.
    EXPECT_EQ("Error: Invalid model ID",
              run("ont policy-auth policy model-auth 0x1234567 ont-lineprofile-id 1 "
                  "ont-srvprofile-id 2"));
    EXPECT_EQ("Error: Invalid model ID",
              run("ont policy-auth policy model-auth 0x1234567G ont-lineprofile-id 1 "
                  "ont-srvprofile-id 2"));
    // The vendor is well formed but the mode is model-auth, so the rule type does not fit the
    // policy and the fake would answer 35.
    EXPECT_EQ("Error: The ONT automatic authentication mode conflict\r\n",
              run("ont policy-auth policy vendor-auth ABCD ont-lineprofile-id 1 "
                  "ont-srvprofile-id 2"));
    // The mode still conflicts here, yet the vendor error is expected, so the five-character name
    // has to be caught before the conflict is reported.
    EXPECT_EQ("Error: Invalid vendor ID\r\n",
              run("ont policy-auth policy vendor-auth ABCDE ont-lineprofile-id 1 "
                  "ont-srvprofile-id 2"));
    // Fills all 20 slots with different models. For i = 2 the line holds 0xA0000002 and line
    // profile 2, which lands in slot 2 and is policy 3 on the command line.
    for (int i = 0; i < 20; i++) {
        char line[160];
        snprintf(line, sizeof line,
                 "ont policy-auth policy model-auth 0x%08X ont-lineprofile-id %d "
                 "ont-srvprofile-id 2",
                 0xA0000000u + i, i);
        EXPECT_EQ("", run(line)) << line;
    }
    // A new model matches no stored rule and finds no free slot, so the fake answers 38.
    EXPECT_EQ("Error: The ONT automatic authentication rule is full\r\n",
              run("ont policy-auth policy model-auth 0x00000001 ont-lineprofile-id 1 "
                  "ont-srvprofile-id 2"));
    // The same model replaces rule 3's profiles.
    EXPECT_EQ("", run("ont policy-auth policy model-auth 0xa0000002 ont-lineprofile-id 77 "
                      "ont-srvprofile-id 88"));
    // The table is full at this point; the new profiles get in only because a match is searched
    // for before a free slot.
    EXPECT_EQ(77, fake_adm().rules[2].line_profile_id);
    // The ID is stored with its highest byte first: 0xA0000002 becomes A0 00 00 02. It was typed
    // in lower case this time, so matching also shows that the case of the digits does not matter.
    EXPECT_EQ(0xA0, fake_adm().rules[2].model_id[0]);
    EXPECT_EQ(0x02, fake_adm().rules[2].model_id[3]);
    EXPECT_EQ("", run("no ont policy-auth policy 5"));
    EXPECT_EQ(0, fake_adm().rules[4].type);
    // Nineteen rules are left after the deletion, and a single one is enough to block a change of
    // policy.
    EXPECT_EQ("Error: The ONT automatic authentication rule entry exist\r\n",
              run("ont policy-auth mode vendor-auth to mac-auth always"));
    // Emptying the table is what lets the mode change on the next line succeed.
    EXPECT_EQ("", run("no ont policy-auth policy all"));
    EXPECT_EQ("", run("ont policy-auth mode model-swver-auth to mac-auth always"));
    // Seventeen characters are one more than the 16 bytes the fake compares for a software
    // version.
    EXPECT_EQ("Error: The length of the software version is too long\r\n",
              run("ont policy-auth policy model-swver-auth 0x01020304 " + std::string(17, 'v') +
                  " ont-lineprofile-id 1 ont-srvprofile-id 2"));
    EXPECT_EQ("", run("ont policy-auth policy model-swver-auth 0x01020304 V1.0 "
                      "ont-lineprofile-id 1 ont-srvprofile-id 2"));
    cli_->node = EXEC_MODE;
    const std::string rule(66, '=');
    // Compared as a whole, so column widths and trailing blanks count. The vendor column shows a
    // star because this kind of rule names no vendor.
    EXPECT_EQ(rule +
                  "\r\n"
                  "  Policy-auth Switch : enable\r\n"
                  "  Policy-auth Mode   : model-swver-auth\r\n"
                  "  Target auth Mode   : mac-auth\r\n"
                  "  Time Mode          : always\r\n" +
                  rule + "\r\n" +
                  "  Policy  Vendor  Model      Software       Line    Srv   \r\n"
                  "  ID      ID      ID         Version        PID     PID   \r\n" +
                  rule + "\r\n" + "  1       *       0x01020304 V1.0           1       2     \r\n" +
                  rule + "\r\n",
              run("show ont policy-auth"));
}

// Turning policy authorisation off on a port must also remove the ONUs authorised there. pon6 is
// port 5 in the fake.
TEST_F(AdmPort, PortPolicyOffDeletesTheAuthorisedOnus) {
    for (int i = 1; i <= 5; i++)
        at("pon6", "ont add " + std::to_string(i) + " loid-auth p" + std::to_string(i));
    // The switch is already 1 after reset(), so the fake answers 8 to this line. The text it
    // prints is not compared.
    EXPECT_EQ("", at("pon6", "ont policy-auth enable").substr(0, 0));
    // Confirms that all five were added and that enabling removed none, without which the empty
    // map below would prove nothing.
    EXPECT_EQ(5u, fake_adm().onus[5].size());
    EXPECT_EQ("", at("pon6", "ont policy-auth disable"));
    EXPECT_TRUE(fake_adm().onus[5].empty());
    EXPECT_EQ(0, fake_adm().autoauth_sw[5]);
}

} // namespace

namespace {

// The system admission settings are written before the first interface and read back.
TEST_F(AdmPort, SystemSettingsAreWrittenAndReadBack) {
    // Position 0 means the text begins with the first interface, so no system line stands before
    // it.
    EXPECT_EQ(0u, running().find("interface pon1\n")) << "defaults write nothing";
    cli_->node = CONFIG_MODE;
    // The mode comes before its rules because the fake refuses a rule whose type differs from the
    // current policy. The saved text must keep this order for the same reason, or replaying it
    // would fail.
    for (const char *line : {"ont moving-check enable", "ont autofind timeout 120",
                             "ont policy-auth mode model-swver-auth to loid-auth once-no-aging",
                             "ont policy-auth policy model-swver-auth 0x0A0B0C0D V2.1 "
                             "ont-lineprofile-id 3 ont-srvprofile-id 4",
                             "ont policy-auth policy model-swver-auth 0x01020304 R1 "
                             "ont-lineprofile-id 0 ont-srvprofile-id 0",
                             "ont policy-auth enable"}) {
        SCOPED_TRACE(line);
        EXPECT_EQ("", run(line));
    }
    const std::string want = "ont moving-check enable\n"
                             "ont autofind timeout 120\n"
                             "ont policy-auth mode model-swver-auth to loid-auth once-no-aging\n"
                             "ont policy-auth policy model-swver-auth 0x0A0B0C0D V2.1 "
                             "ont-lineprofile-id 3 ont-srvprofile-id 4\n"
                             "ont policy-auth policy model-swver-auth 0x01020304 R1 "
                             "ont-lineprofile-id 0 ont-srvprofile-id 0\n"
                             "ont policy-auth enable\n"
                             "!\n"
                             "interface pon1\n";
    std::string text = running();
    // Position 0 makes this a check of the beginning of the text: the system lines, the separator
    // and then the first interface, with nothing in between.
    EXPECT_EQ(0u, text.find(want)) << text;
    fake_adm().reset();
    read_config(text);
    // Saving again after the replay must give identical text, which also covers the parts not
    // listed above.
    EXPECT_EQ(text, running());
    // Looks at the stored values as well, since equal text alone does not show that the driver
    // side received them.
    EXPECT_EQ(1, fake_adm().conflict);
    EXPECT_EQ(120, fake_adm().aging);
    EXPECT_EQ(1, fake_adm().sys_autoauth);

    // One line per kind of rule and the no-aging form.
    struct Case {
        // Entered in this order from a freshly reset state.
        std::vector<std::string> lines;
        // The complete text expected before the first interface. The "all" case has no mode line
        // because its mode is the one reset() leaves, and defaults are not written.
        const char *written;
    } cases[] = {
        {{"ont autofind no-aging"}, "ont autofind no-aging\n!\n"},
        {{"ont policy-auth mode all to mac-auth always",
          "ont policy-auth policy all ont-lineprofile-id 0 ont-srvprofile-id 2"},
         "ont policy-auth policy all ont-lineprofile-id 0 ont-srvprofile-id 2\n!\n"},
        {{"ont policy-auth mode model-auth to mac-auth always",
          "ont policy-auth policy model-auth 0xA0000002 ont-lineprofile-id 7 ont-srvprofile-id 1"},
         "ont policy-auth mode model-auth to mac-auth always\n"
         "ont policy-auth policy model-auth 0xA0000002 ont-lineprofile-id 7 ont-srvprofile-id 1\n"
         "!\n"},
        {{"ont policy-auth mode vendor-auth to loid-password-auth always",
          "ont policy-auth policy vendor-auth ZTX ont-lineprofile-id 1 ont-srvprofile-id 1"},
         "ont policy-auth mode vendor-auth to loid-password-auth always\n"
         "ont policy-auth policy vendor-auth ZTX ont-lineprofile-id 1 ont-srvprofile-id 1\n!\n"},
        {{"ont policy-auth mode model-vendor-hwver-auth to mac-auth always"},
         "ont policy-auth mode model-vendor-hwver-auth to mac-auth always\n!\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.written);
        // Without this, rules from the previous case would stay in the text and block the change
        // of policy.
        fake_adm().reset();
        cli_->node = CONFIG_MODE;
        for (const std::string &l : c.lines) EXPECT_EQ("", run(l));
        text = running();
        // Adding the interface line to the expected text makes an unexpected extra setting fail
        // the check.
        EXPECT_EQ(0u, text.find(std::string(c.written) + "interface pon1\n")) << text;
        fake_adm().reset();
        read_config(text);
        EXPECT_EQ(text, running());
    }
}

// Needs no command tree, as the two functions only turn a number into text. The first pads its
// three columns to a fixed width, so the trailing blanks are part of the result.
TEST(SpeedDuplexTexts, ColumnsAndWebWords) {
    EXPECT_STREQ("Enable   Auto   Auto  ", speed_duplex_val_to_str(0));
    EXPECT_STREQ("Disable  10000  Full  ", speed_duplex_val_to_str(5));
    EXPECT_STREQ("Disable  100    Auto  ", speed_duplex_val_to_str(48));
    // Takes numbers between and beyond the known ones, up to the largest 32-bit value; each must
    // give dashes of the same column widths.
    for (uint32_t dash : {6u, 21u, 47u, 49u, 60u, 0xFFFFFFFFu})
        EXPECT_STREQ("-        -      -     ", speed_duplex_val_to_str(dash)) << dash;
    // The web form returns the three words in quotes and separated by commas, with the padding
    // outside the quotes.
    EXPECT_STREQ("\"Disable\",  \"10\",     \"Full\"", speed_duplex_val_to_str_web(1));
    // An unknown number gives dashes here as well, still as three quoted words.
    EXPECT_STREQ("\"-\",        \"-\",      \"-\"", speed_duplex_val_to_str_web(60));
}

} // namespace
