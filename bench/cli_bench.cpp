// Reading a saved configuration of 50,000 lines over several hundred real command forms, and
// matching throughput.
#include "platform/lyr/cli.h"
#include "platform/lyr/cli_grammar.h"
#include "platform/lyr/cli_tree.h"
#include "platform/lyr/lyr.h"
#include "platform/lyr/lyr_if.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

struct FormDef {
    int node;
    const char *grammar;
};

const FormDef kForms[] = {
    {120, "ont load start FILENAME"},
    {5, "dba-profile (profile-id <0-128>|profile-name PROFILE-NAME|profile-id <0-128> profile-name "
        "PROFILE-NAME)"},
    {5, "no dba-profile profile-id <1-128>"},
    {5, "no dba-profile profile-name WORD"},
    {4, "show dba-profile profile-id <0-128>"},
    {4, "show dba-profile all"},
    {4, "show dba-profile profile-id <0-128> bound-info"},
    {4, "show dba-profile profile-name WORD"},
    {4, "show dba-profile profile-name WORD bound-info"},
    {5, "ont-lineprofile (profile-id <0-512>|profile-name PROFILE-NAME|profile-id <0-512> "
        "profile-name PROFILE-NAME)"},
    {5, "no ont-lineprofile epon profile-id <1-512>"},
    {120, "no dba-threshold <1-4>"},
    {120, "no llid LLID-LIST dba-profile"},
    {120, "no llid LLID-LIST ont-car"},
    {5, "dba-profile-id"},
    {5, "traffic-profile"},
    {4, "show ont-lineprofile epon profile-id <0-512>"},
    {4, "show ont-lineprofile epon all"},
    {4, "show ont-lineprofile current"},
    {4, "show ont-lineprofile epon profile-id <0-512> bound-info"},
    {5, "no ont-lineprofile profile-name PROFILE-NAME"},
    {4, "show ont-lineprofile profile-name PROFILE-NAME"},
    {4, "show ont-lineprofile profile-name PROFILE-NAME bound-info"},
    {5, "ont-slaprofile profile-id <0-256>"},
    {5, "no ont-slaprofile profile-id <1-256>"},
    {4, "show ont-slaprofile current"},
    {4, "show ont-slaprofile profile-id <0-256>"},
    {4, "show ont-slaprofile all"},
    {4, "show ont-slaprofile profile-id <0-256> bound-info"},
    {4, "show ont-slaprofile profile-name PROFILE-NAME"},
    {4, "show ont-slaprofile profile-name PROFILE-NAME bound-info"},
    {5, "no ont-slaprofile profile-name PROFILE-NAME"},
    {5, "traffic-profile profile-id <1-256> profile-name WORD cir <64-10240000> pir <64-10240000> "
        "cbs <2000-10240000> pbs <2000-10240000>"},
    {5, "no traffic-profile profile-id <1-256>"},
    {4, "show traffic-profile profile-id <1-256>"},
    {4, "show traffic-profile all"},
    {5, "traffic-profile modify profile-id <1-256> {profile-name WORD | cir <64-10240000> | pir "
        "<64-10240000> | cbs <2000-10240000> | pbs <2000-10240000>}"},
    {5, "no traffic-profile profile-name WORD"},
    {5, "traffic-profile modify profile-name WORD {cir <64-10240000> | pir <64-10240000> | cbs "
        "<2000-10240000> | pbs <2000-10240000>}"},
    {5, "alarm-profile epon profile-id <0-50> profile-name WORD"},
    {5, "alarm-profile epon modify profile-id <0-50>"},
    {5, "no alarm-profile epon profile-id <1-50>"},
    {4, "show alarm-profile epon profile-id <0-50>"},
    {4, "show alarm-profile epon all"},
    {4, "show alarm-profile epon profile-id <0-50> bound-info"},
    {5, "no alarm-profile profile-name PROFILE-NAME"},
    {4, "show alarm-profile profile-name PROFILE-NAME"},
    {4, "show alarm-profile profile-name PROFILE-NAME bound-info"},
    {5, "alarm-profile epon modify profile-name WORD"},
    {120, "ont add"},
    {5, "ont-srvprofile (profile-id <0-512>|profile-name PROFILE-NAME|profile-id <0-512> "
        "profile-name PROFILE-NAME)"},
    {120, "no port multicast-vlan eth PORT-LIST <1-4094>"},
    {120, "no port eth PORT-LIST multicast-tagstrip translation <1-4094>"},
    {120, "no port vlan eth PORT-LIST <1-4094>"},
    {120, "no port vlan eth PORT-LIST vlan-pool"},
    {120, "no vlan-policy <1-8>"},
    {120, "no vlan-policy all"},
    {5, "no ont-srvprofile profile-id <1-512>"},
    {4, "show ont-srvprofile current"},
    {4, "show ont-srvprofile profile-id <0-512>"},
    {4, "show ont-srvprofile all"},
    {4, "show ont-srvprofile profile-id <0-512> bound-info"},
    {4, "show ont-srvprofile profile-name PROFILE-NAME bound-info"},
    {4, "show ont-srvprofile profile-name PROFILE-NAME"},
    {5, "no ont-srvprofile profile-name PROFILE-NAME"},
    {120, "no port eth PORT-LIST classification"},
    {5, "no optical-alarm-profile profile-id <1-50>"},
    {4, "show optical-alarm-profile profile-id <0-50>"},
    {4, "show optical-alarm-profile all"},
    {4, "show optical-alarm-profile profile-id <0-50> bound-info"},
    {4, "show optical-alarm-profile profile-name WORD bound-info"},
    {4, "show optical-alarm-profile profile-name WORD"},
    {5, "no optical-alarm-profile profile-name WORD"},
    {5, "optical-alarm-profile_"},
    {120, "port encrypt {mode (triple-churning | aes-128 | disable) | key-exchange-time <1-780>}"},
    {5, "dba-profile"},
    {5, "ont-lineprofile"},
    {5, "ont-srvprofile"},
    {120, "ont access-list <1-5000>"},
    {120, "no shutdown"},
    {120, "ont-isolate (disable|enable)"},
    {120, "ont alarm dying-gasp (disable|enable)"},
    {4, "show pon-port ddm-info IFNAME"},
    {4, "show port ddm-info IFNAME detail"},
    {120, "anti-rogueont auto-detect (on|off)"},
    {4, "show anti-rogueont auto-detect IFNAME status"},
    {120, "anti-rogueont manual-detect"},
    {4, "show pon-port state IFNAME"},
    {4, "show pon-port state all"},
    {4, "show ont alarm dying-gasp IFNAME"},
    {4, "show ont alarm dying-gasp all"},
    {4, "show mac-address port epon IFNAME with-ont-location"},
    {4, "show mac-address ont IFNAME <1-64>"},
    {4, "show board"},
    {120, "ont-isolate"},
    {4, "debug pon alarm"},
    {4, "debug pon event"},
    {4, "debug oam packet"},
    {4, "no debug oam packet"},
    {4, "no debug pon event"},
    {4, "no debug pon alarm"},
    {4, "oam debug llid <0-9> <0-3> <0-63>"},
    {4, "oam debug llid <0-9> <0-3> <0-63> console"},
    {4, "oam debug llid <0-9> <0-3> <0-63> console detail"},
    {4, "oam debug llid <0-9> <0-3> all"},
    {4, "oam debug llid <0-9> <0-3> all console"},
    {4, "no oam debug"},
    {5, "epon debug oam log (enable | disable)"},
    {5, "epon debug WORD log (enable | disable)"},
    {4, "no debugging epon (all|snmp|devctrl|onucfg|onura|poncfg|profile|driver|hwal|oam)"},
    {4, "drv debug {sys | dev (<0-9> | all) | pon <0-9> (<0-3> | all) | llid <0-9> <0-3> (<0-63> | "
        "all) | onu <0-39> (<0-63> | all)}"},
    {5, "epon port"},
    {5, "epon port <1-8> onu <1-64> eth <1-24> native <1-4094>"},
    {5, "epon port <1-8> onu-black-list add  AA:BB:CC:DD:EE:FF"},
    {5, "epon onu autoauth (enable | disable)"},
    {5, "epon port <1-8> onu autoauth (enable | disable)"},
    {5, "epon onu autoauth mode (all | model-auth | vendor-auth | model-swver-auth)"},
    {5, "epon onu autoauth policy model-auth MODEL-ID"},
    {5, "epon onu autoauth policy vendor-auth VENDOR-ID"},
    {5, "epon onu autoauth policy model-swver-auth MODEL-ID SOFTWARE-VER"},
    {5, "epon onu autoauth policy all"},
    {5, "epon port <1-8> onu confirm  mac-auth AA:BB:CC:DD:EE:FF"},
    {5, "epon port <1-8> onu confirm loid-auth LOID"},
    {5, "epon port <1-8> onu confirm loid-auth LOID password-auth PASSWORD"},
    {5, "epon port <1-8> onu confirm all mac-auth"},
    {5, "epon port <1-8> onu confirm all loid-auth"},
    {5, "epon port <1-8> onu confirm all loid-auth password-auth"},
    {5, "epon port <1-8> onu <1-64> add mac-auth AA:BB:CC:DD:EE:FF"},
    {5, "epon port <1-8> onu <1-64> add loid-auth LOID"},
    {5, "epon port <1-8> onu <1-64> add loid-auth LOID ont-lineprofile-id <1-512> "
        "ont-srvprofile-id <0-512>"},
    {5, "epon port <1-8> onu <1-64> add loid-auth LOID password-auth PASSWORD"},
    {5, "epon port <1-8> onu all activate"},
    {5, "epon port <1-8> onu <1-64> activate"},
    {5, "epon port <1-8> onu autofind (disable|enable)"},
    {5, "epon onu autofind timeout <100-300>"},
    {5, "epon port <1-8> onu authmode (mac-or-loid-password|loid|mac-or-loid|mac|all)"},
    {5, "epon port <1-8> onu <1-64> description DESCRIPTION"},
    {5, "epon port <1-8> onu <1-64> ipconfig ip-address A.B.C.D mask A.B.C.D gateway A.B.C.D "
        "manage-vlan <1-4094>"},
    {5, "epon port <1-8> onu <1-64> snmp-config v2c READGROUP WRITEGROUP A.B.C.D"},
    {5, "epon port <1-8> onu <1-64> snmp-config v2c READGROUP WRITEGROUP A.B.C.D <1-65535>"},
    {5,
     "epon port <1-8> onu <1-64> snmp-config v2c READGROUP WRITEGROUP A.B.C.D <1-65535> <1-65535>"},
    {5, "epon port <1-8> onu <1-64> snmp-config v2c READGROUP WRITEGROUP A.B.C.D <1-65535> "
        "<1-65535> NAME"},
    {5, "epon port <1-8> onu <1-64> multicast-mode (igmp-snooping|ctc|transparent)"},
    {5, "epon port <1-8> onu all service-sla (profile-id <1-256> | profile-name PROFILE-NAME)"},
    {5, "epon port <1-8> onu <1-64> service-sla (profile-id <1-256> | profile-name PROFILE-NAME)"},
    {5, "epon port <1-8> onu <1-64> sla upstream {fix <1-1000000> | assure <1-1000000> | max "
        "<512-1000000>}"},
    {5, "epon port <1-8> onu <1-64> sla downstream max <64-1000000>"},
    {5, "epon port <1-8> onu <1-64> fec (disable|enable)"},
    {5, "epon port <1-8> onu <1-64> encrypt (disable|enable)"},
    {5, "epon port <1-8> onu <1-64> loopback detect (disable|enable)"},
    {5, "epon port <1-8> onu all loopback detect (disable|enable)"},
    {5, "epon port <1-8> onu all loopback detect auto-shutdown (disable|enable)"},
    {5, "epon port <1-8> onu <1-64> loopback detect auto-shutdown (disable|enable)"},
    {5, "epon port <1-8> onu <1-64> port-isolate (disable|enable)"},
    {5, "epon port <1-8> onu <1-64> mac-aging aging-time <0-36000>"},
    {5, "epon port <1-8> onu <1-64> multicast fast-leave (disable|enable)"},
    {5, "epon port <1-8> onu <1-64> eth PORT-LIST multicast-vlan <1-4094>"},
    {5, "epon port <1-8> onu <1-64> eth <1-24> multicast-vlan <1-4094>"},
    {5, "epon port <1-8> onu <1-64> eth <1-24> config multicast-tagstrip (tag|untag)"},
    {5, "epon port <1-8> onu <1-64> eth <1-24> config multicast-tagstrip translation <1-4094> "
        "<1-4094>"},
    {5, "epon port <1-8> onu <1-64> eth <1-24> config multicast-max-group-num <0-255>"},
    {5, "epon port <1-8> onu <1-64> eth PORT-LIST vlan tag <1-4094>"},
    {5, "epon port <1-8> onu <1-64> eth <1-24> vlan tag <1-4094>"},
    {5, "epon port <1-8> onu <1-64> eth PORT-LIST vlan translation <1-4094> user-vlan <1-4094>"},
    {5, "epon port <1-8> onu <1-64> eth <1-24> vlan translation <1-4094> user-vlan <1-4094>"},
    {5, "epon port <1-8> onu <1-64> eth PORT-LIST vlan transparent"},
    {5, "epon port <1-8> onu <1-64> eth <1-24> vlan transparent"},
    {5, "epon port <1-8> onu <1-64> eth PORT-LIST vlan trunk <1-4094>"},
    {5, "epon port <1-8> onu <1-64> eth <1-24> vlan trunk <1-4094>"},
    {5, "epon port <1-8> onu <1-64> eth PORT-LIST vlan-pool <1-24>"},
    {5, "epon port <1-8> onu <1-64> eth <1-24> config auto-neg (enable|disable)"},
    {5, "epon port <1-8> onu <1-64> eth <1-24> config speed (10|100|1000) duplex (full|half)"},
    {5, "epon port <1-8> onu <1-64> eth <1-24> config flow-control (on|off)"},
    {5, "epon port <1-8> onu <1-64> eth <1-24> config operational-state (on|off)"},
    {5, "epon port <1-8> onu <1-64> catv <1-24> config operational-state (on|off)"},
    {5,
     "epon port <1-8> onu <1-64> eth <1-24> config max-mac-count (<1-254>|unlimited|no-learning)"},
    {5, "epon port <1-8> onu <1-64> eth <1-24> config up-policing cir <64-1024000> cbs "
        "<64-1024000> ebs <2000-1024000>"},
    {5,
     "epon port <1-8> onu <1-64> eth <1-24> config ds-policing cir <64-1024000> pir <64-1024000>"},
    {5, "epon port <1-8> onu <1-64> eth <1-24> config {up-policing <1-256> | ds-policing <1-256>}"},
    {5, "epon port <1-8> onu <1-64> (eth <1-24> | pon) statistics enable period <1-864000>"},
    {5, "epon port <1-8> onu <1-64> catv (enable|disable)"},
    {5, "epon port (<1-8>|PORT-LIST) onu-p2p (disable|enable)"},
    {5, "epon port (<1-8>|PORT-LIST) encrypt {mode (triple-churning|aes-128) | key-exchange-time "
        "<1-780>}"},
    {5, "epon port (<1-8>|PORT-LIST) encrypt mode disable"},
    {5, "epon port (<1-8>|PORT-LIST) onu-all alarm dying-gasp (disable|enable)"},
    {5, "epon port <1-8> anti-rogueont auto-detect (on|off)"},
    {5, "epon port <1-8> anti-rogueont manual-detect"},
    {5, "no epon port <1-8> onu <1-64> eth <1-24> config up-policing concern"},
    {5, "no epon port <1-8> onu <1-64> eth <1-24> config ds-policing concern"},
    {5, "no epon port <1-8> onu <1-64> eth <1-24> config multicast-tagstrip translation <1-4094>"},
    {5, "no epon onu autofind aging-time"},
    {5, "no epon port <1-8> onu <1-64> activate"},
    {5, "no epon port <1-8> onu all activate"},
    {5, "no epon onu autoauth policy <1-20>"},
    {5, "no epon onu autoauth policy all"},
    {5, "epon port enable"},
    {5, "epon port disable"},
    {5, "epon port p2p disable"},
    {5, "epon port p2p enable"},
    {5, "no epon port (<1-8>|PORT-LIST) shutdown"},
    {5, "epon port (<1-8>|PORT-LIST) shutdown"},
    {5, "vlan-pool <1-24>"},
    {4, "show vlan aggregation ont IFNAME <1-64>"},
    {4, "show vlan aggregation ont IFNAME all"},
    {4, "show vlan aggregation ont all"},
    {4, "show vlan aggregation pon-port IFNAME"},
    {4, "show vlan aggregation pon-port all"},
    {4, "show vlan aggregation all"},
    {120, "no vlan aggregation ont <1-64> cvlan-range <1-4094> <1-4094> <1-4094>"},
    {120, "no vlan aggregation ont <1-64> all"},
    {120, "no vlan aggregation pon-port cvlan-range <1-4094> <1-4094> <1-4094>"},
    {120, "no vlan aggregation pon-port all"},
    {120, "no vlan aggregation all"},
    {4, "show vlan type epon IFNAME vlan <1-4094>"},
    {120, "ont confirm"},
    {120, "ont modify"},
    {120, "ont delete"},
    {120, "ont cancel"},
    {120, "ont description"},
    {120, "ont activate"},
    {120, "ont deactivate"},
    {5, "ont-lineprofile-"},
    {5, "ont-srvprofile-"},
    {120, "ont add <1-64> mac-auth MAC"},
    {120, "ont add <1-64> mac-auth MAC ont-lineprofile-id <0-512> ont-srvprofile-id <0-512> "
          "(always | once-no-aging | once-aging <1-10080>)"},
    {120, "ont add <1-64> mac-auth MAC ont-lineprofile-id <0-512> ont-srvprofile-id <0-512>"},
    {120, "ont add <1-64> loid-auth LOID"},
    {120, "ont add <1-64> loid-auth LOID ont-lineprofile-id <0-512> ont-srvprofile-id <0-512> "
          "(always | once-no-aging | once-aging <1-10080>)"},
    {120, "ont add <1-64> loid-auth LOID ont-lineprofile-id <0-512> ont-srvprofile-id <0-512>"},
    {120, "ont add <1-64> loid-auth LOID password-auth PASSWORD"},
    {120, "ont add <1-64> loid-auth LOID password-auth PASSWORD ont-lineprofile-id <0-512> "
          "ont-srvprofile-id <0-512> (always | once-no-aging | once-aging <1-10080>|)"},
    {120, "ont confirm mac-auth MAC"},
    {120, "ont confirm mac-auth MAC ont-lineprofile-id <0-512> ont-srvprofile-id <0-512> (always | "
          "once-no-aging | once-aging <1-10080>)"},
    {120, "ont confirm mac-auth MAC (ont-lineprofile-id <0-512> | ont-lineprofile-name "
          "PROFILE-NAME) (ont-srvprofile-id <0-512>| ont-srvprofile-name PROFILE-NAME)"},
    {120, "ont confirm loid-auth LOID"},
    {120, "ont confirm loid-auth LOID (ont-lineprofile-id <0-512> | ont-lineprofile-name "
          "PROFILE-NAME) (ont-srvprofile-id <0-512>| ont-srvprofile-name PROFILE-NAME) (always | "
          "once-no-aging | once-aging <1-10080>)"},
    {120, "ont confirm loid-auth LOID password-auth PASSWORD"},
    {120, "ont confirm loid-auth LOID password-auth PASSWORD (ont-lineprofile-id <0-512> | "
          "ont-lineprofile-name PROFILE-NAME) (ont-srvprofile-id <0-512>| ont-srvprofile-name "
          "PROFILE-NAME) (always | once-no-aging | once-aging <1-10080>)"},
    {120, "ont confirm all mac-auth"},
    {120, "ont confirm all loid-auth"},
    {120, "ont confirm all loid-auth password-auth"},
    {120, "ont confirm all mac-auth (ont-lineprofile-id <0-512> | ont-lineprofile-name "
          "PROFILE-NAME) (ont-srvprofile-id <0-512>| ont-srvprofile-name PROFILE-NAME) (always | "
          "once-no-aging | once-aging <1-10080>)"},
    {120, "ont confirm all loid-auth (ont-lineprofile-id <0-512> | ont-lineprofile-name "
          "PROFILE-NAME) (ont-srvprofile-id <0-512>| ont-srvprofile-name PROFILE-NAME) (always | "
          "once-no-aging | once-aging <1-10080>)"},
    {120, "ont confirm all loid-auth password-auth (ont-lineprofile-id <0-512> | "
          "ont-lineprofile-name PROFILE-NAME) (ont-srvprofile-id <0-512>| ont-srvprofile-name "
          "PROFILE-NAME)  (always | once-no-aging | once-aging <1-10080>)"},
    {120, "ont modify <1-64> {(ont-lineprofile-id <0-512> | ont-lineprofile-name PROFILE-NAME) | "
          "(ont-srvprofile-id <0-512> | ont-srvprofile-name PROFILE-NAME)}"},
    {120, "ont modify <1-64> auth-type (mac-auth MAC | loid-auth LOID)"},
    {120, "ont modify <1-64> auth-type loid-auth LOID password-auth PASSWORD"},
    {120, "ont delete <1-64>"},
    {120, "ont delete all"},
    {120, "ont cancel MAC"},
    {120, "ont cancel all"},
    {120, "ont description <1-64> DESCRIPTION"},
    {120, "ont deactivate <1-64>"},
    {120, "ont activate <1-64>"},
    {120, "ont deactivate all"},
    {120, "ont activate all"},
    {120, "ont predetermine {(ont-lineprofile-id <0-512> | ont-lineprofile-name PROFILE-NAME) | "
          "(ont-srvprofile-id <0-512> | ont-srvprofile-name PROFILE-NAME)}"},
    {120, "no ont predetermine"},
    {5, "ont-lineprofile-id"},
    {5, "ont-lineprofile-name"},
    {120, "ont autofind"},
    {120, "ont authmode (adaptive|mac-or-loid-password|loid|loid-password|mac-or-loid|mac|auto)"},
    {120, "ont autofind (disable|enable)"},
    {120, "ont black-list add MAC"},
    {120, "ont black-list del MAC"},
    {120, "ont black-list del all"},
    {120, "ont optical-power limit WORD"},
    {120, "no ont optical-power limit"},
    {120, "ont autofind timeout <100-300>"},
    {120, "ont autofind no-aging"},
    {120, "ont moving-check (enable | disable)"},
    {4, "show ont autofind time"},
    {4, "show ont moving-check"},
    {4, "show ont black-list IFNAME all"},
    {4, "show ont autofind IFNAME all brief"},
    {4, "show ont autofind IFNAME all"},
    {4, "show ont autofind IFNAME mac MAC"},
    {4, "show ont autofind IFNAME llid <0-63>"},
    {120, "ont auto-aging switch (on|off)"},
    {120, "ont auto-aging time (default | <1-180>)"},
    {120, "ont auto-aging scan-interval (default | <1-180>)"},
    {4, "show ont auto-aging info"},
    {120, "ont aging-timer <1-2400>"},
    {120, "ont aging-timer no-aging"},
    {4, "show ont aging-timer"},
    {120, "ont optical-power limit"},
    {120, "ont policy-auth (enable | disable)"},
    {120, "ont policy-auth mode (all | model-auth | vendor-auth | model-swver-auth | "
          "model-vendor-hwver-auth) to (mac-auth | loid-auth | loid-password-auth) (always | "
          "once-no-aging)"},
    {120, "ont policy-auth policy all (ont-lineprofile-id <0-1024> | ont-lineprofile-name "
          "PROFILE-NAME) (ont-srvprofile-id <0-512>| ont-srvprofile-name PROFILE-NAME)"},
    {120, "ont policy-auth policy model-auth MODEL-ID (ont-lineprofile-id <0-1024> | "
          "ont-lineprofile-name PROFILE-NAME) (ont-srvprofile-id <0-512>| ont-srvprofile-name "
          "PROFILE-NAME)"},
    {120, "ont policy-auth policy vendor-auth VENDOR-ID (ont-lineprofile-id <0-1024> | "
          "ont-lineprofile-name PROFILE-NAME) (ont-srvprofile-id <0-512>| ont-srvprofile-name "
          "PROFILE-NAME)"},
    {120, "ont policy-auth policy model-swver-auth MODEL-ID SOFTWARE-VER (ont-lineprofile-id "
          "<0-1024> | ont-lineprofile-name PROFILE-NAME) (ont-srvprofile-id <0-512>| "
          "ont-srvprofile-name PROFILE-NAME)"},
    {120, "no ont policy-auth policy all"},
    {120, "no ont policy-auth policy <1-20>"},
    {4, "show ont policy-auth"},
    {120, "ont policy-auth policy model-vendor-hwver-auth MODEL-ID VENDOR-ID HARDWARE-VER"},
    {120, "ont policy-auth policy all"},
    {120, "ont policy-auth policy model-auth MODEL-ID"},
    {120, "ont policy-auth policy vendor-auth VENDOR-ID"},
    {120, "ont policy-auth policy model-swver-auth MODEL-ID SOFTWARE-VER"},
    {4, "show ont info IFNAME <1-64>"},
    {4, "show ont offline-list IFNAME all"},
    {4, "show ont up-down-log IFNAME <1-64>"},
    {4, "show ont version IFNAME all"},
    {4, "show ont version IFNAME <1-64>"},
    {4, "show ont optical-info IFNAME all"},
    {4, "show ont optical-info IFNAME <1-64>"},
    {4, "show ont config-capability IFNAME <1-64>"},
    {4, "show ont capability IFNAME <1-64>"},
    {4, "show ont basic-info IFNAME all"},
    {4, "show ont info IFNAME all"},
    {4, "show ont info by-mac MAC"},
    {4, "show ont info by-loid LOID"},
    {4, "show ont register-statistics IFNAME"},
    {4, "show ont register-statistics all"},
    {120, "ont auto-aging switch on"},
    {120, "ont moving-check enable"},
    {120, "ont policy-auth enable"},
    {120, "no acl <8000-8199>"},
    {120, "no acl all"},
    {120, "no mac"},
    {120, "no tag-num"},
    {120, "no vlan-id"},
    {120, "no 8021p"},
    {120, "no eth-type"},
    {120, "no dscp"},
    {120, "no protocol"},
    {120, "no ip"},
    {120, "no port"},
    {120, "no all"},
    {4, "show current"},
    {4, "show acl <8000-8199>"},
    {4, "show acl all"},
    {120, "no traffic-modify pon-port (upstream|downstream) <8000-8199>"},
    {120, "no traffic-modify pon-port F/S <1-8> (upstream|downstream) all"},
    {120, "no traffic-modify ont <1-64> (upstream|downstream) <8000-8199>"},
    {120, "no traffic-modify ont <1-64> (upstream|downstream) all"},
    {4, "show traffic-modify pon-port IFNAME"},
    {4, "show traffic-modify pon-port all"},
    {4, "show traffic-modify ont IFNAME <1-64>"},
    {4, "show traffic-modify ont IFNAME all"},
    {4, "show traffic-modify all"},
    {120, "ont port attribute <1-64> eth <1-24> multicast-tagstrip (tag|untag)"},
    {120, "ont port attribute <1-64> eth <1-24> multicast-tagstrip translation <1-4094> <1-4094>"},
    {120, "no ont port attribute <1-64> eth <1-24> multicast-tagstrip translation <1-4094>"},
    {120, "no ont port attribute <1-64> eth <1-24> multicast-tagstrip"},
    {120, "ont port attribute <1-64> eth <1-24> multicast-max-group-num <0-255>"},
    {120, "no ont port attribute <1-64> eth <1-24> multicast-max-group-num"},
    {120, "ont port attribute <1-64> eth <1-24> auto-neg"},
    {120, "ont port attribute <1-64> eth <1-24> auto-neg restart"},
    {120, "ont port attribute <1-64> eth <1-24> speed (10|100|1000) duplex (full|half)"},
    {120, "ont port attribute <1-64> eth <1-24> flow-control (on|off)"},
    {120, "ont port attribute <1-64> eth <1-24> operational-state (on|off)"},
    {120, "ont port attribute <1-64> catv <1-1> operational-state (on|off)"},
    {120, "ont port attribute <1-64> eth <1-24> storm-ctrl admin enable type "
          "(broadcast|multicast|bcmc|unicast|bcuc|mcuc|all) rate <8-16777215>"},
    {120, "ont port attribute <1-64> eth <1-24> storm-ctrl admin disable"},
    {120, "ont port attribute <1-64> eth <1-24> max-mac-count (<1-254>|unlimited|no-learning)"},
    {120, "no ont port attribute <1-64> eth <1-24> max-mac-count"},
    {120, "ont port learned-mac-clear <1-64> eth <1-24>"},
    {120, "ont port attribute <1-64> eth <1-24> up-policing unconcern"},
    {120, "ont port attribute <1-64> eth <1-24> up-policing cir <64-1024000> cbs <64-1024000> ebs "
          "<2000-1024000>"},
    {120, "no ont port attribute <1-64> eth <1-24> up-policing"},
    {120, "ont port attribute <1-64> eth <1-24> ds-policing unconcern"},
    {120, "ont port attribute <1-64> eth <1-24> ds-policing cir <64-1024000> pir <64-1024000>"},
    {120, "no ont port attribute <1-64> eth <1-24> ds-policing"},
    {120, "ont port vlan <1-64> eth PORT-LIST translation <1-4094> <0-7> user-vlan <1-4094> <0-7>"},
    {120, "ont port vlan <1-64> eth PORT-LIST translation <1-4094> <0-7> user-vlan <1-4094>"},
    {120, "ont port vlan <1-64> eth PORT-LIST translation <1-4094> user-vlan <1-4094> <0-7>"},
    {120, "ont port vlan <1-64> eth PORT-LIST translation <1-4094> user-vlan <1-4094>"},
    {120, "ont port vlan <1-64> eth PORT-LIST transparent"},
    {120, "ont port vlan <1-64> eth PORT-LIST <1-4094>"},
    {120, "ont port vlan <1-64> eth PORT-LIST <1-4094> <0-7>"},
    {120, "no ont port vlan <1-64> eth PORT-LIST <1-4094>"},
    {120, "no ont port vlan <1-64> eth PORT-LIST"},
    {120, "ont port vlan <1-64> eth PORT-LIST vlan-pool <1-128>"},
    {120, "no ont port vlan <1-64> eth PORT-LIST vlan-pool"},
    {120, "ont port native-vlan <1-64> eth <1-24> vlan <1-4094>"},
    {120, "ont port native-vlan <1-64> eth <1-24> vlan <1-4094> priority <0-7>"},
    {120, "ont multicast-mode <1-64> (igmp-snooping|ctc|transparent)"},
    {120, "ont multicast fast-leave <1-64> (disable|enable)"},
    {120, "no ont multicast fast-leave <1-64>"},
    {120, "ont port multicast-vlan <1-64> eth PORT-LIST <1-4094>"},
    {120, "no ont port multicast-vlan <1-64> eth PORT-LIST <1-4094>"},
    {120, "ont port-isolate <1-64> (disable|enable)"},
    {120, "ont ring check <1-64> (disable|enable)"},
    {120, "ont ring check <1-64> auto-shutdown (disable|enable|no-recovery)"},
    {120, "ont ring check <1-64> auto-deactivate (enable | disable)"},
    {120, "ont sla <1-64> upstream {fix <1-1000000> | assure <1-1000000> | max <512-1000000>}"},
    {120, "no ont sla <1-64> upstream"},
    {120, "ont sla <1-64> downstream max <64-1000000>"},
    {120, "no ont sla <1-64> downstream"},
    {120, "ont fec <1-64> (disable|enable)"},
    {120, "no ont fec <1-64>"},
    {120, "ont dba-threshold <1-64> <1-4> {q1 <0-65535>|q2 <0-65535>|q3 <0-65535>|q4 <0-65535>|q5 "
          "<0-65535>|q6 <0-65535>|q7 <0-65535>|q8 <0-65535>}"},
    {120, "no ont dba-threshold <1-64> <1-4>"},
    {120, "no ont dba-threshold <1-64>"},
    {120, "ont encrypt <1-64> (disable|enable)"},
    {120, "no ont encrypt <1-64>"},
    {120, "ont mac-aging <1-64> aging-time <0-36000>"},
    {120, "ont service-sla all (profile-id <0-256>)"},
    {120, "ont service-sla <1-64> (profile-id <0-256>)"},
    {120, "no ont service-sla all"},
    {120, "no ont service-sla <1-64>"},
    {120, "ont alarm-config all alarm-profile profile-id <1-50>"},
    {120, "ont alarm-config <1-64> alarm-profile profile-id <1-50>"},
    {120, "no ont alarm-config all"},
    {120, "no ont alarm-config <1-64>"},
    {120, "ont optical-alarm-profile all profile-id <1-50>"},
    {120, "ont optical-alarm-profile <1-64> profile-id <1-50>"},
    {120, "no ont optical-alarm-profile all"},
    {120, "no ont optical-alarm-profile <1-64>"},
    {120,
     "ont ipconfig <1-64> ip-address A.B.C.D mask A.B.C.D gateway A.B.C.D manage-vlan <1-4094>"},
    {120, "ont ipconfig <1-64> ip-address A.B.C.D mask A.B.C.D gateway A.B.C.D manage-vlan "
          "<1-4094> priority <0-7>"},
    {120, "no ont ipconfig <1-64>"},
    {120, "ont snmp-config <1-64> v2c READGROUP WRITEGROUP A.B.C.D"},
    {120, "ont snmp-config <1-64> v2c READGROUP WRITEGROUP A.B.C.D <1-65535>"},
    {120, "ont snmp-config <1-64> v2c READGROUP WRITEGROUP A.B.C.D <1-65535> <1-65535>"},
    {120, "ont snmp-config <1-64> v2c READGROUP WRITEGROUP A.B.C.D <1-65535> <1-65535> NAME"},
    {120, "no ont snmp-config <1-64>"},
    {120, "ont load select model MODEL-ID"},
    {120, "ont load select ONT-LIST"},
    {120, "no ont load select ONT-LIST"},
    {120, "ont load select all"},
    {120, "no ont load select all"},
    {120, "ont load commit all"},
    {120, "ont load commit ONT-LIST"},
    {120, "ont reboot all"},
    {120, "ont reboot <1-64>"},
    {120, "ont re-register all"},
    {120, "ont re-register <1-64>"},
    {120, "ont default-setting all"},
    {120, "ont default-setting <1-64>"},
    {120, "ont tx-power-supply ONT-LIST enable"},
    {120, "ont tx-power-supply all enable"},
    {120, "ont tx-power-supply ONT-LIST disable forever"},
    {120, "ont tx-power-supply all disable forever"},
    {120, "ont tx-power-supply ONT-LIST disable <1-65534>"},
    {120, "ont tx-power-supply all disable <1-65534>"},
    {120, "ont statistics <1-64> (eth <1-24> | pon) disable"},
    {120, "ont dhcp-server <1-64> lan-ip A.B.C.D mask A.B.C.D"},
    {120,
     "ont dhcp-server <1-64> { server (enable | disable) | lease-time <1-65535> | dhcp-start-ip "
     "A.B.C.D | dhcp-end-ip A.B.C.D | dns1 A.B.C.D | dns2 A.B.C.D | dns3 A.B.C.D}"},
    {120, "ont mac-limit <1-64> <0-16383>"},
    {120, "ont voip fax-modem <1-64> (t30|t38) (negotiation|auto-vbd)"},
    {120, "ont voip global-config static-mode <1-64> A.B.C.D A.B.C.D A.B.C.D "
          "(transparent|tag|stacking) <0-4094> <0-4094> <0-7>"},
    {120, "ont voip global-config pppoe-mode <1-64> (auto|chap|pap) USERNAME PASSWORD "
          "(transparent|tag|stacking) <0-4094> <0-4094> <0-7>"},
    {120,
     "ont voip global-config dhcp-mode <1-64> (transparent|tag|stacking) <0-4094> <0-4094> <0-7>"},
    {120, "ont voip h248-config <1-64> <1024-65535> A.B.C.D <1024-65535> "
          "(ip-addr|domain-name|device-name) MID A.B.C.D <1024-65535>"},
    {120, "ont voip h248-config <1-64> <1024-65535> A.B.C.D <1024-65535> "
          "(ip-addr|domain-name|device-name) MID A.B.C.D <1024-65535> (closed|china-ctc) <10-600> "
          "<1-10>"},
    {120, "ont voip h248-rtp-tid <1-64> <1-10> PREFIX <0-99999999> (alignment|no-alignment) <1-8>"},
    {120, "ont voip iad-operation <1-64> (re-registration|log-off|reset)"},
    {120, "ont voip sip-config <1-64> <1024-65535> A.B.C.D <1024-65535> A.B.C.D <1024-65535> "
          "A.B.C.D <1024-65535> A.B.C.D <1024-65535> A.B.C.D <1024-65535>"},
    {120, "ont voip sip-config <1-64> <1024-65535> A.B.C.D <1024-65535> A.B.C.D <1024-65535> "
          "A.B.C.D <1024-65535> A.B.C.D <1024-65535> A.B.C.D <1024-65535> <1-4294967295>"},
    {120, "ont voip sip-config <1-64> <1024-65535> A.B.C.D <1024-65535> A.B.C.D <1024-65535> "
          "A.B.C.D <1024-65535> A.B.C.D <1024-65535> A.B.C.D <1024-65535> <1-4294967295> "
          "(enable|disable) <10-600> <1-10>"},
    {120, "ont voip pots-admin <1-64> pots <1-2> (enable|disable)"},
    {120, "ont voip h248-user-tid <1-64> pots <1-2> USERTID"},
    {120, "ont voip sip-user-config <1-64> pots <1-2> ACCOUNT NAME PASSWD"},
    {120, "ont voip sip-digitmap <1-64> DIGITMAPBLOCK"},
    {120, "ont voip sip-digitmap restore <1-64>"},
    {120, "ont catv gain-control <1-64> type (agc UPVALVE RANGE | mgc TX-ATTENUATION)"},
    {120, "ont catv alarm <1-64> {rx-power-alarm HIGH-THRESHOLD LOW-THRESHOLD | tx-voltage-alarm "
          "HIGH-THRESHOLD LOW-THRESHOLD | voltage-alarm HIGH-THRESHOLD LOW-THRESHOLD | "
          "temperature-alarm HIGH-THRESHOLD LOW-THRESHOLD }"},
    {120, "ont wifi default-setting <1-64>"},
    {120, "ont wan clear <1-64> all"},
    {120, "ont wifi <1-64> admin (disable|enable)"},
    {120, "ont wifi attribute <1-64> channel-id <0-13> wlan-standard "
          "(802.11b|802.11g|802.11n|802.11bg|802.11bgn) channel-bandwidth "
          "(twenty|forty-minus|forty-plus) txpower-mode (energy|standard|noclip)"},
    {120, "ont wifi <1-64> ssid <1-4> max-user-count <0-128>"},
    {120, "ont wifi <1-64> ssid <1-4> admin enable broadcast-admin (disable|enable) WORD "
          "(wep|wpa|wpa2|wpa-wpa2) WORD"},
    {120, "ont wifi <1-64> ssid <1-4> admin enable broadcast-admin (disable|enable) WORD none"},
    {120, "ont wifi <1-64> ssid <1-4> admin disable"},
    {120, "ont wan config <1-64> WORD vlan (disable | enable <1-4094> <0-7>) connection-mode "
          "bridge service-type (internet | vod | voip | mgmt | tr069) mtu <64-1500> bind-if "
          "(not-bind | BIND-PORTLIST)"},
    {120, "ont wan config <1-64> WORD vlan (disable | enable <1-4094> <0-7>) connection-mode route "
          "service-type (internet | vod | voip | mgmt | tr069) ip-mode dhcp mtu <64-1500> bind-if "
          "(not-bind | BIND-PORTLIST)"},
    {120, "ont wan config <1-64> WORD vlan (disable | enable <1-4094> <0-7>) connection-mode route "
          "service-type (internet | vod | voip | mgmt | tr069) ip-mode pppoe USERNAME PASSWORD mtu "
          "<64-1500> bind-if (not-bind | BIND-PORTLIST)"},
    {120, "ont wan config <1-64> WORD vlan (disable | enable <1-4094> <0-7>) connection-mode route "
          "service-type (internet | vod | voip | mgmt | tr069) ip-mode static ip-address A.B.C.D "
          "mask A.B.C.D gateway A.B.C.D dns A.B.C.D backup-dns A.B.C.D mtu <64-1500> bind-if "
          "(not-bind | BIND-PORTLIST)"},
    {120, "ont wan clear <1-64> WORD"},
    {120, "ont wifi upgrade <1-64> WORD file-type (image | config) server-ip A.B.C.D server-port "
          "<1-65535> WORD WORD clear-flag (no | yes)"},
    {5, "vlan-pool add <1-128> start-vid <1-4094> end-vid <1-4094>"},
    {5, "vlan-pool add <1-128> start-vid <1-4094> end-vid <1-4094> (reused | no-reused)"},
    {5, "vlan-pool modify <1-128> start-vid <1-4094> end-vid <1-4094>"},
    {5, "vlan-pool modify <1-128> start-vid <1-4094> end-vid <1-4094> (reused | no-reused)"},
    {5, "no vlan-pool <1-128>"},
    {120, "ont load start FILENAME commit-mode (auto|manual)"},
    {120, "ont load stop"},
    {4, "show ont port attribute IFNAME <1-64> eth <1-24> multicast-tagstrip"},
    {4, "show ont port attribute IFNAME <1-64> eth <1-24> policing"},
    {4, "show ont port attribute IFNAME <1-64> eth all"},
    {4, "show ont port state IFNAME <1-64> eth <1-24>"},
    {4, "show ont port state IFNAME <1-64> eth all"},
    {4, "show ont port learned-mac IFNAME <1-64> eth <1-24>"},
    {4, "show ont port state IFNAME <1-64> catv <1-1>"},
    {4, "show vlan-pool <1-128>"},
    {4, "show vlan-pool all"},
    {4, "show ont port vlan IFNAME <1-64> eth <1-24>"},
    {4, "show ont port vlan remote IFNAME <1-64> eth <1-24>"},
    {4, "show ont multicast-mode IFNAME <1-64>"},
    {4, "show ont multicast-group IFNAME <1-64>"},
    {4, "show ont port multicast-vlan IFNAME <1-64> eth <1-24>"},
    {4, "show ont sla IFNAME <1-64> upstream"},
    {4, "show ont sla IFNAME <1-64> downstream"},
    {4, "show ont service-sla IFNAME <1-64>"},
    {4, "show ont alarm-config IFNAME <1-64>"},
    {4, "show ont optical-alarm-profile IFNAME <1-64>"},
    {4, "show ont ipconfig IFNAME <1-64>"},
    {4, "show ont snmp-config IFNAME <1-64>"},
    {4, "show ont load info"},
    {4, "show ont load select"},
    {4, "show statistics (ont-eth IFNAME <1-64> eth <1-24>| ont-pon IFNAME <1-64>) history"},
    {4, "show ont statistics IFNAME <1-64> (eth <1-24> | pon) status"},
    {4, "show ont dhcp-server <1-64>"},
    {4, "show ont mac-limit IFNAME (<1-64> | all)"},
    {4, "show ont voip iad-status <1-64>"},
    {4, "show ont voip iad-info <1-64>"},
    {4, "show ont voip fax-modem <1-64>"},
    {4, "show ont voip global-config <1-64>"},
    {4, "show ont voip h248-config <1-64>"},
    {4, "show ont voip h248-rtp-tid <1-64>"},
    {4, "show ont voip h248-rtp-tid-info <1-64>"},
    {4, "show ont voip sip-config <1-64>"},
    {4, "show ont voip h248-user-tid <1-64> pots <1-2>"},
    {4, "show ont voip sip-user-config <1-64> pots <1-2>"},
    {4, "show ont voip pots-status <1-64> pots <1-2>"},
    {4, "show ont catv gain-control-info IFNAME <1-64>"},
    {4, "show ont catv alarm-threshold-info <1-64>"},
    {4, "show ont wifi version IFNAME <1-64>"},
    {4, "show ont wifi info IFNAME <1-64>"},
    {4, "show ont wifi IFNAME <1-64> ssid <1-4>"},
    {4, "show ont wifi IFNAME <1-64> ssid all"},
    {4, "show ont wan name IFNAME <1-64> WORD"},
    {4, "show ont wan status IFNAME <1-64> WORD"},
    {4, "show ont wan status IFNAME <1-64> all"},
    {120, "ont statistics all eth all (enable period <1-864000>|disable)"},
    {120, "ont statistics <1-64> (eth <1-24> | pon) enable period <1-864000>"},
    {4, "show statistics (ont-eth IFNAME <1-64> eth <1-24>| ont-pon IFNAME <1-64>) current"},
    {4, "reset statistics (ont-eth <1-64> eth <1-24>| ont-pon <1-64>)"},
    {120, "ont port attribute <1-64> eth <1-24> {up-policing <1-256> | ds-policing <1-256>}"},
    {4, "show ont port storm-ctrl IFNAME <1-64> eth <1-24>"},
    {120, "ont optical-alarm-profile"},
    {120, "ont alarm-config"},
    {120, "ont service-sla"},
    {120, "ont ipconfig"},
    {120, "ont snmp-config"},
    {120, "ont load commit"},
    {120, "ont mac-limit"},
    {120, "no acl <9000-9499>"},
    {120, "no rule <1-8>"},
    {120, "no rule all"},
    {120, "no rule <1-8> macth MATCH-LIST"},
    {4, "show acl <9000-9499>"},
    {120, "ont port classification <1-64> eth <1-24> acl <9000-9499> rule <1-8> precedence <0-255> "
          "queue-mapped <0-7> priority-mark (<0-7>|no-priority-mark)"},
    {120, "ont port classification <1-64> eth <1-24> acl <9000-9499> rule <1-8>"},
    {120, "no ont port classification <1-64> eth <1-24> acl <9000-9499> rule <1-8>"},
    {4, "show ont port classification <1-64> eth <1-24>"},
    {4, "show ont port classification <1-64> eth all"},
    {120, "no rule <1-8> match (dscp-v4 | dscp-v6)"},
    {120, "no rule <1-8> match protocol"},
    {120, "no rule <1-8> match (dst-ip | src-ip)"},
    {120, "no rule <1-8> match eth-type"},
    {120, "no rule <1-8> match vlan-id"},
    {120, "no rule <1-8> match cos"},
    {120, "no rule <1-8> match (dst-mac | src-mac)"},
    {4, "show snmp pon lookup"},
};

