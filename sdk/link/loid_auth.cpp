// The SDK's LOID authentication: the LOID table, the authentication mode of each PON port, a
// record per chip and per registered ONU, the one-second tick and the CTC authentication
// exchange. It fails closed: an ONU that must authenticate by LOID and gives no answer, a short
// answer or one of the wrong length is refused like one with an unknown LOID or a wrong
// password.
#include <stdarg.h>
#include <stdio.h>

#include <mutex>

#include "sdk/api/sc_api.h"
#include "sdk/link/ctc_oam_internal.h"

namespace {

using sdk_link::pool_alloc;
using sdk_link::pool_free;

constexpr uint32_t kBuckets = 512;
constexpr uint32_t kModeNone = 1, kModeMac = 2, kModeLoid = 4, kModeMacOrLoid = 8;
constexpr uint32_t kKindNone = 1, kKindMac = 2, kKindLoid = 4;
constexpr uint32_t kStateGone = 0, kStateReg = 1, kStateAsked = 2, kStateSettled = 3;
constexpr uint16_t kTicks = 4;
// Refusal causes sent in the failure PDU.
constexpr uint8_t kCauseNoLoid = 1, kCauseBadPasswd = 2;

struct loid_entry {
    cs_node node;
    uint16_t device;
    uint16_t port;
    char loid[AUTH_LOID_LEN + 1];
    char passwd[AUTH_PASSWD_LEN + 1];
};

struct auth_mode_entry {
    cs_node node;
    uint16_t device;
    uint16_t port;
    uint32_t mode;
};

struct auth_olt_record;
struct auth_onu_record {
    cs_node node;
    auth_olt_record *olt;
    uint16_t port;
    uint16_t llid;
    uint32_t state;
    uint32_t kind;
    loid_entry *entry;
    uint8_t mac[6];
    uint16_t ticks;
};

struct auth_olt_record {
    cs_node node;
    uint16_t device;
    cs_lst onus;
};

struct {
    cs_lst modes;
    cs_hash_tbl *loids;
    cs_lst olts;
} auth_node;

// The answer arrives on an OAM receive thread, everything else on ESS_APP.
std::recursive_mutex g_auth_mu;
bool g_ready;

void applog(uint32_t level, const char *fmt, ...) __attribute__((format(printf, 2, 3)));
void applog(uint32_t level, const char *fmt, ...) {
    char b[256];
    va_list ap;
    va_start(ap, fmt);
    vsnprintf(b, sizeof b, fmt, ap);
    va_end(ap);
    cs_log_msg(level, CS_MOD_APP, "%s", b);
}

uint32_t key_gen(cs_node *e) {
    auto *l = reinterpret_cast<loid_entry *>(e);
    uint32_t sum = uint32_t(l->device) + l->port;
    for (const char *p = l->loid; *p; p++) sum += uint8_t(*p);
    for (const char *p = l->passwd; *p; p++) sum += uint8_t(*p);
    return sum & (kBuckets - 1);
}

int compare(cs_node *e, void *key) {
    auto *a = reinterpret_cast<loid_entry *>(e);
    auto *b = static_cast<loid_entry *>(key);
    return a->device == b->device && a->port == b->port && strcmp(a->loid, b->loid) == 0 &&
                   strcmp(a->passwd, b->passwd) == 0
               ? 0
               : 1;
}

bool refused_char(char c) {
    unsigned char u = static_cast<unsigned char>(c);
    return u <= 0x20 || u == 0x7F || strchr("@.,?!;:`\"", c) != nullptr;
}

// The key of a record: "(*)" stands for no password.
bool make_key(uint16_t device, uint16_t port, const auth_loid_record *rec, loid_entry *k) {
    if (!rec || port > 3) return false;
    memset(k, 0, sizeof *k);
    k->device = device;
    k->port = port;
    memcpy(k->loid, rec->loid, strnlen(rec->loid, AUTH_LOID_LEN));
    memcpy(k->passwd, rec->passwd, strnlen(rec->passwd, AUTH_PASSWD_LEN));
    if (strcmp(k->passwd, "(*)") == 0) k->passwd[0] = 0;
    return olt_auth_loid_passwd_check(k->loid) == 0 && olt_auth_loid_passwd_check(k->passwd) == 0;
}

template <typename F> void for_each_entry(F f) {
    if (!auth_node.loids) return;
    cs_node *e;
    uint32_t b;
    if (cs_hash_first(auth_node.loids, &e, &b) != 0) return;
    while (e) {
        cs_node *next = nullptr;
        uint32_t nb = 0;
        if (cs_hash_next(auth_node.loids, e, b, &next, &nb) != 0) next = nullptr;
        f(reinterpret_cast<loid_entry *>(e));
        e = next;
        b = nb;
    }
}

auth_mode_entry *mode_find(uint16_t device, uint16_t port) {
    for (cs_node *n = auth_node.modes.first; n; n = n->next) {
        auto *m = reinterpret_cast<auth_mode_entry *>(n);
        if (m->device == device && m->port == port) return m;
    }
    return nullptr;
}

uint32_t mode_of(uint16_t device, uint16_t port) {
    uint32_t m;
    olt_auth_mode_get(device, port, &m);
    return m;
}

auth_olt_record *olt_find(uint16_t device) {
    for (cs_node *n = auth_node.olts.first; n; n = n->next) {
        auto *o = reinterpret_cast<auth_olt_record *>(n);
        if (o->device == device) return o;
    }
    return nullptr;
}

auth_onu_record *onu_find(auth_olt_record *o, uint16_t port, uint16_t llid) {
    if (!o) return nullptr;
    for (cs_node *n = o->onus.first; n; n = n->next) {
        auto *u = reinterpret_cast<auth_onu_record *>(n);
        if (u->port == port && u->llid == llid) return u;
    }
    return nullptr;
}

void onu_del(auth_onu_record *u) {
    cs_lst_delete(&u->olt->onus, &u->node);
    pool_free(u, __func__, __LINE__);
}

// Clears the records of a port; 65535 clears every port.
void onu_record_clear(auth_olt_record *o, uint16_t port) {
    for (cs_node *n = o->onus.first; n;) {
        cs_node *next = n->next;
        auto *u = reinterpret_cast<auth_onu_record *>(n);
        if (port == 65535 || u->port == port) onu_del(u);
        n = next;
    }
}

void dereg_llid(uint16_t device, uint16_t port, uint16_t llid) {
    olt_mpcp_dereg_llid_set(device, port, llid, 2);
}

int pon_onu_deregister(uint16_t device, uint16_t port, uint32_t mask, loid_entry *entry) {
    auth_olt_record *o = olt_find(device);
    if (!o) return -1;
    for (cs_node *n = o->onus.first; n;) {
        cs_node *next = n->next;
        auto *u = reinterpret_cast<auth_onu_record *>(n);
        if ((u->kind & mask) && u->port == port &&
            (!(u->kind == kKindLoid && entry) || u->entry == entry)) {
            applog(6, "\r\n AUTH:ready to dereg dev=%d, port=%d  onu llid=%d  \r\n", device, port,
                   u->llid);
            dereg_llid(device, port, u->llid);
            onu_del(u);
        }
        n = next;
    }
    return 0;
}

bool entry_is_used(uint16_t device, uint16_t port, loid_entry *e, auth_onu_record **out) {
    auth_olt_record *o = olt_find(device);
    if (!o) return false;
    for (cs_node *n = o->onus.first; n; n = n->next) {
        auto *u = reinterpret_cast<auth_onu_record *>(n);
        if (u->port == port && u->state == kStateSettled && u->kind == kKindLoid && u->entry == e) {
            if (out) *out = u;
            return true;
        }
    }
    return false;
}

// Copies a field padded with zeros at its front.
void take_field(const uint8_t *p, uint32_t width, char *out) {
    uint32_t i = 0;
    while (i < width && p[i] == 0) i++;
    memcpy(out, p + i, width - i);
    out[width - i] = 0;
}

// The verdict on an answer: the LOID table of the ONU's port decides.
uint32_t verdict(uint16_t device, uint16_t port, const char *loid, const char *passwd,
                 loid_entry **used) {
    uint32_t cause = kCauseNoLoid;
    for_each_entry([&](loid_entry *e) {
        if (e->device != device || e->port != port || strcmp(e->loid, loid) != 0) return;
        if (cause == 0) return;
        if (e->passwd[0] == 0 || strcmp(e->passwd, passwd) == 0) {
            cause = 0;
            *used = e;
        } else {
            cause = kCauseBadPasswd;
        }
    });
    return cause;
}

void refuse(uint16_t device, auth_onu_record *u, uint8_t cause) {
    olt_auth_result_process(device, u->port, u->llid, cause);
}

} // namespace

