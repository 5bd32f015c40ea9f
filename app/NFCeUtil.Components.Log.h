/*
 * Declares the log interface and its one implementation. Callers pass plain text or a format with
 * arguments; the variadic template turns each argument into a format value and hands the list to
 * the virtual overload, so implementations handle only two cases. The implementation is made only
 * through New, which returns a shared_ptr, as the shared_from_this of its chained returns
 * requires.
 */
#pragma once

#include "platform/Format.h"

#include <QString>
#include <QVariantList>
#include <functional>
#include <memory>

using TNFCeUtilOnLog = std::function<void(const QString &)>;

// Every log line of the utility goes through here to one callback (the window's memo).
class INFCeUtilComponentsLog
{
public:
    virtual ~INFCeUtilComponentsLog() = default;
    // An empty callback silences the log.
    virtual std::shared_ptr<INFCeUtilComponentsLog> OnLog(TNFCeUtilOnLog AValue) = 0;
    virtual std::shared_ptr<INFCeUtilComponentsLog> Log(const QString &AText) = 0;
    virtual std::shared_ptr<INFCeUtilComponentsLog> Log(const QString &AFormat, const QVariantList &AArgs) = 0;

    // It needs at least one argument, so a call with text alone picks the plain overload and is
    // never formatted.
    template <class TFirst, class... TRest>
    std::shared_ptr<INFCeUtilComponentsLog> Log(const QString &AFormat, const TFirst &AFirst, const TRest &...ARest)
    {
        return Log(AFormat, QVariantList{platform_detail::ToFormatArg(AFirst), platform_detail::ToFormatArg(ARest)...});
    }
};

class TNFCeUtilComponentsLog final : public INFCeUtilComponentsLog,
                                     public std::enable_shared_from_this<TNFCeUtilComponentsLog>
{
public:
    static std::shared_ptr<INFCeUtilComponentsLog> New();

    std::shared_ptr<INFCeUtilComponentsLog> OnLog(TNFCeUtilOnLog AValue) override;
    std::shared_ptr<INFCeUtilComponentsLog> Log(const QString &AText) override;
    std::shared_ptr<INFCeUtilComponentsLog> Log(const QString &AFormat, const QVariantList &AArgs) override;
    using INFCeUtilComponentsLog::Log;

private:
    TNFCeUtilComponentsLog() = default;
    void DoLog(const QString &AText) const;

    TNFCeUtilOnLog FOnLog;
};
