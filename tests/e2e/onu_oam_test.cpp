// The OAM stack over the real chip link against boardsim's emulated ONUs: discovery, refusals,
// the retransmission ladder, late, duplicate and lost answers, keep-alives, the ONU's life
// cycle events, and the responder's variable store, DBA, bulk alarms, events and software
// download. The driver's LLID table is filled from the chip's events here, as the driver's ONU
// life cycle would fill it.
#include <sys/stat.h>

#include <fstream>
#include <iterator>
#include <sstream>

#include "driver/eponDrvDim.h"
#include "driver/epon_drv_db.h"
#include "driver/epon_drv_onu_db.h"
#include "driver/hwAdapter.h"
#include "oam/olt_oam.h"
#include "sdk/api/sc_api.h"
#include "tests/sdk/link/harness.h"

using namespace harness;
using boardsim::Bytes;
using boardsim::Chip;
using boardsim::Onu;
using boardsim::OnuFrame;

namespace {

Bench bench;
std::string g_logs; // frame log and captures
boardsim::Board &board() {
    return *bench.board;
}

struct Alarm {
    uint32_t port, onu, id, clear, sub, value;
};
std::mutex g_amu;
std::vector<Alarm> g_alarms;

uint32_t on_alarm(uint32_t port, uint32_t onu, uint32_t id, uint32_t clear, uint32_t sub,
                  uint32_t value) {
    std::lock_guard<std::mutex> g(g_amu);
    g_alarms.push_back({port, onu, id, clear, sub, value});
    return 0;
}

std::vector<Alarm> alarms(uint32_t id) {
    std::lock_guard<std::mutex> g(g_amu);
    std::vector<Alarm> v;
    for (auto &a : g_alarms)
        if (a.id == id) v.push_back(a);
    return v;
}

// The OAM link event, as the driver keeps it: status and the ONU's remote information.
void on_oam_event(uint16_t chip, void *p) {
    record(g_drv->oam, chip, p, 48);
    auto *b = static_cast<uint8_t *>(p);
    uint16_t port, llid;
    uint32_t st;
    memcpy(&port, b, 2);
    memcpy(&llid, b + 8, 2);
    memcpy(&st, b + 12, 4);
    if (st == 1) {
        qel_pon_drv_onu_db_llid_info_tbl_set_remote_info(uint8_t(chip), uint8_t(port),
                                                         uint8_t(llid), b + 32);
        qel_pon_drv_onu_db_llid_info_tbl_set_status(uint8_t(chip), uint8_t(port), uint8_t(llid),
                                                    LLID_STATUS_DISCOVERED);
    } else {
        qel_pon_drv_onu_db_llid_info_tbl_set_status(uint8_t(chip), uint8_t(port), uint8_t(llid),
                                                    LLID_STATUS_LOST);
    }
}

boardsim::Options options() {
    boardsim::Options o;
    o.hello_ms = 100;
    o.rrq_ms = 200;
    o.evt_retx_ms = 100;
    o.rereg_ms = 300;
    // Retransmissions come 150 ms apart; one up to 140 ms late on a loaded machine is still one.
    o.repeat_ms = 290;
    g_logs = make_test_dir("onu_oam");
    o.log_path = g_logs + "/frames.log";
    o.pcap_path = g_logs + "/link.pcap";
    o.pon_pcap_path = g_logs + "/pon.pcap";
    return o;
}

// Each test starts the board, the link and the OAM stack: each runs in a process of its own.
// Time scale 10: the OAM timer ticks every 15 ms, retransmissions follow 150 ms apart.
void up() {
    bench.start(10, options());
    sdk_drv_hooks h{};
    h.olt_status_change_proc = on_status;
    h.llid_reg_event_handle = [](uint16_t c, void *p) { record(g_drv->reg, c, p, 24); };
    h.llid_oam_event_handle = on_oam_event;
    h.llid_oam_alert_event_handle = [](uint16_t c, void *p) { record(g_drv->alert, c, p, 18); };
    h.llid_lao_event_handle = [](uint16_t c, void *p) { record(g_drv->lao, c, p, 4); };
    h.llid_lol_event_handle = [](uint16_t c, void *p) { record(g_drv->lol, c, p, 4); };
    h.fiber_cut_event_handle = [](uint16_t c, uint16_t port, uint8_t) {
        std::lock_guard<std::mutex> g(g_drv->mu);
        g_drv->fiber.emplace_back(c, port);
        g_drv->cv.notify_all();
    };
    sdk_drv_hooks_set(&h);
    ASSERT_EQ(qel_epon_drv_db_init(1, 2, 8, 0), 0u);
    ASSERT_EQ(qel_epon_drv_onu_db_llid_info_tbl_init(2, 4, 64), 0u);
    qel_epon_drv_onu_db_auth_info_tbl_init(8, 64);
    for (uint8_t port = 0; port < 8; port++)
        qel_epon_drv_db_port_auth_mode_set(port, PORT_AUTH_MODE_ADAPTIVE);
    g_ponMsgHandler[4] = on_alarm;
    ASSERT_EQ(qel_olt_oam_init(EPON_SYS_LLID_NUM), 0);
    bench.bring_up();
}

uint8_t llid_status(uint32_t dev, uint32_t pon, uint32_t llid) {
    uint8_t st = 0;
    qel_pon_drv_onu_db_llid_info_tbl_get_status(uint8_t(dev), uint8_t(pon), uint8_t(llid), &st);
    return st;
}

std::string ctl(const std::string &line) {
    return board().control(line);
}

void attach(uint32_t dev, uint32_t pon, uint32_t llid, const std::string &extra = "") {
    char mac[32];
    snprintf(mac, sizeof(mac), "00:10:94:%02x:%02x:%02x", dev, pon, llid);
    ASSERT_EQ(ctl("attach " + std::to_string(dev) + " " + std::to_string(pon) + " " +
                  std::to_string(llid) + " " + mac + " " + extra),
              "ok");
    ASSERT_TRUE(eventually([&] { return llid_status(dev, pon, llid) == LLID_STATUS_DISCOVERED; }))
        << "the OAM link of the ONU never came up";
}

std::string onu_words(uint32_t dev, uint32_t pon, uint32_t llid) {
    return std::to_string(dev) + " " + std::to_string(pon) + " " + std::to_string(llid);
}

void knob(uint32_t dev, uint32_t pon, uint32_t llid, const std::string &k) {
    ASSERT_EQ(ctl("knob " + onu_words(dev, pon, llid) + " " + k), "ok");
}

const uint8_t kOffer[3] = {0x30, 0x21, 0x20};

// Negotiation and acknowledgement as the driver runs them; the version is kept in the table.
uint8_t negotiate(uint32_t dev, uint32_t pon, uint32_t llid) {
    uint8_t v = 0xEE, echo = 0;
    EXPECT_EQ(qel_epon_onu_ctc_ver_nego(dev, pon, llid, kOffer, 3, &v), 0);
    EXPECT_EQ(qel_epon_onu_ctc_ver_nego(dev, pon, llid, &v, 1, &echo), 0);
    EXPECT_EQ(echo, v);
    qel_pon_drv_onu_db_llid_info_tbl_set_ctc_ver(uint8_t(dev), uint8_t(pon), uint8_t(llid), echo);
    return echo;
}

// A time after every frame so far: frames of the same millisecond stay before it.
uint64_t mark() {
    lyr_sleep_ms(2);
    return board().board_ms();
}

std::vector<OnuFrame> to_onu(uint32_t dev, uint32_t pon, uint32_t llid, uint64_t since = 0) {
    return board().onu_frames(int(dev), uint16_t(pon), uint16_t(llid), since, true);
}
std::vector<OnuFrame> from_onu(uint32_t dev, uint32_t pon, uint32_t llid, uint64_t since = 0) {
    return board().onu_frames(int(dev), uint16_t(pon), uint16_t(llid), since, false);
}

std::string file(const std::string &path) {
    std::ifstream f(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), {});
}

