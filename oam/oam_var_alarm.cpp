// Alarm switches and thresholds of an ONU: the CTC containers (versions before 3.0) and the bulk
// format (3.0), for whole tables of port, PON-interface and optical alarms and for one alarm.
#include <cstring>

#include "oam/oam_var.h"
#include "oam/olt_oam_internal.h"

namespace {

// Reads and writes alarm switches and thresholds over OAM, for a whole table of one family or for
// a single alarm. The exported whole-table functions pack their arguments into a ctx and pass it
// to ctc_get, ctc_set, bulk_get or bulk_set; the single-alarm ones go to ctc_one or bulk_one. Each
// of these builds an oam_var_call whose body writes the request and whose decode, where given,
// checks the answer or fills the table, then hands it to oam_var_exchange. The fam_kind value
// picks the ids and log texts from kFamily, and a threshold flag picks the variable and entry
// layout.
enum fam_kind { FAM_PORT, FAM_PON, FAM_OPTICAL };

// The first n ids are valid and their order is the order of the caller's table entries, so
// reordering them changes which alarm an entry means. The array size of 32 also bounds the sent
// arrays in the set functions.
struct alarm_family {
    uint8_t n;
    uint16_t ids[32];
    const char *ctc_threshold_line, *ctc_state_line, *bulk_threshold_line, *bulk_state_line;
};

constexpr alarm_family make_family(fam_kind k) {
    alarm_family f{};
    if (k == FAM_PORT) {
        f.n = 32;
        // Port ids run in two blocks, 0x0306 to 0x0315 and 0x0317 to 0x0326. 0x0316 is left out,
        // so entry 15 is 0x0315 and entry 16 is 0x0317.
        for (int i = 0; i < 16; i++) f.ids[i] = (uint16_t)(0x0306 + i);
        for (int i = 0; i < 16; i++) f.ids[16 + i] = (uint16_t)(0x0317 + i);
        f.ctc_threshold_line = "[DRV ] ONU(%d-%d-%d) eth %d stat alarm threshold is not success "
                               "with alarmId 0x%X.\r\n";
        f.ctc_state_line =
            "[DRV ] ONU(%d-%d-%d) eth %d stat alarm tate is not success with alarmId 0x%X.\r\n";
        f.bulk_threshold_line =
            "[DRV ] ONU(%d-%d-%d) eth %d alarm threshold is not success with alarmId 0x%X.\r\n";
        f.bulk_state_line =
            "[DRV ] ONU(%d-%d-%d) eth %d stat alarm state is not success with alarmId 0x%X.\r\n";
    } else if (k == FAM_PON) {
        f.n = 32;
        for (int i = 0; i < 32; i++) f.ids[i] = (uint16_t)(0x0115 + i);
        f.ctc_threshold_line =
            "[DRV ] ONU(%d-%d-%d) pon stat alarm threshold is not success with alarmId 0x%X.\r\n";
        f.ctc_state_line =
            "[DRV ] ONU(%d-%d-%d) pon stat alarm state is not success with alarmId 0x%X.\r\n";
        f.bulk_threshold_line =
            "[DRV ] ONU(%d-%d-%d) stat alarm threshold is not success with alarmId 0x%X.\r\n";
        f.bulk_state_line =
            "[DRV ] ONU(%d-%d-%d) pon stat alarm tate is not success with alarmId 0x%X.\r\n";
    } else {
        // Twenty ids, 0x0101 to 0x0114, end just below the PON block that starts at 0x0115. The
        // remaining twelve slots stay zero and are not reached, since the loops stop at n.
        f.n = 20;
        for (int i = 0; i < 20; i++) f.ids[i] = (uint16_t)(0x0101 + i);
        f.ctc_threshold_line = f.bulk_threshold_line =
            "[DRV ] ONU(%d-%d-%d) optical alarm threshold is not success with alarmId 0x%X.\r\n";
        f.ctc_state_line = f.bulk_state_line =
            "[DRV ] ONU(%d-%d-%d) optical alarm state is not success with alarmId 0x%X.\r\n";
    }
    return f;
}

// Indexed by fam_kind, so the order here must follow the enumerators.
constexpr alarm_family kFamily[3] = {make_family(FAM_PORT), make_family(FAM_PON),
                                     make_family(FAM_OPTICAL)};

// Entry i of a caller's table: {enabled, raise, clear} after one leading word.
struct table_view {
    // The caller's buffer must hold 4 + 12 * n bytes: 388 for the port and PON families, 244 for
    // optical. The leading word is neither read nor written here.
    uint8_t *base;
    // Field f is 0 for enabled, 1 for raise, 2 for clear; the clear value of entry 2 lies at 4 +
    // 24 + 8 = 36. Copying with memcpy avoids any alignment demand on the caller's buffer.
    uint32_t get(int i, int f) const {
        uint32_t v;
        memcpy(&v, base + 4 + 12 * i + 4 * f, 4);
        return v;
    }
    void set(int i, int f, uint32_t v) const { memcpy(base + 4 + 12 * i + 4 * f, &v, 4); }
};

// Filled by brace initialisation in field order. The first four fields share one type, so swapping
// them would still compile and silently address another ONU. For the port family arg is a 0-based
// port, otherwise the PON instance.
struct ctx {
    uint32_t dev, pon, llid, arg;
    fam_kind k;
    const alarm_family &fam() const { return kFamily[k]; }
    // The lines are the family's fixed texts.
    void log(const char *line, uint16_t id) const {
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
        // The port texts carry one more %d, for arg, than the others. Arguments and text have to
        // agree, because the compiler's format check is switched off here.
        if (k == FAM_PORT)
            zlog_debug(ponm, line, dev, pon, llid, arg, id);
        else
            zlog_debug(ponm, line, dev, pon, llid, id);
#pragma GCC diagnostic pop
    }
    // Used by the CTC format, which names the instance once in front of all variables. Port 0 of
    // the caller becomes wire port 1, while a PON instance goes out unchanged.
    oam_var_call call() const {
        oam_var_call c;
        c.inst_kind = k == FAM_PORT ? INST_PORT : INST_PON;
        c.inst = k == FAM_PORT ? arg + 1 : arg;
        return c;
    }
    // The bulk entry's object and instance.
    void bulk_object(oam_writer &w) const {
        // Either branch writes six bytes, a 2-byte object and a 4-byte instance, so the alarm id
        // sits at offset 6 of an entry and its first value at offset 8. The decoders depend on
        // that.
        if (k == FAM_PORT) {
            w.u16(0x0001);
            w.u8(0x01);
            w.u8(0x00);
            w.u16((uint16_t)(arg + 1));
        } else {
            w.u16(0x0004);
            w.u32(arg);
        }
    }
};

// A state read fills just the enabled word and a threshold read just raise and clear, so the two
// can fill one table in either order. Entries without a usable answer keep their old contents, so
// the caller should preset the table.
int32_t ctc_get(const ctx &x, void *table, bool threshold) {
    if (!table) return -1;
    table_view t{static_cast<uint8_t *>(table)};
    const alarm_family &f = x.fam();
    oam_var_call c = x.call();
    // The lambdas hold references to locals of this function, so they may run only during the
    // exchange below, not after it returns. The same holds for the other functions here.
    c.body = [&](oam_writer &w) {
        for (int i = 0; i < f.n; i++) {
            // A get container has width 2 because the id is its whole value; the answer repeats
            // the id and adds the numbers behind it.
            w.container(0xC7, threshold ? 0x0082 : 0x0081, 2);
            w.u16(f.ids[i]);
        }
    };
    c.decode = [&](const oam_answer &a) -> int32_t {
        // One container per alarm in the order asked. Each is read inside its own width: a
        // refused one (verdict, no value) leaves its entry and moves on by 4 bytes.
        const uint32_t need = threshold ? 10 : 6;
        uint32_t at = a.var;
        for (int i = 0; i < f.n; i++) {
            if (!a.has(at, 4)) return -1; // cut short: what came is kept
            uint8_t w = a.rx[at + 3];
            if (w & 0x80) {
                at += 4;
                continue;
            }
            if (!a.has(at + 4, w)) return -1;
            // A container too narrow for its values leaves the entry alone but is still stepped
            // over by its own width, so the following ones stay aligned. The values begin 6 bytes
            // in: 4 of header, then 2 of id.
            if (w >= need) {
                if (threshold) {
                    t.set(i, 1, oam_get32(a.rx + at + 6));
                    t.set(i, 2, oam_get32(a.rx + at + 10));
                } else {
                    // On the wire 2 means enabled; any other number is stored as 0.
                    t.set(i, 0, oam_get32(a.rx + at + 6) == 2 ? 1 : 0);
                }
            }
            // For a state answer of width 6 this moves on by 10 bytes, to the next container's
            // branch byte.
            at += 4u + w;
        }
        return 0;
    };
    return oam_var_exchange(x.dev, x.pon, x.llid,
                            threshold ? VAR_ALARM_THRESHOLD_GET : VAR_ALARM_STATE_GET, c);
}

// States are sent for every alarm, on or off, whereas thresholds go out just for entries whose
// enabled word is nonzero. The enabled words must therefore be filled before thresholds are
// pushed. The const_cast is harmless because the view is used for reading alone.
int32_t ctc_set(const ctx &x, const void *table, bool threshold) {
    if (!table) return -1;
    table_view t{const_cast<uint8_t *>(static_cast<const uint8_t *>(table))};
    const alarm_family &f = x.fam();
    // Maps each container sent to its table index, so that decode can pair a verdict with its
    // alarm even when entries were skipped.
    uint16_t sent[32];
    int k = 0;
    for (int i = 0; i < f.n; i++)
        if (!threshold || t.get(i, 0) != 0) sent[k++] = (uint16_t)i;
    // Nothing enabled: nothing to send, except that the port family still sends its instance
    // container alone, and its result is that exchange's.
    if (k == 0 && !(threshold && x.k == FAM_PORT)) return 0;
    oam_var_call c = x.call();
    // Set when a port threshold push has no enabled entry; otherwise a request ending after its
    // instance would not be accepted. Decode then has nothing to check and gives 0.
    c.instance_only_ok = k == 0;
    c.body = [&](oam_writer &w) {
        for (int j = 0; j < k; j++) {
            int i = sent[j];
            w.container(0xC7, threshold ? 0x0082 : 0x0081, threshold ? 10 : 6);
            w.u16(f.ids[i]);
            if (threshold) {
                w.u32(t.get(i, 1));
                w.u32(t.get(i, 2));
            } else {
                // Inverse of the mapping in ctc_get: table value 1 goes out as 2, anything else as
                // 1.
                w.u32(t.get(i, 0) == 1 ? 2 : 1);
            }
        }
    };
    c.decode = [&](const oam_answer &a) -> int32_t {
        int32_t rc = 0;
        for (int j = 0; j < k; j++) {
            // A set answer has 4 bytes per alarm, branch, leaf and verdict, so with a.var at 30
            // the third verdict is at 30 + 3 + 8 = 41. A missing verdict counts as a failure, and
            // the loop goes on so that each failed alarm gets its own log line.
            uint32_t at = a.var + 3 + 4 * (uint32_t)j;
            if (!a.has(at, 1) || a.rx[at] != 0x80) {
                x.log(threshold ? f.ctc_threshold_line : f.ctc_state_line, f.ids[sent[j]]);
                rc = 1;
            }
        }
        return rc;
    };
    return oam_var_exchange(x.dev, x.pon, x.llid,
                            threshold ? VAR_ALARM_THRESHOLD_SET : VAR_ALARM_STATE_SET, c);
}

// Answer entries of the bulk format from offset 25, as many as fit the frame and the count.
uint32_t bulk_entries(const oam_answer &a, uint32_t size) {
    // The body starts at 22 with one leading byte, then the 2-byte count at 23. The count is
    // capped by what was received: 32 claimed entries of 12 bytes in a 64-byte frame give (64 -
    // 25) / 12 = 3.
    if (!a.has(23, 2)) return 0;
    uint32_t n = oam_get16(a.rx + 23), fit = a.len > 25 ? (a.len - 25) / size : 0;
    return n < fit ? n : fit;
}

int32_t bulk_get(const ctx &x, void *table, bool threshold) {
    if (!table) return -1;
    table_view t{static_cast<uint8_t *>(table)};
    const alarm_family &f = x.fam();
    // No instance container is set, because each bulk entry names its own object and instance;
    // that also fixes the body at offset 22.
    oam_var_call c;
    c.body = [&](oam_writer &w) {
        // The leading byte selects the operation: 0x01 reads states, 0x02 writes them, 0x04 reads
        // thresholds, 0x05 writes them.
        w.u8(threshold ? 0x04 : 0x01);
        w.u16(f.n);
        for (int i = 0; i < f.n; i++) {
            x.bulk_object(w);
            w.u16(f.ids[i]);
        }
    };
    c.decode = [&](const oam_answer &a) -> int32_t {
        const uint32_t size = threshold ? 16 : 12;
        uint32_t n = bulk_entries(a, size);
        if (!threshold) {
            // States are taken by position without comparing ids, so answer entry i must belong to
            // alarm i. A short answer still returns 0 and leaves the later entries as they were.
            for (uint32_t i = 0; i < n && i < f.n; i++)
                t.set((int)i, 0, oam_get32(a.rx + 25 + size * i + 8));
            return 0;
        }
        // Thresholds are matched by id, so the ONU may omit alarms as long as it keeps the order.
        // If 0x0306 and 0x0308 come back, 0x0307 finds no match, cur stays on the second entry,
        // and 0x0308 then takes it. An id outside the remaining list would stop cur for good.
        uint32_t cur = 0;
        for (int i = 0; i < f.n && cur < n; i++) {
            const uint8_t *e = a.rx + 25 + size * cur;
            if (oam_get16(e + 6) != f.ids[i]) continue;
            t.set(i, 1, oam_get32(e + 8));
            t.set(i, 2, oam_get32(e + 12));
            cur++;
        }
        return 0;
    };
    return oam_var_exchange(x.dev, x.pon, x.llid,
                            threshold ? VAR_BULK_ALARM_THRESHOLD_GET : VAR_BULK_ALARM_STATE_GET, c);
}

// Selects entries as ctc_set does, but success means that the ONU echoes the written values, not
// that it returns a verdict byte.
int32_t bulk_set(const ctx &x, const void *table, bool threshold) {
    if (!table) return -1;
    table_view t{const_cast<uint8_t *>(static_cast<const uint8_t *>(table))};
    const alarm_family &f = x.fam();
    uint16_t sent[32];
    int k = 0;
    for (int i = 0; i < f.n; i++)
        if (!threshold || t.get(i, 0) != 0) sent[k++] = (uint16_t)i;
    // Unlike the CTC format, an empty selection sends nothing for the port family too.
    if (k == 0) return 0;
    oam_var_call c;
    c.body = [&](oam_writer &w) {
        w.u8(threshold ? 0x05 : 0x02);
        w.u16((uint16_t)k);
        for (int j = 0; j < k; j++) {
            int i = sent[j];
            x.bulk_object(w);
            w.u16(f.ids[i]);
            if (threshold) {
                w.u32(t.get(i, 1));
                w.u32(t.get(i, 2));
            } else {
                // The enabled word goes out as stored, without the 1 and 2 coding of the CTC
                // format.
                w.u32(t.get(i, 0));
            }
        }
    };
    c.decode = [&](const oam_answer &a) -> int32_t {
        const uint32_t size = threshold ? 16 : 12;
        uint32_t n = bulk_entries(a, size);
        int32_t rc = 0;
        uint32_t cur = 0;
        for (int j = 0; j < k; j++) {
            int i = sent[j];
            bool ok;
            if (!threshold) {
                // The echo is compared by position; an entry beyond the received count fails.
                ok = (uint32_t)j < n && oam_get32(a.rx + 25 + size * j + 8) == t.get(i, 0);
            } else {
                // The entry may lie past the received data, so cur < n has to be tested before
                // anything is read through e.
                const uint8_t *e = a.rx + 25 + size * cur;
                ok = cur < n && oam_get16(e + 6) == f.ids[i];
                if (ok) {
                    // Once the id matches, the entry is used up even if its values differ;
                    // otherwise one rejected threshold would make every later alarm fail as well.
                    // A missing id leaves cur in place for the next alarm.
                    cur++;
                    ok = oam_get32(e + 8) == t.get(i, 1) && oam_get32(e + 12) == t.get(i, 2);
                }
            }
            if (!ok) {
                x.log(threshold ? f.bulk_threshold_line : f.bulk_state_line, f.ids[i]);
                rc = 1;
            }
        }
        return rc;
    };
    return oam_var_exchange(x.dev, x.pon, x.llid,
                            threshold ? VAR_BULK_ALARM_THRESHOLD_SET : VAR_BULK_ALARM_STATE_SET, c);
}

// One alarm, CTC container: without instance, or for a port (wire number) or PON interface.
int32_t ctc_one(uint32_t dev, uint32_t pon, uint32_t llid, oam_inst_kind ik, uint32_t inst,
                uint16_t id, bool threshold, uint32_t a, uint32_t b) {
    // With no decode set, the result is the exchange's own verdict for a set.
    oam_var_call c;
    c.inst_kind = ik;
    c.inst = inst;
    c.body = [&](oam_writer &w) {
        w.container(0xC7, threshold ? 0x0082 : 0x0081, threshold ? 10 : 6);
        w.u16(id);
        // The value goes out untranslated, so a state must already be in wire form: 2 for enabled
        // and 1 for disabled, as ctc_set writes them.
        w.u32(a);
        if (threshold) w.u32(b);
    };
    return oam_var_exchange(dev, pon, llid,
                            threshold ? VAR_ALARM_THRESHOLD_SET : VAR_ALARM_STATE_SET, c);
}

// One alarm, bulk format. object 0xFFFF is the ONU itself; check compares the echo at 33.
int32_t bulk_one(uint32_t dev, uint32_t pon, uint32_t llid, uint16_t object, uint32_t inst,
                 uint16_t id, bool threshold, uint32_t a, uint32_t b, const char *line,
                 uint32_t port) {
    // inst goes into the frame, while port serves the log line alone. The text in line must have a
    // %d for the port exactly when object is 0x0001.
    oam_var_call c;
    c.body = [&](oam_writer &w) {
        w.u8(threshold ? 0x05 : 0x02);
        w.u16(1);
        w.u16(object);
        if (object == 0x0001) {
            w.u8(0x01);
            w.u8(0x00);
            w.u16((uint16_t)inst);
        } else {
            w.u32(inst);
        }
        w.u16(id);
        w.u32(a);
        if (threshold) w.u32(b);
    };
    if (line)
        c.decode = [&](const oam_answer &ans) -> int32_t {
            // With one entry the first value is at 25 + 8 = 33 and the second, for thresholds, at
            // 37. An answer too short to hold them counts as a failure.
            bool ok = ans.has(33, threshold ? 8 : 4) && oam_get32(ans.rx + 33) == a &&
                      (!threshold || oam_get32(ans.rx + 37) == b);
            if (ok) return 0;
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
            if (object == 0x0001)
                zlog_debug(ponm, line, dev, pon, llid, port, id);
            else
                zlog_debug(ponm, line, dev, pon, llid, id);
#pragma GCC diagnostic pop
            return 1;
        };
    else
        c.decode = [](const oam_answer &) -> int32_t { return 0; };
    return oam_var_exchange(dev, pon, llid,
                            threshold ? VAR_BULK_ALARM_THRESHOLD_SET : VAR_BULK_ALARM_STATE_SET, c);
}

} // namespace

