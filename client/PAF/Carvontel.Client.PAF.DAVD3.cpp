#include "client/PAF/Carvontel.Client.PAF.DAVD3.h"

// Lists register D3 (DAV items) through the RegistroDAV template. The constructor gives the
// template the route and the names of the two query parameters for the item-inclusion period, and
// the setters fill the template's FDataInicio and FDataFim, which its Listar sends. ListarOle adds
// the shared value and cancellation columns after its own.
TCarvontelClientPAFDAVD3::TCarvontelClientPAFDAVD3(TCarvontelClient *AParent)
    : TCarvontelClientPAFRegistroDAV(AParent, QStringLiteral("paf/v1/empresa/%s/davD3"),
                                     QStringLiteral("dataInclusaoItemInicio"), QStringLiteral("dataInclusaoItemFim"))
{
}

TCarvontelClientPAFDAVD3 &TCarvontelClientPAFDAVD3::DataInclusaoItemInicio(TDateTime AValue)
{
    // The value is kept as given, time of day included. No day-only trimming happens here.
    FDataInicio = AValue;
    return *this;
}

TCarvontelClientPAFDAVD3 &TCarvontelClientPAFDAVD3::DataInclusaoItemFim(TDateTime AValue)
{
    FDataFim = AValue;
    return *this;
}

TKTClientDataSet TCarvontelClientPAFDAVD3::ListarOle()
{
    using T = TCarvontelModeloPAFDAVD3;
    // The column order in the packet follows this sum: the D3 columns first, then the template's
    // value columns, then its cancellation columns.
    static const QList<TCarvontelDataPacketField<T>> fields =
        QList<TCarvontelDataPacketField<T>>{
            {"_id", TKTFieldType::ftString, 100, &T::_id},
            {"numeroDAV", TKTFieldType::ftString, 20, &T::numeroDAV},
            {"dataInclusaoItem", TKTFieldType::ftDateTime, 0, &T::dataInclusaoItem},
            {"numeroDoItem", TKTFieldType::ftString, 10, &T::numeroDoItem},
            {"codigoProdutoServico", TKTFieldType::ftString, 20, &T::codigoProdutoServico},
            {"descricao", TKTFieldType::ftString, 200, &T::descricao},
            {"codigoNCM", TKTFieldType::ftString, 10, &T::codigoNCM},
            {"cest", TKTFieldType::ftString, 10, &T::cest},
            {"unidade", TKTFieldType::ftString, 5, &T::unidade},
        }
        + CamposValores() + CamposCancelamento();
    // Listar is the template's, which uses the dates set through the two setters.
    return ToDataPacket(fields, Listar());
}
