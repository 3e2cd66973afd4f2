/* Start-up and process control: the start-up sequence from the library's start to the event
 * loop, the ordered module initialisation, the CLI installation, the OLT chip reset and the work
 * that runs when the platform reports the saved configuration restored (SIGCONT). */
#ifndef PON_CORE_PONSTART_H
#define PON_CORE_PONSTART_H

#include <stdint.h>

#include "platform/lyr/lyr.h"

#ifdef __cplusplus
extern "C" {
#endif

#define PON_PROTOCOL         30
#define PON_DEFAULT_VTY_PORT 2628
#define PON_PID_FILE         "/var/run/pon.pid"
#define PON_HSL_DEBUG_DEV    "/dev/hsl_debug"
#define PON_WEB_SOCKET       "/tmp/pon_web"

/* The record the switch driver's device takes (native byte order). */
#define HSL_DEBUG_CMD_RESET 1
struct hsl_debug_cmd {
    uint32_t command;
    char text[256];
    uint32_t reserved;
};
#ifdef __cplusplus
static_assert(sizeof(hsl_debug_cmd) == 264, "hsl_debug_cmd");
#endif

/* The OAM flavour selector: 0 until start-up sets 2 (the NSCRTV variants). */
extern int pon_customer_mode;
int qel_epon_customer_mode(void);
/* 1 once the wait for the first chip has ended. Nothing reads it. */
extern volatile uint8_t g_ulapplication_init_complete;
/* 1 once the configuration-restored work has restored every PON port. */
extern volatile uint8_t g_ulapp_config_restore_complete;

/* Wakes the start-up's wait for the first chip; called once epon_init_done is set. */
void pon_first_chip_up(void);
/* Waits up to ms, or less once the first chip is up. */
void pon_first_chip_wait_ms(uint64_t ms);

/* Runs start-up to the event loop; returns when the loop ends (-1 when the library cannot
 * start). A step that fails ends the process with a non-zero status. */
int pon_start(int daemon_mode, const char *config_file, int vty_port, const char *progname);
/* The kernel's "debug=%d" (first line of /proc/cmdline), 0 when absent. */
int pon_kernel_debug_level(void);
/* The modules in their fixed order: 0, or 1 at the first failing step (after its text). */
int qel_epon_dev_init(void);
/* The CLI command groups in their fixed order. */
void qel_epon_cmd_init(struct lyr_ctx *lc);
/* Asks the switch driver to reset the OLT chips: 0, or 1 when the device cannot be opened or
 * written. */
int reset_olc4(void);
/* Enables the chips and restores every PON port, each chip's work on its own key, and logs
 * what was done once it is done. Never in signal context. */
void qel_epon_restore_finish(void);
/* Starts the thread that runs qel_epon_restore_finish once per SIGCONT, in arrival order, and
 * installs the SIGCONT notification. 0, or -1. */
int pon_restore_notifier_start(void);

/* Kept for the callers the platform may have; nothing in the daemon calls them. */
int host_config_start2(uint16_t *vty_port);
void qel_pon_hardware_reset(void);
void pon_stop(void);
void fmc_pkt_module_init(void);
int igs_snooping_uninit(void);
int epon_igmp_snooping_init(void);

#ifdef __cplusplus
}
#endif

#endif