extern "C" {

// Expands to eight exported functions per family. In the names v21 leads to the CTC containers and
// v3 to the bulk format, config passes threshold as false and threshold as true.
#define OAM_ALARM_DEF(fam, kind)                                                                   \
    int32_t qel_epon_onu_##fam##_alarm_config_get_v21_all(uint32_t d, uint32_t p, uint32_t l,      \
                                                          uint32_t a, void *t) {                   \
        return ctc_get({d, p, l, a, kind}, t, false);                                              \
    }                                                                                              \
    int32_t qel_epon_onu_##fam##_alarm_config_set_v21_all(uint32_t d, uint32_t p, uint32_t l,      \
                                                          uint32_t a, const void *t) {             \
        return ctc_set({d, p, l, a, kind}, t, false);                                              \
    }                                                                                              \
    int32_t qel_epon_onu_##fam##_alarm_threshold_get_v21_all(uint32_t d, uint32_t p, uint32_t l,   \
                                                             uint32_t a, void *t) {                \
        return ctc_get({d, p, l, a, kind}, t, true);                                               \
    }                                                                                              \
    int32_t qel_epon_onu_##fam##_alarm_threshold_set_v21_all(uint32_t d, uint32_t p, uint32_t l,   \
                                                             uint32_t a, const void *t) {          \
        return ctc_set({d, p, l, a, kind}, t, true);                                               \
    }                                                                                              \
    int32_t qel_epon_onu_##fam##_alarm_config_get_v3_all(uint32_t d, uint32_t p, uint32_t l,       \
                                                         uint32_t a, void *t) {                    \
        return bulk_get({d, p, l, a, kind}, t, false);                                             \
    }                                                                                              \
    int32_t qel_epon_onu_##fam##_alarm_config_set_v3_all(uint32_t d, uint32_t p, uint32_t l,       \
                                                         uint32_t a, const void *t) {              \
        return bulk_set({d, p, l, a, kind}, t, false);                                             \
    }                                                                                              \
    int32_t qel_epon_onu_##fam##_alarm_threshold_get_v3_all(uint32_t d, uint32_t p, uint32_t l,    \
                                                            uint32_t a, void *t) {                 \
        return bulk_get({d, p, l, a, kind}, t, true);                                              \
    }                                                                                              \
    int32_t qel_epon_onu_##fam##_alarm_threshold_set_v3_all(uint32_t d, uint32_t p, uint32_t l,    \
                                                            uint32_t a, const void *t) {           \
        return bulk_set({d, p, l, a, kind}, t, true);                                              \
    }
