/* PLACEHOLDER: the VoIP, CATV receiver, port classification and customer variant 1 builders the
 * LLID setting operations call; they are not written yet. Each definition is weak so the real
 * one replaces it; the declarations move to olt_oam.h when they land. Until then each answers 1
 * (not sent), so the push keeps the item failed instead of reporting it done. */
#ifndef PON_OAM_OAMVARPLACEHOLDER_H
#define PON_OAM_OAMVARPLACEHOLDER_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

struct voip_sip_user_cfg;
struct voip_rtp_tid_cfg;
struct voip_h248_cfg;
struct voip_sip_cfg;
struct voip_global_cfg;
struct voip_fax_modem_cfg;
struct classif_entry;

int32_t qel_epon_onu_voip_pots_h248_user_tid_set(uint32_t dev, uint32_t pon, uint32_t llid,
                                                 uint32_t pots, const char *name);
int32_t qel_epon_onu_voip_pots_sip_user_para(uint32_t dev, uint32_t pon, uint32_t llid,
                                             uint32_t pots, const struct voip_sip_user_cfg *user);
int32_t qel_epon_onu_voip_pots_admin(uint32_t dev, uint32_t pon, uint32_t llid, uint32_t pots,
                                     uint8_t state);
int32_t qel_epon_onu_voip_h248_rip_tid_config(uint32_t dev, uint32_t pon, uint32_t llid,
                                              const struct voip_rtp_tid_cfg *cfg);
int32_t qel_epon_onu_voip_h248_para_config(uint32_t dev, uint32_t pon, uint32_t llid,
                                           const struct voip_h248_cfg *cfg);
int32_t qel_epon_onu_voip_sip_para_config(uint32_t dev, uint32_t pon, uint32_t llid,
                                          const struct voip_sip_cfg *cfg);
int32_t qel_epon_onu_voip_sip_digit_map(uint32_t dev, uint32_t pon, uint32_t llid,
                                        const uint8_t *record);
int32_t qel_epon_onu_voip_global_para(uint32_t dev, uint32_t pon, uint32_t llid,
                                      const struct voip_global_cfg *cfg);
int32_t qel_epon_onu_voip_fax_modem(uint32_t dev, uint32_t pon, uint32_t llid,
                                    const struct voip_fax_modem_cfg *cfg);
int32_t qel_epon_onu_nscrtv_catv_admin(uint32_t dev, uint32_t pon, uint32_t llid, uint32_t state);
/* action 1 add, 2 clear (the entry is not read). port: 0-based. */
int32_t qel_epon_onu_port_classif_set(uint32_t dev, uint32_t pon, uint32_t llid, uint32_t port,
                                      uint8_t action, const struct classif_entry *entry);
int32_t ctc_epon_onu_port_kadrel_speed_duplex_set(uint32_t dev, uint32_t pon, uint32_t llid,
                                                  uint32_t port, uint8_t speed, uint8_t duplex);

#ifdef __cplusplus
}
#endif

#endif