extern "C" {

int olt_auth_loid_passwd_check(const char *text) {
    if (!text) return -1;
    size_t n = strlen(text);
    if (n == 0) return 0;
    return refused_char(text[0]) || refused_char(text[n - 1]) ? -1 : 0;
}

static void auth_tick_post(void *m) {
    if (sdk_link::queue_put_ptr(ess_msg_q, m, 0) != 0) return; // the next period tries again
}

int olt_auth_init(void) {
    std::lock_guard<std::recursive_mutex> g(g_auth_mu);
    memset(&auth_node, 0, sizeof auth_node);
    cs_lst_init(&auth_node.modes, nullptr);
    cs_lst_init(&auth_node.olts, nullptr);
    auth_node.loids = cs_hash_create(kBuckets, key_gen, compare);
    if (!auth_node.loids) {
        applog(7, " \r\n create AUTH hash table failed \r\n ");
        return -1;
    }
    g_ready = true;
    auto *m = static_cast<uint8_t *>(pool_alloc(CS_MOD_APP, 12, __func__, __LINE__));
    if (!m) {
        applog(7, "AUTH: olt_auth_circle_timer_init iros_malloc failed.\n");
        return 0;
    }
    memset(m, 0, 12);
    uint16_t t = ESS_MSG_AUTH_TICK;
    memcpy(m, &t, 2);
    uint32_t three = 3;
    memcpy(m + 4, &three, 4);
    if (!cs_circle_timer_add(ctc_oam_scaled_ms(1000), auth_tick_post, m, 0))
        pool_free(m, __func__, __LINE__);
    return 0;
}

int olt_auth_cmd_send(uint32_t, const uint8_t *cmd, uint32_t len) {
    if (!cmd) {
        cs_printf("\r\n oam_evt_handler recv msg NULL.");
        return -1;
    }
    uint32_t size = len + 4 < sizeof(ess_app_msg) ? uint32_t(sizeof(ess_app_msg)) : len + 4;
    auto *m = static_cast<uint8_t *>(pool_alloc(CS_MOD_APP, size, __func__, __LINE__));
    if (!m) {
        cs_log_msg(6, CS_MOD_OAM, "oam_evt_handler iros_malloc failed. \n");
        return -1;
    }
    memset(m, 0, size);
    uint16_t t = ESS_MSG_AUTH_CMD;
    memcpy(m, &t, 2);
    memcpy(m + 4, cmd, len);
    int rc = sdk_link::queue_put_ptr(ess_msg_q, m, 0);
    if (rc != 0) {
        cs_printf("oam_evt_handler cs_queue_put failed %d\n", rc);
        pool_free(m, __func__, __LINE__);
        return -1;
    }
    return 0;
}

void olt_auth_cmd_process(ess_app_msg *msg) {
    if (!msg) return;
    const uint8_t *b = reinterpret_cast<const uint8_t *>(msg);
    uint32_t cmd, dev32;
    uint16_t mdev, port;
    memcpy(&cmd, b + 4, 4);
    memcpy(&dev32, b + 8, 4);
    memcpy(&mdev, b + 16, 2);
    memcpy(&port, b + 18, 2);
    uint16_t dev = uint16_t(dev32);
    auth_loid_record rec;
    memcpy(&rec, b + 20, sizeof rec);
    rec.loid[AUTH_LOID_LEN] = 0;
    rec.passwd[AUTH_PASSWD_LEN] = 0;
    switch (cmd) {
    case 101: olt_auth_loid_entry_add(dev, port, &rec); break;
    case 102: olt_auth_loid_entry_del(dev, port, &rec); break;
    case 103: olt_auth_loid_table_clear(dev, port); break;
    case 104: olt_auth_loid_table_show(dev, port); break;
    case 105: olt_auth_mode_set(mdev, port, b[20]); break;
    case 106: {
        uint32_t mode;
        olt_auth_mode_get(mdev, port, &mode);
        cs_printf(" \r\n auth mode=%d  \r\n ", mode);
        break;
    }
    default: cs_printf("\r\n command=%d  in %s %d \r\n", cmd, "olt_auth_cmd_process", 1); break;
    }
}

int olt_auth_loid_entry_add(uint16_t device, uint16_t port, const auth_loid_record *rec) {
    std::lock_guard<std::recursive_mutex> g(g_auth_mu);
    loid_entry key;
    if (!g_ready || !make_key(device, port, rec, &key)) return -1;
    if (cs_hash_find(auth_node.loids, &key)) return 0;
    auto *e =
        static_cast<loid_entry *>(pool_alloc(CS_MOD_APP, sizeof(loid_entry), __func__, __LINE__));
    if (!e) {
        applog(6, "\r\nAUTH: malloc memory failed in %s %d  \r\n", "olt_auth_loid_entry_add", 1);
        return -1;
    }
    *e = key;
    e->node.next = nullptr;
    cs_hash_add(auth_node.loids, &e->node);
    return 0;
}

int olt_auth_loid_entry_del(uint16_t device, uint16_t port, const auth_loid_record *rec) {
    std::lock_guard<std::recursive_mutex> g(g_auth_mu);
    loid_entry key;
    if (!g_ready || !make_key(device, port, rec, &key)) return -1;
    auto *e = reinterpret_cast<loid_entry *>(cs_hash_find(auth_node.loids, &key));
    if (!e) return 1;
    pon_onu_deregister(device, port, kKindLoid, e);
    cs_hash_del(auth_node.loids, &e->node);
    pool_free(e, __func__, __LINE__);
    applog(6, "\r\n AUTH: ONU has registered with this loid entry, so desregister\r\n");
    return 0;
}

int olt_auth_loid_table_clear(uint16_t device, uint16_t port) {
    std::lock_guard<std::recursive_mutex> g(g_auth_mu);
    for_each_entry([&](loid_entry *e) {
        if (e->device != device || e->port != port) return;
        auth_onu_record *u;
        if (entry_is_used(device, port, e, &u)) {
            dereg_llid(device, port, u->llid);
            onu_del(u);
        }
        cs_hash_del(auth_node.loids, &e->node);
        pool_free(e, __func__, __LINE__);
    });
    return 0;
}

int olt_auth_loid_table_get(uint16_t device, uint16_t port, uint32_t first, auth_loid_record *out,
                            uint32_t *count, uint32_t *total) {
    std::lock_guard<std::recursive_mutex> g(g_auth_mu);
    if (!out || !count || !total) return -1;
    uint32_t seen = 0;
    bool full = false;
    for_each_entry([&](loid_entry *e) {
        if (full || e->device != device || e->port != port) return;
        if (seen++ < first) return;
        memset(&out[*count], 0, sizeof out[0]);
        memcpy(out[*count].loid, e->loid, sizeof e->loid);
        memcpy(out[*count].passwd, e->passwd, sizeof e->passwd);
        ++*count;
        ++*total;
        if (*count > 19) full = true;
    });
    return full ? 0 : -1;
}

int olt_auth_loid_table_show(uint16_t device, uint16_t port) {
    std::lock_guard<std::recursive_mutex> g(g_auth_mu);
    if (!auth_node.loids || cs_hash_count(auth_node.loids) == 0) {
        applog(6, "\r\n AUTH:  in %s %d  \r\n", "olt_auth_loid_table_show", 1);
        return -1;
    }
    int shown = 0;
    for_each_entry([&](loid_entry *e) {
        if (e->device != device || e->port != port) return;
        // the password never leaves in the clear
        char stars[AUTH_PASSWD_LEN + 1] = {};
        memset(stars, '*', strlen(e->passwd));
        cs_printf("\r\n AUTH: loid=%s , password=%s \r\n", e->loid, stars);
        shown++;
    });
    uint32_t index = 0;
    for (cs_node *n = auth_node.olts.first; n; n = n->next) {
        auto *o = reinterpret_cast<auth_olt_record *>(n);
        for (cs_node *m = o->onus.first; m; m = m->next) {
            auto *u = reinterpret_cast<auth_onu_record *>(m);
            cs_printf(" index %d MAC:%02x%02x%02x%02x%02x%02x at olt 0x%4x pon %2d llid %3d , "
                      "state=%d \r\n",
                      index++, u->mac[0], u->mac[1], u->mac[2], u->mac[3], u->mac[4], u->mac[5],
                      o->device, u->port, u->llid, u->state);
        }
    }
    return shown ? 0 : -1;
}

int olt_auth_mode_get(uint16_t device, uint16_t port, uint32_t *mode) {
    std::lock_guard<std::recursive_mutex> g(g_auth_mu);
    auth_mode_entry *m = mode_find(device, port);
    if (mode) *mode = m ? m->mode : kModeNone;
    return m ? 0 : -1;
}

int olt_auth_mode_set(uint16_t device, uint16_t port, uint32_t mode) {
    std::lock_guard<std::recursive_mutex> g(g_auth_mu);
    if (mode != kModeNone && mode != kModeMac && mode != kModeLoid && mode != kModeMacOrLoid) {
        applog(7, "\r\n mode=%d is error \r\n", mode);
        return -1;
    }
    auth_mode_entry *m = mode_find(device, port);
    if (m) {
        uint32_t old = m->mode;
        m->mode = mode;
        if (old == mode) {
            applog(6, "\r\n  AUTH:mode exist, so omit below oper  \r\n");
            return 0;
        }
    } else {
        m = static_cast<auth_mode_entry *>(pool_alloc(CS_MOD_APP, sizeof *m, __func__, __LINE__));
        if (!m) {
            applog(6, "\r\n  AUTH: in %s %d  \r\n", "olt_auth_mode_set", 1);
            return -1;
        }
        memset(m, 0, sizeof *m);
        m->device = device;
        m->port = port;
        m->mode = mode;
        cs_lst_add(&auth_node.modes, &m->node);
        if (mode == kModeNone) {
            applog(6, "\r\n  AUTH:mode exist, so omit below oper  \r\n");
            return 0;
        }
    }
    uint32_t wl = mode == kModeNone ? 0 : mode == kModeMac ? 1 : 2;
    return olt_auth_whitelist_mode_set(device, port, wl);
}

void olt_auth_olt_register_manage(uint16_t device, uint32_t status) {
    std::lock_guard<std::recursive_mutex> g(g_auth_mu);
    applog(6, "\r\n AUTH: ready olt register manage,  dev_id=%d  , status=%s \r\n", device,
           status == 1 ? "Link-Up" : "Link-Down*");
    auth_olt_record *o = olt_find(device);
    if (status == 1) {
        if (o) return;
        o = static_cast<auth_olt_record *>(pool_alloc(CS_MOD_APP, sizeof *o, __func__, __LINE__));
        if (!o) return;
        memset(o, 0, sizeof *o);
        o->device = device;
        cs_lst_init(&o->onus, nullptr);
        cs_lst_add(&auth_node.olts, &o->node);
        applog(6, "\r\n  AUTH:---register olt , devid=%d  \r\n", device);
        return;
    }
    if (!o) return;
    onu_record_clear(o, 65535);
    applog(6, "\r\n  AUTH:---dereg olt and its ONUs  \r\n");
    cs_lst_delete(&auth_node.olts, &o->node);
    pool_free(o, __func__, __LINE__);
}

void olt_auth_onu_register_manage(uint16_t device, const onu_reg_info *info) {
    std::lock_guard<std::recursive_mutex> g(g_auth_mu);
    if (!info) return;
    applog(6, "\r\n AUTH: ready manage onu register , port=%d , llid=%d , reg_status=%s !!!!! \r\n",
           info->port, info->llid, info->registered ? "ONU register " : "ONU deregister");
    auth_olt_record *o = olt_find(device);
    if (!o) return;
    auth_onu_record *u = onu_find(o, info->port, info->llid);
    if (!info->registered) {
        if (u) onu_del(u);
        return;
    }
    if (u) return;
    u = static_cast<auth_onu_record *>(pool_alloc(CS_MOD_APP, sizeof *u, __func__, __LINE__));
    if (!u) return;
    memset(u, 0, sizeof *u);
    u->olt = o;
    u->port = info->port;
    u->llid = info->llid;
    memcpy(u->mac, info->mac, 6);
    u->ticks = kTicks;
    uint32_t mode = mode_of(device, info->port);
    if (info->kind == 1 && (mode == kModeMac || mode == kModeMacOrLoid)) {
        u->state = kStateSettled;
        u->kind = kKindMac;
        applog(6, "\r\n AUTH: set  onu MAC AUTH success state \r\n");
    } else if (info->kind == 1 || mode == kModeNone) {
        u->state = kStateSettled;
        u->kind = kKindNone;
        applog(6, "\r\n AUTH: set  onu register state \r\n");
    } else {
        u->state = kStateReg;
        u->kind = kKindLoid;
        applog(6, "\r\n AUTH: set  onu register state, if no CTC complete event, ONU will dereg "
                  "!!!   \r\n");
    }
    cs_lst_add(&o->onus, &u->node);
}

int olt_auth_packet_send(uint16_t device, uint16_t port, uint16_t llid, uint8_t code,
                         uint8_t cause) {
    uint8_t f[CTC_OAM_FRAME_MAX];
    epon_build_ctc_oam_header(device, port, 0x05, f);
    f[22] = code;
    uint16_t len;
    switch (code) {
    case 1: sdk_link::put16(f + 23, 1), f[25] = 1, len = 26; break;
    case 3: sdk_link::put16(f + 23, 0), len = 25; break;
    case 4: sdk_link::put16(f + 23, 1), f[25] = cause, len = 26; break;
    default: return -1;
    }
    if (olt_app_oam_send(device, port, llid, f, len) != 0) {
        applog(6, "\r\n AUTH: send AUTH packet failed ! \r\n");
        return -1;
    }
    return 0;
}

void olt_auth_process(uint16_t device, const uint8_t *msg) {
    std::lock_guard<std::recursive_mutex> g(g_auth_mu);
    if (!msg) return;
    uint16_t port, llid;
    memcpy(&port, msg + 4, 2);
    memcpy(&llid, msg + 6, 2);
    uint32_t mode = mode_of(device, port);
    if (mode != kModeLoid && mode != kModeMacOrLoid) {
        applog(7, "\r\n AUTH:needn't LOID AUTH,  dev_id=%d , port=%d, llid=%d  \r\n", device, port,
               llid);
        return;
    }
    auth_olt_record *o = olt_find(device);
    if (!o) {
        applog(6, "\r\n AUTH:olt not exist, so reject AUTH \r\n");
        return;
    }
    auth_onu_record *u = onu_find(o, port, llid);
    if (!u) {
        applog(6, "\r\n AUTH:onu not exist, so reject AUTH \r\n");
        return;
    }
    if (mode == kModeMacOrLoid && u->state == kStateSettled && u->kind == kKindMac) {
        applog(6, "\r\n AUTH:MAC AUTH success, so needn't LOID AUTH  \r\n");
        return;
    }
    u->state = kStateAsked;
    u->ticks = kTicks;
    if (olt_auth_packet_send(device, port, llid, 1, 0) != 0) {
        // no request went out: the ONU cannot authenticate, so it is refused
        u->state = kStateSettled;
        refuse(device, u, kCauseNoLoid);
    }
}

void olt_auth_response_process(uint16_t device, uint16_t port, uint16_t llid, const uint8_t *f,
                               uint32_t len) {
    std::lock_guard<std::recursive_mutex> g(g_auth_mu);
    applog(6, "\r\n AUTH: received ONU LOID respose, dev_id=%d,port=%d,  llid=%d    \r\n", device,
           port, llid);
    uint32_t mode = mode_of(device, port);
    if (mode != kModeLoid && mode != kModeMacOrLoid) {
        applog(6, "\r\n AUTH: needn't process LOID response  \r\n");
        return;
    }
    auth_olt_record *o = olt_find(device);
    if (!o) {
        applog(6, "\r\n AUTH: olt not exist, so needn't process LOID response \r\n");
        return;
    }
    auth_onu_record *u = onu_find(o, port, llid);
    if (!u) {
        applog(6, "\r\n AUTH: onu not exist, so needn't process LOID response \r\n");
        return;
    }
    if (u->state != kStateAsked) {
        applog(6, "\r\n AUTH:onu state=%d  error exist, so needn't process LOID response \r\n",
               u->state);
        return;
    }
    u->state = kStateSettled;
    // Only a whole answer of the right length can admit the ONU.
    if (!f || len < 62 || f[22] != 0x02 || (f[23] << 8 | f[24]) != 0x25) {
        refuse(device, u, kCauseNoLoid);
        return;
    }
    auth_loid_record rec{};
    take_field(f + 26, AUTH_LOID_LEN, rec.loid);
    take_field(f + 50, AUTH_PASSWD_LEN, rec.passwd);
    loid_entry *used = nullptr;
    uint32_t cause = verdict(device, port, rec.loid, rec.passwd, &used);
    memset(&rec, 0, sizeof rec);
    if (cause == 0) u->entry = used;
    olt_auth_result_process(device, port, llid, cause);
}

void olt_auth_result_process(uint16_t device, uint16_t port, uint16_t llid, uint32_t cause) {
    std::lock_guard<std::recursive_mutex> g(g_auth_mu);
    uint32_t mode = mode_of(device, port);
    if (mode != kModeLoid && mode != kModeMacOrLoid) return;
    auth_olt_record *o = olt_find(device);
    auth_onu_record *u = onu_find(o, port, llid);
    if (!o || !u) return;
    if (cause == 0) {
        olt_auth_packet_send(device, port, llid, 3, 0);
        u->state = kStateSettled;
        return;
    }
    olt_auth_packet_send(device, port, llid, 4, uint8_t(cause));
    // a refused ONU leaves the PON
    dereg_llid(device, port, llid);
    onu_del(u);
}

void olt_auth_timer(void) {
    std::lock_guard<std::recursive_mutex> g(g_auth_mu);
    for (cs_node *n = auth_node.olts.first; n; n = n->next) {
        auto *o = reinterpret_cast<auth_olt_record *>(n);
        for (cs_node *m = o->onus.first; m;) {
            cs_node *next = m->next;
            auto *u = reinterpret_cast<auth_onu_record *>(m);
            uint32_t mode = mode_of(o->device, u->port);
            if (mode != kModeNone && mode != kModeMac) {
                if (u->state == kStateGone) {
                    onu_del(u);
                } else if (u->state == kStateReg || u->state == kStateAsked) {
                    if (u->ticks) u->ticks--;
                    if (u->ticks == 0) {
                        // No discovery or no answer in time: never admitted.
                        bool asked = u->state == kStateAsked;
                        u->state = kStateSettled;
                        if (asked) {
                            refuse(o->device, u, kCauseNoLoid);
                        } else {
                            dereg_llid(o->device, u->port, u->llid);
                            onu_del(u);
                        }
                    }
                }
            }
            m = next;
        }
    }
}

int olt_pon_port_down(uint16_t device_id, uint16_t port) {
    std::lock_guard<std::recursive_mutex> g(g_auth_mu);
    auth_olt_record *o = olt_find(device_id);
    if (!o) {
        applog(6, "\r\n  AUTH: in %s %d  \r\n", "olt_pon_port_down", 1);
        return -1;
    }
    applog(6, "\r\n AUTH:pon port (%d ) down, so ready clear all onu record on this port   \r\n",
           port);
    onu_record_clear(o, port);
    return 0;
}

int olt_auth_onu_state(uint16_t device, uint16_t port, uint16_t llid, uint32_t *kind) {
    std::lock_guard<std::recursive_mutex> g(g_auth_mu);
    auth_onu_record *u = onu_find(olt_find(device), port, llid);
    if (!u) return -1;
    if (kind) *kind = u->kind;
    return int(u->state);
}

} // extern "C"