std::vector<std::string> lines_of(const std::string &cmd) {
    std::vector<std::string> v;
    FILE *p = popen(cmd.c_str(), "r");
    if (!p) return v;
    char buf[4096];
    while (fgets(buf, sizeof(buf), p)) v.emplace_back(buf);
    pclose(p);
    return v;
}

// One request through the OAM stack's transport, as a builder makes it.
struct Answer {
    uint32_t status;
    Bytes rx;
};
Answer request(uint32_t dev, uint32_t pon, uint32_t llid, const uint8_t *oui, uint8_t opcode,
               const Bytes &body, uint8_t branch, uint16_t leaf, uint8_t max_tx = 3) {
    uint32_t unit = LLID_2_PHY_UNIT(dev, pon, llid);
    Answer a{0xFFFF, {}};
    if (qel_olt_oam_req_lock(unit) != 0) return a;
    oam_tx_entry *e = gax_oam_msg_create_and_init_header(unit, 0xFE, opcode, branch, leaf, max_tx);
    if (e) {
        qel_epon_build_org_spec_ctc_oam_header(dev, pon, opcode, e->msg.frame);
        memcpy(e->msg.frame + 18, oui, 3);
        memcpy(e->msg.frame + 22, body.data(), body.size());
        e->msg.len = uint32_t(22 + body.size());
        a.status = qel_olt_oam_me_info_operate(unit, e);
        const ONU_OAM_CLASS *u = olt_oam.units[unit];
        a.rx.assign(u->rx, u->rx + u->rx_len);
    }
    qel_olt_oam_req_unlock(unit);
    return a;
}

