/*
 * Gives a run-time type's class name as written in the source by demangling the compiler's type
 * name, or the raw name when demangling fails.
 */
#include "platform/ClassName.h"

#include <cstdlib>
#include <cxxabi.h>
#include <memory>

QString ClassNameOf(const std::type_info &AType)
{
    int status = 0;
    // The demangler returns a malloc'ed buffer, so std::free releases it.
    const std::unique_ptr<char, void (*)(void *)> demangled(abi::__cxa_demangle(AType.name(), nullptr, nullptr, &status),
                                                            std::free);
    if (status == 0 && demangled)
        return QString::fromUtf8(demangled.get());
    return QString::fromUtf8(AType.name());
}
