// The classification table's bounds and refusals, its use and bind counters, and rule bindings
// of ONU Ethernet ports through the adapter (a stand-in keeps each port's binding as the driver
// does: the bind adds the rule's bit and replaces the classification id).
#include <gtest/gtest.h>

#include <cstring>
#include <map>

#include "driver/eponCmdId.h"
#include "driver/epon_drv_onu_cfg.h"
#include "driver/hwAdapter.h"
#include "onu/classif.h"

namespace {

// Bit n-1 of mask stands for rule n, and id returns to 0 once the mask is empty, so an unbound
// port reads as id 0 with mask 0.
struct PortBinding {
    uint16_t id = 0;
    uint8_t mask = 0;
};
std::map<int, PortBinding> g_ports;
int key(const hw_onu_req *r) {
    // The key is distinct while onu_id stays below 64 and uni below 8: port 1, ONU 5, uni 0 gives
    // (64 + 5) * 8 = 552.
    return (r->port_id * 64 + r->onu_id) * 8 + r->uni;
}

uint32_t eth_cfg(const hw_onu_req *r) {
    auto *c = static_cast<onu_eth_port_cfg *>(r->buf);
    *c = onu_eth_port_cfg{};
    // Indexing the map creates a zeroed entry for a port never seen, which then reads as unbound.
    c->classif_id = g_ports[key(r)].id;
    c->classif_rules = g_ports[key(r)].mask;
    return 0;
}
uint32_t bind(const hw_onu_req *r) {
    auto *q = static_cast<const classif_bind_req *>(r->buf);
    PortBinding &b = g_ports[key(r)];
    b.id = q->id;
    // Rules count from 1, so rule 3 sets 0x04. Bits already set stay when the id changes; only
    // unbind clears them.
    b.mask |= uint8_t(1u << (q->rule - 1));
    return 0;
}
uint32_t unbind(const hw_onu_req *r) {
    auto *q = static_cast<const classif_bind_req *>(r->buf);
    PortBinding &b = g_ports[key(r)];
    b.mask &= uint8_t(~(1u << (q->rule - 1)));
    // The id is kept while another rule of the port remains bound.
    if (b.mask == 0) b.id = 0;
    return 0;
}

} // namespace

// With the linker's --wrap option, calls to the wrapped function land here, so ONU capabilities
// need no database. An ONU number of 64 or more fails.
extern "C" uint32_t __wrap_qel_epon_drv_onu_db_onu_cfg_get_cap(uint8_t, uint8_t onu,
                                                               onu_port_cap *cap) {
    if (onu >= 64) return 19;
    *cap = onu_port_cap{1, 4, 0, 0, 0, 0, 0};
    return 0;
}

namespace {

// Only the last byte of the value is set; the remaining fields stay zero from the initializer.
classif_match match(uint8_t field, uint8_t op, uint8_t v5) {
    classif_match m{};
    m.field = field;
    m.op = op;
    m.value[5] = v5;
    return m;
}

class OnuClassif : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_EQ(qel_epon_classif_module_init(), 0u);
        // The adapter starts once per process (its threads run on).
        static const bool adapter = (epon_adapter_init(), true);
        ASSERT_TRUE(adapter);
        // The map outlives each test, so bindings left by an earlier one have to be dropped here.
        g_ports.clear();
        ASSERT_EQ(0u, qel_epon_hw_onu_case_set(HW_ONU_PORT_GET, ONU_PORT_GET_ETH_CFG, eth_cfg));
        ASSERT_EQ(0u, qel_epon_hw_onu_case_set(HW_ONU_PORT_SET, ONU_PORT_SET_CLASSIF_RULE, bind));
        ASSERT_EQ(
            0u, qel_epon_hw_onu_case_set(HW_ONU_PORT_SET, ONU_PORT_SET_CLASSIF_RULE_CLEAR, unbind));
        // Each id is released before its destroy, since an entry in use refuses it with 103. The
        // countdown runs on the local copy: a use_count of 2 makes two minus calls, 0 makes none.
        // Results are ignored because most ids are absent and their destroy returns an error.
        for (uint16_t id = CLASSIF_ID_MIN; id <= CLASSIF_ID_MAX; id++) {
            classif_entry e;
            qel_epon_classif_entry_get(id, &e);
            while (e.use_count--) qel_epon_classif_counter_minus(id);
            qel_epon_classif_entry_destroy(id);
        }
    }
    // A classification with rule r (match cos == r) for every rule of `rules`.
    static void make(uint16_t id, std::initializer_list<uint8_t> rules) {
        // A failed ASSERT returns from this helper only; the calling test carries on.
        ASSERT_EQ(qel_epon_classif_entry_init(id), 0u);
        for (uint8_t r : rules) {
            classif_match m = match(CLASSIF_F_COS, 1, r);
            ASSERT_EQ(qel_epon_classif_rule_match_add(id, r, &m), 0u);
        }
    }
    // The id must name a classification already made, since the result of the get is not checked.
    static uint8_t bind_count(uint16_t id, uint8_t rule) {
        classif_rule r;
        qel_epon_classif_rule_get(id, rule, &r);
        return r.bind_count;
    }
};

