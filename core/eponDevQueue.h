/* Deferred message queues: bounded in-process queues with a System V-like contract, the alarm
 * and ONU-delete queues of the daemon and their consumer threads. */
#ifndef PON_CORE_EPONDEVQUEUE_H
#define PON_CORE_EPONDEVQUEUE_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Kinds carried in onu_queue_msg_body.kind. */
#define ONU_QUEUE_MSG_ALARM     1       /* ONU alarm or event: for Onu_Alarm_Adepter */
#define ONU_QUEUE_MSG_AUTH_DEL  2       /* delete one ONU authorisation entry */
#define ONU_QUEUE_MSG_BODY_SIZE 36      /* the size handed to the queue calls */
#define ONU_QUEUE_BYTES         0x48000 /* byte capacity of both deferred queues (8,192 messages) */

/* Ranks of the alarm queue's messages: a full queue drops the lowest rank first (the oldest of
 * it), and never a message of the top rank. */
#define ONU_QUEUE_RANKS        4
#define ONU_QUEUE_RANK_DEBUG   0 /* processing writes debug lines only */
#define ONU_QUEUE_RANK_DEFAULT 1 /* an alarm reported and logged */
#define ONU_QUEUE_RANK_ACTION  2 /* processing changes state (marks, deactivation, clears) */
#define ONU_QUEUE_RANK_KEEP    3 /* ONU online and offline: never dropped */

/* The 36-byte body of a deferred message, in native byte order (it never leaves the host).
 * Code addresses the body through this record, never by offsets from the type word. */
struct onu_queue_msg_body {
    uint8_t slot;         /* slot of the PON port (0) */
    uint8_t pon;          /* PON port in the slot, 0-7 */
    uint8_t onu_id;       /* 0-63, 255 for a report that is not about one ONU */
    uint8_t clear_flag;   /* 0 raise, 1 clear (kind 1) */
    uint32_t sub_index;   /* kind 1 */
    uint32_t value;       /* kind 1 */
    uint32_t alarm_id;    /* onu_alarm_id of the report (kind 1) */
    uint8_t reserved[12]; /* zero */
    uint32_t kind;        /* ONU_QUEUE_MSG_ALARM or ONU_QUEUE_MSG_AUTH_DEL */
    uint32_t reserved2;   /* zero */
};

/* A deferred message as the queue calls take it: a type word (always 1) and the body. */
struct onu_queue_msg {
    long mtype;
    struct onu_queue_msg_body body;
};

#ifdef __cplusplus
static_assert(sizeof(onu_queue_msg_body) == ONU_QUEUE_MSG_BODY_SIZE, "deferred message body");
static_assert(offsetof(onu_queue_msg_body, sub_index) == 4, "sub-index");
static_assert(offsetof(onu_queue_msg_body, alarm_id) == 12, "alarm id");
static_assert(offsetof(onu_queue_msg_body, kind) == 28, "kind");
#endif

/* Queue ids of the two deferred queues; -1 until qel_epon_dev_queue_init made them. */
extern int gOnuExtraMsg; /* alarm queue (sub key 4) */
extern int gOnuCoreMsg;  /* ONU-delete queue (sub key 3) */

/* Queue wrapper. A message is a long type word followed by `size` body bytes; sizes count the
 * body only. Every failure prints one line on standard output. */
/* Creates a fresh queue for sub key 0-13 (each once per process) holding at most `bytes` body
 * bytes; stores its id. 0 or -1. */
int gax_queue_create(int *qid, int subkey, uint32_t bytes);
/* Sends one message; wait 0 fails at once on a full queue, any other value waits for room.
 * 0 or -1. */
int gax_queue_put(int qid, const void *msg, uint32_t size, int wait);
/* Receives one message of `type` (0 any) into buf (type word + `size` body bytes) and stores the
 * body length. timeout -1 blocks, 0 tries once, > 0 tries every 100 ms for that many ms.
 * 0 or -1. */
int gax_queue_get(int qid, long type, void *buf, uint32_t size, int timeout, uint32_t *len);

/* Sends one message without blocking; on a full queue, queued messages of a lower or equal rank
 * (ONU_QUEUE_RANK_*) make room, lowest and oldest first, and a message of ONU_QUEUE_RANK_KEEP
 * is queued even beyond the capacity when only such messages are queued. 0 when msg was
 * queued, -1 when it was dropped; *dropped (may be null) counts the messages that went, msg
 * included. Prints nothing: the caller counts. */
int gax_queue_put_ranked(int qid, const void *msg, uint32_t size, uint8_t rank, uint32_t *dropped);

/* Creates both deferred queues and starts onu_extra and onu_core. 0, -1 when a queue cannot be
 * made, 5 when a thread cannot be started. */
int qel_epon_dev_queue_init(void);
/* Post one message without blocking: 0, or 1 when it could not be queued. */
int gax_onu_extra_rx_handle(struct onu_queue_msg *msg);
/* The same through gax_queue_put_ranked: 0 when msg was queued, 1 when it was dropped. What
 * the alarm queue drops is counted and the count logged at most once a second. */
int gax_onu_extra_rx_handle_ranked(struct onu_queue_msg *msg, uint8_t rank);
/* Reports the alarm queue dropped since the start. */
uint64_t gax_onu_extra_dropped(void);
int gax_onu_core_rx_handle(struct onu_queue_msg *msg);
/* Consumer thread bodies; they never return. */
void *gax_onu_extra_rx_thread(void *unused);
void *gax_onu_core_rx_thread(void *unused);

/* Provided by the alarm processing: handles one kind-1 body on onu_extra. 0, or -1 for a PON
 * port above 7. */
int Onu_Alarm_Adepter(struct onu_queue_msg_body *body);

#ifdef __cplusplus
}
#endif

#endif
