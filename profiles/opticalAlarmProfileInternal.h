// Inside the optical-alarm profile store and its commands.
#ifndef PON_PROFILES_OPTICALALARMPROFILEINTERNAL_H
#define PON_PROFILES_OPTICALALARMPROFILEINTERNAL_H

#include "profiles/opticalAlarmProfile.h"

extern "C" app_return_code qel_epon_optical_alarmprofile_create_profile_0(void);

namespace optical {

// The setter of threshold entry 0-19.
app_return_code set_threshold(uint16_t number, unsigned entry, int32_t threshold, int32_t restore);

} // namespace optical

#endif
