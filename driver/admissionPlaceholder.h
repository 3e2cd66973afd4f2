/* PLACEHOLDER: the call the OLT configuration database makes into ONU admission, not written
 * yet. The definition is weak so the real one replaces it; the declaration moves to admission's
 * header when it lands. */
#ifndef PON_DRIVER_DRVBPLACEHOLDER_H
#define PON_DRIVER_DRVBPLACEHOLDER_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Deletes the first entry at or after *onu_id whose key type equals (match 1) or differs from
 * (match 0) key_type, leaving *onu_id on it: 0, or 19 when there is none. */
uint32_t qel_epon_drv_onu_auth_del_first_by_auth_mode(uint8_t port_id, uint8_t match,
                                                      uint8_t key_type, uint8_t *onu_id);

#ifdef __cplusplus
}
#endif

#endif
