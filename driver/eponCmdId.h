/* Command identifiers of the hardware adapter and the tables of their cases.
 *
 * OLT identifiers 0-179: set and get identifiers never coincide. ONU identifiers 3-290 form one
 * space shared by the ONU and ONU-port dispatchers; get and set identifiers never coincide but
 * for 102 and 103, which name different operations by direction (set: software-upgrade commit,
 * IP configuration; get: optical diagnostics). An identifier sent to a dispatcher that has no
 * case for it gives 6.
 *
 * The dispatchers make the checks every identifier of a direction shares (buffer, ranges, LLID
 * lookup, port counts) and then call the case filled in for the identifier. The part of the
 * driver that owns an operation fills its cases at start-up with qel_epon_hw_olt_case_set and
 * qel_epon_hw_onu_case_set; a case not filled in answers 6 like an identifier without a case. */
#ifndef PON_DRIVER_EPONCMDID_H
#define PON_DRIVER_EPONCMDID_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define OLT_CMD_NUM 180 /* OLT identifiers 0-179 */
#define ONU_CMD_NUM 291 /* ONU and ONU-port identifiers 3-290 */

/* OLT set (port id, or 255 for a system-wide setting). */
#define OLT_SET_PORT_NO_SHUTDOWN         0 /* no buffer */
#define OLT_SET_PORT_SHUTDOWN            1 /* no buffer */
#define OLT_SET_PORT_P2P                 8
#define OLT_SET_PORT_ENCRYPT             11
#define OLT_SET_PORT_ALARM_DG            13
#define OLT_SET_PORT_AUTO_MEASURE_SW     27
#define OLT_SET_SLOT_MAC_TBL_CFG         37
#define OLT_SET_LINK_MAC_TABLE_FLUSH     40
#define OLT_SET_SLOT_MAC_TABLE_FLUSH     41
#define OLT_SET_PORT_AUTOFIND_SW         68
#define OLT_SET_PORT_PREDETERMINE_SW     69
#define OLT_SET_PORT_POWERLIMIT          70
#define OLT_SET_SYS_AUTOFIND_AGING       71
#define OLT_SET_SYS_AGING_TIMER          73
#define OLT_SET_ONU_AUTO_AGING_1         75 /* 75, 77, 79: one case, told apart by the id */
#define OLT_SET_ONU_AUTO_AGING_2         77
#define OLT_SET_ONU_AUTO_AGING_3         79
#define OLT_SET_ONU_AUTO_UPDATE_FIRST    81 /* 81-85: one case, told apart by the id */
#define OLT_SET_ONU_AUTO_UPDATE_LAST     85
#define OLT_SET_SYS_CONFLICT_CHECK       86
#define OLT_SET_SYS_LASER_CONTROL        88
#define OLT_SET_ONU_UPGRADE              90
#define OLT_SET_VLANPOOL_ADD             92
#define OLT_SET_VLANPOOL_DEL             93
#define OLT_SET_VLANPOOL_MODIFY          94
#define OLT_SET_VLANPOOL_BIND_PLUS       96
#define OLT_SET_VLANPOOL_BIND_MINUS      97
#define OLT_SET_ONU_AUTH_ADD             119
#define OLT_SET_ONU_AUTH_DEL             120
#define OLT_SET_ONU_AUTH_DEL_FIRST       121
#define OLT_SET_ONU_AUTH_CONFIRM         122
#define OLT_SET_ONU_AUTH_CONFIRM_ALL     123
#define OLT_SET_ONU_AUTH_MODIFY_PROFILE  124
#define OLT_SET_ONU_AUTH_MODIFY_AUTH_KEY 125
#define OLT_SET_PREDETERMINE_PROFILE     126
#define OLT_SET_BLACKLIST_ADD            128
#define OLT_SET_BLACKLIST_DEL            129
#define OLT_SET_BLACKLIST_FLUSH          130
#define OLT_SET_PORT_AUTH_MODE           132
#define OLT_SET_SYS_AUTOAUTH_SW          134
#define OLT_SET_PORT_AUTOAUTH_SW         136
#define OLT_SET_SYS_AUTOAUTH_MODE        138
#define OLT_SET_SYS_AUTOAUTH_RULE_ADD    140
#define OLT_SET_SYS_AUTOAUTH_RULE_DEL    141
#define OLT_SET_SYS_AUTOAUTH_RULE_CLEAR  142 /* no buffer */
#define OLT_SET_PORT_ACL                 144
#define OLT_SET_PORT_ACL_DEL             145
#define OLT_SET_PORT_ACL_DEL_ALL         146
#define OLT_SET_PORT_VLAN_AGG            148
#define OLT_SET_PORT_VLAN_AGG_DEL        149
#define OLT_SET_PORT_VLAN_AGG_DEL_ALL    150
#define OLT_SET_SLOT_VLAN_TYPE_CFG       152
#define OLT_SET_SLOT_OPERATE             175
#define OLT_SET_SLOT_PLUGGED_IN          176
#define OLT_SET_OAM_DUMP_INFO            177
#define OLT_SET_DEBUG_INFO               178
#define OLT_SET_ROGUE_MANUAL_DETECT      179 /* without a buffer too */

