// The AgentX sub-agent on the agent library underneath: each registered group is one handler
// that answers GET, GETNEXT and SET from the group's rows; the library's sockets and alarms are
// served by the context's event loop. Every registration of the agent is a front end's: the
// library runs on the loop's handler threads, one of its handlers at a time, so a request that
// waits on a chip or an ONU holds up neither the loop nor the vty and the web service. GETs,
// GETNEXTs and each phase of a SET are delegated: their answers are made on a handler thread of
// their own while the agent goes on serving the master, so that none holds up another manager's
// request either. SETs run one phase at a time, in the order they came.
#define LYR_SNMP_IMPL
#include "platform/lyr/snmp.h"
#include "platform/lyr/lyr.h"
#include "platform/lyr/lyr_priv.h"
#include "platform/lyr/lyr_sys.h"

#include <net-snmp/net-snmp-config.h>
#include <net-snmp/net-snmp-includes.h>
#include <net-snmp/agent/net-snmp-agent-includes.h>
#include <net-snmp/library/large_fd_set.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <deque>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <sys/socket.h>

static_assert(LYR_ASN_INTEGER == ASN_INTEGER && LYR_ASN_OCTET_STR == ASN_OCTET_STR &&
              LYR_ASN_IPADDRESS == ASN_IPADDRESS && LYR_ASN_COUNTER == ASN_COUNTER &&
              LYR_ASN_GAUGE == ASN_GAUGE && LYR_ASN_TIMETICKS == ASN_TIMETICKS);
static_assert(LYR_RESERVE1 == RESERVE1 && LYR_RESERVE2 == RESERVE2 && LYR_ACTION == ACTION &&
              LYR_COMMIT == COMMIT && LYR_FREE == FREE && LYR_UNDO == UNDO);
static_assert(LYR_SNMP_ERR_WRONGTYPE == SNMP_ERR_WRONGTYPE &&
              LYR_SNMP_ERR_COMMITFAILED == SNMP_ERR_COMMITFAILED &&
              LYR_SNMP_ERR_NOTWRITABLE == SNMP_ERR_NOTWRITABLE &&
              LYR_SNMP_ERR_NOCREATION == SNMP_ERR_NOCREATION &&
              LYR_SNMP_ERR_INCONSISTENTVALUE == SNMP_ERR_INCONSISTENTVALUE &&
              LYR_SNMP_ERR_UNDOFAILED == SNMP_ERR_UNDOFAILED);

