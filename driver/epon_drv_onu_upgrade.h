/* ONU software upgrade: the load record of OLT set 90 / OLT get 91, the download jobs on the
 * LLID worker pool (worker type 1), the end-of-download retries, activation and the commits
 * (ONU set 102 by hand, or by the configuration push). */
#ifndef PON_DRIVER_EPON_DRV_ONU_UPGRADE_H
#define PON_DRIVER_EPON_DRV_ONU_UPGRADE_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define ONU_LOAD_FILE_LEN  128
#define ONU_LOAD_BLOCK_MAX 1400
#define ONU_LOAD_SIZE_MIN  1024u
#define ONU_LOAD_SIZE_MAX  20971520u

/* Per-ONU load states (index port id x 64 + ONU id). */
#define ONU_LOAD_NONE        0
#define ONU_LOAD_WAITING     1
#define ONU_LOAD_LOADING     2
#define ONU_LOAD_SUCCESS     3
#define ONU_LOAD_FAILED      4
#define ONU_LOAD_WAIT_COMMIT 5

#define ONU_ALARM_UPGRADE_FAILED  0x06040013u
#define ONU_ALARM_UPGRADE_SUCCESS 0x06040014u
#define ONU_ALARM_COMMIT_FAILED   0x06040015u

/* The ONU software load: the request of OLT set 90 and the answer of OLT get 91. */
struct onu_load_job {
    uint8_t operation;   /* 0 select, 1 start, 2 stop */
    uint8_t commit_mode; /* 1 manual, else automatic */
    uint8_t in_progress;
    char file[ONU_LOAD_FILE_LEN];
    uint8_t selection[64]; /* port p, ONU n: bit 7 - n % 8 of byte p x 8 + n / 8 */
    uint8_t state[512];
    uint8_t progress[512];
};

/* The image in memory; size 0 = none (and the signal for running jobs to stop). */
struct onu_load_image {
    uint8_t *data;
    uint32_t size;
};

uint32_t qel_epon_drv_onu_upgrade_init(void);
uint32_t qel_epon_drv_onu_upgrade_handle(struct onu_load_job *req);
/* A copy of the load's record; 0. */
uint32_t qel_epon_drv_onu_upgrade_status(struct onu_load_job *out);
uint32_t qel_epon_drv_onu_upgrade_commit(uint32_t port_id, uint32_t onu_id);
/* The configuration push calls this before it pushes an ONU's configuration. */
void qel_epon_drv_onu_upgrade_commit_auto(uint32_t port_id, uint32_t onu_id);
/* 0 when the ONU with the MAC on the phy unit's port waits for the commit of a new image (its
 * queued work is kept across the restart), else 1. */
uint32_t qel_epon_drv_onu_upgrade_wait_commit_check(uint32_t phy_unit, const uint8_t *mac);

/* Internal steps, visible to the tests. */
uint32_t qel_epon_drv_onu_upgrade_start(void);
uint32_t qel_epon_drv_onu_upgrade_stop(void);
void qel_epon_drv_onu_upgrade_finish(void);
uint32_t qel_epon_drv_onu_image_open(struct onu_load_image *image);
void qel_epon_drv_onu_upgrade_check_end(void);
int qel_epon_drv_onu_upgrade(uint32_t phy_unit, void *arg);

/* The software-download requests (extended opcode 0x06). 0; -1 without CTC OAM or a free
 * transmit entry; 0xFF no answer, 0xFC LLID lost; 1 wrong or error answer; 4 the ONU is still
 * writing; 6 the image is unfit; -2 a block longer than 1400 bytes. */
#define ONU_UPGRADE_WRONG_ANSWER   1
#define ONU_UPGRADE_STILL_WRITING  4
#define ONU_UPGRADE_IMAGE_UNFIT    6
#define ONU_UPGRADE_BLOCK_TOO_LONG (-2)
int32_t ctc_epon_onu_upgrade_start_request(uint32_t dev, uint32_t pon, uint32_t llid,
                                           const char *file);
int32_t ctc_epon_onu_upgrade_send_data(uint32_t dev, uint32_t pon, uint32_t llid, uint16_t block,
                                       const uint8_t *data, uint16_t len);
int32_t ctc_epon_onu_upgrade_end_request(uint32_t dev, uint32_t pon, uint32_t llid, uint32_t size);
int32_t ctc_epon_onu_upgrade_img_active(uint32_t dev, uint32_t pon, uint32_t llid);
int32_t ctc_epon_onu_upgrade_img_commit(uint32_t dev, uint32_t pon, uint32_t llid);

#ifdef __cplusplus
}
#endif

#endif
