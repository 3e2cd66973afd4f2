/* OLT chip bring-up: the chip image with the board configuration appended, the start of the
 * chip SDK runtime, the chip link and the OAM stack, the reactions to a chip's status reports
 * and the fixed configuration written into a chip on every Link-Up. */
#ifndef PON_DRIVER_EPON_DRV_OLC4_H
#define PON_DRIVER_EPON_DRV_OLC4_H

#include <stdint.h>

#include "core/pon_thread_pool.h"

#ifdef __cplusplus
extern "C" {
#endif

#define OLC4_IMAGE_FILE  "/mnt/app/olc4_img_4.2.7.58.mif"
#define OLC4_SCFG_FILE   "/mnt/app/cfg_ge64_320M"
#define OLC4_SCFG_TLV_ID 0x80000
#define OLC4_MIF_HDR_LEN 28
#define OLC4_MIF_TLV_LEN 24

/* Chip status reports of the chip link. */
#define OLT_STATUS_LINK_DOWN 0
#define OLT_STATUS_LINK_UP   1
#define OLT_STATUS_DOWNLOAD  2

/* The prepared image, kept for the life of the process; length 0 means no image. */
struct epon_image {
    uint8_t *image;
    uint32_t length;
};
extern struct epon_image epon_image_g;

/* 1 once a chip has finished its Link-Up configuration; never cleared. */
extern volatile uint8_t epon_init_done;

/* One worker per chip, key = chip index, worker type 0 at most 2 at once. */
extern thread_pool dev_key_thread_pool;

/* The one-time start: image, per-chip pool, SDK runtime and link, OAM stack. Always 0. */
uint32_t qel_epon_drv_olc4_init(void);
/* Fills epon_image_g from the image and board configuration files. */
void qel_epon_drv_olt_image_load(void);
/* A chip's status report (OLT_STATUS_*), from the chip link's event thread. */
void qel_epon_drv_olt_status_change_proc(uint32_t dev, uint32_t status);
/* The box is about to reset its chips: the first chip counts as up again only once one is
 * configured after that (epon_init_done is cleared). */
void qel_epon_drv_olc4_reset_begun(void);
/* The Link-Up configuration of one chip; a work item of dev_key_thread_pool. */
int qel_epon_drv_olc4_cfg_init(uint32_t dev, void *arg);
/* What the configuration-restored work does for one chip: enables it, marks its PON ports ready
 * and restores them; a work item of dev_key_thread_pool on the chip's key. The enable's result
 * (0 when the chip enabled its system). */
int qel_epon_drv_olc4_restore_job(uint32_t dev, void *arg);
/* Hands the prepared image to a chip that asked for it. */
void qel_epon_drv_olt_image_download(uint32_t dev);
void qel_epon_drv_olt_notify_slot_abnormal(uint8_t slot);
/* Enables a chip's system, with three more tries while it does not answer. Always 0. */
uint32_t epon_drv_sys_enable(uint8_t dev);

#ifdef __cplusplus
}
#endif

#endif
