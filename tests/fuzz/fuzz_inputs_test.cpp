// Mutated input against the parsers of what peers and files send: NSM frames, the chip record
// converters (requests, responses, events), CLI lines through the real command tree, and saved
// configuration files read at start-up. Bounds and settings: mutate.h.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "mutate.h"
#include "platform/lyr/cli.h"
#include "platform/lyr/cli_tree.h"
#include "platform/lyr/lyr.h"
#include "platform/lyr/lyr_priv.h"
#include "platform/lyr/nsm_wire.h"
#include "sdk/api/sdk_data_xlat.h"

// Drives four groups of parsers with mutated bytes. Each test builds valid or near-valid seeds,
// hands them to fuzz::run with a size limit and a callback, and finally expects more runs than
// there were seeds. The callbacks mostly ignore return codes, because a rejected input is as good
// an outcome as an accepted one. The frame and record tests work on fresh heap copies, while the
// two command tests share one lyr_ctx and one temporary directory, so what an input changes there
// can still be present for the next.
int cli_host_install(lyr_ctx *lc);

using namespace lyr_cli;

namespace {

// Takes two digits per byte and drops an odd last digit. Zero bytes are kept, since the result
// carries its own length. A pair that does not start with a hex digit makes std::stoi throw.
fuzz::Bytes hex(const char *h) {
    fuzz::Bytes b;
    for (size_t i = 0; h[i] && h[i + 1]; i += 2)
        b.push_back(char(std::stoi(std::string(h + i, 2), nullptr, 16)));
    return b;
}

// A copy of exactly the input's size, so a read past its end is seen.
std::unique_ptr<uint8_t[]> exact(const fuzz::Bytes &b) {
    // An empty input still gets one byte of storage, left unset; callers pass the real length of 0
    // along with it.
    std::unique_ptr<uint8_t[]> p(new uint8_t[b.size() ? b.size() : 1]);
    memcpy(p.get(), b.data(), b.size());
    return p;
}

TEST(Fuzz, NsmFrames) {
    // Twelve bytes, of which the last two, 0x138b, are 5003, the same number as the ifindex used
    // below.
    std::vector<fuzz::Bytes> seeds{hex("000c0005000000000000138b")};
    uint8_t buf[512];
    nsm_msg_if ifm{};
    ifm.ifindex = 5003;
    ifm.mtu = 1500;
    snprintf(ifm.name, sizeof ifm.name, "pon0/3");
    for (uint16_t type : {uint16_t(4), uint16_t(5), uint16_t(6)}) {
        size_t n = nsm_encode_if(buf, sizeof buf, type, 0, &ifm);
        // The bytes are copied into the seed, so buf can be reused for the next message. A result
        // of 0 adds no seed.
        if (n) seeds.emplace_back(reinterpret_cast<char *>(buf), n);
    }
    nsm_msg_vr vr{};
    size_t n = nsm_encode_vr(buf, sizeof buf, 2, 1, &vr);
    if (n) seeds.emplace_back(reinterpret_cast<char *>(buf), n);
    nsm_msg_register reg{};
    n = nsm_encode_register(buf, sizeof buf, &reg);
    if (n) seeds.emplace_back(reinterpret_cast<char *>(buf), n);
    uint64_t runs = fuzz::run(seeds, 600, [](const fuzz::Bytes &in) {
        auto f = exact(in);
        // nsm_decode_header is given no length, so the caller must make sure that 8 bytes are
        // there.
        if (in.size() >= 8) {
            nsm_msg_header h{};
            nsm_decode_header(f.get(), &h);
        }
        // The decoders get what follows the 8 header bytes: the 12-byte seed leaves 4, and an
        // 8-byte input leaves 0. Shorter inputs go in whole, so a 5-byte input is still tried as a
        // 5-byte body.
        const uint8_t *p = in.size() >= 8 ? f.get() + 8 : f.get();
        size_t len = in.size() >= 8 ? in.size() - 8 : in.size();
        nsm_msg_register r{};
        nsm_msg_vr v{};
        nsm_msg_if i{};
        nsm_msg_bridge b{};
        nsm_msg_bridge_vlan bv{};
        nsm_msg_bridge_vlan_port bvp{};
        nsm_msg_epon e{};
        nsm_msg_epon_onu_reg_dereg o{};
        uint16_t vids[16];
        // Every decoder sees the same body whatever type the header holds, so a body built for one
        // message also meets the decoders of the others.
        nsm_decode_register(p, len, &r);
        nsm_decode_vr(p, len, &v);
        if (nsm_decode_if(p, len, &i) == 0) {
            // A name taken from the wire is always terminated within its field.
            EXPECT_LT(strnlen(i.name, sizeof i.name), sizeof i.name);
        }
        nsm_decode_bridge(p, len, &b);
        nsm_decode_bridge_vlan(p, len, &bv);
        // The 16 is the number of entries in vids and must change with it.
        nsm_decode_bridge_vlan_port(p, len, &bvp, vids, 16);
        nsm_decode_epon(p, len, &e);
        nsm_decode_epon_onu_reg_dereg(p, len, &o);
    });
    EXPECT_GT(runs, seeds.size());
}

TEST(Fuzz, RecordConverters) {
    // Opcode and lengths come first, then the record bytes.
    std::vector<fuzz::Bytes> seeds;
    for (uint32_t op : {0u, 12u, 128u, 146u, 169u, 189u, 235u, 269u, 270u, 301u, 305u}) {
        fuzz::Bytes s;
        // The opcode takes two bytes, high byte first, because some exceed 255: 269 becomes 0x01,
        // 0x0d.
        s.push_back(char(op >> 8));
        s.push_back(char(op));
        s.push_back(char(8));
        s += fuzz::Bytes(64, char(op));
        seeds.push_back(s);
    }
    uint64_t runs = fuzz::run(seeds, 4096, [](const fuzz::Bytes &in) {
        if (in.size() < 3) return;
        // The remainder keeps mutated opcodes within 0 to 319 and leaves the seeds' own, at most
        // 305, unchanged. Bytes 0xff 0xff give 65535 % 320 = 255.
        uint32_t op = (uint32_t(uint8_t(in[0])) << 8 | uint8_t(in[1])) % 320;
        fuzz::Bytes body = in.substr(3);
        // The key length stays within 0 to the body size, so the subtraction below cannot wrap. A
        // seed gives 8 % 65 = 8 and leaves 56; a 5-byte body gives 8 % 6 = 2 and leaves 3.
        uint32_t key = body.empty() ? 0 : uint8_t(in[2]) % (body.size() + 1);
        auto a = exact(body);
        sdk_xlat_request_hton(op, a.get(), key, uint32_t(body.size() - key));
        // A new copy for each converter keeps changes made by one from reaching the next.
        auto b = exact(body);
        sdk_xlat_response_ntoh(op, op, b.get(), uint32_t(body.size()));
        auto c = exact(body);
        sdk_xlat_event_ntoh(op, c.get(), uint32_t(body.size()));
    });
    EXPECT_GT(runs, seeds.size());
}

int discard(void *, const char *, ...) {
    return 0;
}

// The daemon-like host of the vty tests: its commands, a context per run.
class FuzzTree : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        // mkdtemp writes the final name over the X characters, so this must be a writable array.
        char tmpl[] = "/tmp/fuzz_cli_XXXXXX";
        ASSERT_NE(nullptr, mkdtemp(tmpl));
        dir_ = tmpl;
        // Both variables are set before lib_start, so that start-up code reading them finds the
        // temporary directory.
        setenv("PON_ROOT", dir_.c_str(), 1);
        setenv("PON_LOG_FILE", (dir_ + "/log").c_str(), 1);
        memory_init(30);
        lc_ = lib_start();
        ASSERT_NE(nullptr, lc_);
        ASSERT_EQ(0, host_vty_init(lc_));
        ASSERT_EQ(0, cli_host_install(lc_));
    }
    static void TearDownTestSuite() {
        std::string cmd = "rm -rf " + dir_;
        if (system(cmd.c_str()) != 0) ADD_FAILURE() << cmd;
    }
    // Static because the suite is set up once and both tests use the same context.
    static inline lyr_ctx *lc_ = nullptr;
    static inline std::string dir_;
};