LINK_TEST(OnuDiscovery, EveryDiscoveryRequestReadsTheDescribedOnuAndTheCapturesDecode) {
    up();
    const uint32_t dev = 1, pon = 2, llid = 7;
    attach(dev, pon, llid,
           "600 loid=loid-0007 password=Secr3t-0007 vendor=ABCD model=M100 hw=HWv2 sw=SWv2.1 "
           "fw=FW-2.1.0 chipset=4243010226121900 ge=4 fe=0 pots=2 catv=1 wlan=1 "
           "fastleave=0,1,2");
    // MPCP registration and the OAM link event carry the description.
    {
        std::lock_guard<std::mutex> g(g_drv->mu);
        ASSERT_EQ(g_drv->reg.size(), 1u);
        const uint8_t *r = g_drv->reg[0].second.data();
        uint16_t rtt;
        memcpy(&rtt, r + 10, 2);
        EXPECT_EQ(rtt, 600);
        const uint8_t mac[6] = {0x00, 0x10, 0x94, 1, 2, 7};
        EXPECT_EQ(0, memcmp(r + 2, mac, 6));
        EXPECT_EQ(g_drv->oam.back().second[32], 0x02); // the Remote Information TLV
        EXPECT_EQ(g_drv->oam.back().second[33], 0x10);
    }

    EXPECT_EQ(negotiate(dev, pon, llid), 0x30);
    EXPECT_NE(ctl("onustate " + onu_words(dev, pon, llid)).find("version 0x30"), std::string::npos);

    ctc_onu_base_info b{};
    ASSERT_EQ(qel_epon_onu_ctc_onu_base_info_get(dev, pon, llid, &b), 0);
    EXPECT_EQ(std::string(reinterpret_cast<char *>(b.vendor_id), 4), "ABCD");
    EXPECT_EQ(std::string(reinterpret_cast<char *>(b.onu_model), 4), "M100");
    EXPECT_STREQ(b.hw_version, "HWv2");
    EXPECT_STREQ(b.sw_version, "SWv2.1");
    EXPECT_STREQ(b.fw_version, "FW-2.1.0");
    const uint8_t mac[6] = {0x00, 0x10, 0x94, 1, 2, 7};
    EXPECT_EQ(0, memcmp(b.mac, mac, 6));
    EXPECT_EQ(0, memcmp(b.chip_vendor_id, "BC", 2));
    EXPECT_EQ(b.chip_model[1], 0x02);
    EXPECT_EQ(b.chip_revision, 0x26);
    EXPECT_EQ(b.chip_date[0], 0x12);
    EXPECT_EQ(b.ge_num, 4);
    EXPECT_EQ(b.fe_num, 0);
    EXPECT_EQ(b.pots_num, 2);
    EXPECT_EQ(b.llid_num, 1);
    EXPECT_EQ(b.ge_bitmap[0], 0xFu);
    EXPECT_EQ(b.us_queues, 8);

    uint8_t *cap = reinterpret_cast<uint8_t *>(&b) + CTC_BASE_INFO_CAP_OFFSET;
    b.ge_num = 0;
    ASSERT_EQ(qel_epon_onu_ctc_onu_cap2_get(dev, pon, llid, cap), 0);
    EXPECT_EQ(b.onu_type, 1);
    EXPECT_EQ(b.ge_num, 4);
    EXPECT_EQ(b.pots_num, 2);
    EXPECT_EQ(b.catv_num, 1);
    EXPECT_EQ(b.wlan_num, 1);
    EXPECT_EQ(b.llid_num, 1);
    ASSERT_EQ(qel_epon_onu_ctc_onu_cap3_get(dev, pon, llid, cap), 0);
    EXPECT_EQ(b.ipv6, 1);
    EXPECT_EQ(b.power_ctrl, 1);
    EXPECT_EQ(b.service_sla, 1);

    uint32_t fl[7] = {};
    ASSERT_EQ(qel_epon_onu_ctc_onu_fastleave_abt_get(dev, pon, llid, fl), 0);
    EXPECT_EQ(fl[0], 3u);
    EXPECT_EQ(fl[3], 2u);

    onu_loid_info loid{};
    ASSERT_EQ(qel_epon_onu_ctc_auth_proc(dev, pon, llid, 1, 0, &loid), 0);
    EXPECT_STREQ(loid.loid, "loid-0007");
    EXPECT_STREQ(loid.password, "Secr3t-0007");
    EXPECT_EQ(qel_epon_onu_ctc_auth_proc(dev, pon, llid, 3, 0, nullptr), 0);
    ASSERT_TRUE(eventually([&] {
        return ctl("onustate " + onu_words(dev, pon, llid)).find("auth 3") != std::string::npos;
    }));

    // Other ONUs offer other versions: the stack takes the first offered one they list.
    attach(dev, pon, 8, "versions=21,20");
    uint8_t v = 0xEE;
    EXPECT_EQ(qel_epon_onu_ctc_ver_nego(dev, pon, 8, kOffer, 3, &v), 0);
    EXPECT_EQ(v, 0x21);
    attach(dev, pon, 9, "versions=01");
    v = 0xEE;
    EXPECT_EQ(qel_epon_onu_ctc_ver_nego(dev, pon, 9, kOffer, 3, &v), 0);
    EXPECT_EQ(v, 0xEE);
    EXPECT_EQ(qel_epon_onu_ctc_auth_proc(dev, pon, 9, 4, 1, nullptr), 0);
    ASSERT_TRUE(eventually([&] {
        return ctl("onustate " + onu_words(dev, pon, 9)).find("auth 4 cause 1") !=
               std::string::npos;
    }));

    // Every frame is in the ONU's log with its transmission number and a decoded summary.
    auto down = to_onu(dev, pon, llid);
    ASSERT_GE(down.size(), 8u);
    EXPECT_NE(down[0].summary.find("info ext support 1 ver 0x30 pairs 3"), std::string::npos)
        << down[0].summary;
    EXPECT_EQ(down[0].tx, 1);
    EXPECT_NE(down[2].summary.find("ctc get C7/0001 C7/0002 C7/0003 C7/0004"), std::string::npos)
        << down[2].summary;
    auto up_frames = from_onu(dev, pon, llid);
    ASSERT_EQ(up_frames.size(), down.size() - 1); // the success verdict awaits no answer
    EXPECT_NE(up_frames[2].summary.find("get-rsp C7/0001:w38 C7/0002:w8"), std::string::npos)
        << up_frames[2].summary;
    std::string q = ctl("onuframes " + onu_words(dev, pon, llid) + " 0");
    EXPECT_EQ(q.rfind("ok " + std::to_string(down.size()) + " | ", 0), 0u) << q;
    EXPECT_NE(q.find("tx 1 ctc auth code 1"), std::string::npos);

    // The frame log holds the summaries; the password reaches neither it nor a capture.
    board().stop();
    std::string log = file(g_logs + "/frames.log");
    EXPECT_NE(log.find("oam ctc auth code 2 loid loid-0007 password hidden"), std::string::npos);
    EXPECT_NE(log.find("oam info ext support 1 ver 0x30 pairs 0"), std::string::npos);
    for (const char *f : {"/frames.log", "/link.pcap", "/pon.pcap"})
        EXPECT_EQ(file(g_logs + f).find("Secr3t"), std::string::npos) << f;
    EXPECT_NE(file(g_logs + "/pon.pcap").find("loid-0007"), std::string::npos);

    // A dissector reads every frame of the PON side as Slow Protocols OAM, none malformed and
    // none with an expert warning or error; every Information OAMPDU holds one Local
    // Information TLV, then the Remote one, then the organisation's.
    ASSERT_EQ(system("command -v tshark >/dev/null 2>&1"), 0)
        << "tshark not installed (scripts/install-deps installs it)";
    auto protos = lines_of("tshark -r '" + g_logs +
                           "/pon.pcap' -T fields -e eth.type -e frame.protocols 2>/dev/null");
    ASSERT_GE(protos.size(), 20u);
    for (auto &l : protos) {
        EXPECT_EQ(l.rfind("0x8809\teth:ethertype:slow:oampdu", 0), 0u) << l;
        EXPECT_EQ(l.find("malformed"), std::string::npos) << l;
    }
    EXPECT_TRUE(
        lines_of("tshark -r '" + g_logs + "/pon.pcap' -Y _ws.malformed 2>/dev/null").empty());
    // The expert severities of every frame, one line a frame: none at warning (0x00600000) or
    // above.
    auto severities = lines_of("tshark -r '" + g_logs +
                               "/pon.pcap' -T fields -e _ws.expert.severity 2>/dev/null");
    EXPECT_EQ(severities.size(), protos.size());
    for (const std::string &l : severities) {
        std::stringstream in(l);
        for (std::string sev; std::getline(in, sev, ',');) {
            if (sev.find_first_not_of(" \r\n") == std::string::npos) continue;
            EXPECT_LT(std::stoul(sev, nullptr, 0), 0x00600000ul) << "expert warning: " << l;
        }
    }
    auto infos = lines_of("tshark -r '" + g_logs +
                          "/pon.pcap' -Y 'oampdu.code == 0' -T fields -e eth.src -e "
                          "oampdu.info.type 2>/dev/null");
    EXPECT_GE(infos.size(), 4u);
    int both = 0;
    for (const std::string &l : infos) {
        std::string types = l.substr(l.find('\t') + 1);
        while (!types.empty() && (types.back() == '\n' || types.back() == '\r')) types.pop_back();
        // Local alone (an ONU that has heard nothing yet), Local and Remote, each with or
        // without the organisation's TLV (0xfe).
        EXPECT_TRUE(types == "0x01" || types == "0x01,0xfe" || types == "0x01,0x02" ||
                    types == "0x01,0x02,0xfe")
            << l;
        both += types.rfind("0x01,0x02", 0) == 0;
    }
    EXPECT_GE(both, 2) << "the OLT's and the ONU's Information OAMPDUs name both ends";
}

