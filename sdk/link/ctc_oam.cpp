// The SDK CTC OAM command engine: device slots (added at a chip's first hello, removed at its
// time-out), the outstanding commands of each chip with their one-second time-outs, the frame
// header, and the matching of answers to commands with the bounded walks over their containers.
#include <mutex>

#include "platform/lyr/lyr_sys.h"
#include "sdk/link/ctc_oam_internal.h"

extern "C" {

// Tracks CTC OAM requests until they are answered or time out. A caller records a command under
// device, LLID, PON, type, leaf and instance; oam_proc_all_oam sorts received frames by their code
// byte, and cs_ctc_oam_process rebuilds the same key from an answer, takes the record out and
// passes the frame to the parser for its opcode. The device must be added before commands can be
// recorded for it. Slots and records live in one static table under a recursive lock, which lets
// the public functions call each other while holding it.
const uint8_t sdk_oui_ctc[3] = {0x11, 0x11, 0x11};
const uint8_t sdk_oui_nscrtv[3] = {0x01, 0x74, 0x09};
const uint8_t sdk_oui_gax[3] = {0x00, 0x0F, 0xE9};
const uint8_t sdk_oam_group_addr[6] = {0x01, 0x80, 0xC2, 0x00, 0x00, 0x02};

ctc_oam_device_slot g_ctc_oam_cmd_list[CTC_OAM_DEVICE_MAX];
// Counted in seconds; cs_ctc_record_alloc multiplies it by 1000.
uint32_t ctc_oam_timeout = 1;
uint8_t g_ctc_oam_debug = 0;

} // extern "C"

namespace {

// The list is changed by callers, the timer thread, the OAM receive threads and the hello
// threads; this lock keeps each change whole. Handlers and sends run without it.
std::recursive_mutex g_list_mu;

// A record's timer carries the record's place and incarnation, so a timer that fires after its
// record was answered and reused finds nothing.
uint32_t g_record_gen;

// Packs the table position into the low 20 bits and the generation above them: generation 5 at
// position 3 becomes 0x500003. The 28-bit generation makes this 48 bits in all, so the argument
// needs a 64-bit pointer.
void *timer_arg(const ctc_oam_cmd_record *r) {
    for (uint32_t s = 0; s < CTC_OAM_DEVICE_MAX; s++) {
        const ctc_oam_device_slot &d = g_ctc_oam_cmd_list[s];
        if (r >= d.cmd && r < d.cmd + CTC_OAM_CMD_MAX) {
            uint64_t pos = uint64_t(s) * CTC_OAM_CMD_MAX + uint64_t(r - d.cmd);
            return reinterpret_cast<void *>(uintptr_t((uint64_t(r->gen) << 20) | pos));
        }
    }
    // A null argument decodes to position 0 and generation 0, and no live record has generation 0.
    return nullptr;
}

ctc_oam_cmd_record *record_of_arg(void *arg, uint32_t *gen) {
    uint64_t v = uint64_t(uintptr_t(arg));
    uint64_t pos = v & 0xFFFFF;
    *gen = uint32_t(v >> 20);
    // Twenty bits can name more positions than the table has, so the range is checked before
    // indexing.
    if (pos >= uint64_t(CTC_OAM_DEVICE_MAX) * CTC_OAM_CMD_MAX) return nullptr;
    return &g_ctc_oam_cmd_list[pos / CTC_OAM_CMD_MAX].cmd[pos % CTC_OAM_CMD_MAX];
}

// Call with g_list_mu held. It also cleans up a half-built record after a failed allocation, which
// is why each resource is tested before it is given back.
void record_release(ctc_oam_cmd_record *r) {
    if (r->cmd_type == CTC_CMD_SET_SW && r->leaf == CTC_LEAF_UPGRADE) {
        if (r->timer) cs_timer_del(r->timer);
        if (r->upgrade) ctc_upgrade_state_free(r->upgrade);
        if (r->lock) cs_mutex_destroy(r->lock);
        r->upgrade = nullptr;
        r->lock = 0;
    } else if (r->timer) {
        cs_timer_del(r->timer);
    }
    r->timer = 0;
    r->in_use = 0;
    // Generation 0 marks a released record, so an expiry still on its way no longer matches.
    r->gen = 0;
}

void request_timeout_cb(void *arg) {
    uint32_t gen;
    ctc_oam_cmd_record *r = record_of_arg(arg, &gen);
    if (!r) return;
    std::lock_guard<std::recursive_mutex> g(g_list_mu);
    // While this callback waited for the lock, the record may have been answered, or even reused
    // for another command. The generation tells these cases apart from a real time-out.
    if (!r->in_use || r->gen != gen) return;
    r->timer = 0; // a once timer that fired is released already
    cs_ctc_oam_request_timeout(r);
}

// Size of the instance TLV at p, or 0 when p holds none.
uint32_t instance_at(const uint8_t *p, uint32_t room, uint8_t *index) {
    // cs_ctc_oam_port_index_info gets no length, so the room is checked first: it reads up to p[4]
    // for branch 0x36 and up to p[7] for 0x37.
    if (room < 5 || (p[0] != 0x36 && p[0] != 0x37)) return 0;
    if (p[0] == 0x37 && room < 8) return 0;
    uint16_t idx;
    uint32_t size;
    uint8_t branch;
    if (cs_ctc_oam_port_index_info(p, &idx, &size, &branch) != 0) return 0;
    *index = uint8_t(idx);
    return size;
}

// Secrets never reach a dump: the authentication answer's password and the password fields
// of the voice variables in get answers.
void mask_secrets(uint8_t *f, uint32_t n) {
    if (n > 22 && f[21] == 0x05 && f[22] == 0x02)
        for (uint32_t i = 50; i < 62 && i < n; i++) f[i] = 0;
    if (n <= 22 || (f[21] != 0x02 && f[21] != 0x01 && f[21] != 0x03)) return;
    uint32_t off = 22;
    // Each round moves on by at least the four header bytes, and the guard caps the walk at 256
    // containers.
    for (int guard = 0; guard < 256 && off + 4 <= n && f[off]; guard++) {
        // A width byte of 0x80 or more is a code without a value behind it, so that container is
        // just its four header bytes.
        uint8_t w = f[off + 3];
        uint32_t len = w >= 0x80 ? 4 : 4u + w;
        uint16_t leaf = uint16_t(f[off + 1] << 8 | f[off + 2]);
        if (f[off] == 0xC7 && w < 0x80) {
            uint32_t at = 0, cnt = 0;
            if (leaf == 0x0062) at = 46, cnt = 32; // PPPoE password
            if (leaf == 0x0068) at = 48, cnt = 16; // SIP user password
            // read and write communities of the SNMP variable (IPv4 or IPv6 trap host)
            if (leaf == 0x000A) at = w >= 117 ? 53 : 41, cnt = 64;
            // Bounded by both the container and the frame. For leaf 0x0062 as the first container
            // at 22, the value starts at 26 and the cleared bytes are 72 to 103.
            for (uint32_t i = 0; i < cnt && at + i < w && off + 4 + at + i < n; i++)
                f[off + 4 + at + i] = 0;
        }
        off += len;
    }
}

} // namespace

