// The ONU configuration and ONU port facades against the real adapter, configuration store and
// profile stores, and boardsim ONUs reached through the OAM stack and the chip link (two chips
// in this process): every stored set lands in the store with its pending mark, live reads
// answer from the ONU, offline and unknown ONUs, missing capabilities and out-of-range arguments
// give their codes, the loops count, the load selections edit the caller's job.
#include <string.h>

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "core/ponStart.h"
#include "driver/eponCmdId.h"
#include "driver/eponDrvProfile.h"
#include "driver/epon_drv_onu_db.h"
#include "driver/hwAdapter.h"
#include "oam/olt_oam.h"
#include "onu/onucfg.h"
#include "onu/vlanpool.h"
#include "profiles/alarmProfile.h"
#include "profiles/dbaProfile.h"
#include "profiles/lineProfile.h"
#include "profiles/opticalAlarmProfile.h"
#include "profiles/slaProfile.h"
#include "profiles/srvProfile.h"
#include "profiles/trafficProfile.h"
#include "tests/sdk/link/harness.h"
#include "tests/driver/profile_stores.h"

using namespace harness;

// The daemon core's ONU events and alarm clears are recorded (through the linker's --wrap).
namespace {
struct Event {
    uint32_t slot, port, onu, uni;
};
std::mutex g_mu;
std::vector<Event> g_resets, g_alarm_clears;
// Takes g_mu itself, so a caller must not hold it: std::mutex is not recursive and the test would
// hang. Tests that look into a list call this first and lock afterwards.
size_t count(std::vector<Event> &v) {
    std::lock_guard<std::mutex> g(g_mu);
    return v.size();
}
} // namespace

// With the linker's --wrap, calls to gax_onu_device_reset_event are bound to this name instead, so
// it needs external C linkage and has to stay outside the unnamed namespaces.
extern "C" int __wrap_gax_onu_device_reset_event(uint32_t slot, uint32_t pon, uint32_t onu) {
    std::lock_guard<std::mutex> g(g_mu);
    g_resets.push_back({slot, pon, onu, 0});
    return 0;
}
extern "C" int __wrap_gax_onu_eth_admin_disable_alarm(uint32_t slot, uint32_t pon, uint32_t onu,
                                                      uint32_t port) {
    std::lock_guard<std::mutex> g(g_mu);
    // The hook's pon goes into the event's port field and its port into uni; the checks on
    // g_alarm_clears read them that way round.
    g_alarm_clears.push_back({slot, pon, onu, port});
    return 0;
}

