// The chip link's start-up within the driver's bring-up. Once the link's core is initialised it
// takes the chips' requests, and a chip that asks for its image is served through a status
// event (download): an event raised before its handler is registered is lost, and the chip,
// whose later requests wait for that download, is never loaded. The link's socket is not
// opened here and its core start is only recorded (the linker's --wrap).
#include <gtest/gtest.h>

#include "driver/epon_drv_olc4.h"
#include "sdk/link/link.h"

namespace {

int g_core_inits = 0;
bool g_status_handled_at_core_init = false;

void probe(uint16_t, uint32_t, void *, uint32_t) {}

} // namespace

extern "C" {
uint32_t __wrap_cs_pkt_init(uint32_t, uint32_t) {
    return 0;
}
void __wrap_cs_sdk_core_init(uint32_t, uint32_t) {
    g_core_inits++;
    // A handler in place refuses another one.
    g_status_handled_at_core_init = olt_evt_reg(0, probe, 0) != 0;
    if (!g_status_handled_at_core_init) olt_evt_unreg(0, probe, 0);
}
}

TEST(Olc4Init, TheChipStatusEventHasItsHandlerBeforeTheLinkTakesRequests) {
    ASSERT_EQ(0u, qel_epon_drv_olc4_init());
    EXPECT_EQ(g_core_inits, 1);
    EXPECT_TRUE(g_status_handled_at_core_init);
}
