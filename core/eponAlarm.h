/* Alarm and event catalogue: the codes, texts, severities and report numbers of every condition
 * the alarm processing reports, their correlations, and the report calls. Registration and
 * reports go through a table of hooks, empty in the daemon: a report sends no trap, writes no
 * record and changes no state. */
#ifndef PON_CORE_EPONALARM_H
#define PON_CORE_EPONALARM_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* alarm_code: bit 31 event, bits 23-16 object class, bits 15-0 number in the class. */
#define GAX_ALARM_PON_LOS            0x2000du
#define GAX_ALARM_PON_OPTICAL_FAULTY 0x20002u /* the LOS alarm of customer variant 1 */
#define GAX_ALARM_PON_LINK_DOWN      0x20004u
#define GAX_EVENT_PON_LINK_UP        0x80020001u
#define GAX_EVENT_PON_LINK_DOWN      0x80020002u
#define GAX_EVENT_PON_LOS_RAISE      0x80020005u
#define GAX_EVENT_PON_LOS_CLEAR      0x80020006u
#define GAX_ALARM_PON_LLID_EXCEEDED  0x20005u
#define GAX_ALARM_PON_LONG_EMIT      0x20006u
#define GAX_ALARM_ONU_CRITICAL_EVENT 0x30001u
#define GAX_ALARM_ONU_KEY_EXCHANGE   0x30002u
#define GAX_ALARM_ONU_OAM_TIMEOUT    0x30003u
#define GAX_ALARM_ONU_MAC_AUTH_FAIL  0x230004u
#define GAX_ALARM_ONU_TX_POWER_LOW   0x30005u
#define GAX_ALARM_ONU_TX_POWER_HIGH  0x30006u
#define GAX_ALARM_ONU_RX_POWER_LOW   0x30007u
#define GAX_ALARM_ONU_RX_POWER_HIGH  0x30008u
#define GAX_ALARM_ONU_POWER_DOWN     0x30009u
#define GAX_ALARM_ONU_DS_BER         0x3000au
#define GAX_ALARM_ONU_DS_FER         0x3000bu
#define GAX_ALARM_ONU_US_BER         0x3000cu
#define GAX_ALARM_ONU_US_FER         0x3000du
#define GAX_ALARM_ONU_STAT_UPPER     0x23000eu
#define GAX_ALARM_ONU_STAT_LOWER     0x23000fu
#define GAX_ALARM_ONU_TEMP_HIGH      0x30010u
#define GAX_ALARM_ONU_TEMP_LOW       0x30011u
#define GAX_ALARM_ONU_VCC_HIGH       0x30012u
#define GAX_ALARM_ONU_VCC_LOW        0x30013u
#define GAX_ALARM_ONU_OPTICAL_DOWN   0x30014u
#define GAX_ALARM_ETH_LINK_DOWN      0x40001u
#define GAX_ALARM_ETH_LOOPBACK       0x40002u
#define GAX_ALARM_ETH_AUTONEG_FAIL   0x40003u
#define GAX_ALARM_ETH_STAT_UPPER     0x240004u
#define GAX_ALARM_ETH_STAT_LOWER     0x240005u
#define GAX_EVENT_ONU_DEVICE_RESET   0x80030003u
#define GAX_EVENT_ONU_ONLINE         0x80030001u
#define GAX_EVENT_ONU_OFFLINE        0x80030002u

/* The object of a report. */
struct alarm_source {
    uint8_t zero0;
    uint8_t slot;
    uint8_t pon; /* 1-8 */
    uint8_t onu; /* 1-64; 0 for a PON port; 255 when no ONU is named */
    uint8_t zero4;
    uint8_t eth_port; /* 1-based; 0 for other objects */
    uint8_t zero6;
    uint8_t level; /* bits 7-5 object level, bits 4-0 object type */
};

#define ALARM_SOURCE_PON_PORT ((3u << 5) | 4u)
#define ALARM_SOURCE_ONU      ((4u << 5) | 6u)
#define ALARM_SOURCE_ETH_PORT ((6u << 5) | 7u)

/* Registration and report hooks. A null hook does nothing (and a registration then gives 0). */
struct gax_alarm_hooks {
    int (*alarm_registration_create)(uint32_t code, const char *raise_text, const char *clear_text,
                                     uint32_t severity, uint32_t report_number);
    int (*event_registration_create)(uint32_t code, const char *text, uint32_t severity,
                                     uint32_t report_number);
    int (*event_register_correlation_recover)(uint32_t event_code, uint32_t alarm_code);
    int (*alarm_register_correlation_recover)(uint32_t alarm_code, uint32_t cleared_code);
    int (*alarm_register_subordination_clear)(uint32_t alarm_code);
    void (*alarm)(uint32_t code, uint32_t raise, const struct alarm_source *src);
    void (*alarm_additionText)(uint32_t code, uint32_t raise, const struct alarm_source *src,
                               const uint8_t *text, uint32_t len);
    void (*event)(uint32_t code, const struct alarm_source *src);
    void (*event_additionText)(uint32_t code, const struct alarm_source *src, const uint8_t *text,
                               uint32_t len);
};

/* All null in the daemon. Set before any report can arrive. */
extern struct gax_alarm_hooks gax_alarm_hook_table;

/* Registers the whole catalogue once, in its fixed order, for gax_customer_code. */
void qel_epon_alarm_init(void);

int gax_alarm_registration_create(uint32_t code, const char *raise_text, const char *clear_text,
                                  uint32_t severity, uint32_t report_number);
int gax_event_registration_create(uint32_t code, const char *text, uint32_t severity,
                                  uint32_t report_number);
int gax_event_register_correlation_recover(uint32_t event_code, uint32_t alarm_code);
int gax_alarm_register_correlation_recover(uint32_t alarm_code, uint32_t cleared_code);
int gax_alarm_register_subordination_clear(uint32_t alarm_code);

/* Reports; raise is 1 to raise, 0 to clear. */
void gax_alarm(uint32_t code, uint32_t raise, const struct alarm_source *src);
void gax_alarm_additionText(uint32_t code, uint32_t raise, const struct alarm_source *src,
                            const uint8_t *text, uint32_t len);
void gax_event(uint32_t code, const struct alarm_source *src);
void gax_event_additionText(uint32_t code, const struct alarm_source *src, const uint8_t *text,
                            uint32_t len);

/* The dormant alarm/event list: nothing adds to it. */
struct alarm_event_entry {
    uint32_t id;
    uint32_t unused[6];
    struct alarm_event_entry *next;
};
extern struct alarm_event_entry *alarm_event_head;
int alarm_event_reg(struct alarm_event_entry *entry);
struct alarm_event_entry *alarm_event_get_by_id(uint32_t id);

#ifdef __cplusplus
static_assert(sizeof(alarm_source) == 8, "alarm_source");
#endif

#ifdef __cplusplus
}
#endif

#endif
