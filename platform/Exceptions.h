#pragma once

#include <QByteArray>
#include <QString>
#include <exception>

// Root of every exception the system raises. The message is the text the user sees;
// what() gives it as UTF-8 for code that only knows std::exception.
class Exception : public std::exception
{
public:
    explicit Exception(QString message = {});
    ~Exception() override;

    const QString &Message() const noexcept { return FMessage; }
    void SetMessage(const QString &message);

    const char *what() const noexcept override;

private:
    QString FMessage;
    QByteArray FWhat;
};

#define PLATFORM_DECLARE_EXCEPTION(Name, Base)                                                     \
    class Name : public Base                                                                       \
    {                                                                                              \
    public:                                                                                        \
        using Base::Base;                                                                          \
    };

// Conversions of text to numbers and dates, date encoding, Format.
PLATFORM_DECLARE_EXCEPTION(EConvertError, Exception)
// A value of the wrong kind where another was required (a JSON array where an object was expected).
PLATFORM_DECLARE_EXCEPTION(EInvalidCast, Exception)
PLATFORM_DECLARE_EXCEPTION(EJSONException, Exception)
PLATFORM_DECLARE_EXCEPTION(ENotImplemented, Exception)
PLATFORM_DECLARE_EXCEPTION(EArgumentException, Exception)
PLATFORM_DECLARE_EXCEPTION(EArgumentOutOfRangeException, EArgumentException)
PLATFORM_DECLARE_EXCEPTION(EListError, Exception)
PLATFORM_DECLARE_EXCEPTION(EAbort, Exception)
// Files and folders.
PLATFORM_DECLARE_EXCEPTION(EInOutError, Exception)
PLATFORM_DECLARE_EXCEPTION(EFileNotFoundException, EInOutError)
PLATFORM_DECLARE_EXCEPTION(EFCreateError, EInOutError)
PLATFORM_DECLARE_EXCEPTION(EFOpenError, EInOutError)
