/* The ONU life cycle: the chip's ONU events, the discovery job that authenticates an ONU and
 * takes it online, the loss of its OAM link, deregistration and traffic switching of an LLID,
 * and the configuration state steps that follow an ONU's authorisation and registration.
 *
 * Event handlers run on the chip link's receive thread and never wait for a chip or an ONU;
 * everything that does is queued on phy_key_thread_pool under the LLID's phy unit. Results are
 * app_return_code values. */
#ifndef PON_DRIVER_EPON_DRV_ONU_H
#define PON_DRIVER_EPON_DRV_ONU_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define MPCP_DEREG_FLAG      2     /* deregister */
#define MPCP_DEREG_FLAG_NACK 4     /* refuse the registration */
#define ONU_CFG_AUTH_KEY     65535 /* worker key of every authorisation step */

/* ---- chip events (chip index and the converted payload) ---- */
void qel_epon_drv_llid_oam_event_handle(uint16_t dev, void *payload);
void qel_epon_drv_llid_reg_event_handle(uint16_t dev, void *payload);
void qel_epon_drv_llid_oam_alert_event_handle(uint16_t dev, void *payload);
void qel_epon_drv_llid_lao_event_handle(uint16_t dev, void *payload);
void qel_epon_drv_llid_lol_event_handle(uint16_t dev, void *payload);
void qel_epon_drv_fiber_cut_event_handle(uint16_t dev, uint16_t pon, uint8_t flag);
/* Puts the handlers above into the chip link's table beside the chip status handler. */
void qel_epon_drv_onu_event_hooks_fill(struct sdk_drv_hooks *hooks);

/* A chip went down (reset, link lost): every LLID record of it still in use is marked lost and
 * its queued LLID jobs are cancelled, and the chip's session count moves on. */
void qel_epon_drv_llid_chip_down(uint8_t dev);
/* The chip's session count: a job that saw another one began before the chip went down. */
uint32_t qel_epon_drv_llid_chip_session(uint8_t dev);

/* ---- LLID jobs (key = phy unit) ---- */
int qel_epon_drv_llid_disc_handle(uint32_t phy_unit, void *arg);
int qel_epon_drv_llid_init_handle(uint32_t phy_unit, void *arg);
int qel_epon_drv_llid_lost_handle(uint32_t phy_unit, void *arg);
int qel_epon_drv_llid_desilence_handle(uint32_t phy_unit, void *arg);
int qel_epon_drv_llid_rogue_handle(uint32_t phy_unit, void *arg);

/* ---- discovery steps (chip, PON, LLID first; 0 on success) ---- */
uint32_t qel_epon_drv_llid_ctc_ver_nego(uint8_t dev, uint8_t pon, uint8_t llid, uint8_t *ver);
uint32_t qel_epon_drv_llid_ctc_ver20_nego(uint8_t dev, uint8_t pon, uint8_t llid, uint8_t *ver);
uint32_t qel_epon_drv_llid_ctc_ver_ack(uint8_t dev, uint8_t pon, uint8_t llid, uint8_t ver);
uint32_t qel_epon_drv_llid_base_info_get(uint8_t dev, uint8_t pon, uint8_t llid, uint8_t ver);
uint32_t qel_epon_drv_llid_loid_info_get(uint8_t dev, uint8_t pon, uint8_t llid);
/* 0, -1 too low (black-listed), 1 when the diagnostics could not be read under a limit. */
int32_t qel_epon_drv_llid_ddm_info(uint8_t dev, uint8_t pon, uint8_t llid, uint8_t *optical);
uint32_t qel_epon_drv_llid_auth_check(uint8_t dev, uint8_t pon, uint8_t llid, uint8_t *onu_id);
uint32_t qel_epon_drv_llid_auth_process_handle(uint8_t port_id, const uint8_t *mac,
                                               const struct onu_loid_info *loid, uint16_t *onu_unit,
                                               uint8_t *key_type);
uint32_t qel_epon_drv_llid_autoauth_process_handle(uint8_t port_id, uint8_t llid,
                                                   const uint8_t *mac,
                                                   const struct onu_loid_info *loid,
                                                   const uint8_t *vendor_id, const uint8_t *model,
                                                   const char *sw_version, const char *hw_version,
                                                   uint16_t *onu_unit);

/* ---- LLID operations: 0; 2 after the last failed try; 4 for an id out of range ---- */
uint32_t qel_epon_drv_llid_traffic_enable(uint8_t dev, uint8_t pon, uint8_t llid);
uint32_t qel_epon_drv_llid_traffic_disable(uint8_t dev, uint8_t pon, uint8_t llid);
uint32_t qel_epon_drv_llid_do_dereg(uint8_t dev, uint8_t pon, uint8_t llid, const char *origin,
                                    uint32_t line);
uint32_t qel_epon_drv_llid_do_dereg_nack(uint8_t dev, uint8_t pon, uint8_t llid, const char *origin,
                                         uint32_t line);
uint32_t qel_epon_drv_llid_do_dereg_by_mac(uint8_t dev, uint8_t pon, const uint8_t *mac,
                                           const char *origin, uint32_t line);
void qel_epon_drv_llid_record_flush(uint8_t dev, uint8_t pon, uint8_t llid);

/* ---- configuration state steps and the hooks that queue them (port id, ONU id, LLID) ---- */
uint32_t _qel_pon_onucfg_onu_auth_hook(uint8_t port_id, uint8_t onu_id, uint8_t llid);
uint32_t _qel_pon_onucfg_onu_register_hook(uint8_t port_id, uint8_t onu_id, uint8_t llid);
uint32_t _qel_pon_onucfg_onu_deregister_hook(uint8_t port_id, uint8_t onu_id, uint8_t llid);
int _qel_pon_onucfg_worker_cb_auth(uint32_t key, void *onu_unit);
int _qel_pon_onucfg_worker_cb_register(uint32_t key, void *onu_unit);
int _qel_pon_onucfg_worker_cb_dereg(uint32_t key, void *onu_unit);
extern const char *const p_onu_state_name[6];

/* One fibre-cut flag per port id: set by the cut, cleared by the next discovery on the port. */
extern uint8_t fiber_cut[8];

/* Clock of the retry pauses (microseconds); tests put one of their own here. */
extern void (*onu_life_usleep)(uint32_t us);

#ifdef __cplusplus
}
#endif

#endif
