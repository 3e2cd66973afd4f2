// The SDK's own CTC OAM discovery of an ONU: the extended Information OAMPDU with the versions
// it supports, the ONU's choice, and the acknowledgement that settles the version.
#include "platform/lyr/lyr_sys.h"
#include "sdk/api/sc_api.h"
#include "sdk/link/ctc_oam_internal.h"

extern "C" {

// Runs the version handshake with an ONU, driven by ctc_state in its record. An online status
// message fills the record, sets CTC_DISC_SEND_INFO and sends the version list; an answer naming a
// listed version moves it to CTC_DISC_SEND_ACK and sends that version back; a second answer with
// the same version ends in CTC_DISC_DONE. The frame builder reads the state to choose what to
// send, so the state must be set before it is called.
const uint8_t g_ctc_ver_list[3] = {0x30, 0x21, 0x20}; // highest first

int oam_is_in_ctc_version_list(uint8_t version) {
    for (uint8_t v : g_ctc_ver_list)
        if (v == version) return 1;
    return 0;
}

void oam_proc_pdu_ctc_info(void) {}

int oam_build_pdu_ctc_ext_discovery(uint16_t device, sc_onu_record *onu) {
    if (!onu) return -1;
    uint8_t f[CTC_OAM_FRAME_MAX];
    memset(f, 0, sizeof f);
    memcpy(f, sdk_oam_group_addr, 6);
    int32_t chip = epon_index_find_by_device_id(device);
    // The bounds keep the lookup inside pon_mac_addr; for an unknown chip or a higher port the
    // source address stays zero.
    if (chip >= 0 && chip < 2 && onu->port < 4) memcpy(f + 6, pon_mac_addr[chip][onu->port], 6);
    f[12] = 0x88, f[13] = 0x09, f[14] = 0x03, f[16] = 0x50, f[17] = 0x00;
    // Local Information TLV of the OLT, and the ONU's own one as the Remote TLV.
    const uint8_t local[16] = {0x01, 0x10, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00,
                               0x01, 0x05, 0xEE, 0x00, 0x00, 0x00, 0x00, 0x00};
    memcpy(f + 18, local, 16);
    memcpy(f + 34, onu->oam_info, 16);
    // The stored TLV still has the type byte the ONU sent, so it is overwritten after the copy to
    // mark it as the remote one.
    f[34] = 0x02;
    f[50] = 0xFE;
    memcpy(f + 52, sdk_oui_ctc, 3);
    f[55] = 0x01; // extension supported
    uint32_t len;
    if (onu->ctc_state == CTC_DISC_SEND_INFO) {
        const uint32_t n = sizeof g_ctc_ver_list;
        // The length counts from f[50] on, four bytes per version: three versions give 7 + 12 =
        // 19, and the frame ends at 50 + 19 = 69, the same as 57 + 12.
        f[51] = uint8_t(7 + 4 * n);
        f[56] = g_ctc_ver_list[0];
        for (uint32_t i = 0; i < n; i++) {
            memcpy(f + 57 + 4 * i, sdk_oui_ctc, 3);
            f[60 + 4 * i] = g_ctc_ver_list[i];
        }
        len = 57 + 4 * n;
        cs_log_msg(4, CS_MOD_OAM, "STATE [OLT_SEND_INFO] OLT CTC: extension OAM sent\n");
    } else if (onu->ctc_state == CTC_DISC_SEND_ACK) {
        f[51] = 7;
        f[56] = onu->ctc_ver;
        len = 57;
        cs_log_msg(4, CS_MOD_OAM, "STATE [OLT_SEND_INFO_ACK] OLT CTC: extension OAM ACK sent\n");
    } else {
        cs_printf("oam_build_pdu_ctc_ext_discovery llid state error.\n");
        return -1;
    }
    // the answer releases it; without one it expires after its second
    cs_ctc_oam_add_cmd_into_list(device, onu->llid, onu->port, CTC_CMD_DISCOVERY, 0, 0, 0, 0);
    if (g_ctc_oam_debug) ctc_oam_dump("Send CTC Discovery", f, len);
    // The command is recorded before this send, so even a very quick answer finds it. One retry
    // follows after 5 ms; if both sends fail, the record is left to its time-out.
    if (olt_app_oam_send(device, onu->port, onu->llid, f, uint16_t(len)) == 0) return 0;
    lyr_sleep_ms(5);
    if (olt_app_oam_send(device, onu->port, onu->llid, f, uint16_t(len)) == 0) return 0;
    cs_printf("oam_build_pdu_ctc_ext_discovery llid(%d-%d-%d) send return error\r\n", device,
              onu->port, onu->llid);
    return -1;
}

void oam_onu_status_handler(uint16_t device, const onu_status_msg *msg) {
    if (!msg) return;
    if (msg->status != 0 && msg->status != 1) {
        cs_printf("\r\n oam_ess_thread recv unknown status %d.", msg->status);
        return;
    }
    sc_olt_record *olt = epon_olt_record_find_by_device_id(device);
    if (!olt) {
        cs_printf("oam_onu_status_handler event from unknown OLT\n");
        return;
    }
    sc_onu_record *onu = epon_onu_record_find_by_olt_port(device, msg->port, msg->llid);
    if (msg->status == 0) {
        if (onu) epon_onu_record_free(onu);
        return;
    }
    // A repeated online message for the same port and LLID reuses the record and starts the
    // handshake afresh.
    if (!onu) onu = epon_onu_record_alloc(olt);
    if (!onu) {
        cs_printf("oam_onu_status_handler onu record exhaust\n");
        return;
    }
    onu->port = msg->port;
    onu->llid = msg->llid;
    memcpy(onu->mac, msg->mac, 6);
    memcpy(onu->oam_info, msg->oam_info, 16);
    onu->ctc_ver = 0;
    onu->ctc_state = CTC_DISC_SEND_INFO;
    oam_build_pdu_ctc_ext_discovery(device, onu);
}

void oam_onu_info_ack_handler(uint16_t device, uint16_t pon, uint16_t llid, const uint8_t *f,
                              uint32_t len) {
    sc_onu_record *onu = epon_onu_record_find_by_olt_port(device, pon, llid);
    if (!onu || !f) return;
    // Only an answer that carries the extended TLV with the CTC OUI counts.
    if (len < 57 || f[50] != 0xFE || f[51] < 7 || memcmp(f + 52, sdk_oui_ctc, 3) != 0) return;
    // Must be freed before the acknowledgement is built: that call records a command with the same
    // key, and a duplicate would be refused.
    if (ctc_oam_cmd_record *r =
            cs_ctc_record_find_with_cmd(device, llid, pon, CTC_CMD_DISCOVERY, 0, 0))
        cs_ctc_record_free(r);
    uint8_t v = f[56];
    // A version outside the list changes nothing here, so the state stays at CTC_DISC_SEND_INFO.
    if (onu->ctc_state == CTC_DISC_SEND_INFO && oam_is_in_ctc_version_list(v)) {
        onu->ctc_ver = v;
        onu->ctc_state = CTC_DISC_SEND_ACK;
        oam_build_pdu_ctc_ext_discovery(device, onu);
    } else if (onu->ctc_state == CTC_DISC_SEND_ACK) {
        if (v == onu->ctc_ver) {
            onu->ctc_state = CTC_DISC_DONE;
        } else {
            // The ONU named another version than the acknowledged one, so the choice is dropped
            // and nothing more is sent.
            onu->ctc_ver = 0;
            onu->ctc_state = CTC_DISC_NONE;
        }
    }
}

} // extern "C"
