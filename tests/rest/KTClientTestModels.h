#pragma once

#include "platform/Properties.h"

#include <QString>

// A model for the tests of the REST client's object conversions.
class TKTClientTestItem
{
    Q_GADGET
    KT_PROPERTY(QString, nome)
    KT_PROPERTY(int, quantidade)

public:
    friend bool operator==(const TKTClientTestItem &, const TKTClientTestItem &) = default;
};
