#pragma once

#include "client/Carvontel.Types.h"

#include <QList>
#include <QString>
#include <QStringList>

// A multi-value list filter of a resource client: values in the order they were first added,
// each once, sent as their identifiers joined by "," ("snAutorizada,snCancelada").
template <class T>
class TCarvontelFiltroLista
{
public:
    void Add(T AValue)
    {
        if (!FValues.contains(AValue))
            FValues.append(AValue);
    }
    void Clear() { FValues.clear(); }
    bool IsEmpty() const { return FValues.isEmpty(); }
    const QList<T> &Values() const { return FValues; }

    QString Text() const
    {
        QStringList names;
        for (const T value : FValues)
            names.append(TEnumHelper<T>::EnumName(value));
        return names.join(QLatin1Char(','));
    }

private:
    QList<T> FValues;
};
