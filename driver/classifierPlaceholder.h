/* PLACEHOLDER: the calls the PON port operations make into the PON port administration's
 * classification record builder, not written yet. Each definition is weak so the real one
 * replaces it; the declarations move to that piece's header when it lands. */
#ifndef PON_DRIVER_DRVCPLACEHOLDER_H
#define PON_DRIVER_DRVCPLACEHOLDER_H

#include <stdint.h>

#include "driver/epon_drv_db.h"
#include "sdk/api/ess.h"

#ifdef __cplusplus
extern "C" {
#endif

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
