/* Inside the OLT configuration database: the hold of its semaphore. */
#ifndef PON_DRIVER_EPON_DRV_DB_INTERNAL_H
#define PON_DRIVER_EPON_DRV_DB_INTERNAL_H

#include "driver/epon_drv_db.h"

/* Takes the database semaphore for the scope; ok is false when the wait failed (or there is no
 * database yet), and nothing is released then. */
struct LYR_SCOPED_CAPABILITY DbLock {
    bool ok;
    DbLock() LYR_ACQUIRE(p_olt_cfg->sem);
    ~DbLock() LYR_RELEASE();
    DbLock(const DbLock &) = delete;
    DbLock &operator=(const DbLock &) = delete;
};

#endif