// Each entry is a separate input, not a step in a script: "type4 max 2000" does not run after
// "dba-profile profile-id 2" in the same session.
const std::vector<fuzz::Bytes> kLines{"configure terminal",
                                      "interface pon1",
                                      "ont-isolate enable",
                                      "shutdown",
                                      "no shutdown",
                                      "port encrypt key 200",
                                      "ont add 3 loid-auth L3 password-auth P3",
                                      "ont add 65 loid-auth L password-auth P",
                                      "show ont info pon1 3",
                                      "exit",
                                      "dba-profile profile-id 2",
                                      "type4 max 2000",
                                      "commit",
                                      "debug pon alarm",
                                      "no debug pon alarm",
                                      "show running-config",
                                      "traffic-profile profile-id 1 profile-name t cir",
                                      "dba-profile profile-name dba-profile_2",
                                      "interface pon2",
                                      "ont-isolate ?",
                                      "en\t"};

TEST_F(FuzzTree, CliLines) {
    uint64_t runs = fuzz::run(kLines, 2000, [](const fuzz::Bytes &in) {
        cli_context ctx{};
        CtxPriv priv;
        context_init(&ctx, lc_, CLI_ORIGIN_VTY, CLI_PRIVILEGE_MAX);
        // Set after context_init, so that initialisation cannot overwrite these two fields.
        ctx.out_func = discard;
        ctx.priv = &priv;
        // Each line runs in a fresh session and in the nodes the seeds lead to.
        for (const char *pre : {"", "configure terminal", "interface pon1"})
            if (*pre) cli_execute(&ctx, pre);
        // Cuts the input at its first zero byte, so cli_execute and context_help work on the same
        // text.
        std::string line(in.data(), strnlen(in.data(), in.size()));
        cli_execute(&ctx, line.c_str());
        std::vector<HelpItem> items;
        // The flag says that the line ends inside a word: true for "en", false for "show " and for
        // an empty line. Help is asked after execution, so it sees whatever state the line left in
        // ctx.
        context_help(&ctx, line, !line.empty() && line.back() != ' ', items);
    });
    EXPECT_GT(runs, kLines.size());
}

TEST_F(FuzzTree, SavedConfiguration) {
    std::vector<fuzz::Bytes> seeds{
        "interface pon1\n shutdown\n ont-isolate enable\n port encrypt key-exchange-time 200\n ont "
        "add 3 loid-auth L3 password-auth P3\n!\n",
        "dba-profile profile-id 2 profile-name dba-profile_2\n type4 max 2000\n commit\n!\n",
        "debug pon alarm\n!\ninterface pon2\n no shutdown\n!\n"};
    std::string path = dir_ + "/fuzz.conf";
    uint64_t runs = fuzz::run(seeds, 8192, [&](const fuzz::Bytes &in) {
        { std::ofstream(path, std::ios::binary | std::ios::trunc) << in; }
        // The inner block has closed the stream by now, so the whole input is in the file before
        // it is read. Truncation keeps the tail of a longer earlier input out.
        config_read(lc_, path.c_str());
    });
    EXPECT_GT(runs, seeds.size());
}

} // namespace
