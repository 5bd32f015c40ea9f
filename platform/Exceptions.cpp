/*
 * The message and its UTF-8 copy are set together, so what() points into a stored buffer.
 */
#include "platform/Exceptions.h"

Exception::Exception(QString message)
    : FMessage(std::move(message))
    , FWhat(FMessage.toUtf8())
{
}

Exception::~Exception() = default;

void Exception::SetMessage(const QString &message)
{
    FMessage = message;
    FWhat = FMessage.toUtf8();
}

const char *Exception::what() const noexcept
{
    return FWhat.constData();
}
