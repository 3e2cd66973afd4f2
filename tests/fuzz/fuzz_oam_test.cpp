// Mutated OAM frames from ONUs into the OAM stack's receive path, with the driver's lookups
// answered by stand-ins that come in through the linker's --wrap (as in the OAM tests). The
// first three bytes of an input pick the PON port, the LLID's high and low byte (all widths).
// Bounds and settings: mutate.h.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "mutate.h"
#include "oam/olt_oam.h"
#include "oam/olt_oam_internal.h"

extern "C" {
int32_t __wrap_qel_olt_app_oam_send(uint16_t, const uint8_t *) {
    return 0;
}
uint32_t __wrap_qel_pon_drv_onu_db_llid_info_tbl_get_status(uint8_t, uint8_t, uint8_t,
                                                            uint8_t *status) {
    *status = 2;
    return 0;
}
uint32_t __wrap_qel_pon_drv_onu_db_llid_info_tbl_check_ctc_ver(uint8_t, uint8_t, uint8_t) {
    return 0x30;
}
uint32_t __wrap_qel_pon_drv_onu_db_llid_info_tbl_get_remote_info(uint8_t, uint8_t, uint8_t,
                                                                 uint8_t *info) {
    static const uint8_t remote[16] = {0x01, 0x10, 0x01, 0, 0, 0, 0x0F, 0x05, 0xEE, 0xAA, 0xBB};
    memcpy(info, remote, 16);
    return 0;
}
uint32_t __wrap_qel_pon_drv_onu_db_onu_auth_info_tbl_get_onu_id_by_llid(uint8_t, uint8_t llid,
                                                                        uint8_t *onu) {
    *onu = llid;
    return 0;
}
void __wrap_qel_epon_hw_onu_alarm_process(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t,
                                          uint32_t) {}
int __wrap_olt_pon_mac_get_by_mem(uint32_t, uint32_t, uint8_t *mac) {
    static const uint8_t pon_mac[6] = {0x00, 0x11, 0x22, 0x33, 0x44, 0x55};
    memcpy(mac, pon_mac, 6);
    return 0;
}
}

namespace {

fuzz::Bytes oam(uint8_t code, const std::vector<uint8_t> &body) {
    fuzz::Bytes f{0, 0, 5};
    const uint8_t head[] = {0x01, 0x80, 0xC2, 0x00, 0x00, 0x02, 0x00, 0xEE, 0xAA,
                            0xBB, 0xCC, 0x01, 0x88, 0x09, 0x03, 0x00, 0x50, code};
    f.append(reinterpret_cast<const char *>(head), sizeof head);
    f.append(body.begin(), body.end());
    if (f.size() < 3 + 60) f.resize(3 + 60, '\0');
    return f;
}

TEST(Fuzz, OamFrames) {
    setenv("PON_TIME_SCALE", "100", 1);
    ASSERT_EQ(qel_olt_oam_init(EPON_SYS_LLID_NUM), 0);
    std::vector<fuzz::Bytes> seeds{
        // Information OAMPDU with local and remote TLVs.
        oam(0x00, {0x01, 0x10, 0x01, 0x00, 0x00, 0x00, 0x0F, 0x05, 0xEE, 0x00, 0x11, 0x11, 0x22,
                   0x22, 0x33, 0x33, 0x02, 0x10, 0x01, 0x00, 0x00, 0x00, 0x0F, 0x05, 0xEE, 0x00,
                   0x11, 0x11, 0x22, 0x22, 0x33, 0x33, 0xFE, 0x07, 0x11, 0x11, 0x11, 0x01, 0x30}),
        // CTC extended OAM: get response with two variable containers, an event, a churning key.
        oam(0xFE, {0x11, 0x11, 0x11, 0x02, 0xC7, 0x00, 0x07, 0x04, 0x00, 0x00, 0x00, 0x01, 0xC7,
                   0x00, 0x0C, 0x02, 0x00, 0x01}),
        oam(0xFE, {0x11, 0x11, 0x11, 0x04, 0x01, 0xC7, 0x00, 0x01, 0x02, 0x00, 0x00, 0x00}),
        oam(0xFE, {0x11, 0x11, 0x11, 0x09, 0x01, 0x00, 0x11, 0x22, 0x33}),
        oam(0x01, {0x00, 0x01, 0xFE, 0x10, 0x11, 0x11, 0x11, 0x00, 0x00})};
    uint64_t runs = fuzz::run(seeds, 1600, [](const fuzz::Bytes &in) {
        if (in.size() < 3) return;
        uint16_t pon = uint8_t(in[0]);
        uint16_t llid = uint16_t(uint8_t(in[1]) << 8 | uint8_t(in[2]));
        size_t n = in.size() - 3;
        std::unique_ptr<uint8_t[]> f(new uint8_t[n ? n : 1]);
        memcpy(f.get(), in.data() + 3, n);
        qel_olt_oam_receive_packet_physically(uint16_t(in.size() & 1), pon, llid, f.get(),
                                              uint16_t(n));
    });
    EXPECT_GT(runs, seeds.size());
}

} // namespace
