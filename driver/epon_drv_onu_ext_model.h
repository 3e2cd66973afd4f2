/* ONU extended-model identification: a readable model name from the ONU's CTC base information,
 * taken from the built-in table of known type codes, then from the operator's type file
 * /mnt/onuType.txt (lines "CODE NAME", the code in hexadecimal), then built from the model
 * bytes or the reported port counts. */
#ifndef PON_DRIVER_EPON_DRV_ONU_EXT_MODEL_H
#define PON_DRIVER_EPON_DRV_ONU_EXT_MODEL_H

#include <stdint.h>

#include "driver/epon_drv_onu_db.h"

#ifdef __cplusplus
extern "C" {
#endif

#define ONU_EXT_MODEL_LEN 32
#define ONU_TYPE_FILE     "/mnt/onuType.txt"
#define ONU_TYPE_LINE_MAX 255

struct onu_ext_model_entry {
    uint32_t type;
    char name[ONU_EXT_MODEL_LEN]; /* at most 31 characters */
};
extern struct onu_ext_model_entry *p_g_ext_model;
extern uint32_t g_ext_model_count;

/* Creates the table's semaphore and loads the type file: 0, or -1. */
int qel_pon_drv_onu_ext_model_init(void);
/* 0 when the file does not exist or was loaded; -1 when it cannot be opened, is empty or the
 * table cannot be allocated. Lines that are too long, have other than two fields, a code that
 * is not a 32-bit hexadecimal number or a name with a control character are skipped. */
int qel_pon_drv_onu_ext_model_file_parse(void);
/* Writes the name (ONU_EXT_MODEL_LEN bytes, NUL-terminated): 0, or -1 for a missing pointer. */
int qel_pon_drv_onu_ext_model_identify(const struct ctc_onu_base_info *info, uint8_t *ext_model);
/* The built-in table's name for a type code, or NULL. */
const char *_onu_type_to_ext_model(uint32_t type);

#ifdef __cplusplus
}
#endif

#endif
