// Start-up of the chip SDK runtime for its tests, once per process, in bring-up order.
#ifndef PON_TESTS_SDK_RUNTIME_FIXTURE_H
#define PON_TESTS_SDK_RUNTIME_FIXTURE_H

#include "sdk/runtime/sdk_runtime.h"
#include "sdk/runtime/runtime_internal.h"

#include <chrono>
#include <cstdint>
#include <mutex>
#include <string>

// timer_thread false: the tests run the timer passes themselves on a clock they step.
inline void runtime_start(bool timer_thread) {
    static std::once_flag once;
    std::call_once(once, [timer_thread] {
        if (!timer_thread) osal_tick_manual.store(1);
        cs_osal_core_init();
        cs_mempool_init(30);
        cs_timer_init_common(timer_thread);
        cs_log_init(1024);
    });
}

inline int64_t now_ms() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

#endif
