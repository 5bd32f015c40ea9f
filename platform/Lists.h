#pragma once

#include "platform/Exceptions.h"

#include <QList>
#include <QString>

// The last element of a list. An empty list raises EArgumentOutOfRangeException
// "Argument out of range", the error the original's generic lists give for a bad index, instead
// of the undefined behaviour of QList::last(). The reference stays valid until the list changes.
template <class T>
T &LastItem(QList<T> &AList)
{
    if (AList.isEmpty())
        throw EArgumentOutOfRangeException(QStringLiteral("Argument out of range"));
    return AList.last();
}

template <class T>
const T &LastItem(const QList<T> &AList)
{
    if (AList.isEmpty())
        throw EArgumentOutOfRangeException(QStringLiteral("Argument out of range"));
    return AList.last();
}
