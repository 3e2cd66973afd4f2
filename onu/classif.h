/* The ONU classification table, as the service profiles use it. Ids 9000-9499. */
#ifndef PON_ONU_CLASSIF_H
#define PON_ONU_CLASSIF_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* 1 when the classification exists, else 0. */
int qel_epon_classif_entry_check_exist(uint16_t id);
/* One use more: 0, 102 bad id, 109 absent, 110 no valid rule with a valid match. */
uint32_t qel_epon_classif_counter_plus(uint16_t id);
/* One use less: 0, 102, 109. */
uint32_t qel_epon_classif_counter_minus(uint16_t id);

#ifdef __cplusplus
}
#endif

#endif
