/* PLACEHOLDER: the calls the PON link monitoring and port operations make into pieces not
 * written yet: the ONU authorisation table's online-ONU and LLID lookups and the PON port
 * administration's classification record builder. Each definition is weak so the real one
 * replaces it; the declarations move to those pieces' headers when they land. */
#ifndef PON_DRIVER_DRVCPLACEHOLDER_H
#define PON_DRIVER_DRVCPLACEHOLDER_H

#include <stdint.h>

#include "driver/epon_drv_db.h"
#include "sdk/api/ess.h"

#ifdef __cplusplus
extern "C" {
#endif

/* The identity block of an authorisation entry; it begins with the u8 LLID. Callers pass a
 * buffer of ONU_AUTH_IDENTITY_BUF bytes, which holds it whole. */
struct onu_auth_ident;
#define ONU_AUTH_IDENTITY_BUF 512

/* The first live online entry at or after *onu_id (cursor left on it): 0 with its identity
 * block, 19 when there is none. */
uint32_t qel_pon_drv_onu_db_onu_auth_info_tbl_get_first_online(uint8_t port_id, uint8_t *onu_id,
                                                               struct onu_auth_ident *ident);
/* The ONU of the port that holds the LLID: 0 and its id, else 19. */
uint32_t qel_pon_drv_onu_db_onu_auth_info_tbl_get_onu_id_by_llid(uint8_t port_id, uint8_t llid,
                                                                 uint8_t *onu_id);

/* Fills a classification record from an ACL binding and the ACL entry it names: 0, or 95 for
 * an ACL id outside 8000-8199. */
uint32_t qel_epon_ess_cls_cfg_build(const struct acl_binding *binding, ess_cls_cfg *cfg);
/* Programs the record (rule kind 1 port ACL, 2 ONU ACL, 3 VLAN access) and writes its flow
 * index back: 0 on success. */
uint32_t qel_epon_ess_cls_add(uint32_t device, ess_cls_cfg *cfg, uint32_t kind);

#ifdef __cplusplus
}
#endif

#endif
