#include "db/PoolManager.h"

#include "db/OPXConnection.Pool.h"

// The pooled connection item is the one instance the layer builds; compile it here once.
template class TPoolItem<TOPXConnectionPoolItem>;
