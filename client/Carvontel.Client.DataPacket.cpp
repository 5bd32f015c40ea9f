/*
 * Adds each given field's name, type and size to a new dataset, in list order.
 */
#include "client/Carvontel.Client.DataPacket.h"

TKTClientDataSet NewDataPacket(const QList<TKTClientDataSetField> &AFields)
{
    TKTClientDataSet packet;
    for (const TKTClientDataSetField &field : AFields)
        packet.AddField(field.Name, field.DataType, field.Size);
    return packet;
}
