/* PON link monitoring and PON port operations: the chip's PON counters, the transceivers'
 * optical data and identity, rogue-ONU detection and its `auto_measure` thread, the per-port
 * list synchronisation the OLT configuration dispatcher applies, switching a PON on and off,
 * isolation, encryption, MAC learning and the forwarding-table reads and flushes.
 *
 * Chips are addressed by chip index (dev) and PON id within the chip; results are
 * app_return_code values (2 a chip request failed, 4 bad argument, 12 chip not ready). */
#ifndef PON_DRIVER_EPON_DRV_LINK_H
#define PON_DRIVER_EPON_DRV_LINK_H

#include <stdint.h>

#include "driver/eponDrvDim.h"
#include "driver/epon_drv_db.h"

#ifdef __cplusplus
extern "C" {
#endif

/* OLT get 16: the chip's 38 PON counters in the order of its statistics response. Words 6-7 and
 * 23-24 are 64-bit counters (low word first); words 22 and 37 are computed by the driver. */
#define OLC4_PORT_STATS_WORDS 38
struct olc4_port_stats {
    uint32_t word[OLC4_PORT_STATS_WORDS];
};

/* Totals since start-up or the last clear, one per PON port id. */
extern struct olc4_port_stats gOlc4Stats[EPON_PORT_NUM];
/* Written by the `auto_measure` thread alone, one per PON port id. */
extern struct pon_sfp_info gSfpInfo[EPON_PORT_NUM];
extern struct pon_ddm_info ddmInfo[EPON_PORT_NUM];

/* Fills the adapter's OLT cases served here. */
void qel_epon_drv_link_cmd_init(void);

/* ---- link monitoring ---------------------------------------------------------------------- */
uint32_t qel_epon_drv_olc4_stats_init(uint32_t n);
uint32_t qel_epon_drv_port_olc4_stats_get(uint8_t dev, uint8_t pon, struct olc4_port_stats *out);
uint32_t qel_epon_drv_port_olc4_stats_clear(uint8_t dev, uint8_t pon);
/* Always 0; *status is byte 5 of the PON PHY record, 0 when it cannot be read. */
uint32_t qel_epon_drv_link_status_get(uint8_t dev, uint8_t pon, uint8_t *status);
/* The cached optical data when valid, else a fresh measurement stored into the cache. */
uint32_t qel_epon_drv_link_ddm_info_get(uint8_t dev, uint8_t pon, struct pon_ddm_info *info);
/* Always a fresh measurement; the cache is not touched. */
uint32_t qel_epon_drv_link_ddm_info_remote_get(uint8_t dev, uint8_t pon, struct pon_ddm_info *info);
/* One measurement (at least 500 ms): 0, 12 chip not ready, 2 (output untouched). */
uint32_t _qel_epon_drv_link_ddm_info_get(uint8_t dev, uint8_t pon, struct pon_ddm_info *info);
/* The conversion of one 56-byte optical status record (valid set to 1). */
void qel_epon_drv_ddm_convert(const uint8_t *status, struct pon_ddm_info *info);
/* A measurement on a given LLID without the wait: all five values in hundredths, the valid
 * flag left alone. */
uint32_t qel_epon_drv_llid_ddm_info_get(uint8_t dev, uint8_t pon, uint8_t llid,
                                        struct pon_ddm_info *info);
uint32_t qel_epon_drv_link_sfp_info_get(uint8_t dev, uint8_t pon, struct pon_sfp_info *info);
/* 1 when the chip is ready and the transceiver's ID page holds a byte other than 0xFF. */
uint32_t qel_epon_drv_link_is_sfp_exist(uint8_t dev, uint8_t pon);
uint32_t qel_epon_drv_link_trx_work_param_get(uint8_t dev, uint8_t pon, void *buf);
/* Dispatcher applies: port bits 6 and 5 (0 or 2), chip bit 1 (always 0). */
uint32_t qel_epon_drv_port_vlan_agg_sync(uint8_t dev, uint8_t pon, struct olt_port_cfg *copy);
uint32_t qel_epon_drv_port_acl_sync(uint8_t dev, uint8_t pon, struct olt_port_cfg *copy);
uint32_t qel_epon_dev_vlan_type_set(uint8_t dev, struct olt_dev_cfg *copy);
/* OLT get 153: buf holds u16 VLAN in, u16 type out. */
uint32_t qel_epon_dev_vlan_type_get(uint8_t dev, uint16_t *buf);
uint32_t qel_epon_drv_onu_lao_detect(uint8_t dev, uint8_t pon);
/* LLID a always, b with mask bit 0, c with mask bit 1. */
uint32_t qel_epon_drv_onu_lol_detect(uint8_t dev, uint8_t pon, uint16_t llid_a, uint16_t llid_b,
                                     uint16_t llid_c, uint8_t mask);
/* One rogue-ONU pass over the PON ports whose automatic-measurement switch is on. */
void qel_epon_drv_rogue_scan(void);
uint32_t qel_epon_drv_rogue_manual_detect(uint8_t port_id);
uint32_t qel_epon_drv_direct_hw_reset(void);
uint32_t qel_epon_drv_all_hw_reset(void);
void *gax_gpon_poncfg_auto_measure_routine(void *arg);

/* ---- PON port operations ------------------------------------------------------------------ */
uint32_t qel_epon_drv_link_enable_set(uint8_t dev, uint8_t pon, uint8_t shutdown, uint8_t report);
uint32_t qel_epon_drv_link_p2p_set(uint8_t dev, uint8_t pon, uint8_t isolate);
uint32_t qel_epon_drv_link_encrypt_set(uint8_t dev, uint8_t pon, uint8_t mode,
                                       uint32_t key_update_ms);
uint32_t qel_epon_drv_link_mac_table_set(uint8_t dev, uint8_t learning, uint32_t aging_time);
void qel_epon_drv_port_led_set(uint8_t port_id, uint8_t state);

/* MAC table query filter flags. */
#define MAC_FILTER_ONU  0x01
#define MAC_FILTER_VLAN 0x02
#define MAC_FILTER_MAC  0x04
#define MAC_FILTER_TYPE 0x08

#define MAC_TABLE_BATCH    50
#define FDB_ENTRY_LEN      24
#define MAC_TABLE_ALL_PONS 255

struct mac_table_filter {
    uint8_t flags;
    uint8_t onu_id;
    uint16_t vlan;
    uint8_t mac[6];
    uint8_t type;
};

/* One result entry (also OLT get 39's record). The age is in seconds; it is wider than a byte
 * because aging times above 255 s give ages that a byte cannot hold. */
struct mac_table_entry {
    uint8_t mac[6];
    uint16_t vlan;
    uint8_t type; /* 0 dynamic */
    uint16_t age;
    uint8_t onu_id; /* 255: the LLID has no ONU */
};

/* OLT get 38. The array is allocated here (malloc) and freed by the caller. */
struct mac_table_query {
    uint16_t count;
    struct mac_table_filter filter;
    struct mac_table_entry *entries;
};

/* OLT set 41. */
struct mac_flush_req {
    uint8_t mode; /* 0 all, 1 ports, 2 dynamic, 3 static, 4 VLANs */
    uint16_t first;
    uint16_t last;
};

uint32_t _qel_epon_drv_mac_table_traverse(uint8_t dev, uint8_t pon,
                                          const struct mac_table_filter *filter, uint16_t start,
                                          uint16_t *next, uint16_t *count, uint8_t *entries);
uint32_t qel_epon_drv_link_mac_table_get(uint8_t dev, uint8_t pon, struct mac_table_query *query);
uint32_t qel_epon_drv_link_mac_table_find(struct mac_table_entry *entry);
uint32_t qel_epon_drv_link_mac_table_flush(uint8_t dev, uint8_t pon);
uint32_t qel_epon_drv_slot_mac_table_flush(uint8_t slot, const struct mac_flush_req *req);

#ifdef __cplusplus
}
#endif

#endif
