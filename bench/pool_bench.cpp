// Keyed worker pool throughput: items per second through 8 workers, spread over many keys and
// all on one hot key (which serialises them).
#include "core/pon_thread_pool.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <condition_variable>
#include <mutex>

namespace {

std::atomic<int64_t> g_left;
std::mutex g_m;
std::condition_variable g_cv;

int work(uint32_t, void *arg) {
    // A little work per item so the pool, not the item, is what is measured.
    auto spin = reinterpret_cast<uintptr_t>(arg);
    for (uintptr_t i = 0; i < spin; ++i) asm volatile("" ::: "memory");
    if (g_left.fetch_sub(1) == 1) {
        std::lock_guard<std::mutex> lk(g_m);
        g_cv.notify_all();
    }
    return 0;
}

void run(benchmark::State &state, uint32_t keys) {
    thread_pool pool{};
    qel_pon_thread_pool_init(&pool, 8);
    const int64_t batch = state.range(0);
    void *spin = reinterpret_cast<void *>(static_cast<uintptr_t>(state.range(1)));
    for (auto _ : state) {
        g_left = batch;
        for (int64_t i = 0; i < batch; ++i)
            qel_pon_thread_pool_add_worker(&pool, work, 0, static_cast<uint32_t>(i) % keys, spin);
        std::unique_lock<std::mutex> lk(g_m);
        g_cv.wait(lk, [] { return g_left.load() == 0; });
    }
    state.SetItemsProcessed(state.iterations() * batch);
    qel_pon_thread_pool_destory(&pool);
}

void BM_PoolManyKeys(benchmark::State &state) {
    run(state, 512); // e.g. phy units of a few PON ports
}

void BM_PoolOneHotKey(benchmark::State &state) {
    run(state, 1); // every item under the authorisation key
}

BENCHMARK(BM_PoolManyKeys)->Args({1000, 0})->Args({1000, 2000})->UseRealTime();
BENCHMARK(BM_PoolOneHotKey)->Args({1000, 0})->Args({1000, 2000})->UseRealTime();

} // namespace

BENCHMARK_MAIN();
