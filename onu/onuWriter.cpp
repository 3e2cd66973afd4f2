// The running-configuration lines of one ONU, inside its PON interface block: every line is a
// command of the PON interface node that gives the stored value back when the saved
// configuration is read at start-up.
#include "onu/onuWriter.h"

#include <cstdint>
#include <cstring>

#include "oam/olt_oam.h"
#include "onu/classif.h"
#include "onu/onuText.h"
#include "onu/onucfg.h"

namespace onuwriter {

using onutext::enable_word;
using onutext::Ip;

namespace {

// A stored aging time equal to this writes no line, so the value must match the one a record holds
// before any command changes it. If the two drift apart, a changed setting is lost from the saved
// configuration or a needless line appears in it.
constexpr uint16_t kDefaultMacAging = 300;
// A record holding 127 writes no multicast-mode line at all. The word "transparent" is written
// only for values other than 0, 1 and 127.
constexpr uint8_t kMcTransparent = 127;
constexpr uint8_t kNoPriority = 8; // a priority of 8 or more is none
// The return code of ClassifRead::bind that ends the walk over the Ethernet ports. Other non-zero
// codes only leave out the classification lines of the port at hand.
constexpr uint32_t kNoSuchPort = 29;

// Indexed by the position of an entry in stat_alarm, so the order is part of the record's meaning:
// 16 alarms, then the 16 warnings in the same order. Entry 2 is rx-crcerrors-alarm and entry 18
// its warning. ALARM_PROFILE_ENTRIES must not exceed the 32 names here or in the Ethernet table.
const char *const kOnuAlarmName[32] = {
    "rx-dropevents-alarm",   "tx-dropevents-alarm",   "rx-crcerrors-alarm",
    "tx-crcerrors-alarm",    "rx-undersizes-alarm",   "tx-undersizes-alarm",
    "rx-oversizes-alarm",    "tx-oversizes-alarm",    "rx-fragments-alarm",
    "tx-fragments-alarm",    "rx-jabbers-alarm",      "tx-jabbers-alarm",
    "rx-discards-alarm",     "tx-discards-alarm",     "rx-errors-alarm",
    "tx-errors-alarm",       "rx-dropevents-warning", "tx-dropevents-warning",
    "rx-crcerrors-warning",  "tx-crcerrors-warning",  "rx-undersizes-warning",
    "tx-undersizes-warning", "rx-oversizes-warning",  "tx-oversizes-warning",
    "rx-fragments-warning",  "tx-fragments-warning",  "rx-jabbers-warning",
    "tx-jabbers-warning",    "rx-discards-warning",   "tx-discards-warning",
    "rx-errors-warning",     "tx-errors-warning"};
// The Ethernet port's names: tx and rx exchanged in each pair.
const char *const kEthAlarmName[32] = {
    "tx-dropevents-alarm",   "rx-dropevents-alarm",   "tx-crcerrors-alarm",
    "rx-crcerrors-alarm",    "tx-undersizes-alarm",   "rx-undersizes-alarm",
    "tx-oversizes-alarm",    "rx-oversizes-alarm",    "tx-fragments-alarm",
    "rx-fragments-alarm",    "tx-jabbers-alarm",      "rx-jabbers-alarm",
    "tx-discards-alarm",     "rx-discards-alarm",     "tx-errors-alarm",
    "rx-errors-alarm",       "tx-dropevents-warning", "rx-dropevents-warning",
    "tx-crcerrors-warning",  "rx-crcerrors-warning",  "tx-undersizes-warning",
    "rx-undersizes-warning", "tx-oversizes-warning",  "rx-oversizes-warning",
    "tx-fragments-warning",  "rx-fragments-warning",  "tx-jabbers-warning",
    "rx-jabbers-warning",    "tx-discards-warning",   "rx-discards-warning",
    "tx-errors-warning",     "rx-errors-warning"};
// Indexed by the position in optical_alarm: ten alarms, then the ten warnings in the same order,
// so entry i + 10 is the warning that goes with alarm i. OPTICAL_THRESHOLD_NUM must not exceed 20.
const char *const kOpticalName[20] = {
    "rx-power-high-alarm",      "rx-power-low-alarm",     "tx-power-high-alarm",
    "tx-power-low-alarm",       "bias-high-alarm",        "bias-low-alarm",
    "voltage-high-alarm",       "voltage-low-alarm",      "temperature-high-alarm",
    "temperature-low-alarm",    "rx-power-high-warning",  "rx-power-low-warning",
    "tx-power-high-warning",    "tx-power-low-warning",   "bias-high-warning",
    "bias-low-warning",         "voltage-high-warning",   "voltage-low-warning",
    "temperature-high-warning", "temperature-low-warning"};
// The index is a set of bits: 1 for broadcast, 2 for multicast, 4 for unicast. Type 5 is therefore
// broadcast with unicast, "bcuc", and 7 is all three.
const char *const kStormName[8] = {"none",    "broadcast", "multicast", "bcmc",
                                   "unicast", "bcuc",      "mcuc",      "all"};
const char *const kSpeedName[4] = {"", "10", "100", "1000"};

// Any value other than 0 and 1 comes out as "stacking"; there is no word for an out-of-range
// value.
const char *tag_word(uint8_t v) {
    return v == 0 ? "transparent" : v == 1 ? "tag" : "stacking";
}

// The format and its arguments go together: each IP4 in a format string needs one IP4_ at the same
// place in the argument list. IP4_ names its argument four times, so give it a plain variable and
// not an expression with side effects.
#define IP4     "%d.%d.%d.%d"
#define IP4_(x) (x).a, (x).b, (x).c, (x).d

// A text field of the record, never read past its end.
template <size_t N> int bound(const char (&)[N]) {
    // The size comes from the array type, so a pointer does not compile here. The result is an int
    // because the precision of "%.*s" must be one; with it, a field filled to its last byte prints
    // in full without needing a terminator.
    return int(N);
}

// Most settings are written only when their bit in own_items is set, meaning the value belongs to
// this ONU itself. Port isolation, MAC aging and multicast mode have no such test and are compared
// with their default instead. For the two alarm groups profile_items is looked at as well, and the
// ONU's own values win over the profile.
void onu_wide(cli_context *cli, int n, const onu_cfg_record &c) {
    const uint32_t own = c.own_items;
    if (own & ONU_ITEM_IP) {
        Ip ip(c.ip_cfg.ip), mask(c.ip_cfg.mask), gw(c.ip_cfg.gateway);
        cli_out(cli,
                " ont ipconfig %d ip-address " IP4 " mask " IP4 " gateway " IP4
                " manage-vlan %d priority %d\n",
                n, IP4_(ip), IP4_(mask), IP4_(gw), c.ip_cfg.vlan, c.ip_cfg.priority);
    }
    if (c.port_isolate) cli_out(cli, " ont port-isolate %d %s\n", n, "enable");
    if (c.mac_aging != kDefaultMacAging)
        cli_out(cli, " ont mac-aging %d aging-time %u\n", n, unsigned(c.mac_aging));
    // The command is put together by several cli_out calls, and only the last one ends the line.
    // Nothing else may be written to cli between them.
    if (own & ONU_ITEM_SNMP) {
        const onu_snmp_cfg &s = c.snmp_cfg;
        Ip host(s.trap_host);
        // The texts hold 32 characters and their terminator.
        cli_out(cli, "    ont snmp-config %d v2c %.32s %.32s " IP4, n, s.read_community,
                s.write_community, IP4_(host));
        // Each optional word only behind the one before it, as the grammar takes them.
        if (s.snmp_port) {
            // With snmp_port 161 and trap_port 0 the line stops after 161, even if a security name
            // is stored: a name in the trap port's place would be read as the wrong word.
            cli_out(cli, " %d", s.snmp_port);
            if (s.trap_port) {
                cli_out(cli, " %d", s.trap_port);
                if (s.security_name[0]) cli_out(cli, " %.32s", s.security_name);
            }
        }
        cli_out(cli, " \n");
    }
    if (c.mc_mode != kMcTransparent)
        cli_out(cli, "    ont multicast-mode %d %s\n", n,
                c.mc_mode == 0   ? "igmp-snooping"
                : c.mc_mode == 1 ? "ctc"
                                 : "transparent");
    if (own & ONU_ITEM_SLA)
        cli_out(cli, "    ont service-sla %d profile-id %d\n", n, c.sla_profile_id);
    // Own thresholds are written out one command per enabled entry; disabled entries leave no
    // trace. The profile reference is written only when the ONU has no thresholds of its own, so
    // the two forms never appear together.
    if (own & ONU_ITEM_STAT_ALARM) {
        for (int i = 0; i < ALARM_PROFILE_ENTRIES; i++) {
            const alarm_threshold_entry &e = c.stat_alarm.entry[i];
            if (e.enabled)
                cli_out(cli, "    ont alarm port %d pon %s enable %d %d\n", n, kOnuAlarmName[i],
                        int(e.threshold), int(e.restore));
        }
    } else if (c.profile_items & ONU_ITEM_STAT_ALARM) {
        cli_out(cli, "    ont alarm-config %d alarm-profile profile-id %d\n", n,
                c.alarm_profile_id);
    }
    if (own & ONU_ITEM_OPTICAL_ALARM) {
        // Thresholds are stored in hundredths and written with two decimals: a stored 350 becomes
        // 3.50. The command that reads the line back has to scale by the same 100.
        for (int i = 0; i < OPTICAL_THRESHOLD_NUM; i++) {
            const optical_threshold &e = c.optical_alarm.entry[i];
            if (e.enabled)
                cli_out(cli, "    ont alarm optical %d %s enable %0.2f %0.2f\n", n, kOpticalName[i],
                        e.threshold / 100.0, e.restore / 100.0);
        }
    } else if (c.profile_items & ONU_ITEM_OPTICAL_ALARM) {
        cli_out(cli, "    ont optical-alarm-profile %d profile-id %d\n", n,
                c.optical_alarm_profile_id);
    }
    if (own & ONU_ITEM_DBA) {
        // Each bandwidth has its keyword in front, so a zero one can be left out without shifting
        // the others. With fix 0, assure 2048 and max 10000 the line reads "upstream assure 2048
        // max 10000".
        cli_out(cli, "    ont sla %d upstream ", n);
        if (c.dba.fix) cli_out(cli, "fix %d ", int(c.dba.fix));
        if (c.dba.assure) cli_out(cli, "assure %d ", int(c.dba.assure));
        if (c.dba.max) cli_out(cli, "max %d ", int(c.dba.max));
        cli_out(cli, " \n");
    }
    if (own & ONU_ITEM_DN_BW) cli_out(cli, "    ont sla %d downstream max %d\n", n, int(c.dn_bw));
    if (own & ONU_ITEM_FEC) cli_out(cli, "    ont fec %d %s\n", n, enable_word(c.fec));
    if (own & ONU_ITEM_DBA_THRESHOLD) {
        // Every queue set in use: a set left empty between two others does not hide the later
        // ones (each set is its own command).
        for (int s = 0; s < ONU_CFG_DBA_QSET_NUM; s++) {
            // Bit k of queue_mask stands for queue k + 1, and only queues in the mask are written.
            // Set index 0 with mask 0x05 gives "1 q1 .. q3 ..", each queue followed by its own
            // threshold.
            const dba_queue_set &q = c.dba_threshold[s];
            if (q.queue_mask == 0) continue;
            cli_out(cli, "    ont dba-threshold %d %d ", n, s + 1);
            for (int k = 0; k < 8; k++)
                if (q.queue_mask & (1u << k)) cli_out(cli, "q%d %d ", k + 1, q.threshold[k]);
            cli_out(cli, "\n");
        }
    }
    if (own & ONU_ITEM_ENCRYPT) cli_out(cli, "    ont encrypt %d %s\n", n, enable_word(c.encrypt));
    if (own & ONU_ITEM_MC_FAST_LEAVE)
        cli_out(cli, "    ont multicast fast-leave %d %s\n", n, enable_word(c.mc_fast_leave));
    if (own & ONU_ITEM_RING_CHECK) {
        // Indexed by ring_auto_shutdown. A stored value of 3 or more would read past the three
        // words, so it is written as "disable".
        static const char *const shutdown[] = {"disable", "enable", "no-recovery"};
        // These lines end in CR LF, unlike their neighbours, as given (ARCHITECTURE.md).
        cli_out(cli, "    ont ring check %d %s\r\n", n, enable_word(c.ring_check));
        cli_out(cli, "    ont ring check %d auto-shutdown %s\r\n", n,
                shutdown[c.ring_auto_shutdown < 3 ? c.ring_auto_shutdown : 0]);
        cli_out(cli, "    ont ring check %d auto-deactivate %s\r\n", n,
                enable_word(c.ring_auto_deactivate));
    }
    // The PON side's statistics period, read back by the same command as a UNI's.
    if ((own & ONU_ITEM_PM_PERIOD) && c.pm_period)
        cli_out(cli, "    ont statistics %d pon enable period %d\n", n, int(c.pm_period));
}

// Called only for an ONU with at least one POTS port. It writes the voice settings shared by the
// whole ONU; those of the single ports follow later in write_onu, after the Ethernet ports.
void voip(cli_context *cli, int n, const onu_cfg_record &c) {
    const uint32_t own = c.own_items;
    // The fax-modem and RTP TID lines end in CR LF, as saved files have them (ARCHITECTURE.md).
    if (own & ONU_ITEM_VOIP_FAX_MODEM)
        cli_out(cli, "    ont voip fax-modem %d %s %s\r\n", n,
                c.voip_fax_modem.fax_mode == 0 ? "t30" : "t38",
                c.voip_fax_modem.modem == 0 ? "negotiation" : "auto-vbd");
    // The start number is put together from bytes 4 to 7 of digit_begin: 00 00 01 02 gives 258.
    // Bytes 0 to 3 are not written. An align of 0 means "alignment".
    if (own & ONU_ITEM_VOIP_RTP_TID) {
        const voip_rtp_tid_cfg &t = c.voip_rtp_tid;
        // The start number is the last four bytes, most significant first: what the ONU gets.
        uint32_t start = uint32_t(t.digit_begin[4]) << 24 | uint32_t(t.digit_begin[5]) << 16 |
                         uint32_t(t.digit_begin[6]) << 8 | t.digit_begin[7];
        cli_out(cli, "    ont voip h248-rtp-tid %d %d %.*s %d %s %d\r\n", n, t.count,
                bound(t.prefix), t.prefix, int(start), t.align == 0 ? "alignment" : "no-alignment",
                t.digit_len);
    }
    if (own & ONU_ITEM_VOIP_GLOBAL) {
        const voip_global_cfg &g = c.voip_global;
        Ip ip(g.ip), mask(g.mask), gw(g.gateway);
        // The mode decides both the keyword and which fields follow: addresses for static, account
        // data for PPPoE, neither for DHCP. The tagging word, the two VLANs and the priority close
        // the line in all three forms. An unknown mode writes no line.
        switch (g.ip_mode) {
        case 0:
            cli_out(cli,
                    "    ont voip global-config static-mode %d " IP4 " " IP4 " " IP4
                    " %s %d %d %d\n",
                    n, IP4_(ip), IP4_(mask), IP4_(gw), tag_word(g.voice_tagging), g.voice_cvlan,
                    g.voice_svlan, g.voice_priority);
            break;
        case 1:
            cli_out(cli, "    ont voip global-config dhcp-mode %d %s %d %d %d\n", n,
                    tag_word(g.voice_tagging), g.voice_cvlan, g.voice_svlan, g.voice_priority);
            break;
        case 2:
            cli_out(cli, "    ont voip global-config pppoe-mode %d %s %.32s %.32s %s %d %d %d\n", n,
                    g.pppoe_auth == 0   ? "auto"
                    : g.pppoe_auth == 1 ? "chap"
                                        : "pap",
                    g.pppoe_user, g.pppoe_password, tag_word(g.voice_tagging), g.voice_cvlan,
                    g.voice_svlan, g.voice_priority);
            break;
        default: break;
        }
    }
    // All fields are positional, so every one is written even when it is zero, the backup address
    // included. The mid field is limited by its own array size through bound().
    if (own & ONU_ITEM_VOIP_H248) {
        const voip_h248_cfg &h = c.voip_h248;
        Ip mgc(h.mgc_ip), backup(h.backup_mgc_ip);
        cli_out(cli, "    ont voip h248-config %d %d " IP4 " %d %s %.*s " IP4 " %d %s %d %d\n", n,
                h.mg_port, IP4_(mgc), h.mgc_port,
                h.reg_mode == 0   ? "ip-addr"
                : h.reg_mode == 1 ? "domain-name"
                                  : "device-name",
                bound(h.mid), h.mid, IP4_(backup), h.backup_mgc_port,
                h.heartbeat_mode == 0 ? "closed" : "china-ctc", h.heartbeat_cycle,
                h.heartbeat_count);
    }
    // Five address and port pairs in fixed order: proxy, backup proxy, registrar, backup
    // registrar, outbound. Unused ones are still written, since leaving one out would shift all
    // that follow. A heartbeat_switch of 0 is written as "enable".
    if (own & ONU_ITEM_VOIP_SIP) {
        const voip_sip_cfg &s = c.voip_sip;
        Ip a(s.proxy_ip), b(s.backup_proxy_ip), r(s.registrar_ip), rb(s.backup_registrar_ip),
            o(s.outbound_ip);
        cli_out(cli,
                "    ont voip sip-config %d %d " IP4 " %d " IP4 " %d " IP4 " %d " IP4 " %d " IP4
                " %d %d %s %d %d\n",
                n, s.mg_port, IP4_(a), s.proxy_port, IP4_(b), s.backup_proxy_port, IP4_(r),
                s.registrar_port, IP4_(rb), s.backup_registrar_port, IP4_(o), s.outbound_port,
                int(s.reg_interval), s.heartbeat_switch == 0 ? "enable" : "disable",
                s.heartbeat_cycle, s.heartbeat_count);
    }
    if (own & ONU_ITEM_DIGIT_MAP) {
        // The map is kept as its text, at most the 1000 characters the ONU takes.
        const int shown = int(strnlen(c.voip_digit_map, ONU_DIGIT_MAP_MAX));
        cli_out(cli, "    ont voip sip-digitmap %d %.*s\n", n, shown, c.voip_digit_map);
    }
}

// false when the classification table says the port does not exist: no later UNI is written.
bool eth_port(cli_context *cli, int n, int p, const onu_eth_port_cfg &e, const ClassifRead &classif,
              uint32_t uni) {
    // As with the ONU, these bits mark what was set on this port itself. Operational state, flow
    // control, storm control and speed are not tied to a bit and are written when they differ from
    // zero.
    const uint32_t own = e.own_items;
    if (own & PORT_ITEM_VLAN) {
        // Mode 0 is transparent and mode 2 a VLAN pool; every other value is treated as
        // translation. The native VLAN is written only in the translation case.
        if (e.vlan.mode == 0) {
            cli_out(cli, "    ont port vlan %d eth %d transparent\n", n, p);
        } else if (e.vlan.mode == 2) {
            // Pools are stored from 0 and numbered from 1 in the command, so pool_id 0 is written
            // as vlan-pool 1.
            cli_out(cli, "    ont port vlan %d eth %d vlan-pool %d\n", n, p, e.vlan.pool_id + 1);
        } else {
            for (const port_vlan_entry &v : e.vlan.entry) {
                // A user VLAN of 0 marks a free slot. It is skipped rather than ending the loop,
                // so entries behind a gap are still written.
                if (v.user_vlan == 0) continue;
                cli_out(cli, "    ont port vlan %d eth %d translation %d", n, p, v.svlan);
                // Both priorities are optional words. With svlan 200, priority 8, user VLAN 100
                // and priority 3 the line reads "translation 200 user-vlan 100 3": the 8 is
                // dropped and the 3 kept.
                if (v.svlan_priority < kNoPriority) cli_out(cli, " %d", v.svlan_priority);
                cli_out(cli, " user-vlan %d", v.user_vlan);
                if (v.user_priority < kNoPriority) cli_out(cli, " %d", v.user_priority);
                cli_out(cli, " \n");
            }
            // Laid out like an 802.1Q tag: the VLAN ID in the low 12 bits and the priority in the
            // top 3. 0x6064 gives VLAN 100 with priority 3. VLAN 1 with priority 0 is taken as the
            // default and writes no line.
            const int vid = e.native_vlan & 0xfff, pri = e.native_vlan >> 13 & 7;
            if (vid != 1 || pri != 0)
                cli_out(cli, "    ont port native-vlan %d eth %d vlan %d priority %d\n", n, p, vid,
                        pri);
        }
    }
    if (own & PORT_ITEM_UP_POLICING) {
        // A port that owns the item with policing off still gets a line, "unconcern", so that the
        // explicit choice is kept when the configuration is read back.
        if (e.up_policing.enable)
            cli_out(cli, "    ont port attribute %d eth %d up-policing cir %d cbs %d ebs %d\n", n,
                    p, int(e.up_policing.cir), int(e.up_policing.cbs), int(e.up_policing.ebs));
        else
            cli_out(cli, "    ont port attribute %d eth %d up-policing unconcern\n", n, p);
    }
    if (own & PORT_ITEM_DN_POLICING) {
        if (e.dn_policing.enable)
            cli_out(cli, "    ont port attribute %d eth %d ds-policing cir %d pir %d\n", n, p,
                    int(e.dn_policing.cir), int(e.dn_policing.pir));
        else
            cli_out(cli, "    ont port attribute %d eth %d ds-policing unconcern\n", n, p);
    }
    if (e.admin_off)
        cli_out(cli, "    ont port attribute %d eth %d operational-state %s\n", n, p, "off");
    if (e.flow_control)
        cli_out(cli, "    ont port attribute %d eth %d flow-control %s\n", n, p, "on");
    // The mask with 7 keeps the index inside the eight names whatever the record holds.
    if (e.storm_ctrl.admin)
        cli_out(cli, "    ont port attribute %d eth %d storm-ctrl admin %s type %s rate %d\n", n, p,
                "enable", kStormName[e.storm_ctrl.type & 7], int(e.storm_ctrl.rate));
    if (e.speed_duplex != 0) {
        // The low two bits choose the speed and bit 0x10 the duplex: 3 is 1000 full, 0x12 is 100
        // half. Value 4 has both low bits clear, so it is picked out before the table is used.
        const char *speed = e.speed_duplex == 4 ? "100" : kSpeedName[e.speed_duplex & 3];
        cli_out(cli, "    ont port attribute %d eth %d speed %s duplex %s\n", n, p, speed,
                e.speed_duplex & 0x10 ? "half" : "full");
    }
    if (own & PORT_ITEM_MC_MAX_GROUP)
        cli_out(cli, "    ont port attribute %d eth %d multicast-max-group-num %d\n", n, p,
                e.mc_max_group);
    // Modes 0 and 1 are one fixed word each. Mode 2 writes one command per translation whose user
    // VLAN is not 0, and any other mode writes nothing.
    if (own & PORT_ITEM_MC_TAG) {
        if (e.mc_vlan.mode == 1) {
            cli_out(cli, "    ont port attribute %d eth %d multicast-tagstrip untag\n", n, p);
        } else if (e.mc_vlan.mode == 0) {
            cli_out(cli, "    ont port attribute %d eth %d multicast-tagstrip tag\n", n, p);
        } else if (e.mc_vlan.mode == 2) {
            for (const auto &t : e.mc_vlan.translation)
                if (t.user_vlan)
                    cli_out(cli,
                            "    ont port attribute %d eth %d multicast-tagstrip translation %d "
                            "%d\n",
                            n, p, t.mc_vlan, t.user_vlan);
        }
    }
    if (own & PORT_ITEM_MVLAN)
        for (uint16_t v : e.mvlan)
            if (v) cli_out(cli, "    ont port multicast-vlan %d eth %d %d\n", n, p, v);
    if (own & PORT_ITEM_MAX_MAC) {
        // 0 and 255 are not counts but the words "unlimited" and "no-learning"; only 1 to 254 are
        // written as numbers.
        if (e.max_mac == 0)
            cli_out(cli, "    ont port attribute %d eth %d max-mac-count unlimited\n", n, p);
        else if (e.max_mac == 255)
            cli_out(cli, "    ont port attribute %d eth %d max-mac-count no-learning\n", n, p);
        else
            cli_out(cli, "    ont port attribute %d eth %d max-mac-count %d\n", n, p, e.max_mac);
    }
    if (own & PORT_ITEM_STAT_ALARM)
        for (int i = 0; i < ALARM_PROFILE_ENTRIES; i++) {
            const alarm_threshold_entry &a = e.stat_alarm.entry[i];
            if (a.enabled)
                cli_out(cli, "    ont alarm port %d eth %d %s enable %d %d\n", n, p,
                        kEthAlarmName[i], int(a.threshold), int(a.restore));
        }
    if (own & PORT_ITEM_CLASSIF) {
        uint16_t id = 0;
        uint8_t mask = 0;
        classif_entry entry{};
        // Asks which classification entry is bound to the port and which of its rules apply. The
        // table takes uni counted from 0, while the commands carry p, counted from 1. Only a port
        // with the classification bit gets this far, so a port without it never ends the walk.
        uint32_t rc = classif.bind(uni, &id, &mask);
        // What was already written for this port stays; its classification and statistics lines,
        // and all later Ethernet ports, are left out.
        if (rc == kNoSuchPort) return false;
        if (rc == 0 && classif.entry(id, &entry) == 0)
            for (int r = 0; r < CLASSIF_RULES; r++) {
                // Bit r of the mask selects rule r + 1, so a mask of 0x05 writes rules 1 and 3 of
                // the entry. The rule content comes from the shared entry, the choice of rules
                // from the port's binding.
                if (!(mask & (1u << r))) continue;
                const classif_rule &rule = entry.rule[r];
                // 255 means the priority is left unmarked and has its own keyword; any other value
                // is written as the number.
                if (rule.pri_mark == 255)
                    cli_out(cli,
                            "    ont port classification %d eth %d acl %d rule %d precedence %d "
                            "queue-mapped %d priority-mark no-priority-mark\n",
                            n, p, id, r + 1, rule.precedence, rule.queue);
                else
                    cli_out(cli,
                            "    ont port classification %d eth %d acl %d rule %d precedence %d "
                            "queue-mapped %d priority-mark %d\n",
                            n, p, id, r + 1, rule.precedence, rule.queue, rule.pri_mark);
            }
    }
    if ((own & PORT_ITEM_PM_PERIOD) && e.pm_period)
        cli_out(cli, "    ont statistics %d eth %d enable period %d\n", n, p, int(e.pm_period));
    return true;
}

} // namespace

// The order is the ONU-wide lines, the shared voice settings, the Ethernet ports, CATV, the POTS
// ports and last the MAC limit. The capabilities in cap decide which port lines appear, so
// settings stored for ports the ONU does not have are not written.
void write_onu(cli_context *cli, uint8_t onu_id, const onu_port_cap &cap, const onu_cfg_record &c,
               const ClassifRead &classif) {
    // ONUs are stored from 0 and numbered from 1 in commands. The sum is an int, so an onu_id of
    // 255 gives 256 and does not wrap to 0.
    const int n = onu_id + 1;
    onu_wide(cli, n, c);
    // The reported port count is cut to the size the record has room for; without this a larger
    // count would make the loop below read past c.pots. The Ethernet count is cut the same way for
    // c.eth.
    const uint32_t pots = cap.pots_num < ONU_CFG_POTS_NUM ? cap.pots_num : ONU_CFG_POTS_NUM;
    if (pots > 0) voip(cli, n, c);
    const uint32_t eth = cap.eth_num < ONU_CFG_ETH_NUM ? cap.eth_num : ONU_CFG_ETH_NUM;
    // The break leaves only the Ethernet loop: CATV, POTS and MAC limit lines are still written
    // after a port the classification table does not know.
    for (uint32_t p = 0; p < eth; p++)
        if (!eth_port(cli, n, int(p + 1), c.eth[p], classif, p)) break;
    // One CATV port is assumed, with the fixed number 1, and only its switched-off state is
    // written.
    if (cap.catv_num > 0 && c.catv.admin_off)
        cli_out(cli, "    ont port attribute %d catv %d operational-state %s\n", n, 1, "off");
    for (uint32_t k = 0; k < pots; k++) {
        const onu_pots_port_cfg &pp = c.pots[k];
        const int pn = int(k + 1);
        // Written for either state once the port owns the item; only an admin value of exactly 1
        // counts as enabled.
        if (pp.own_items & POTS_ITEM_ADMIN)
            cli_out(cli, "    ont voip pots-admin %d pots %d %s\n", n, pn,
                    pp.admin == 1 ? "enable" : "disable");
        if (pp.own_items & POTS_ITEM_H248_USER)
            cli_out(cli, "    ont voip h248-user-tid %d pots %d %.*s\n", n, pn,
                    bound(pp.h248_user_tid), pp.h248_user_tid);
        if (pp.own_items & POTS_ITEM_SIP_USER)
            cli_out(cli, "    ont voip sip-user-config %d pots %d %.16s %.32s %.16s\n", n, pn,
                    pp.sip_user.account, pp.sip_user.name, pp.sip_user.password);
    }
    if (c.own_items & ONU_ITEM_MAC_LIMIT)
        cli_out(cli, "    ont mac-limit %u %u\n", unsigned(n), unsigned(c.mac_limit));
}

} // namespace onuwriter
