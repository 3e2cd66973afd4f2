/* The chip link's frames as they travel: frame and message types, field offsets of every frame
 * kind and the big-endian field access. The one definition for the host's link and for whatever
 * stands in for the chips (boardsim); all offsets count from frame byte 0. */
#ifndef PON_SDK_LINK_LINK_WIRE_H
#define PON_SDK_LINK_LINK_WIRE_H

#include <stdint.h>
#include <string.h>

#define SC_MGMT_FRAME_MAX 1550
#define SC_PKT_FRAME_MAX  1518

#define EPON_FRAME_HELLO 1
#define EPON_FRAME_L2FTP 2
#define EPON_FRAME_MSG   3
#define EPON_FRAME_PKT   5

#define EPON_MSG_CONTROL 1u
#define EPON_MSG_REQ     0x04000001u
#define EPON_MSG_RSP     0x04000002u
#define EPON_MSG_EVT     0x04000003u
#define EPON_MSG_EVT_ACK 0x04000004u

#ifdef __cplusplus

namespace epon_wire {

// Frame header (every frame).
constexpr uint32_t kDst = 0, kSrc = 6, kEtherType = 12, kInnerDst = 14, kInnerSrc = 20, kType = 26,
                   kPayload = 28;

// Message frames: the type word, then the request/response header and data.
constexpr uint32_t kMsgType = 28, kMsgReqId = 32, kMsgDevice = 36, kMsgCookie = 40, kMsgResult = 48,
                   kMsgOpcode = 52, kMsgReqLen = 56, kMsgValLen = 60, kMsgData = 64;
// Event messages and their acknowledgement.
constexpr uint32_t kEvtSeq = 32, kEvtDevice = 36, kEvtId = 40, kEvtLen = 44, kEvtPayload = 48;
constexpr uint32_t kAckSeq = 32, kAckLen = 36;
// Control message: type word, sequence, the chip's MAC.
constexpr uint32_t kCtrlSeq = 32, kCtrlMac = 36, kCtrlLen = 42;

// Hello: the chip's (device id, flags, host MAC, transfer id); the host's (interval, count,
// listed chips of 6 bytes each).
constexpr uint32_t kHelloDevice = 28, kHelloFlags = 32, kHelloHostMac = 34, kHelloTransfer = 40,
                   kHelloLen = 44;
constexpr uint32_t kHelloInterval = 28, kHelloCount = 32, kHelloListed = 36, kHelloList = 38,
                   kHelloEntry = 6;

// l2ftp.
constexpr uint32_t kL2Op = 28, kL2Device = 30, kL2Transfer = 34, kL2Block = 38, kL2Reason = 38,
                   kL2DataLen = 40, kL2Data = 42, kL2BlockSize = 1024;
constexpr uint16_t kL2Rrq = 1, kL2DataOp = 3, kL2Ack = 4, kL2Error = 5;

// Packet frames.
constexpr uint32_t kPktFlag = 28, kPktType = 29, kPktPort = 30, kPktLlid = 32, kPktLen = 34,
                   kPktCos = 36, kPktData = 37;

inline uint16_t be16(const uint8_t *p) {
    return uint16_t(p[0] << 8 | p[1]);
}
inline uint32_t be32(const uint8_t *p) {
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}
inline void put16(uint8_t *p, uint16_t v) {
    p[0] = uint8_t(v >> 8);
    p[1] = uint8_t(v);
}
inline void put32(uint8_t *p, uint32_t v) {
    p[0] = uint8_t(v >> 24);
    p[1] = uint8_t(v >> 16);
    p[2] = uint8_t(v >> 8);
    p[3] = uint8_t(v);
}

// Frame bytes 0-27: outer and inner addresses alike, EtherType 0xFFFF, the frame type.
inline void put_header(uint8_t *f, const uint8_t *dst, const uint8_t *src, uint16_t type) {
    memcpy(f + kDst, dst, 6);
    memcpy(f + kSrc, src, 6);
    f[kEtherType] = f[kEtherType + 1] = 0xFF;
    memcpy(f + kInnerDst, dst, 6);
    memcpy(f + kInnerSrc, src, 6);
    put16(f + kType, type);
}

} // namespace epon_wire

#endif

#endif
