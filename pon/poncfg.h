/* PON port configuration facade. Results are app_return_code values (0 success). */
#ifndef PON_PON_PONCFG_H
#define PON_PON_PONCFG_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Reads the PON port's dying-gasp alarm switch (1 on, 0 off) into *on. */
uint32_t qel_epon_poncfg_port_alarm_dg_get(uint32_t port_id, uint8_t *on);

#ifdef __cplusplus
}
#endif

#endif
