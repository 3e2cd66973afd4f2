/* Small routines of the daemon core: bit lists, identifier lists, text trimming, signals,
 * customer information and the inter-process adapter hooks. */
#ifndef PON_CORE_UTILITIES_H
#define PON_CORE_UTILITIES_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Bit lists: bit n lives in byte n / 8 under bitMask[n % 8] (bit 0 is the top bit of byte 0).
 * The caller bounds n. */
extern const uint8_t bitMask[8];
void bitListSet(uint8_t *list, uint32_t n);
void bitListClr(uint8_t *list, uint32_t n);
int bitListTst(const uint8_t *list, uint32_t n);
/* Sum of the first ceil(bits / 8) bytes: non-zero when any bit of those bytes is set. */
uint32_t bitListTstAll(const uint8_t *list, uint32_t bits);

#define GAX_ID_ARRAY_MAX 4096 /* capacities must stay below this */
#define GAX_ID_TEXT_MAX  127  /* longest identifier text the parser reads */

/* Parses a list such as "1,3,5-8" (commas or blanks between items) into a sorted array free of
 * duplicates within [min, max]. 0 with *count set; -1 for a bad argument or text; -2 when the
 * identifiers do not fit `capacity`. On failure the array and count are untouched. */
int gax_str_2_id_array(const char *text, uint32_t *ids, uint32_t capacity, uint32_t min,
                       uint32_t max, uint32_t *count);
/* Writes a sorted identifier array as range text ("1-3,5,7,8"), each number after `prefix`.
 * 0; -1 for a bad argument; -2 when format is not 0. Never writes past out_size. */
int gax_id_array_2_str(const uint32_t *ids, uint32_t count, int format, char *out,
                       uint32_t out_size, const char *prefix);

/* Text routines; a missing text is returned unchanged. The r* routines never remove the first
 * character. */
char *lstripNewLine(char *text);
char *ltrim(char *text);
char *rstripNewLine(char *text);
char *rtrim(char *text);
void saferFree(void **pp);
void safeFree(void *p);

/* Installs handler for sig with `flags` less SA_SIGINFO and an empty mask. 0, or -1. */
int install_signal_handler(int sig, int flags, void (*handler)(int));
/* Installs handler for SIGCONT (the saved configuration has been restored). */
int gax_cfg_restore_notifier(void (*handler)(int));

/* Customer information file (/tmp/gax_custom.config under the runtime root). */
#define GAX_CUSTOM_CODE_KEY 0x3000f
extern uint32_t gax_customer_code;
/* 0 with the value of `key` copied (terminated), -1 when the file or the key is missing. */
int gax_get_custom_info(uint32_t key, char *out, uint32_t out_size);
void gax_get_custom_code(void);
const char *gax_get_custom_logo(void);

/* Inter-process adapter hooks. */
extern uint8_t gIgmp_en;
int process_gpon_cmd_task(void);
void pon_igs_pkt_set(uint8_t value);

#ifdef __cplusplus
}
#endif

#endif
