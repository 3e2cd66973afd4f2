/* The OLT chip request API: one function per chip operation, the OAM send hook, packet
 * transmit and the receive-callback list.
 *
 * Every request takes the chip's device id first, then its key words in key order, then the
 * record pointer(s) or scalar value. Records are byte arrays in host byte order; a set never
 * converts the caller's record, a get fills it only on result 0 (the walk gets also on 3).
 * Results: 0 done, 1 no memory, 2 NULL pointer / too long for one frame / unknown chip,
 * 3 chip result carrying a record, 5 no answer, 6 channel locked, -1 send failure or a local
 * refusal, anything else the chip's own code. Request functions neither log, retry nor
 * translate results. */
#ifndef PON_SDK_API_SC_API_H
#define PON_SDK_API_SC_API_H

#include <stdint.h>

#include "sdk/link/link.h"

#ifdef __cplusplus
extern "C" {
#endif

/* ---- system ---------------------------------------------------------------------------- */

int32_t olt_sys_ptp_cfg_get(uint32_t device_id, uint8_t *cfg);
/* The mask exists only on the set side, so a record read with the matching get can't be written
   back without choosing a mask too. Device id and mask are both uint32_t, so the compiler accepts
   them in the wrong order. */
int32_t olt_sys_ptp_cfg_set(uint32_t device_id, uint32_t mask, const uint8_t *cfg);
/* The uint8_t pointer carries no size, here or in the other record calls, so the caller must
   supply a buffer as large as the chip's record. Multi-byte fields are best moved with memcpy,
   since a byte buffer need not be aligned for them. */
int32_t olt_sys_cfg_get(uint32_t device_id, uint8_t *cfg);
int32_t olt_sys_cfg_set(uint32_t device_id, uint32_t mask, const uint8_t *cfg);
int32_t olt_sys_mirr_ptn_get(uint32_t device_id, uint32_t k1, uint8_t *ptn);
/* Unlike olt_sys_mirr_set this takes no mask, so the call can't say which parts of the pattern are
   meant. Fill the whole record first, for instance from a get that returned 0. */
int32_t olt_sys_mirr_ptn_set(uint32_t device_id, uint32_t k1, const uint8_t *ptn);
int32_t olt_sys_mirr_get(uint32_t device_id, uint32_t k1, uint8_t *mirr);
/* Where a request has both a key and a mask, the key comes first and the mask sits directly before
   the record. Both are uint32_t, so a swap compiles silently. */
int32_t olt_sys_mirr_set(uint32_t device_id, uint32_t k1, uint32_t mask, const uint8_t *mirr);
int32_t olt_sys_lag_get(uint32_t device_id, uint8_t *lag);
int32_t olt_sys_lag_set(uint32_t device_id, const uint8_t *lag);
int32_t olt_sys_redirect_get(uint32_t device_id, uint32_t k1, uint16_t *redirect);
/* The value is 32 bits wide here but comes back through a uint16_t in the get. Anything above
   65535, such as 0x12345, can therefore never be read back as it was given. */
int32_t olt_sys_redirect_set(uint32_t device_id, uint32_t k1, uint32_t redirect);
/* Despite its name it has no output pointer. The caller gets the result code and nothing else, so
   a 0 says only that the request was done. */
int32_t olt_sys_log_get(uint32_t device_id, uint32_t k1);
int32_t olt_sys_clock_reset(uint32_t device_id, uint32_t k1);
/* Check the result before using *clock: on any result but 0 it still holds what the caller had
   there, which can pass for a real reading. */
int32_t olt_sys_clock_get(uint32_t device_id, uint32_t *clock);
int32_t olt_sys_ptp_gps_trigger_set(uint32_t device_id);
/* The answer's first word goes to *second, its second word to *first. */
int32_t olt_sys_ptp_latch_get(uint32_t device_id, uint32_t *first, uint32_t *second);
/* The exchange of words described for the latch get concerns that call's outputs. Both arguments
   here are plain uint32_t, so the compiler can't catch a mix-up when latched values are worked
   into an adjustment. */
int32_t olt_sys_ptp_adjust_set(uint32_t device_id, uint32_t first, uint32_t second);
int32_t olt_sys_ctrl_get(uint32_t device_id, uint32_t *ctrl);
/* The whole word is passed without a mask, so a caller who wants to keep the other bits must
   supply them. To add bit 1 to a word read as 0x5, pass 0x7, and only after the get returned 0. */
int32_t olt_sys_ctrl_set(uint32_t device_id, uint32_t ctrl);

/* ---- management ------------------------------------------------------------------------ */

int32_t olt_mgmt_pers_get(uint32_t device_id, uint8_t *pers);
int32_t olt_mgmt_sys_reset(uint32_t device_id, uint32_t k1);
int32_t olt_mgmt_gpio_cfg_get(uint32_t device_id, uint8_t *cfg);
int32_t olt_mgmt_gpio_cfg_set(uint32_t device_id, uint32_t mask, const uint8_t *cfg);
/* Both outputs must be non-NULL; only data is written. */
int32_t olt_mgmt_gpio_data_get(uint32_t device_id, uint32_t *data, uint32_t *second);
/* Don't feed k2 from the second output of the get: that output is never written, so it still holds
   whatever the caller's variable held before. */
int32_t olt_mgmt_gpio_data_set(uint32_t device_id, uint32_t k1, uint32_t k2);
int32_t olt_mgmt_gpio_int_get(uint32_t device_id, uint32_t *gpio_int);
int32_t olt_mgmt_gpio_int_set(uint32_t device_id, uint32_t k1);
/* There is no length argument, and k1 and k2 are the only words that shape the request. The caller
   has to size mem to suit them before the call. */
int32_t olt_mgmt_mem32_get(uint32_t device_id, uint32_t k1, uint32_t k2, uint8_t *mem);
int32_t olt_mgmt_mem32_set(uint32_t device_id, uint32_t k1, uint32_t k2, const uint8_t *mem);
/* The value arrives in a byte buffer although the name speaks of u32. Copy it into a uint32_t with
   memcpy instead of casting the pointer, which could break alignment rules. */
int32_t olt_mgmt_cfg_u32_get(uint32_t device_id, uint32_t k1, uint32_t k2, uint8_t *cfg);
/* Value: u32, u16, then length data bytes. */
int32_t olt_mgmt_cfg_raw_get(uint32_t device_id, uint32_t k1, uint32_t k2, uint32_t length,
                             uint32_t k4, uint32_t *word, uint16_t *half, uint8_t *data);
/* The length stands before the buffer and must not exceed the room in data. A transfer too long
   for one frame is refused with 2, and nothing here splits it, so the caller must divide a large
   read into several calls. */
int32_t olt_mgmt_i2c_read(uint32_t device_id, uint32_t pon, uint32_t address, uint32_t k3,
                          uint32_t length, uint8_t *data);
/* The argument order is the same as in olt_mgmt_i2c_read. Since the request layer never retries, a
   caller that gets 5 (no answer) must decide itself whether repeating the write is acceptable for
   the device on the bus. */
int32_t olt_mgmt_i2c_write(uint32_t device_id, uint32_t pon, uint32_t address, uint32_t k3,
                           uint32_t length, const uint8_t *data);
int32_t olt_mgmt_mdio_data_get(uint32_t device_id, uint32_t k1, uint32_t k2, uint16_t *data);
/* An MDIO register holds 16 bits, as the uint16_t output of the get shows, while data is passed as
   32 bits here. Keep it within 0 to 65535. */
int32_t olt_mgmt_mdio_data_set(uint32_t device_id, uint32_t k1, uint32_t k2, uint32_t data);
int32_t olt_mgmt_sys_disable(uint32_t device_id);
int32_t olt_mgmt_sys_enable(uint32_t device_id);
/* The outcome of the test reaches the caller only through the return value. A non-zero result may
   therefore come from the link (5 or 6, for example) and not from the test itself, so tell the
   codes apart before blaming the memory. */
int32_t olt_mgmt_frame_ddr_test(uint32_t device_id, uint32_t k1, uint32_t k2);
/* enable must be 0 or 1 (-1 otherwise, nothing sent). */
int32_t olt_mgmt_syslog_enable(uint32_t device_id, uint32_t enable);
int32_t olt_mgmt_flash_test(uint32_t device_id);
int32_t olt_mgmt_ddr_training_cfg_get(uint32_t device_id, uint8_t *cfg);
int32_t olt_mgmt_frame_ddr_loopback_test(uint32_t device_id);
/* Host only: 2 booting, 1 any other known chip, 0 no such chip (result 0 all the same). */
int32_t olt_mgmt_state_get(uint32_t device_id, uint32_t *state);
/* Host only: starts the image transfer (declared with the link: olt_mgmt_download). */
/* Host only: hello parameters {u16 interval s, u16 count} in host order; device id unused. */
int32_t olt_mgmt_cfg_set(uint32_t device_id, const uint8_t *params);
/* The buffer needs 4 bytes, two for the interval and two for the count. On a little-endian host an
   interval of 5 s and a count of 3 read as 05 00 03 00. As the device id plays no part, one pair
   of values serves all chips. */
int32_t olt_mgmt_cfg_get(uint32_t device_id, uint8_t *params);

/* ---- application and the OAM send hook ------------------------------------------------- */

int32_t olt_app_cfg_get(uint32_t device_id, uint8_t *cfg);
int32_t olt_app_cfg_set(uint32_t device_id, uint32_t mask, const uint8_t *cfg);
int32_t olt_app_oam_loop_set(uint32_t device_id, uint32_t k1, uint32_t k2, uint32_t k3);
/* frame non-NULL and length at most 1536 (2 otherwise). */
int32_t olt_app_oam_send(uint32_t device_id, uint32_t pon, uint32_t llid, const uint8_t *frame,
                         uint16_t length);
int32_t olt_app_oam_info_get(uint32_t device_id, uint32_t k1, uint32_t k2, uint8_t *info);
int32_t olt_app_oam_stats_get(uint32_t device_id, uint32_t k1, uint32_t k2, uint8_t *stats);
/* Clearing takes a third key word that the statistics get does not have, so the argument list of
   the get can't simply be reused. */
int32_t olt_app_oam_stats_clear(uint32_t device_id, uint32_t k1, uint32_t k2, uint32_t k3);
int32_t olt_app_oam_info_set(uint32_t device_id, uint32_t k1, uint32_t k2, const uint8_t *info);
int32_t olt_app_ptp_gps_cfg_get(uint32_t device_id, uint8_t *cfg);
int32_t olt_app_ptp_gps_cfg_set(uint32_t device_id, const uint8_t *cfg);
/* The protection switching group below has its own olt_psg_pon_giveup with the same arguments. The
   two are separate requests, and a mix-up would compile without a warning. */
int32_t olt_app_oam_pon_giveup(uint32_t device_id, uint32_t pon);
/* Unlike the PON variant, this one takes a record after its key word. The record is an input only,
   and a NULL pointer gives 2. */
int32_t olt_app_oam_llid_giveup(uint32_t device_id, uint32_t k1, const uint8_t *giveup);
int32_t olt_app_oam_pon_activate(uint32_t device_id, uint32_t pon);
int32_t olt_app_crypto_cfg_get(uint32_t device_id, uint32_t k1, uint8_t *cfg);
int32_t olt_app_crypto_cfg_set(uint32_t device_id, uint32_t k1, const uint8_t *cfg);
/* This get writes a full uint32_t, whereas olt_crypto_llid_enable_get writes through a uint8_t
   pointer. Casting a one-byte variable to fit would let this call overwrite the three bytes after
   it. */
int32_t olt_app_crypto_llid_enable_get(uint32_t device_id, uint32_t pon, uint32_t llid,
                                       uint32_t *enable);
int32_t olt_app_crypto_llid_enable_set(uint32_t device_id, uint32_t pon, uint32_t llid,
                                       uint32_t enable);
int32_t olt_app_ptp_8021as_trigger_set(uint32_t device_id, const uint8_t *trigger);
/* The 8 bytes at offset 40 are a double in the caller's record, the double x 1,000,000 as an
 * unsigned 64-bit integer on the wire. */
int32_t olt_app_ptp_pon_cfg_get(uint32_t device_id, uint32_t pon, uint8_t *cfg);
/* The double at offset 40 spans bytes 40 to 47, so the record has at least 48 bytes. A value of
   1.5 travels as 1500000, and steps below 0.000001 are lost. It must not be negative, because C
   leaves the conversion of a negative double to an unsigned integer undefined. Scaling never
   alters the caller's record. */
int32_t olt_app_ptp_pon_cfg_set(uint32_t device_id, uint32_t pon, uint32_t mask,
                                const uint8_t *cfg);
/* The OAM stack's send function: msg is {u32 PON, u32 LLID, u32 length, frame}; the frame goes
 * out as a packet frame (olt_pkt_tx), not as a request. */
int32_t qel_olt_app_oam_send(uint16_t chip, const uint8_t *msg);

/* ---- MPCP ------------------------------------------------------------------------------ */

int32_t olt_mpcp_cfg_set(uint32_t device_id, uint32_t pon, uint32_t mask, const uint8_t *cfg);
/* olt_mpcp_cfg_get (device_id, pon, cfg) is declared with the link. */
int32_t olt_mpcp_dereg_mac_set(uint32_t device_id, uint32_t pon, const uint8_t *mac, uint32_t flag);
/* Here the device to drop is chosen by its LLID, while olt_mpcp_dereg_mac_set chooses it by MAC
   address. The closing flag has the same place in both. */
int32_t olt_mpcp_dereg_llid_set(uint32_t device_id, uint32_t pon, uint32_t llid, uint32_t flag);
int32_t olt_mpcp_mac_llid_get(uint32_t device_id, uint32_t pon, uint32_t llid, uint8_t *mac);
int32_t olt_mpcp_mac_llid_set(uint32_t device_id, uint32_t pon, uint32_t llid, const uint8_t *mac);
/* The table of a whole PON comes in one call, with neither an index nor a count to limit it. The
   buffer must hold the full table even if only a few entries are of interest. */
int32_t olt_mpcp_mac_llid_pon_get(uint32_t device_id, uint32_t pon, uint8_t *table);
/* The flush names a PON and no LLID, so it can't be aimed at a single entry. For one LLID use
   olt_mpcp_mac_llid_set. */
int32_t olt_mpcp_mac_llid_flush_set(uint32_t device_id, uint32_t pon);

/* ---- port ------------------------------------------------------------------------------ */

int32_t olt_port_pon_stats_get(uint32_t device_id, uint32_t port, uint8_t *stats);
int32_t olt_port_ingress_behavior_get(uint32_t device_id, uint32_t port, uint8_t *rec);
/* The ingress and egress records are both plain uint8_t pointers, so nothing stops a record read
   from one side being sent to the other. Keep each with its own pair of calls. */
int32_t olt_port_ingress_behavior_set(uint32_t device_id, uint32_t port, uint32_t mask,
                                      const uint8_t *rec);
int32_t olt_port_egress_behavior_get(uint32_t device_id, uint32_t port, uint8_t *rec);
int32_t olt_port_egress_behavior_set(uint32_t device_id, uint32_t port, uint32_t mask,
                                     const uint8_t *rec);
int32_t olt_port_pon_mac_get(uint32_t device_id, uint32_t port, uint8_t *rec);
/* The PON, GE and XAUI variants have identical parameter lists. The choice of function is what
   selects the kind of port record, and the compiler can't spot a record of the wrong kind. */
int32_t olt_port_pon_mac_set(uint32_t device_id, uint32_t port, uint32_t mask, const uint8_t *rec);
int32_t olt_port_pon_phy_get(uint32_t device_id, uint32_t port, uint8_t *rec);
int32_t olt_port_pon_phy_set(uint32_t device_id, uint32_t port, uint32_t mask, const uint8_t *rec);
int32_t olt_port_ge_mac_get(uint32_t device_id, uint32_t port, uint8_t *rec);
int32_t olt_port_ge_mac_set(uint32_t device_id, uint32_t port, uint32_t mask, const uint8_t *rec);
int32_t olt_port_ge_phy_get(uint32_t device_id, uint32_t port, uint8_t *rec);
int32_t olt_port_ge_phy_set(uint32_t device_id, uint32_t port, uint32_t mask, const uint8_t *rec);
/* Reading is the only statistics operation offered for ports here. A caller who wants counts per
   interval keeps the previous record and subtracts it from the new one, allowing for a counter
   that has gone back or wrapped. */
int32_t olt_port_ge_stats_get(uint32_t device_id, uint32_t port, uint8_t *stats);
int32_t olt_port_xaui_mac_get(uint32_t device_id, uint32_t port, uint8_t *rec);
int32_t olt_port_xaui_mac_set(uint32_t device_id, uint32_t port, uint32_t mask, const uint8_t *rec);
int32_t olt_port_xaui_stats_get(uint32_t device_id, uint32_t port, uint8_t *stats);
int32_t olt_port_pon_laser_get(uint32_t device_id, uint32_t port, uint8_t *rec);
int32_t olt_port_pon_laser_set(uint32_t device_id, uint32_t port, uint32_t mask,
                               const uint8_t *rec);
int32_t olt_port_xaui_phy_get(uint32_t device_id, uint32_t port, uint8_t *rec);
int32_t olt_port_xaui_phy_set(uint32_t device_id, uint32_t port, uint32_t mask, const uint8_t *rec);

/* ---- LLID ------------------------------------------------------------------------------ */

int32_t olt_llid_stats_get(uint32_t device_id, uint32_t pon, uint32_t llid, uint8_t *stats);
int32_t olt_llid_ingress_behavior_get(uint32_t device_id, uint32_t pon, uint32_t llid,
                                      uint8_t *rec);
/* PON and LLID are passed as two words here, not packed into one subscriber id as in the olt_sub
   calls. */
int32_t olt_llid_ingress_behavior_set(uint32_t device_id, uint32_t pon, uint32_t llid,
                                      uint32_t mask, const uint8_t *rec);
/* Five words precede the record, where the single set has pon, llid and mask. The arguments don't
   line up, so a call can't be turned into an mset by changing the name alone. */
int32_t olt_llid_ingress_behavior_mset(uint32_t device_id, uint32_t k1, uint32_t k2, uint32_t k3,
                                       uint32_t k4, uint32_t k5, const uint8_t *rec);

/* ---- traffic engineering --------------------------------------------------------------- */

int32_t olt_te_cfg_get(uint32_t device_id, uint8_t *cfg);
int32_t olt_te_cfg_set(uint32_t device_id, uint32_t mask, const uint8_t *cfg);
int32_t olt_te_wred_drop_get(uint32_t device_id, uint32_t k1, uint8_t *rec);
/* No mask is passed, in contrast to olt_te_cfg_set, so the record should be complete. The usual
   way is to read it, change the fields in question and write it back if the read returned 0. */
int32_t olt_te_wred_drop_set(uint32_t device_id, uint32_t k1, const uint8_t *rec);
int32_t olt_te_port_rate_get(uint32_t device_id, uint32_t port, uint8_t *rec);
int32_t olt_te_port_rate_set(uint32_t device_id, uint32_t port, uint32_t mask, const uint8_t *rec);
int32_t olt_te_to_cpu_rate_get(uint32_t device_id, uint32_t k1, uint32_t k2, uint8_t *rec);
int32_t olt_te_to_cpu_rate_set(uint32_t device_id, uint32_t k1, uint32_t k2, const uint8_t *rec);
int32_t olt_te_mirr_rate_get(uint32_t device_id, uint8_t *rec);
/* This request has a mask but no key, so the second argument is the mask. In the rate set just
   above, the second argument is a key word. */
int32_t olt_te_mirr_rate_set(uint32_t device_id, uint32_t mask, const uint8_t *rec);
int32_t olt_te_grp_police_get(uint32_t device_id, uint32_t k1, uint8_t *rec);
int32_t olt_te_grp_police_set(uint32_t device_id, uint32_t k1, const uint8_t *rec);
int32_t olt_te_isp_trtcm_get(uint32_t device_id, uint32_t k1, uint8_t *rec);
int32_t olt_te_isp_trtcm_set(uint32_t device_id, uint32_t k1, const uint8_t *rec);
int32_t olt_te_flow_trtcm_get(uint32_t device_id, uint32_t k1, uint8_t *rec);
int32_t olt_te_flow_trtcm_set(uint32_t device_id, uint32_t k1, const uint8_t *rec);
int32_t olt_te_port_spec_get(uint32_t device_id, uint32_t port, uint8_t *rec);
int32_t olt_te_port_spec_set(uint32_t device_id, uint32_t port, uint32_t mask, const uint8_t *rec);
/* count entries of 2 bytes. */
int32_t olt_te_wred_stats_get(uint32_t device_id, uint32_t k1, uint32_t count, uint8_t *stats);
int32_t olt_te_port_stats_get(uint32_t device_id, uint32_t port, uint8_t *stats);
int32_t olt_te_to_cpu_stats_get(uint32_t device_id, uint32_t k1, uint32_t k2, uint8_t *stats);
int32_t olt_te_grp_stats_get(uint32_t device_id, uint32_t k1, uint8_t *stats);
int32_t olt_te_isp_stats_get(uint32_t device_id, uint32_t k1, uint8_t *stats);
int32_t olt_te_flow_stats_get(uint32_t device_id, uint32_t k1, uint8_t *stats);

/* ---- QoS (tables of count entries: 4 bytes, or 8 for the DSCP and class maps) ---------- */

int32_t olt_qos_cfg_get(uint32_t device_id, uint8_t *cfg);
int32_t olt_qos_cfg_set(uint32_t device_id, uint32_t mask, const uint8_t *cfg);
/* The caller's table must hold count entries of 4 bytes. 802.1p has 8 priorities, so a full table
   with first 0 and count 8 takes 32 bytes. */
int32_t olt_qos_8021p_get(uint32_t device_id, uint32_t k1, uint32_t first, uint32_t count,
                          uint8_t *table);
int32_t olt_qos_8021p_set(uint32_t device_id, uint32_t k1, uint32_t first, uint32_t count,
                          const uint8_t *table);
/* The remark tables have no k1, so first moves up to the second argument. Leaving the extra word
   in when copying a call from olt_qos_8021p_get fails to compile, since the number of arguments
   differs. */
int32_t olt_qos_8021p_te_remark_get(uint32_t device_id, uint32_t first, uint32_t count,
                                    uint8_t *table);
int32_t olt_qos_8021p_te_remark_set(uint32_t device_id, uint32_t first, uint32_t count,
                                    const uint8_t *table);
/* Entries are 8 bytes here, twice the size used for 802.1p. All 64 DSCP values need 64 x 8 = 512
   bytes, and a buffer sized for 4-byte entries would be overrun by half the answer. */
int32_t olt_qos_dscp_get(uint32_t device_id, uint32_t k1, uint32_t first, uint32_t count,
                         uint8_t *table);
int32_t olt_qos_dscp_set(uint32_t device_id, uint32_t k1, uint32_t first, uint32_t count,
                         const uint8_t *table);
int32_t olt_qos_dscp_te_remark_get(uint32_t device_id, uint32_t first, uint32_t count,
                                   uint8_t *table);
int32_t olt_qos_dscp_te_remark_set(uint32_t device_id, uint32_t first, uint32_t count,
                                   const uint8_t *table);
int32_t olt_qos_tc_get(uint32_t device_id, uint32_t k1, uint32_t first, uint32_t count,
                       uint8_t *table);
int32_t olt_qos_tc_set(uint32_t device_id, uint32_t k1, uint32_t first, uint32_t count,
                       const uint8_t *table);
int32_t olt_qos_tc_te_remark_get(uint32_t device_id, uint32_t first, uint32_t count,
                                 uint8_t *table);
int32_t olt_qos_tc_te_remark_set(uint32_t device_id, uint32_t first, uint32_t count,
                                 const uint8_t *table);
/* The output is one byte although the set takes a uint32_t. Since only the low byte is sent there,
   0x100 goes out as 0. */
int32_t olt_qos_te_remark_enable_get(uint32_t device_id, uint32_t k1, uint8_t *enable);
/* The low byte of enable is sent. */
int32_t olt_qos_te_remark_enable_set(uint32_t device_id, uint32_t k1, uint32_t enable);
/* There is a count but no first entry, so a part from the middle of the table can't be requested
   as it can with the maps above. */
int32_t olt_qos_cos_remap_get(uint32_t device_id, uint32_t k1, uint32_t count, uint8_t *table);
int32_t olt_qos_cos_remap_set(uint32_t device_id, uint32_t k1, uint32_t count,
                              const uint8_t *table);

/* ---- scheduler ------------------------------------------------------------------------- */

int32_t olt_sched_cfg_get(uint32_t device_id, uint8_t *cfg);
int32_t olt_sched_cfg_set(uint32_t device_id, uint32_t mask, const uint8_t *cfg);
int32_t olt_sched_port_stats_get(uint32_t device_id, uint32_t port, uint8_t *stats);
int32_t olt_sched_port_cfg_get(uint32_t device_id, uint32_t port, uint8_t *cfg);
int32_t olt_sched_port_cfg_set(uint32_t device_id, uint32_t port, uint32_t mask,
                               const uint8_t *cfg);
int32_t olt_sched_onu_cfg_get(uint32_t device_id, uint32_t pon, uint32_t llid, uint8_t *cfg);
/* The port configuration set takes a mask, but this one does not. The caller therefore passes a
   complete record for the PON and LLID. */
int32_t olt_sched_onu_cfg_set(uint32_t device_id, uint32_t pon, uint32_t llid, const uint8_t *cfg);

/* ---- classification -------------------------------------------------------------------- */

int32_t olt_cls_cfg_get(uint32_t device_id, uint8_t *cfg);
int32_t olt_cls_cfg_set(uint32_t device_id, uint32_t mask, const uint8_t *cfg);
/* An s rule is found by three words, sub, dir and index, while a g rule needs the index alone. The
   same index can thus stand for different rules depending on sub and dir. */
int32_t olt_cls_s_rule_get(uint32_t device_id, uint32_t sub, uint32_t dir, uint32_t index,
                           uint8_t *rule);
int32_t olt_cls_s_rule_set(uint32_t device_id, uint32_t sub, uint32_t dir, uint32_t index,
                           uint32_t mask, const uint8_t *rule);
int32_t olt_cls_g_rule_get(uint32_t device_id, uint32_t index, uint8_t *rule);
int32_t olt_cls_g_rule_set(uint32_t device_id, uint32_t index, uint32_t mask, const uint8_t *rule);
/* This takes k1 to k5 where olt_cls_s_rule_set takes sub, dir, index and mask, one word fewer.
   Don't assume that equal positions mean the same thing. */
int32_t olt_cls_s_rule_mset(uint32_t device_id, uint32_t k1, uint32_t k2, uint32_t k3, uint32_t k4,
                            uint32_t k5, const uint8_t *rule);

/* ---- subscriber (sub id = (PON port << 9) + LLID) -------------------------------------- */

int32_t olt_sub_cfg_get(uint32_t device_id, uint8_t *cfg);
int32_t olt_sub_cfg_set(uint32_t device_id, uint32_t mask, const uint8_t *cfg);
/* PON 2 with LLID 5 gives sub 2 x 512 + 5 = 1029; 1029 >> 9 returns 2 and 1029 & 511 returns 5.
   The LLID must stay below 512, or it spills into the port: PON 2 with LLID 512 gives 1536, which
   is also PON 3 with LLID 0. */
int32_t olt_sub_ingress_behavior_get(uint32_t device_id, uint32_t sub, uint8_t *rec);
int32_t olt_sub_ingress_behavior_set(uint32_t device_id, uint32_t sub, uint32_t mask,
                                     const uint8_t *rec);
int32_t olt_sub_egress_behavior_get(uint32_t device_id, uint32_t sub, uint8_t *rec);
int32_t olt_sub_egress_behavior_set(uint32_t device_id, uint32_t sub, uint32_t mask,
                                    const uint8_t *rec);
/* The key is the plain PON port, not a subscriber id. Passing 1029 where PON 2 is meant would name
   a port that was never intended. */
int32_t olt_sub_pon_def_get(uint32_t device_id, uint32_t pon, uint16_t *def);
int32_t olt_sub_pon_def_set(uint32_t device_id, uint32_t pon, uint32_t def);
int32_t olt_sub_up_rule_get(uint32_t device_id, uint32_t sub, uint8_t *rule);
/* The last argument has no effect. */
int32_t olt_sub_up_rule_set(uint32_t device_id, uint32_t sub, const uint8_t *rule, uint32_t unused);
int32_t olt_sub_dn_rule_zone_get(uint32_t device_id, uint32_t zone, uint8_t *value);
int32_t olt_sub_dn_rule_zone_set(uint32_t device_id, uint32_t zone, const uint8_t *value,
                                 uint32_t unused);
int32_t olt_sub_dn_rule_add(uint32_t device_id, uint32_t k1, const uint8_t *rule);
int32_t olt_sub_dn_rule_del(uint32_t device_id, uint32_t k1, const uint8_t *rule, uint32_t unused);
/* The rule is an input that says what to look up, and the answer goes to out. This plain get fills
   out on 0 only, while the walk below also delivers a record on 3, so the two need different
   checks before the buffer is used. */
int32_t olt_sub_dn_rule_get(uint32_t device_id, uint32_t k1, const uint8_t *rule, uint8_t *out);
/* Walk: the answer is copied on 0 or 3. */
int32_t olt_sub_dn_rule_get_next(uint32_t device_id, uint32_t k1, const uint8_t *rule,
                                 uint8_t *next);
/* VLAN rules have no key word at all: the rule record itself identifies the entry. A field left
   uninitialised in it therefore becomes part of the lookup. */
int32_t olt_sub_vlan_rule_get(uint32_t device_id, const uint8_t *rule, uint8_t *out);
int32_t olt_sub_vlan_rule_add(uint32_t device_id, const uint8_t *rule);
int32_t olt_sub_vlan_rule_del(uint32_t device_id, const uint8_t *rule);
/* Walk: the answer is copied on 0 or 3. */
int32_t olt_sub_vlan_rule_get_next(uint32_t device_id, const uint8_t *rule, uint8_t *next);
/* It takes no rule record, only k1, so it can't pick out one rule. The del calls are the ones that
   name a single rule. */
int32_t olt_sub_rule_clr(uint32_t device_id, uint32_t k1);
int32_t olt_sub_egress_behavior_mset(uint32_t device_id, uint32_t k1, uint32_t k2, uint32_t k3,
                                     uint32_t k4, const uint8_t *rec);
/* The ingress and egress mset calls have the same parameter types throughout. Only the function
   name tells the chip which kind of record follows. */
int32_t olt_sub_ingress_behavior_mset(uint32_t device_id, uint32_t k1, uint32_t k2, uint32_t k3,
                                      uint32_t k4, const uint8_t *rec);

/* ---- VLAN ------------------------------------------------------------------------------ */

int32_t olt_vlan_fib_get(uint32_t device_id, uint32_t port, uint32_t k2, uint8_t *fib);
/* The record is addressed by port and k2 together, with the mask third. Swapping k2 and mask would
   compile and send the record to another entry. */
int32_t olt_vlan_fib_set(uint32_t device_id, uint32_t port, uint32_t k2, uint32_t mask,
                         const uint8_t *fib);
int32_t olt_vlan_isp_get(uint32_t device_id, uint32_t k1, uint8_t *isp);
int32_t olt_vlan_isp_set(uint32_t device_id, uint32_t k1, uint32_t mask, const uint8_t *isp);
int32_t olt_vlan_nni_table_get(uint32_t device_id, uint32_t port, uint32_t k2, uint8_t *table);
int32_t olt_vlan_nni_table_set(uint32_t device_id, uint32_t port, uint32_t k2, uint32_t mask,
                               const uint8_t *table);
int32_t olt_vlan_port_bmp_get(uint32_t device_id, uint32_t k1, uint32_t *bmp);
int32_t olt_vlan_port_bmp_set(uint32_t device_id, uint32_t k1, uint32_t bmp);
int32_t olt_vlan_qinq_nni_svid_get(uint32_t device_id, uint32_t k1, uint16_t *svid);
/* svid is widened to 32 bits here, but the get returns 16. A value above 65535 can't be read back
   as it was given. */
int32_t olt_vlan_qinq_nni_svid_set(uint32_t device_id, uint32_t k1, uint32_t svid);
int32_t olt_vlan_qinq_dn_get(uint32_t device_id, uint32_t k1, uint32_t k2, uint32_t *dn);
int32_t olt_vlan_qinq_dn_set(uint32_t device_id, uint32_t k1, uint32_t k2, uint32_t dn);
/* The four values come back through separate pointers, in the same order in which the set takes
   them. Use them only after a 0, as there is no per-value sign of success. */
int32_t olt_vlan_qinq_dn_range_get(uint32_t device_id, uint32_t k1, uint16_t *v1, uint16_t *v2,
                                   uint16_t *v3, uint16_t *v4);
/* The four values are uint16_t parameters, so C reduces a larger argument silently before the
   function sees it: 65537 arrives as 1. Check the range in the caller. */
int32_t olt_vlan_qinq_dn_range_set(uint32_t device_id, uint32_t k1, uint16_t v1, uint16_t v2,
                                   uint16_t v3, uint16_t v4);
int32_t olt_vlan_qinq_up_get(uint32_t device_id, uint32_t k1, uint32_t k2, uint8_t *up);
int32_t olt_vlan_qinq_up_set(uint32_t device_id, uint32_t k1, uint32_t k2, uint32_t mask,
                             const uint8_t *up);
/* Value: a u16, then 26 bytes. */
int32_t olt_vlan_pon_sd_table_get(uint32_t device_id, uint32_t k1, uint16_t *head, uint8_t *body);
/* The mask stands between the two parts of the value, after head and before body. The body must
   have 26 readable bytes, which with the 2 of head makes a 28-byte value. */
int32_t olt_vlan_pon_sd_table_set(uint32_t device_id, uint32_t k1, uint16_t head, uint32_t mask,
                                  const uint8_t *body);
/* Value: 8 bytes, then 26 bytes. */
int32_t olt_vlan_pon_md_table_get(uint32_t device_id, uint32_t port, uint32_t llid, uint32_t index,
                                  uint8_t *head, uint8_t *body);
/* The mask comes before both pointers here, unlike in the set above. Head and body have the same
   type, so swapping them compiles, yet 26 bytes would then be read from the 8-byte buffer. The
   value is 34 bytes in all. */
int32_t olt_vlan_pon_md_table_set(uint32_t device_id, uint32_t port, uint32_t llid, uint32_t index,
                                  uint32_t mask, const uint8_t *head, const uint8_t *body);
int32_t olt_vlan_cfg_get(uint32_t device_id, uint8_t *cfg);
int32_t olt_vlan_cfg_set(uint32_t device_id, uint32_t mask, const uint8_t *cfg);
int32_t olt_vlan_nni_table_mset(uint32_t device_id, uint32_t k1, uint32_t k2, uint32_t k3,
                                uint32_t k4, const uint8_t *table);

/* ---- forwarding table ------------------------------------------------------------------ */

int32_t olt_l2_fdb_cfg_get(uint32_t device_id, uint8_t *cfg);
int32_t olt_l2_fdb_cfg_set(uint32_t device_id, uint32_t mask, const uint8_t *cfg);
int32_t olt_l2_fdb_port_limit_get(uint32_t device_id, uint32_t port, uint32_t *limit);
int32_t olt_l2_fdb_port_limit_set(uint32_t device_id, uint32_t port, uint32_t limit);
int32_t olt_l2_fdb_port_counter_get(uint32_t device_id, uint32_t port, uint32_t *counter);
/* The counter can be written as well as read, so a value returned by the get may reflect an
   earlier set and not only what the chip has counted. */
int32_t olt_l2_fdb_port_counter_set(uint32_t device_id, uint32_t port, uint32_t counter);
int32_t olt_l2_fdb_sub_limit_get(uint32_t device_id, uint32_t sub, uint32_t *limit);
/* The last argument has no effect. */
int32_t olt_l2_fdb_sub_limit_set(uint32_t device_id, uint32_t sub, uint32_t limit, uint32_t unused);
/* Limits and counters exist both per port and per subscriber. This pair takes the packed
   subscriber id, so a bare port number would be read as PON 0 with that number as its LLID. */
int32_t olt_l2_fdb_sub_counter_get(uint32_t device_id, uint32_t sub, uint32_t *counter);
int32_t olt_l2_fdb_sub_counter_set(uint32_t device_id, uint32_t sub, uint32_t counter);
int32_t olt_l2_fdb_flush_set(uint32_t device_id, uint32_t k1, const uint8_t *flush);
/* Walks: the answer is copied on 0 or 3. Entries are 24 bytes. */
int32_t olt_l2_fdb_table_get(uint32_t device_id, uint32_t k1, uint16_t *head, uint8_t *entry);
/* The mac is an input and the 24-byte entry the output. As this is a walk, testing for 0 alone
   would throw away an answer that arrived with 3. */
int32_t olt_l2_fdb_adv_get(uint32_t device_id, uint32_t k1, const uint8_t *mac, uint8_t *entry);
/* The input entry and the output buffer are separate arguments. The const input is left as it was,
   so the caller can still compare what was asked for with what came back. */
int32_t olt_l2_fdb_entry_get(uint32_t device_id, const uint8_t *entry, uint8_t *out);
int32_t olt_l2_fdb_entry_add(uint32_t device_id, const uint8_t *entry);
int32_t olt_l2_fdb_entry_del(uint32_t device_id, const uint8_t *entry);
int32_t olt_l2_fdb_srch_get(uint32_t device_id, uint8_t *srch);
/* Set the search first, then collect its hits with olt_l2_fdb_srch_entry_get. That buffer must
   have room for n entries of 24 bytes, so n = 10 needs 240 bytes, of which only *count entries are
   valid afterwards. */
int32_t olt_l2_fdb_srch_set(uint32_t device_id, const uint8_t *srch);
/* Up to n search results: *count entries (never more than n) go to entries. */
int32_t olt_l2_fdb_srch_entry_get(uint32_t device_id, uint32_t k1, uint32_t n, uint16_t *head,
                                  uint16_t *count, uint8_t *entries);

/* ---- point-to-point -------------------------------------------------------------------- */

int32_t olt_p2p_cfg_get(uint32_t device_id, uint8_t *cfg);
int32_t olt_p2p_cfg_set(uint32_t device_id, uint32_t mask, const uint8_t *cfg);
int32_t olt_p2p_entry_get(uint32_t device_id, uint32_t k1, uint32_t k2, uint8_t *entry);
int32_t olt_p2p_entry_set(uint32_t device_id, uint32_t k1, uint32_t k2, uint32_t mask,
                          const uint8_t *entry);

/* ---- authorisation lists (MAC addresses of 6 bytes in wire order) ---------------------- */

int32_t olt_auth_whitelist_mode_get(uint32_t device_id, uint32_t pon, uint8_t *mode);
/* The low byte of mode is sent. */
int32_t olt_auth_whitelist_mode_set(uint32_t device_id, uint32_t pon, uint32_t mode);
/* Wire order means the first byte of the address as written comes first: 00:11:22:33:44:55 is
   passed as 0x00, 0x11 and so on. Don't swap it on a little-endian host as one would an integer. */
int32_t olt_auth_whitelist_add(uint32_t device_id, uint32_t pon, const uint8_t *mac);
int32_t olt_auth_whitelist_del(uint32_t device_id, uint32_t pon, const uint8_t *mac);
int32_t olt_auth_blacklist_add(uint32_t device_id, uint32_t pon, const uint8_t *mac);
/* Both lists can be changed here but not read back, so a caller that needs to display their
   contents has to keep its own copy, updated only when an add or del returned 0. */
int32_t olt_auth_blacklist_del(uint32_t device_id, uint32_t pon, const uint8_t *mac);
int32_t olt_auth_flush_set(uint32_t device_id, uint32_t k1, uint32_t k2);

/* ---- encryption ------------------------------------------------------------------------ */

int32_t olt_crypto_llid_enable_get(uint32_t device_id, uint32_t pon, uint32_t llid,
                                   uint8_t *enable);
/* The switch travels as the third key word. */
int32_t olt_crypto_llid_enable_set(uint32_t device_id, uint32_t pon, uint32_t llid,
                                   uint32_t enable);
int32_t olt_crypto_pon_dbg_get(uint32_t device_id, uint32_t pon, uint32_t *dbg);
int32_t olt_crypto_pon_cfg_get(uint32_t device_id, uint32_t pon, uint8_t *cfg);
int32_t olt_crypto_pon_cfg_set(uint32_t device_id, uint32_t pon, uint32_t mask, const uint8_t *cfg);
int32_t olt_crypto_llid_key_get(uint32_t device_id, uint32_t pon, uint32_t llid, uint32_t k3,
                                uint8_t *key);
/* The first three words must match those used with the get to reach the same key: pon, llid and
   k3. The key buffer has no length argument, so it must be at least as long as the chip's key
   record. */
int32_t olt_crypto_llid_key_set(uint32_t device_id, uint32_t pon, uint32_t llid, uint32_t k3,
                                const uint8_t *key);
/* The result is a uint32_t here, while olt_crypto_llid_enable_get above returns one byte. The two
   switches are separate requests and need variables of different types. */
int32_t olt_crypto_llid_sw_enable_get(uint32_t device_id, uint32_t pon, uint32_t llid,
                                      uint32_t *enable);
/* The switch travels as a 4-byte value. */
int32_t olt_crypto_llid_sw_enable_set(uint32_t device_id, uint32_t pon, uint32_t llid,
                                      uint32_t enable);
int32_t olt_crypto_llid_key_active_id_get(uint32_t device_id, uint32_t pon, uint32_t llid,
                                          uint8_t *id);

/* ---- DBA ------------------------------------------------------------------------------- */

int32_t olt_dba_upstream_sla_cfg_get(uint32_t device_id, uint32_t pon, uint32_t llid, uint8_t *cfg);
/* There is no mask, so a caller changing a single field should read the record for the same pon
   and llid, edit it and send it back whole. If another caller writes in between, its change is
   overwritten. */
int32_t olt_dba_upstream_sla_cfg_set(uint32_t device_id, uint32_t pon, uint32_t llid,
                                     const uint8_t *cfg);
int32_t olt_dba_cfg_get(uint32_t device_id, uint32_t pon, uint8_t *cfg);
int32_t olt_dba_cfg_set(uint32_t device_id, uint32_t pon, const uint8_t *cfg);

/* ---- optical monitoring ---------------------------------------------------------------- */

int32_t olt_om_opm_trigger_set(uint32_t device_id, uint32_t pon, const uint8_t *trigger);
/* Cancelling needs only the PON and no record, so it can't single out one of several triggers on
   the same PON. */
int32_t olt_om_opm_cancel_set(uint32_t device_id, uint32_t pon);
int32_t olt_om_opm_status_get(uint32_t device_id, uint32_t pon, uint8_t *status);
/* Two further key words follow the PON. The get must be given the same k2 and k3 to read back what
   was set here. */
int32_t olt_om_lol_mode_set(uint32_t device_id, uint32_t pon, uint32_t k2, uint32_t k3,
                            const uint8_t *mode);
/* Value: word as a u32, then the 12-byte record. */
int32_t olt_om_lao_mode_set(uint32_t device_id, uint32_t pon, uint32_t word, const uint8_t *mode);
int32_t olt_om_opm_trigger_get(uint32_t device_id, uint32_t pon, uint8_t *trigger);
int32_t olt_om_lol_mode_get(uint32_t device_id, uint32_t pon, uint32_t k2, uint32_t k3,
                            uint8_t *mode);

/* ---- protection switching -------------------------------------------------------------- */

int32_t olt_psg_pon_cfg_get(uint32_t device_id, uint32_t pon, uint8_t *cfg);
int32_t olt_psg_pon_cfg_set(uint32_t device_id, uint32_t pon, uint32_t mask, const uint8_t *cfg);
int32_t olt_psg_pon_giveup(uint32_t device_id, uint32_t pon);
int32_t olt_psg_pon_restore(uint32_t device_id, uint32_t pon);
int32_t olt_psg_pon_remote_sync(uint32_t device_id, uint32_t k1, uint32_t k2);
int32_t olt_psg_llid_info_get(uint32_t device_id, uint32_t pon, uint32_t llid, uint8_t *info);
int32_t olt_psg_llid_info_set(uint32_t device_id, uint32_t pon, uint32_t llid, const uint8_t *info);
int32_t olt_psg_pon_status_get(uint32_t device_id, uint32_t pon, uint32_t *status);
/* The record belongs to this request and is not interchangeable with that of
   olt_app_oam_llid_giveup, although both functions have the same parameter types. */
int32_t olt_psg_llid_giveup(uint32_t device_id, uint32_t k1, const uint8_t *giveup);
int32_t olt_psg_pon_activate(uint32_t device_id, uint32_t pon);
/* enable is a pointer to a record, not a 0 or 1 as in olt_mgmt_syslog_enable. A literal 0 still
   compiles, because it converts to a NULL pointer, and the call then ends with 2 instead of
   switching anything off. */
int32_t olt_psg_miss_report_enable(uint32_t device_id, uint32_t k1, const uint8_t *enable);

/* ---- packets ---------------------------------------------------------------------------- */

/* olt_pkt_tx (chip index, descriptor) and olt_pkt_rx_reg are declared with the link. */
int32_t olt_pkt_tx_ptp(uint32_t device_id, pkt_descriptor *desc);
/* A registration is named by precedence and cb; the cookie isn't asked for. Two registrations that
   differ only in their cookie can't be told apart by this call. */
int olt_pkt_rx_unreg(uint32_t reserved, uint8_t precedence, olt_pkt_rx_cb_t cb);

/* The typedef comes ahead of the struct body so that prev and next can use the short name in C. */
typedef struct cs_pkt_reg_node cs_pkt_reg_node;
/* One registered receive callback, linked in both directions. It holds no device id, so a
   registration isn't tied to one chip. */
struct cs_pkt_reg_node {
    olt_pkt_rx_cb_t cb;
    uint8_t precedence;
    /* A 32-bit value, as wide as the cookie parameter of the handlers below. A pointer doesn't fit
       on a 64-bit host, so use an index or a handle for context. */
    uint32_t cookie;
    /* Lets a node be unlinked without searching for its predecessor. When the first node goes, the
       list's first pointer has to move as well. */
    cs_pkt_reg_node *prev;
    cs_pkt_reg_node *next;
};
/* The head of the callback list. It keeps no pointer to the last node, so reaching the end means
   following next from first. */
typedef struct olt_sc_rx_callback_list {
    cs_pkt_reg_node *first;
    /* Must change together with the links, or it no longer matches the number of nodes reached
       from first. Being 16 bits wide, it wraps to 0 after 65535. */
    uint16_t count;
} olt_sc_rx_callback_list;
/* A single list for the whole program, shared by every user of this header. Change it through the
   register and unregister calls so that links and count stay in step. */
extern olt_sc_rx_callback_list olt_sc_rx_callback_header;

/* Hands back a pointer to the node through the last argument, which gives the caller its prev and
   next links. As with unregistering, the cookie is no part of the search. */
int cs_pkt_reg_node_find(uint32_t reserved, uint8_t precedence, olt_pkt_rx_cb_t cb,
                         cs_pkt_reg_node **node);
void cs_pkt_reg_node_dump(void);
/* The middle argument is called key, not mask, and the get has no counterpart for it. */
int32_t olt_pkt_cfg_set(uint32_t device_id, uint32_t key, const uint8_t *cfg);
int32_t olt_pkt_cfg_get(uint32_t device_id, uint8_t *cfg);
/* The device id is uint16_t here but uint32_t in the requests, so it can be passed on to a request
   without loss. The three handlers share one signature yet have distinct addresses, so each counts
   as a different cb when looked up in the list. */
int cs_app_handler_packet_test1(uint16_t device_id, pkt_descriptor *desc, uint32_t cookie);
int cs_app_handler_packet_test2(uint16_t device_id, pkt_descriptor *desc, uint32_t cookie);
int cs_app_handler_packet_test3(uint16_t device_id, pkt_descriptor *desc, uint32_t cookie);

#ifdef __cplusplus
}
#endif

#endif