namespace {

// Seconds between pings of the master; a lost master is reconnected at this pace.
constexpr int kPingInterval = 5;

struct Group {
    std::string name;
    std::vector<lyr_oid> oid_;
    std::vector<snmp_variable_entry> rows; // full column OIDs, in OID order
};

struct Agent {
    lyr_ctx *lc = nullptr;
    std::vector<lyr_oid> root;
    std::vector<std::unique_ptr<Group>> groups;
    std::vector<struct thread *> reads;
    struct thread *timer = nullptr;
    bool started = false;
    std::vector<struct Job *> answered; // delegated requests answered, to be put in
    bool set_running = false;           // a SET phase is being made on a handler thread
    std::deque<struct Job *> sets;      // SET phases waiting for it, in the order they came
};

// The agent library keeps one agent per process.
Agent *g_agent;

int cmp_mixed(const lyr_oid *a, size_t alen, const oid *b, size_t blen) {
    size_t n = std::min(alen, blen);
    for (size_t i = 0; i < n; ++i) {
        if (a[i] != b[i]) return a[i] < b[i] ? -1 : 1;
    }
    return alen == blen ? 0 : (alen < blen ? -1 : 1);
}

// The row whose column OID prefixes the request.
snmp_variable_entry *row_of(Group *g, const lyr_oid *name, size_t len) {
    for (auto &r : g->rows) {
        if (len >= r.namelen && oid_compare(name, r.namelen, r.name, r.namelen) == 0) return &r;
    }
    return nullptr;
}

// Copies the request OID; false when it is longer than a row can hold.
bool request_name(const oid *in, size_t in_len, lyr_oid *out, size_t *len) {
    if (in_len > LYR_SNMP_MAX_OID_LEN) return false;
    for (size_t i = 0; i < in_len; ++i) {
        if (in[i] > UINT32_MAX) return false;
        out[i] = static_cast<lyr_oid>(in[i]);
    }
    *len = in_len;
    return true;
}

bool set_answer(netsnmp_variable_list *vb, uint8_t type, const uint8_t *val, size_t len) {
    switch (type) {
    case LYR_ASN_INTEGER: {
        long v;
        if (len == 4) {
            int32_t x;
            memcpy(&x, val, 4);
            v = x;
        } else if (len == sizeof(long)) {
            memcpy(&v, val, sizeof v);
        } else {
            return false;
        }
        return snmp_set_var_typed_value(vb, ASN_INTEGER, &v, sizeof v) == 0;
    }
    case LYR_ASN_COUNTER:
    case LYR_ASN_GAUGE:
    case LYR_ASN_TIMETICKS: {
        if (len != 4) return false;
        uint32_t x;
        memcpy(&x, val, 4);
        u_long v = x;
        return snmp_set_var_typed_value(vb, type, &v, sizeof v) == 0;
    }
    case LYR_ASN_IPADDRESS:
        if (len != 4) return false;
        return snmp_set_var_typed_value(vb, ASN_IPADDRESS, val, 4) == 0;
    case LYR_ASN_OCTET_STR:
        if (len > 0xffff) return false;
        return snmp_set_var_typed_value(vb, ASN_OCTET_STR, len ? val : (const uint8_t *)"", len) ==
               0;
    default: return false;
    }
}

// The answer to one GET or GETNEXT variable, taken from the rows apart from the library's request
// so that it can be made while the request waits (on a handler thread) and put in afterwards.
struct Answer {
    int error = 0;         // an error or exception for the variable; 0: none
    bool found = false;    // a value was found (GETNEXT: unanswered otherwise, the library goes on)
    std::vector<oid> name; // GETNEXT: the OID answered
    uint8_t type = 0;
    std::vector<uint8_t> value;
};

// One variable of a request as asked.
struct Asked {
    std::vector<oid> name;
};

void keep_value(Answer &ans, uint8_t type, const uint8_t *v, size_t len) {
    ans.found = true;
    ans.type = type;
    ans.value.assign(v, v + len);
}

void answer_get(Group *g, const Asked &q, Answer &ans) {
    lyr_oid name[LYR_SNMP_MAX_OID_LEN];
    size_t len;
    snmp_variable_entry *row = nullptr;
    if (request_name(q.name.data(), q.name.size(), name, &len)) row = row_of(g, name, len);
    if (!row || !row->findVar) {
        ans.error = SNMP_NOSUCHOBJECT;
        return;
    }
    size_t var_len = 0;
    lyr_write_method wm = nullptr;
    uint8_t *v = row->findVar(row, name, &len, 1, &var_len, &wm);
    if (!v) {
        ans.error = SNMP_NOSUCHINSTANCE;
        return;
    }
    keep_value(ans, row->type, v, var_len);
}

void answer_getnext(Group *g, const Asked &q, Answer &ans) {
    // A request longer than a row holds is cut; the answer must still sort after the full one.
    lyr_oid req[LYR_SNMP_MAX_OID_LEN];
    size_t reqlen = std::min<size_t>(q.name.size(), LYR_SNMP_MAX_OID_LEN);
    for (size_t i = 0; i < reqlen; ++i)
        req[i] = static_cast<lyr_oid>(std::min<oid>(q.name[i], UINT32_MAX));
    for (auto &row : g->rows) {
        if (!row.findVar) continue;
        if (oid_compare(req, std::min<size_t>(reqlen, row.namelen), row.name, row.namelen) > 0)
            continue; // the request lies after this column
        lyr_oid name[LYR_SNMP_MAX_OID_LEN];
        memcpy(name, req, reqlen * sizeof(lyr_oid));
        size_t len = reqlen, var_len = 0;
        lyr_write_method wm = nullptr;
        uint8_t *v = row.findVar(&row, name, &len, 0, &var_len, &wm);
        if (!v || len == 0 || len > LYR_SNMP_MAX_OID_LEN) continue;
        // A handler that does not move forward, or leaves the group, would loop a walk.
        if (cmp_mixed(name, len, q.name.data(), q.name.size()) <= 0) continue;
        if (len < g->oid_.size() ||
            oid_compare(name, g->oid_.size(), g->oid_.data(), g->oid_.size()) != 0)
            continue;
        ans.name.assign(name, name + len);
        keep_value(ans, row.type, v, var_len);
        return;
    }
}

// Puts an answer into the library's request.
void put_answer(int mode, netsnmp_request_info *r, const Answer &ans) {
    if (ans.error) {
        netsnmp_request_set_error(r, ans.error);
        return;
    }
    if (!ans.found) return;
    if (mode == MODE_GETNEXT &&
        snmp_set_var_objid(r->requestvb, ans.name.data(), ans.name.size()) != 0) {
        netsnmp_request_set_error(r, SNMP_ERR_GENERR);
        return;
    }
    if (!set_answer(r->requestvb, ans.type, ans.value.data(), ans.value.size()))
        netsnmp_request_set_error(r, SNMP_ERR_GENERR);
}

void answer(Group *g, int mode, const Asked &q, Answer &ans) {
    if (mode == MODE_GET)
        answer_get(g, q, ans);
    else
        answer_getnext(g, q, ans);
}

// One variable of a SET as the manager sent it, apart from the library's request.
struct SetVar {
    std::vector<oid> name;
    uint8_t type = 0;
    long integer = 0;           // the integer types' value
    std::vector<uint8_t> bytes; // any other type's value
};

SetVar set_var_of(const netsnmp_variable_list *vb) {
    SetVar v;
    v.name.assign(vb->name, vb->name + vb->name_length);
    v.type = vb->type;
    switch (vb->type) {
    case ASN_INTEGER:
    case ASN_COUNTER:
    case ASN_GAUGE:
    case ASN_TIMETICKS: v.integer = vb->val.integer ? *vb->val.integer : 0; break;
    case ASN_NULL: break;
    default:
        if (vb->val_len && vb->val.string)
            v.bytes.assign(vb->val.string, vb->val.string + vb->val_len);
        break;
    }
    return v;
}

// What one phase of a SET answers for a variable: the error to set on it, 0 for none.
int do_set(Group *g, const SetVar &q, int phase) {
    lyr_oid name[LYR_SNMP_MAX_OID_LEN];
    size_t len;
    snmp_variable_entry *row = nullptr;
    if (request_name(q.name.data(), q.name.size(), name, &len)) row = row_of(g, name, len);
    if (!row || !row->findVar) return SNMP_ERR_NOTWRITABLE;
    size_t var_len = 0, n = len;
    lyr_write_method wm = nullptr;
    uint8_t *stat = row->findVar(row, name, &n, 1, &var_len, &wm);
    if (!wm) return SNMP_ERR_NOTWRITABLE;
    // The handler may have touched the name; it gets the request's again.
    request_name(q.name.data(), q.name.size(), name, &len);
    static uint8_t empty[1];
    uint8_t word[sizeof(long)];
    std::vector<uint8_t> bytes = q.bytes;
    uint8_t *val = nullptr;
    size_t val_len = 0;
    switch (q.type) {
    case ASN_INTEGER:
    case ASN_COUNTER:
    case ASN_GAUGE:
    case ASN_TIMETICKS: {
        long v = q.integer;
        bool fits = q.type == ASN_INTEGER ? (v >= INT32_MIN && v <= INT32_MAX)
                                          : (v >= 0 && v <= static_cast<long>(UINT32_MAX));
        if (fits) {
            uint32_t x = static_cast<uint32_t>(v);
            memcpy(word, &x, 4);
            val_len = 4;
        } else {
            memcpy(word, &v, sizeof v);
            val_len = sizeof v;
        }
        val = word;
        break;
    }
    case ASN_NULL: break;
    default:
        val = bytes.empty() ? empty : bytes.data();
        val_len = bytes.size();
        break;
    }
    int status = wm(phase, val, q.type, val_len, stat, name, len, row);
    // What commit and free answer no longer changes the request's outcome; an undo that could
    // not take back what was applied must be told.
    if (phase == UNDO) return status != SNMP_ERR_NOERROR ? SNMP_ERR_UNDOFAILED : 0;
    if (phase != RESERVE1 && phase != ACTION) return 0;
    if (status < 0 || status > SNMP_ERR_INCONSISTENTNAME) status = SNMP_ERR_GENERR;
    return status;
}

// The phase of a SET the library's mode stands for that the rows' handlers take; -1 for any
// other mode (the second reserve phase included: the first checked everything).
int set_phase(int mode) {
    switch (mode) {
    case MODE_SET_RESERVE1: return RESERVE1;
    case MODE_SET_ACTION: return ACTION;
    case MODE_SET_COMMIT: return COMMIT;
    case MODE_SET_FREE: return FREE;
    case MODE_SET_UNDO: return UNDO;
    default: return -1;
    }
}

// A GET, a GETNEXT or a phase of a SET handed to a handler thread of its own: its answers are
// made there (a wait on a chip or an ONU gives the turn up, and the loop goes on reading the
// master meanwhile) and put into the library's request by the agent's own registration, which is
// the only one that calls into the library.
struct Job {
    Agent *a;
    Group *g;
    int mode;
    int phase = -1; // a SET's phase, -1 for a GET or GETNEXT
    netsnmp_delegated_cache *cache;
    std::vector<Asked> asked; // the variables not yet processed, in the request's order
    std::vector<Answer> answers;
    std::vector<SetVar> set; // a SET's variables not yet processed, in the request's order
    std::vector<int> errors; // what the phase answered for each
};

int run_job(struct thread *t);
int on_answered(struct thread *t);
void resync(Agent *a);

// A GET or GETNEXT as the manager sent it, or a phase of a SET. A GETBULK is answered in place,
// the library counting its repetitions as each handler returns (a master in front turns a
// manager's GETBULK into GETNEXTs); so is the GET the library makes first for a GETNEXT whose
// range starts with the OID asked (only a group's own OID, which no row answers).
bool may_delegate(netsnmp_agent_request_info *reqinfo) {
    if (set_phase(reqinfo->mode) >= 0) return true;
    if (reqinfo->mode != MODE_GET && reqinfo->mode != MODE_GETNEXT) return false;
    return reqinfo->asp && reqinfo->asp->pdu && reqinfo->asp->pdu->command == reqinfo->mode;
}

bool delegate(Group *g, netsnmp_mib_handler *h, netsnmp_handler_registration *reg,
              netsnmp_agent_request_info *reqinfo, netsnmp_request_info *requests) {
    Agent *a = g_agent;
    auto job = std::make_unique<Job>();
    job->a = a;
    job->g = g;
    job->mode = reqinfo->mode;
    job->phase = set_phase(reqinfo->mode);
    size_t n = 0;
    for (netsnmp_request_info *r = requests; r; r = r->next) {
        if (r->processed) continue;
        if (job->phase >= 0)
            job->set.push_back(set_var_of(r->requestvb));
        else
            job->asked.push_back(Asked{std::vector<oid>(
                r->requestvb->name, r->requestvb->name + r->requestvb->name_length)});
        ++n;
    }
    if (n == 0) return true;
    job->cache = netsnmp_create_delegated_cache(h, reg, reqinfo, requests, nullptr);
    if (!job->cache) return false;
    Job *j = job.release();
    lyr_loop_frontend(a->lc->master, j, 1);
    if (j->phase >= 0 && a->set_running) {
        // Another SET's phase is being made: this one comes after it.
        a->sets.push_back(j);
    } else if (!thread_add_event(a->lc->master, run_job, j, 0)) {
        lyr_loop_frontend(a->lc->master, j, 0);
        netsnmp_free_delegated_cache(j->cache);
        delete j;
        return false;
    } else if (j->phase >= 0) {
        a->set_running = true;
    }
    for (netsnmp_request_info *r = requests; r; r = r->next)
        if (!r->processed) r->delegated = REQUEST_IS_DELEGATED;
    return true;
}

int run_job(struct thread *t) {
    auto *j = static_cast<Job *>(THREAD_ARG(t));
    j->answers.resize(j->asked.size());
    for (size_t i = 0; i < j->asked.size(); ++i) answer(j->g, j->mode, j->asked[i], j->answers[i]);
    j->errors.resize(j->set.size());
    for (size_t i = 0; i < j->set.size(); ++i) j->errors[i] = do_set(j->g, j->set[i], j->phase);
    Agent *a = j->a;
    lyr_loop_frontend(a->lc->master, j, 0);
    a->answered.push_back(j);
    thread_add_event(a->lc->master, on_answered, a, 0);
    return 0;
}

// The SET phase that waited for the one just made starts.
void next_set(Agent *a) {
    a->set_running = false;
    while (!a->sets.empty()) {
        Job *j = a->sets.front();
        a->sets.pop_front();
        if (thread_add_event(a->lc->master, run_job, j, 0)) {
            a->set_running = true;
            return;
        }
        // Not started: the request is answered as the library finds it (a general error).
        lyr_loop_frontend(a->lc->master, j, 0);
        if (netsnmp_delegated_cache *c = netsnmp_handler_check_cache(j->cache)) {
            for (netsnmp_request_info *r = c->requests; r; r = r->next) {
                if (!r->delegated) continue;
                r->delegated = REQUEST_IS_NOT_DELEGATED;
                netsnmp_set_request_error(c->reqinfo, r, SNMP_ERR_GENERR);
            }
        }
        netsnmp_free_delegated_cache(j->cache);
        delete j;
    }
}

// Puts the answers made into the requests still waiting for them (the master may have given up
// and closed the session meanwhile), and lets the library send what is complete.
int on_answered(struct thread *t) {
    auto *a = static_cast<Agent *>(THREAD_ARG(t));
    std::vector<Job *> done;
    done.swap(a->answered);
    for (Job *j : done) {
        if (netsnmp_delegated_cache *c = netsnmp_handler_check_cache(j->cache)) {
            size_t i = 0;
            for (netsnmp_request_info *r = c->requests; r; r = r->next) {
                if (!r->delegated) continue;
                r->delegated = REQUEST_IS_NOT_DELEGATED;
                if (j->phase < 0) {
                    if (i < j->answers.size()) put_answer(j->mode, r, j->answers[i++]);
                } else if (i < j->errors.size()) {
                    if (int e = j->errors[i++]) netsnmp_set_request_error(c->reqinfo, r, e);
                }
            }
        }
        if (j->phase >= 0) next_set(a);
        netsnmp_free_delegated_cache(j->cache);
        delete j;
    }
    if (!done.empty()) netsnmp_check_outstanding_agent_requests();
    resync(a);
    return 0;
}

int group_handler(netsnmp_mib_handler *h, netsnmp_handler_registration *reg,
                  netsnmp_agent_request_info *reqinfo, netsnmp_request_info *requests) {
    auto *g = static_cast<Group *>(h->myvoid);
    if (may_delegate(reqinfo) && delegate(g, h, reg, reqinfo, requests)) return SNMP_ERR_NOERROR;
    for (netsnmp_request_info *r = requests; r; r = r->next) {
        if (r->processed) continue;
        switch (reqinfo->mode) {
        case MODE_GET:
        case MODE_GETNEXT: {
            Answer ans;
            answer(g, reqinfo->mode,
                   Asked{std::vector<oid>(r->requestvb->name,
                                          r->requestvb->name + r->requestvb->name_length)},
                   ans);
            put_answer(reqinfo->mode, r, ans);
            break;
        }
        // Handlers check every variable in the first phase and act in the action phase, which
        // comes only when every variable passed; commit, free and undo close the request. A
        // phase that could not be delegated is answered in place.
        case MODE_SET_RESERVE1:
        case MODE_SET_ACTION:
        case MODE_SET_COMMIT:
        case MODE_SET_FREE:
        case MODE_SET_UNDO:
            if (int e = do_set(g, set_var_of(r->requestvb), set_phase(reqinfo->mode)))
                netsnmp_set_request_error(reqinfo, r, e);
            break;
        default: break;
        }
    }
    return SNMP_ERR_NOERROR;
}

// A warning the library repeats (the master agent missing, at every reconnection attempt) is
// logged once, then at most once per quiet period with the number of repeats left out.
constexpr uint64_t kRepeatQuietMs = 5 * 60 * 1000;

struct RepeatedWarning {
    std::string text;
    uint64_t logged_ms = 0;
    unsigned left_out = 0;
};
RepeatedWarning g_repeat;

int log_callback(int, int, void *server, void *client) {
    auto *m = static_cast<snmp_log_message *>(server);
    auto *lc = static_cast<lyr_ctx *>(client);
    if (!m || !m->msg) return 0;
    std::string text(m->msg);
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' '))
        text.pop_back();
    if (text.empty()) return 0;
    if (m->priority == LOG_WARNING) {
        uint64_t now = lyr_now_ms();
        if (text == g_repeat.text) {
            if (now - g_repeat.logged_ms < kRepeatQuietMs) {
                ++g_repeat.left_out;
                return 0;
            }
            if (g_repeat.left_out)
                text += " (" + std::to_string(g_repeat.left_out) +
                        " more times since it was last logged)";
        } else {
            g_repeat.text = text;
        }
        g_repeat.logged_ms = now;
        g_repeat.left_out = 0;
    } else if (m->priority <= LOG_INFO) {
        // Anything else said in between (a connection made) starts the count again.
        g_repeat.text.clear();
    }
    if (m->priority <= LOG_ERR)
        zlog_err(lc, "snmp: %s", text.c_str());
    else if (m->priority == LOG_WARNING)
        zlog_warn(lc, "snmp: %s", text.c_str());
    else if (m->priority <= LOG_INFO)
        zlog_info(lc, "snmp: %s", text.c_str());
    return 0;
}

