// Chip events: sequence and acknowledgement, the handler table and the handlers.
#include "sdk/link/link_internal.h"

using namespace sdk_link;

namespace {

// Holds the driver's callbacks that several handlers below pass their events to. A null member
// means nobody wants that event, so each use tests the pointer before calling it.
sdk_drv_hooks g_drv;
const uint16_t gpio_idx[16] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};

// Copies the bytes out with memcpy because a field at an arbitrary payload offset need not be
// aligned for its type. The value is read in host order, so a payload from the wire must have gone
// through xlat_evt_ntoh first.
uint16_t u16_at(const uint8_t *p, size_t o) {
    uint16_t v;
    memcpy(&v, p + o, 2);
    return v;
}
uint32_t u32_at(const uint8_t *p, size_t o) {
    uint32_t v;
    memcpy(&v, p + o, 4);
    return v;
}

// On a null payload this returns from the enclosing function, so it only fits a void function with
// a parameter named payload. It also declares p, the byte view to which the handlers' offsets
// refer; the cast to void avoids an unused-variable warning where a handler makes no further use
// of it.
#define NULL_CHECK(name)                                                                           \
    if (!payload) {                                                                                \
        cs_diag("\r\n %s recv msg NULL.\n", name);                                                 \
        return;                                                                                    \
    }                                                                                              \
    const uint8_t *p = static_cast<const uint8_t *>(payload);                                      \
    (void)p;

void sc_link_evt_handler(uint16_t chip, uint32_t, void *payload, uint32_t) {
    NULL_CHECK("sc_link_evt_handler");
    if (g_drv.olt_status_change_proc) g_drv.olt_status_change_proc(chip, u32_at(p, 0));
}

void port_link_evt_handler(uint16_t chip, uint32_t id, void *payload, uint32_t cookie) {
    NULL_CHECK("port_link_evt_handler");
    // Only a record whose second word is 0 goes further. Handlers receive a chip index while
    // ess_port_evt_handler is given a device id, hence the lookup; a negative result ends the
    // event silently.
    if (u32_at(p, 4) == 0) {
        int32_t dev = epon_device_id_find_by_index(chip);
        if (dev >= 0) ess_port_evt_handler(uint16_t(dev), id, payload, cookie);
    }
}

// Needs 24 readable bytes, since the last field read is the 16-bit one at offset 22. The pointer
// is not tested here, so callers must have done that.
void fdb_entry_dump_raw(const uint8_t *e) {
    cs_diag("======== FDB entry ========\n");
    cs_diag("valid:               %.3d\n", e[0]);
    cs_diag("learn_flag:          %.3d\n", e[1]);
    cs_diag("vid_flag:            %.3d\n", e[2]);
    cs_diag("permit_sa:           %.3d\n", e[3]);
    cs_diag("permit_da:           %.3d\n", e[4]);
    cs_diag("mc_flag:             %.3d\n", e[5]);
    cs_diag("static_flag:         %.3d\n", e[6]);
    cs_diag("port_flag:           %.3d\n", e[7]);
    cs_diag("aging:               %.3d\n", u16_at(e, 8));
    cs_diag("ieee8021p:           %.3d\n", e[10]);
    cs_diag("vid:                 %.3d\n", u16_at(e, 12));
    cs_diag("mac:        %02x%02x%02x%02x%02x%02x\n", e[14], e[15], e[16], e[17], e[18], e[19]);
    cs_diag("zone:                %.3d\n", e[21]);
    cs_diag("port_id:           0x%03x\n", u16_at(e, 22));
    cs_diag("===========================\n");
}

void fdb_change_evt_handler(uint16_t chip, uint32_t, void *payload, uint32_t) {
    NULL_CHECK("fdb_change_evt_handler");
    // The status word sits at byte 24, directly behind the entry that starts the record, so the
    // same pointer serves this line and the dump.
    cs_diag("\r\n EVT_FDB_CHANGE: dev 0x%x status %d\n", chip, u32_at(p, 24));
    fdb_entry_dump_raw(p);
}

void fdb_exceed_evt_handler(uint16_t chip, uint32_t, void *payload, uint32_t) {
    NULL_CHECK("fdb_exceed_evt_handler");
    cs_diag("\r\n EVT_FDB_EXCEED: dev 0x%x id 0x%x  reason %d\n", chip, u32_at(p, 24),
            u32_at(p, 28));
    fdb_entry_dump_raw(p);
}

