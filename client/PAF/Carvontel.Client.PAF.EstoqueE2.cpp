/*
 * Saves, fetches and lists register E2 (stock by product and day) through the registro base, which
 * is given the estoqueE2 route and the NFCe environment. A stock record is identified by its id
 * together with a day, and listing always asks for one day.
 */
#include "client/PAF/Carvontel.Client.PAF.EstoqueE2.h"

#include "client/Carvontel.Client.DataPacket.h"

TCarvontelClientPAFEstoqueE2::TCarvontelClientPAFEstoqueE2(TCarvontelClient *AParent)
    : TCarvontelClientPAFRegistro(AParent, QStringLiteral("paf/v1/empresa/%s/estoqueE2"), TAmbienteRegistro::NFCe)
{
}

void TCarvontelClientPAFEstoqueE2::Salvar(const TCarvontelModeloPAFEstoqueE2 &Value)
{
    // The base sends the record to the route given to the constructor.
    SalvarRegistro(Value);
}

TCarvontelModeloPAFEstoqueE2 TCarvontelClientPAFEstoqueE2::Buscar(const QString &AId, TDateTime ADataEstoque)
{
    // The key has two parts, the id and then the day. Day formats the date, so any time of day in
    // ADataEstoque does not reach the key.
    return BuscarRegistro<TCarvontelModeloPAFEstoqueE2>({AId, Day(ADataEstoque)});
}

QList<TCarvontelModeloPAFEstoqueE2> TCarvontelClientPAFEstoqueE2::Listar(TDateTime ADataEstoque)
{
    // Only the dataEstoque query is added, and it is added on every call.
    return ListarRegistros<TCarvontelModeloPAFEstoqueE2>(
        [&](const auto &ARequest) { AddQueryDay(ARequest, QStringLiteral("dataEstoque"), ADataEstoque); });
}

TKTClientDataSet TCarvontelClientPAFEstoqueE2::ListarOle(TDateTime ADataEstoque)
{
    using T = TCarvontelModeloPAFEstoqueE2;
    // Built once. possuiVenda goes out as a boolean column, and the quantities go out as floats.
    static const QList<TCarvontelDataPacketField<T>> fields = {
        {"_id", TKTFieldType::ftString, 100, &T::_id},
        {"cest", TKTFieldType::ftString, 7, &T::cest},
        {"ncm", TKTFieldType::ftString, 8, &T::ncm},
        {"descricao", TKTFieldType::ftString, 100, &T::descricao},
        {"unidade", TKTFieldType::ftString, 10, &T::unidade},
        {"mensuracao", TKTFieldType::ftFloat, 0, &T::mensuracao},
        {"quantidade", TKTFieldType::ftFloat, 0, &T::quantidade},
        {"dataEstoque", TKTFieldType::ftDateTime, 0, &T::dataEstoque},
        {"possuiVenda", TKTFieldType::ftBoolean, 0, &T::possuiVenda},
    };
    return ToDataPacket(fields, Listar(ADataEstoque));
}
