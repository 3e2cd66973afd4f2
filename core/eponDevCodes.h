/* The application codes: number, name and operator text of each, in one list. */
#ifndef PON_CORE_EPONDEVCODES_H
#define PON_CORE_EPONDEVCODES_H

/* X(number, name, text). Numbers and words stay as they are, odd spellings too: operators read
 * them (see ARCHITECTURE.md). The texts table and the names are both built from this list. */
// clang-format off
#define APP_RETURN_CODES(X) \
    X(  0, APP_SUCCESS, "Success") \
    X(  1, APP_ERROR, "Error") \
    X(  2, APP_GENERAL_ERROR, "General error") \
    X(  3, APP_NO_MEMORY, "No enought memory") \
    X(  4, APP_INVALID_PARAM, "Invalid parameter") \
    X(  5, APP_INNER_ERROR, "Inner error") \
    X(  6, APP_NOT_SUPPORT, "Not support") \
    X(  7, APP_TIMEOUT, "Timeout") \
    X(  8, APP_CONFIG_REPEATED, "Make configuration repeatedly") \
    X(  9, APP_CONFIG_CONFLICT, "Configuration conflict or not exist") \
    X( 10, APP_CONFIG_NOT_EXIST, "The configuration does not exist") \
    X( 11, APP_PON_BUSY, "The PON port is busy now, please try later") \
    X( 12, APP_PON_NOT_READY, "The PON port is not ready now, please try later") \
    X( 13, APP_SILENCE_TABLE_FULL, "Silence table is full") \
    X( 14, APP_ONT_NOT_IN_SILENCE, "The ONT do not exist in the silence table") \
    X( 15, APP_BLACKLIST_FULL, "The blacklist entry number reaches the upper limit") \
    X( 16, APP_LLID_NOT_REGISTERED, "The LLID is not registered") \
    X( 17, APP_ONT_BUSY, "The ONT is busy now, please try later") \
    X( 18, APP_ONT_OFFLINE, "The ONT is offline") \
    X( 19, APP_ONT_NOT_EXIST, "The ONT is not exist") \
    X( 20, APP_ONT_ID_OCCUPIED, "The ONT ID is occupied") \
    X( 21, APP_ONT_ALREADY_EXIST, "The ONT already exist") \
    X( 22, APP_AUTH_TABLE_FULL, "The authentication table is full") \
    X( 23, APP_NO_FREE_ONU_ID, "NO free ONU ID for this ONU") \
    X( 24, APP_UNKNOWN_AUTH_MODE, "Unknown auth mode") \
    X( 25, APP_ONT_AUTH_IN_OTHER_PORT, "The ONT has been authenticate in another port") \
    X( 26, APP_ONT_IN_BLACKLIST, "The ONT has been exist in the black-list") \
    X( 27, APP_PORT_AUTH_MODE_CONFLICT, "Confilct with the port authentication mode") \
    X( 28, APP_NO_BANDWIDTH, "No enought bandwidth") \
    X( 29, APP_ONT_ETH_PORT_NOT_EXIST, "The ONT ethernet port does not exist") \
    X( 30, APP_PORT_NOT_IN_VLAN, "The port has not been added to the specified VLAN") \
    X( 31, APP_ONT_CATV_NOT_EXIST, "The ONT catv port does not exist") \
    X( 32, APP_ONT_WIFI_NOT_EXIST, "The ONT wifi does not exist") \
    X( 33, APP_WAN_NOT_EXIST, "The WAN does not exist") \
    X( 34, APP_ONT_VOIP_NOT_EXIST, "The ONT voip does not exist") \
    X( 35, APP_AUTO_AUTH_MODE_CONFLICT, "The ONT automatic authentication mode conflict") \
    X( 36, APP_AUTO_AUTH_RULE_EXIST, "The ONT automatic authentication rule entry exist") \
    X( 37, APP_AUTO_AUTH_RULE_CONFLICT, "The ONT automatic authentication rule conflict") \
    X( 38, APP_AUTO_AUTH_RULE_FULL, "The ONT automatic authentication rule is full") \
    X( 39, APP_LOAD_ALREADY_START, "The ONT load process already start") \
    X( 40, APP_LOAD_NOT_START, "The ONT load process not start") \
    X( 41, APP_LOAD_IN_PROGRESS, "The ONT load was in progress") \
    X( 42, APP_LOAD_NOT_IN_PROGRESS, "The ONT load was not in progress") \
    X( 43, APP_LOAD_ONT_SELECTED, "The ONT has been select to be load") \
    X( 44, APP_LOAD_ONT_NOT_SELECTED, "The ONT was not selected to be load") \
    X( 45, APP_LOAD_NOT_WAITING_COMMIT, "The ONT load was not waiting commit") \
    X( 46, APP_LOAD_FILE_OPEN_ERROR, "The ONT load file open error") \
    X( 47, APP_LOAD_FILE_NOT_ACCEPTABLE, "The ONT load file is not acceptable") \
    X( 48, APP_DBA_PROFILE_EXIST, "The dba profile already exists") \
    X( 49, APP_DBA_PROFILE_NOT_EXIST, "The dba profile does not exist") \
    X( 50, APP_DBA_PROFILE_BOUND, "The dba profile has been bound") \
    X( 51, APP_DBA_PROFILE_NAME_INVALID, "The dba profile name is invalid") \
    X( 52, APP_DBA_PROFILE_TABLE_FULL, "The dba profile table is full") \
    X( 53, APP_SRV_PROFILE_EXIST, "The service profile already exists") \
    X( 54, APP_SRV_PROFILE_NOT_EXIST, "The service profile does not exist") \
    X( 55, APP_SRV_PROFILE_BOUND, "The service profile has been bound") \
    X( 56, APP_SRV_PROFILE_TABLE_FULL, "The service profile table is full") \
    X( 57, APP_SRV_PROFILE_NAME_INVALID, "The service profile name is invalid") \
    X( 58, APP_SRV_PROFILE_IN_POLICY_AUTH, "The service profile has been used for ONT policy-auth") \
    X( 59, APP_LINE_PROFILE_EXIST, "The line profile already exists") \
    X( 60, APP_LINE_PROFILE_NOT_EXIST, "The line profile does not exist") \
    X( 61, APP_LINE_PROFILE_BOUND, "The line profile has been bound") \
    X( 62, APP_LINE_PROFILE_TABLE_FULL, "The line profile table is full") \
    X( 63, APP_LINE_PROFILE_NAME_INVALID, "The line profile name is invalid") \
    X( 64, APP_LINE_PROFILE_IN_POLICY_AUTH, "The line profile has been used for ONT policy-auth") \
    X( 65, APP_SLA_PROFILE_EXIST, "The sla profile already exists") \
    X( 66, APP_SLA_PROFILE_NOT_EXIST, "The sla profile does not exist") \
    X( 67, APP_SLA_PROFILE_BOUND, "The sla profile has been bound") \
    X( 68, APP_SLA_PROFILE_NOT_BOUND, "The sla profile has not been bound") \
    X( 69, APP_SLA_PROFILE_NAME_INVALID, "The sla profile name is invalid") \
    X( 70, APP_SLA_PROFILE_TABLE_FULL, "The sla profile table is full") \
    X( 71, APP_ALARM_PROFILE_EXIST, "The alarm profile already exists") \
    X( 72, APP_ALARM_PROFILE_NOT_EXIST, "The alarm profile does not exist") \
    X( 73, APP_ALARM_PROFILE_BOUND, "The alarm profile has been bound") \
    X( 74, APP_ALARM_PROFILE_NOT_BOUND, "The alarm profile has not been bound") \
    X( 75, APP_ALARM_PROFILE_NAME_INVALID, "The alarm profile name is invalid") \
    X( 76, APP_ALARM_PROFILE_TABLE_FULL, "The alarm profile table is full") \
    X( 77, APP_OPTICAL_PROFILE_EXIST, "The optical alarm profile already exists") \
    X( 78, APP_OPTICAL_PROFILE_NOT_EXIST, "The optical alarm profile does not exist") \
    X( 79, APP_OPTICAL_PROFILE_BOUND, "The optical alarm profile has been bound") \
    X( 80, APP_OPTICAL_PROFILE_NOT_BOUND, "The optical alarm profile has not been bound") \
    X( 81, APP_OPTICAL_PROFILE_NAME_INVALID, "The optical alarm profile name is invalid") \
    X( 82, APP_OPTICAL_PROFILE_TABLE_FULL, "The optical alarm profile table is full") \
    X( 83, APP_CLASS_PROFILE_EXIST, "The classification profile already exists") \
    X( 84, APP_CLASS_PROFILE_NOT_EXIST, "The classification profile does not exist") \
    X( 85, APP_CLASS_PROFILE_BOUND, "The classification profile has been bound") \
    X( 86, APP_CLASS_PROFILE_NOT_BOUND, "The classification profile has not been bound") \
    X( 87, APP_CLASS_PROFILE_NAME_INVALID, "The classification profile name is invalid") \
    X( 88, APP_CLASS_PROFILE_TABLE_FULL, "The classification profile table is full") \
    X( 89, APP_TRAFFIC_PROFILE_EXIST, "The traffic profile already exists") \
    X( 90, APP_TRAFFIC_PROFILE_NOT_EXIST, "The traffic profile does not exist") \
    X( 91, APP_TRAFFIC_PROFILE_BOUND, "The traffic profile has been bound") \
    X( 92, APP_TRAFFIC_PROFILE_NOT_BOUND, "The traffic profile has not been bound") \
    X( 93, APP_TRAFFIC_PROFILE_NAME_INVALID, "The traffic profile name is invalid") \
    X( 94, APP_TRAFFIC_PROFILE_TABLE_FULL, "The traffic profile table is full") \
    X( 95, APP_ACL_ID_INVALID, "The acl id is invalid") \
    X( 96, APP_ACL_IN_USE, "The acl is in use and can not be modified") \
    X( 97, APP_ACL_INVALID, "The acl is invalid") \
    X( 98, APP_ACL_INSTALL_FULL, "The installed acl number reaches the upper limit") \
    X( 99, APP_ACL_INSTALLED, "The acl has been installed before") \
    X(100, APP_ACL_NOT_INSTALLED, "The acl has not been installed before") \
    X(101, APP_ACL_INSTALL_FAILED, "Failed to install the acl to the device") \
    X(102, APP_RULE_ACL_ID_INVALID, "The acl id is invalid") \
    X(103, APP_RULE_ACL_IN_USE, "The acl is in use and can not be modified") \
    X(104, APP_RULE_IN_USE, "The rule is in use and can not be modified") \
    X(105, APP_RULE_ID_INVALID, "The rule id is invalid") \
    X(106, APP_MATCH_ID_INVALID, "The match id is invalid") \
    X(107, APP_PRECEDENCE_IN_USE, "The precedence is in use for other rule") \
    X(108, APP_MATCH_FULL, "The match number reaches the upper limit") \
    X(109, APP_RULE_ACL_INVALID, "The acl is invalid") \
    X(110, APP_RULE_INVALID, "The rule is invalid") \
    X(111, APP_MATCH_INVALID, "The match is invalid") \
    X(112, APP_RULE_ACL_INSTALLED, "The acl has been installed before") \
    X(113, APP_RULE_ACL_NOT_INSTALLED, "The acl has not been installed before") \
    X(114, APP_RULE_ACL_INSTALL_FAILED, "Failed to install the acl to the device") \
    X(115, APP_VLAN_POOL_EXIST, "The VLAN pool already exists") \
    X(116, APP_VLAN_POOL_NOT_EXIST, "The VLAN pool does not exists") \
    X(117, APP_VLAN_POOL_IN_USE, "The VLAN pool in use and can not be modified") \
    X(118, APP_VLAN_POOL_FULL, "The VLAN pool number reaches the upper limit") \
    X(119, APP_VLAN_AGGR_FULL, "The vlan aggregation number reaches the upper limit") \
    X(120, APP_VLAN_AGGR_CONFIGURED, "The vlan aggregation has been configured before") \
    X(121, APP_VLAN_AGGR_SET_FAILED, "Failed to configure the vlan aggregation to the device") \
    X(122, APP_CVLAN_RANGE_OVERLAP, "The cvlan range has existed in other range") \
    X(123, APP_VLAN_AGGR_NOT_EXIST, "The vlan aggregation has not existed") \
    X(124, APP_ONT_NOT_ONLINE_DEFERRED, "The ONT does not online,the configure will be sent after the ONT online") \
    X(125, APP_VLAN_AGGR_TYPE_FAILED, "Failed to configure the vlan aggregation type")
// clang-format on

#endif
