// VLAN aggregation through the real command engine: port entries in the driver's OLT database,
// ONU entries in a stand-in of the ONU store, the chip's VLAN types as the adapter receives them.
#include <cstring>
#include <map>
#include <tuple>

#include "core/eponDevError.h"
#include "driver/eponCmdId.h"
#include "driver/eponDrvDim.h"
#include "driver/epon_drv_db.h"
#include "driver/hwAdapter.h"
#include "ponport_fixture.h"
#include "pon/vlanagg.h"

namespace {

// ONU entries as the driver keeps them: 8 slots per ONU, same rules as the port's.
struct OnuStore {
    // By port and ONU id, both counted from 0. Looking a pair up with [] creates its slots zeroed,
    // and a zero state means a free slot.
    std::map<std::pair<int, int>, vlan_agg_cfg[VLAN_AGG_ONU_ENTRIES]> slots;
    std::vector<vlan_type_req> types; // every type the chip was sent
    std::vector<uint32_t> type_ports;
    // Non-zero makes the chip refuse a type; the request is still logged.
    uint32_t type_result = 0;
    // Counts failed reads too, so it measures how many slots a command looked at.
    int onu_gets = 0; // reads of ONU entries
};
// Shared by the handlers, which are plain functions, and the tests; SetUp starts it afresh.
OnuStore &store() {
    static OnuStore s;
    return s;
}

// Looks through the slots once and decides: the same range with the same S-VLAN and priority is a
// repeat (120), the same range with other values is replaced in its place, a partly shared range
// is refused (122), and otherwise the first free slot is taken, or 119 returned if there is none.
uint32_t onu_bind(const hw_onu_req *r) {
    auto &s = store().slots[{r->port_id, r->onu_id}];
    const vlan_agg_cfg &e = static_cast<const vlan_agg_entry *>(r->buf)->cfg;
    vlan_agg_cfg *free_slot = nullptr;
    for (auto &slot : s) {
        if (slot.state == 0) {
            // The search goes on after a free slot is found, because a later slot may still hold
            // the same range or one that overlaps.
            if (!free_slot) free_slot = &slot;
        } else if (slot.cvlan_start == e.cvlan_start && slot.cvlan_end == e.cvlan_end) {
            if (slot.svlan == e.svlan && slot.priority == e.priority) return 120;
            // The occupied slot becomes the target, which replaces the entry instead of adding
            // one. Leaving the loop here is fine since stored ranges do not overlap each other.
            free_slot = &slot;
            break;
        } else if (e.cvlan_start <= slot.cvlan_end && slot.cvlan_start <= e.cvlan_end) {
            return 122;
        }
    }
    if (!free_slot) return 119;
    *free_slot = e;
    // Set after the copy, which has just overwritten the state with the request's.
    free_slot->state = 1;
    // Four ports share a chip: ports 0 to 3 give chip 0, ports 4 to 7 chip 1.
    free_slot->chip = r->port_id / 4;
    return 0;
}

// An entry is matched by S-VLAN and range; the priority is not compared. Removing what is not
// there also answers 0.
uint32_t onu_unbind(const hw_onu_req *r) {
    auto &s = store().slots[{r->port_id, r->onu_id}];
    const vlan_agg_cfg &e = static_cast<const vlan_agg_entry *>(r->buf)->cfg;
    for (auto &slot : s)
        if (slot.state && slot.svlan == e.svlan && slot.cvlan_start == e.cvlan_start &&
            slot.cvlan_end == e.cvlan_end)
            slot = vlan_agg_cfg{};
    return 0;
}

// Reads the slot whose index the caller put in the buffer. An ONU that no bind or unbind has
// touched answers 19, an index past the end or a free slot 123.
uint32_t onu_get(const hw_onu_req *r) {
    store().onu_gets++;
    auto *e = static_cast<vlan_agg_entry *>(r->buf);
    auto it = store().slots.find({r->port_id, r->onu_id});
    if (it == store().slots.end()) return 19;
    // The index is tested first, so the array is not read beyond its end.
    if (e->index >= VLAN_AGG_ONU_ENTRIES || it->second[e->index].state == 0) return 123;
    e->cfg = it->second[e->index];
    return 0;
}

// Logs the request before answering, so a refused type shows up in the lists as well. The port id
// tells which chip was addressed.
uint32_t vlan_type(const hw_olt_req *r) {
    store().types.push_back(*static_cast<const vlan_type_req *>(r->buf));
    store().type_ports.push_back(r->port_id);
    return store().type_result;
}

class PonxVlanAgg : public PonIf {
  protected:
    void SetUp() override {
        PonIf::SetUp();
        // The database starts once per process (its dispatcher runs on); each test starts
        // with its defaults and no aggregation entry.
        static const uint32_t db = qel_epon_drv_db_init(1, 2, 8, 0);
        // The static keeps the result of the one start, so the check is repeated in each test
        // without starting the database again.
        ASSERT_EQ(0u, db);
        ASSERT_EQ(0u, qel_epon_drv_db_sys_cfg_default());
        for (uint8_t dev : {0, 1}) ASSERT_EQ(0u, qel_epon_drv_db_dev_cfg_default(dev));
        const uint8_t all = 0;
        for (uint8_t port = 0; port < 8; port++)
            ASSERT_EQ(0u, qel_epon_drv_db_port_vlan_agg_del_all(port, &all));
        ASSERT_EQ(0u, qel_epon_drv_dim_auth_set(8, 64));
        // Cleared before the handlers are registered, so a test counts its own types and reads
        // from zero.
        store() = OnuStore{};
        ASSERT_EQ(0u, qel_epon_hw_onu_case_set(HW_ONU_SET, ONU_SET_VLAN_AGG, onu_bind));
        ASSERT_EQ(0u, qel_epon_hw_onu_case_set(HW_ONU_SET, ONU_SET_VLAN_AGG_DEL, onu_unbind));
        ASSERT_EQ(0u, qel_epon_hw_onu_case_set(HW_ONU_GET, ONU_GET_VLAN_AGG, onu_get));
        ASSERT_EQ(0u, qel_epon_hw_olt_case_set(HW_OLT_SET, OLT_SET_SLOT_VLAN_TYPE_CFG, vlan_type));
        // Comes once the entries are gone and the handlers are in place; the tests count the types
        // sent from here on.
        qel_epon_vlan_aggregation_init();
        epon_vty_vlanagg_install(lc_);
    }
    // Runs the lines in order, each expected to print what is given.
    void lines(std::initializer_list<std::pair<const char *, std::string>> l) {
        // The lines share one connection, so an "interface" line sets the port for those that
        // follow it.
        for (auto &[line, out] : l) {
            SCOPED_TRACE(line);
            EXPECT_EQ(out, run(line));
            // Holds for refused commands as well: these print their error and still return 0.
            EXPECT_EQ(0, rc_);
        }
    }
    std::string err(uint32_t code) {
        return std::string("Error: ") + gax_gpon_errorcode_print(code);
    }
};

// Covers a bind's outcomes on one port: stored, repeated, overlapping, reversed and replaced, and
// then a full table.
TEST_F(PonxVlanAgg, PortBindsFollowTheDriverAndMarkTheSVlanOnce) {
    lines({{"interface pon1", ""},
           {"vlan aggregation pon-port cvlan-range 100 200 1000", ""},
           {"vlan aggregation pon-port cvlan-range 100 200 1000", err(120)},
           {"vlan aggregation pon-port cvlan-range 150 300 1000", err(122)},
           {"vlan aggregation pon-port cvlan-range 200 100 1000",
            "Error: CVlan end must no less than CVlan start"},
           // Same range, another S-VLAN: the entry is replaced.
           {"vlan aggregation pon-port cvlan-range 100 200 1001 5", ""}});
    // The three refused lines send nothing to the chip, which leaves one type for S-VLAN 1000 and
    // one for 1001.
    ASSERT_EQ(2u, store().types.size());
    EXPECT_EQ(1000, store().types[0].vlan_id);
    // Type 2 is the aggregate one; 0, seen in the tests below, makes the S-VLAN regular.
    EXPECT_EQ(2u, store().types[0].vlan_type);
    EXPECT_EQ(1001, store().types[1].vlan_id);
    EXPECT_EQ(0u, store().type_ports[0]);
    vlan_agg_entry e{};
    // The zeroed entry asks for index 0. That it holds 1001, and that index 1 answers 123, shows
    // the entry was replaced and no second one added.
    ASSERT_EQ(0u, qel_epon_port_vlan_aggregation_binding_get(0, 0, &e));
    EXPECT_EQ(1001, e.cfg.svlan);
    EXPECT_EQ(5, e.cfg.priority);
    e.index = 1;
    EXPECT_EQ(123u, qel_epon_port_vlan_aggregation_binding_get(0, 0, &e));

    // The twenty-first entry of a port does not fit; the show lists all twenty.
    run("no vlan aggregation pon-port all");
    // Twenty ranges of one VLAN each, 10 to 29, so neither a repeat nor an overlap can refuse one
    // of them.
    for (int i = 0; i < 20; i++) {
        std::string v = std::to_string(10 + i);
        EXPECT_EQ("", run("vlan aggregation pon-port cvlan-range " + v + " " + v + " 2000"));
    }
    // VLAN 40 touches none of the stored ranges, so the refusal can only come from the lack of
    // room.
    EXPECT_EQ(err(119), run("vlan aggregation pon-port cvlan-range 40 40 2000"));
    std::string shown = run("show vlan aggregation pon-port pon1");
    // The twentieth row holds the last range bound, 10 + 19 = 29.
    EXPECT_NE(std::string::npos, shown.find(" 20      pon1       --         29 ")) << shown;
    EXPECT_EQ(std::string::npos, shown.find("\n 21 ")) << shown;
}

// Follows S-VLANs used by several ports and an ONU at once: a chip gets the aggregate type with
// the first entry and the regular one when the last is gone, counted for each chip separately.
TEST_F(PonxVlanAgg, SVlanStaysAggregateWhileAnyEntryOfTheChipUsesIt) {
    lines({{"interface pon1", ""},
           {"vlan aggregation pon-port cvlan-range 10 20 1000", ""},
           {"interface pon2", ""},
           {"vlan aggregation pon-port cvlan-range 10 20 1000", ""},
           {"interface pon5", ""}, // the second chip keeps its own types
           {"vlan aggregation pon-port cvlan-range 10 20 1000", ""},
           {"interface pon3", ""},
           {"vlan aggregation ont 7 cvlan-range 30 30 3000 3", ""},
           {"interface pon4", ""},
           {"vlan aggregation pon-port cvlan-range 40 40 3000", ""}});
    ASSERT_EQ(3u, store().types.size()); // 1000 on chip 0 and 1, 3000 on chip 0
    // Port id 4 is pon5, on the second chip, so 1000 had to be sent there although the first chip
    // already had it.
    EXPECT_EQ(4u, store().type_ports[1]);
    EXPECT_EQ(2u, qel_epon_vlan_aggregation_type_of(0, 1000));
    EXPECT_EQ(2u, qel_epon_vlan_aggregation_type_of(1, 1000));
    // From here on the list shows what the unbinds send.
    store().types.clear();

    lines({{"no vlan aggregation pon-port cvlan-range 40 40 3000", ""},
           {"interface pon1", ""},
           {"no vlan aggregation pon-port cvlan-range 10 20 1000", ""}});
    EXPECT_TRUE(store().types.empty()); // the ONU entry and pon2 still use them
    EXPECT_EQ("", run("interface pon2"));
    EXPECT_EQ("", run("no vlan aggregation pon-port cvlan-range 10 20 1000"));
    // pon2 held the last entry with 1000 on chip 0, so just now the type goes back to regular.
    ASSERT_EQ(1u, store().types.size());
    EXPECT_EQ(1000, store().types[0].vlan_id);
    EXPECT_EQ(0u, store().types[0].vlan_type);
    EXPECT_EQ(0u, qel_epon_vlan_aggregation_type_of(0, 1000));
    // Chip 1 keeps its type because pon5's entry is still bound, and 3000 stays on chip 0 because
    // of ONU 7 on pon3.
    EXPECT_EQ(2u, qel_epon_vlan_aggregation_type_of(1, 1000));
    EXPECT_EQ(2u, qel_epon_vlan_aggregation_type_of(0, 3000));

    // A type the chip refuses is not recorded; the bind reports it and its entry goes again.
    store().type_result = 2;
    // The connection is still in pon2's node, so the bind and the search after it concern port 1.
    EXPECT_EQ(err(2), run("vlan aggregation pon-port cvlan-range 50 50 1000"));
    EXPECT_EQ(0u, qel_epon_vlan_aggregation_type_of(0, 1000));
    vlan_agg_entry left{};
    // Tries each slot of the port, as a leftover entry could sit in whichever one was free; a read
    // that fails means an empty slot.
    for (left.index = 0; left.index < VLAN_AGG_PORT_ENTRIES; left.index++) {
        if (qel_epon_port_vlan_aggregation_binding_get(0, 1, &left) == 0) {
            EXPECT_NE(1000, left.cfg.svlan);
        }
    }
    // An unbind whose S-VLAN cannot be made regular again reports it.
    EXPECT_EQ("", run("interface pon4"));
    store().type_result = 0;
    EXPECT_EQ("", run("vlan aggregation pon-port cvlan-range 60 60 3600"));
    // The bind was accepted, the change back will not be.
    store().type_result = 2;
    EXPECT_EQ(err(2), run("no vlan aggregation pon-port cvlan-range 60 60 3600"));
    // The recorded type follows what the chip accepted, so it stays aggregate after the refusal.
    EXPECT_EQ(2u, qel_epon_vlan_aggregation_type_of(0, 3600));
    store().type_result = 0;
    // An identical entry still in place would be answered with 120, so the empty output shows the
    // failed unbind had removed it. Binding and unbinding once more then brings the S-VLAN back to
    // regular.
    EXPECT_EQ("", run("vlan aggregation pon-port cvlan-range 60 60 3600"));
    EXPECT_EQ("", run("no vlan aggregation pon-port cvlan-range 60 60 3600"));
    EXPECT_EQ(0u, qel_epon_vlan_aggregation_type_of(0, 3600));

    // An unbind reads the entries of those that bound the S-VLAN, not of every ONU of the box.
    store().onu_gets = 0;
    EXPECT_EQ("", run("interface pon3"));
    EXPECT_EQ("", run("vlan aggregation ont 9 cvlan-range 70 70 3700"));
    EXPECT_EQ("", run("no vlan aggregation ont 9 cvlan-range 70 70 3700"));
    // The count covers the bind and the unbind together and may not exceed the slots of a single
    // ONU.
    EXPECT_LE(store().onu_gets, VLAN_AGG_ONU_ENTRIES);
    EXPECT_EQ(0u, qel_epon_vlan_aggregation_type_of(0, 3700));

    // Everything goes, every S-VLAN regular again.
    EXPECT_EQ("", run("no vlan aggregation all"));
    for (auto [chip, vlan] : {std::pair{0, 1000}, {1, 1000}, {0, 3000}})
        EXPECT_EQ(0u, qel_epon_vlan_aggregation_type_of(chip, vlan)) << chip << " " << vlan;
    EXPECT_EQ("Error: There is no vlan aggregation configuration on the device",
              run("show vlan aggregation all"));
}

// The same entries through each form of the show. A range of one VLAN is printed as a single
// number and a priority that was not given as "--".
TEST_F(PonxVlanAgg, ShowsPrintTheirTables) {
    lines({{"interface pon2", ""},
           {"vlan aggregation pon-port cvlan-range 100 200 1000", ""},
           {"vlan aggregation pon-port cvlan-range 300 300 1001 4", ""},
           {"vlan aggregation ont 5 cvlan-range 7 7 2000 3", ""}});
    const std::string rule(82, '=');
    const std::string head = rule +
                             "\n index   port       ontId      cvlan            svlan        "
                             "priority  \n" +
                             rule + "\n";
    // The index runs on from the port's rows into the ONU's. The forms over the whole device write
    // the port as 0/0/2, while a form naming a port repeats its name.
    EXPECT_EQ(head +
                  " 1       0/0/2      --         100-200          1000         --        \n"
                  " 2       0/0/2      --         300              1001         4         \n"
                  " 3       0/0/2      5          7                2000         3         \n" +
                  rule + "\n",
              run("show vlan aggregation all"));
    EXPECT_EQ(head +
                  " 1       0/0/2      --         100-200          1000         --        \n"
                  " 2       0/0/2      --         300              1001         4         \n" +
                  rule + "\n",
              run("show vlan aggregation pon-port all"));
    EXPECT_EQ(head +
                  " 1       pon2       --         100-200          1000         --        \n"
                  " 2       pon2       --         300              1001         4         \n" +
                  rule + "\n",
              run("show vlan aggregation pon-port pon2"));
    // Shared by the two forms that name the port: with one entry on pon2, asking for its ONUs
    // together or for ONU 5 alone gives the same row.
    const std::string onu_row = " 1       5          7                2000         3         \n";
    EXPECT_EQ(head + " 1       0/0/2      5          7                2000         3         \n" +
                  rule + "\n",
              run("show vlan aggregation ont all"));
    EXPECT_EQ(head + onu_row + rule + "\n", run("show vlan aggregation ont pon2 all"));
    EXPECT_EQ(head + onu_row + rule + "\n", run("show vlan aggregation ont pon2 5"));

    // Nothing to list is an error text with result 0, an existing interface that is no PON port
    // prints nothing, and an unknown name alone returns 1.
    const struct {
        const char *line, *out;
        int rc;
    } empty[] = {
        {"show vlan aggregation pon-port pon3",
         "Error: There is no vlan aggregation configuration on the port", 0},
        {"show vlan aggregation ont pon2 4",
         "Error: There is no vlan aggregation configuration on the ont", 0},
        {"show vlan aggregation ont pon3 all",
         "Error: There is no vlan aggregation configuration on the ont", 0},
        {"show vlan aggregation ont eth0 5", "", 0},
        {"show vlan aggregation pon-port pon9", "% Can't find interface pon9\n", 1},
        {"show vlan aggregation ont pon9 all", "% Can't find interface pon9\n", 1},
    };
    for (auto &c : empty) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(c.out, run(c.line));
        EXPECT_EQ(c.rc, rc_);
    }
}

