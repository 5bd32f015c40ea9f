#pragma once

#include <QMetaType>

// Base of the mapped classes that the original shared by reference count. Its one property,
// RefCount, is bookkeeping and never data: the JSON mapper skips a property of that name on
// classes derived from this one (and maps it on any other class).
class TInterfacedObject
{
    Q_GADGET
    Q_PROPERTY(int RefCount READ RefCount)

public:
    int RefCount() const { return FRefCount; }
    bool operator==(const TInterfacedObject &) const { return true; }

protected:
    int FRefCount = 0;
};