OAM_ALARM_DEF(port, FAM_PORT)
OAM_ALARM_DEF(pon, FAM_PON)
OAM_ALARM_DEF(optical, FAM_OPTICAL)
#undef OAM_ALARM_DEF

int32_t qel_epon_onu_ctc_alarm_config(uint32_t dev, uint32_t pon, uint32_t llid, uint16_t alarm_id,
                                      uint32_t state) {
    return ctc_one(dev, pon, llid, INST_NONE, 0, alarm_id, false, state, 0);
}

int32_t qel_epon_onu_alarm_threshold_set(uint32_t dev, uint32_t pon, uint32_t llid,
                                         uint16_t alarm_id, uint32_t raise, uint32_t clear) {
    return ctc_one(dev, pon, llid, INST_NONE, 0, alarm_id, true, raise, clear);
}

// Here port is already the number put on the wire and gets no + 1, unlike the whole-table
// functions, whose port 0 becomes 1. A pon_flag of 1 makes it a PON instance; any other value
// means a UNI port.
int32_t qel_epon_onu_port_alarm_config(uint32_t dev, uint32_t pon, uint32_t llid, uint32_t port,
                                       uint16_t alarm_id, uint32_t state, uint8_t pon_flag) {
    return ctc_one(dev, pon, llid, pon_flag == 1 ? INST_PON : INST_PORT, port, alarm_id, false,
                   state, 0);
}

