// Chip image preparation: the board configuration appended as a TLV, the image alone without
// it, and no image at all.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "driver/epon_drv_olc4.h"
#include "platform/lyr/lyr.h"
#include "sim/boardsim/boardsim.h"

namespace {

using boardsim::Bytes;

// The runtime root is read once per process: the tests share one, emptied for each test, and
// removed when the last test has run.
struct ImageFiles : ::testing::Test {
    static std::string root;
    // PON_ROOT has to be in the environment before the first driver call. The early return keeps
    // an existing root, since a second directory would not match the one the process already uses.
    static void SetUpTestSuite() {
        if (!root.empty()) return;
        // mkdtemp overwrites the X's in place, so the template must be a writable array.
        char t[] = "/tmp/boot_image.XXXXXX";
        root = mkdtemp(t);
        setenv("PON_ROOT", root.c_str(), 1);
    }
    static void TearDownTestSuite() { std::filesystem::remove_all(root); }
    void SetUp() override {
        std::filesystem::remove_all(root + "/mnt");
        // The old log goes before the sink is set, so log() finds only messages of the current
        // test.
        std::filesystem::remove(root + "/log");
        std::filesystem::create_directories(root + "/mnt/app");
        zlog_set_sink((root + "/log").c_str());
        // The image is a global that outlives a test. Its buffer is released before the struct is
        // zeroed, which would otherwise lose the pointer.
        free(epon_image_g.image);
        epon_image_g = {};
    }
    void TearDown() override { zlog_set_sink(nullptr); }
    // The path is joined to the root without a separator, so it must start with a slash.
    void put(const char *path, const Bytes &b) {
        std::ofstream out(root + path, std::ios::binary);
        out.write(reinterpret_cast<const char *>(b.data()), std::streamsize(b.size()));
    }
    Bytes image() const {
        return Bytes(epon_image_g.image, epon_image_g.image + epon_image_g.length);
    }
    std::string log() const {
        std::ifstream in(root + "/log");
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
};

std::string ImageFiles::root;

TEST_F(ImageFiles, ConfigurationAppendedAsTlv) {
    Bytes img = boardsim::Board::make_test_image(3000, 5), cfg(333, 0xA5);
    put(OLC4_IMAGE_FILE, img);
    put(OLC4_SCFG_FILE, cfg);
    qel_epon_drv_olt_image_load();
    Bytes got = image();
    ASSERT_EQ(got.size(), img.size() + 24 + cfg.size());
    // The big-endian word at offset 20 counts the bytes after the 28-byte header, so it must grow
    // by the 24 TLV bytes plus the 333 of configuration.
    EXPECT_EQ(boardsim::be32(&got[20]), uint32_t(img.size() - 28 + 24 + cfg.size()));
    // The comparison skips the header because its length word has changed.
    EXPECT_TRUE(std::equal(img.begin() + 28, img.end(), got.begin() + 28));
    // The TLV header starts where the image ends, with its identifier four bytes in.
    EXPECT_EQ(boardsim::be32(&got[img.size() + 4]), uint32_t(OLC4_SCFG_TLV_ID));
    EXPECT_TRUE(std::equal(cfg.begin(), cfg.end(), got.end() - long(cfg.size())));
}

TEST_F(ImageFiles, WithoutConfigurationTheImageAlone) {
    Bytes img = boardsim::Board::make_test_image(1500, 9);
    put(OLC4_IMAGE_FILE, img);
    qel_epon_drv_olt_image_load();
    EXPECT_EQ(image(), img);
}

TEST_F(ImageFiles, BadHeaderIsRefusedAndNothingIsOffered) {
    // A configuration is present too, so length 0 also shows that it is not offered alone.
    Bytes img(500, 0x11), cfg(40, 1);
    put(OLC4_IMAGE_FILE, img);
    put(OLC4_SCFG_FILE, cfg);
    qel_epon_drv_olt_image_load();
    EXPECT_EQ(epon_image_g.length, 0u);
    EXPECT_NE(log().find("Error: mif header check failed"), std::string::npos);
    qel_epon_drv_olt_image_download(0);
    EXPECT_NE(log().find("dev(0) download mif failed, image length 0"), std::string::npos);
}

TEST_F(ImageFiles, WithoutImageADownloadSendsNothing) {
    qel_epon_drv_olt_image_load();
    EXPECT_EQ(epon_image_g.length, 0u);
    EXPECT_NE(log().find("Error: failed to read mif"), std::string::npos);
    qel_epon_drv_olt_image_download(0);
    EXPECT_NE(log().find("dev(0) download mif failed, image length 0"), std::string::npos);
    qel_epon_drv_olt_image_download(2); // no such chip: ignored
}

} // namespace
