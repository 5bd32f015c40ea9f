#pragma once

#include "client/Carvontel.Client.Helpers.h"
#include "rest/KTClient.DataSet.h"

#include <QList>
#include <QString>
#include <QVariant>
#include <functional>
#include <type_traits>
#include <utility>

// The dataset form of a list operation (the operations whose names end in "Ole"): a fixed list of
// field definitions and one record per model, in list order, each field set from the model by
// name (texts cut to their field's size).
template <class T>
struct TCarvontelDataPacketField
{
    QString Name;
    TKTFieldType Type = TKTFieldType::ftUnknown;
    int Size = 0;
    // The field's value for one model; none leaves the field null in every record.
    std::function<QVariant(const T &)> Value;

    // A field that is defined but never filled.
    TCarvontelDataPacketField(QString AName, TKTFieldType AType, int ASize = 0)
        : Name(std::move(AName)), Type(AType), Size(ASize)
    {
    }

    // A field filled from a model member (a member pointer) or computed from the model.
    template <class F>
        requires std::is_invocable_v<const F &, const T &>
    TCarvontelDataPacketField(QString AName, TKTFieldType AType, int ASize, F AValue)
        : Name(std::move(AName)), Type(AType), Size(ASize),
          Value([AValue](const T &AModel) { return QVariant::fromValue(std::invoke(AValue, AModel)); })
    {
    }
};

// An empty dataset with the given fields, in order.
TKTClientDataSet NewDataPacket(const QList<TKTClientDataSetField> &AFields);

template <class T>
TKTClientDataSet ToDataPacket(const QList<TCarvontelDataPacketField<T>> &AFields, const QList<T> &AModels)
{
    QList<TKTClientDataSetField> definitions;
    for (const TCarvontelDataPacketField<T> &field : AFields)
        definitions.append({field.Name, field.Type, field.Size});
    TKTClientDataSet packet = NewDataPacket(definitions);
    for (const T &model : AModels) {
        packet.Append();
        for (const TCarvontelDataPacketField<T> &field : AFields)
            if (field.Value)
                CarvontelHelpers::SetCampo(packet, field.Name, field.Value(model));
    }
    if (!packet.IsEmpty())
        packet.First();
    return packet;
}
