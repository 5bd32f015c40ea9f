/*
 * Encoders for address segments, query values and JSON text, plus a dataset field setter that cuts
 * texts to their field's size.
 */
#include "client/Carvontel.Client.Helpers.h"

#include "rest/KTClient.DataSet.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QUrl>

namespace
{
// The JSON text of one value, as the document writer lays it out.
QString ValorJson(const QJsonValue &AValue)
{
    // QJsonDocument takes only an array or object, so a bare value is wrapped in a one-element
    // array and the brackets are cut off afterwards: ["a"] becomes "a" with its quotes.
    const QByteArray text = QJsonDocument(QJsonArray{AValue}).toJson(QJsonDocument::Compact);
    return QString::fromUtf8(text.mid(1, text.size() - 2));
}
} // namespace

namespace CarvontelHelpers
{
QString EscaparAscii(const QString &AText)
{
    QString result;
    result.reserve(AText.size());
    for (const QChar c : AText) {
        const char16_t code = c.unicode();
        if (code < 32 || code > 127)
            result += QStringLiteral("\\u") + QString::number(code, 16).toUpper().rightJustified(4, u'0');
        else
            result += c;
    }
    return result;
}

QString Segmento(const QString &AValue)
{
    // A segment made only of dots, such as "." or "..", has its dots encoded ("%2E%2E") so it
    // cannot act as a path step; dots in any other segment stay literal.
    const bool soPontos = !AValue.isEmpty() && AValue.count(u'.') == AValue.size();
    return QString::fromLatin1(QUrl::toPercentEncoding(AValue, QByteArray(), soPontos ? "." : ""));
}

QString ValorQuery(const QString &AValue)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(AValue));
}

QString TextoJson(const QString &AValue)
{
    return ValorJson(AValue);
}

QString ObjetoJsonAscii(const QList<QPair<QString, QJsonValue>> &AMembers)
{
    QStringList members;
    members.reserve(AMembers.size());
    for (const auto &[name, value] : AMembers)
        members << ValorJson(name) + QLatin1Char(':') + ValorJson(value);
    return CarvontelHelpers::EscaparAscii(QLatin1Char('{') + members.join(QLatin1Char(',')) + QLatin1Char('}'));
}

void SetCampo(TKTClientDataSet &ADataSet, const QString &AName, const QVariant &AValue)
{
    const int index = ADataSet.FieldIndex(AName);
    const TKTClientDataSetField &field = ADataSet.Field(index);
    const bool texto = field.DataType == TKTFieldType::ftString || field.DataType == TKTFieldType::ftWideString;
    // Only string values going into text fields with a positive size are cut. For example, size 5
    // and "abcdefg" give "abcde".
    if (texto && field.Size > 0 && AValue.typeId() == QMetaType::QString)
        ADataSet.SetValue(index, AValue.toString().left(field.Size));
    else
        ADataSet.SetValue(index, AValue);
}
} // namespace CarvontelHelpers