LINK_TEST(OnuDiscovery, RefusedCutAndNonCtcAnswersGiveThePartsResults) {
    up();
    const uint32_t dev = 0, pon = 1, llid = 3;
    attach(dev, pon, llid, "loid=abc");
    ASSERT_EQ(negotiate(dev, pon, llid), 0x30);

    // A refused base information leaves the record as zeroed and still succeeds.
    knob(dev, pon, llid, "op=get leaf=1 refuse=0x86 next=1");
    ctc_onu_base_info b{};
    EXPECT_EQ(qel_epon_onu_ctc_onu_base_info_get(dev, pon, llid, &b), 0);
    EXPECT_EQ(b.vendor_id[0], 0);
    EXPECT_EQ(b.ge_num, 0);
    // A refused capabilities-2 read leaves the capability part as it was.
    knob(dev, pon, llid, "op=get leaf=7 refuse=0x87 next=1");
    uint8_t *cap = reinterpret_cast<uint8_t *>(&b) + CTC_BASE_INFO_CAP_OFFSET;
    b.ge_num = 9;
    EXPECT_EQ(qel_epon_onu_ctc_onu_cap2_get(dev, pon, llid, cap), 0);
    EXPECT_EQ(b.ge_num, 9);
    // A refused fast-leave read fails; so does one whose width lies past the frame.
    knob(dev, pon, llid, "op=get leaf=0x46 refuse=0x86 next=1");
    uint32_t fl[7] = {};
    EXPECT_EQ(qel_epon_onu_ctc_onu_fastleave_abt_get(dev, pon, llid, fl), -1);
    knob(dev, pon, llid, "op=get leaf=0x46 width=0x7C next=1");
    EXPECT_EQ(qel_epon_onu_ctc_onu_fastleave_abt_get(dev, pon, llid, fl), -1);
    // A fast-leave count of 255 is bounded by the six modes and the width.
    knob(dev, pon, llid, "op=get leaf=0x46 count=255 next=1");
    EXPECT_EQ(qel_epon_onu_ctc_onu_fastleave_abt_get(dev, pon, llid, fl), 0);
    EXPECT_EQ(fl[0], 2u);
    // A base information cut inside its containers fails without reading past the frame.
    knob(dev, pon, llid, "op=get leaf=1 trunc=40 next=1");
    EXPECT_EQ(qel_epon_onu_ctc_onu_base_info_get(dev, pon, llid, &b), -1);
    // An authentication answer cut short, or of another code, gives -2.
    onu_loid_info loid{};
    knob(dev, pon, llid, "op=auth trunc=24 next=1");
    EXPECT_EQ(qel_epon_onu_ctc_auth_proc(dev, pon, llid, 1, 0, &loid), -2);
    EXPECT_EQ(loid.loid[0], 0);
    EXPECT_EQ(qel_epon_onu_ctc_auth_proc(dev, pon, llid, 1, 0, &loid), 0);
    EXPECT_STREQ(loid.loid, "abc");
    EXPECT_STREQ(loid.password, "");
    // A negotiation answer cut at 56 bytes is unusable.
    knob(dev, pon, llid, "op=info trunc=56 next=1");
    uint8_t v = 0xEE;
    EXPECT_EQ(qel_epon_onu_ctc_ver_nego(dev, pon, llid, kOffer, 3, &v), -1);
    EXPECT_EQ(v, 0xEE);

    // An answer with the request's opcode is no answer; one under another OUI is matched like a
    // CTC one.
    knob(dev, pon, llid, "op=get leaf=0x46 echo next=1");
    EXPECT_EQ(qel_epon_onu_ctc_onu_fastleave_abt_get(dev, pon, llid, fl), 0xFF);
    lyr_sleep_ms(400); // a new request, not a fourth transmission
    knob(dev, pon, llid, "op=get leaf=0x46 otheroui next=1");
    EXPECT_EQ(qel_epon_onu_ctc_onu_fastleave_abt_get(dev, pon, llid, fl), 0);
    EXPECT_EQ(fl[0], 2u);

    // An ONU without CTC answers Information without the extended TLV and nothing else: no
    // answer of the negotiation, which gives up after its three transmissions.
    attach(dev, pon, 4, "noctc");
    EXPECT_EQ(qel_epon_onu_ctc_ver_nego(dev, pon, 4, kOffer, 3, &v), -1);
    auto up4 = from_onu(dev, pon, 4);
    ASSERT_EQ(up4.size(), 3u);
    for (const auto &u : up4) EXPECT_NE(u.summary.find("info keep-alive"), std::string::npos);
}

