// Checks of received frames that nothing in this system calls: DHCP over UDP and PPPoE
// discovery, each behind any number of 802.1Q tags.
#include "sdk/link/link_internal.h"

using namespace sdk_link;

namespace {

// Skips the tags; the offset of the EtherType after them, or 0 when the frame ends first.
uint32_t skip_tags(const uint8_t *f, uint32_t len, uint16_t *vid) {
    uint32_t off = 12;
    bool first = true;
    while (off + 2 <= len && be16(f + off) == 0x8100) {
        if (off + 4 > len) return 0;
        if (first && vid) *vid = be16(f + off + 2) & 0x0FFF;
        first = false;
        off += 4;
    }
    return off + 2 <= len ? off : 0;
}

} // namespace

// The PON packet debug switch of these checks (nothing sets it).
uint8_t g_pon_pkt_debug;

extern "C" {

uint32_t gax_DhcpPacket_From8022_Check(const uint8_t *f, uint32_t len, const void *other,
                                       uint32_t *ip_offset, uint16_t *vid) {
    if (!f || !other || len <= 277) return 0;
    uint32_t off = skip_tags(f, len, vid);
    if (!off || be16(f + off) != 0x0800) return 0;
    uint32_t ip = off + 2;
    if (ip_offset) *ip_offset = ip;
    if (ip + 10 > len || f[ip + 9] != 17) return 0;
    return ip + 28; // a 20-byte IP header and the 8-byte UDP header
}

int gax_Ppoe_Discovery_Packet_From8022_Check(const uint8_t *f, uint32_t len, uint16_t *vid) {
    if (!f) return -1;
    if (g_pon_pkt_debug) cs_printf("[%s: %d]\r\n", "gax_Ppoe_Discovery_Packet_From8022_Check", 1);
    uint32_t off = skip_tags(f, len, vid);
    if (off && be16(f + off) == 0x8863) return 0;
    if (g_pon_pkt_debug)
        cs_printf("%s,%d,data = %#x\n", "gax_Ppoe_Discovery_Packet_From8022_Check", 2,
                  off ? be16(f + off) : 0);
    return -1;
}

} // extern "C"
