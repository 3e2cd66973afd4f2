// Module initialisation in its fixed order, and the CLI command groups.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "core/log.h"
#include "core/onuAlarm.h"
#include "core/eponDevQueue.h"
#include "core/ponDaemon.h"
#include "core/ponStart.h"
#include "driver/epon_drv_olc4.h"
#include "driver/hwAdapter.h"
#include "onu/classif.h"
#include "onu/onuVty.h"
#include "pon/acl.h"
#include "pon/onuraVty.h"
#include "pon/ponCliFlat.h"
#include "pon/poncfg.h"
#include "pon/vlanagg.h"
#include "pon/ponVty.h"
#include "profiles/alarmProfile.h"
#include "profiles/dbaProfile.h"
#include "profiles/lineProfile.h"
#include "profiles/opticalAlarmProfile.h"
#include "profiles/slaProfile.h"
#include "profiles/srvProfile.h"
#include "profiles/trafficProfile.h"

namespace {

struct dev_init_step {
    uint32_t (*init)(void);
    const char *failure;
};

uint32_t adapter_init(void) {
    epon_adapter_init(); // reports no failure
    return 0;
}
uint32_t onu_alarm_init(void) {
    return uint32_t(qel_epon_onu_alarm_init());
}
uint32_t dev_queue_init(void) {
    return uint32_t(qel_epon_dev_queue_init());
}

// The failure texts are kept as given, "moudle" included (ARCHITECTURE.md).
const dev_init_step kSteps[] = {
    {gax_gpon_dbaprofile_init, "Init gpon dba profile failed!"},
    {gax_gpon_lineprofile_init, "Init gpon line profile failed!"},
    {gax_gpon_srvprofile_module_init, "Init gpon service profile failed!"},
    {qel_epon_slaprofile_module_init, "Init gpon sla profile failed!"},
    {qel_epon_alarmprofile_init, "Init gpon alarm profile failed!"},
    {qel_epon_optical_alarmprofile_init, "Init gpon optical alarm profile failed!"},
    {gax_gpon_trafficprofile_init, "Init gpon ont traffic profile failed!"},
    {adapter_init, nullptr},
    {gax_gpon_poncfg_module_init, "Init gpon cfg moudle failed!"},
    {onu_alarm_init, "Init gpon onu alarm failed!"},
    {dev_queue_init, "Init pon dev queue failed!"},
    {qel_epon_classif_module_init, "Init pon classif moudle failed!"},
    {qel_epon_vlan_aggregation_init, "Init pon vlan aggregation moudle failed!"},
    {qel_epon_drv_olc4_init, "Wait pon device ready timeout!"},
};

} // namespace

extern "C" {

int qel_epon_dev_init(void) {
    qellog_debug(7, "[DCTL] Start to init gpon device!");
    for (const dev_init_step &s : kSteps) {
        if (s.init() == 0) continue;
        // The daemon's own log writes nothing here: the live log and standard error say why
        // start-up stops.
        qellog_err("%s", s.failure);
        zlog_err(ponm, "%s", s.failure);
        fprintf(stderr, "%s\n", s.failure);
        return 1;
    }
    return 0;
}

void qel_epon_cmd_init(struct lyr_ctx *lc) {
    epon_vty_port_install(lc);
    epon_vty_dba_profile_install(lc);
    epon_vty_sla_profile_install(lc);
    GponVty_LineProfile_install(lc);
    epon_vty_srv_profile_install(lc);
    GponVty_TrafficProfile_install(lc);
    eponVty_AlarmProfile_install(lc);
    eponVty_OpticalAlarmProfile_install(lc);
    GponVty_OnuRa_install(lc);
    GponVty_OnuCfg_install(lc);
    epon_vty_vlanagg_install(lc);
    pon_cli_init(lc);
    pon_debug_init(lc);
    // The ACL and classification groups are left out of a normal start; the setting brings
    // them (and the saved ACL lines they read back) in.
    const char *acl = getenv("PON_ACL_COMMANDS");
    if (acl && strcmp(acl, "1") == 0) {
        epon_vty_acl_install(lc);
        epon_vty_classif_install(lc);
    }
}

} // extern "C"