/* OLT get. */
#define OLT_GET_LINK_STATUS          2
#define OLT_GET_LINK_DDM_INFO        3
#define OLT_GET_LINK_DDM_INFO_REMOTE 4
#define OLT_GET_LINK_SFP_INFO        5
#define OLT_GET_PORT_SHUTDOWN        7
#define OLT_GET_PORT_P2P             9
#define OLT_GET_PORT_AUTOAUTH_SW     10 /* also 137 */
#define OLT_GET_PORT_ENCRYPT         12
#define OLT_GET_PORT_ALARM_DG        14
#define OLT_GET_PORT_CFG             15
#define OLT_GET_PORT_STATS           16
#define OLT_GET_PORT_STATS_CLEAR     17 /* no buffer */
#define OLT_GET_PORT_AUTO_MEASURE_SW 28
#define OLT_GET_LINK_MAC_TABLE       38
#define OLT_GET_LINK_MAC_TABLE_FIND  39
#define OLT_GET_LINK_TRX_WORK_PARAM  59
#define OLT_GET_SYS_AUTOFIND_AGING   72
#define OLT_GET_SYS_AGING_TIMER      74
#define OLT_GET_ONU_AUTO_AGING_1     76 /* 76, 78, 80: one case, told apart by the id */
#define OLT_GET_ONU_AUTO_AGING_2     78
#define OLT_GET_ONU_AUTO_AGING_3     80
#define OLT_GET_SYS_CONFLICT_CHECK   87
#define OLT_GET_SYS_LASER_CONTROL    89
#define OLT_GET_ONU_UPGRADE_STATUS   91
#define OLT_GET_VLANPOOL             95
#define OLT_GET_PORT_AUTOFIND_SW     104
#define OLT_GET_PORT_PREDETERMINE_SW 105
#define OLT_GET_PORT_POWERLIMIT      106
#define OLT_GET_AUTOFIND_FIRST       107
#define OLT_GET_AUTOFIND_BY_MAC      108
#define OLT_GET_AUTOFIND_BY_LLID     109
#define OLT_GET_AUTOFIND_DEL_FIRST   110
#define OLT_GET_AUTOFIND_DEL_BY_LLID 111
#define OLT_GET_AUTOFIND_DEL_BY_MAC  112
#define OLT_GET_ONU_AUTH             113
#define OLT_GET_ONU_AUTH_FIRST       114
#define OLT_GET_ONU_BY_MAC           115
#define OLT_GET_ONU_BY_LOID          116
#define OLT_GET_ONU_BY_DESC          117
#define OLT_GET_ONU_REG_STATISTICS   118
#define OLT_GET_PREDETERMINE_PROFILE 127
#define OLT_GET_BLACKLIST_FIRST      131
#define OLT_GET_PORT_AUTH_MODE       133
#define OLT_GET_SYS_AUTOAUTH_SW      135
#define OLT_GET_PORT_AUTOAUTH_SW_2   137
#define OLT_GET_SYS_AUTOAUTH_MODE    139
#define OLT_GET_SYS_AUTOAUTH_RULE    143
#define OLT_GET_PORT_ACL             147
#define OLT_GET_PORT_VLAN_AGG        151
#define OLT_GET_DEV_VLAN_TYPE        153
#define OLT_GET_ONU_BW_FIRST         154
#define OLT_GET_ONU_BW               155
#define OLT_GET_SLOT_READY           173
#define OLT_GET_SLOT_STATE           174

