// The real tables the driver tests run against, made as start-up makes them: the seven profile
// stores (the driver binds and releases profiles in them) and the OLT database of one slot.
#pragma once

#include "driver/epon_drv_db.h"
#include "profiles/alarmProfile.h"
#include "profiles/dbaProfile.h"
#include "profiles/lineProfile.h"
#include "profiles/opticalAlarmProfile.h"
#include "profiles/slaProfile.h"
#include "profiles/srvProfile.h"
#include "profiles/trafficProfile.h"

inline void start_profile_stores() {
    gax_gpon_dbaprofile_init();
    gax_gpon_trafficprofile_init();
    gax_gpon_lineprofile_init();
    gax_gpon_srvprofile_module_init();
    qel_epon_slaprofile_module_init();
    qel_epon_alarmprofile_init();
    qel_epon_optical_alarmprofile_init();
}

// The stores, then a database of one slot with two chips and eight PON ports.
inline void start_profiles_and_db() {
    start_profile_stores();
    qel_epon_drv_db_init(1, 2, 8, 0);
}