void fdb_coll_evt_handler(uint16_t chip, uint32_t, void *payload, uint32_t) {
    NULL_CHECK("fdb_coll_evt_handler");
    cs_diag("\r\n EVT_FDB_COLLISION: dev 0x%x fdb\n", chip);
    fdb_entry_dump_raw(p);
    cs_diag("\r\n EVT_FDB_COLLISION: old\n");
    // Two 24-byte entries lie back to back in this payload, and the one labelled old is the
    // second.
    fdb_entry_dump_raw(p + 24);
}

void fdb_move_evt_handler(uint16_t, uint32_t, void *payload, uint32_t) {
    // A null payload is reported; any other event of this kind is accepted without further action.
    NULL_CHECK("fdb_move_evt_handler");
}

void reg_evt_handler(uint16_t chip, uint32_t, void *payload, uint32_t) {
    NULL_CHECK("reg_evt_handler");
    if (g_drv.llid_reg_event_handle) g_drv.llid_reg_event_handle(chip, payload);
}

void oam_alert_evt_handler(uint16_t chip, uint32_t, void *payload, uint32_t) {
    NULL_CHECK("oam_alert_evt_handler");
    // The 16-bit field at byte 10 must be exactly 1 for the driver to hear of the alert; other
    // values end here without a message.
    if (u16_at(p, 10) == 1 && g_drv.llid_oam_alert_event_handle)
        g_drv.llid_oam_alert_event_handle(chip, payload);
}

void om_opm_evt_handler(uint16_t, uint32_t, void *payload, uint32_t) {
    NULL_CHECK("om_opm_evt_handler");
}

void om_lao_evt_handler(uint16_t chip, uint32_t, void *payload, uint32_t) {
    NULL_CHECK("om_lao_evt_handler");
    if (g_drv.llid_lao_event_handle) g_drv.llid_lao_event_handle(chip, payload);
}

void om_lol_evt_handler(uint16_t chip, uint32_t, void *payload, uint32_t) {
    NULL_CHECK("om_lol_evt_handler");
    if (g_drv.llid_lol_event_handle) g_drv.llid_lol_event_handle(chip, payload);
}

void ebm_ecc_evt_handler(uint16_t chip, uint32_t, void *payload, uint32_t) {
    NULL_CHECK("ebm_ecc_evt_handler");
    cs_diag("\r\n EVT_EBM_ECC_ERR: dev        %d", chip);
    cs_diag("\r\n EVT_EBM_ECC_ERR: addr       0x%x", u32_at(p, 0));
    cs_diag("\r\n EVT_EBM_ECC_ERR: id         0x%x", u32_at(p, 4));
    cs_diag("\r\n EVT_EBM_ECC_ERR: dbl_err    0x%x", u32_at(p, 8));
    cs_diag("\r\n EVT_EBM_ECC_ERR: sgl_err    0x%x", u32_at(p, 12));
    cs_diag("\r\n EVT_EBM_ECC_ERR: data1      0x%x", u32_at(p, 16));
    cs_diag("\r\n EVT_EBM_ECC_ERR: data0      0x%x\n", u32_at(p, 20));
}

void fiber_cut_evt_handler(uint16_t chip, uint32_t, void *payload, uint32_t) {
    NULL_CHECK("fiber_cut_evt_handler");
    if (g_drv.fiber_cut_event_handle) g_drv.fiber_cut_event_handle(chip, u16_at(p, 0), p[2]);
}

void miss_rpt_evt_handler(uint16_t chip, uint32_t, void *payload, uint32_t) {
    NULL_CHECK("miss_rpt_evt_handler");
    cs_diag("\r\n EVT_MISS_RPT: dev 0x%x port_id %d  llid %d", chip, u16_at(p, 0), u16_at(p, 8));
    cs_diag("\r\n EVT_MISS_RPT: onu %02x%02x%02x%02x%02x%02x\n", p[2], p[3], p[4], p[5], p[6],
            p[7]);
}

