// Management requests: the chip's system switch and reset, persistent data, GPIO, MDIO, I2C
// and raw memory, its log switch, DDR and flash tests; and the operations that stay on the
// host: boot state, image download and the link's hello parameters.
#include <string.h>

#include "sdk/api/sc_api_internal.h"

using sc_api::request;

// Drives the chip's system and board functions through requests, and answers some calls on the
// host without sending one. State and download look the device up in the shared records under
// g_info_mutex, and download also claims the record's inusing flag, which marks the management
// channel as taken. The link parameters go through cs_mgmt_para_set and cs_mgmt_para_get, and the
// device id is ignored for them.
SC_GET(0, olt_mgmt_pers_get, 224, uint8_t)
SC_ACT(1, olt_mgmt_sys_reset, 225)
SC_GET(0, olt_mgmt_gpio_cfg_get, 226, uint8_t)
SC_SET(1, olt_mgmt_gpio_cfg_set, 227, uint8_t)
SC_ACT(2, olt_mgmt_gpio_data_set, 229)
SC_GET(0, olt_mgmt_gpio_int_get, 230, uint32_t)
SC_ACT(1, olt_mgmt_gpio_int_set, 231)
SC_GET(2, olt_mgmt_mem32_get, 232, uint8_t)
SC_SET(2, olt_mgmt_mem32_set, 233, uint8_t)
SC_GET(2, olt_mgmt_cfg_u32_get, 250, uint8_t)
SC_GET(4, olt_mgmt_i2c_read, 252, uint8_t)
SC_SET(4, olt_mgmt_i2c_write, 253, uint8_t)
SC_GET(2, olt_mgmt_mdio_data_get, 264, uint16_t)
SC_SETV(2, olt_mgmt_mdio_data_set, 265, uint16_t)
SC_ACT(0, olt_mgmt_sys_disable, 269)
SC_ACT(0, olt_mgmt_sys_enable, 270)
SC_ACT(2, olt_mgmt_frame_ddr_test, 292)
SC_ACT(0, olt_mgmt_flash_test, 294)
SC_GET(0, olt_mgmt_ddr_training_cfg_get, 297, uint8_t)
SC_ACT(0, olt_mgmt_frame_ddr_loopback_test, 298)

extern "C" {

int32_t olt_mgmt_gpio_data_get(uint32_t device_id, uint32_t *data, uint32_t *second) {
    // The piece of length 0 receives nothing, but second must still be non-NULL or the request is
    // refused.
    return request(228, device_id, {}, {{data, 4}, {second, 0}});
}

int32_t olt_mgmt_cfg_raw_get(uint32_t device_id, uint32_t k1, uint32_t k2, uint32_t length,
                             uint32_t k4, uint32_t *word, uint16_t *half, uint8_t *data) {
    // The answer is split in order: word from offset 0, half from 4, data from 6. With length 16
    // the pieces ask for 22 bytes; request cuts them short if the row's value is smaller.
    return request(251, device_id, {k1, k2, length, k4}, {{word, 4}, {half, 2}, {data, length}});
}

int32_t olt_mgmt_syslog_enable(uint32_t device_id, uint32_t enable) {
    if (enable > 1) {
        cs_printf("enable should be 0 or 1 \n");
        return -1;
    }
    return request(293, device_id, {enable});
}

// An unknown or unused device also returns 0, with *state 0, so callers must look at the state: 2
// is boot, 1 any other status.
int32_t olt_mgmt_state_get(uint32_t device_id, uint32_t *state) {
    if (!state) return SDK_LINK_BAD_ARGUMENT;
    g_info_mutex.lock();
    sc_olt_record *r = epon_olt_record_find_by_device_id(device_id);
    bool known = r && r->in_use;
    // Copied under the mutex so that the record is not touched after the unlock.
    uint32_t status = known ? r->status : 0;
    g_info_mutex.unlock();
    if (!known) {
        *state = 0;
        cs_printf("invalid olt index\n");
        return 0;
    }
    *state = status == SC_OLT_STATUS_BOOT ? 2 : 1;
    return 0;
}

int32_t olt_mgmt_download(uint32_t device_id, const uint8_t *image, uint32_t len) {
    g_info_mutex.lock();
    sc_olt_record *r = epon_olt_record_find_by_device_id(device_id);
    if (!r || !r->in_use) {
        g_info_mutex.unlock();
        cs_printf("invalid olt index\n");
        return -1;
    }
    // Check and take the lock in one step, as the sender does for its locking requests.
    uint8_t free_ = 0;
    if (!__atomic_compare_exchange_n(&r->inusing, &free_, 1, false, __ATOMIC_ACQ_REL,
                                     __ATOMIC_ACQUIRE)) {
        g_info_mutex.unlock();
        cs_printf("olt mgmt channel in using\n");
        return SDK_LINK_CHANNEL_LOCKED;
    }
    cs_log_msg(6, CS_MOD_SC, "lock channel olt %p olt->inusing %d", (void *)r, 1);
    uint32_t status = r->status;
    uint8_t loader = r->l2ftp.olt_loader_donwload;
    // Boot status needs loader flag 0 and registered status needs flag 1; any other pair, such as
    // boot with flag 1, is refused.
    if ((status == SC_OLT_STATUS_BOOT && loader == 0) ||
        (status == SC_OLT_STATUS_REG && loader == 1)) {
        g_info_mutex.unlock(); // the session takes it itself
        // inusing stays 1 on this path; this function clears it only when it refuses the download.
        epon_l2ftp_image_ready(&r->l2ftp, image, len, nullptr);
        return 0;
    }
    __atomic_store_n(&r->inusing, 0, __ATOMIC_RELEASE);
    g_info_mutex.unlock();
    cs_printf("olt download fail!olt->status == [%d] olt->l2ftp.olt_loader_donwload==[%d]\n",
              int(status), int(loader));
    return -1;
}

// params holds two 16-bit values in host byte order, interval at offset 0 and count at 2; memcpy
// lets it be unaligned.
int32_t olt_mgmt_cfg_set(uint32_t, const uint8_t *params) {
    if (!params) return SDK_LINK_BAD_ARGUMENT;
    uint16_t interval, count;
    memcpy(&interval, params, 2);
    memcpy(&count, params + 2, 2);
    cs_mgmt_para_set(interval, count);
    return 0;
}

int32_t olt_mgmt_cfg_get(uint32_t, uint8_t *params) {
    if (!params) return SDK_LINK_BAD_ARGUMENT;
    uint16_t interval, count;
    cs_mgmt_para_get(&interval, &count);
    memcpy(params, &interval, 2);
    memcpy(params + 2, &count, 2);
    return 0;
}

} // extern "C"
