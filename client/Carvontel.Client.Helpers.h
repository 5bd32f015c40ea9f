#pragma once

#include <QJsonValue>
#include <QList>
#include <QPair>
#include <QString>
#include <QVariant>
#include <memory>

class TKTClientDataSet;

// Small pieces that the resource clients share when they put arguments into a request or turn
// an answer into a data packet.
namespace CarvontelHelpers
{
// The text with every character below 32 or above 127 written as \\uXXXX (JSON escapes).
QString EscaparAscii(const QString &AText);
// An argument that becomes one segment of a route: percent-encoded as UTF-8, so that a "/", "?",
// "#" or blank in a key or id cannot change which resource is addressed. Letters, digits and
// "-._~" stay as they are, so ordinary keys, ids and numbers go out byte for byte. A segment made
// only of dots is encoded too, since "." and ".." would otherwise be folded away by the HTTP
// layer.
QString Segmento(const QString &AValue);
// A value written into the query text of a route ("?versao=..."): percent-encoded like a
// segment, so that "&", "=" or "#" cannot add or cut parameters.
QString ValorQuery(const QString &AValue);
// A JSON string literal of AValue, quotes included, for the bodies built from a fixed text.
QString TextoJson(const QString &AValue);
// A JSON object written with its members in the order given (QJsonObject would sort them), every
// character below 32 or above 127 escaped as \uXXXX.
QString ObjetoJsonAscii(const QList<QPair<QString, QJsonValue>> &AMembers);

// Sets a field of the current record of a data packet by name. Text is cut to the field's size
// when it has one, as the platform's string fields store it.
void SetCampo(TKTClientDataSet &ADataSet, const QString &AName, const QVariant &AValue);

// A family object's member client: made on first use with the root client as its parent, then
// kept.
template <class T, class TParent>
T &Membro(std::unique_ptr<T> &AField, TParent *AParent)
{
    if (!AField)
        AField = std::make_unique<T>(AParent);
    return *AField;
}
} // namespace CarvontelHelpers
