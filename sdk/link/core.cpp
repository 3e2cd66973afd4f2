// SDK core state: host MAC, hello parameters, chip records and request records.
#include "sdk/link/link_internal.h"

using namespace sdk_link;

// Holds the SDK's shared state in one static sc_node: chip records with their ONU records nested
// inside, and request records. Allocators claim the first slot whose in_use is 0, finders scan the
// slots and return pointers into the table, and freeing clears the flag, so a pointer kept past a
// free may later show another owner's data. cs_sdk_core_init must run before the rest, because it
// zeroes the whole node. Request slots are claimed and released under g_sdk_req_mutex, while the
// chip and ONU finders take no lock.
lyr::mutex g_sdk_req_mutex{"g_sdk_req_mutex"};
lyr::mutex g_info_mutex{"g_info_mutex"};

extern "C" {

sc_node_t sc_node;
static uint16_t olc4_raw_device_id;
const uint8_t *sc_mport_mac(void);

// The first call alone counts: a later one returns before the memset, which would wipe live
// records, and its parameters are ignored.
void cs_sdk_core_init(uint32_t hello_interval, uint32_t hello_count) {
    static bool once;
    if (once) return;
    once = true;
    memset(&sc_node, 0, sizeof(sc_node));
    memcpy(sc_node.host_mac, sc_mport_mac(), 6);
    sc_node.next_req_id = 1;
    sc_node.hello_interval = hello_interval;
    sc_node.hello_count = hello_count;
    hello_init();
    // Stored last with release order, so a thread that loads the flag with acquire order and sees
    // 1 also sees the MAC and hello values set above.
    __atomic_store_n(&sc_node.initialised, 1, __ATOMIC_RELEASE);
}

// Narrows the 32-bit fields to 16 bits: an interval of 70000 given to cs_sdk_core_init reads back
// as 4464.
void cs_mgmt_para_get(uint16_t *interval, uint16_t *count) {
    *interval = uint16_t(sc_node.hello_interval);
    *count = uint16_t(sc_node.hello_count);
}

void cs_mgmt_para_set(uint16_t interval, uint16_t count) {
    sc_node.hello_interval = interval;
    sc_node.hello_count = count;
}

// Takes no lock itself; epon_olt_record_alloc wraps it in g_info_mutex. Returns null when all
// slots are in use.
sc_olt_record *epon_olt_record_alloc_locked(void) {
    for (auto &o : sc_node.olt)
        if (!o.in_use) {
            // The l2ftp timer generation survives the record, so a late expiry stays stale.
            uint32_t tgen = o.l2ftp.tm_gen, gen = o.gen;
            // Clears the nested ONU slots as well, so a new chip starts without ONUs of the slot's
            // former owner.
            memset(&o, 0, sizeof(o));
            o.l2ftp.tm_gen = tgen;
            o.gen = gen + 1;
            o.in_use = 1;
            return &o;
        }
    return nullptr;
}

sc_olt_record *epon_olt_record_alloc(void) {
    g_info_mutex.lock();
    sc_olt_record *r = epon_olt_record_alloc_locked();
    g_info_mutex.unlock();
    return r;
}

void epon_olt_record_free(sc_olt_record *r) {
    if (!r) return;
    r->in_use = 0;
    if (r->l2ftp.tm.timer) {
        epon_timer_del(&r->l2ftp.tm);
        r->l2ftp.tm.timer = 0;
    }
    r->l2ftp.tm_gen++;
    for (auto &o : r->onu) o.in_use = 0;
}

sc_olt_record *epon_olt_record_find_by_device_id(uint32_t device_id) {
    for (auto &o : sc_node.olt)
        if (o.in_use && o.device_id == device_id) return &o;
    return nullptr;
}

sc_olt_record *epon_olt_record_find_by_macaddr(const uint8_t *mac) {
    for (auto &o : sc_node.olt)
        if (o.in_use && memcmp(o.mac, mac, 6) == 0) return &o;
    return nullptr;
}

int32_t epon_index_find_by_device_id(uint32_t device_id) {
    sc_olt_record *r = epon_olt_record_find_by_device_id(device_id);
    return r ? int32_t(r->index) : -1;
}

// The inverse of epon_index_find_by_device_id; both give -1 for an unknown chip, so test the sign
// before using the result as an index or id.
int32_t epon_device_id_find_by_index(uint32_t index) {
    for (auto &o : sc_node.olt)
        if (o.in_use && o.index == index) return int32_t(o.device_id);
    return -1;
}

uint16_t olc4_raw_device_id_get(void) {
    return olc4_raw_device_id;
}
void olc4_raw_device_id_set(uint16_t id) {
    olc4_raw_device_id = id;
}

int epon_olt_device_convert_host_to_raw(uint32_t device_id, uint32_t *raw) {
    *raw = device_id << 8;
    return 0;
}

int epon_olt_device_convert_raw_to_host(uint32_t raw, uint32_t *device_id) {
    *device_id = raw;
    return 0;
}

sc_onu_record *epon_onu_record_alloc(sc_olt_record *olt) {
    for (auto &o : olt->onu)
        if (!o.in_use) {
            memset(&o, 0, sizeof(o));
            o.in_use = 1;
            o.olt = olt;
            return &o;
        }
    return nullptr;
}

sc_onu_record *epon_onu_record_find_by_olt_port(uint32_t device_id, uint16_t port, uint16_t llid) {
    sc_olt_record *r = epon_olt_record_find_by_device_id(device_id);
    if (!r) return nullptr;
    for (auto &o : r->onu)
        if (o.in_use && o.port == port && o.llid == llid) return &o;
    return nullptr;
}

// Matches by MAC over the ONUs of each chip in use and returns the first hit.
sc_onu_record *epon_onu_record_find_by_device_id(const uint8_t *mac) {
    for (auto &r : sc_node.olt)
        if (r.in_use)
            for (auto &o : r.onu)
                if (o.in_use && memcmp(o.mac, mac, 6) == 0) return &o;
    return nullptr;
}

void epon_onu_record_free(sc_onu_record *onu) {
    onu->in_use = 0;
}

uint32_t epon_req_id_alloc(void) {
    uint32_t id = sc_node.next_req_id++;
    // Id 0 is never handed out: after 0xFFFFFFFF the counter wraps to 0 and is moved on to 1.
    if (sc_node.next_req_id == 0) sc_node.next_req_id = 1;
    return id;
}

static void req_record_expiry(epon_timer *t) {
    // The cast holds only while tm sits at the very start of sc_req_record.
    epon_tmfunc_req_record(reinterpret_cast<sc_req_record *>(t));
}

sc_req_record *epon_req_record_alloc(uint32_t type, uint32_t arg, uint32_t cookie0,
                                     uint32_t cookie1) {
    sc_req_record *r = nullptr;
    g_sdk_req_mutex.lock();
    for (auto &q : sc_node.req)
        if (!q.in_use) {
            r = &q;
            break;
        }
    if (r) {
        // The slot is not zeroed, so a field added to the record must be set here or it keeps the
        // former request's value.
        r->in_use = 1;
        r->req_id = epon_req_id_alloc();
        r->type = type;
        r->arg = arg;
        r->cookie.seq = cookie0;
        r->cookie.handle = cookie1;
        r->ctx = nullptr;
        r->tm.timer = 0;
        // Other types get no timer and stay in use until epon_req_record_free.
        if (type == 0x77) epon_timer_add(&r->tm, req_record_expiry, 12);
    }
    g_sdk_req_mutex.unlock();
    return r;
}

sc_req_record *epon_req_record_find(uint32_t req_id) {
    sc_req_record *r = nullptr;
    g_sdk_req_mutex.lock();
    for (auto &q : sc_node.req)
        if (q.in_use && q.req_id == req_id) {
            r = &q;
            break;
        }
    g_sdk_req_mutex.unlock();
    return r;
}

void epon_req_record_free(sc_req_record *r) {
    g_sdk_req_mutex.lock();
    r->in_use = 0;
    g_sdk_req_mutex.unlock();
}

void epon_tmfunc_req_record(sc_req_record *r) {
    g_sdk_req_mutex.lock();
    if (r->type == EPON_MSG_REQ && r->ctx) cs_ess_sdk_req_timeout(r->ctx);
    r->in_use = 0;
    g_sdk_req_mutex.unlock();
}

} // extern "C"