LINK_TEST(OnuDelivery, RetransmissionLadderGiveUpAndTheResponseTimeOutAlarm) {
    up();
    const uint32_t dev = 0, pon = 2, llid = 11;
    attach(dev, pon, llid);
    ASSERT_EQ(negotiate(dev, pon, llid), 0x30);
    // The ONU is authorised as ONU 5 of its port, so that the alarm has an ONU.
    const uint8_t port = uint8_t(dev * 4 + pon), mac[6] = {0x00, 0x10, 0x94, 0, 2, 11};
    ASSERT_EQ(qel_pon_drv_onu_db_onu_auth_info_tbl_add_mac(port, 5, mac, 0, 0, 0, 0), 0u);
    ASSERT_EQ(qel_pon_drv_onu_db_onu_auth_info_tbl_set_online_flag(port, 5, llid, 1), 0u);

    // Silence: three transmissions 150 ms apart (1.5 s at scale 10), then 0xFF and the alarm.
    knob(dev, pon, llid, "op=get leaf=0x46 silence next=1");
    uint64_t t0 = mark();
    uint32_t fl[7];
    EXPECT_EQ(qel_epon_onu_ctc_onu_fastleave_abt_get(dev, pon, llid, fl), 0xFF);
    std::vector<OnuFrame> sent;
    std::string seen;
    for (auto &f : to_onu(dev, pon, llid, t0)) {
        seen += std::to_string(f.t_ms) + " tx " + std::to_string(f.tx) + " " + f.summary + "; ";
        if (f.summary.find("C7/0046") != std::string::npos) sent.push_back(f);
    }
    ASSERT_EQ(sent.size(), 3u) << seen;
    for (int i = 0; i < 3; i++) {
        EXPECT_EQ(sent[size_t(i)].tx, i + 1);
        EXPECT_NE(sent[size_t(i)].summary.find("get C7/0046"), std::string::npos);
    }
    EXPECT_GE(sent[1].t_ms - sent[0].t_ms, 120u);
    EXPECT_GE(sent[2].t_ms - sent[1].t_ms, 120u);
    ASSERT_TRUE(eventually([] { return !alarms(OAM_ALARM_RESPONSE_TIMEOUT).empty(); }));
    auto a = alarms(OAM_ALARM_RESPONSE_TIMEOUT);
    EXPECT_EQ(a[0].port, port);
    EXPECT_EQ(a[0].onu, 5u);

    // The first two transmissions lost: the third is answered and the read succeeds. (The
    // pause keeps the ONU from taking the same bytes for a fourth transmission.)
    lyr_sleep_ms(400);
    knob(dev, pon, llid, "op=get leaf=0x46 drop=2 next=1");
    t0 = mark();
    EXPECT_EQ(qel_epon_onu_ctc_onu_fastleave_abt_get(dev, pon, llid, fl), 0);
    EXPECT_EQ(fl[0], 2u);
    EXPECT_EQ(to_onu(dev, pon, llid, t0).size(), 3u);
    EXPECT_EQ(from_onu(dev, pon, llid, t0).size(), 1u);
    // A request with a single transmission gives up after one.
    knob(dev, pon, llid, "op=get silence next=1");
    t0 = mark();
    Answer r = request(dev, pon, llid, oam_oui_ctc, 0x01, {0xC7, 0x00, 0x05}, 0xC7, 0x0005, 1);
    EXPECT_EQ(r.status, uint32_t(OAM_STATUS_TIMEOUT));
    EXPECT_EQ(to_onu(dev, pon, llid, t0).size(), 1u);
    EXPECT_EQ(alarms(OAM_ALARM_RESPONSE_TIMEOUT).size(), 1u); // only the third send raises it
}

LINK_TEST(OnuDelivery, LateDuplicateAndLostAnswersAndAKeepAliveStream) {
    up();
    const uint32_t dev = 1, pon = 0, llid = 20;
    attach(dev, pon, llid);
    ASSERT_EQ(negotiate(dev, pon, llid), 0x30);
    ctc_onu_base_info b{};
    uint8_t *cap = reinterpret_cast<uint8_t *>(&b) + CTC_BASE_INFO_CAP_OFFSET;
    uint32_t fl[7];

    // Answered twice: the first releases the request, the second is dropped and does not
    // stand in for the next request's answer.
    knob(dev, pon, llid, "op=get leaf=0x0C dup=1 next=1");
    EXPECT_EQ(qel_epon_onu_ctc_onu_cap3_get(dev, pon, llid, cap), 0);
    EXPECT_EQ(qel_epon_onu_ctc_onu_fastleave_abt_get(dev, pon, llid, fl), 0);
    EXPECT_EQ(fl[0], 2u);

    // Answered after the give-up: 0xFF; the late answer changes nothing for later requests.
    knob(dev, pon, llid, "op=get leaf=7 late=900 next=1");
    uint64_t t0 = mark();
    EXPECT_EQ(qel_epon_onu_ctc_onu_cap2_get(dev, pon, llid, cap), 0xFF);
    ASSERT_TRUE(eventually([&] { return !from_onu(dev, pon, llid, t0).empty(); }));
    EXPECT_GE(from_onu(dev, pon, llid, t0)[0].t_ms - t0, 800u);
    EXPECT_EQ(to_onu(dev, pon, llid, t0).size(), 3u);
    b.ge_num = 0;
    EXPECT_EQ(qel_epon_onu_ctc_onu_cap2_get(dev, pon, llid, cap), 0);
    EXPECT_EQ(b.ge_num, 1);

    // Answered after a delay shorter than a step.
    knob(dev, pon, llid, "op=get leaf=0x0C delay=60 next=1");
    t0 = mark();
    EXPECT_EQ(qel_epon_onu_ctc_onu_cap3_get(dev, pon, llid, cap), 0);
    ASSERT_FALSE(from_onu(dev, pon, llid, t0).empty());
    EXPECT_GE(from_onu(dev, pon, llid, t0)[0].t_ms - t0, 60u);

    // Keep-alive Information OAMPDUs every 20 ms do not disturb variable reads ...
    ASSERT_EQ(ctl("onu " + onu_words(dev, pon, llid) + " keepalive=20"), "ok");
    ASSERT_TRUE(eventually([&] { return from_onu(dev, pon, llid, t0).size() > 5; }));
    for (int i = 0; i < 5; i++) {
        EXPECT_EQ(qel_epon_onu_ctc_onu_fastleave_abt_get(dev, pon, llid, fl), 0);
        EXPECT_EQ(fl[0], 2u);
    }
    // ... nor a negotiation: only the ONU's own answer, with the CTC organisation TLV, ends it.
    knob(dev, pon, llid, "op=info delay=100 next=1");
    uint8_t v = 0xEE;
    EXPECT_EQ(qel_epon_onu_ctc_ver_nego(dev, pon, llid, kOffer, 3, &v), 0);
    EXPECT_EQ(v, 0x30);
    ASSERT_EQ(ctl("onu " + onu_words(dev, pon, llid) + " keepalive=0"), "ok");
    v = 0xEE;
    EXPECT_EQ(qel_epon_onu_ctc_ver_nego(dev, pon, llid, kOffer, 3, &v), 0);
    EXPECT_EQ(v, 0x30);

    // The LLID lost while a request waits: 0xFC at the next timer pass; the ONU, still on the
    // fibre, registers again.
    size_t regs = 0;
    {
        std::lock_guard<std::mutex> g(g_drv->mu);
        regs = g_drv->reg.size();
    }
    knob(dev, pon, llid, "op=get leaf=0x46 lose next=1");
    EXPECT_EQ(qel_epon_onu_ctc_onu_fastleave_abt_get(dev, pon, llid, fl),
              uint32_t(OAM_STATUS_LOST));
    ASSERT_TRUE(g_drv->wait([&] { return g_drv->reg.size() >= regs + 2; }));
    ASSERT_TRUE(eventually([&] { return llid_status(dev, pon, llid) == LLID_STATUS_DISCOVERED; }));
    EXPECT_EQ(qel_epon_onu_ctc_onu_fastleave_abt_get(dev, pon, llid, fl), 0);
}