/* ONU set ("live" ones speak to the ONU at once and need it online). */
#define ONU_SET_DEACTIVE               68
#define ONU_SET_DESC                   70
#define ONU_SET_RESET                  71 /* live, no buffer */
#define ONU_SET_DEREG                  72 /* live, no buffer */
#define ONU_SET_CFG_DEFAULT            73 /* no buffer */
#define ONU_SET_LASER_CONTROL          74 /* live */
#define ONU_SET_LASER_CONTROL_ALL      75
#define ONU_SET_UPGRADE_COMMIT         102 /* no buffer */
#define ONU_SET_IPCONFIG               103
#define ONU_SET_IPCONFIG_CLEAR         104 /* no buffer */
#define ONU_SET_SNMP                   106
#define ONU_SET_SNMP_CLEAR             107 /* no buffer */
#define ONU_SET_MC_MODE                109
#define ONU_SET_MC_CTRL                111 /* live */
#define ONU_SET_SLA                    113
#define ONU_SET_SLA_CLEAR              114 /* no buffer */
#define ONU_SET_ALARM                  116
#define ONU_SET_ALARM_CLEAR            118 /* no buffer */
#define ONU_SET_OPTICAL_ALARM          119
#define ONU_SET_OPTICAL_ALARM_CLEAR    120 /* no buffer */
#define ONU_SET_DBA                    122
#define ONU_SET_DBA_CLEAR              123 /* no buffer */
#define ONU_SET_DN_BW                  124
#define ONU_SET_DN_BW_CLEAR            125 /* no buffer */
#define ONU_SET_FEC_SW                 127
#define ONU_SET_FEC_SW_CLEAR           128 /* no buffer */
#define ONU_SET_DBA_THRESHOLD          129
#define ONU_SET_DBA_THRESHOLD_CLEAR    130 /* no buffer */
#define ONU_SET_ENCRYPT_SW             132
#define ONU_SET_ENCRYPT_SW_CLEAR       133 /* no buffer */
#define ONU_SET_ENCRYPT_SW_GET         134
#define ONU_SET_RING_CHECK_SW          135
#define ONU_SET_RING_SHUTDOWN_SW       137
#define ONU_SET_RING_DEACTIVATE_SW     139
#define ONU_SET_PORT_ISOLATE_SW        141
#define ONU_SET_MAC_AGING              142
#define ONU_SET_MC_FAST_LEAVE_SW       143
#define ONU_SET_MC_FAST_LEAVE_SW_CLEAR 144 /* no buffer */
#define ONU_SET_PM_RESET               183 /* live */
#define ONU_SET_PM_CFG                 185
#define ONU_SET_PM_ALL                 187
#define ONU_SET_DISP_OPTICAL_ALARM     191
#define ONU_SET_ACL                    207
#define ONU_SET_ACL_DEL                208
#define ONU_SET_ACL_DEL_ALL            209
#define ONU_SET_VLAN_AGG               211
#define ONU_SET_VLAN_AGG_DEL           212
#define ONU_SET_VLAN_AGG_DEL_ALL       213
#define ONU_SET_VLAN_MODE              215
#define ONU_SET_VLAN_ACCESS            217
#define ONU_SET_DISP_STAT_ALARM        219
#define ONU_SET_WIFI_WAN_CLEAR_ALL     233 /* live, no buffer */
#define ONU_SET_WIFI_CFG_RESTORE       235 /* live, no buffer */
#define ONU_SET_WIFI_ADMIN             237 /* live */
#define ONU_SET_WIFI_PARA              241 /* live */
#define ONU_SET_WIFI_SSID              245 /* live */
#define ONU_SET_WIFI_SSID_MAXSTA       248 /* live */
#define ONU_SET_WIFI_WAN_MTU           252 /* live */
#define ONU_SET_WIFI_WAN_CONN          256 /* live */
#define ONU_SET_WIFI_WAN_DEL_BY_NAME   258 /* live */
#define ONU_SET_WIFI_WAN_UPGRADE       261 /* live */
#define ONU_SET_VOIP_FAX_MODEM         274
#define ONU_SET_VOIP_GLOBAL_PARA       275
#define ONU_SET_VOIP_H248_PARA         276
#define ONU_SET_VOIP_H248_RIP_TID      277
#define ONU_SET_VOIP_IAD_OP            278 /* live */
#define ONU_SET_VOIP_SIP_PARA          279
#define ONU_SET_SIP_DIGIT_MAP          283
#define ONU_SET_SIP_DIGIT_MAP_RESTORE  284 /* live */
#define ONU_SET_MAC_LIMIT              285
#define ONU_SET_DHCP_SERVER_LAN_INFO   288 /* live */
#define ONU_SET_DHCP_SERVER_INFO       290 /* live */