void psg_act_evt_handler(uint16_t chip, uint32_t, void *payload, uint32_t) {
    NULL_CHECK("psg_act_evt_handler");
    int32_t dev = epon_device_id_find_by_index(chip);
    psg_demo_active(uint32_t(dev), u16_at(p, 0));
    cs_diag("\r\n EVT_PSG_ACTIVE: dev 0x%x port_id %d", chip, u16_at(p, 0));
    cs_diag("\r\n EVT_PSG_ACTIVE: llid_bmp %x-%x-%x-%x\n", u32_at(p, 4), u32_at(p, 8),
            u32_at(p, 12), u32_at(p, 16));
}

void gpio_evt_handler(uint16_t chip, uint32_t, void *payload, uint32_t cookie) {
    NULL_CHECK("gpio_evt_handler");
    // The cookie chosen at registration tells the sixteen GPIO events apart, as they share this
    // handler. Event 19 was registered with cookie 3 and prints as EVT_GPIO_3; a cookie of 16 or
    // more falls back to 0 instead of reading past the table.
    unsigned n = cookie < 16 ? gpio_idx[cookie] : 0;
    cs_diag("\r\n EVT_GPIO_%d: dev 0x%x int_status %d\n", n, chip, u32_at(p, 0));
}

void onu_key_evt_handler(uint16_t chip, uint32_t, void *payload, uint32_t) {
    NULL_CHECK("onu_key_evt_handler");
    cs_diag("\r\n EVT_ONU_KEY_ERR: dev 0x%x ,port %d, llid %d, status %d\n", chip, u16_at(p, 0),
            u16_at(p, 2), u32_at(p, 4));
}

// Completion events of the long operations release the chip's channel lock.
sc_olt_record *completion_record(uint16_t chip) {
    // Two steps are needed because events carry the chip index while records are found by device
    // id. Null comes back if either step fails, and the calling handlers then return without
    // touching any lock.
    int32_t dev = epon_device_id_find_by_index(chip);
    sc_olt_record *r = dev < 0 ? nullptr : epon_olt_record_find_by_device_id(uint32_t(dev));
    if (!r) cs_diag("Get EVT from not-exist OLT!\n");
    return r;
}

void release_lock(sc_olt_record *r) {
    // The exchange clears the flag and reports its old value in one atomic step, so the unlock is
    // logged only if the channel was really held. A completion event that arrives with the flag
    // already 0 is harmless to the flag.
    if (__atomic_exchange_n(&r->inusing, 0, __ATOMIC_ACQ_REL))
        cs_log_msg(6, CS_MOD_SC, "unlock channel olt %p olt->inusing %d", (void *)r, 0);
}

void frame_ddr_evt_handler(uint16_t chip, uint32_t, void *payload, uint32_t) {
    NULL_CHECK("frame_ddr_evt_handler");
    sc_olt_record *r = completion_record(chip);
    if (!r) return;
    release_lock(r);
    cs_diag("EVT_FRAME_DDR_TEST: dev 0x%x ,status 0x%08x, addr 0x%08x, exp_v 0x%08x, real_v "
            "0x%08x\r\n",
            chip, u32_at(p, 0), u32_at(p, 4), u32_at(p, 8), u32_at(p, 12));
}

void loader_upgrade_evt_handler(uint16_t chip, uint32_t, void *payload, uint32_t) {
    NULL_CHECK("loader_upgrade_evt_handler");
    sc_olt_record *r = completion_record(chip);
    if (!r) return;
    // The image pointer and the last field are reset before the channel is released. In the
    // opposite order, another operation could take the channel and then have its own transfer
    // state wiped by these two lines.
    g_info_mutex.lock();
    r->l2ftp.image = nullptr;
    r->l2ftp.last = 0;
    g_info_mutex.unlock();
    release_lock(r);
    cs_diag("EVT_LOADER_UPGRADE: dev 0x%x , status %d\r\n", chip, u32_at(p, 0));
}

void flash_test_evt_handler(uint16_t chip, uint32_t, void *payload, uint32_t) {
    NULL_CHECK("flash_test_evt_handler");
    sc_olt_record *r = completion_record(chip);
    if (!r) return;
    release_lock(r);
    cs_diag("EVT_FLASH_TEST: dev 0x%x ,status 0x%08x, addr 0x%08x, exp_v 0x%08x, real_v "
            "0x%08x\r\n",
            chip, u32_at(p, 0), u32_at(p, 4), u32_at(p, 8), u32_at(p, 12));
}

