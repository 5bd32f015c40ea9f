#pragma once

#include "platform/DateTime.h"
#include "platform/Properties.h"

#include <QByteArray>
#include <QString>
#include <optional>

class QIODevice;

// A file attached to an item of a received note, its bytes in Base64.
class TCarvontelModeloAnexo
{
    Q_GADGET
    KT_PROPERTY(QString, _id)
    KT_PROPERTY(QString, descricao)
    KT_PROPERTY(QString, formato)
    KT_PROPERTY(TDateTime, data)
    KT_PROPERTY(QString, content64)

public:
    bool operator==(const TCarvontelModeloAnexo &) const = default;

    // The decoded bytes; none while there is no content.
    std::optional<QByteArray> GetStream() const;
    // content64 := the Base64 of the whole stream (rewound first); empty for no stream.
    void SetStream(QIODevice *AValue);
};