/* ONU get (every one needs a buffer). */
#define ONU_GET_ONLINE                 3  /* the LLID lookup's result alone */
#define ONU_GET_FASTLEAVE_ABILITY      22 /* live */
#define ONU_GET_DEACTIVE               69
#define ONU_GET_OPM_DIAG               102 /* live */
#define ONU_GET_OPM_DIAG_STORED        103 /* live */
#define ONU_GET_IPCONFIG               105
#define ONU_GET_SNMP                   108
#define ONU_GET_MC_MODE                110
#define ONU_GET_MC_CTRL                112 /* live */
#define ONU_GET_SLA                    115
#define ONU_GET_ALARM                  117
#define ONU_GET_OPTICAL_ALARM          121
#define ONU_GET_DN_BW                  126
#define ONU_GET_DBA_THRESHOLD          131 /* live */
#define ONU_GET_RING_CHECK_SW          136
#define ONU_GET_RING_SHUTDOWN_SW       138
#define ONU_GET_RING_DEACTIVATE_SW     140
#define ONU_GET_SYS_PERF               145 /* live */
#define ONU_GET_PM_DATA                184 /* live */
#define ONU_GET_PM_CFG                 186
#define ONU_GET_DISP_OPTICAL_ALARM     192
#define ONU_GET_OPTICAL_ALARM_CFG      193 /* live */
#define ONU_GET_CFG                    201
#define ONU_GET_CFG_CAP                202
#define ONU_GET_REPORTED_CAP           203 /* live */
#define ONU_GET_VER_INFO               204 /* live */
#define ONU_GET_CFG_RECORD             205
#define ONU_GET_EXT_MODEL              206 /* live */
#define ONU_GET_ACL                    210
#define ONU_GET_VLAN_AGG               214
#define ONU_GET_VLAN_MODE              216
#define ONU_GET_VLAN_ACCESS            218
#define ONU_GET_DISP_STAT_ALARM        220
#define ONU_GET_PON_ALARM_CFG          221 /* live */
#define ONU_GET_PROFILE_BINDINGS       225
#define ONU_GET_WIFI_ADMIN             239 /* live */
#define ONU_GET_WIFI_VER               240 /* live */
#define ONU_GET_WIFI_PARA              243 /* live */
#define ONU_GET_WIFI_SSID              244 /* live */
#define ONU_GET_WIFI_SSID_MAXSTA       247 /* live */
#define ONU_GET_WIFI_WAN_CONN_ALL      250 /* live */
#define ONU_GET_WIFI_WAN_MTU           251 /* live */
#define ONU_GET_WIFI_WAN_CONN          253 /* live */
#define ONU_GET_WIFI_WAN_CONN_STATUS   260 /* live */
#define ONU_GET_VOIP_H248_IAD_OP       262 /* live */
#define ONU_GET_VOIP_IAD_INFO          263 /* live */
#define ONU_GET_VOIP_FAX_MODEM         264 /* live */
#define ONU_GET_VOIP_GLOBAL_PARA       265 /* live */
#define ONU_GET_VOIP_H248_PARA         266 /* live */
#define ONU_GET_VOIP_H248_RIP_TID      267 /* a store read after the capability check */
#define ONU_GET_VOIP_H248_RTP_TID_INFO 268 /* live */
#define ONU_GET_VOIP_SIP_PARA          269 /* live */
#define ONU_GET_MAC_LIMIT              286 /* live */
#define ONU_GET_DHCP_SERVER_LAN_INFO   287 /* live */
#define ONU_GET_DHCP_SERVER_INFO       289 /* live */