void sys_err_evt_handler(uint16_t, uint32_t, void *payload, uint32_t) {
    NULL_CHECK("sys_err_evt_handler");
}

void sc_block_onu_evt_handler(uint16_t chip, uint32_t, void *payload, uint32_t) {
    NULL_CHECK("sc_block_onu_evt_handler");
    // Byte 4 tells block from unblock and byte 5 gives the reason, and the two are printed
    // independently. With both bytes 0 the line reads Unblock with the ageout text; a reason above
    // 1 prints as Unknown.
    const char *why = p[5] == 1   ? "DyingGasp OAM attack"
                      : p[5] == 0 ? " Unblock when ageout"
                                  : "Unknown";
    cs_diag("\r\n EVT_BLOCK_ONU: (status=%d  %s) dev 0x%x, port 0x%x, llid %d, MAC addr "
            "%02X:%02X:%02X:%02X:%02X:%02X, reason=%d [%s].\n",
            p[4], p[4] ? "Block" : "Unblock", chip, u16_at(p, 0), u16_at(p, 2), p[6], p[7], p[8],
            p[9], p[10], p[11], p[5], why);
}

} // namespace

extern "C" {

// Indexed by event id, with one handler per id. A null handler marks a free slot, whatever cookie
// an earlier registration left in it.
event_cfg_entry g_event_cfg_list[EVENT_ID_MAX];

void sdk_drv_hooks_call_oam(uint16_t chip, void *payload) {
    // This hook is reached by a direct call and not through the handler table, so the payload is
    // passed on without the null check that the table's handlers make.
    if (g_drv.llid_oam_event_handle) g_drv.llid_oam_event_handle(chip, payload);
}

void sdk_drv_hooks_set(const sdk_drv_hooks *hooks) {
    // The structure is copied, so the caller need not keep its own. Every call replaces the whole
    // set: hooks left null in the new set are switched off, and a null argument switches off all
    // of them.
    if (hooks)
        g_drv = *hooks;
    else
        g_drv = sdk_drv_hooks{};
}

int olt_evt_reg(uint32_t id, event_handler_t handler, uint32_t cookie) {
    // A taken slot is refused with 1 even for the same handler, so replacing a handler means
    // calling olt_evt_unreg first.
    if (id >= EVENT_ID_MAX || g_event_cfg_list[id].handler) return 1;
    // The cookie must be written before the handler is published. The release store pairs with the
    // acquire loads in the dispatchers, so a thread that sees the new handler also sees its
    // cookie.
    g_event_cfg_list[id].cookie = cookie;
    __atomic_store_n(&g_event_cfg_list[id].handler, handler, __ATOMIC_RELEASE);
    return 0;
}

int olt_evt_unreg(uint32_t id, event_handler_t handler, uint32_t cookie) {
    // Both handler and cookie must match, so a caller cannot remove a registration that differs
    // from its own. The result is 0 even when nothing matched.
    if (id < EVENT_ID_MAX && g_event_cfg_list[id].handler == handler &&
        g_event_cfg_list[id].cookie == cookie)
        __atomic_store_n(&g_event_cfg_list[id].handler, event_handler_t(nullptr), __ATOMIC_RELEASE);
    return 0;
}

int olt_evt_relay(void) {
    return 0;
}

int32_t olt_evt_cfg_set(uint32_t device_id, uint32_t key, const uint8_t *cfg) {
    uint8_t buf[40];
    // The request buffer is the 4-byte key followed by the 36-byte configuration, 40 bytes in all,
    // matching the sizes 4 and 36 passed below. The caller's cfg must therefore offer 36 readable
    // bytes.
    memcpy(buf, &key, 4);
    memcpy(buf + 4, cfg, 36);
    return cs_ess_sdk_request_ex("olt_evt_cfg_set", device_id, 1, 263, 4, 36, buf);
}

int32_t olt_evt_cfg_get(uint32_t device_id, uint8_t *cfg) {
    uint8_t buf[36];
    int32_t rc = cs_ess_sdk_request_ex("olt_evt_cfg_get", device_id, 0, 262, 0, 36, buf);
    // The reply lands in a local buffer first, so the caller's 36 bytes stay unchanged when the
    // request fails.
    if (rc == 0) memcpy(cfg, buf, 36);
    return rc;
}

void cs_event_init(void) {
    // Empties every slot, so it has to run before cs_event_register; running it afterwards would
    // drop all handlers.
    memset(g_event_cfg_list, 0, sizeof(g_event_cfg_list));
}

int cs_event_register(void) {
    cs_onu_clean(0xFFFFFFFF);
    struct {
        uint32_t id;
        event_handler_t h;
    } const tbl[] = {
        {0, sc_link_evt_handler},    {1, port_link_evt_handler}, {2, fdb_change_evt_handler},
        {3, fdb_exceed_evt_handler}, {4, fdb_coll_evt_handler},  {5, fdb_move_evt_handler},
        {6, reg_evt_handler},        {8, oam_alert_evt_handler}, {9, om_opm_evt_handler},
        {10, om_lao_evt_handler},    {11, om_lol_evt_handler},   {12, ebm_ecc_evt_handler},
        {13, fiber_cut_evt_handler}, {14, miss_rpt_evt_handler}, {15, psg_act_evt_handler},
    };
    // Registration stops at the first refusal and returns -1, but handlers entered before that
    // point stay in the table. A second call without cs_event_init in between therefore fails at
    // id 0.
    for (auto &e : tbl)
        if (olt_evt_reg(e.id, e.h, 0) != 0) {
            cs_diag("\r\n cs_event_register olt_evt_reg %d failed.", e.id);
            return -1;
        }
    for (uint32_t g = 0; g < 16; g++)
        // The cookie is the place in gpio_idx (an address does not fit the 32-bit cookie here).
        if (olt_evt_reg(16 + g, gpio_evt_handler, g) != 0) {
            cs_diag("\r\n cs_event_register olt_evt_reg %d failed.", 16);
            return -1;
        }
    if (olt_evt_reg(48, onu_key_evt_handler, 0) != 0) {
        cs_diag("\r\n cs_event_register olt_evt_reg %d failed.", 48);
        return -1;
    }
    if (olt_evt_reg(49, frame_ddr_evt_handler, 0) != 0) {
        cs_diag("\r\n cs_event_register olt_evt_reg EVT_FRAME_DDR_TEST Failed.");
        return -1;
    }
    if (olt_evt_reg(50, loader_upgrade_evt_handler, 0) != 0) {
        cs_diag("\r\n cs_event_register olt_evt_reg EVT_LOADER_UPGRADE failed.");
        return -1;
    }
    if (olt_evt_reg(51, flash_test_evt_handler, 0) != 0) {
        cs_diag("\r\n cs_event_register olt_evt_reg EVT_FLASH_TEST Failed.");
        return -1;
    }
    if (olt_evt_reg(52, sys_err_evt_handler, 0) != 0) {
        cs_diag("\r\n cs_event_register olt_evt_reg EVT_SYS_ALERT Failed.");
        return -1;
    }
    if (olt_evt_reg(54, sc_block_onu_evt_handler, 0) != 0) {
        cs_diag("\r\n cs_event_register olt_evt_reg %d failed.", 54);
        return -1;
    }
    return 0;
}

int epon_olt_seq_num_check(uint32_t device_id, uint32_t seq) {
    // The record is read and changed under the chip table's lock: a hello time-out can free it
    // meanwhile. The acknowledgement goes out with a copy of what it needs.
    uint8_t mac[6];
    uint16_t mgmt_port;
    uint32_t ack;
    g_info_mutex.lock();
    sc_olt_record *r = epon_olt_record_find_by_device_id(device_id);
    if (!r) {
        g_info_mutex.unlock();
        cs_diag("epon_olt_seq_num_check found no device %#x.", device_id);
        return 0;
    }
    // The expected number alternates between 0 and 1. If 0 is expected and 0 arrives, 1 is
    // expected next; a repeated 0 then leaves the state alone.
    if (seq == r->evt_seq_expected) r->evt_seq_expected = 1 - seq;
    memcpy(mac, r->mac, 6);
    mgmt_port = r->mgmt_port;
    // Once the state has moved on, 1 minus the expected number is the last one accepted: after
    // taking 0 the expected number is 1 and the answer is 0, also for a repeat. All ones is sent
    // when the chip sent all ones or acknowledgement is not yet enabled.
    ack = seq == 0xFFFFFFFFu || !r->evt_ack_enabled ? 0xFFFFFFFFu : 1 - r->evt_seq_expected;
    g_info_mutex.unlock();
    uint8_t *f = epon_frame_alloc(mac, mac, EPON_FRAME_MSG, mgmt_port, 0);
    if (f) {
        put32(f + 28, EPON_MSG_EVT_ACK);
        put32(f + 32, ack);
        // A zero result means the frame now belongs to the sender, so it is freed here only on
        // failure. The 36 bytes are the 28-byte header and the two words above.
        if (cs_pkt_ether_send(f, 36) != 0) epon_frame_free(f);
    }
    // The result says only that the chip has a record. A repeated number or an acknowledgement
    // that could not be sent still gives 1.
    return 1;
}

void epon_event_msg_proc_control(uint8_t *msg, uint32_t length, uint32_t device_id) {
    // The message must reach through the 6-byte MAC address at byte 8, hence 14.
    if (length < 14) {
        drop_log("short control message", length, 0);
        return;
    }
    g_info_mutex.lock();
    sc_olt_record *r = epon_olt_record_find_by_macaddr(msg + 8);
    bool mine = r && r->device_id == device_id;
    g_info_mutex.unlock();
    if (!mine) return;
    // Called with the mutex released because the function locks it itself. It also has to come
    // before the reset below, so that this message is answered from the old sequence state.
    epon_olt_seq_num_check(device_id, be32(msg + 4));
    g_info_mutex.lock();
    // The record may have gone while the mutex was free, so it is looked up again, and the MAC
    // comparison makes sure the device id still belongs to the same chip.
    r = epon_olt_record_find_by_device_id(device_id);
    if (r && memcmp(r->mac, msg + 8, 6) == 0) {
        r->evt_seq_expected = 0;
        r->evt_ack_enabled = 1;
    }
    g_info_mutex.unlock();
}

void cs_ess_sdk_event_proc(uint8_t *msg, uint32_t length, uint32_t device_id) {
    // msg is frame byte 28; the event header runs to frame byte 47.
    if (length < 20) {
        drop_log("short event", length, 0);
        return;
    }
    uint32_t seq = be32(msg + 4), dev = be32(msg + 8), id = be32(msg + 12), plen = be32(msg + 16);
    if (dev != device_id) {
        drop_log("event naming another chip", dev, device_id);
        return;
    }
    // The sum is made in 64 bits because a huge length would wrap in 32: 0xFFFFFFF0 plus 20 would
    // become 4 and pass the test.
    if (uint64_t(plen) + 20 > length) {
        drop_log("event payload past the frame", id, plen);
        return;
    }
    sc_hello_restart(dev);
    // The acknowledgement goes out before the handler lookup, so an event nobody handles is still
    // answered.
    if (!epon_olt_seq_num_check(dev, seq)) {
        cs_diag("cs_ess_sdk_event_proc check error.");
        return;
    }
    if (id >= EVENT_ID_MAX || !__atomic_load_n(&g_event_cfg_list[id].handler, __ATOMIC_ACQUIRE))
        return;
    uint8_t *payload = msg + 20;
    // Handlers get no length and read at fixed offsets, so a payload shorter than its record has
    // to be stopped here, before the in-place conversion.
    if (plen < xlat_evt_len(id)) {
        drop_log("event payload shorter than its record", id, plen);
        return;
    }
    xlat_evt_ntoh(id, payload, plen);
    // Loaded again because the handler may have been unregistered since the test above; the local
    // copy keeps the check and the call on the same pointer.
    event_handler_t h = __atomic_load_n(&g_event_cfg_list[id].handler, __ATOMIC_ACQUIRE);
    if (h) h(uint16_t(epon_index_find_by_device_id(dev)), id, payload, g_event_cfg_list[id].cookie);
}

void cs_sdk_event_local_proc(uint16_t chip, uint32_t id, void *payload) {
    if (id >= EVENT_ID_MAX) return;
    // The local path has no sequence check, length check or byte conversion. The caller must pass
    // a chip index and a complete payload already in host order.
    event_handler_t h = __atomic_load_n(&g_event_cfg_list[id].handler, __ATOMIC_ACQUIRE);
    if (h) h(chip, id, payload, g_event_cfg_list[id].cookie);
}

} // extern "C"

extern "C" void fdb_entry_dump(const uint8_t *entry) {
    if (entry) fdb_entry_dump_raw(entry);
}