TEST_F(OnuClassif, BoundsAndRefusals) {
    make(9000, {});
    classif_match m = match(CLASSIF_F_COS, 1, 3);
    // The calls run in row order while the array is built, and the loop below only compares. The
    // rows are all refusals, so 9000 still has no matches when its use is tried. An absent id
    // gives 109 on add or use, but 102 on destroy.
    struct {
        const char *what;
        uint32_t rc;
        uint32_t want;
    } cases[] = {
        {"id below", qel_epon_classif_rule_match_add(8999, 1, &m), 102},
        {"id above", qel_epon_classif_rule_match_add(9500, 1, &m), 102},
        {"rule 0", qel_epon_classif_rule_match_add(9000, 0, &m), 105},
        {"rule 9", qel_epon_classif_rule_match_add(9000, 9, &m), 105},
        {"absent", qel_epon_classif_rule_match_add(9001, 1, &m), 109},
        {"use without matches", qel_epon_classif_counter_plus(9000), 110},
        {"use of an absent one", qel_epon_classif_counter_plus(9002), 109},
        {"use of 9500", qel_epon_classif_counter_plus(9500), 102},
        {"delete of an invalid rule", qel_epon_classif_rule_del(9000, 2), 110},
        {"destroy of an absent one", qel_epon_classif_entry_destroy(9003), 102},
    };
    for (auto &c : cases) EXPECT_EQ(c.rc, c.want) << c.what;

    // Identical matches are not refused as duplicates, so four copies fill rule 6.
    for (int i = 0; i < 4; i++) ASSERT_EQ(qel_epon_classif_rule_match_add(9000, 6, &m), 0u);
    EXPECT_EQ(qel_epon_classif_rule_match_add(9000, 6, &m), 108u) << "four matches a rule";
    EXPECT_EQ(qel_epon_classif_rule_match_del(9000, 6, 2), 0u);
    // Deleting match 2 again finds its place empty: the later matches do not move down. Position 5
    // is out of range, and rule 5 has no matches at all.
    EXPECT_EQ(qel_epon_classif_rule_match_del(9000, 6, 2), 111u);
    EXPECT_EQ(qel_epon_classif_rule_match_del(9000, 6, 5), 106u);
    EXPECT_EQ(qel_epon_classif_rule_match_del(9000, 5, 1), 110u);

    // In use, nothing of it changes.
    ASSERT_EQ(qel_epon_classif_counter_plus(9000), 0u);
    EXPECT_EQ(qel_epon_classif_entry_check_used(9000), 1);
    EXPECT_EQ(qel_epon_classif_rule_match_add(9000, 6, &m), 103u);
    EXPECT_EQ(qel_epon_classif_rule_match_del(9000, 6, 1), 103u);
    EXPECT_EQ(qel_epon_classif_rule_del(9000, 6), 103u);
    EXPECT_EQ(qel_epon_classif_entry_destroy(9000), 103u);
    EXPECT_EQ(qel_epon_classif_entry_init(9000), 103u);
    ASSERT_EQ(qel_epon_classif_counter_minus(9000), 0u);
    // Once the single use is released, the destroy succeeds although rule 6 still holds three
    // matches.
    EXPECT_EQ(qel_epon_classif_entry_destroy(9000), 0u);
    EXPECT_EQ(qel_epon_classif_entry_check_exist(9000), 0);
}