/* ONU-port set (UNI port number 0-based). */
#define ONU_PORT_SET_MVLAN              146
#define ONU_PORT_SET_MVLAN_DEL          147
#define ONU_PORT_SET_VLAN               149
#define ONU_PORT_SET_VLAN_DEL           150
#define ONU_PORT_SET_VLAN_CLEAR         151 /* no buffer */
#define ONU_PORT_SET_NATIVE_VLAN        153
#define ONU_PORT_SET_SPEED_DUPLEX       154
#define ONU_PORT_SET_NEG_RESTART        155 /* live, no buffer */
#define ONU_PORT_SET_FLOW_CONTROL_SW    156
#define ONU_PORT_SET_ETH_OP_STATE       157
#define ONU_PORT_SET_CATV_OP_STATE      158
#define ONU_PORT_SET_STORM_CONTROL      159
#define ONU_PORT_SET_MC_VLAN            160
#define ONU_PORT_SET_MC_VLAN_DEL        161
#define ONU_PORT_SET_MC_VLAN_CLEAR      162 /* no buffer */
#define ONU_PORT_SET_MC_MAX_GROUP       164
#define ONU_PORT_SET_MC_MAX_GROUP_CLEAR 166 /* no buffer */
#define ONU_PORT_SET_MAX_MAC            167
#define ONU_PORT_SET_MAX_MAC_CLEAR      168 /* no buffer */
#define ONU_PORT_SET_LEARNED_MAC_CLEAR  169 /* live, no buffer */
#define ONU_PORT_SET_UP_POLICING        170
#define ONU_PORT_SET_UP_POLICING_CLEAR  171 /* no buffer */
#define ONU_PORT_SET_DN_POLICING        173
#define ONU_PORT_SET_DN_POLICING_CLEAR  174 /* no buffer */
#define ONU_PORT_SET_CLASSIFICATION     194
#define ONU_PORT_SET_CLASSIF_RULE       195
#define ONU_PORT_SET_CLASSIF_UNBIND     196 /* no buffer */
#define ONU_PORT_SET_CLASSIF_RULE_CLEAR 197
#define ONU_PORT_SET_DISP_STAT_ALARM    222
#define ONU_PORT_SET_CATV_ADMIN         227 /* live */
#define ONU_PORT_SET_CATV_GAIN_CTRL     229 /* live */
#define ONU_PORT_SET_CATV_ALARM_THRESH  231 /* live */
#define ONU_PORT_SET_POTS_ADMIN         280
#define ONU_PORT_SET_POTS_H248_USER_TID 281
#define ONU_PORT_SET_POTS_SIP_USER_PARA 282

