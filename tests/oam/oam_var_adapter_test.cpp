// The adapter's ONU cases that ask the ONU over OAM exist after the driver's start-up: an
// unknown ONU gets the lookup's "not exist" (19) where an identifier without a case gets 6.
#include <gtest/gtest.h>

#include "driver/eponCmdId.h"
#include "driver/hwAdapter.h"

namespace {

TEST(OamVarAdapter, LiveOnuCasesAreWiredAtStartUp) {
    epon_adapter_init();
    alignas(8) uint8_t buf[4096] = {};
    for (uint32_t cmd :
         {ONU_GET_FASTLEAVE_ABILITY, ONU_GET_OPM_DIAG, ONU_GET_MC_CTRL, ONU_GET_DBA_THRESHOLD,
          ONU_GET_PM_DATA, ONU_GET_OPTICAL_ALARM_CFG, ONU_GET_PON_ALARM_CFG})
        EXPECT_EQ(19u, qel_epon_hw_onu_get(0, 7, cmd, buf)) << cmd;
    for (uint32_t cmd : {ONU_SET_RESET, ONU_SET_LASER_CONTROL, ONU_SET_MC_CTRL, ONU_SET_PM_RESET})
        EXPECT_EQ(19u, qel_epon_hw_onu_set(0, 7, cmd, buf)) << cmd;
    EXPECT_EQ(6u, qel_epon_hw_onu_get(0, 7, 188, buf)) << "an identifier without a case";
    // The whole PON port's laser control needs no ONU; without a chip its send fails.
    EXPECT_NE(6u, qel_epon_hw_onu_set(0, 7, ONU_SET_LASER_CONTROL_ALL, buf));
}

} // namespace
