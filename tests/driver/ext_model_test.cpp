// ONU extended models: the built-in table first, then the operator's type file (bounded parse of
// lines, fields and numbers), then the model bytes or the reported port counts.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <string>

#include "core/utilities.h"
#include "driver/epon_drv_onu_ext_model.h"

namespace {

std::string g_root;

class ExtModel : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        char tmpl[] = "/tmp/pon-extmodel-XXXXXX";
        g_root = mkdtemp(tmpl);
        setenv("PON_ROOT", g_root.c_str(), 1);
        mkdir((g_root + "/mnt").c_str(), 0755);
        ASSERT_EQ(0, qel_pon_drv_onu_ext_model_init()) << "no type file: the built-in table";
        EXPECT_EQ(0u, g_ext_model_count);
    }
    static void TearDownTestSuite() { (void)!system(("rm -rf '" + g_root + "'").c_str()); }
    static void type_file(const std::string &text) {
        std::ofstream(g_root + ONU_TYPE_FILE, std::ios::binary | std::ios::trunc) << text;
    }
    static std::string name(uint32_t code, uint8_t fe = 0, uint8_t ge = 0, uint8_t catv = 0,
                            uint8_t pots = 0) {
        ctc_onu_base_info info{};
        for (int i = 0; i < 4; i++) info.onu_model[i] = uint8_t(code >> (24 - 8 * i));
        info.fe_num = fe;
        info.ge_num = ge;
        info.catv_num = catv;
        info.pots_num = pots;
        uint8_t out[ONU_EXT_MODEL_LEN];
        memset(out, 0xEE, sizeof out);
        EXPECT_EQ(0, qel_pon_drv_onu_ext_model_identify(&info, out));
        EXPECT_TRUE(memchr(out, 0, sizeof out)) << "the name ends inside its field";
        return std::string(reinterpret_cast<char *>(out));
    }
};

TEST_F(ExtModel, WithoutAFileNamesComeFromTheBytesOrThePorts) {
    EXPECT_EQ("ABCD", name(0x41424344, 4, 1)) << "printable model bytes win over port counts";
    EXPECT_EQ("ONU4FE1POTS", name(0, 4, 0, 0, 1));
    EXPECT_EQ("ONU2FE1GE1CATV2POTS", name(0x00000001, 2, 1, 1, 2));
    EXPECT_EQ("Unknown", name(0));
    EXPECT_EQ(-1,
              qel_pon_drv_onu_ext_model_identify(nullptr, reinterpret_cast<uint8_t *>(&g_root)));
    ctc_onu_base_info info{};
    EXPECT_EQ(-1, qel_pon_drv_onu_ext_model_identify(&info, nullptr));
}

TEST_F(ExtModel, BuiltInCodesComeFirstAndOneHasACustomerName) {
    const char *n = _onu_type_to_ext_model(0x00C00401);
    ASSERT_NE(nullptr, n);
    type_file("00C00401 RENAMED\n");
    ASSERT_EQ(0, qel_pon_drv_onu_ext_model_file_parse());
    EXPECT_EQ(n, name(0x00C00401)) << "the file adds models but does not rename built-in ones";
    gax_customer_code = 1;
    EXPECT_NE(std::string(n), name(0x00C00401));
    gax_customer_code = 0;
    EXPECT_EQ(nullptr, _onu_type_to_ext_model(0x12345678));
}

TEST_F(ExtModel, TypeFileLinesAreParsedWithinBounds) {
    std::string too_long = "1111 " + std::string(300, 'X') + " 2222 SPLIT\n";
    type_file("1000aa01 MODEL-A\n"
              "1000aa01 SECOND\n"      // the first of two equal codes wins
              "1000aa02\n"             // a code without a name
              "1000aa03 MODEL-C\n"     // still found after the skipped line
              "0x1000aa04 MODEL-D\r\n" // 0x prefix and CR LF
              "zz MODEL-E\n"           // not a number
              "1000aa0g MODEL-F\n"     // not hexadecimal throughout
              "123456789 MODEL-G\n"    // more than 32 bits
              "1000aa05 MODEL H\n"     // a third field
              "1000aa06 BAD\x01NAME\n" // a control character
              + too_long +             // skipped whole, not read as two lines
              "1000aa07 " + std::string(40, 'N') +
              "\n" // the name cut to 31 characters
              "\n"
              "   \t\n");
    ASSERT_EQ(0, qel_pon_drv_onu_ext_model_file_parse());
    EXPECT_EQ(5u, g_ext_model_count); // A, SECOND, C, D and the cut name
    EXPECT_EQ("MODEL-A", name(0x1000aa01));
    EXPECT_EQ("MODEL-C", name(0x1000aa03));
    EXPECT_EQ("MODEL-D", name(0x1000aa04));
    EXPECT_EQ(std::string(31, 'N'), name(0x1000aa07));
    EXPECT_EQ("ONU1FE", name(0x1000aa05, 1)) << "skipped lines name nothing";
    EXPECT_EQ("ONU1FE", name(0x00002222, 1)) << "the tail of a long line is no entry";
    EXPECT_EQ("ONU1GE", name(0x23456789, 0, 1));
}

TEST_F(ExtModel, EmptyFileFailsAndEmptiesTheTable) {
    type_file("1000aa01 MODEL-A\n");
    ASSERT_EQ(0, qel_pon_drv_onu_ext_model_file_parse());
    ASSERT_EQ(1u, g_ext_model_count);
    type_file("");
    EXPECT_EQ(-1, qel_pon_drv_onu_ext_model_file_parse());
    EXPECT_EQ(0u, g_ext_model_count);
    EXPECT_EQ("ONU1FE", name(0x1000aa01, 1));
    // A directory where the file should be cannot be read as one.
    unlink((g_root + ONU_TYPE_FILE).c_str());
    mkdir((g_root + ONU_TYPE_FILE).c_str(), 0755);
    EXPECT_EQ(-1, qel_pon_drv_onu_ext_model_file_parse());
    rmdir((g_root + ONU_TYPE_FILE).c_str());
    EXPECT_EQ(0, qel_pon_drv_onu_ext_model_file_parse()) << "no file again";
}

} // namespace