// Writes a port's entries as command lines, removes them, reads the lines back and expects the
// same lines and the S-VLAN's type again.
TEST_F(PonxVlanAgg, WrittenLinesReadBackIntoTheSameEntries) {
    lines({{"interface pon3", ""},
           {"vlan aggregation pon-port cvlan-range 100 200 1000", ""},
           {"vlan aggregation ont 2 cvlan-range 300 310 1500 3", ""}});
    // Writes into a buffer instead of a terminal. Port id 2 is pon3 and ONU id 1 is the one typed
    // as "ont 2".
    auto written = [&] {
        cli_context *b = cli_context_buf_new(lc_, CLI_ORIGIN_VTY);
        qel_epon_port_vlan_aggregation_cfg_write(b, 0, 2);
        qel_epon_onu_vlan_aggregation_cfg_write(b, 0, 2, 1);
        // Copied into a string before the context, and the buffer with it, is freed.
        std::string text = cli_context_buf(b, nullptr);
        cli_context_free(b);
        return text;
    };
    const std::string text = written();
    EXPECT_EQ(" vlan aggregation pon-port cvlan-range 100 200 1000\r\n"
              " vlan aggregation ont 2 cvlan-range 300 310 1500 3\r\n",
              text);
    EXPECT_EQ("", run("no vlan aggregation all"));
    // Shows that both kinds of entry are gone, so the final comparison cannot succeed on
    // leftovers.
    EXPECT_EQ("", written());
    // The written lines name no port, so the interface line has to precede them.
    read_config("interface pon3\n" + text + "!\n");
    EXPECT_EQ(text, written());
    // Reading back must go through the full bind, which also marks the S-VLAN on the chip, and not
    // just restore the entry.
    EXPECT_EQ(2u, qel_epon_vlan_aggregation_type_of(0, 1500));
}

} // namespace