uint32_t u32_at(const Bytes &b, size_t o) {
    uint32_t v;
    memcpy(&v, b.data() + o, 4);
    return v;
}
uint16_t u16_at(const Bytes &b, size_t o) {
    uint16_t v;
    memcpy(&v, b.data() + o, 2);
    return v;
}

LINK_TEST(OnuLife, ChipEventsDeregistrationRequestsFibreCutAndCapacity) {
    up();
    attach(0, 3, 1);
    attach(0, 3, 2);
    auto count = [](auto &v) {
        std::lock_guard<std::mutex> g(g_drv->mu);
        return v.size();
    };
    // Alerts, laser always on and overlap in their layouts.
    EXPECT_EQ(ctl("gasp 0 3 1"), "ok");
    EXPECT_EQ(ctl("alert 0 3 2 2"), "ok");
    EXPECT_EQ(ctl("lao 0 3"), "ok");
    EXPECT_EQ(ctl("overlap 0 3 2"), "ok");
    // Only the dying gasp of the alerts is the driver's; the other one ends in the link.
    ASSERT_TRUE(g_drv->wait([] { return g_drv->alert.size() >= 1 && g_drv->lol.size() >= 1; }));
    EXPECT_GE(board().with_chip(0, [](const Chip &x) { return x.sends.at(8); }), 2);
    {
        std::lock_guard<std::mutex> g(g_drv->mu);
        EXPECT_EQ(u16_at(g_drv->alert[0].second, 0), 3);
        EXPECT_EQ(u16_at(g_drv->alert[0].second, 8), 1);
        EXPECT_EQ(u16_at(g_drv->alert[0].second, 10), 1);
        ASSERT_EQ(g_drv->lao.size(), 1u);
        EXPECT_EQ(u16_at(g_drv->lao[0].second, 0), 3);
        EXPECT_EQ(u16_at(g_drv->lao[0].second, 2), 255);
        EXPECT_EQ(u16_at(g_drv->lol[0].second, 2), 2);
    }

    // LLID deregistration: lost, deregistered with reason 4, and back after the delay.
    size_t regs = count(g_drv->reg);
    ASSERT_EQ(olt_mpcp_dereg_llid_set(1, 3, 1, 0), 0);
    ASSERT_TRUE(g_drv->wait([&] { return g_drv->reg.size() >= regs + 2; }));
    {
        std::lock_guard<std::mutex> g(g_drv->mu);
        const Bytes &d = g_drv->reg[regs].second;
        EXPECT_EQ(u16_at(d, 8), 1);
        EXPECT_EQ(u32_at(d, 16), 0u);
        EXPECT_EQ(u32_at(d, 20), 4u);
        EXPECT_EQ(u32_at(g_drv->reg[regs + 1].second, 16), 1u);
    }
    ASSERT_TRUE(eventually([] { return llid_status(0, 3, 1) == LLID_STATUS_DISCOVERED; }));
    // MAC deregistration likewise.
    regs = count(g_drv->reg);
    const uint8_t mac[6] = {0x00, 0x10, 0x94, 0, 3, 2};
    ASSERT_EQ(olt_mpcp_dereg_mac_set(1, 3, mac, 0), 0);
    ASSERT_TRUE(g_drv->wait([&] { return g_drv->reg.size() >= regs + 2; }));
    {
        std::lock_guard<std::mutex> g(g_drv->mu);
        EXPECT_EQ(u16_at(g_drv->reg[regs].second, 8), 2);
    }

    // A fibre cut: event 13 and every ONU of the PON lost until it is mended.
    ASSERT_TRUE(eventually([] { return llid_status(0, 3, 2) == LLID_STATUS_DISCOVERED; }));
    EXPECT_EQ(ctl("fibrecut 0 3 on"), "ok");
    ASSERT_TRUE(g_drv->wait([] { return !g_drv->fiber.empty(); }));
    EXPECT_EQ(g_drv->fiber[0].second, 3);
    ASSERT_TRUE(eventually([] {
        return llid_status(0, 3, 1) == LLID_STATUS_LOST && llid_status(0, 3, 2) == LLID_STATUS_LOST;
    }));
    lyr_sleep_ms(400); // longer than the re-registration delay: still down
    EXPECT_EQ(llid_status(0, 3, 1), LLID_STATUS_LOST);
    EXPECT_EQ(ctl("fibrecut 0 3 off"), "ok");
    ASSERT_TRUE(eventually([] {
        return llid_status(0, 3, 1) == LLID_STATUS_DISCOVERED &&
               llid_status(0, 3, 2) == LLID_STATUS_DISCOVERED;
    }));
    // Detach: lost and deregistered for good.
    regs = count(g_drv->reg);
    EXPECT_EQ(ctl("detach 0 3 2"), "ok");
    ASSERT_TRUE(eventually([] { return llid_status(0, 3, 2) == LLID_STATUS_LOST; }));
    EXPECT_EQ(ctl("onustate 0 3 2"), "err no such onu");
    // The deregistration record can come after the status: wait for it so that it is not taken
    // for the first record after the chip's reboot.
    ASSERT_TRUE(g_drv->wait([&] {
        for (size_t i = regs; i < g_drv->reg.size(); i++)
            if (u16_at(g_drv->reg[i].second, 8) == 2 && u32_at(g_drv->reg[i].second, 16) == 0)
                return true;
        return false;
    }));

    // A rebooted chip knows no ONU: those still attached register again once it runs.
    regs = count(g_drv->reg);
    board().reset(0);
    ASSERT_TRUE(g_drv->wait([&] { return g_drv->reg.size() > regs; }, 60000));
    {
        std::lock_guard<std::mutex> g(g_drv->mu);
        const Bytes &r = g_drv->reg[regs].second;
        EXPECT_EQ(u16_at(r, 0), 3);
        EXPECT_EQ(u16_at(r, 8), 1);
        EXPECT_EQ(u32_at(r, 16), 1u);
    }

    // 64 ONUs a PON, 512 in all.
    for (int l = 0; l < 64; l++) {
        char line[80];
        snprintf(line, sizeof(line), "attach 1 1 %d 00:20:00:00:01:%02x", l, l);
        EXPECT_EQ(ctl(line), "ok") << line;
    }
    EXPECT_EQ(ctl("attach 1 1 64 00:20:00:00:01:40"), "err full, taken or out of range");
    EXPECT_EQ(ctl("attach 1 1 3 00:20:00:00:01:03"), "err full, taken or out of range");
    EXPECT_EQ(ctl("attach 1 0 1 00:20:00:00:01:03 password=toolongpassword1"),
              "err identity password");
}

