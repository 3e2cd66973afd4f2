// The typed start-up configuration and its TLV in an image, and the DHCP and PPPoE frame checks.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sdk/link/link.h"

namespace {

using Bytes = std::vector<uint8_t>;

uint32_t be32(const uint8_t *p) {
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}

// An image of 4096 payload bytes (header bytes 20-27: 00 00 10 00 FF FF EF FF).
Bytes image(size_t room) {
    Bytes b(28 + 4096 + room, 0);
    const uint8_t head[] = {0x80, 0xFF, 0x75, 0x93};
    memcpy(b.data(), head, 4);
    const uint8_t len[] = {0x00, 0x00, 0x10, 0x00, 0xFF, 0xFF, 0xEF, 0xFF};
    memcpy(b.data() + 20, len, 8);
    return b;
}

struct Cfg {
    startup_cfg *c = cs_startup_cfg_create();
    ~Cfg() { cs_startup_cfg_destroy(c); }
};

TEST(StartupCfg, EntriesReplaceReadAndSerialise) {
    Cfg g;
    ASSERT_NE(g.c, nullptr);
    EXPECT_EQ(cs_startup_cfg_version(g.c), 0x01000000u);
    // An empty configuration is its 16-byte header.
    EXPECT_EQ(cs_startup_cfg_length(g.c), 16u);
    uint8_t empty[16];
    cs_startup_cfg_store(g.c, empty);
    EXPECT_EQ(be32(empty + 4), 0xFF938022u);
    EXPECT_EQ(be32(empty + 8), 0u);
    EXPECT_EQ(be32(empty + 12), 0x01000000u);
    EXPECT_EQ(be32(empty), cs_crc32_accumulate(0, empty + 4, 12));

    // A short, then an int under the same key: the entry is replaced, 2 bytes longer.
    ASSERT_EQ(cs_startup_cfg_add_short_entry(g.c, 1, 2, 0xFFFE), 0);
    EXPECT_EQ(cs_startup_cfg_length(g.c), 16u + 10);
    int32_t v = 0;
    EXPECT_EQ(cs_startup_cfg_get_int_entry(g.c, 1, 2, &v), 0);
    EXPECT_EQ(v, -2); // sign-extended
    ASSERT_EQ(cs_startup_cfg_add_int_entry(g.c, 1, 2, 0x01020304), 0);
    EXPECT_EQ(cs_startup_cfg_length(g.c), 16u + 12);
    EXPECT_EQ(cs_startup_cfg_get_int_entry(g.c, 1, 2, &v), 0);
    EXPECT_EQ(v, 0x01020304);
    // Same length: overwritten in place.
    ASSERT_EQ(cs_startup_cfg_add_int_entry(g.c, 1, 2, 7), 0);
    EXPECT_EQ(cs_startup_cfg_length(g.c), 16u + 12);
    // Keys differ in either half.
    ASSERT_EQ(cs_startup_cfg_add_byte_entry(g.c, 2, 1, 0x80), 0);
    EXPECT_EQ(cs_startup_cfg_get_int_entry(g.c, 2, 1, &v), 0);
    EXPECT_EQ(v, 0x80);
    const uint8_t raw[3] = {9, 8, 7};
    ASSERT_EQ(cs_startup_cfg_add_raw_entry(g.c, 3, 3, 3, raw), 0);
    EXPECT_EQ(cs_startup_cfg_get_int_entry(g.c, 3, 3, &v), 4); // not 1, 2 or 4 bytes
    EXPECT_EQ(cs_startup_cfg_get_int_entry(g.c, 9, 9, &v), 3);
    uint32_t n = 0;
    const uint8_t *p = nullptr;
    EXPECT_EQ(cs_startup_cfg_get_raw_entry(g.c, 3, 3, &n, &p), 0);
    EXPECT_EQ(n, 3u);
    EXPECT_EQ(0, memcmp(p, raw, 3));
    EXPECT_EQ(cs_startup_cfg_del_entry(g.c, 9, 9), 3);

    // Serialised in list order, the CRC over magic, length, version and entries; storing
    // twice gives the same bytes.
    Bytes a(cs_startup_cfg_length(g.c)), b(a.size());
    cs_startup_cfg_store(g.c, a.data());
    cs_startup_cfg_store(g.c, b.data());
    EXPECT_EQ(a, b);
    EXPECT_EQ(be32(a.data() + 8), 12u + 9 + 11);
    EXPECT_EQ(Bytes(a.begin() + 16, a.begin() + 28), (Bytes{0, 1, 0, 2, 0, 0, 0, 4, 0, 0, 0, 7}));
    EXPECT_EQ(Bytes(a.begin() + 28, a.begin() + 37), (Bytes{0, 2, 0, 1, 0, 0, 0, 1, 0x80}));
    EXPECT_EQ(be32(a.data()), cs_crc32_accumulate(0, a.data() + 4, int32_t(a.size() - 4)));
    EXPECT_EQ(cs_startup_cfg_del_entry(g.c, 1, 2), 0);
    EXPECT_EQ(cs_startup_cfg_length(g.c), 16u + 9 + 11);
}

TEST(StartupCfg, AppendedToAnImageAsOneTlv) {
    Cfg g;
    ASSERT_EQ(cs_startup_cfg_add_int_entry(g.c, 5, 6, 42), 0);
    uint32_t d = cs_startup_cfg_length(g.c);
    Bytes img = image(24 + d);
    ASSERT_EQ(cs_mif_check_header(img.data(), 4124), 0);
    uint32_t l = cs_mif_add_startup_cfg(img.data(), 4124, 0x90000, g.c);
    EXPECT_EQ(l, 4096u + 24 + d);
    EXPECT_EQ(be32(img.data() + 20), l);
    EXPECT_EQ(be32(img.data() + 24), ~l);
    const uint8_t *t = img.data() + 4124;
    EXPECT_EQ(t[0], 3);
    EXPECT_EQ(be32(t + 4), 0x90000u);
    EXPECT_EQ(be32(t + 8), cs_crc32(t + 24, int32_t(d)));
    EXPECT_EQ(be32(t + 12), 0x01000000u); // the version as attribute
    EXPECT_EQ(be32(t + 16), d);
    EXPECT_EQ(be32(t + 20), ~d);
    EXPECT_EQ(cs_mif_check_header(img.data(), uint32_t(img.size())), 0);
    // A bad header changes nothing.
    Bytes bad = image(24 + d);
    bad[0] = 0;
    Bytes copy = bad;
    EXPECT_EQ(cs_mif_add_startup_cfg(bad.data(), 4124, 0x90000, g.c), 0u);
    EXPECT_EQ(bad, copy);
    EXPECT_EQ(cs_mif_add_startup_cfg(image(24 + d).data(), 4125, 0x90000, g.c), 0u);
}

// A frame of `len` bytes with the given 802.1Q tags, EtherType and IP protocol.
Bytes frame(std::vector<uint16_t> vids, uint16_t type, uint8_t proto, size_t len) {
    Bytes f(12, 0xAA);
    for (uint16_t v : vids) f.insert(f.end(), {0x81, 0x00, uint8_t(v >> 8), uint8_t(v)});
    f.insert(f.end(), {uint8_t(type >> 8), uint8_t(type)});
    size_t ip = f.size();
    f.resize(len, 0);
    if (ip + 9 < f.size()) f[ip + 9] = proto;
    return f;
}

TEST(FrameChecks, DhcpAndPppoeBehindTags) {
    const int other = 1;
    struct {
        std::vector<uint16_t> vids;
        uint16_t type;
        uint8_t proto;
        size_t len;
        bool other;
        uint32_t udp, ip;
        uint16_t vid;
    } dhcp[] = {
        {{}, 0x0800, 17, 300, true, 42, 14, 0xFFFF},
        {{0x0064}, 0x0800, 17, 300, true, 46, 18, 100},
        {{0x1064, 0x00C8}, 0x0800, 17, 300, true, 50, 22, 100},
        {{}, 0x0800, 6, 300, true, 0, 14, 0xFFFF},  // TCP
        {{}, 0x0806, 17, 300, true, 0, 0, 0xFFFF},  // not IP
        {{}, 0x0800, 17, 277, true, 0, 0, 0xFFFF},  // too short
        {{}, 0x0800, 17, 300, false, 0, 0, 0xFFFF}, // no third argument
    };
    for (auto &c : dhcp) {
        Bytes f = frame(c.vids, c.type, c.proto, c.len);
        uint32_t ip = 0;
        uint16_t vid = 0xFFFF;
        EXPECT_EQ(gax_DhcpPacket_From8022_Check(f.data(), uint32_t(f.size()),
                                                c.other ? &other : nullptr, &ip, &vid),
                  c.udp);
        EXPECT_EQ(ip, c.ip);
        EXPECT_EQ(vid, c.vid);
    }
    // A frame of nothing but tags ends the walk at its end.
    Bytes tags(12, 0);
    for (int i = 0; i < 80; i++) tags.insert(tags.end(), {0x81, 0x00, 0x00, 0x05});
    uint32_t ip = 0;
    EXPECT_EQ(
        gax_DhcpPacket_From8022_Check(tags.data(), uint32_t(tags.size()), &other, &ip, nullptr),
        0u);
    uint16_t vid = 0;
    Bytes p = frame({0x0033}, 0x8863, 0, 60);
    EXPECT_EQ(gax_Ppoe_Discovery_Packet_From8022_Check(p.data(), uint32_t(p.size()), &vid), 0);
    EXPECT_EQ(vid, 0x33);
    Bytes s = frame({}, 0x8864, 0, 60); // session, not discovery
    EXPECT_EQ(gax_Ppoe_Discovery_Packet_From8022_Check(s.data(), uint32_t(s.size()), &vid), -1);
    EXPECT_EQ(gax_Ppoe_Discovery_Packet_From8022_Check(tags.data(), uint32_t(tags.size()), &vid),
              -1);
}

TEST(FrameChecks, ForwardingEntryDumpPrintsEveryField) {
    // the entry as its event delivers it, converted to host order; the dump goes to the log
    uint8_t e[24] = {1, 1, 0, 1,    1,    0,    1,    0,    0,    0, 5,
                     0, 0, 0, 0x00, 0x10, 0x94, 0x01, 0x02, 0x03, 0, 2};
    const uint16_t aging = 300, vid = 100, port = 5;
    memcpy(e + 8, &aging, 2);
    memcpy(e + 12, &vid, 2);
    memcpy(e + 22, &port, 2);
    testing::internal::CaptureStderr();
    fdb_entry_dump(e);
    fdb_entry_dump(nullptr);
    std::string out = testing::internal::GetCapturedStderr();
    EXPECT_NE(out.find("aging:               300"), std::string::npos) << out;
    EXPECT_NE(out.find("vid:                 100"), std::string::npos);
    EXPECT_NE(out.find("mac:        001094010203"), std::string::npos);
    EXPECT_NE(out.find("port_id:           0x005"), std::string::npos);
}

} // namespace
