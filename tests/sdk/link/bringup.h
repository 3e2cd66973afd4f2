// The EPON driver's chip bring-up order, for the link's tests and its benchmark.
#pragma once

#include "sdk/link/link.h"

namespace harness {

inline void driver_bring_up_order() {
    cs_osal_core_init();
    cs_mempool_init(30);
    cs_timer_init();
    cs_log_init(1024);
    psg_demo_init();
    cs_pkt_frame_hdl_reg(cs_ess_frame_proc);
    cs_pkt_init(0, 0);
    cs_sdk_core_init(2, 3);
    cs_event_init();
    cs_event_register();
    cs_ess_init();
}

} // namespace harness