TEST_F(OnuClassif, RuleBindingsCountEachPortOnce) {
    make(9000, {1, 2});
    make(9001, {3});
    EXPECT_EQ(qel_epon_classif_bind_rule_init(0, 1, 5, 0, 9000, 1), 0u);
    EXPECT_EQ(qel_epon_classif_rule_bind(0, 1, 5, 0, 9000, 1), 0u);
    // A repeated bind returns 8 and leaves the count at 1.
    EXPECT_EQ(qel_epon_classif_rule_bind(0, 1, 5, 0, 9000, 1), 8u);
    EXPECT_EQ(bind_count(9000, 1), 1);
    EXPECT_EQ(qel_epon_classif_bind_rule_init(0, 1, 5, 0, 9000, 1), 8u);
    EXPECT_EQ(qel_epon_classif_bind_rule_init(0, 1, 5, 0, 9000, 2), 0u);
    EXPECT_EQ(qel_epon_classif_rule_bind(0, 1, 5, 0, 9000, 2), 0u);
    classif_rule r2;
    qel_epon_classif_rule_get(9000, 2, &r2);
    EXPECT_EQ(r2.precedence, 1) << "the smallest precedence the port's rules leave free";
    // The null pointer is reported ahead of the bound rule, which would give 104.
    EXPECT_EQ(qel_epon_classif_rule_match_add(9000, 1, nullptr), 4u);
    classif_match m = match(CLASSIF_F_COS, 1, 1);
    EXPECT_EQ(qel_epon_classif_rule_match_add(9000, 1, &m), 104u) << "a bound rule";
    EXPECT_EQ(qel_epon_classif_entry_destroy(9000), 104u);

    // The precedence a bound rule has, with another queue, is no conflict; another rule's is.
    classif_rule r1;
    qel_epon_classif_rule_get(9000, 1, &r1);
    EXPECT_EQ(qel_epon_classif_rule_set(0, 1, 5, 0, 9000, 1, r1.precedence, 3, 255), 0u);
    // Repeating the same settings changes nothing and returns 8.
    EXPECT_EQ(qel_epon_classif_rule_set(0, 1, 5, 0, 9000, 1, r1.precedence, 3, 255), 8u);
    EXPECT_EQ(qel_epon_classif_rule_set(0, 1, 5, 0, 9000, 2, r1.precedence, 0, 255), 107u);

    // Another classification's rule replaces the port's: the earlier rules lose a binding.
    EXPECT_EQ(qel_epon_classif_rule_bind(0, 1, 5, 0, 9001, 3), 0u);
    // Binding one rule of 9001 takes the port away from both rules of 9000 at once.
    EXPECT_EQ(bind_count(9000, 1), 0);
    EXPECT_EQ(bind_count(9000, 2), 0);
    EXPECT_EQ(bind_count(9001, 3), 1);
    // The port now belongs to 9001, so unbinding a rule of 9000 is refused.
    EXPECT_EQ(qel_epon_classif_rule_no_bind(0, 1, 5, 0, 9000, 1), 113u);
    EXPECT_EQ(qel_epon_classif_rule_no_bind(0, 1, 5, 0, 9001, 3), 0u);
    EXPECT_EQ(bind_count(9001, 3), 0);

    // Each row breaks a single limit and keeps the other two values valid, so a missing check
    // shows up on its own.
    struct {
        uint32_t slot, port, onu;
    } bad[] = {{1, 0, 0}, {0, 8, 0}, {0, 0, 64}};
    for (auto &b : bad)
        EXPECT_EQ(qel_epon_classif_rule_bind(b.slot, b.port, b.onu, 0, 9001, 3), 4u);
    EXPECT_EQ(bind_count(9001, 3), 0) << "a refused bind counts nothing";
}

TEST_F(OnuClassif, RuleListText) {
    struct {
        uint8_t mask;
        // 0x0B has bits 0, 1 and 3 set, meaning rules 1, 2 and 4. Even two neighbouring rules are
        // joined with a dash, and an empty mask gives a word instead of an empty text.
        const char *text;
    } cases[] = {{0, "NONE"}, {0x0B, "1-2,4"}, {0xFC, "3-8"}, {0x01, "1"}, {0x55, "1,3,5,7"}};
    for (auto &c : cases) {
        char out[40];
        gaxRuleFlag2RuleStr(c.mask, out, sizeof out);
        // The cast makes a failure print the mask as a number, not as a character.
        EXPECT_STREQ(out, c.text) << int(c.mask);
    }
}

} // namespace
