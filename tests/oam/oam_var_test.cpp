// The OAM variable builders against a scripted ONU: the frames they send byte for byte, the
// requests refused before sending, the answers decoded only inside their widths and the frame,
// and the descriptor table against the variable lists typed in by hand.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <functional>
#include <future>
#include <mutex>
#include <thread>
#include <vector>

#include "oam/oam_var.h"
#include "oam/olt_oam.h"
#include "oam/olt_oam_internal.h"
#include "profiles/lineProfile.h"
#include "profiles/slaProfile.h"

namespace {

using Bytes = std::vector<uint8_t>;

std::mutex mu;
std::condition_variable cv;
std::vector<Bytes> sent;
// The scripted ONU: the answer to a request, or nothing for silence.
std::function<bool(const Bytes &, Bytes &)> onu;
std::atomic<uint8_t> ctc_ver{0x21};
std::atomic<uint8_t> model_supported{1};
std::vector<std::pair<uint8_t, uint8_t>> support_marks;
const uint8_t kPonMac[6] = {0x00, 0x11, 0x22, 0x33, 0x44, 0x55};

} // namespace

extern "C" {
int32_t __wrap_qel_olt_app_oam_send(uint16_t, const uint8_t *msg) {
    auto *m = reinterpret_cast<const oam_send_msg *>(msg);
    std::lock_guard<std::mutex> g(mu);
    sent.emplace_back(m->frame, m->frame + m->len);
    cv.notify_all();
    return 0;
}
uint32_t __wrap_qel_pon_drv_onu_db_llid_info_tbl_get_status(uint8_t, uint8_t, uint8_t,
                                                            uint8_t *status) {
    *status = 2;
    return 0;
}
uint32_t __wrap_qel_pon_drv_onu_db_llid_info_tbl_check_ctc_ver(uint8_t, uint8_t, uint8_t) {
    return ctc_ver;
}
uint32_t __wrap_qel_pon_drv_onu_db_onu_auth_info_tbl_get_onu_id_by_llid(uint8_t, uint8_t llid,
                                                                        uint8_t *onu) {
    *onu = llid;
    return 0;
}
void __wrap_qel_epon_hw_onu_alarm_process(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t,
                                          uint32_t) {}
int __wrap_olt_pon_mac_get_by_mem(uint32_t, uint32_t, uint8_t *mac) {
    memcpy(mac, kPonMac, 6);
    return 0;
}
uint32_t __wrap_qel_epon_drv_onu_db_onu_is_oam_support(uint8_t, uint8_t, uint8_t, uint8_t,
                                                       uint8_t *supported) {
    *supported = model_supported;
    return 0;
}
uint32_t __wrap_qel_epon_drv_onu_db_onu_set_oam_support(uint8_t, uint8_t, uint8_t, uint8_t op,
                                                        uint8_t success) {
    std::lock_guard<std::mutex> g(mu);
    support_marks.push_back({op, success});
    return 0;
}
}

