/* PLACEHOLDER: the LLID setting operation the multicast VLAN setters of an online ONU call; the
 * LLID setting operations are not written yet. The definition is weak so the real one replaces
 * it; the declaration moves to their header when they land. */
#ifndef PON_DRIVER_LLIDSETTINGPLACEHOLDER_H
#define PON_DRIVER_LLIDSETTINGPLACEHOLDER_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Sends the UNI port's multicast VLANs to the ONU (op 1 add, 0 delete, 2 clear; list of four,
 * 0 = empty): 0, or the failure. */
uint32_t qel_epon_drv_llid_port_set_mvlan(uint8_t dev, uint8_t pon, uint8_t llid, uint8_t uni,
                                          uint8_t op, const uint16_t *list);

#ifdef __cplusplus
}
#endif

#endif
