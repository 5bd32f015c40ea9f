#pragma once

#include <memory>

class TCarvontelClient;

// A member of a family object (a resource client), made on first use with the root client as
// its parent and then kept by the family.
template <class T>
T &CriarNoPrimeiroUso(std::unique_ptr<T> &AField, TCarvontelClient *AParent)
{
    if (!AField)
        AField = std::make_unique<T>(AParent);
    return *AField;
}