int on_read(struct thread *t);
int on_timer(struct thread *t);

// Points the event loop at the library's present sockets and next alarm.
void resync(Agent *a) {
    struct thread_master *m = a->lc->master;
    for (struct thread *t : a->reads) thread_cancel(t);
    a->reads.clear();
    if (a->timer) thread_cancel(a->timer);
    a->timer = nullptr;
    netsnmp_large_fd_set fds;
    netsnmp_large_fd_set_init(&fds, FD_SETSIZE);
    int numfds = 0, block = 1;
    struct timeval tv = {0, 0};
    snmp_select_info2(&numfds, &fds, &tv, &block);
    for (int fd = 0; fd < numfds; ++fd) {
        if (NETSNMP_LARGE_FD_ISSET(fd, &fds)) {
            if (struct thread *t = thread_add_read(m, on_read, a, fd)) a->reads.push_back(t);
        }
    }
    netsnmp_large_fd_set_cleanup(&fds);
    if (!block) {
        long ms = tv.tv_sec * 1000L + (tv.tv_usec + 999) / 1000;
        a->timer = thread_add_timer_msec(m, on_timer, a, ms);
    }
}

// Whether the library may read the socket. Its stream read keeps the buffer it made for the
// peer's address when the read fails (nothing there, or the peer reset the connection): such a
// socket is read here first, which takes the error, so that the library sees the end of the
// connection instead (or, with nothing there, is not called).
bool worth_reading(int fd) {
    char c;
    ssize_t n;
    while ((n = recv(fd, &c, 1, MSG_PEEK | MSG_DONTWAIT)) < 0 && errno == EINTR) {
    }
    return n >= 0 || (errno != EAGAIN && errno != EWOULDBLOCK);
}