long g_calls;
int h_count(cli_context *, int, char **) {
    ++g_calls;
    return 0;
}
int h_interface(cli_context *cli, int, char **argv) {
    cli->index = ifg_get_by_name(cli->lc->ifg, argv[0]);
    cli->node = INTERFACE_EPON_MODE;
    return 0;
}

std::vector<cli_command> g_cmds;
cli_command g_interface = {"interface IFNAME", h_interface, nullptr, 0, 0, 0};

// One line that the grammar accepts: the first branch of each choice, the first member of each
// group, the lowest number of each range.
void instance(const lyr_cli::Seq &s, std::string &out) {
    for (const lyr_cli::Elem &e : s) {
        if (e.kind == lyr_cli::Elem::Word) {
            out += out.empty() ? "" : " ";
            switch (e.word) {
            case lyr_cli::WordKind::Keyword: out += e.text; break;
            case lyr_cli::WordKind::Range: out += std::to_string(e.lo); break;
            case lyr_cli::WordKind::Free: out += "X1"; break;
            case lyr_cli::WordKind::IPv4: out += "10.0.0.1"; break;
            case lyr_cli::WordKind::MAC: out += "00:11:22:33:44:55"; break;
            }
        } else {
            instance(e.alts.front(), out);
        }
    }
}

