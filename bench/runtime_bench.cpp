// Chip SDK runtime: pool allocate/free pairs against the system allocator, and the cost of one
// timer pass (the timer thread runs 100 a second) with many armed timers.
#include "sdk/runtime/sdk_runtime.h"
#include "sdk/runtime/runtime_internal.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <mutex>
#include <vector>

namespace {

void start_runtime() {
    static std::once_flag once;
    std::call_once(once, [] {
        osal_tick_manual.store(1); // the benchmark runs the passes itself
        cs_osal_core_init();
        cs_mempool_init(30);
        cs_timer_init_common(false);
        cs_log_init(1024);
    });
}

void BM_PoolMallocFree(benchmark::State &state) {
    start_runtime();
    int32_t size = static_cast<int32_t>(state.range(0));
    uint32_t account = static_cast<uint32_t>(state.range(1));
    for (auto _ : state) {
        void *p = cs_sys_pool_malloc(CS_MOD_SC, size, __func__, __LINE__, account);
        benchmark::DoNotOptimize(p);
        cs_sys_pool_free(p, __func__, __LINE__, account);
    }
    state.SetItemsProcessed(state.iterations());
}
// Second argument: the accounting of the module and the call site on (1) or off (0).
BENCHMARK(BM_PoolMallocFree)->ArgsProduct({{64, 1560, 16384}, {1, 0}});

// With half the pool held, the free-map scan has whole words to skip.
void BM_PoolMallocFreeHalfFull(benchmark::State &state) {
    start_runtime();
    std::vector<void *> held;
    for (int i = 0; i < 400; ++i) held.push_back(cs_sys_pool_malloc(CS_MOD_SC, 64, "held", 1, 1));
    for (auto _ : state) {
        void *p = cs_sys_pool_malloc(CS_MOD_SC, 64, __func__, __LINE__, 1);
        benchmark::DoNotOptimize(p);
        cs_sys_pool_free(p, __func__, __LINE__, 1);
    }
    for (void *p : held) cs_sys_pool_free(p, "held", 1, 1);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PoolMallocFreeHalfFull);

void BM_SystemMallocFree(benchmark::State &state) {
    size_t size = static_cast<size_t>(state.range(0));
    for (auto _ : state) {
        void *p = malloc(size);
        benchmark::DoNotOptimize(p);
        free(p);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SystemMallocFree)->Arg(64)->Arg(1560)->Arg(16384);

void no_op(void *) {}

// One pass over N armed timers that do not fire (the timer thread makes 100 passes a second).
// The list holds at most 512 timers, so 1000 asked for arms 512 ("armed" says how many).
void BM_TimerPass(benchmark::State &state) {
    start_runtime();
    int n = static_cast<int>(state.range(0));
    std::vector<cs_timer_t> armed;
    for (int i = 0; i < n; ++i) {
        cs_timer_t t = cs_circle_timer_add(3600000, no_op, nullptr, 0);
        if (!t) break;
        armed.push_back(t);
    }
    for (auto _ : state) cs_timer_process();
    state.counters["armed"] = static_cast<double>(armed.size());
    for (cs_timer_t t : armed) cs_timer_del(t);
    cs_timer_process();
}
BENCHMARK(BM_TimerPass)->Arg(1)->Arg(128)->Arg(512)->Arg(1000);

// A pass in which every timer fires (circle timers of one tick).
void BM_TimerPassAllFiring(benchmark::State &state) {
    start_runtime();
    std::vector<cs_timer_t> armed;
    for (int i = 0; i < state.range(0); ++i)
        armed.push_back(cs_circle_timer_add(10, no_op, nullptr, 0));
    for (auto _ : state) cs_timer_process();
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(armed.size()));
    for (cs_timer_t t : armed) cs_timer_del(t);
    cs_timer_process();
}
BENCHMARK(BM_TimerPassAllFiring)->Arg(512);

} // namespace

BENCHMARK_MAIN();