int on_read(struct thread *t) {
    auto *a = static_cast<Agent *>(THREAD_ARG(t));
    int fd = THREAD_FD(t);
    if (!worth_reading(fd)) {
        resync(a);
        return 0;
    }
    netsnmp_large_fd_set fds;
    netsnmp_large_fd_set_init(&fds, fd + 1);
    NETSNMP_LARGE_FD_SET(fd, &fds);
    snmp_read2(&fds);
    netsnmp_large_fd_set_cleanup(&fds);
    netsnmp_check_outstanding_agent_requests();
    resync(a);
    return 0;
}

int on_timer(struct thread *t) {
    auto *a = static_cast<Agent *>(THREAD_ARG(t));
    a->timer = nullptr;
    snmp_timeout();
    run_alarms();
    netsnmp_check_outstanding_agent_requests();
    resync(a);
    return 0;
}

} // namespace

extern "C" {

int snmp_init(struct lyr_ctx *lc, const lyr_oid *root, size_t root_len) {
    if (!lc || !lc->master || g_agent || !root || root_len == 0 || root_len > LYR_SNMP_MAX_OID_LEN)
        return -1;
    auto *a = new Agent;
    a->lc = lc;
    a->root.assign(root, root + root_len);

    char sock[PATH_MAX];
    const char *env = getenv("PON_AGENTX_SOCKET");
    if (env && *env)
        snprintf(sock, sizeof sock, "%s", env);
    else if (!lyr_path(sock, sizeof sock, "/var/agentx/master")) {
        delete a;
        return -1;
    }
    snmp_enable_calllog();
    snmp_register_callback(SNMP_CALLBACK_LIBRARY, SNMP_CALLBACK_LOGGING, log_callback, lc);
    netsnmp_ds_set_boolean(NETSNMP_DS_APPLICATION_ID, NETSNMP_DS_AGENT_ROLE, 1);
    netsnmp_ds_set_string(NETSNMP_DS_APPLICATION_ID, NETSNMP_DS_AGENT_X_SOCKET, sock);
    // Alarms run from the event loop, not from SIGALRM.
    netsnmp_ds_set_boolean(NETSNMP_DS_LIBRARY_ID, NETSNMP_DS_LIB_ALARM_DONT_USE_SIG, 1);
    // The sub-agent keeps no files: no configuration read, no persistent state.
    netsnmp_ds_set_boolean(NETSNMP_DS_LIBRARY_ID, NETSNMP_DS_LIB_DONT_READ_CONFIGS, 1);
    netsnmp_ds_set_boolean(NETSNMP_DS_LIBRARY_ID, NETSNMP_DS_LIB_DISABLE_PERSISTENT_LOAD, 1);
    netsnmp_ds_set_boolean(NETSNMP_DS_LIBRARY_ID, NETSNMP_DS_LIB_DISABLE_PERSISTENT_SAVE, 1);
    netsnmp_ds_set_boolean(NETSNMP_DS_LIBRARY_ID, NETSNMP_DS_LIB_DONT_PERSIST_STATE, 1);
    char dir[PATH_MAX];
    if (lyr_path(dir, sizeof dir, "/var/lib/snmp"))
        netsnmp_ds_set_string(NETSNMP_DS_LIBRARY_ID, NETSNMP_DS_LIB_PERSISTENT_DIR, dir);
    // Answers are built from the rows, never from MIB files: load none (unless MIBS says so).
    setenv("MIBS", "", 0);
    if (init_agent(lc->progname[0] ? lc->progname : "pon") != 0) {
        delete a;
        return -1;
    }
    // init_agent sets the library's default interval (15 s); ours is set after it, so the pings
    // and the reconnection after a loss keep to it.
    netsnmp_ds_set_int(NETSNMP_DS_APPLICATION_ID, NETSNMP_DS_AGENT_AGENTX_PING_INTERVAL,
                       kPingInterval);
    g_agent = a;
    lc->snmp = a;
    lyr_loop_frontend(lc->master, a, 1);
    return 0;
}

int snmp_start(struct lyr_ctx *lc) {
    Agent *a = lc ? static_cast<Agent *>(lc->snmp) : nullptr;
    if (!a || a != g_agent || a->started) return -1;
    a->started = true;
    netsnmp_ds_set_boolean(NETSNMP_DS_LIBRARY_ID, NETSNMP_DS_LIB_MIB_ERRORS, 0);
    netsnmp_ds_set_int(NETSNMP_DS_LIBRARY_ID, NETSNMP_DS_LIB_MIB_WARNINGS, 0);
    init_snmp(lc->progname[0] ? lc->progname : "pon");
    resync(a);
    return 0;
}

int agentx_register_mib(struct lyr_ctx *lc, const char *name,
                        const struct snmp_variable_entry *vars, size_t varsize, size_t count,
                        const lyr_oid *group_oid, size_t oid_len, int priority, int range_subid,
                        lyr_oid range_ubound, int timeout, int flags) {
    Agent *a = lc ? static_cast<Agent *>(lc->snmp) : nullptr;
    if (!a || a != g_agent || !name || !vars || varsize < sizeof(snmp_variable_entry) ||
        count == 0 || !group_oid || oid_len == 0 || oid_len > LYR_SNMP_MAX_OID_LEN || flags != 0 ||
        priority < 0 || priority > 255)
        return -1;
    auto g = std::make_unique<Group>();
    g->name = name;
    g->oid_.assign(group_oid, group_oid + oid_len);
    const auto *p = reinterpret_cast<const unsigned char *>(vars);
    for (size_t i = 0; i < count; ++i) {
        snmp_variable_entry row;
        memcpy(&row, p + i * varsize, sizeof row);
        if (row.namelen > LYR_SNMP_MAX_OID_LEN || oid_len + row.namelen > LYR_SNMP_MAX_OID_LEN) {
            zlog_err(lc, "snmp: %s row %zu: OID too long", name, i + 1);
            return -1;
        }
        lyr_oid full[LYR_SNMP_MAX_OID_LEN];
        memcpy(full, group_oid, oid_len * sizeof(lyr_oid));
        memcpy(full + oid_len, row.name, row.namelen * sizeof(lyr_oid));
        memcpy(row.name, full, (oid_len + row.namelen) * sizeof(lyr_oid));
        row.namelen = static_cast<uint8_t>(oid_len + row.namelen);
        g->rows.push_back(row);
    }
    std::stable_sort(g->rows.begin(), g->rows.end(), [](const auto &x, const auto &y) {
        return oid_compare(x.name, x.namelen, y.name, y.namelen) < 0;
    });
    oid noid[LYR_SNMP_MAX_OID_LEN];
    for (size_t i = 0; i < oid_len; ++i) noid[i] = group_oid[i];
    netsnmp_handler_registration *reg =
        netsnmp_create_handler_registration(name, group_handler, noid, oid_len, HANDLER_CAN_RWRITE);
    if (!reg) return -1;
    reg->handler->myvoid = g.get();
    if (priority) reg->priority = priority;
    reg->range_subid = range_subid;
    reg->range_ubound = range_ubound;
    if (timeout) reg->timeout = timeout;
    if (netsnmp_register_handler(reg) != MIB_REGISTERED_OK) {
        zlog_err(lc, "snmp: registration of %s refused", name);
        return -1;
    }
    a->groups.push_back(std::move(g));
    return 0;
}

int agentx_trap2(struct lyr_ctx *lc, const lyr_oid *trap_oid, size_t trap_oid_len,
                 const lyr_oid *prefix, size_t prefix_len, const struct snmp_trap_var *vars,
                 size_t count) {
    Agent *a = lc ? static_cast<Agent *>(lc->snmp) : nullptr;
    if (!a || a != g_agent || !a->started || !trap_oid || trap_oid_len == 0 ||
        trap_oid_len > LYR_SNMP_MAX_OID_LEN || (count && (!vars || !prefix)) ||
        prefix_len > LYR_SNMP_MAX_OID_LEN)
        return -1;
    static const oid trap_name[] = {1, 3, 6, 1, 6, 3, 1, 1, 4, 1, 0}; // snmpTrapOID.0
    netsnmp_variable_list *vl = nullptr;
    oid buf[LYR_SNMP_MAX_OID_LEN];
    for (size_t i = 0; i < trap_oid_len; ++i) buf[i] = trap_oid[i];
    bool ok = snmp_varlist_add_variable(&vl, trap_name, OID_LENGTH(trap_name), ASN_OBJECT_ID, buf,
                                        trap_oid_len * sizeof(oid)) != nullptr;
    for (size_t v = 0; ok && v < count; ++v) {
        const snmp_trap_var &tv = vars[v];
        if (!tv.name || prefix_len + tv.namelen > LYR_SNMP_MAX_OID_LEN || (!tv.val && tv.val_len)) {
            ok = false;
            break;
        }
        size_t n = 0;
        for (size_t i = 0; i < prefix_len; ++i) buf[n++] = prefix[i];
        for (size_t i = 0; i < tv.namelen; ++i) buf[n++] = tv.name[i];
        netsnmp_variable_list *var = snmp_varlist_add_variable(&vl, buf, n, ASN_NULL, nullptr, 0);
        ok = var && set_answer(var, tv.type, static_cast<const uint8_t *>(tv.val), tv.val_len);
    }
    if (ok) send_v2trap(vl);
    snmp_free_varbind(vl);
    return ok ? 0 : -1;
}

} // extern "C"