struct Setup {
    lyr_ctx *lc = nullptr;
    std::string path;
    std::vector<std::pair<int, std::string>> samples; // node, line
    size_t lines = 0;
    size_t forms = 0;

    Setup() {
        zlog_set_sink("/dev/null");
        memory_init(30);
        lc = lib_start();
        host_vty_init(lc);
        for (int i = 0; i < 8; ++i)
            if_create(lc, 0, ("pon" + std::to_string(i + 1)).c_str(),
                      5003 + static_cast<uint32_t>(i));
        g_cmds.reserve(sizeof kForms / sizeof kForms[0]);
        cli_install(lc->ctree, CONFIG_MODE, &g_interface);
        cli_install(lc->ctree, INTERFACE_EPON_MODE, &g_interface);
        cli_install_default(lc->ctree, INTERFACE_EPON_MODE);
        for (const FormDef &f : kForms) {
            g_cmds.push_back(cli_command{f.grammar, h_count, nullptr, 0, 0, 0});
            if (cli_install(lc->ctree, f.node, &g_cmds.back()) != 0) continue;
            ++forms;
            lyr_cli::Grammar g;
            g.parse(f.grammar);
            std::string line;
            instance(g.top, line);
            samples.emplace_back(f.node, line);
        }
        char tmpl[] = "/tmp/cli_bench_XXXXXX";
        int fd = mkstemp(tmpl);
        path = tmpl;
        FILE *out = fdopen(fd, "w");
        std::vector<std::string> five, pon;
        for (auto &[node, line] : samples) {
            if (node == CONFIG_MODE)
                five.push_back(line);
            else if (node == INTERFACE_EPON_MODE)
                pon.push_back(line);
        }
        for (size_t i = 0; i < 10000; ++i) fprintf(out, "%s\n", five[i % five.size()].c_str());
        lines = 10000;
        for (int p = 1; p <= 8; ++p) {
            fprintf(out, "interface pon%d\n", p);
            for (size_t i = 0; i < 4999; ++i) fprintf(out, " %s\r\n", pon[i % pon.size()].c_str());
            fprintf(out, "!\n");
            lines += 5001;
        }
        fclose(out);
    }
    ~Setup() { unlink(path.c_str()); }
};

