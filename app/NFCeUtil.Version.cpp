/*
 * Reads a named value from the compiled-in version blocks. It picks the block whose language
 * matches the default locale's and falls back to the first block.
 */
#include "app/NFCeUtil.Version.h"

#include "app/NFCeUtil.VersionInfo.h"

#include <QLocale>

namespace
{
QString Lookup(const NFCeUtilVersionInfo::TBlock &ABlock, const QString &AName)
{
    // Linear search by exact name; the first match wins.
    for (const auto &entry : ABlock.Values)
        if (AName == QLatin1String(entry.Name))
            return QString::fromUtf8(entry.Value);
    return QString();
}
} // namespace

QString GetVersionInfoValue(const QString &AName)
{
    const QLocale locale;
    for (const auto &block : NFCeUtilVersionInfo::Blocks)
        if (block.Language == locale.language())
            return Lookup(block, AName);
    return Lookup(NFCeUtilVersionInfo::Blocks[0], AName);
}
