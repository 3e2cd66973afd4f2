/* The driver's dimensions and identifiers: slots, chips (dev), PON ports within a chip (PON id),
 * system-wide PON port ids, ONU ids, LLID indexes, ONU units and phy units; the conversions
 * between them, the debug filter of the "[DRV ] " lines, the intrusive queue of the driver's
 * tables and the bucket hash of an ONU authentication key.
 *
 * Numbers are 0-based inside the driver and 1-based where operators see them. */
#ifndef PON_DRIVER_EPONDRVDIM_H
#define PON_DRIVER_EPONDRVDIM_H

#include <stdint.h>

#include "driver/eponDrv.h"

#ifdef __cplusplus
extern "C" {
#endif

/* The system's dimensions as the adapter's start-up sets them. */
#define EPON_SLOT_NUM      1
#define EPON_DEV_NUM       2
#define EPON_PORT_NUM      8
#define EPON_DEV_PON_NUM   4
#define EPON_PON_LLID_NUM  64
#define EPON_PORT_ONU_NUM  64
#define EPON_SYS_LLID_NUM  (EPON_DEV_NUM * EPON_DEV_PON_NUM * EPON_PON_LLID_NUM)
#define EPON_SYS_PORT_ID   255 /* port id of a system-wide OLT setting or query */
#define EPON_PORT_ALL_ONU  255 /* ONU id of an event of a whole PON port */
#define EPON_LLID_NONE     255 /* no LLID in an authorisation entry */
#define ONU_AUTH_KEY_LEN   24
#define ONU_AUTH_HASH_MASK 255 /* the authorisation table's 256 buckets */

/* The divisors of the conversions. Each group belongs to the table that sets it at start-up: the
 * OLT configuration database, the LLID table and the ONU authorisation table. The record starts
 * with the system's dimensions so that a conversion made before start-up never divides by 0. */
struct drv_dim {
    /* OLT configuration database */
    uint8_t slot_num;
    uint8_t dev_num;
    uint8_t port_num;
    uint8_t slot_dev_num;  /* chips per slot */
    uint8_t slot_port_num; /* PON ports per slot */
    uint8_t dev_pon_num;   /* PON ports per chip */
    uint8_t visual_slot_offset;
    /* LLID table */
    uint8_t llid_dev_num;
    uint8_t llid_dev_pon_num;
    uint8_t pon_llid_num;
    /* ONU authorisation table */
    uint8_t auth_port_num;
    uint8_t port_onu_num;
};
extern struct drv_dim g_drv_dim;

/* Called once by each table's initialisation, before any other driver thread runs. Zero counts
 * are refused (4) and leave the record as it was; 0 otherwise. */
uint32_t qel_epon_drv_dim_olt_set(uint8_t slots, uint8_t devs, uint8_t ports, uint8_t offset);
uint32_t qel_epon_drv_dim_llid_set(uint8_t devs, uint8_t dev_pons, uint8_t pon_llids);
uint32_t qel_epon_drv_dim_auth_set(uint8_t ports, uint8_t port_onus);

/* Dimension getters. */
uint8_t qel_epon_drv_db_sys_max_slot_num_get(void);
uint8_t qel_epon_drv_db_sys_max_dev_num_get(void);
uint8_t qel_epon_drv_db_sys_max_port_num_get(void);
uint8_t qel_epon_drv_db_slot_max_dev_num_get(void);
uint8_t qel_epon_drv_db_dev_max_pon_num_get(void);
uint8_t qel_epon_drv_db_visual_slot_id_offset(void);
uint8_t qel_pon_drv_onu_db_pon_max_llid_num(void);
uint16_t qel_pon_drv_onu_db_sys_max_llid_num(void);

/* Single system settings of the OLT configuration database, read without its semaphore; they are
 * defined with the database, whose fields they read. 0, or 4 for a null pointer. */
uint32_t qel_epon_drv_db_sys_laser_control_get(uint8_t *value);
uint32_t qel_epon_drv_db_sys_conflict_check_get(uint8_t *value);
uint32_t qel_epon_drv_db_sys_aging_timer_get(uint16_t *value);
uint8_t qel_epon_drv_db_sys_spec_pkt_capture_cfg_get(void);
/* Slot operation: accepted and ignored. Always 0. */
uint32_t qel_epon_drv_db_slot_operate_set(uint8_t slot, uint8_t operation);

/* Conversions: pure functions of their arguments and the dimensions; none checks its range. */
static inline uint8_t SLOT_DEV_TO_DEV_ID(uint32_t slot, uint32_t dev) {
    return (uint8_t)(dev + g_drv_dim.slot_dev_num * slot);
}
static inline uint8_t DEV_ID_TO_SLOT_ID(uint32_t dev) {
    return (uint8_t)(dev / g_drv_dim.slot_dev_num);
}
static inline uint8_t PON_ID_TO_SLOT_PORT(uint32_t dev, uint32_t pon) {
    return (uint8_t)(pon + g_drv_dim.dev_pon_num * (dev % g_drv_dim.slot_dev_num));
}
static inline uint8_t PON_ID_TO_PORT_ID(uint32_t dev, uint32_t pon) {
    return (uint8_t)(pon + g_drv_dim.dev_pon_num * dev);
}
static inline uint8_t PORT_ID_TO_SLOT_PORT(uint32_t port_id) {
    return (uint8_t)(port_id % g_drv_dim.slot_port_num);
}
static inline uint8_t PORT_ID_TO_PON_ID(uint32_t port_id) {
    return (uint8_t)(port_id % g_drv_dim.dev_pon_num);
}
static inline uint8_t PORT_ID_TO_DEV_ID(uint32_t port_id) {
    return (uint8_t)(port_id / g_drv_dim.dev_pon_num);
}
static inline uint8_t PORT_ID_TO_SLOT_ID(uint32_t port_id) {
    return (uint8_t)(port_id / g_drv_dim.slot_port_num);
}
static inline uint16_t ONU_ID_2_ONU_UNIT(uint32_t port_id, uint32_t onu_id) {
    return (uint16_t)(onu_id + port_id * g_drv_dim.port_onu_num);
}
static inline uint8_t ONU_UNIT_2_ONU_ID(uint32_t unit) {
    return (uint8_t)(unit % g_drv_dim.port_onu_num);
}
static inline uint8_t ONU_UNIT_2_PORT_ID(uint32_t unit) {
    return (uint8_t)(unit / g_drv_dim.port_onu_num);
}
static inline uint16_t PHY_ID_2_PHY_UNIT(uint32_t port_id, uint32_t llid) {
    return (uint16_t)(llid + port_id * g_drv_dim.pon_llid_num);
}
static inline uint16_t LLID_PORT_2_PHY_UNIT(uint32_t port_id, uint32_t llid) {
    return (uint16_t)(llid + port_id * g_drv_dim.pon_llid_num);
}
static inline uint16_t LLID_2_PHY_UNIT(uint32_t dev, uint32_t pon, uint32_t llid) {
    return (uint16_t)(llid + g_drv_dim.pon_llid_num * (pon + g_drv_dim.llid_dev_pon_num * dev));
}
static inline uint8_t PHY_UNIT_2_LLID(uint32_t phy) {
    return (uint8_t)(phy % g_drv_dim.pon_llid_num);
}
static inline uint8_t PHY_UNIT_2_PORT_ID(uint32_t phy) {
    return (uint8_t)(phy / g_drv_dim.pon_llid_num);
}
static inline uint8_t PHY_UNIT_2_PON_ID(uint32_t phy) {
    return (uint8_t)(phy / g_drv_dim.pon_llid_num % g_drv_dim.llid_dev_pon_num);
}
static inline uint8_t PHY_UNIT_2_DEV_ID(uint32_t phy) {
    return (uint8_t)(phy / g_drv_dim.pon_llid_num / g_drv_dim.llid_dev_pon_num);
}

/* The driver debug filter (OLT set 178). Byte 0 of a request names the kinds it carries. */
struct drv_debug_filter {
    uint8_t kinds;
    uint8_t sys_on;
    uint8_t dev_on;
    uint8_t dev_id; /* 255 any chip */
    uint8_t pon_on;
    uint8_t pon_dev_id;
    uint8_t pon_id; /* 255 any PON of that chip */
    uint8_t llid_on;
    uint8_t llid_dev_id;
    uint8_t llid_pon_id;
    uint8_t llid; /* 255 any LLID of that PON */
    uint8_t onu_on;
    uint8_t onu_port_id;
    uint8_t onu_id; /* 255 any ONU of that port */
};
#ifdef __cplusplus
static_assert(sizeof(drv_debug_filter) == 14, "drv_debug_filter");
#endif
extern struct drv_debug_filter drv_debug_info;

/* Takes over the kinds the request carries. Always 0. (The check is declared in eponDrv.h.) */
uint32_t qel_epon_drv_debug_info_set(const struct drv_debug_filter *request);

/* Intrusive queue: the queue owns nothing; every element begins with its links. */
struct drv_queue_node {
    struct drv_queue_node *next;
    struct drv_queue_node *prev;
};
struct drv_queue {
    struct drv_queue_node *head;
    struct drv_queue_node *tail;
};
void add_entry_to_queue(struct drv_queue *queue, struct drv_queue_node *entry);
struct drv_queue_node *get_entry_from_queue(struct drv_queue *queue);
void delete_entry_from_queue(struct drv_queue *queue, struct drv_queue_node *entry);

/* Bucket (0-255) of an authentication key: the type byte, then the 24 key bytes it hashes. */
uint8_t auth_key_to_hash(const uint8_t *key);

#ifdef __cplusplus
}
#endif

#endif