Setup &setup() {
    static Setup s;
    return s;
}

void BM_ReadSavedConfiguration(benchmark::State &state) {
    Setup &s = setup();
    long before = g_calls;
    for (auto _ : state) lyr_cli::config_read(s.lc, s.path.c_str());
    long per_read = (g_calls - before) / static_cast<long>(state.iterations());
    state.counters["lines"] = static_cast<double>(s.lines);
    state.counters["forms"] = static_cast<double>(s.forms);
    state.counters["handled"] = static_cast<double>(per_read);
    state.counters["lines/s"] =
        benchmark::Counter(static_cast<double>(s.lines) * static_cast<double>(state.iterations()),
                           benchmark::Counter::kIsRate);
    // Every line but the eight interface lines and the eight "!" reaches a counted handler.
    if (per_read != static_cast<long>(s.lines) - 16) state.SkipWithError("lines were refused");
}
BENCHMARK(BM_ReadSavedConfiguration)->Unit(benchmark::kMillisecond);

void BM_MatchLine(benchmark::State &state) {
    Setup &s = setup();
    std::vector<std::vector<const lyr_cli::Form *>> nodes(CLI_NODE_MAX);
    for (int n : {EXEC_MODE, CONFIG_MODE, INTERFACE_EPON_MODE})
        nodes[n] = lyr_cli::node_forms(s.lc->ctree, n, CLI_PRIVILEGE_MAX);
    std::vector<std::pair<int, std::vector<std::string_view>>> words;
    for (auto &[node, line] : s.samples) words.emplace_back(node, lyr_cli::split_words(line));
    size_t i = 0, bad = 0;
    for (auto _ : state) {
        auto &[node, w] = words[i++ % words.size()];
        lyr_cli::Match m = lyr_cli::match_words(nodes[node], w);
        bad += m.form == nullptr;
        benchmark::DoNotOptimize(m);
    }
    state.counters["lines/s"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["unmatched"] = static_cast<double>(bad);
}
BENCHMARK(BM_MatchLine);

} // namespace

BENCHMARK_MAIN();