/* ONU-port get (every one needs a buffer). */
#define ONU_PORT_GET_MVLAN              148
#define ONU_PORT_GET_MC_VLAN            163
#define ONU_PORT_GET_MC_MAX_GROUP       165
#define ONU_PORT_GET_UP_POLICING        172
#define ONU_PORT_GET_DN_POLICING        175
#define ONU_PORT_GET_PORT_INFO          177 /* live */
#define ONU_PORT_GET_CATV_ADMIN_CTC     180 /* live */
#define ONU_PORT_GET_MAC_TABLE          181 /* live */
#define ONU_PORT_GET_VLAN_CTC           182 /* live */
#define ONU_PORT_GET_CLASSIFICATION     198
#define ONU_PORT_GET_CLASSIF_LIVE       199 /* live */
#define ONU_PORT_GET_ETH_CFG            200
#define ONU_PORT_GET_DISP_STAT_ALARM    223
#define ONU_PORT_GET_ALARM_CFG          224 /* live */
#define ONU_PORT_GET_CATV_INFO          226 /* live */
#define ONU_PORT_GET_CATV_ADMIN         228 /* live */
#define ONU_PORT_GET_CATV_GAIN_CTRL     230 /* live */
#define ONU_PORT_GET_CATV_ALARM_THRESH  232 /* live */
#define ONU_PORT_GET_POTS_H248_USER_TID 270 /* live */
#define ONU_PORT_GET_POTS_SIP_USER_PARA 271 /* live */
#define ONU_PORT_GET_POTS_STATUS        272 /* live */
#define ONU_PORT_GET_POTS_ADMIN         273 /* live */

/* The six case tables. */
enum hw_cmd_table {
    HW_OLT_GET = 0,
    HW_OLT_SET = 1,
    HW_ONU_GET = 2,
    HW_ONU_SET = 3,
    HW_ONU_PORT_GET = 4,
    HW_ONU_PORT_SET = 5,
};

/* What an OLT case works on: the caller's port id and what the dispatcher derived from it (not
 * meaningful for port id 255), the identifier (for the cases several identifiers share) and the
 * caller's buffer. */
struct hw_olt_req {
    uint32_t cmd;
    uint8_t port_id;
    uint8_t slot_id;
    uint8_t dev_id;
    uint8_t pon_id;
    void *buf;
};
typedef uint32_t (*hw_olt_case)(const struct hw_olt_req *req);

/* What an ONU or ONU-port case works on. lookup is the result of the ONU's LLID lookup (0 when
 * it is online, then llid holds its LLID index); a live case runs only when it is 0, a store
 * case runs whatever it is. */
struct hw_onu_req {
    uint32_t cmd;
    uint8_t port_id;
    uint8_t onu_id;
    uint8_t uni; /* 0-based UNI port number of the ONU-port cases */
    uint8_t dev_id;
    uint8_t pon_id;
    uint8_t llid;
    uint32_t lookup;
    void *buf;
};
typedef uint32_t (*hw_onu_case)(const struct hw_onu_req *req);

/* Fills (or, with none, empties) the case of an identifier: 0; 4 for a table of the other kind,
 * an identifier that has no case in that table, or one the adapter answers itself (OLT get 117,
 * OLT set 175 and 178, ONU get 3). */
uint32_t qel_epon_hw_olt_case_set(uint32_t table, uint32_t cmd, hw_olt_case fn);
uint32_t qel_epon_hw_onu_case_set(uint32_t table, uint32_t cmd, hw_onu_case fn);
/* The case an identifier has now; NULL without one. */
hw_olt_case qel_epon_hw_olt_case_get(uint32_t table, uint32_t cmd);
hw_onu_case qel_epon_hw_onu_case_get(uint32_t table, uint32_t cmd);

#ifdef __cplusplus
}
#endif

#endif
