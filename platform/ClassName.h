#pragma once

#include <QString>
#include <typeinfo>

// The name of a class as written in the source ("TFoo", "ns::TBar"), from its run-time type.
QString ClassNameOf(const std::type_info &AType);

// The class of the object itself, not of the reference's static type: the name of the most
// derived class of a polymorphic object.
template <class T>
QString ClassName(const T &AObject)
{
    return ClassNameOf(typeid(AObject));
}