// The dump of the OAM stack's format, on the SDK console.
void ctc_oam_dump(const char *title, const uint8_t *frame, uint32_t len) {
    // Works on a copy so that masking leaves the caller's frame, which is still to be parsed or
    // sent, unchanged. Frames longer than the copy are shown cut off.
    uint8_t copy[CTC_OAM_FRAME_MAX + 200];
    uint32_t n = len > sizeof copy ? uint32_t(sizeof copy) : len;
    memcpy(copy, frame, n);
    mask_secrets(copy, n);
    cs_printf(" \n%s\n------------------------------------------------\n", title ? title : "");
    char line[80];
    size_t at = 0;
    for (uint32_t i = 0; i < n; i++) {
        // A full line takes 16 * 3 characters plus one gap, 49 in all, which fits the 80-byte
        // buffer.
        at += size_t(snprintf(line + at, sizeof line - at, "%02x ", copy[i]));
        if (i % 16 == 7) at += size_t(snprintf(line + at, sizeof line - at, " "));
        if (i % 16 == 15 || i + 1 == n) {
            cs_printf("%s\n", line);
            at = 0;
        }
    }
    cs_printf(" \n");
}

uint32_t ctc_oam_scaled_ms(uint32_t ms) {
    return uint32_t(lyr_scaled(ms, 10));
}