namespace {

constexpr uint32_t kDev = 0, kPon = 2, kLlid = 9;

// Answers run on a thread of their own, as the chip link's receive threads do.
struct Responder {
    std::thread th;
    bool stop = false;
    size_t seen = 0;
    Responder() {
        th = std::thread([this] {
            std::unique_lock<std::mutex> g(mu);
            while (!stop) {
                cv.wait_for(g, std::chrono::milliseconds(20));
                while (seen < sent.size()) {
                    Bytes req = sent[seen++], ans;
                    auto fn = onu;
                    g.unlock();
                    if (fn && fn(req, ans)) {
                        std::vector<uint8_t> buf(ans);
                        qel_olt_oam_receive_packet_physically(kDev, kPon, kLlid, buf.data(),
                                                              (uint16_t)buf.size());
                    }
                    g.lock();
                }
            }
        });
    }
    ~Responder() {
        {
            std::lock_guard<std::mutex> g(mu);
            stop = true;
        }
        th.join();
    }
};

class OamVar : public ::testing::Test {
  protected:
    void SetUp() override {
        static bool inited = [] {
            setenv("PON_TIME_SCALE", "1", 1);
            return qel_olt_oam_init(EPON_SYS_LLID_NUM) == 0;
        }();
        ASSERT_TRUE(inited);
        std::lock_guard<std::mutex> g(mu);
        sent.clear();
        support_marks.clear();
        onu = nullptr;
        ctc_ver = 0x21;
        model_supported = 1;
        responder = std::make_unique<Responder>();
    }
    void TearDown() override { responder.reset(); }
    std::unique_ptr<Responder> responder;
};

size_t sent_count() {
    std::lock_guard<std::mutex> g(mu);
    return sent.size();
}
Bytes last_sent() {
    std::lock_guard<std::mutex> g(mu);
    return sent.empty() ? Bytes{} : sent.back();
}

// The answer header of a request: addresses swapped in spirit, the request's OUI, the answer
// opcode.
Bytes answer_head(const Bytes &req, uint8_t opcode) {
    Bytes a(req.begin(), req.begin() + 22);
    a[21] = opcode;
    return a;
}
// The instance container of a request, when it has one.
Bytes instance_of(const Bytes &req) {
    if (req.size() >= 30 && req[22] == 0x37) return Bytes(req.begin() + 22, req.begin() + 30);
    return {};
}
Bytes cat(Bytes a, const Bytes &b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}
// A set answer: the instance echoed, then {branch, leaf, verdict} of the first container.
Bytes set_answer(const Bytes &req, uint8_t verdict = 0x80) {
    Bytes inst = instance_of(req);
    size_t v = 22 + inst.size();
    return cat(cat(answer_head(req, 0x04), inst), {req[v], req[v + 1], req[v + 2], verdict});
}
// A get answer of one variable: instance echoed, branch, leaf, width, value.
Bytes get_answer(const Bytes &req, const Bytes &value, int width = -1) {
    Bytes inst = instance_of(req);
    size_t v = 22 + inst.size();
    Bytes c = {req[v], req[v + 1], req[v + 2], (uint8_t)(width < 0 ? value.size() : width)};
    return cat(cat(cat(answer_head(req, 0x02), inst), c), value);
}
Bytes slice(const Bytes &f, size_t from, size_t n) {
    if (from + n > f.size()) return {};
    return Bytes(f.begin() + from, f.begin() + from + n);
}

// ---- the frames the builders send ----

struct FrameCase {
    const char *what;
    std::function<int32_t()> call;
    size_t len;
    size_t at;
    Bytes bytes; // expected at offset `at`
    Bytes oui;   // expected header OUI, empty: CTC
    int32_t rc;  // expected result with the ONU accepting
};

TEST_F(OamVar, EveryBuilderSendsItsVariableAsTheListsSay) {
    onu = [](const Bytes &req, Bytes &ans) {
        size_t v = 22 + instance_of(req).size();
        uint16_t leaf = (uint16_t)(req[v + 1] << 8 | req[v + 2]);
        if (req[21] == 0x03 && (leaf == 0x00A1 || (req[v] == 0xC9 && leaf == 0x0001)))
            return false; // sent without an answer
        if (req[21] == 0x03)
            ans = set_answer(req);
        else if (req[21] == 0x01)
            ans = cat(answer_head(req, 0x02), slice(req, 22, req.size() - 22));
        else if (req[21] == 0xFF)
            ans = cat(answer_head(req, 0xFF), slice(req, 22, req.size() - 22));
        else if (req[21] == 0x0A)
            ans = cat(answer_head(req, 0x0A), {0x03, 0x01});
        else
            return false;
        return true;
    };
    static const uint16_t pairs[40] = {};
    static onu_tag_strip_cfg strip{2, 20, pairs};
    static onu_snmp_cfg snmp{};
    strcpy(snmp.security_name, "abcde");
    uint32_t alarm_tbl[1 + 3 * 32] = {}, get_tbl[1 + 3 * 32] = {};
    for (int i : {0, 5, 31})
        alarm_tbl[1 + 3 * i] = 1, alarm_tbl[2 + 3 * i] = 100 + i, alarm_tbl[3 + 3 * i] = 50 + i;
    static sla_profile_cfg sla{};
    sla.services_num = 8;
    sla.service[0].fix_bw = 1000;
    static line_queue_set qs[4] = {};
    qs[0].queue_mask = 0x01, qs[0].threshold[0] = 0x1234;
    qs[1].queue_mask = 0x82, qs[1].threshold[1] = 2, qs[1].threshold[7] = 8;
    static uint8_t block[ONU_VLAN_BLOCK_LEN];
    const uint8_t onu_mac[6] = {1, 2, 3, 4, 5, 6};
    const Bytes port1 = {0x37, 0x00, 0x01, 0x04, 0x01, 0x00, 0x00, 0x01};
    const Bytes nscrtv = {0x01, 0x74, 0x09};
    const Bytes gax(oam_oui_gax, oam_oui_gax + 3);

    const FrameCase cases[] = {
        {"max MAC count of port 1", [] { return qel_epon_onu_eth_max_mac_count(kDev, kPon, kLlid, 1, 10); },
         35, 22, cat(port1, {0xC7, 0x00, 0x1C, 0x01, 0x0A}), {}, 0},
        {"tag strip takes 16 of 20 pairs", [] { return qel_epon_onu_eth_mc_tagstrip(kDev, kPon, kLlid, 1, &strip); },
         100, 30, {0xC7, 0x00, 0x42, 66, 0x02, 16}, {}, 0},
        {"downstream policing off", [] { return qel_epon_onu_eth_ds_policing(kDev, kPon, kLlid, 1, 0, 1000, 2000); },
         35, 30, {0xC7, 0x00, 0x16, 0x01, 0x00}, {}, 0},
        {"downstream policing on", [] { return qel_epon_onu_eth_ds_policing(kDev, kPon, kLlid, 1, 1, 1000, 2000); },
         41, 33, {0x07, 0x01, 0x00, 0x03, 0xE8, 0x00, 0x07, 0xD0}, {}, 0},
        {"loop detection disabled with mode 2", [] { return qel_epon_onu_disable_loop_detect(kDev, kPon, kLlid, 1, 2); },
         38, 30, {0xC7, 0x00, 0x18, 0x04, 0xFF, 0xFF, 0x00, 0x01}, {}, 0},
        {"MAC aging 300 s", [] { return qel_epon_onu_ctc_mac_aging(kDev, kPon, kLlid, 300); },
         30, 22, {0xC7, 0x00, 0xA4, 0x04, 0x00, 0x00, 0x01, 0x2C}, {}, 0},
        {"MAC aging keeps the low 16 bits", [] { return qel_epon_onu_ctc_mac_aging(kDev, kPon, kLlid, 70000); },
         30, 26, {0x00, 0x00, 0x11, 0x70}, {}, 0},
        {"SNMP name right-aligned", [] { return qel_epon_onu_ctc_snmp_config(kDev, kPon, kLlid, &snmp); },
         131, 22, cat(cat({0xC7, 0x00, 0x0A, 0x69, 0x02}, Bytes(8 + 27, 0)), {'a', 'b', 'c', 'd', 'e'}), {}, 0},
        {"learned MACs cleared with the NSCRTV OUI", [] { return qel_epon_onu_eth_nscrtv_learned_mac_clear(kDev, kPon, kLlid, 3, 1); },
         28, 22, {0xC7, 0x20, 0x02, 0x02, 0x03, 0x01}, nscrtv, 0},
        {"CATV output with the maker's OUI", [] { return qel_epon_onu_catv_admin(kDev, kPon, kLlid, 1); },
         27, 22, {0xC7, 0x01, 0x01, 0x01, 0x01}, gax, 0},
        {"FEC on", [] { return qel_epon_onu_ctc_fec(kDev, kPon, kLlid, 1); },
         30, 22, {0x07, 0x01, 0x3A, 0x04, 0, 0, 0, 2}, {}, 0},
        {"auto-negotiation restart is an action", [] { return qel_epon_onu_eth_neg_restart_set(kDev, kPon, kLlid, 1); },
         33, 22, cat(port1, {0x09, 0x00, 0x0B}), {}, 0},
        {"laser control of CTC 3.0", [&] { return qel_epon_onu_laser_control_set_v3(kDev, kPon, kLlid, 65535, onu_mac, 0); },
         38, 22, {0xC7, 0x00, 0xA1, 12, 0xFF, 0xFF, 1, 2, 3, 4, 5, 6, 0, 0, 0, 0}, {}, 0},
        {"laser control before 3.0", [&] { return qel_epon_onu_laser_control_set(kDev, kPon, kLlid, 65535, onu_mac, 0); },
         40, 22, {0xC7, 0x00, 0xA1, 14, 0, 0, 0xFF, 0xFF, 1, 2, 3, 4, 5, 6, 0, 0, 0, 0}, {}, 0},
        {"reset", [] { return qel_epon_onu_ctc_reset(kDev, kPon, kLlid); }, 25, 22, {0xC9, 0x00, 0x01}, {}, 0},
        {"CTC port threshold get of UNI port 0", [&] { return qel_epon_onu_port_alarm_threshold_get_v21_all(kDev, kPon, kLlid, 0, get_tbl); },
         222, 22, cat(port1, {0xC7, 0x00, 0x82, 0x02, 0x03, 0x06, 0xC7, 0x00, 0x82, 0x02, 0x03, 0x07}), {}, -1},
        {"CTC PON thresholds of the enabled entries", [&] { return qel_epon_onu_pon_alarm_threshold_set_v21_all(kDev, kPon, kLlid, 0, alarm_tbl); },
         30 + 14 * 3, 22, {0x37, 0x00, 0x04, 0x04, 0, 0, 0, 0, 0xC7, 0x00, 0x82, 0x0A, 0x01, 0x15, 0, 0, 0, 100, 0, 0, 0, 50}, {}, 1},
        {"bulk thresholds of 3 enabled entries", [&] { return qel_epon_onu_port_alarm_threshold_set_v3_all(kDev, kPon, kLlid, 0, alarm_tbl); },
         73, 22, {0x05, 0x00, 0x03, 0x00, 0x01, 0x01, 0x00, 0x00, 0x01, 0x03, 0x06, 0, 0, 0, 100, 0, 0, 0, 50}, {}, 0},
        {"bulk admin states of the optical family", [&] { return qel_epon_onu_optical_alarm_config_set_v3_all(kDev, kPon, kLlid, 0, alarm_tbl); },
         265, 22, {0x02, 0x00, 20, 0x00, 0x04, 0, 0, 0, 0, 0x01, 0x01, 0, 0, 0, 1}, {}, 0},
        {"bulk one alarm of the ONU itself", [] { return qel_epon_onu_ctc_alarm_config_v3(kDev, kPon, kLlid, 0x0101, 1); },
         37, 22, {0x02, 0x00, 0x01, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x01, 0x01, 0, 0, 0, 1}, {}, 0},
        {"one port threshold", [] { return qel_epon_onu_port_alarm_threshold_set(kDev, kPon, kLlid, 2, 0x0306, 7, 3, 0); },
         44, 22, {0x37, 0x00, 0x01, 0x04, 0x01, 0x00, 0x00, 0x02, 0xC7, 0x00, 0x82, 0x0A, 0x03, 0x06, 0, 0, 0, 7, 0, 0, 0, 3}, {}, 0},
        {"performance period 0", [] { return qel_epon_onu_ctc_pm_period_set(kDev, kPon, kLlid, 1, 0, 0); },
         40, 22, cat(port1, {0xC7, 0x00, 0xB1, 0x06, 0x00, 0x01, 0, 0, 0, 0}), {}, 0},
        {"performance reset: three containers of the 128-byte form", [] { static onu_pm_data d{0, 1, 1, 0, {}}; return qel_epon_onu_ctc_pm_reset(kDev, kPon, kLlid, &d); },
         338, 22, {0x37, 0x00, 0x04, 0x04, 0, 0, 0, 0, 0xC7, 0x00, 0xB2, 0x80}, {}, 0},
        {"VLAN translation stops at a new VID of 0", [] {
             memset(block, 0, sizeof block);
             uint16_t v[] = {0x8100, 10, 0x8100, 20, 0x8100, 11, 0x8100, 21, 0x8100, 12, 0x8100, 0};
             memcpy(block + 9, v, sizeof v);
             return qel_epon_onu_port_vlan_set(kDev, kPon, kLlid, 1, 2, block); },
         55, 30, {0xC7, 0x00, 0x21, 21, 0x02}, {}, 0},
        {"VLAN trunk stops at a VID of 0", [] {
             memset(block, 0, sizeof block);
             uint16_t v[] = {0x8100, 1, 0x8100, 2, 0x8100, 3, 0x8100, 4, 0x8100, 0};
             memcpy(block + 9, v, sizeof v);
             return qel_epon_onu_port_vlan_set(kDev, kPon, kLlid, 1, 4, block); },
         55, 30, {0xC7, 0x00, 0x21, 21, 0x04}, {}, 0},
        {"VLAN tag wrapper", [] { return qel_epon_onu_eth_vlan_tag(kDev, kPon, kLlid, 0, 100); },
         39, 22, cat(port1, {0xC7, 0x00, 0x21, 0x05, 0x01, 0x81, 0x00, 0x00, 0x64}), {}, 0},
        {"SLA of 8 services", [] { return qel_epon_onu_ctc_sla_set(kDev, kPon, kLlid, &sla); },
         114, 22, {0xC7, 0x00, 0x06, 88, 0x01, 0, 0, 0, 0, 0, 0, 8, 0, 0, 0, 0, 3}, {}, 0},
        {"DBA queue sets 1 and 2 and an empty third", [] { return qel_epon_onu_set_dba_threshold(kDev, kPon, kLlid, qs); },
         24 + 3 + 5, 22, {0x02, 0x03, 0x01, 0x12, 0x34, 0x82, 0x00, 0x02, 0x00, 0x08}, {}, 0},
        {"multicast VLAN clear sends the operation alone", [] { uint16_t v[2] = {5, 6}; return qel_epon_onu_port_mc_vlan_set(kDev, kPon, kLlid, 1, 2, 2, v); },
         35, 30, {0xC7, 0x00, 0x41, 0x01, 0x02}, {}, 0},
        {"one multicast control entry", [] { onu_mc_ctrl_one o{}; o.action = 1; o.type = 0; o.count = 1; o.entry.user_id = 3; o.entry.vlan = 100; o.entry.mac[5] = 9;
             return qel_epon_onu_ctc_mc_ctrl_set(kDev, kPon, kLlid, &o); },
         39, 22, {0xC7, 0x00, 0x44, 13, 0x01, 0x00, 0x01, 0x00, 0x03, 0x00, 0x64, 0, 0, 0, 0, 0, 9}, {}, 0},
    };
    for (const FrameCase &c : cases) {
        SCOPED_TRACE(c.what);
        size_t before = sent_count();
        int32_t rc = c.call();
        ASSERT_EQ(sent_count(), before + 1);
        Bytes f = last_sent();
        EXPECT_EQ(f.size(), c.len);
        EXPECT_EQ(slice(f, c.at, c.bytes.size()), c.bytes);
        Bytes oui = c.oui.empty() ? Bytes{0x11, 0x11, 0x11} : c.oui;
        EXPECT_EQ(slice(f, 18, 3), oui);
        if (c.rc >= 0) {
            EXPECT_EQ(rc, c.rc);
        }
    }
}

TEST_F(OamVar, RefusalsSilenceAndRequestsWithoutAnswer) {
    // Mode 127 and the reset are sent once and return at once, though nobody answers.
    EXPECT_EQ(qel_epon_onu_ctc_mc_mode(kDev, kPon, kLlid, 127), 0);
    EXPECT_EQ(qel_epon_onu_ctc_reset(kDev, kPon, kLlid), 0);
    EXPECT_EQ(sent_count(), 2u);
    // An answer that does not echo the instance container is read at its own container.
    onu = [](const Bytes &req, Bytes &ans) {
        ans = cat(answer_head(req, 0x04), {0xC7, 0x00, 0x12, 0x80});
        return true;
    };
    EXPECT_EQ(qel_epon_onu_eth_flow_ctrl(kDev, kPon, kLlid, 1, 1), 0);
    // A refused set gives the ONU's verdict.
    onu = [](const Bytes &req, Bytes &ans) {
        ans = set_answer(req, 0x86);
        return true;
    };
    EXPECT_EQ(qel_epon_onu_eth_flow_ctrl(kDev, kPon, kLlid, 1, 1), 0x86);
    // A CTC optical admin-state set refused for its fifth alarm: 1.
    onu = [](const Bytes &req, Bytes &ans) {
        ans = cat(answer_head(req, 0x04), instance_of(req));
        for (int i = 0; i < 20; i++)
            ans = cat(ans, {0xC7, 0x00, 0x81, (uint8_t)(i == 4 ? 0x86 : 0x80)});
        return true;
    };
    uint32_t tbl[1 + 3 * 32] = {};
    EXPECT_EQ(qel_epon_onu_optical_alarm_config_set_v21_all(kDev, kPon, kLlid, 0, tbl), 1);
    // A get refused with 0x87 is 1; silence after one transmission is 0xFF.
    onu = [](const Bytes &req, Bytes &ans) {
        ans = get_answer(req, {}, 0x87);
        return true;
    };
    onu_opm_diag d{};
    EXPECT_EQ(ctc_epon_onu_opm_diag_get(kDev, kPon, kLlid, &d), 1);
    onu = nullptr;
    uint8_t catv[2] = {};
    EXPECT_EQ(qel_epon_onu_catv_admin_get(kDev, kPon, kLlid, catv), 0xFF);
    // An ONU without CTC OAM gets nothing.
    ctc_ver = 0xFF;
    size_t n = sent_count();
    EXPECT_EQ(ctc_epon_onu_opm_diag_get(kDev, kPon, kLlid, &d), -1);
    EXPECT_EQ(sent_count(), n);
}

TEST_F(OamVar, SnmpCommunitiesAreBlankedInFrameDumps) {
    onu_snmp_cfg cfg{};
    strcpy(cfg.security_name, "name");
    strcpy(cfg.read_community, "readsecret");
    strcpy(cfg.write_community, "writesecret");
    EXPECT_EQ(qel_epon_onu_ctc_snmp_config(kDev, kPon, kLlid, &cfg), 0xFF); // silence, 1 try
    Bytes f = last_sent();
    ASSERT_EQ(f.size(), 131u);
    EXPECT_EQ(slice(f, 99 - 10, 10), Bytes(cfg.read_community, cfg.read_community + 10));
    Bytes dumped = f;
    oam_var_mask_secrets(dumped.data(), (uint32_t)dumped.size());
    EXPECT_EQ(slice(dumped, 0, 67), slice(f, 0, 67)) << "the security name stays";
    EXPECT_EQ(slice(dumped, 67, 64), Bytes(64, 0));
    // The get answer the same way, behind no instance.
    Bytes ans = f;
    ans[21] = 0x02;
    oam_var_mask_secrets(ans.data(), (uint32_t)ans.size());
    EXPECT_EQ(slice(ans, 67, 64), Bytes(64, 0));
    // Other variables are left alone.
    Bytes other = f;
    other[24] = 0x09;
    oam_var_mask_secrets(other.data(), (uint32_t)other.size());
    EXPECT_EQ(other, [&] {
        Bytes o = f;
        o[24] = 0x09;
        return o;
    }());
}

TEST_F(OamVar, TooWideValuesTooLongFramesAndEmptyAlarmSetsSendNothing) {
    onu = [](const Bytes &req, Bytes &ans) {
        ans = set_answer(req);
        return true;
    };
    uint16_t vlans[64] = {};
    EXPECT_EQ(qel_epon_onu_port_mc_vlan_set(kDev, kPon, kLlid, 1, 0, 63, vlans), 0) << "width 127";
    size_t n = sent_count();
    EXPECT_EQ(qel_epon_onu_port_mc_vlan_set(kDev, kPon, kLlid, 1, 0, 64, vlans), OAM_VAR_REFUSED);
    uint32_t tl[1 + 2 * 16];
    tl[0] = 16;
    for (int i = 0; i < 16; i++) tl[1 + 2 * i] = 10 + i, tl[2 + 2 * i] = 100 + i;
    EXPECT_EQ(qel_epon_onu_eth_vlan_tl(kDev, kPon, kLlid, 0, 5, tl), 1) << "16 pairs: width 133";
    uint8_t mc[1024] = {};
    mc[4] = 1, mc[5] = 0, mc[6] = 13;
    EXPECT_EQ(qel_epon_onu_mc_ctrl_set(kDev, kPon, kLlid, mc), OAM_VAR_REFUSED) << "13 entries";
    mc[5] = 7;
    EXPECT_EQ(qel_epon_onu_mc_ctrl_set(kDev, kPon, kLlid, mc), OAM_VAR_REFUSED) << "unknown type";
    EXPECT_EQ(qel_epon_onu_port_vlan_set(kDev, kPon, kLlid, 1, 5, mc), OAM_VAR_REFUSED);
    oam_var_call c;
    c.body = [](oam_writer &w) {
        w.container(0xC7, 0x0021, 100);
        w.zeros(1519 - w.len); // one byte past 1518
    };
    EXPECT_EQ(oam_var_exchange(kDev, kPon, kLlid, VAR_PORT_VLAN_SET, c), OAM_VAR_REFUSED);
    c.body = [](oam_writer &w) {
        w.container(0xC7, 0x0021, 100);
        w.zeros(1518 - w.len); // exactly 1518
    };
    EXPECT_EQ(oam_var_exchange(kDev, kPon, kLlid, VAR_PORT_VLAN_SET, c), 0);
    EXPECT_EQ(sent_count(), n + 1);
    EXPECT_EQ(last_sent().size(), 1518u);
    // Thresholds with nothing enabled: nothing sent in either encoding, for every family.
    uint32_t tbl[1 + 3 * 32] = {};
    n = sent_count();
    EXPECT_EQ(qel_epon_onu_port_alarm_threshold_set_v21_all(kDev, kPon, kLlid, 0, tbl), 0);
    EXPECT_EQ(qel_epon_onu_port_alarm_threshold_set_v3_all(kDev, kPon, kLlid, 0, tbl), 0);
    EXPECT_EQ(qel_epon_onu_pon_alarm_threshold_set_v21_all(kDev, kPon, kLlid, 0, tbl), 0);
    EXPECT_EQ(qel_epon_onu_optical_alarm_threshold_set_v3_all(kDev, kPon, kLlid, 0, tbl), 0);
    EXPECT_EQ(sent_count(), n);
}

TEST_F(OamVar, AnswersAreReadOnlyInsideTheirWidthsAndTheFrame) {
    // A long answer first leaves its bytes in the answer copy; shorter answers must not use them.
    Bytes value(10);
    for (int i = 0; i < 10; i++) value[i] = (uint8_t)(0x10 + i);
    onu = [&](const Bytes &req, Bytes &ans) {
        ans = get_answer(req, value);
        return true;
    };
    onu_opm_diag d{};
    ASSERT_EQ(ctc_epon_onu_opm_diag_get(kDev, kPon, kLlid, &d), 0);
    EXPECT_EQ(d.temperature, 0x1011u);
    EXPECT_EQ(d.rx_power, 0x1819u);
    onu_opm_diag before = d;
    onu = [&](const Bytes &req, Bytes &ans) {
        ans = get_answer(req, Bytes(value.begin(), value.begin() + 8));
        return true;
    };
    EXPECT_EQ(ctc_epon_onu_opm_diag_get(kDev, kPon, kLlid, &d), -1) << "width 8";
    onu = [&](const Bytes &req, Bytes &ans) {
        ans = get_answer(req, Bytes(value.begin(), value.begin() + 6), 10);
        return true;
    };
    EXPECT_EQ(ctc_epon_onu_opm_diag_get(kDev, kPon, kLlid, &d), -1)
        << "frame ends inside the width";
    EXPECT_EQ(memcmp(&d, &before, sizeof d), 0);

    // A trunk read whose width claims 40 tags but whose frame ends after two.
    onu = [](const Bytes &req, Bytes &ans) {
        ans = get_answer(
            req, {0x04, 0x81, 0x00, 0x00, 0x05, 0x81, 0x00, 0x00, 0x07, 0x81, 0x00, 0x00, 0x08},
            5 + 4 * 30);
        return true;
    };
    uint32_t vlan[ONU_PORT_VLAN_WORDS];
    EXPECT_EQ(qel_epon_onu_port_vlan_ctc_get(kDev, kPon, kLlid, 0, vlan), 0);
    EXPECT_EQ(vlan[0], 17u);
    EXPECT_EQ(vlan[1], 0x81000005u);
    EXPECT_EQ(vlan[2], 2u);
    EXPECT_EQ(vlan[3], 0x81000007u);
    EXPECT_EQ(vlan[4], 0x81000008u);
    // Refused: zero record and 0.
    onu = [](const Bytes &req, Bytes &ans) {
        ans = get_answer(req, {}, 0x86);
        return true;
    };
    EXPECT_EQ(qel_epon_onu_port_vlan_ctc_get(kDev, kPon, kLlid, 0, vlan), 0);
    EXPECT_EQ(vlan[0], 0u);

    // Performance data: a second container past the end of the frame decodes nothing.
    onu_pm_data pm{};
    pm.current = 1;
    onu = [](const Bytes &req, Bytes &ans) {
        ans = cat(cat(answer_head(req, 0x02), instance_of(req)), {0xC7, 0x00, 0xB2, 0x00});
        ans = cat(ans, Bytes(128, 0x11));
        ans = cat(ans, {0xC7, 0x00, 0xB2, 0x08, 0, 0}); // cut inside its value
        return true;
    };
    EXPECT_EQ(qel_epon_onu_ctc_pm_data_get(kDev, kPon, kLlid, &pm), 0);
    for (int k = 0; k < ONU_PM_COUNTERS; k++) EXPECT_EQ((uint64_t)pm.counters[k], 0u) << k;

    // A learned-MAC answer whose count says more than arrived keeps the whole entries only.
    onu = [](const Bytes &req, Bytes &ans) {
        ans = cat(cat(answer_head(req, 0x02), instance_of(req)),
                  {0xC7, 0x01, 0x03, 0x20, 0x00, 0x05});
        ans = cat(ans, Bytes(16 * 2 + 7, 0xAB));
        return true;
    };
    std::vector<uint8_t> mac(ONU_MAC_TABLE_LEN, 0xEE);
    EXPECT_EQ(qel_epon_onu_port_mac_table_get(kDev, kPon, kLlid, 0, mac.data()), 0);
    EXPECT_EQ(mac[0], 2);
    EXPECT_EQ(mac[2 + 32], 0xEE) << "nothing copied past the two entries";
}

TEST_F(OamVar, DecodesPerformanceCountersPortAndPhyInformationAndMulticastLists) {
    onu_pm_data pm{};
    pm.current = 0, pm.object = 0, pm.number = 1;
    onu = [](const Bytes &req, Bytes &ans) {
        EXPECT_EQ(req[32], 0xB3);
        EXPECT_EQ(slice(req, 26, 4), (Bytes{0x01, 0x00, 0x00, 0x02}));
        Bytes v(296);
        for (int k = 0; k < 37; k++) v[8 * k + 7] = (uint8_t)k, v[8 * k] = 1;
        ans = cat(cat(answer_head(req, 0x02), instance_of(req)), {0xC7, 0x00, 0xB3, 0x00});
        ans = cat(ans, Bytes(v.begin(), v.begin() + 128));
        ans = cat(cat(ans, {0xC7, 0x00, 0xB3, 0x00}), Bytes(v.begin() + 128, v.begin() + 256));
        ans = cat(cat(ans, {0xC7, 0x00, 0xB3, 0x28}), Bytes(v.begin() + 256, v.end()));
        return true;
    };
    ASSERT_EQ(qel_epon_onu_ctc_pm_data_get(kDev, kPon, kLlid, &pm), 0);
    EXPECT_EQ(pm.counters[0], 1ull << 56);
    EXPECT_EQ(pm.counters[36], (1ull << 56) | 36);
    // The short form: 34 words, word 17 skipped, four counters repeat the one before them.
    onu = [](const Bytes &req, Bytes &ans) {
        Bytes v(136);
        for (int w = 0; w < 34; w++) v[4 * w + 3] = (uint8_t)(w + 1);
        ans = cat(cat(answer_head(req, 0x02), instance_of(req)), {0xC7, 0x00, 0xB3, 0x80});
        ans = cat(cat(ans, Bytes(v.begin(), v.begin() + 128)), {0xC7, 0x00, 0xB3, 0x08});
        ans = cat(ans, Bytes(v.begin() + 128, v.end()));
        return true;
    };
    ASSERT_EQ(qel_epon_onu_ctc_pm_data_get(kDev, kPon, kLlid, &pm), 0);
    EXPECT_EQ(pm.counters[10], 11u);
    EXPECT_EQ(pm.counters[11], 11u);
    EXPECT_EQ(pm.counters[16], 16u);
    EXPECT_EQ(pm.counters[18], 17u) << "word 17 (the 18th) is skipped";
    EXPECT_EQ(pm.counters[36], 34u);

    // Port and PHY information: a refused pause, a refused local list with a repeated instance.
    onu = [](const Bytes &req, Bytes &ans) {
        Bytes inst = instance_of(req);
        ans = cat(answer_head(req, 0x02), inst);
        if (req[30] == 0xC7) {
            ans = cat(ans, {0xC7, 0x00, 0x11, 0x01, 0x01, 0xC7, 0x00, 0x12, 0x86});
            ans = cat(ans, {0xC7, 0x00, 0x13, 0x0A, 0x01, 0, 0x03, 0xE8, 0, 0, 0x10, 0, 0, 0x20});
            ans = cat(ans, {0xC7, 0x00, 0x16, 0x07, 0x01, 0, 0, 0x05, 0, 0, 0x06});
        } else {
            ans =
                cat(ans, {0x07, 0x00, 0x25, 0x04, 0, 0, 0, 2, 0x07, 0x00, 0x4F, 0x04, 0, 0, 0, 1});
            ans = cat(cat(ans, {0x07, 0x00, 0x52, 0x87}), inst);
            ans = cat(ans, {0x07, 0x00, 0x53, 0x0C, 0, 0, 0, 2, 0, 0, 0, 7, 0, 0, 0, 8});
        }
        return true;
    };
    onu_port_phy_info info;
    memset(&info, 0xEE, sizeof info);
    EXPECT_EQ(qel_epon_onu_port_info_ctc_get(kDev, kPon, kLlid, 0, &info), 1);
    EXPECT_EQ(info.link, 1);
    EXPECT_EQ(info.pause, 0);
    EXPECT_EQ(info.us_cir, 1000u);
    EXPECT_EQ(info.us_ebs, 0x20u);
    EXPECT_EQ(info.ds_pir, 6u);
    EXPECT_EQ(info.phy_admin, 0xEE) << "the port read leaves the PHY part alone";
    EXPECT_EQ(qel_epon_onu_phy_info_ctc_get(kDev, kPon, kLlid, 0, &info), 1);
    EXPECT_EQ(info.phy_admin, 1);
    EXPECT_EQ(info.autoneg_admin, 0);
    EXPECT_EQ(info.local_num, 0u);
    EXPECT_EQ(info.advertised_num, 2u);
    EXPECT_EQ(info.advertised[1], 8u);
    EXPECT_EQ(info.us_cir, 1000u) << "the PHY read leaves the port part alone";

    // Multicast control: 15 entries in a container of 12 and a continuation of 3.
    onu = [](const Bytes &req, Bytes &ans) {
        EXPECT_EQ(slice(req, 22, 5), (Bytes{0xC7, 0x00, 0x44, 0x01, 0x03}));
        ans = cat(answer_head(req, 0x02), {0xC7, 0x00, 0x44, 127, 0x00, 0x00, 15});
        for (int i = 0; i < 12; i++)
            ans = cat(ans, {0, (uint8_t)i, 0, 100, 0, 0, 0, 0, 0, (uint8_t)i});
        ans = cat(ans, {0xC7, 0x00, 0x44, 37, 0x00, 0x00, 3});
        for (int i = 12; i < 15; i++)
            ans = cat(ans, {0, (uint8_t)i, 0, 100, 0, 0, 0, 0, 0, (uint8_t)i});
        return true;
    };
    auto list = std::make_unique<onu_mc_ctrl_list>();
    EXPECT_EQ(qel_epon_onu_mc_ctrl_get(kDev, kPon, kLlid, list.get()), 0);
    EXPECT_EQ(list->count, 15);
    EXPECT_EQ(list->entry[14].user_id, 14);
    EXPECT_EQ(list->entry[14].vlan, 100);
    onu = [](const Bytes &req, Bytes &ans) {
        ans = cat(answer_head(req, 0x02), {0xC7, 0x00, 0x44, 3, 0, 4, 0});
        return true;
    };
    EXPECT_EQ(qel_epon_onu_mc_ctrl_get(kDev, kPon, kLlid, list.get()), 7);
}

TEST_F(OamVar, AlarmTablesDecodeByPositionAndBulkThresholdsById) {
    uint32_t tbl[1 + 3 * 32] = {};
    onu = [](const Bytes &req, Bytes &ans) {
        ans = cat(answer_head(req, 0x02), instance_of(req));
        for (int i = 0; i < 32; i++)
            ans = cat(ans, {0xC7, 0x00, 0x81, 0x06, 0x01, (uint8_t)(0x15 + i), 0, 0, 0,
                            (uint8_t)(i % 3)});
        return true;
    };
    EXPECT_EQ(qel_epon_onu_pon_alarm_config_get_v21_all(kDev, kPon, kLlid, 0, tbl), 0);
    EXPECT_EQ(tbl[1 + 3 * 2], 1u) << "state 2";
    EXPECT_EQ(tbl[1 + 3 * 1], 0u) << "state 1";
    EXPECT_EQ(tbl[0], 0u) << "the leading word is not written";
    // A container refused in the middle has no value: its entry stays, the next ones still
    // read their own containers.
    tbl[1 + 3 * 3] = 7;
    onu = [](const Bytes &req, Bytes &ans) {
        ans = cat(answer_head(req, 0x02), instance_of(req));
        for (int i = 0; i < 32; i++)
            ans = i == 3
                      ? cat(ans, {0xC7, 0x00, 0x81, 0x86})
                      : cat(ans, {0xC7, 0x00, 0x81, 0x06, 0x01, (uint8_t)(0x15 + i), 0, 0, 0, 2});
        return true;
    };
    EXPECT_EQ(qel_epon_onu_pon_alarm_config_get_v21_all(kDev, kPon, kLlid, 0, tbl), 0);
    EXPECT_EQ(tbl[1 + 3 * 3], 7u);
    EXPECT_EQ(tbl[1 + 3 * 4], 1u);
    EXPECT_EQ(tbl[1 + 3 * 31], 1u);
    // Bulk threshold answer without 0x0120 (entry 11): that entry stays, the next ones fill.
    for (int i = 0; i < 32; i++) tbl[2 + 3 * i] = 0xAAAA;
    onu = [](const Bytes &req, Bytes &ans) {
        EXPECT_EQ(req.size(), 281u);
        ans = cat(answer_head(req, 0xFF), {0x04, 0x00, 31});
        for (int i = 0; i < 32; i++) {
            if (i == 11) continue;
            ans = cat(ans, {0x00, 0x04, 0, 0, 0, 0, 0x01, (uint8_t)(0x15 + i), 0, 0, 0, (uint8_t)i,
                            0, 0, 0, 1});
        }
        return true;
    };
    EXPECT_EQ(qel_epon_onu_pon_alarm_threshold_get_v3_all(kDev, kPon, kLlid, 0, tbl), 0);
    EXPECT_EQ(tbl[2 + 3 * 10], 10u);
    EXPECT_EQ(tbl[2 + 3 * 11], 0xAAAAu);
    EXPECT_EQ(tbl[2 + 3 * 12], 12u);
    EXPECT_EQ(tbl[2 + 3 * 31], 31u);
}

TEST_F(OamVar, LearnedMacTableFallsBackToPagedQueryAndFiltersByPort) {
    // The ordinary query is refused: the fallback pages 16 then 5 entries, and only entries of
    // exactly port 2 (port map 1 << 2) are kept.
    onu = [](const Bytes &req, Bytes &ans) {
        if (slice(req, 18, 3) == Bytes{0x00, 0xE0, 0x0F}) {
            EXPECT_EQ(slice(req, 22, 7), (Bytes{0xC7, 0x00, 0x01, 15, 0x03, 0x01, 0x10}));
            bool first = req[29] == 0 && req[34] == 0;
            if (!first) {
                EXPECT_EQ(req[34], 15) << "page 1 starts after page 0's last MAC";
            }
            uint8_t n = first ? 16 : 5;
            ans = cat(answer_head(req, 0x02), {0xC7, 0x00, 0x01, (uint8_t)(3 + 12 * n), 0, 0, n});
            for (uint8_t i = 0; i < n; i++) {
                uint8_t id = (uint8_t)(first ? i : 16 + i);
                uint8_t map = id % 3 == 0 ? 0x04 : id % 3 == 1 ? 0x06 : 0x02;
                ans = cat(ans, {0, 0, 0, 0, 0, id, 0, (uint8_t)(id + 1), 0, 0, 0, map});
            }
        } else {
            ans = get_answer(req, {}, 0x86);
        }
        return true;
    };
    std::vector<uint8_t> rec(ONU_MAC_TABLE_LEN);
    EXPECT_EQ(qel_epon_onu_port_mac_table_get(kDev, kPon, kLlid, 1, rec.data()), 0);
    EXPECT_EQ(sent_count(), 3u);
    EXPECT_EQ(rec[0], 7) << "ids 0, 3, ..., 18 of 21";
    EXPECT_EQ(rec[2 + 4 + 5], 0);
    EXPECT_EQ(rec[2 + 16 + 4 + 5], 3);
    uint16_t vlan;
    memcpy(&vlan, rec.data() + 2 + 16 + 10, 2);
    EXPECT_EQ(vlan, 4);
    EXPECT_EQ(rec[2 + 15], 0x04);
    {
        std::lock_guard<std::mutex> g(mu);
        ASSERT_FALSE(support_marks.empty());
        EXPECT_EQ(support_marks.back(), (std::pair<uint8_t, uint8_t>{0, 1}));
    }
    // A model marked as lacking the query: 6 and nothing sent.
    model_supported = 0;
    size_t n = sent_count();
    EXPECT_EQ(qel_epon_onu_port_mac_table_get(kDev, kPon, kLlid, 1, rec.data()), 6);
    EXPECT_EQ(sent_count(), n);
}

// The variable lists, typed from the lists themselves (not from the table): builder, branch,
// leaf, width byte of the request (0 none, 0xFF varies), OUI, instance, transmissions.
struct Listed {
    const char *builder;
    uint8_t branch;
    uint16_t leaf;
    uint8_t width;
    oam_oui_kind oui;
    oam_inst_kind inst;
    uint8_t tx;
};
const Listed kListed[] = {
    {"qel_epon_onu_laser_control_set_v3", 0xC7, 0x00A1, 12, OUI_CTC, INST_NONE, 3},
    {"qel_epon_onu_laser_control_set", 0xC7, 0x00A1, 14, OUI_CTC, INST_NONE, 3},
    {"qel_epon_onu_eth_mc_tagstrip", 0xC7, 0x0042, 0xFF, OUI_CTC, INST_PORT, 3},
    {"qel_epon_onu_disable_loop_detect", 0xC7, 0x0018, 4, OUI_CTC, INST_PORT, 3},
    {"qel_epon_onu_loop_detect", 0xC7, 0x0017, 4, OUI_CTC, INST_PORT, 3},
    {"qel_epon_onu_eth_ds_policing", 0xC7, 0x0016, 0xFF, OUI_CTC, INST_PORT, 3},
    {"qel_epon_onu_eth_up_policing", 0xC7, 0x0013, 0xFF, OUI_CTC, INST_PORT, 3},
    {"qel_epon_onu_eth_nscrtv_learned_mac_clear", 0xC7, 0x2002, 2, OUI_NSCRTV, INST_NONE, 1},
    {"qel_epon_onu_eth_storm_ctrl_config", 0xC7, 0x0013, 5, OUI_GAX, INST_PORT, 1},
    {"qel_epon_onu_nscrtv_eth_max_mac_count", 0xC7, 0x2003, 2, OUI_NSCRTV, INST_NONE, 1},
    {"qel_epon_onu_eth_max_mac_count", 0xC7, 0x001C, 1, OUI_CTC, INST_PORT, 3},
    {"qel_epon_onu_eth_speed_duplex", 0xC7, 0x0104, 1, OUI_GAX, INST_PORT, 1},
    {"qel_epon_onu_eth_neg_restart_set", 0x09, 0x000B, 0, OUI_CTC, INST_PORT, 3},
    {"qel_epon_onu_eth_neg_admin", 0x09, 0x000C, 4, OUI_CTC, INST_PORT, 3},
    {"qel_epon_onu_eth_op_state_config", 0x09, 0x0005, 4, OUI_CTC, INST_PORT, 3},
    {"qel_epon_onu_eth_maxgrp_set", 0xC7, 0x0045, 1, OUI_CTC, INST_PORT, 3},
    {"qel_epon_onu_eth_flow_ctrl", 0xC7, 0x0012, 1, OUI_CTC, INST_PORT, 3},
    {"qel_epon_onu_catv_admin", 0xC7, 0x0101, 1, OUI_GAX, INST_NONE, 1},
    {"qel_epon_onu_ctc_fec", 0x07, 0x013A, 4, OUI_CTC, INST_NONE, 3},
    {"qel_epon_onu_port_isolate", 0xC7, 0x0102, 1, OUI_GAX, INST_NONE, 1},
    {"qel_epon_onu_nscrtv_port_isolate", 0xC7, 0x2001, 1, OUI_NSCRTV, INST_NONE, 1},
    {"qel_epon_onu_ctc_mc_fast_leave", 0xC9, 0x0048, 4, OUI_CTC, INST_NONE, 3},
    {"qel_epon_onu_ctc_mc_mode", 0xC7, 0x0043, 1, OUI_CTC, INST_NONE, 3},
    {"qel_epon_onu_ctc_snmp_config", 0xC7, 0x000A, 105, OUI_CTC, INST_NONE, 1},
    {"qel_epon_onu_ctc_mac_aging", 0xC7, 0x00A4, 4, OUI_CTC, INST_NONE, 3},
    {"qel_epon_onu_ctc_ipconfig", 0xC7, 0x0009, 17, OUI_CTC, INST_NONE, 3},
    {"qel_epon_onu_ctc_reset", 0xC9, 0x0001, 0, OUI_CTC, INST_NONE, 3},
    // alarm containers: admin state and threshold, get (with the id) and set
    {"qel_epon_onu_port_alarm_config_get_v21_all", 0xC7, 0x0081, 2, OUI_CTC, INST_PORT_OR_PON, 3},
    {"qel_epon_onu_ctc_alarm_config", 0xC7, 0x0081, 6, OUI_CTC, INST_PORT_OR_PON, 3},
    {"qel_epon_onu_port_alarm_threshold_get_v21_all", 0xC7, 0x0082, 2, OUI_CTC, INST_PORT_OR_PON,
     3},
    {"qel_epon_onu_alarm_threshold_set", 0xC7, 0x0082, 10, OUI_CTC, INST_PORT_OR_PON, 3},
    {"qel_epon_onu_port_alarm_config_get_v3_all", 0, 0, 0, OUI_CTC, INST_NONE, 3},
    {"qel_epon_onu_ctc_alarm_config_v3", 0, 0, 0, OUI_CTC, INST_NONE, 3},
    {"qel_epon_onu_port_alarm_threshold_get_v3_all", 0, 0, 0, OUI_CTC, INST_NONE, 3},
    {"qel_epon_onu_ctc_alarm_threshold_set_v3", 0, 0, 0, OUI_CTC, INST_NONE, 3},
    // status and statistics
    {"qel_epon_onu_port_mac_table_get_by_normal", 0xC7, 0x0103, 0, OUI_GAX, INST_PORT, 1},
    {"qel_epon_onu_port_mac_table_get_by_boda", 0xC7, 0x0001, 15, OUI_BODA, INST_NONE, 1},
    {"qel_epon_onu_port_mac_table_get_by_peluna", 0xC7, 0x000C, 0, OUI_CTC, INST_PORT, 1},
    {"qel_epon_onu_catv_admin_get", 0xC7, 0x0101, 0, OUI_GAX, INST_NONE, 1},
    {"qel_epon_onu_mc_ctrl_get", 0xC7, 0x0044, 1, OUI_CTC, INST_NONE, 3},
    {"ctc_epon_onu_snmp_config_get", 0xC7, 0x000A, 0, OUI_CTC, INST_NONE, 3},
    {"ctc_epon_onu_ipconfig_get", 0xC7, 0x0009, 0, OUI_CTC, INST_NONE, 3},
    {"ctc_epon_onu_mc_mode_get", 0xC7, 0x0043, 0, OUI_CTC, INST_NONE, 3},
    {"ctc_epon_onu_opm_diag_get", 0xC7, 0x0005, 0, OUI_CTC, INST_NONE, 3},
    {"qel_epon_onu_ctc_pm_status_get", 0xC7, 0x00B1, 0, OUI_CTC, INST_PORT_OR_PON, 3},
    {"qel_epon_onu_ctc_pm_period_set", 0xC7, 0x00B1, 6, OUI_CTC, INST_PORT_OR_PON, 3},
    {"qel_epon_onu_ctc_pm_data_get", 0xC7, 0x00B2, 0, OUI_CTC, INST_PORT_OR_PON, 3},
    {"qel_epon_onu_ctc_pm_reset", 0xC7, 0x00B2, 0x80, OUI_CTC, INST_PORT_OR_PON, 3},
    {"qel_epon_onu_phy_info_ctc_get", 0x07, 0x0025, 0, OUI_CTC, INST_PORT, 3},
    {"qel_epon_onu_port_info_ctc_get", 0xC7, 0x0011, 0, OUI_CTC, INST_PORT, 3},
    {"qel_epon_onu_mc_ctrl_set", 0xC7, 0x0044, 0xFF, OUI_CTC, INST_NONE, 3},
    // port VLAN, SLA and DBA
    {"qel_epon_onu_port_vlan_ctc_get", 0xC7, 0x0021, 0, OUI_CTC, INST_PORT, 3},
    {"qel_epon_onu_port_vlan_set", 0xC7, 0x0021, 0xFF, OUI_CTC, INST_PORT, 3},
    {"qel_epon_onu_port_mc_vlan_set", 0xC7, 0x0041, 0xFF, OUI_CTC, INST_PORT, 3},
    {"qel_epon_onu_ctc_sla_set", 0xC7, 0x0006, 0xFF, OUI_CTC, INST_NONE, 3},
    {"qel_epon_onu_ctc_dba_get", 0, 0, 0, OUI_CTC, INST_NONE, 3},
    {"qel_epon_onu_ctc_dba_set", 0, 0, 0, OUI_CTC, INST_NONE, 3},
};

TEST(OamVarTable, DescriptorsMatchTheVariableListsTypedByHand) {
    for (const Listed &l : kListed) {
        SCOPED_TRACE(l.builder);
        const oam_var_desc *d = oam_var_find(l.builder);
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->branch, l.branch);
        EXPECT_EQ(d->leaf, l.leaf);
        EXPECT_EQ(d->width, l.width);
        EXPECT_EQ(d->oui, l.oui);
        EXPECT_EQ(d->inst, l.inst);
        EXPECT_EQ(d->max_tx, l.tx);
    }
    // The two performance-data leaves and resets, which one builder each serves by a flag.
    EXPECT_EQ(oam_var_table[VAR_PM_CURRENT_GET].leaf, 0x00B2);
    EXPECT_EQ(oam_var_table[VAR_PM_HISTORY_GET].leaf, 0x00B3);
    EXPECT_EQ(oam_var_table[VAR_PM_CURRENT_RESET].leaf, 0x00B2);
    EXPECT_EQ(oam_var_table[VAR_PM_HISTORY_RESET].leaf, 0x00B3);
    // Every descriptor is one of the listed ones.
    size_t named = 0;
    for (const oam_var_desc &d : oam_var_table)
        if (d.builder) named++;
    EXPECT_EQ(named, (size_t)VAR_COUNT);
    EXPECT_EQ(sizeof kListed / sizeof kListed[0] + 2, (size_t)VAR_COUNT) << "the two extra leaves";
}

} // namespace
