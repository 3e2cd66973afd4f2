/* PLACEHOLDER: the ONU configuration record's restore, which the store runs after moving an
 * online ONU's profiles; not written yet. The definition is weak so the real one replaces it;
 * the declaration moves to the record's header when it lands. */
#ifndef PON_DRIVER_ONURECORDPLACEHOLDER_H
#define PON_DRIVER_ONURECORDPLACEHOLDER_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Marks every configured and profile-sourced item of the ONU pending again. */
void qel_epon_drv_onu_db_onu_cfg_restore(uint8_t port_id, uint8_t onu_id);

#ifdef __cplusplus
}
#endif

#endif
