// The running-configuration lines of one ONU from records made for the case: what is written
// and in which order, what is left out, and that texts never run past their fields.
#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

#include "onu/onuWriter.h"

namespace {

__attribute__((format(printf, 2, 3))) int collect(void *val, const char *fmt, ...) {
    // The buffer has to take the longest single write; the digit map line alone carries 1000
    // characters, and a text cut here would fail the comparison.
    char buf[2048];
    va_list ap;
    va_start(ap, fmt);
    int n = vsnprintf(buf, sizeof buf, fmt, ap);
    va_end(ap);
    *static_cast<std::string *>(val) += buf;
    return n;
}

// A default image: what a freshly authorised ONU holds.
onu_cfg_record fresh() {
    onu_cfg_record c{};
    c.mac_aging = 300;
    c.mc_mode = 127;
    // VLAN 1 with priority 0: the priority sits in the same value from bit 13 up.
    for (auto &e : c.eth) e.native_vlan = 1;
    return c;
}

// Runs the writer with a made-up classification table. The callback reads bind_rc through this, so
// a test can change it between two writes; bind_calls adds up over the writes of one Writer until
// the test sets it back.
struct Writer {
    uint32_t bind_rc = 0;
    int bind_calls = 0;
    // The second number of the capability is the Ethernet ports, the fourth the POTS ports and the
    // sixth the CATV port, as the calls with other values show; by default there are four, two and
    // none.
    std::string write(const onu_cfg_record &c, onu_port_cap cap = {1, 4, 0, 2, 0, 0, 0}) {
        std::string text;
        cli_context cli{};
        cli.out_func = collect;
        cli.out_val = &text;
        // Mask 0x5 has bits 0 and 2 set, matching the two rules filled in below at index 0 and 2;
        // the lines name them rule 1 and rule 3.
        onuwriter::ClassifRead classif{[this](uint32_t, uint16_t *id, uint8_t *mask) {
                                           bind_calls++;
                                           *id = 9001;
                                           *mask = 0x5;
                                           return bind_rc;
                                       },
                                       [](uint16_t, classif_entry *e) {
                                           // Read against the expected line: queue 3, then 255 for
                                           // no priority mark, then precedence 7.
                                           e->rule[0] = {1, 3, 255, 7, 1, {}};
                                           e->rule[2] = {1, 2, 5, 9, 1, {}};
                                           return 0u;
                                       }};
        // ONU id 4 counts from 0, so the lines say ONU 5.
        onuwriter::write_onu(&cli, 4, cap, c, classif);
        return text;
    }
};

TEST(OnuWriter, DefaultImageWritesNothing) {
    Writer w;
    EXPECT_EQ(w.write(fresh()), "");
}

TEST(OnuWriter, OnuWideLinesInOrderWithTheirDefaultsLeftOut) {
    onu_cfg_record c = fresh();
    c.mac_aging = 0; // written: 0 is not the default
    c.port_isolate = 1;
    c.mc_mode = 0;
    // Ageing, isolation and multicast mode have no bit here and are still written, because their
    // values differ from the default.
    c.own_items = ONU_ITEM_IP | ONU_ITEM_SNMP | ONU_ITEM_DBA | ONU_ITEM_DBA_THRESHOLD |
                  ONU_ITEM_RING_CHECK | ONU_ITEM_MAC_LIMIT | ONU_ITEM_PM_PERIOD;
    c.pm_period = 600;
    c.ip_cfg = {0x0A000102, 0xFFFFFF00, 0x0A000101, 100, 0, 5};
    c.snmp_cfg.trap_host = 0xC0A80001;
    c.snmp_cfg.snmp_port = 0; // no port: neither the trap port nor the name follow
    c.snmp_cfg.trap_port = 1162;
    strcpy(c.snmp_cfg.security_name, "body");
    strcpy(c.snmp_cfg.read_community, "pub");
    strcpy(c.snmp_cfg.write_community, "priv");
    // With type 2 the expected line names the 1000 and the 2000 and leaves out the 0 before them.
    c.dba = {2, {}, 0, 1000, 2000};
    // Queue sets 1 and 3 in use, 2 empty: both sets are written.
    c.dba_threshold[0] = {0x3, {10, 20}};
    // Mask 0x80 is bit 7, so the value comes from index 7 and prints as q8; the set at index 2
    // prints as 3.
    c.dba_threshold[2] = {0x80, {0, 0, 0, 0, 0, 0, 0, 70}};
    c.ring_check = 1;
    c.ring_auto_shutdown = 2;
    c.mac_limit = 77;
    Writer w;
    // The comparison is exact to the byte: the first three lines are indented by one blank and the
    // rest by four, and the ring lines end in a carriage return and newline.
    EXPECT_EQ(w.write(c), " ont ipconfig 5 ip-address 10.0.1.2 mask 255.255.255.0 gateway 10.0.1.1 "
                          "manage-vlan 100 priority 5\n"
                          " ont port-isolate 5 enable\n"
                          " ont mac-aging 5 aging-time 0\n"
                          "    ont snmp-config 5 v2c pub priv 192.168.0.1 \n"
                          "    ont multicast-mode 5 igmp-snooping\n"
                          "    ont sla 5 upstream assure 1000 max 2000  \n"
                          "    ont dba-threshold 5 1 q1 10 q2 20 \n"
                          "    ont dba-threshold 5 3 q8 70 \n"
                          "    ont ring check 5 enable\r\n"
                          "    ont ring check 5 auto-shutdown no-recovery\r\n"
                          "    ont ring check 5 auto-deactivate disable\r\n"
                          "    ont statistics 5 pon enable period 600\n"
                          "    ont mac-limit 5 77\n");
}

TEST(OnuWriter, SnmpOptionalWordsFollowEachOther) {
    onu_cfg_record c = fresh();
    c.own_items = ONU_ITEM_SNMP;
    c.snmp_cfg.snmp_port = 161;
    c.snmp_cfg.trap_port = 162;
    // Full-width texts without a terminator inside their fields stop at the field's end.
    memset(c.snmp_cfg.security_name, 'n', sizeof c.snmp_cfg.security_name);
    memset(c.snmp_cfg.read_community, 'r', sizeof c.snmp_cfg.read_community);
    memset(c.snmp_cfg.write_community, 'w', sizeof c.snmp_cfg.write_community);
    Writer w;
    EXPECT_EQ(w.write(c), "    ont snmp-config 5 v2c " + std::string(32, 'r') + " " +
                              std::string(32, 'w') + " 0.0.0.0 161 162 " + std::string(32, 'n') +
                              " \n");
    // The name still fills its field, but without a trap port before it the line leaves it out.
    c.snmp_cfg.trap_port = 0;
    EXPECT_EQ(w.write(c), "    ont snmp-config 5 v2c " + std::string(32, 'r') + " " +
                              std::string(32, 'w') + " 0.0.0.0 161 \n");
}

TEST(OnuWriter, VoipOnlyWithPotsPortsAndTextsBoundedByTheirFields) {
    onu_cfg_record c = fresh();
    c.own_items = ONU_ITEM_VOIP_FAX_MODEM | ONU_ITEM_VOIP_GLOBAL | ONU_ITEM_DIGIT_MAP;
    c.voip_fax_modem = {1, 0};
    // Mode 2 selects the PPPoE form, authentication 1 writes chap, and tagging 2 below writes
    // stacking with both VLANs and the priority.
    c.voip_global.ip_mode = 2;
    c.voip_global.pppoe_auth = 1;
    memset(c.voip_global.pppoe_user, 'u', sizeof c.voip_global.pppoe_user);
    strcpy(c.voip_global.pppoe_password, "pw");
    c.voip_global.voice_tagging = 2;
    c.voip_global.voice_cvlan = 10;
    c.voip_global.voice_svlan = 20;
    c.voip_global.voice_priority = 3;
    // A map of the whole field without a terminator stops at the 1000 characters kept.
    memset(c.voip_digit_map, 'x', sizeof c.voip_digit_map);
    c.pots[1].own_items = POTS_ITEM_ADMIN | POTS_ITEM_SIP_USER;
    c.pots[1].admin = 1;
    memset(c.pots[1].sip_user.account, 'a', sizeof c.pots[1].sip_user.account);
    strcpy(c.pots[1].sip_user.name, "name");
    strcpy(c.pots[1].sip_user.password, "secret");
    Writer w;
    EXPECT_EQ(w.write(c), "    ont voip fax-modem 5 t38 negotiation\r\n"
                          "    ont voip global-config pppoe-mode 5 chap " +
                              std::string(32, 'u') +
                              " pw stacking 10 20 3\n"
                              "    ont voip sip-digitmap 5 " +
                              std::string(1000, 'x') +
                              "\n"
                              "    ont voip pots-admin 5 pots 2 enable\n"
                              "    ont voip sip-user-config 5 pots 2 " +
                              std::string(16, 'a') + " name secret\n");
    // Without POTS ports no VoIP line, even with the items set.
    EXPECT_EQ(w.write(c, {1, 4, 0, 0, 0, 0, 0}), "");
}

TEST(OnuWriter, UniLinesAndTheNativeVlanOnlyForTaggedPorts) {
    onu_cfg_record c = fresh();
    auto &a = c.eth[0];
    // Upstream policing has its bit but zero settings, which is written as unconcern.
    a.own_items = PORT_ITEM_VLAN | PORT_ITEM_UP_POLICING | PORT_ITEM_MC_TAG | PORT_ITEM_MAX_MAC |
                  PORT_ITEM_MVLAN | PORT_ITEM_PM_PERIOD;
    a.vlan.mode = 1;
    // Index 0 stays empty and is skipped. The 8 after VLAN 100 is not written, while the 3 after
    // VLAN 200 is.
    a.vlan.entry[1] = {100, 8, 200, 3};
    a.native_vlan = 1; // VLAN 1 priority 0: no native line
    a.speed_duplex = 4;
    a.mc_vlan.mode = 2;
    a.mc_vlan.translation[2] = {10, 20};
    a.max_mac = 255;
    a.mvlan[3] = 55;
    a.pm_period = 900;
    auto &b = c.eth[1];
    b.own_items = PORT_ITEM_VLAN | PORT_ITEM_DN_POLICING;
    b.vlan.mode = 0;
    // The shift binds before the or: 2 << 13 is 16384, so this is VLAN 7 with priority 2.
    b.native_vlan = 7 | 2 << 13; // a transparent port never writes its native VLAN
    b.dn_policing = {1, 64, 128};
    // Storm control and speed have no bit in own_items and are written all the same; type 7 prints
    // as all, 0x13 as 1000 half.
    b.storm_ctrl = {1, 7, 900};
    b.speed_duplex = 0x13;
    auto &d = c.eth[3];
    d.own_items = PORT_ITEM_VLAN;
    d.vlan.mode = 2;
    // Pools count from 0 here and from 1 in the line, so 2 prints as vlan-pool 3.
    d.vlan.pool_id = 2;
    c.catv.admin_off = 1;
    Writer w;
    const std::string want = "    ont port vlan 5 eth 1 translation 100 user-vlan 200 3 \n"
                             "    ont port attribute 5 eth 1 up-policing unconcern\n"
                             "    ont port attribute 5 eth 1 speed 100 duplex full\n"
                             "    ont port attribute 5 eth 1 multicast-tagstrip translation 10 20\n"
                             "    ont port multicast-vlan 5 eth 1 55\n"
                             "    ont port attribute 5 eth 1 max-mac-count no-learning\n"
                             "    ont statistics 5 eth 1 enable period 900\n"
                             "    ont port vlan 5 eth 2 transparent\n"
                             "    ont port attribute 5 eth 2 ds-policing cir 64 pir 128\n"
                             "    ont port attribute 5 eth 2 storm-ctrl admin enable type all rate "
                             "900\n"
                             "    ont port attribute 5 eth 2 speed 1000 duplex half\n"
                             "    ont port vlan 5 eth 4 vlan-pool 3\n";
    EXPECT_EQ(w.write(c), want);
    // The CATV port only when the ONU has one.
    EXPECT_EQ(w.write(c, {1, 4, 0, 2, 0, 1, 0}),
              want + "    ont port attribute 5 catv 1 operational-state off\n");
    // This reference points into c, so the next write sees the change: 5 << 13 is 40960, giving
    // VLAN 10 with priority 5, and the line follows the port's VLAN line directly.
    a.native_vlan = 10 | 5 << 13;
    EXPECT_NE(w.write(c).find("    ont port vlan 5 eth 1 translation 100 user-vlan 200 3 \n"
                              "    ont port native-vlan 5 eth 1 vlan 10 priority 5\n"),
              std::string::npos);
}

TEST(OnuWriter, ClassificationBindingsAndAMissingPortEndsTheUniLoop) {
    onu_cfg_record c = fresh();
    for (auto &e : c.eth) e.own_items = PORT_ITEM_CLASSIF | PORT_ITEM_MAX_MAC;
    Writer w;
    std::string all = w.write(c);
    EXPECT_NE(all.find("    ont port classification 5 eth 1 acl 9001 rule 1 precedence 7 "
                       "queue-mapped 3 priority-mark no-priority-mark\n"
                       "    ont port classification 5 eth 1 acl 9001 rule 3 precedence 9 "
                       "queue-mapped 2 priority-mark 5\n"),
              std::string::npos)
        << all;
    // The table says the port does not exist: nothing more from this UNI on.
    w.bind_rc = 29;
    w.bind_calls = 0;
    // The address limit is written before the bindings are looked up, so UNI 1 still gets that
    // line before code 29 ends the loop. An unset limit of 0 prints as unlimited.
    EXPECT_EQ(w.write(c), "    ont port attribute 5 eth 1 max-mac-count unlimited\n");
    EXPECT_EQ(w.bind_calls, 1);
    // Any other failure skips only the classification of that port.
    w.bind_rc = 102;
    std::string skipped = w.write(c);
    EXPECT_EQ(skipped.find("classification"), std::string::npos);
    EXPECT_NE(skipped.find("    ont port attribute 5 eth 4 max-mac-count unlimited\n"),
              std::string::npos);
}

} // namespace