namespace {

constexpr int kChip = 0;
constexpr uint16_t kPon = 1;
// Serves both as the port id and as the port number in slot 0, since slot x 8 + port is then the
// same 1.
constexpr uint8_t kPort = 1;           // port id of chip 0, PON 1
constexpr uint32_t kOnline[] = {5, 9}; // online on LLIDs 3 and 4
constexpr uint32_t kOffline[] = {6, 10, 11};
constexpr uint32_t kSmall = 12;  // offline, service profile with 1 Ethernet, 2 POTS, no CATV
constexpr uint32_t kStore = 20;  // offline, made afresh for each stored setting
constexpr uint32_t kUnknown = 7; // not authorised
constexpr uint16_t kSmallSrv = 7, kAlarmProf = 2, kSla = 3;
// The same address is given to the simulated ONU, the LLID table and the authorisation entry, so
// one index names one ONU in all three.
const boardsim::Mac kMac[] = {{0x00, 0x0A, 0x0B, 0x0C, 0x0D, 0x31},
                              {0x00, 0x0A, 0x0B, 0x0C, 0x0D, 0x32}};

// One bench serves the tests that run in this process, so what a test leaves behind is seen by the
// next one.
Bench bench;
boardsim::Board &board() {
    return *bench.board;
}

// Authorises an offline ONU with a fresh store. The entry is deleted first, and that result
// ignored because there may be none, so an ONU made again starts from its defaults. The address is
// built from port and ONU id and so differs per ONU: its last byte is 0x14 for ONU 20.
void add_onu(uint32_t onu, uint16_t srv = 0) {
    uint8_t mac[6] = {0, 0x10, 0x20, 0x30, kPort, uint8_t(onu)};
    qel_pon_drv_onu_db_onu_auth_info_tbl_del(kPort, uint8_t(onu), 1);
    // ASSERT leaves just this function; a caller goes on after a failure here.
    ASSERT_EQ(qel_pon_drv_onu_db_onu_auth_info_tbl_add_mac(kPort, uint8_t(onu), mac, 0, 0, 0, srv),
              0u);
}

// Brings the bench up once per process: the static is filled by the lambda on the first call and
// later calls just return. Each test calls it first, so a test run alone finds the same profiles
// and ONUs.
void up() {
    // Inside the lambda the checks must be EXPECT: a failing ASSERT returns nothing and does not
    // compile in a function that returns bool.
    static bool done = [] {
        start_quick(bench);
        start_profile_stores();
        epon_adapter_init();
        EXPECT_EQ(qel_olt_oam_init(EPON_SYS_LLID_NUM), 0);
        // Service profile 0: four Ethernet, two POTS, one CATV port; 7: one Ethernet, two POTS.
        srv_profile_cfg prof{};
        // The profile is read, given a new capability and written back, so its other fields keep
        // what the store gave them.
        gax_gpon_srvprofile_get(0, nullptr, nullptr, &prof);
        prof.cap = srv_profile_cap{1, 0, 4, 0, 2, 0};
        gax_gpon_srvprofile_set(0, &prof);
        uint16_t n = kSmallSrv;
        // prof still holds profile 0's contents, so profile 7 is written with the same contents
        // except for the capability. The id goes in by pointer, which is why it is copied to a
        // variable.
        gax_gpon_srvprofile_enter(&n, nullptr);
        prof.cap = srv_profile_cap{0, 0, 1, 0, 2, 0};
        gax_gpon_srvprofile_set(kSmallSrv, &prof);
        n = kSla;
        // The SLA and alarm profiles have to exist before an ONU is bound to them; binding one
        // that does not exist is a failure, as the loop test shows for optical alarm profile 999.
        qel_epon_slaprofile_enter(&n, nullptr);
        qel_epon_alarmprofile_add_by_id_and_name(kAlarmProf, "alarm2");

        // What discovery leaves behind: each LLID discovered with its version, MAC and
        // capability (one GE, one FE, one CATV port, no POTS), its ONU authorised and online.
        for (int i = 0; i < 2; i++) {
            uint8_t llid = uint8_t(3 + i);
            EXPECT_EQ(board().attach_onu(kChip, kPon, llid, kMac[i]), 0);
            qel_pon_drv_onu_db_llid_info_tbl_set_status(kChip, kPon, llid, LLID_STATUS_DISCOVERED);
            qel_pon_drv_onu_db_llid_info_tbl_set_ctc_ver(kChip, kPon, llid, 0x21);
            qel_pon_drv_onu_db_llid_info_tbl_set_mac(kChip, kPon, llid, kMac[i].data());
            ctc_onu_base_info b{};
            // The reported capability differs from service profile 0, which has four Ethernet and
            // two POTS ports. That tells the two checks apart: a stored set takes UNI 3, a live
            // read refuses UNI 2.
            b.ge_num = 1, b.fe_num = 1, b.catv_num = 1;
            qel_pon_drv_onu_db_llid_info_tbl_set_base_info(kChip, kPon, llid, &b);
            EXPECT_EQ(qel_pon_drv_onu_db_onu_auth_info_tbl_add_mac(kPort, uint8_t(kOnline[i]),
                                                                   kMac[i].data(), 0, 0, 0, 0),
                      0u);
            // This ties the ONU id to its LLID: 5 to 3 and 9 to 4.
            EXPECT_EQ(qel_pon_drv_onu_db_onu_auth_info_tbl_set_online_flag(
                          kPort, uint8_t(kOnline[i]), llid, 1),
                      0u);
        }
        EXPECT_TRUE(g_drv->wait([] { return !g_drv->oam.empty(); }));
        for (uint32_t id : kOffline) add_onu(id);
        add_onu(kSmall, kSmallSrv);
        return true;
    }();
    ASSERT_TRUE(done);
}

// Reads the whole configuration record straight from the adapter, beside the facade under test, so
// a set and its check do not share the facade's code. The record lies on the heap and starts
// zeroed.
std::unique_ptr<onu_cfg_record> record(uint32_t onu) {
    auto c = std::make_unique<onu_cfg_record>();
    EXPECT_EQ(qel_epon_hw_onu_get(kPort, uint8_t(onu), ONU_GET_CFG_RECORD, c.get()), 0u);
    return c;
}

// Counts all frames the simulated ONU has received so far, so tests compare two readings. Index 0
// is ONU 5 on LLID 3, index 1 is ONU 9 on LLID 4.
size_t frames_to_onu(int i) {
    size_t n = 0;
    board().with_onu(kChip, kPon, uint16_t(3 + i),
                     [&](const boardsim::Onu &o) { n = o.received.size(); });
    return n;
}

// ---- Stored settings ----

// A stored setting: its set through the facade, what the record then holds, its pending mark.
struct Stored {
    // Also the key into kAlwaysStored, so a changed name has to change there too.
    const char *name;
    // Takes the ONU id, so the same set can be tried on the store ONU and on the one not
    // authorised.
    std::function<uint32_t(uint32_t onu)> set;
    std::function<bool(const onu_cfg_record &)> holds;
    // Picks the pending word of the place where the setting lives: the ONU itself, an Ethernet
    // port, the CATV port or a POTS port.
    std::function<uint32_t(const onu_cfg_record &)> pending;
    // 0 means that no mark is checked, as for ring deactivate.
    uint32_t bit;
};

uint32_t onu_pending(const onu_cfg_record &c) {
    return c.pending_items;
}
// uni is captured by value because the returned function outlives this call. It counts from 0, as
// the facade's UNI argument does.
std::function<uint32_t(const onu_cfg_record &)> eth_pending(int uni) {
    return [uni](const onu_cfg_record &c) { return c.eth[uni].pending_items; };
}

// Shared by the table of stored settings and the read-back test. The facade takes a pointer to
// non-const, hence the casts at the calls.
const onu_ip_cfg kIp{0x0A000002, 0xFFFFFF00, 0x0A000001, 100, 0, 5};

// Builds the table of settings. Every value has to differ from what a fresh record holds, or the
// check before the set fails. The arguments are static so that the lambdas here, which capture
// nothing, can still use them after this function has returned.
std::vector<Stored> stored_settings() {
    static onu_snmp_cfg snmp{0x0A000009, 161, 162, "sec", "public", "private"};
    static dba_bw_cfg dba{};
    dba.type = 1;
    dba.fix = 1000;
    static dba_queue_set qs{0x03, {100, 200}};
    // The set is an ONU-wide call, yet the period of 900 lands in the port at index 2, and the
    // pending mark is that port's.
    static pm_cfg_req pm{2, 0, 900};
    static optical_alarm_thresholds opt{};
    opt.entry[0].threshold = 77;
    static alarm_profile_thresholds stat{};
    stat.entry[1].threshold = 55;
    static voip_fax_modem_cfg fax{1, 1};
    static voip_global_cfg glob{};
    glob.voice_cvlan = 300;
    static voip_h248_cfg h248{};
    h248.mg_port = 2944;
    static voip_rtp_tid_cfg rtp{};
    rtp.count = 4;
    static voip_sip_cfg sip{};
    sip.proxy_port = 5060;
    static port_vlan_req pvlan{1, 200, 3, 10, 0, 0};
    static port_storm_ctrl_cfg storm{1, 2, 640};
    static port_mc_vlan_req mcv{2, 40, 41};
    static port_up_policing_cfg up{1, 2048, 64, 64};
    static port_dn_policing_cfg dn{1, 4096, 8192};
    static onu_eth_stat_alarm eth_stat{};
    eth_stat.item[3].threshold = 33;
    static voip_sip_user_cfg sip_user{"1001", "user", "secret"};
    static char tid[32] = "A1";
    return {
        {"management address",
         [](uint32_t o) {
             return qel_epon_onucfg_ipconfig_set(0, kPort, o, const_cast<onu_ip_cfg *>(&kIp));
         },
         [](const onu_cfg_record &c) { return c.ip_cfg.vlan == 100 && c.ip_cfg.ip == kIp.ip; },
         onu_pending, ONU_ITEM_IP},
        {"SNMP", [](uint32_t o) { return qel_epon_onucfg_snmp_config_set(0, kPort, o, &snmp); },
         [](const onu_cfg_record &c) { return c.snmp_cfg.trap_port == 162; }, onu_pending,
         ONU_ITEM_SNMP},
        {"multicast mode", [](uint32_t o) { return gax_gpon_onucfg_mc_mode_set(0, kPort, o, 2); },
         [](const onu_cfg_record &c) { return c.mc_mode == 2; }, onu_pending, ONU_ITEM_MC_MODE},
        {"SLA binding",
         [](uint32_t o) { return gax_gpon_onucfg_service_sla_set(0, kPort, o, kSla); },
         [](const onu_cfg_record &c) { return c.sla_profile_id == kSla; }, onu_pending,
         ONU_ITEM_SLA},
        {"alarm binding",
         [](uint32_t o) { return gax_gpon_onucfg_alarm_set(0, kPort, o, kAlarmProf); },
         [](const onu_cfg_record &c) { return c.alarm_profile_id == kAlarmProf; }, onu_pending,
         ONU_ITEM_STAT_ALARM},
        {"upstream DBA",
         [](uint32_t o) { return qel_epon_onucfg_ont_dba_config_set(0, kPort, o, &dba); },
         [](const onu_cfg_record &c) { return c.dba.fix == 1000; }, onu_pending, ONU_ITEM_DBA},
        {"downstream bandwidth",
         [](uint32_t o) { return qel_epon_onucfg_ont_dn_bw_config(0, kPort, o, 70000); },
         [](const onu_cfg_record &c) { return c.dn_bw == 70000; }, onu_pending, ONU_ITEM_DN_BW},
        {"FEC", [](uint32_t o) { return qel_epon_onucfg_fec_config_set(0, kPort, o, 1); },
         [](const onu_cfg_record &c) { return c.fec == 1; }, onu_pending, ONU_ITEM_FEC},
        {"DBA thresholds",
         [](uint32_t o) { return qel_epon_onucfg_dba_threshold_config_set(0, kPort, o, 0, &qs); },
         [](const onu_cfg_record &c) {
             // Checks the mask and the second queue's value, so a set that kept just the first
             // threshold fails.
             return c.dba_threshold[0].queue_mask == 3 && c.dba_threshold[0].threshold[1] == 200;
         },
         onu_pending, ONU_ITEM_DBA_THRESHOLD},
        {"encryption",
         [](uint32_t o) { return qel_epon_onucfg_encrypt_config_set(0, kPort, o, 1); },
         [](const onu_cfg_record &c) { return c.encrypt == 1; }, onu_pending, ONU_ITEM_ENCRYPT},
        {"ring check", [](uint32_t o) { return qel_epon_onucfg_ring_check_config(0, kPort, o, 1); },
         [](const onu_cfg_record &c) { return c.ring_check == 1; }, onu_pending,
         ONU_ITEM_RING_CHECK},
        {"ring shutdown",
         [](uint32_t o) { return qel_epon_onucfg_ring_shutdown_config(0, kPort, o, 2); },
         [](const onu_cfg_record &c) { return c.ring_auto_shutdown == 2; }, onu_pending,
         ONU_ITEM_RING_CHECK},
        {"ring deactivate",
         [](uint32_t o) { return qel_epon_onucfg_ring_deactivate_config(0, kPort, o, 1); },
         [](const onu_cfg_record &c) { return c.ring_auto_deactivate == 1; }, onu_pending, 0},
        {"port isolation",
         [](uint32_t o) { return qel_epon_onucfg_port_isolate_config(0, kPort, o, 1); },
         [](const onu_cfg_record &c) { return c.port_isolate == 1; }, onu_pending,
         ONU_ITEM_PORT_ISOLATE},
        {"MAC aging", [](uint32_t o) { return qel_epon_onucfg_mac_aging_config(0, kPort, o, 600); },
         [](const onu_cfg_record &c) { return c.mac_aging == 600; }, onu_pending,
         ONU_ITEM_MAC_AGING},
        {"fast leave",
         [](uint32_t o) { return qel_epon_onucfg_mc_fast_leave_config_set(0, kPort, o, 1); },
         [](const onu_cfg_record &c) { return c.mc_fast_leave == 1; }, onu_pending,
         ONU_ITEM_MC_FAST_LEAVE},
        {"statistics period",
         [](uint32_t o) { return qel_epon_onucfg_pm_status_set(0, kPort, o, &pm); },
         [](const onu_cfg_record &c) { return c.eth[2].pm_period == 900; }, eth_pending(2),
         PORT_ITEM_PM_PERIOD},
        {"optical alarm thresholds",
         [](uint32_t o) { return qel_epon_onucfg_optical_alarm_set(0, kPort, o, &opt); },
         [](const onu_cfg_record &c) { return c.optical_alarm.entry[0].threshold == 77; },
         onu_pending, ONU_ITEM_OPTICAL_ALARM},
        {"PON statistics alarms",
         [](uint32_t o) { return gax_gpon_onucfg_alarm_pon_stat_set(0, kPort, o, &stat); },
         [](const onu_cfg_record &c) { return c.stat_alarm.entry[1].threshold == 55; }, onu_pending,
         ONU_ITEM_STAT_ALARM},
        {"MAC limit", [](uint32_t o) { return qel_epon_onucfg_sys_mac_limit_set(0, kPort, o, 64); },
         [](const onu_cfg_record &c) { return c.mac_limit == 64; }, onu_pending,
         ONU_ITEM_MAC_LIMIT},
        {"fax/modem",
         [](uint32_t o) { return qel_epon_onucfg_voip_fax_modem_set(0, kPort, o, &fax); },
         [](const onu_cfg_record &c) { return c.voip_fax_modem.modem == 1; }, onu_pending,
         ONU_ITEM_VOIP_FAX_MODEM},
        {"VoIP global",
         [](uint32_t o) { return qel_epon_onucfg_voip_global_config_set(0, kPort, o, &glob); },
         [](const onu_cfg_record &c) { return c.voip_global.voice_cvlan == 300; }, onu_pending,
         ONU_ITEM_VOIP_GLOBAL},
        {"H.248",
         [](uint32_t o) {
             return qel_epon_onucfg_voip_h248_config_parameter_set(0, kPort, o, &h248);
         },
         [](const onu_cfg_record &c) { return c.voip_h248.mg_port == 2944; }, onu_pending,
         ONU_ITEM_VOIP_H248},
        {"H.248 RTP TID",
         [](uint32_t o) { return qel_epon_onucfg_voip_h248_rtp_tid_config_set(0, kPort, o, &rtp); },
         [](const onu_cfg_record &c) { return c.voip_rtp_tid.count == 4; }, onu_pending,
         ONU_ITEM_VOIP_RTP_TID},
        {"SIP",
         [](uint32_t o) { return qel_epon_onucfg_voip_sip_config_para_set(0, kPort, o, &sip); },
         [](const onu_cfg_record &c) { return c.voip_sip.proxy_port == 5060; }, onu_pending,
         ONU_ITEM_VOIP_SIP},
        {"digit map",
         [](uint32_t o) {
             // The buffer holds 1006 bytes with zeros after the text, so a callee that copies more
             // than the 9 bytes of the string still reads inside it.
             static char map[1006] = "[0-9]xxx";
             return qel_epon_onucfg_voip_sip_digit_map_set(0, kPort, o, map);
         },
         [](const onu_cfg_record &c) { return strcmp(c.voip_digit_map, "[0-9]xxx") == 0; },
         onu_pending, ONU_ITEM_DIGIT_MAP},
        // UNI ports
        {"multicast VLAN",
         [](uint32_t o) { return qel_epon_onucfg_port_mc_vlan_config(0, kPort, o, 1, 45); },
         [](const onu_cfg_record &c) { return c.eth[1].mvlan[0] == 45; }, eth_pending(1),
         PORT_ITEM_MVLAN},
        {"port VLAN",
         [](uint32_t o) { return qel_epon_onucfg_port_vlan_config(0, kPort, o, 0, &pvlan); },
         [](const onu_cfg_record &c) { return c.eth[0].vlan.entry[0].svlan == 200; },
         eth_pending(0), PORT_ITEM_VLAN},
        {"native VLAN",
         [](uint32_t o) { return qel_epon_onucfg_port_native_vlan_config_set(0, kPort, o, 3, 99); },
         [](const onu_cfg_record &c) { return c.eth[3].native_vlan == 99; }, eth_pending(3),
         PORT_ITEM_VLAN},
        {"speed and duplex",
         [](uint32_t o) { return qel_epon_onucfg_port_speed_duplex_config(0, kPort, o, 0, 3); },
         [](const onu_cfg_record &c) { return c.eth[0].speed_duplex == 3; }, eth_pending(0),
         PORT_ITEM_SPEED_DUPLEX},
        {"flow control",
         [](uint32_t o) { return qel_epon_onucfg_port_flow_control_config(0, kPort, o, 0, 1); },
         [](const onu_cfg_record &c) { return c.eth[0].flow_control == 1; }, eth_pending(0),
         PORT_ITEM_FLOW_CTRL},
        {"operational state",
         [](uint32_t o) { return gax_gpon_onucfg_eth_op_state_config(0, kPort, o, 2, 0); },
         [](const onu_cfg_record &c) { return c.eth[2].admin_off == 1; }, eth_pending(2),
         PORT_ITEM_OP_STATE},
        {"storm control",
         [](uint32_t o) { return qel_epon_onucfg_eth_storm_ctrl_config(0, kPort, o, 1, &storm); },
         [](const onu_cfg_record &c) { return c.eth[1].storm_ctrl.rate == 640; }, eth_pending(1),
         PORT_ITEM_STORM_CTRL},
        {"multicast VLAN translation",
         [](uint32_t o) { return qel_epon_onucfg_eth_mc_vlan(0, kPort, o, 0, &mcv); },
         [](const onu_cfg_record &c) { return c.eth[0].mc_vlan.translation[0].user_vlan == 41; },
         eth_pending(0), PORT_ITEM_MC_TAG},
        {"multicast group limit",
         [](uint32_t o) { return qel_epon_onucfg_eth_mc_max_group_set(0, kPort, o, 0, 16); },
         [](const onu_cfg_record &c) { return c.eth[0].mc_max_group == 16; }, eth_pending(0),
         PORT_ITEM_MC_MAX_GROUP},
        {"MAC address limit",
         [](uint32_t o) { return qel_epon_onucfg_eth_max_mac_set(0, kPort, o, 0, 32); },
         [](const onu_cfg_record &c) { return c.eth[0].max_mac == 32; }, eth_pending(0),
         PORT_ITEM_MAX_MAC},
        {"upstream policing",
         [](uint32_t o) { return qel_epon_ont_port_eth_up_policing(0, kPort, o, 0, &up); },
         [](const onu_cfg_record &c) { return c.eth[0].up_policing.cir == 2048; }, eth_pending(0),
         PORT_ITEM_UP_POLICING},
        {"downstream policing",
         [](uint32_t o) { return qel_epon_ont_port_eth_dn_policing(0, kPort, o, 0, &dn); },
         [](const onu_cfg_record &c) { return c.eth[0].dn_policing.pir == 8192; }, eth_pending(0),
         PORT_ITEM_DN_POLICING},
        {"port statistics alarms",
         [](uint32_t o) { return gax_gpon_onucfg_alarm_eth_stat_set(0, kPort, o, 3, &eth_stat); },
         [](const onu_cfg_record &c) { return c.eth[3].stat_alarm.entry[3].threshold == 33; },
         eth_pending(3), PORT_ITEM_STAT_ALARM},
        {"CATV state",
         [](uint32_t o) { return gax_gpon_onucfg_catv_op_state_config(0, kPort, o, 0, 0); },
         [](const onu_cfg_record &c) { return c.catv.admin_off == 1; },
         [](const onu_cfg_record &c) { return uint32_t(c.catv.pending_items); },
         CATV_ITEM_OP_STATE},
        {"POTS admin",
         [](uint32_t o) { return qel_epon_onucfg_voip_pots_admin_set(0, kPort, o, 1, 1); },
         [](const onu_cfg_record &c) { return c.pots[1].admin == 1; },
         [](const onu_cfg_record &c) { return uint32_t(c.pots[1].pending_items); },
         POTS_ITEM_ADMIN},
        {"POTS H.248 user",
         [](uint32_t o) {
             // POTS port 0 has its own pending word, so the mark is read from there and not from
             // the ONU's.
             return qel_epon_onucfg_voip_pots_h248_user_tid_set(0, kPort, o, 0, tid);
         },
         [](const onu_cfg_record &c) { return strcmp(c.pots[0].h248_user_tid, "A1") == 0; },
         [](const onu_cfg_record &c) { return uint32_t(c.pots[0].pending_items); },
         POTS_ITEM_H248_USER},
        {"POTS SIP user",
         [](uint32_t o) {
             return qel_epon_onucfg_voip_pots_sip_user_config_set(0, kPort, o, 0, &sip_user);
         },
         [](const onu_cfg_record &c) { return strcmp(c.pots[0].sip_user.name, "user") == 0; },
         [](const onu_cfg_record &c) { return uint32_t(c.pots[0].pending_items); },
         POTS_ITEM_SIP_USER},
    };
}

// Settings for which a second identical set answers 0 and not 8. The entries are matched by name
// with the table above.
const std::set<std::string> kAlwaysStored = {"digit map", "PON statistics alarms",
                                             "port statistics alarms", "CATV state"};

// Takes each setting through the same steps: fresh ONU, value absent, set, value and mark present,
// set again, set on an ONU that is not authorised.
TEST(OnuCfgFacade, StoredSetsLandInTheStoreWithTheirPendingMark) {
    up();
    for (const Stored &st : stored_settings()) {
        SCOPED_TRACE(st.name);
        add_onu(kStore); // offline: the store takes it all the same
        auto before = record(kStore);
        // Without this a setting whose value equals the default would pass without being stored.
        EXPECT_FALSE(st.holds(*before));
        ASSERT_EQ(st.set(kStore), 0u);
        auto after = record(kStore);
        EXPECT_TRUE(st.holds(*after));
        if (st.bit) {
            // The mark must be absent first, or its presence after the set would prove nothing.
            EXPECT_EQ(st.pending(*before) & st.bit, 0u);
            EXPECT_NE(st.pending(*after) & st.bit, 0u) << "marked for the push";
        }
        // The same value again is already configured (but for the items the store always
        // takes); an ONU id that is not authorised has no store.
        EXPECT_EQ(st.set(kStore), kAlwaysStored.count(st.name) ? 0u : 8u);
        EXPECT_EQ(st.set(kUnknown), 19u);
    }
    // The ONU has to go again: the loop test counts six authorised ONUs on this port, and one more
    // would change its numbers.
    qel_pon_drv_onu_db_onu_auth_info_tbl_del(kPort, kStore, 1);
}

TEST(OnuCfgFacade, StoredReadsAndClearsGoThroughTheStore) {
    up();
    add_onu(kStore);
    onu_ip_cfg ip{};
    // No management address yet, also while the ONU is offline.
    EXPECT_EQ(qel_epon_onucfg_ipconfig_get(0, kPort, kStore, &ip), 10u);
    ASSERT_EQ(qel_epon_onucfg_ipconfig_set(0, kPort, kStore, const_cast<onu_ip_cfg *>(&kIp)), 0u);
    ASSERT_EQ(qel_epon_onucfg_ipconfig_get(0, kPort, kStore, &ip), 0u);
    EXPECT_EQ(memcmp(&ip, &kIp, sizeof ip), 0);
    EXPECT_EQ(qel_epon_onucfg_ipconfig_clear(0, kPort, kStore), 0u);
    EXPECT_EQ(qel_epon_onucfg_ipconfig_get(0, kPort, kStore, &ip), 10u);

    uint32_t bw = 0;
    ASSERT_EQ(qel_epon_onucfg_ont_dn_bw_config(0, kPort, kStore, 5000), 0u);
    ASSERT_EQ(qel_epon_onucfg_ont_dn_bw_config_get(0, kPort, kStore, &bw), 0u);
    EXPECT_EQ(bw, 5000u);
    EXPECT_EQ(qel_epon_onucfg_ont_dn_bw_config_clear(0, kPort, kStore), 0u);

    uint16_t id = 0;
    ASSERT_EQ(gax_gpon_onucfg_service_sla_set(0, kPort, kStore, kSla), 0u);
    ASSERT_EQ(gax_gpon_onucfg_service_sla_get(0, kPort, kStore, &id), 0u);
    EXPECT_EQ(id, kSla);
    uint16_t ids[5] = {};
    // The five ids come in the order the message below gives, so index 2 is the SLA.
    ASSERT_EQ(qel_epon_onucfg_get_profile_info(0, kPort, kStore, ids), 0u);
    EXPECT_EQ(ids[2], kSla) << "line, service, SLA, alarm, optical alarm";
    EXPECT_EQ(gax_gpon_onucfg_service_sla_clear(0, kPort, kStore), 0u);

    // 9 is neither on nor off, so the read has to write the variable to pass.
    uint8_t on = 9;
    ASSERT_EQ(qel_epon_onucfg_ring_deactivate_config(0, kPort, kStore, 1), 0u);
    ASSERT_EQ(qel_epon_onucfg_ring_deactivate_get_config(0, kPort, kStore, &on), 0u);
    EXPECT_EQ(on, 1);
    // The encryption read hands back only its result.
    EXPECT_EQ(qel_epon_onucfg_encrypt_config_get(0, kPort, kStore, 0), 0u);

    onu_port_cap cap{};
    // Answered for an offline ONU, so the numbers are those of its service profile: 0 for this
    // one, 7 for the small one below.
    ASSERT_EQ(qel_epon_onucfg_onu_config_cap_get(0, kPort, kStore, &cap), 0u);
    EXPECT_EQ(cap.eth_num, 4);
    EXPECT_EQ(cap.pots_num, 2);
    EXPECT_EQ(cap.catv_num, 1);
    ASSERT_EQ(qel_epon_onucfg_onu_config_cap_get(0, kPort, kSmall, &cap), 0u);
    EXPECT_EQ(cap.eth_num, 1);
    EXPECT_EQ(cap.catv_num, 0);

    onu_eth_stat_alarm block{};
    block.item[0].threshold = 12;
    // Written to and read from UNI index 1 with one entry set; back starts zeroed, so the 12 has
    // to come from the read.
    ASSERT_EQ(gax_gpon_onucfg_alarm_eth_stat_set(0, kPort, kStore, 1, &block), 0u);
    onu_eth_stat_alarm back{};
    ASSERT_EQ(gax_gpon_onucfg_alarm_eth_stat_get(0, kPort, kStore, 1, &back), 0u);
    EXPECT_EQ(back.item[0].threshold, 12u);

    port_up_policing_cfg up{1, 100, 10, 10}, up_back{};
    ASSERT_EQ(qel_epon_ont_port_eth_up_policing(0, kPort, kStore, 2, &up), 0u);
    ASSERT_EQ(qel_epon_ont_port_eth_up_policing_get(0, kPort, kStore, 2, &up_back), 0u);
    EXPECT_EQ(up_back.cir, 100u);
    EXPECT_EQ(qel_epon_ont_port_eth_up_policing_clear(0, kPort, kStore, 2), 0u);
    // After the clear the read answers 10, so the policing is gone and not just set to zero.
    EXPECT_EQ(qel_epon_ont_port_eth_up_policing_get(0, kPort, kStore, 2, &up_back), 10u);

    // Back to defaults: the ONU's own settings go.
    ASSERT_EQ(qel_epon_onucfg_def_setting(0, kPort, kStore), 0u);
    // The flag was set to 1 above, so 0 here is the reset's work.
    EXPECT_EQ(record(kStore)->ring_auto_deactivate, 0);
    qel_pon_drv_onu_db_onu_auth_info_tbl_del(kPort, kStore, 1);
}

// ---- Argument checks ----

TEST(OnuCfgFacade, OutOfRangeArgumentsChangeNothing) {
    up();
    add_onu(kStore);
    // The snapshot of the whole record is what the end of the test compares, so a stored value and
    // a pending mark would both show.
    auto before = record(kStore);
    uint8_t b8 = 0;
    onu_eth_stat_alarm block{};
    // Several rows would be valid after truncation, which is why the check has to come before the
    // value is narrowed: ONU 256 + 20 becomes 20 and value 257 becomes 1 in eight bits, 65536 + 5
    // becomes 5 in sixteen, and slot 0x20000000 times 8 becomes 0 in 32.
    const std::vector<std::pair<const char *, std::function<uint32_t()>>> calls = {
        // slot x 8 + port would wrap round onto PON port id 1
        {"slot 32", [] { return qel_epon_onucfg_fec_config_set(32, kPort, kStore, 1); }},
        {"slot 1", [] { return qel_epon_onucfg_fec_config_set(1, kPort, kStore, 1); }},
        {"slot wrapping twice",
         [] { return qel_epon_onucfg_fec_config_set(0x20000000, kPort, kStore, 1); }},
        {"port 8", [] { return qel_epon_onucfg_fec_config_set(0, 8 + kPort, kStore, 1); }},
        {"ONU 64", [] { return qel_epon_onucfg_fec_config_set(0, kPort, 64, 1); }},
        {"ONU id wrapping",
         [] { return qel_epon_onucfg_fec_config_set(0, kPort, 256 + kStore, 1); }},
        {"u8 value", [] { return qel_epon_onucfg_fec_config_set(0, kPort, kStore, 257); }},
        {"u16 value", [] { return qel_epon_onucfg_mac_aging_config(0, kPort, kStore, 65536 + 5); }},
        {"ring mode", [] { return qel_epon_onucfg_ring_shutdown_config(0, kPort, kStore, 3); }},
        {"profile id", [] { return gax_gpon_onucfg_alarm_set(0, kPort, kStore, 65536); }},
        {"queue set",
         [] {
             // The contents are valid, so the refusal is for the set index 4.
             dba_queue_set qs{1, {5}};
             return qel_epon_onucfg_dba_threshold_config_set(0, kPort, kStore, 4, &qs);
         }},
        {"UNI port wrapping",
         [] { return qel_epon_onucfg_port_flow_control_config(0, kPort, kStore, 256, 1); }},
        {"port value",
         [] { return qel_epon_onucfg_port_native_vlan_config_set(0, kPort, kStore, 0, 70000); }},
        {"POTS port 2", [] { return qel_epon_onucfg_voip_pots_admin_set(0, kPort, kStore, 2, 1); }},
        {"CATV port 1",
         [] { return gax_gpon_onucfg_catv_op_state_config(0, kPort, kStore, 1, 0); }},
        {"op state", [] { return gax_gpon_onucfg_eth_op_state_config(0, kPort, kStore, 0, 256); }},
        {"port id 8", [&] { return qel_epon_onucfg_encrypt_mode_get(8, kStore, &b8); }},
        {"statistics alarms of UNI port 4",
         [&] { return gax_gpon_onucfg_alarm_eth_stat_get(0, kPort, kStore, 4, &block); }},
    };
    // Setting the operational state clears the port's alarms before it stores. The count taken
    // here shows that the range check comes before even that, for the row with state 256.
    size_t clears = count(g_alarm_clears);
    for (const auto &[name, call] : calls) EXPECT_EQ(call(), 4u) << name;
    // The Ethernet UNI numbers the commands take (1-24) are the adapter's to refuse.
    for (uint32_t uni : {4u, 23u, 255u})
        EXPECT_EQ(qel_epon_onucfg_port_flow_control_config(0, kPort, kStore, uni, 1), 29u) << uni;
    auto after = record(kStore);
    EXPECT_EQ(memcmp(before.get(), after.get(), sizeof *before), 0);
    auto port1 = record(kOnline[0]);
    EXPECT_EQ(port1->fec, 0) << "nothing reached the ONU the wrapped ids name";
    EXPECT_EQ(count(g_alarm_clears), clears);
    qel_pon_drv_onu_db_onu_auth_info_tbl_del(kPort, kStore, 1);
}

TEST(OnuCfgFacade, OperationsWithoutAHandlerAnswerNotSupported) {
    up();
    uint8_t buf[64] = {};
    // These ONUs are online, offline and not authorised, in that order. The calls with a buffer
    // answer 6 for all three, where the live reads tell them apart with 18 and 19, so the ONU's
    // state plays no part.
    for (uint32_t onu : {kOnline[0], kOffline[0], kUnknown}) {
        EXPECT_EQ(qel_epon_onucfg_ring_check_config_get(0, kPort, onu, buf), 6u);
        EXPECT_EQ(qel_epon_onucfg_ring_shutdown_config_get(0, kPort, onu, buf), 6u);
        EXPECT_EQ(qel_epon_onucfg_port_isolate_get(0, kPort, onu, buf), 6u);
        EXPECT_EQ(qel_epon_onucfg_encrypt_mode_get(kPort, onu, buf), 6u);
        EXPECT_EQ(qel_epon_onucfg_mac_aging_get(0, kPort, onu, buf), 6u);
        EXPECT_EQ(qel_epon_onucfg_wlan_admin_set(0, kPort, onu, buf), 6u);
        EXPECT_EQ(cli_qel_epon_onucfg_wifi_para_set(0, kPort, onu, buf), 6u);
        EXPECT_EQ(cli_qel_epon_onucfg_wifi_ssid_para_set(0, kPort, onu, buf), 6u);
        EXPECT_EQ(cli_qel_epon_onucfg_wifi_ssid_max_num_set(0, kPort, onu, buf), 6u);
        EXPECT_EQ(cli_qel_epon_onucfg_wifi_wan_conn_set(0, kPort, onu, buf), 6u);
        EXPECT_EQ(cli_qel_epon_onucfg_wifi_wan_conn_del_by_name(0, kPort, onu, buf), 6u);
        EXPECT_EQ(qel_epon_onucfg_wifi_wan_index_get(0, kPort, onu, buf), 6u);
        EXPECT_EQ(qel_epon_onucfg_wifi_wan_is_exist(0, kPort, onu, buf), 6u);
        // The two that carry no buffer to identifiers that want one.
        EXPECT_EQ(cli_qel_epon_onucfg_wifi_cfg_restore(0, kPort, onu), 4u);
        EXPECT_EQ(cli_qel_epon_onucfg_wifi_all_wan_clear(0, kPort, onu), 4u);
    }
    EXPECT_EQ(qel_epon_onucfg_eth_port_num_get(kPort, kOnline[0], 0, buf), 6u);
    EXPECT_EQ(qel_epon_onucfg_eth_port_state_info_get(kPort, kOnline[0], 0, buf), 6u);
}

// ---- Capability checks of the port facade ----

TEST(OnuPortFacade, PortsBeyondTheConfiguredCapabilityAreRefused) {
    up();
    // Service profile 7: one Ethernet, two POTS ports, no CATV. A POTS store for POTS port 1
    // fails on the Ethernet count first.
    EXPECT_EQ(qel_epon_onucfg_voip_pots_admin_set(0, kPort, kSmall, 1, 1), 29u);
    EXPECT_EQ(qel_epon_onucfg_voip_pots_admin_set(0, kPort, kSmall, 0, 1), 0u);
    // Read after the POTS set, so what that changed is not taken for an effect of the refused CATV
    // set.
    auto before = record(kSmall);
    EXPECT_EQ(gax_gpon_onucfg_catv_op_state_config(0, kPort, kSmall, 0, 0), 31u);
    EXPECT_EQ(record(kSmall)->catv.pending_items, before->catv.pending_items);
    EXPECT_EQ(record(kSmall)->catv.admin_off, before->catv.admin_off);
    EXPECT_EQ(qel_epon_onucfg_port_speed_duplex_config(0, kPort, kSmall, 1, 2), 29u);
    onu_eth_stat_alarm block{};
    EXPECT_EQ(gax_gpon_onucfg_alarm_eth_stat_get(0, kPort, kSmall, 1, &block), 29u);
    EXPECT_EQ(gax_gpon_onucfg_alarm_eth_stat_get(0, kPort, kUnknown, 0, &block), 19u);

    // The operational state clears the port's alarms first, also when it stays.
    size_t clears = count(g_alarm_clears);
    // The first call stores a new state and the second finds it already configured and answers 8;
    // the clear runs both times, hence plus two below.
    EXPECT_EQ(gax_gpon_onucfg_eth_op_state_config(0, kPort, kSmall, 0, 0), 0u);
    EXPECT_EQ(gax_gpon_onucfg_eth_op_state_config(0, kPort, kSmall, 0, 0), 8u);
    ASSERT_EQ(count(g_alarm_clears), clears + 2);
    std::lock_guard<std::mutex> g(g_mu);
    EXPECT_EQ(g_alarm_clears.back().onu, kSmall);
    EXPECT_EQ(g_alarm_clears.back().port, kPort);
}

// ---- Live operations against boardsim's ONUs ----

TEST(OnuCfgFacade, LiveReadsAnswerFromTheOnu) {
    up();
    // ONU 5 is index 0 of kOnline, so frames_to_onu(0) further down counts the same ONU.
    const uint32_t onu = kOnline[0];
    onu_ddm_info ddm{}, kept{};
    ASSERT_EQ(qel_epon_onucfg_onu_config_ddm_get(0, kPort, onu, &ddm), 0u);
    // The readings are joined by or: one of them being non-zero is enough.
    EXPECT_NE(ddm.temperature | ddm.voltage | ddm.bias | ddm.tx_power | ddm.rx_power, 0);
    // The driver keeps the reading; the second form copies it.
    ASSERT_EQ(qel_epon_onucfg_onu_config_ddm_get2(0, kPort, onu, &kept), 0u);
    // The comparison covers the first 20 bytes of the structure and leaves anything behind them
    // open.
    EXPECT_EQ(memcmp(&kept, &ddm, 20), 0);

    uint32_t fast[7] = {};
    EXPECT_EQ(qel_epon_onucfg_onu_fastleave_abt_get(0, kPort, onu, fast), 0u);
    // Aligned to 8 because the buffer is also passed as a voip_rtp_tid_cfg below, which a plain
    // byte array need not suit.
    alignas(8) uint8_t buf[4096] = {};
    EXPECT_EQ(qel_epon_onucfg_dba_threshold_config_get_remote(0, kPort, onu, buf), 0u);
    uint32_t tbl[1 + 3 * 32] = {};
    EXPECT_EQ(qel_epon_onucfg_optical_alarm_get_remote(0, kPort, onu, tbl), 0u);
    EXPECT_EQ(gax_gpon_onucfg_alarm_pon_stat_get_remote(0, kPort, onu, tbl), 0u);
    EXPECT_EQ(gax_gpon_onucfg_alarm_eth_stat_get_remote(0, kPort, onu, 0, tbl), 0u);
    onu_ver_info ver{};
    EXPECT_EQ(qel_epon_onucfg_onu_ver_info_get(0, kPort, onu, &ver), 0u);

    // Port reads check the capability the ONU reported: two Ethernet ports, one CATV port.
    auto info = std::make_unique<onu_port_phy_info>();
    // Masking the lowest bit lets codes 0 and 1 through and fails any other. UNI 1 is the second
    // and last port the ONU reported, one GE and one FE.
    EXPECT_EQ(qel_epon_onucfg_eth_port_state_get(0, kPort, onu, 1, info.get()) & ~1u, 0u);
    // Refused by the reported two ports, although service profile 0 gives this ONU four.
    EXPECT_EQ(qel_epon_onucfg_eth_port_state_get(0, kPort, onu, 2, info.get()), 29u);
    uint32_t vlan[ONU_PORT_VLAN_WORDS];
    EXPECT_EQ(qel_epon_onucfg_eth_port_vlan_remote_get(0, kPort, onu, 0, vlan), 0u);
    uint8_t catv[2] = {}; // the off flag and the received-power class
    EXPECT_EQ(qel_epon_onucfg_catv_op_state_get(0, kPort, onu, 0, catv) & ~1u, 0u);
    std::vector<uint8_t> macs(ONU_MAC_TABLE_LEN);
    EXPECT_EQ(qel_epon_onucfg_learned_mac_get(0, kPort, onu, 0, macs.data()) & ~1u, 0u);

    // The ONU reported no POTS port: its voice reads are refused before anything is sent.
    EXPECT_EQ(qel_epon_onucfg_voip_pots_status_get(0, kPort, onu, 0, buf), 34u);
    // Service profile 0 has two POTS ports, so 34 comes from the reported capability and not from
    // the configured one.
    EXPECT_EQ(qel_epon_onucfg_voip_iad_info_get(0, kPort, onu, buf), 34u);
    EXPECT_EQ(qel_epon_onucfg_voip_h248_rtp_tid_config_get(
                  0, kPort, onu, reinterpret_cast<voip_rtp_tid_cfg *>(buf)),
              34u);

    // An ONU that is authorised but offline is not asked; one not authorised is unknown.
    size_t n = frames_to_onu(0);
    // 18 is authorised but offline, 19 not authorised; the port calls below use UNI 0, which is in
    // range, so the answer is about the ONU.
    EXPECT_EQ(qel_epon_onucfg_onu_config_ddm_get(0, kPort, kOffline[0], &ddm), 18u);
    EXPECT_EQ(qel_epon_onucfg_onu_config_ddm_get2(0, kPort, kOffline[0], &kept), 18u);
    EXPECT_EQ(qel_epon_onucfg_onu_config_ddm_get(0, kPort, kUnknown, &ddm), 19u);
    EXPECT_EQ(qel_epon_onucfg_tx_power_supply(0, kPort, kOffline[0], 30), 18u);
    EXPECT_EQ(qel_epon_onucfg_port_speed_duplex_restart(0, kPort, kOffline[0], 0), 18u);
    EXPECT_EQ(qel_epon_onucfg_eth_port_state_get(0, kPort, kOffline[0], 0, info.get()), 18u);
    EXPECT_EQ(qel_epon_onucfg_onu_ver_info_get(0, kPort, kOffline[0], &ver), 18u);
    // The online ONU's count must stand still: a request for an ONU without an LLID of its own
    // must not end up on LLID 3.
    EXPECT_EQ(frames_to_onu(0), n);
}

TEST(OnuCfgFacade, LiveSetsReachTheOnu) {
    up();
    const uint32_t onu = kOnline[0];
    size_t n = frames_to_onu(0);
    EXPECT_EQ(qel_epon_onucfg_tx_power_supply(0, kPort, onu, 65535), 0u);
    // The frame may reach the simulated ONU after the call has returned, so the count is polled
    // and not read once.
    EXPECT_TRUE(eventually([&] { return frames_to_onu(0) > n; }));
    // The broadcast to every ONU of the port passes the adapter with its ONU id of 255.
    n = frames_to_onu(0);
    EXPECT_EQ(qel_epon_onucfg_tx_power_supply_all(0, kPort, 65535), 0u);
    EXPECT_TRUE(eventually([&] { return frames_to_onu(0) > n; }));
    n = frames_to_onu(0);
    EXPECT_EQ(qel_epon_onucfg_port_speed_duplex_restart(0, kPort, onu, 0), 0u);
    EXPECT_TRUE(eventually([&] { return frames_to_onu(0) > n; }));
    onu_pm_data pm{};
    pm.current = 1;
    EXPECT_EQ(qel_epon_onucfg_pm_data_reset(0, kPort, onu, &pm), 0u);
    EXPECT_EQ(qel_epon_onucfg_pm_data_get(0, kPort, onu, &pm), 0u);
    onu_mc_ctrl_one one{};
    one.action = 1, one.count = 1, one.entry.user_id = 2, one.entry.vlan = 77;
    EXPECT_EQ(qel_epon_onucfg_mc_ctrl_set(kPort, onu, &one), 0u);
    auto list = std::make_unique<onu_mc_ctrl_list>();
    EXPECT_EQ(qel_epon_onucfg_mc_entry_get(kPort, onu, list.get()), 0u);
    // Shows that the entry set above is counted; the bound is open upwards, so entries the ONU had
    // before do not fail it.
    EXPECT_GE(list->count, 1);
}

// ---- Loops over a PON port ----

TEST(OnuCfgFacade, ProfileBindingLoopsCountAlreadyBoundAsSuccess) {
    up();
    const uint32_t authorised = 2 + 3 + 1; // online, offline, the small one
    // 99 can be no result with six ONUs, so the loop has to write both counters itself and not add
    // to what they hold.
    uint32_t ok = 99, failed = 99;
    ASSERT_EQ(gax_gpon_onucfg_alarm_set_all(0, kPort, kAlarmProf, &ok, &failed), 0u);
    EXPECT_EQ(ok, authorised);
    EXPECT_EQ(failed, 0u);
    // Every ONU already has it: 8 each, still successes.
    ASSERT_EQ(gax_gpon_onucfg_alarm_set_all(0, kPort, kAlarmProf, &ok, &failed), 0u);
    EXPECT_EQ(ok, authorised);
    uint16_t id = 0;
    // One offline ONU stands for the rest here: the binding is in the store whether or not the ONU
    // is reachable.
    EXPECT_EQ(gax_gpon_onucfg_alarm_get(0, kPort, kOffline[1], &id), 0u);
    EXPECT_EQ(id, kAlarmProf);
    // A profile that does not exist fails on every authorised ONU.
    ASSERT_EQ(gax_gpon_onucfg_optical_alarm_set_all(0, kPort, 999, &ok, &failed), 0u);
    // The loop still answers 0 when all ONUs fail; the failures show in the counter alone.
    EXPECT_EQ(ok, 0u);
    EXPECT_EQ(failed, authorised);

    // A missing counter: 4, and nothing is called.
    ok = failed = 7;
    EXPECT_EQ(gax_gpon_onucfg_alarm_clear_all(0, kPort, &ok, nullptr), 4u);
    // Each of the two counters is left out once, so both have to be checked for null.
    EXPECT_EQ(gax_gpon_onucfg_optical_alarm_clear_all(0, kPort, nullptr, &failed), 4u);
    EXPECT_EQ(ok, 7u);
    EXPECT_EQ(gax_gpon_onucfg_alarm_get(0, kPort, kOffline[1], &id), 0u) << "still bound";
    ASSERT_EQ(gax_gpon_onucfg_alarm_clear_all(0, kPort, &ok, &failed), 0u);
    EXPECT_EQ(ok, authorised);
    EXPECT_EQ(gax_gpon_onucfg_alarm_get(0, kPort, kOffline[1], &id), 10u);

    // The results of the SLA loops are not looked at; the counters and the read at the end tell
    // what they did.
    gax_gpon_onucfg_service_sla_set_all(0, kPort, kSla, &ok, &failed);
    EXPECT_EQ(ok, authorised);
    EXPECT_EQ(failed, 0u);
    gax_gpon_onucfg_service_sla_clear_all(0, kPort, &ok, &failed);
    EXPECT_EQ(ok, authorised);
    gax_gpon_onucfg_service_sla_set_all(0, kPort, kSla, nullptr, &failed); // does nothing
    // The clear before left no binding, so 10 here shows that the call without a counter bound
    // nothing.
    EXPECT_EQ(gax_gpon_onucfg_service_sla_get(0, kPort, kOffline[0], &id), 10u);
}

// ---- Load selection ----

TEST(OnuCfgFacade, LoadSelectionsEditTheCallersJob) {
    up();
    auto job = std::make_unique<onu_load_job>();
    EXPECT_EQ(qel_epon_onu_load_select(job.get(), 0, kPort, kOffline[0]), 18u);
    EXPECT_EQ(qel_epon_onu_load_select(job.get(), 0, kPort, kUnknown), 19u);
    // Selecting twice is no error, unlike taking the selection back twice, which gives 44.
    EXPECT_EQ(qel_epon_onu_load_select(job.get(), 0, kPort, kOnline[0]), 0u);
    EXPECT_EQ(qel_epon_onu_load_select(job.get(), 0, kPort, kOnline[0]), 0u);
    // Port id 1's map, ONU 5: byte 8, bit 5 from the most significant one.
    EXPECT_EQ(job->selection[8], 0x80 >> kOnline[0]);
    // States are one element per ONU with 64 to a port id: port id 1 and ONU 5 is 64 + 5 = 69. The
    // selection has one bit per ONU, so port id 1 starts at byte 8.
    EXPECT_EQ(job->state[64 + kOnline[0]], 1);
    EXPECT_EQ(qel_epon_onu_load_no_select(job.get(), 0, kPort, kOnline[0]), 0u);
    EXPECT_EQ(qel_epon_onu_load_no_select(job.get(), 0, kPort, kOnline[0]), 44u);
    EXPECT_EQ(job->state[64 + kOnline[0]], 1) << "the state stays";

    // An ONU that loads stays selected.
    ASSERT_EQ(qel_epon_onu_load_select(job.get(), 0, kPort, kOnline[1]), 0u);
    // The test plays the loader here and writes the state into the job itself; 2 makes the
    // deselection answer 41.
    job->state[64 + kOnline[1]] = 2;
    EXPECT_EQ(qel_epon_onu_load_no_select(job.get(), 0, kPort, kOnline[1]), 41u);

    // A running job is left alone.
    job->in_progress = 1;
    // Copied after in_progress is set, so the comparison covers everything but the test's own
    // change.
    onu_load_job copy = *job;
    EXPECT_EQ(qel_epon_onu_load_select(job.get(), 0, kPort, kOnline[0]), 39u);
    // This ONU is in state 2, which gave 41 above; 39 now shows that the running job is checked
    // first.
    EXPECT_EQ(qel_epon_onu_load_no_select(job.get(), 0, kPort, kOnline[1]), 39u);
    EXPECT_EQ(qel_epon_onu_load_select_all(job.get()), 39u);
    EXPECT_EQ(qel_epon_onu_load_no_select_all(job.get()), 39u);
    EXPECT_EQ(memcmp(&copy, job.get(), sizeof copy), 0);
    job->in_progress = 0;

    // All: exactly the online ONUs.
    *job = onu_load_job{};
    // The job was just emptied, so the bits come from this call; offline ONUs 6, 10, 11 and 12
    // must not appear.
    EXPECT_EQ(qel_epon_onu_load_select_all(job.get()), 0u);
    // 64 bytes are 8 port ids of 64 ONUs with one bit each.
    uint8_t want[64] = {};
    want[8] = uint8_t((0x80 >> kOnline[0]));
    // ONU 9 falls into the second byte of its port's map: byte 8 + 1, bit 9 - 8 = 1 from the top,
    // which is 0x40. ONU 5 above gives 0x04.
    want[9] = uint8_t(0x80 >> (kOnline[1] - 8));
    EXPECT_EQ(memcmp(job->selection, want, sizeof want), 0);
    EXPECT_EQ(qel_epon_onu_load_no_select_all(job.get()), 0u);
    const uint8_t none[64] = {};
    EXPECT_EQ(memcmp(job->selection, none, sizeof none), 0);
    EXPECT_EQ(job->state[64 + kOnline[0]], 1) << "states keep their values";

    EXPECT_EQ(qel_epon_onu_load_select(nullptr, 0, kPort, kOnline[0]), 4u);
    // 64 is the first id past the 0 to 63 that a port's map has room for.
    EXPECT_EQ(qel_epon_onu_load_select(job.get(), 0, kPort, 64), 4u);
}

// ---- OLT-level operations ----

TEST(OnuCfgFacade, VlanPoolsAndBandwidthView) {
    up();
    vlan_pool_entry e{};
    e.pool = 5;
    e.start_vid = 99;
    e.end_vid = 199;
    ASSERT_EQ(qel_epon_poncfg_vlanpool_add(&e), 0u);
    EXPECT_EQ(qel_epon_poncfg_vlanpool_add(&e), 115u);
    e.end_vid = 299;
    ASSERT_EQ(qel_epon_poncfg_vlanpool_modefy(&e), 0u);
    EXPECT_EQ(qel_epon_poncfg_vlanpool_bind(5), 0u);
    vlan_pool_entry got{};
    // The pool id is the key: it is filled in before the read, which then supplies the range and
    // the bind count.
    got.pool = 5;
    ASSERT_EQ(qel_epon_poncfg_vlanpool_get(&got), 0u);
    EXPECT_EQ(got.end_vid, 299);
    EXPECT_EQ(got.bind_count, 1u);
    // Deleting needs a bind count of 0, so the order is unbind, then delete.
    EXPECT_EQ(qel_epon_poncfg_vlanpool_del(5), 117u) << "still bound";
    EXPECT_EQ(qel_epon_poncfg_vlanpool_no_bind(5), 0u);
    EXPECT_EQ(qel_epon_poncfg_vlanpool_del(5), 0u);
    EXPECT_EQ(qel_epon_poncfg_vlanpool_get(&got), 116u);

    llid_bw_info bw{};
    // The ONU id goes in through the same structure the answer comes back in, so it has to be set
    // before the call.
    bw.onu_id = uint8_t(kOnline[0]);
    EXPECT_EQ(qel_epon_onucfg_ont_dba_config_get(0, kPort, &bw), 0u);
    bw.onu_id = kUnknown;
    EXPECT_EQ(qel_epon_onucfg_ont_dba_config_get(0, kPort, &bw), 19u);
    bw.onu_id = 64;
    EXPECT_EQ(qel_epon_onucfg_ont_dba_config_get(0, kPort, &bw), 4u);
    EXPECT_EQ(qel_epon_onucfg_ont_dba_config_get(0, 8, &bw), 4u);
}

// ---- Reboots, last: the ONUs restart ----

// The rebooted ONUs do not answer for a while: the test runs in a process of its own.
LINK_TEST(OnuCfgFacade, RebootRaisesTheResetEventOnlyOnSuccess) {
    up();
    // Drops events of earlier tests, so the counts below are this test's own.
    g_resets.clear();
    EXPECT_EQ(qel_epon_onucfg_reboot(0, kPort, kOffline[0]), 18u);
    EXPECT_EQ(qel_epon_onucfg_reboot(0, kPort, kUnknown), 19u);
    // Both refusals must leave the list empty: the event is for reboots that went through.
    EXPECT_EQ(count(g_resets), 0u);

    uint32_t ok = 0, failed = 0;
    qel_epon_onucfg_reboot_all(0, kPort, &ok, &failed);
    // The loop meets six authorised ONUs: the two online ones restart, the other four fail with no
    // event.
    EXPECT_EQ(ok, 2u);
    EXPECT_EQ(failed, 4u) << "three offline ONUs and the small one";
    ASSERT_EQ(count(g_resets), 2u);
    std::lock_guard<std::mutex> g(g_mu);
    EXPECT_EQ(g_resets[0].port, kPort);
    // The events come in ascending ONU id, 5 before 9.
    EXPECT_EQ(g_resets[0].onu, kOnline[0]);
    EXPECT_EQ(g_resets[1].onu, kOnline[1]);
}

} // namespace
