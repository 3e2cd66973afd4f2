// The SDK CTC OAM layer's device slots: added at a chip's first hello, removed at its time-out.
#include "sdk/link/link_internal.h"

extern "C" {

ctc_oam_device_slot g_ctc_oam_cmd_list[CTC_OAM_DEVICE_MAX];

static void release_records(ctc_oam_device_slot *s) {
    for (auto &c : s->cmd) {
        if (!c.in_use) continue;
        if (c.timer) cs_timer_del(c.timer);
        c.timer = 0;
        c.in_use = 0;
    }
}

int cs_ctc_oam_add_device(uint16_t device) {
    ctc_oam_device_slot *free_slot = nullptr;
    for (auto &s : g_ctc_oam_cmd_list) {
        if (s.in_use && s.device == device) {
            cs_log_msg(6, CS_MOD_OAM, "Device already exist, device = %d \n", device);
            return -1;
        }
        if (!s.in_use && !free_slot) free_slot = &s;
    }
    if (!free_slot) {
        cs_log_msg(6, CS_MOD_OAM, "Too many device found \n");
        return -1;
    }
    free_slot->device = device;
    free_slot->in_use = 1;
    memset(free_slot->cmd, 0, sizeof(free_slot->cmd));
    return 0;
}

int cs_ctc_oam_remove_device(uint16_t device) {
    ctc_oam_device_slot *s = cs_ctc_oam_find_device(device);
    if (!s) return -1;
    release_records(s); // no timer of a removed chip fires later
    s->in_use = 0;
    s->device = 0xFFFF;
    return 0;
}

ctc_oam_device_slot *cs_ctc_oam_find_device(uint16_t device) {
    for (auto &s : g_ctc_oam_cmd_list)
        if (s.in_use && s.device == device) return &s;
    return nullptr;
}

void cs_ctc_oam_init_device_list(void) {
    memset(g_ctc_oam_cmd_list, 0, sizeof(g_ctc_oam_cmd_list));
}

} // extern "C"