LINK_TEST(OnuResponder, StoreNamespacesMultiContainerDbaBulkEventsAndSoftwareDownload) {
    up();
    const uint32_t dev = 0, pon = 0, llid = 30;
    attach(dev, pon, llid);
    ASSERT_EQ(negotiate(dev, pon, llid), 0x30);
    const std::string onu = onu_words(dev, pon, llid);

    // A set behind an instance container is answered per container and read back.
    Bytes inst = {0x37, 0x00, 0x01, 0x04, 0x01, 0x00, 0x00, 0x02};
    Bytes set = inst;
    set.insert(set.end(), {0xC7, 0x00, 0x11, 0x01, 0x05, 0xC7, 0x00, 0x13, 0x02, 0xAB, 0xCD});
    Answer r = request(dev, pon, llid, oam_oui_ctc, 0x03, set, 0xC7, 0x0011);
    ASSERT_EQ(r.status, 0u);
    ASSERT_GE(r.rx.size(), 38u);
    EXPECT_EQ(Bytes(r.rx.begin() + 22, r.rx.begin() + 38),
              (Bytes{0x37, 0x00, 0x01, 0x04, 0x01, 0x00, 0x00, 0x02, 0xC7, 0x00, 0x11, 0x80, 0xC7,
                     0x00, 0x13, 0x80}));
    Bytes get = inst;
    get.insert(get.end(), {0xC7, 0x00, 0x13, 0xC7, 0x00, 0x11});
    r = request(dev, pon, llid, oam_oui_ctc, 0x01, get, 0xC7, 0x0013);
    ASSERT_EQ(r.status, 0u);
    EXPECT_EQ(Bytes(r.rx.begin() + 30, r.rx.begin() + 41),
              (Bytes{0xC7, 0x00, 0x13, 0x02, 0xAB, 0xCD, 0xC7, 0x00, 0x11, 0x01, 0x05}));
    // Another instance, and the same leaf under NSCRTV, are other variables.
    Bytes get2 = {0x37, 0x00, 0x01, 0x04, 0x01, 0x00, 0x00, 0x03, 0xC7, 0x00, 0x11};
    r = request(dev, pon, llid, oam_oui_ctc, 0x01, get2, 0xC7, 0x0011);
    EXPECT_EQ(r.rx[33], 0x86);
    r = request(dev, pon, llid, oam_oui_nscrtv, 0x01, get, 0xC7, 0x0013);
    EXPECT_EQ(r.rx[33], 0x86);
    EXPECT_EQ(Bytes(r.rx.begin() + 18, r.rx.begin() + 21), (Bytes{0x01, 0x74, 0x09}));
    // The sets, as the control socket reports them.
    EXPECT_EQ(ctl("sets " + onu), "ok 2 ctc:C7/0011@01000002=05 ctc:C7/0013@01000002=abcd");

    // Several containers of one variable make one value; a long value is split in 127s.
    Bytes multi = {0xC7, 0x00, 0x31, 0x02, 0x01, 0x02, 0xC7, 0x00, 0x31, 0x02, 0x03, 0x04};
    ASSERT_EQ(request(dev, pon, llid, oam_oui_ctc, 0x03, multi, 0xC7, 0x0031).status, 0u);
    r = request(dev, pon, llid, oam_oui_ctc, 0x01, {0xC7, 0x00, 0x31}, 0xC7, 0x0031);
    EXPECT_EQ(Bytes(r.rx.begin() + 22, r.rx.begin() + 34), multi);
    ASSERT_EQ(ctl("store " + onu + " ctc 0xC7 0x44 - " + std::string(600, 'e')), "ok");
    r = request(dev, pon, llid, oam_oui_ctc, 0x01, {0xC7, 0x00, 0x44}, 0xC7, 0x0044);
    ASSERT_EQ(r.rx.size(), 22u + 131 + 131 + 50);
    EXPECT_EQ(r.rx[25], 127);
    EXPECT_EQ(r.rx[22 + 131 + 3], 127);
    EXPECT_EQ(r.rx[22 + 262 + 3], 46);

    // The SDK's forms: an instance container 0x36 of one byte, answers split into containers
    // of a chosen size, and a churning key answer.
    Bytes i36 = {0x36, 0x00, 0x01, 0x01, 0x02, 0xC7, 0x00, 0x31, 0x03, 0x0A, 0x0B, 0x0C};
    ASSERT_EQ(request(dev, pon, llid, oam_oui_ctc, 0x03, i36, 0xC7, 0x0031).status, 0u);
    knob(dev, pon, llid, "op=get leaf=0x31 split=2 next=1");
    r = request(dev, pon, llid, oam_oui_ctc, 0x01, {0x36, 0x00, 0x01, 0x01, 0x02, 0xC7, 0x00, 0x31},
                0xC7, 0x0031);
    EXPECT_EQ(Bytes(r.rx.begin() + 22, r.rx.begin() + 38),
              (Bytes{0x36, 0x00, 0x01, 0x01, 0x02, 0xC7, 0x00, 0x31, 0x02, 0x0A, 0x0B, 0xC7, 0x00,
                     0x31, 0x01, 0x0C}));
    r = request(dev, pon, llid, oam_oui_ctc, 0x09, {0x00, 0x01}, 0, 0);
    ASSERT_EQ(r.status, 0u);
    EXPECT_EQ(r.rx[21], 0x09);
    EXPECT_EQ(r.rx[22], 0x01);
    EXPECT_EQ(r.rx[23], 0x01);
    // An authentication answer nobody asked for, and one sent twice, change nothing.
    EXPECT_EQ(ctl("onusend " + onu + " auth"), "ok");
    knob(dev, pon, llid, "op=auth dup=1 next=1");
    onu_loid_info loid{};
    EXPECT_EQ(qel_epon_onu_ctc_auth_proc(dev, pon, llid, 1, 0, &loid), 0);
    r = request(dev, pon, llid, oam_oui_ctc, 0x0A, {0x00}, 0, 0);
    EXPECT_EQ(r.rx[21], 0x0A);

    // DBA: a get returns what the set wrote.
    Bytes dba = {0x02, 0x01, 0xFF, 0x00, 0x10, 0x00, 0x20};
    Bytes dset = {0x02};
    dset.insert(dset.end(), dba.begin(), dba.end());
    r = request(dev, pon, llid, oam_oui_ctc, 0x0A, dset, 0, 0);
    ASSERT_EQ(r.status, 0u);
    EXPECT_EQ(r.rx[22], 0x03);
    EXPECT_EQ(r.rx[23], 0x01);
    r = request(dev, pon, llid, oam_oui_ctc, 0x0A, {0x00}, 0, 0);
    EXPECT_EQ(r.rx[22], 0x01);
    EXPECT_EQ(Bytes(r.rx.begin() + 23, r.rx.begin() + 23 + long(dba.size())), dba);

    // Bulk alarms: thresholds set, then read back in 16-byte entries.
    Bytes thr = {0x05, 0x00, 0x01, 0x00, 0x01, 0x01, 0x00, 0x00, 0x01, 0x00,
                 0x02, 0x00, 0x00, 0x00, 0x64, 0x00, 0x00, 0x00, 0x32};
    r = request(dev, pon, llid, oam_oui_ctc, 0xFF, thr, 0, 0);
    ASSERT_EQ(r.status, 0u);
    EXPECT_EQ(r.rx[22], 0x05);
    Bytes tget = {0x04, 0x00, 0x01, 0x00, 0x01, 0x01, 0x00, 0x00, 0x01, 0x00, 0x02};
    r = request(dev, pon, llid, oam_oui_ctc, 0xFF, tget, 0, 0);
    ASSERT_GE(r.rx.size(), 41u);
    EXPECT_EQ(r.rx[22], 0x04);
    EXPECT_EQ(Bytes(r.rx.begin() + 23, r.rx.begin() + 41), Bytes(thr.begin() + 1, thr.end()));

    // An event notification becomes an alarm of the ONU; a TLV of length 0 ends the walk.
    const uint8_t port = 0, mac[6] = {0x00, 0x10, 0x94, 0, 0, 30};
    ASSERT_EQ(qel_pon_drv_onu_db_onu_auth_info_tbl_add_mac(port, 2, mac, 0, 0, 0, 0), 0u);
    ASSERT_EQ(qel_pon_drv_onu_db_onu_auth_info_tbl_set_online_flag(port, 2, llid, 1), 0u);
    EXPECT_EQ(ctl("onuevent " + onu + " 1 0x01000001 0x0302 1 0000abcd evtzero"), "ok");
    ASSERT_TRUE(eventually([] { return !alarms(0x01010302).empty(); }));
    auto al = alarms(0x01010302);
    EXPECT_EQ(al[0].onu, 2u);
    EXPECT_EQ(al[0].clear, 1u);
    EXPECT_EQ(al[0].sub, 0x01000001u);
    EXPECT_EQ(al[0].value, 0xABCDu);
    EXPECT_EQ(al.size(), 1u); // the TLV of length 0 ended the walk

    // Software download: write, blocks (one repeated), "still writing" twice, activate and
    // the restart with the new software, commit.
    knob(dev, pon, llid, "op=swdl leaf=6 busy=2 next=1");
    auto swdl = [&](uint8_t type, uint16_t op, const Bytes &content, uint16_t awaited) {
        Bytes body = {type, 0, 0, 0, uint8_t(llid), uint8_t(op >> 8), uint8_t(op)};
        body.insert(body.end(), content.begin(), content.end());
        uint16_t len = uint16_t(body.size());
        body[1] = uint8_t(len >> 8);
        body[2] = uint8_t(len);
        return request(dev, pon, llid, oam_oui_ctc, 0x06, body, 0, awaited);
    };
    Bytes name = {'S', 'W', 'v', '3', 0, 'O', 'c', 't', 'e', 't', 0};
    r = swdl(1, 2, name, 4);
    ASSERT_EQ(r.status, 0u);
    EXPECT_EQ(r.rx[29] << 8 | r.rx[30], 0);
    for (uint16_t blk : {1, 2, 2, 3}) {
        Bytes c = {uint8_t(blk >> 8), uint8_t(blk)};
        c.insert(c.end(), 100, uint8_t(blk));
        r = swdl(1, 3, c, 4);
        ASSERT_EQ(r.status, 0u);
        EXPECT_EQ(r.rx[29] << 8 | r.rx[30], blk);
    }
    for (int code : {1, 1, 0}) {
        r = swdl(2, 6, {0, 0, 1, 0x2C}, 7);
        ASSERT_EQ(r.status, 0u);
        EXPECT_EQ(r.rx[29], code);
    }
    EXPECT_NE(ctl("onustate " + onu).find("file SWv3 image 300 blocks 3"), std::string::npos)
        << ctl("onustate " + onu);
    size_t regs;
    {
        std::lock_guard<std::mutex> g(g_drv->mu);
        regs = g_drv->reg.size();
    }
    r = swdl(3, 8, {0}, 9);
    ASSERT_EQ(r.status, 0u);
    EXPECT_EQ(r.rx[29], 0);
    ASSERT_TRUE(g_drv->wait([&] { return g_drv->reg.size() >= regs + 2; }));
    ASSERT_TRUE(eventually([&] { return llid_status(dev, pon, llid) == LLID_STATUS_DISCOVERED; }));
    ctc_onu_base_info b{};
    ASSERT_EQ(qel_epon_onu_ctc_onu_base_info_get(dev, pon, llid, &b), 0);
    EXPECT_STREQ(b.sw_version, "SWv3");
    r = swdl(4, 10, {0}, 11);
    EXPECT_EQ(r.rx[29], 0);
    // An error answer releases the step it answers.
    knob(dev, pon, llid, "op=swdl error=3 next=1");
    r = swdl(1, 2, name, 4);
    ASSERT_EQ(r.status, 0u);
    EXPECT_EQ(r.rx[27] << 8 | r.rx[28], 5);
    EXPECT_EQ(r.rx[29] << 8 | r.rx[30], 3);
    EXPECT_STREQ(reinterpret_cast<const char *>(&r.rx[31]), "emulated failure");
    // A block acknowledged with the wrong number.
    ASSERT_EQ(swdl(1, 2, name, 4).status, 0u);
    knob(dev, pon, llid, "op=swdl leaf=3 wrongblock next=1");
    r = swdl(1, 3, {0x00, 0x01, 0x55}, 4);
    ASSERT_EQ(r.status, 0u);
    EXPECT_EQ(r.rx[29] << 8 | r.rx[30], 2);
}

} // namespace
