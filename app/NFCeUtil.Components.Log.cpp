/*
 * Each Log call forwards its text, formatted first when arguments come with it, to the stored
 * callback and returns the same object so calls can chain; with no callback the text is dropped.
 */
#include "app/NFCeUtil.Components.Log.h"

std::shared_ptr<INFCeUtilComponentsLog> TNFCeUtilComponentsLog::New()
{
    return std::shared_ptr<TNFCeUtilComponentsLog>(new TNFCeUtilComponentsLog());
}

std::shared_ptr<INFCeUtilComponentsLog> TNFCeUtilComponentsLog::OnLog(TNFCeUtilOnLog AValue)
{
    FOnLog = std::move(AValue);
    return shared_from_this();
}

std::shared_ptr<INFCeUtilComponentsLog> TNFCeUtilComponentsLog::Log(const QString &AText)
{
    DoLog(AText);
    return shared_from_this();
}

std::shared_ptr<INFCeUtilComponentsLog> TNFCeUtilComponentsLog::Log(const QString &AFormat, const QVariantList &AArgs)
{
    DoLog(FormatList(AFormat, AArgs));
    return shared_from_this();
}

void TNFCeUtilComponentsLog::DoLog(const QString &AText) const
{
    if (FOnLog)
        FOnLog(AText);
}