extern "C" {

// The caller holds g_list_mu.
static void release_records(ctc_oam_device_slot *s) {
    for (auto &c : s->cmd)
        if (c.in_use) record_release(&c);
}

int cs_ctc_oam_add_device(uint16_t device) {
    std::lock_guard<std::recursive_mutex> g(g_list_mu);
    ctc_oam_device_slot *free_slot = nullptr;
    for (auto &s : g_ctc_oam_cmd_list) {
        if (s.in_use && s.device == device) {
            cs_log_msg(6, CS_MOD_OAM, "Device already exist, device = %d \n", device);
            return -1;
        }
        // The scan goes on after a free slot is found, because the same device may sit in a later
        // slot and must be refused.
        if (!s.in_use && !free_slot) free_slot = &s;
    }
    if (!free_slot) {
        cs_log_msg(6, CS_MOD_OAM, "Too many device found \n");
        return -1;
    }
    free_slot->device = device;
    free_slot->in_use = 1;
    // Old contents can be wiped without a release, since cs_ctc_oam_remove_device already gave
    // back the timers and upgrade state of this slot.
    memset(free_slot->cmd, 0, sizeof(free_slot->cmd));
    return 0;
}

int cs_ctc_oam_remove_device(uint16_t device) {
    std::lock_guard<std::recursive_mutex> g(g_list_mu);
    ctc_oam_device_slot *s = cs_ctc_oam_find_device(device);
    if (!s) return -1;
    release_records(s); // no timer of a removed chip fires later
    s->in_use = 0;
    s->device = 0xFFFF;
    return 0;
}

// The result points into the table and stays tied to this device only while the lock is held, so
// callers in this layer take the lock first and nest this call.
ctc_oam_device_slot *cs_ctc_oam_find_device(uint16_t device) {
    std::lock_guard<std::recursive_mutex> g(g_list_mu);
    for (auto &s : g_ctc_oam_cmd_list)
        if (s.in_use && s.device == device) return &s;
    return nullptr;
}

void cs_ctc_oam_init_device_list(void) {
    std::lock_guard<std::recursive_mutex> g(g_list_mu);
    // Must come before the memset, which would erase the timer ids, upgrade pointers and mutex
    // handles needed to release them.
    for (auto &s : g_ctc_oam_cmd_list)
        if (s.in_use) release_records(&s);
    memset(g_ctc_oam_cmd_list, 0, sizeof(g_ctc_oam_cmd_list));
}

void cs_ctc_oam_debug_set(uint8_t value) {
    g_ctc_oam_debug = value;
}

// ---- commands --------------------------------------------------------------------------------

ctc_oam_cmd_record *cs_ctc_record_find_with_cmd(uint16_t device, uint16_t llid, uint16_t pon,
                                                uint8_t cmd_type, uint16_t leaf, uint8_t instance) {
    cs_log_msg(4, CS_MOD_OAM, "(Find CMD) llid 0x%x; opcode %d; leaf %d\n", llid, cmd_type, leaf);
    std::lock_guard<std::recursive_mutex> g(g_list_mu);
    ctc_oam_device_slot *s = cs_ctc_oam_find_device(device);
    if (!s) {
        cs_printf("The device doesn't exist, device id = %d \n", device);
        return nullptr;
    }
    for (auto &c : s->cmd)
        if (c.in_use && c.llid == llid && c.pon == pon && c.cmd_type == cmd_type &&
            c.leaf == leaf && c.instance == instance)
            return &c;
    return nullptr;
}

// Does not look for a duplicate key; cs_ctc_oam_add_cmd_into_list does that. Returns null for an
// unknown device, a full slot, or when the timer, upgrade state or mutex cannot be created.
ctc_oam_cmd_record *cs_ctc_record_alloc(uint16_t device, uint16_t llid, uint16_t pon,
                                        uint8_t cmd_type, uint16_t leaf, const uint32_t ctx[2],
                                        uint8_t instance) {
    std::lock_guard<std::recursive_mutex> g(g_list_mu);
    ctc_oam_device_slot *s = cs_ctc_oam_find_device(device);
    if (!s) {
        cs_printf("The device doesn't exist, device id = %d \n", device);
        return nullptr;
    }
    ctc_oam_cmd_record *r = nullptr;
    for (auto &c : s->cmd)
        if (!c.in_use) {
            r = &c;
            break;
        }
    if (!r) return nullptr;
    memset(r, 0, sizeof *r);
    r->in_use = 1;
    r->pon = pon;
    r->llid = llid;
    r->cmd_type = cmd_type;
    r->leaf = leaf;
    r->device = device;
    r->ctx[0] = ctx ? ctx[0] : 0;
    r->ctx[1] = ctx ? ctx[1] : 0;
    r->instance = instance;
    // Cut to 28 bits so that it fits above the position in the timer argument. When the cut value
    // is 0, as for a counter of 0x10000000, the next number is taken, because 0 means released.
    r->gen = ++g_record_gen & 0xFFFFFFF;
    if (!r->gen) r->gen = ++g_record_gen & 0xFFFFFFF;
    // An upgrade command gets no timer here; it owns its transfer state and a mutex instead, and
    // record_release frees both.
    if (cmd_type == CTC_CMD_SET_SW && leaf == CTC_LEAF_UPGRADE) {
        r->upgrade = ctc_upgrade_state_new();
        if (!r->upgrade || cs_mutex_init(&r->lock, "ctc_image_up", 0) != 0) {
            record_release(r);
            return nullptr;
        }
    } else {
        // The lock is still held, so a timer that fires at once waits in request_timeout_cb until
        // r->timer is stored and the record is complete.
        r->timer = cs_timer_add(ctc_oam_scaled_ms(ctc_oam_timeout * 1000), request_timeout_cb,
                                timer_arg(r));
        if (!r->timer) {
            cs_log_msg(7, CS_MOD_HELLO, "CTC OAM Record cs_timer_add failed.\n");
            record_release(r);
            return nullptr;
        }
    }
    cs_log_msg(4, CS_MOD_OAM, "Add record :: cmd_type %x; leaf %x; llid %x; position %d.\n",
               cmd_type, leaf, llid, int(r - s->cmd));
    return r;
}

void cs_ctc_record_free(ctc_oam_cmd_record *r) {
    if (!r) return;
    cs_log_msg(4, CS_MOD_OAM, "Free: command type %x; leaf %x; llid %x.\n", r->cmd_type, r->leaf,
               r->llid);
    std::lock_guard<std::recursive_mutex> g(g_list_mu);
    // Tested under the lock, so freeing a record that has already timed out does nothing.
    if (r->in_use) record_release(r);
}

int cs_ctc_oam_add_cmd_into_list(uint16_t device, uint16_t llid, uint16_t pon, uint8_t cmd_type,
                                 uint16_t leaf, uint32_t ctx0, uint32_t ctx1, uint8_t instance) {
    // Held over both the search and the allocation, so two threads cannot both add the same key. A
    // command still outstanding under that key gives -1.
    std::lock_guard<std::recursive_mutex> g(g_list_mu);
    if (cs_ctc_record_find_with_cmd(device, llid, pon, cmd_type, leaf, instance)) return -1;
    const uint32_t ctx[2] = {ctx0, ctx1};
    return cs_ctc_record_alloc(device, llid, pon, cmd_type, leaf, ctx, instance) ? 0 : -1;
}

// A request opcode and its answer map to the same type (0x01 and 0x02, 0x03 and 0x04), which is
// what lets an answer find its command.
uint8_t cs_ctc_oam_get_cmd_type(uint8_t opcode, uint8_t branch, const uint8_t *oui) {
    uint8_t t;
    bool get = opcode == 0x01 || opcode == 0x02;
    bool set = opcode == 0x03 || opcode == 0x04;
    if (!get && !set) return CTC_CMD_UNKNOWN;
    if (get)
        t = branch == 0xC7 ? CTC_CMD_GET_STD : branch == 0x07 ? CTC_CMD_GET_07 : CTC_CMD_UNKNOWN;
    else
        t = branch == 0xC7   ? CTC_CMD_SET_STD
            : branch == 0xC9 ? CTC_CMD_SET_EXT_ACTION
            : branch == 0x09 ? CTC_CMD_SET_STD_ACTION
            : branch == 0x07 ? CTC_CMD_SET_07
                             : CTC_CMD_UNKNOWN;
    // The vendor OUI wins over the branch, even an unknown one: opcode 0x02 with branch 0xC7 and
    // OUI 00 0F E9 gives CTC_CMD_GAX_GET, not CTC_CMD_GET_STD. A null oui keeps the branch's type.
    if (oui && memcmp(oui, sdk_oui_gax, 3) == 0) t = get ? CTC_CMD_GAX_GET : CTC_CMD_GAX_SET;
    if (oui && memcmp(oui, sdk_oui_nscrtv, 3) == 0)
        t = get ? CTC_CMD_NSCRTV_GET : CTC_CMD_NSCRTV_SET;
    return t;
}

// Returns 0 for a known instance TLV and 1 otherwise, leaving the outputs untouched then. Each
// output pointer may be null. The caller must make sure that 5 or 8 bytes are readable.
int cs_ctc_oam_port_index_info(const uint8_t *tlv, uint16_t *index, uint32_t *size,
                               uint8_t *branch) {
    if (!tlv) return 1;
    uint16_t leaf = uint16_t(tlv[1] << 8 | tlv[2]);
    if (tlv[0] == 0x36 && (leaf == 0x0001 || leaf == 0x0004)) {
        if (index) *index = tlv[4];
        if (size) *size = 5;
    } else if (tlv[0] == 0x37 && (leaf == 0x0001 || leaf == 0x0003 || leaf == 0x0004)) {
        if (index) *index = uint16_t(tlv[6] << 8 | tlv[7]);
        if (size) *size = 8;
    } else {
        return 1;
    }
    if (branch) *branch = tlv[0];
    return 0;
}

uint16_t epon_get_pon_id_from_llid(uint32_t word) {
    // Undoes the pon * 256 + llid packing used for unit here: PON 2 with LLID 3 is 0x0203 and
    // gives 2. This holds while the LLID is below 256.
    return uint16_t((word >> 8) & 0xFF);
}

int epon_build_ctc_oam_header(uint16_t device, uint16_t pon, uint8_t opcode, uint8_t *frame) {
    if (!frame) return -1;
    // Clears CTC_OAM_FRAME_MAX bytes, so the buffer must be at least that long. The payload starts
    // at offset 22, after the opcode.
    memset(frame, 0, CTC_OAM_FRAME_MAX);
    memcpy(frame, sdk_oam_group_addr, 6);
    // The PON MAC cache is kept by chip number; the layer's key is the device id.
    int32_t chip = epon_index_find_by_device_id(device);
    if (chip >= 0 && chip < 2 && pon < 4) memcpy(frame + 6, pon_mac_addr[chip][pon], 6);
    frame[12] = 0x88;
    frame[13] = 0x09;
    frame[14] = 0x03;
    frame[15] = 0x00;
    frame[16] = 0x50;
    frame[17] = 0xFE;
    memcpy(frame + 18, sdk_oui_ctc, 3);
    frame[21] = opcode;
    return 0;
}

// ---- handler table (empty in this system) ----------------------------------------------------

ctc_oam_handler_t cs_ctc_oam_get_handler(uint8_t, uint16_t) {
    // Always null, so each use tests the result first: answers are still matched and parsed, and
    // time-outs just print and release the record.
    return nullptr;
}
int cs_ctc_oam_is_handler_port_based(uint8_t, uint16_t) {
    return 0;
}

// The results lie on the stack of proc_set_rsp, so an implementation that needs them later must
// copy them.
void cs_ctc_oam_set_callback_handler(const ctc_oam_set_result *, uint32_t) {}
void cs_ctc_oam_get_callback_handler(void) {}
int cs_ctc_oam_port_info_set_callback(void) {
    return 0;
}
int cs_ctc_oam_port_phy_get_callback(void) {
    return 0;
}
int cs_ctc_oam_port_info_get_callback(void) {
    return 0;
}
int cs_ctc_oam_onu_info_get_callback(void) {
    return 0;
}
void ctc_oam_test_res(void) {}

// ---- time-out ----------------------------------------------------------------------------------

void cs_ctc_oam_request_timeout(ctc_oam_cmd_record *r) {
    std::lock_guard<std::recursive_mutex> g(g_list_mu);
    if (!r || !r->in_use) return;
    ctc_oam_handler_t h = cs_ctc_oam_get_handler(r->cmd_type, r->leaf);
    uint32_t unit = uint32_t(r->pon) * 256 + r->llid;
    if (!h) {
        cs_printf("Timeout: command_type %x; leaf %x; llid %x.\n", r->cmd_type, r->leaf, unit);
        record_release(r);
        return;
    }
    // Once released, the record may be claimed by another command, so the handler's arguments come
    // from this copy.
    ctc_oam_cmd_record copy = *r;
    bool port = cs_ctc_oam_is_handler_port_based(r->cmd_type, r->leaf) != 0;
    bool dba = (r->cmd_type == CTC_CMD_DBA_GET || r->cmd_type == CTC_CMD_SET_SW) &&
               r->leaf == CTC_LEAF_DBA;
    if (dba)
        record_release(r);
    else
        r->in_use = 0;
    ctc_oam_handler_args a{};
    a.ctx[0] = copy.ctx[0];
    a.ctx[1] = copy.ctx[1];
    a.device = copy.device;
    a.unit = unit;
    a.status = CTC_STATUS_TIMEOUT;
    a.instance = copy.instance;
    a.port_based = port;
    // A type without a case here loses its time-out silently, since the record is already
    // released; a new command type that has a handler must be added to the list.
    switch (copy.cmd_type) {
    case 1:
    case 2:
    case 3:
    case 4:
    case 5:
    case 6:
    case 7:
    case 8:
    case 10:
    case 11:
    case 12:
    case 13:
    case 16: h(&a); break;
    default: break;
    }
}

// ---- receive side ------------------------------------------------------------------------------

static void proc_set_rsp(const uint8_t *f, uint32_t len) {
    ctc_oam_set_result res[CTC_SET_RESULT_MAX];
    uint32_t n = 0, off = 22;
    // Drops by the same amount as off grows, so off + budget stays equal to len.
    int32_t budget = int32_t(len) - 22;
    bool seen_instance = false;
    while (budget > 0 && off + 4 <= len && f[off] != 0) {
        uint8_t b = f[off];
        if (b == 0x36 || b == 0x37) {
            uint8_t idx;
            uint32_t s = instance_at(f + off, len - off, &idx);
            // Without a known size the walk cannot step over the TLV, so it ends; the results
            // gathered so far are still delivered.
            if (!s) break;
            seen_instance = true;
            off += s;
            budget -= int32_t(s);
            continue;
        }
        if (b != 0x07 && b != 0x09 && b != 0xC7 && b != 0xC9) break;
        // Results beyond the array are dropped, but the walk continues.
        if (n < CTC_SET_RESULT_MAX) {
            uint16_t leaf = uint16_t(f[off + 1] << 8 | f[off + 2]);
            uint8_t type = cs_ctc_oam_get_cmd_type(0x04, b, f + 18);
            uint8_t w = f[off + 3];
            // 0x80 is reported as 0; other codes pass through unchanged.
            res[n].result = w == 0x80 ? 0 : w;
            if (cs_ctc_oam_is_handler_port_based(type, leaf) && !seen_instance) res[n].result = 3;
            res[n].done = 1;
            res[n].cmd_type = type;
            res[n].leaf = leaf;
            n++;
        }
        // A set result is just branch, two leaf bytes and the code, with no value after it.
        off += 4;
        budget -= 4;
    }
    cs_ctc_oam_set_callback_handler(res, n);
}

// Classification data of one instance, and the joined multicast control result.
struct get_slot {
    uint8_t index = 0;
    uint8_t data[CTC_CLASSIF_MAX + 4] = {};
    uint32_t len = 0, rules = 0, parts = 0;
    bool mc_here = false;
};

// Gathers the frame's classification rules per instance and its multicast entries into one block,
// and calls the handlers after the walk. Containers split over several parts thus reach a handler
// as one. The data lies on this function's stack and is valid only during the handler call.
static void proc_var_rsp(uint16_t device, uint32_t unit, const uint8_t *f, uint32_t len,
                         const uint32_t ctx[2]) {
    get_slot slots[16];
    uint32_t nslots = 0;
    get_slot *cur = nullptr;
    uint8_t mc[7 + CTC_MC_ENTRIES_MAX * 10] = {};
    uint32_t mc_entries = 0, mc_parts = 0, mc_width = 0;
    uint32_t off = 22;
    int32_t budget = int32_t(len) - 22;
    ctc_oam_handler_args a{};
    a.ctx[0] = ctx[0];
    a.ctx[1] = ctx[1];
    a.device = device;
    a.unit = unit;
    while (budget > 0 && off + 4 <= len && f[off] != 0) {
        uint8_t b = f[off], w = f[off + 3];
        uint16_t leaf = uint16_t(f[off + 1] << 8 | f[off + 2]);
        if (b == 0x36 || b == 0x37) {
            uint8_t idx;
            uint32_t s = instance_at(f + off, len - off, &idx);
            if (!s) break;
            if (nslots < 16) {
                cur = &slots[nslots++];
                cur->index = idx;
            }
            off += s;
            budget -= int32_t(s);
            continue;
        }
        uint32_t clen = w >= 0x80 ? 4 : 4u + w;
        if (off + clen > len) break; // a container past the frame's end ends the walk
        const uint8_t *v = f + off + 4;
        if ((b == 0x07 || b == 0xC7) && leaf == 0x0031 && w < 0x80 && w >= 2) {
            if (!cur) {
                // cur is null only until the first slot is taken, so this is slot 0 and the index
                // stays in range. Variables before any instance TLV count as instance 0.
                cur = &slots[nslots++];
                cur->index = 0;
            }
            if (cur->len == 0) {
                if (4u + w > CTC_CLASSIF_MAX) goto too_long;
                // The first container is copied with its four header bytes, so data[3] is its
                // width and data[5] its rule count; later parts update both.
                memcpy(cur->data, f + off, 4u + w);
                cur->len = 4u + w;
                cur->rules = v[1];
            } else {
                // later containers add their rules, up to 8 rules an instance
                uint32_t p = 2, r = 0;
                // Starts at 2 to skip the two bytes before the rules. A rule is two bytes plus the
                // length in its second byte, so a length of 6 takes 8 bytes. Rules past the eighth
                // are left out without an error.
                while (r < v[1] && p + 2 <= w && cur->rules < 8) {
                    uint32_t rl = uint32_t(v[p + 1]) + 2;
                    // A rule that would run past its container ends the joining; the rules already
                    // copied remain.
                    if (p + rl > w) break;
                    if (cur->len + rl > CTC_CLASSIF_MAX) goto too_long;
                    memcpy(cur->data + cur->len, v + p, rl);
                    cur->len += rl;
                    cur->data[3] = uint8_t(cur->data[3] + rl);
                    cur->data[5]++;
                    cur->rules++;
                    p += rl;
                    r++;
                }
            }
            cur->parts++;
        } else if (leaf == 0x0044 && w < 0x80 && w >= 3) {
            if (mc_parts == 0) memcpy(mc, f + off, 7); // head: branch, leaf, width, action, type, n
            uint32_t take = v[2];
            if (take > CTC_MC_CONTAINER_ENTRIES) take = CTC_MC_CONTAINER_ENTRIES;
            // The count in the frame is not enough by itself: with a width of 25, only (25 - 3) /
            // 10 = 2 entries can be present, whatever v[2] says.
            if (3 + take * 10 > w) take = (w - 3) / 10;
            if (mc_entries + take > CTC_MC_ENTRIES_MAX) {
                // Too many entries end the whole answer: classification data already gathered from
                // this frame is not delivered either.
                a.status = CTC_STATUS_TOO_LONG;
                if (ctc_oam_handler_t h = cs_ctc_oam_get_handler(2, 0x0044)) h(&a);
                return;
            }
            memcpy(mc + 7 + mc_entries * 10, v + 3, take * 10);
            mc_entries += take;
            mc_width = 3 + mc_entries * 10;
            // The width field is one byte: 25 entries make 253 and fit, 26 would make 263 and be
            // stored as 255. data_len carries the full size.
            if (mc_width > 255) mc_width = 255;
            mc[3] = uint8_t(mc_width);
            mc[6] = uint8_t(mc_entries);
            mc_parts++;
            if (cur) cur->mc_here = true;
        }
        off += clen;
        budget -= int32_t(clen);
    }
    for (uint32_t i = 0; i < nslots; i++) {
        if (!slots[i].len) continue;
        a.instance = slots[i].index;
        a.data = slots[i].data;
        a.data_len = slots[i].len;
        // 3 means that multicast control data came under the same instance, 1 that the rules were
        // joined from several containers, and 0 that one container held them.
        a.status = slots[i].mc_here ? 3 : slots[i].parts > 1 ? 1 : 0;
        if (ctc_oam_handler_t h = cs_ctc_oam_get_handler(2, 0x0031)) h(&a);
    }
    if (mc_parts) {
        a.instance = 0;
        a.data = mc;
        a.data_len = 7 + mc_entries * 10;
        a.status = mc_parts > 1 ? 1 : 0;
        if (ctc_oam_handler_t h = cs_ctc_oam_get_handler(2, 0x0044)) h(&a);
    }
    cs_ctc_oam_get_callback_handler();
    return;
too_long:
    a.status = CTC_STATUS_TOO_LONG;
    // Reports just the instance that overflowed; instances gathered before it are not delivered.
    a.instance = cur ? cur->index : 0;
    if (ctc_oam_handler_t h = cs_ctc_oam_get_handler(2, 0x0031)) h(&a);
}

static void proc_dba_rsp(uint16_t device, uint32_t unit, const uint8_t *f, uint32_t len,
                         const uint32_t ctx[2]) {
    ctc_oam_handler_args a{};
    a.ctx[0] = ctx[0];
    a.ctx[1] = ctx[1];
    a.device = device;
    a.unit = unit;
    // Code 1 answers a read and goes to handler type 7, code 3 answers a write and goes to type 8.
    // They match the CTC_LEAF_DBA commands that cs_ctc_oam_process looked up.
    if (f[22] == 1) {
        a.data = f + 23;
        a.data_len = len > 23 ? len - 23 : 0;
        if (ctc_oam_handler_t h = cs_ctc_oam_get_handler(7, 5)) h(&a);
    } else if (f[22] == 3) {
        // A byte of 1 after the code is success and becomes 0; another value, or a frame that ends
        // before it, becomes 255.
        a.status = len > 23 && f[23] == 1 ? 0 : 255;
        a.data = f + 24;
        a.data_len = len > 24 ? len - 24 : 0;
        if (ctc_oam_handler_t h = cs_ctc_oam_get_handler(8, 5)) h(&a);
    } else {
        cs_printf("OAM_PDU_CTC_DBA: invalid dba code %d\n", f[22]);
    }
}

void cs_ctc_oam_proc_auth_req_rsp(uint16_t device, uint16_t pon, uint16_t llid,
                                  const uint8_t *frame, uint32_t len) {
    olt_auth_response_process(device, pon, llid, frame, len);
}

// Works in three steps: derive the command key from the frame, take the matching record out under
// the lock, then parse without the lock. Frames with an opcode that is not an answer fall through
// both the match and the switch.
void cs_ctc_oam_process(uint16_t device, uint16_t pon, uint16_t llid, const uint8_t *f,
                        uint32_t len) {
    if (!f || !len) return;
    if (g_ctc_oam_debug) ctc_oam_dump("Recv", f, len);
    if (len < 22) return; // no extended opcode: nothing to match
    uint8_t op = f[21];
    uint8_t type = CTC_CMD_UNKNOWN, branch = 0xFF, instance = 0;
    uint16_t leaf = 0xFFFF;
    if ((op == 0x02 || op == 0x04) && len >= 26) {
        uint32_t at = 22;
        uint32_t s = instance_at(f + 22, len - 22, &instance);
        // Steps over a leading instance TLV, so a 0x37 one moves the variable from 22 to 30. Only
        // the first variable forms the key, so a request for several must be recorded under its
        // first one.
        at += s;
        if (at + 3 <= len) {
            branch = f[at];
            leaf = uint16_t(f[at + 1] << 8 | f[at + 2]);
            type = cs_ctc_oam_get_cmd_type(op, branch, f + 18);
        }
    } else if (op == 0x06) {
        type = CTC_CMD_SET_SW;
        leaf = CTC_LEAF_UPGRADE;
    } else if (op == 0x0A && len > 22) {
        if (f[22] == 1)
            type = CTC_CMD_DBA_GET, leaf = CTC_LEAF_DBA;
        else if (f[22] == 3)
            type = CTC_CMD_SET_SW, leaf = CTC_LEAF_DBA;
    }
    uint32_t ctx[2] = {0, 0};
    if (op == 0x02 || op == 0x04 || op == 0x05 || op == 0x06 || op == 0x09 || op == 0x0A) {
        // Finding, copying and freeing form one step under the lock, so either the answer or the
        // time-out gets the record, not both. The lock ends with this block, before the parsers
        // run.
        std::unique_lock<std::recursive_mutex> g(g_list_mu);
        ctc_oam_cmd_record *r =
            cs_ctc_record_find_with_cmd(device, llid, pon, type, leaf, instance);
        if (r) {
            ctx[0] = r->ctx[0];
            ctx[1] = r->ctx[1];
            // The upgrade record is kept because it holds the transfer's state and mutex, which
            // must outlast a single answer.
            if (op != 0x06) cs_ctc_record_free(r);
            cs_log_msg(4, CS_MOD_OAM,
                       "<- context 0x%x; llid 0x%x; opcode %d; branch 0x%x; leaf 0x%x\n", ctx[1],
                       llid, op, branch, leaf);
        } else if (op != 0x05) {
            // An answer without an outstanding command, such as one after its time-out, is
            // dropped. Opcode 0x05 goes on with a zero context.
            return;
        }
    }
    uint32_t unit = uint32_t(pon) * 256 + llid;
    switch (op) {
    case 0x02: proc_var_rsp(device, unit, f, len, ctx); break;
    case 0x04: proc_set_rsp(f, len); break;
    case 0x05: cs_ctc_oam_proc_auth_req_rsp(device, pon, llid, f, len); break;
    case 0x06: cs_ctc_oam_proc_upgrade_rsp(device, pon, llid, f, len); break;
    case 0x0A: proc_dba_rsp(device, unit, f, len, ctx); break;
    // Opcode 0x09 ends here: its record was freed above and there is nothing to parse.
    default: break;
    }
}

void cs_ctc_oam_event_process(uint16_t device, uint32_t unit, const uint8_t *f, uint32_t len) {
    if (!f || !len) return;
    if (g_ctc_oam_debug) ctc_oam_dump("Recv", f, len);
    uint32_t off = 20;
    // A TLV of length 0 (or one past the frame's end) ends the walk: it cannot move it on.
    while (off + 5 <= len && f[off] == 0xFE && memcmp(f + off + 2, sdk_oui_ctc, 3) == 0) {
        uint8_t tl = f[off + 1];
        // The length counts the whole TLV, and 5 covers type, length and OUI. The handler's data
        // points straight into the frame, so it is valid only during the call.
        if (tl < 5 || off + tl > len) break;
        ctc_oam_handler_args a{};
        a.device = device;
        a.unit = unit;
        a.data = f + off;
        a.data_len = tl;
        if (ctc_oam_handler_t h = cs_ctc_oam_get_handler(9, 7)) h(&a);
        off += tl;
    }
}

// Entry point for received frames. The byte at 17 chooses the path: 0x00 for discovery answers,
// 0x01 for events, 0xFE for extended frames with one of the three known OUIs. Anything else is
// ignored.
void oam_proc_all_oam(uint16_t chip, uint16_t port, uint16_t llid, uint8_t *data, uint16_t len) {
    if (!data || len < 18) return;
    // The receive side names the chip by index while this layer's tables use the device id; a chip
    // without a record has none, so its frames are dropped.
    int32_t dev = epon_device_id_find_by_index(chip);
    if (dev < 0) return;
    uint16_t pon = port, l = llid;
    if (data[17] == 0x00) {
        oam_onu_info_ack_handler(uint16_t(dev), pon, l, data, len);
    } else if (data[17] == 0x01) {
        cs_ctc_oam_event_process(uint16_t(dev), uint32_t(pon) * 256 + l, data, len);
    } else if (data[17] == 0xFE && len >= 21 &&
               (memcmp(data + 18, sdk_oui_ctc, 3) == 0 ||
                memcmp(data + 18, sdk_oui_nscrtv, 3) == 0 ||
                memcmp(data + 18, sdk_oui_gax, 3) == 0)) {
        cs_ctc_oam_process(uint16_t(dev), pon, l, data, len);
    }
}

} // extern "C"
