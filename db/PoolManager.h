#pragma once

#include <QReadWriteLock>
#include <atomic>

#include "platform/DateTime.h"

// Guards one pooled instance for a pool: how many users hold it now and since when it has had
// none. Reading the state takes the lock for reading (readers run together); Acquire and Release
// take it for writing. The instance itself is not guarded, only this bookkeeping.
template <typename T>
class TPoolItem
{
public:
    TPoolItem(T *AInstance, bool AInstanceOwner)
        : FInstance(AInstance)
        , FIdleTime(Now())
        , FInstanceOwner(AInstanceOwner)
    {
    }

    ~TPoolItem()
    {
        if (FInstanceOwner)
            delete FInstance;
    }

    TPoolItem(const TPoolItem &) = delete;
    TPoolItem &operator=(const TPoolItem &) = delete;

    int GetRefCount() const
    {
        QReadLocker lock(&FMultiReadExclusiveWriteSynchronizer);
        return FRefCount.load();
    }

    // True with the moment it became idle when nobody holds the instance; false (and AIdleTime
    // untouched) while somebody does.
    bool IsIdle(TDateTime &AIdleTime) const
    {
        QReadLocker lock(&FMultiReadExclusiveWriteSynchronizer);
        if (FRefCount.load() != 0)
            return false;
        AIdleTime = FIdleTime;
        return true;
    }

    T *Acquire()
    {
        QWriteLocker lock(&FMultiReadExclusiveWriteSynchronizer);
        FRefCount.fetch_add(1);
        return FInstance;
    }

    // A release without a user leaves the count at 0 and still stamps the idle time.
    void Release()
    {
        QWriteLocker lock(&FMultiReadExclusiveWriteSynchronizer);
        if (FRefCount.load() > 0)
            FRefCount.fetch_sub(1);
        if (FRefCount.load() == 0)
            FIdleTime = Now();
    }

private:
    mutable QReadWriteLock FMultiReadExclusiveWriteSynchronizer;
    T *FInstance;
    std::atomic<int> FRefCount{0};
    TDateTime FIdleTime;
    bool FInstanceOwner;
};