int32_t qel_epon_onu_port_alarm_threshold_set(uint32_t dev, uint32_t pon, uint32_t llid,
                                              uint32_t port, uint16_t alarm_id, uint32_t raise,
                                              uint32_t clear, uint8_t pon_flag) {
    return ctc_one(dev, pon, llid, pon_flag == 1 ? INST_PON : INST_PORT, port, alarm_id, true,
                   raise, clear);
}

// Addresses the ONU itself, with all bits set in both object and instance, and passes no text, so
// the echoed value is not compared.
int32_t qel_epon_onu_ctc_alarm_config_v3(uint32_t dev, uint32_t pon, uint32_t llid,
                                         uint16_t alarm_id, uint32_t state) {
    return bulk_one(dev, pon, llid, 0xFFFF, 0xFFFFFFFFu, alarm_id, false, state, 0, nullptr, 0);
}

int32_t qel_epon_onu_ctc_alarm_threshold_set_v3(uint32_t dev, uint32_t pon, uint32_t llid,
                                                uint16_t alarm_id, uint32_t raise, uint32_t clear) {
    return bulk_one(dev, pon, llid, 0xFFFF, 0xFFFFFFFFu, alarm_id, true, raise, clear, nullptr, 0);
}

int32_t qel_epon_onu_port_alarm_config_set_v3(uint32_t dev, uint32_t pon, uint32_t llid,
                                              uint32_t port, uint16_t alarm_id, uint32_t state,
                                              uint8_t pon_flag) {
    // The PON text has no port conversion and goes with object 0x0004; the port text below needs
    // object 0x0001. Swapping either half would misalign the log arguments.
    if (pon_flag == 1)
        return bulk_one(dev, pon, llid, 0x0004, port, alarm_id, false, state, 0,
                        "[DRV ] ONU(%d-%d-%d) ont-pon alarm state is not success with alarmId "
                        "0x%X.\r\n",
                        port);
    return bulk_one(dev, pon, llid, 0x0001, port, alarm_id, false, state, 0,
                    "[DRV ] ONU(%d-%d-%d) eth %d alarm state is not success with alarmId 0x%X.\r\n",
                    port);
}

// Both raise and clear must come back unchanged for a result of 0; a difference in either is
// logged and gives 1.
int32_t qel_epon_onu_port_alarm_threshold_set_v3(uint32_t dev, uint32_t pon, uint32_t llid,
                                                 uint32_t port, uint16_t alarm_id, uint32_t raise,
                                                 uint32_t clear, uint8_t pon_flag) {
    if (pon_flag == 1)
        return bulk_one(dev, pon, llid, 0x0004, port, alarm_id, true, raise, clear,
                        "[DRV ] ONU(%d-%d-%d) ont-pon alarm threshold is not success with alarmId "
                        "0x%X.\r\n",
                        port);
    return bulk_one(dev, pon, llid, 0x0001, port, alarm_id, true, raise, clear,
                    "[DRV ] ONU(%d-%d-%d) eth %d alarm threshold is not success with alarmId "
                    "0x%X.\r\n",
                    port);
}

} // extern "C"
