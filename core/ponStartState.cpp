// Start-up state that other subsystems read; kept apart from the start-up sequence so that
// reading it links nothing else.
#include "core/ponStart.h"
#include "platform/lyr/checked_mutex.h"

#include <pthread.h>
#include <time.h>

namespace {

// The first chip's Link-Up ends the start-up's wait at once instead of at its next poll.
lyr::mutex g_first_chip_mu{"g_first_chip_mu"};
pthread_cond_t g_first_chip_cv = PTHREAD_COND_INITIALIZER;
bool g_first_chip_up;

} // namespace

extern "C" {

int pon_customer_mode;
volatile uint8_t g_ulapplication_init_complete;
volatile uint8_t g_ulapp_config_restore_complete;

int qel_epon_customer_mode(void) {
    return pon_customer_mode;
}

void pon_first_chip_up(void) {
    g_first_chip_mu.lock();
    g_first_chip_up = true;
    pthread_cond_broadcast(&g_first_chip_cv);
    g_first_chip_mu.unlock();
}

// The flag is set and read under the one mutex, so a chip that comes up just before the wait
// is not missed.
void pon_first_chip_wait_ms(uint64_t ms) {
    timespec dl;
    clock_gettime(CLOCK_MONOTONIC, &dl);
    uint64_t ns = uint64_t(dl.tv_nsec) + (ms % 1000) * 1000000u;
    dl.tv_sec += time_t(ms / 1000 + ns / 1000000000u);
    dl.tv_nsec = long(ns % 1000000000u);
    g_first_chip_mu.lock();
    while (!g_first_chip_up &&
           pthread_cond_clockwait(&g_first_chip_cv, g_first_chip_mu.native_handle(),
                                  CLOCK_MONOTONIC, &dl) == 0) {
    }
    g_first_chip_mu.unlock();
}

} // extern "C"
