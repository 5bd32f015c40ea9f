/*
 * Saves, fetches and lists register P2 (goods and prices) through the registro base, which is
 * given the mercadoriaP2 route and the NFCe environment. The list takes no filter, and ListarOle
 * shows each tax indicator both as text and as its short code.
 */
#include "client/PAF/Carvontel.Client.PAF.MercadoriaP2.h"

#include "client/Carvontel.Client.DataPacket.h"

TCarvontelClientPAFMercadoriaP2::TCarvontelClientPAFMercadoriaP2(TCarvontelClient *AParent)
    : TCarvontelClientPAFRegistro(AParent, QStringLiteral("paf/v1/empresa/%s/mercadoriaP2"), TAmbienteRegistro::NFCe)
{
}

void TCarvontelClientPAFMercadoriaP2::Salvar(const TCarvontelModeloPAFMercadoriaP2 &AValue)
{
    // The base sends the record to the route given to the constructor.
    SalvarRegistro(AValue);
}

TCarvontelModeloPAFMercadoriaP2 TCarvontelClientPAFMercadoriaP2::Buscar(const QString &AId)
{
    // The id is the only key for this register.
    return BuscarRegistro<TCarvontelModeloPAFMercadoriaP2>({AId});
}

QList<TCarvontelModeloPAFMercadoriaP2> TCarvontelClientPAFMercadoriaP2::Listar()
{
    // No lambda is passed, so the request carries no query filter and asks for every record of the
    // company.
    return ListarRegistros<TCarvontelModeloPAFMercadoriaP2>();
}

TKTClientDataSet TCarvontelClientPAFMercadoriaP2::ListarOle()
{
    using T = TCarvontelModeloPAFMercadoriaP2;
    // Built once on the first call. The column widths bound the text sent to the packet.
    static const QList<TCarvontelDataPacketField<T>> fields = {
        {"_id", TKTFieldType::ftString, 100, &T::_id},
        {"cest", TKTFieldType::ftString, 7, &T::cest},
        {"codigoNCM", TKTFieldType::ftString, 8, &T::codigoNCM},
        {"descricao", TKTFieldType::ftString, 100, &T::descricao},
        {"unidade", TKTFieldType::ftString, 10, &T::unidade},
        {"iat", TKTFieldType::ftString, 50, [](const T &AItem) { return ToString(AItem.iat); }},
        {"iatValue", TKTFieldType::ftString, 5, [](const T &AItem) { return Sigla(AItem.iat); }},
        {"ippt", TKTFieldType::ftString, 50, [](const T &AItem) { return ToString(AItem.ippt); }},
        {"ipptValue", TKTFieldType::ftString, 5, [](const T &AItem) { return Sigla(AItem.ippt); }},
        {"codigoSituacaoTributaria", TKTFieldType::ftString, 5, &T::codigoSituacaoTributaria},
        {"valorUnitario", TKTFieldType::ftFloat, 0, &T::valorUnitario},
        {"aliquota", TKTFieldType::ftFloat, 0, &T::aliquota},
    };
    // The packet has one row for each good the list returns.
    return ToDataPacket(fields, Listar());
}
