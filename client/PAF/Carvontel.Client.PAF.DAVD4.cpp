#include "client/PAF/Carvontel.Client.PAF.DAVD4.h"

// Lists register D4 (changes to DAV items) through the RegistroDAV template. The constructor gives
// it the route and the names of the query parameters for the change period, and the two setters
// fill the template's period members. ListarOle puts the change-kind columns between the
// template's value and cancellation columns.
TCarvontelClientPAFDAVD4::TCarvontelClientPAFDAVD4(TCarvontelClient *AParent)
    : TCarvontelClientPAFRegistroDAV(AParent, QStringLiteral("paf/v1/empresa/%s/davD4"),
                                     QStringLiteral("dataAlteracaoInicio"), QStringLiteral("dataAlteracaoFim"))
{
}

TCarvontelClientPAFDAVD4 &TCarvontelClientPAFDAVD4::DataAlteracaoInicio(TDateTime AValue)
{
    // The value is kept as given, time of day included.
    FDataInicio = AValue;
    return *this;
}

TCarvontelClientPAFDAVD4 &TCarvontelClientPAFDAVD4::DataAlteracaoFim(TDateTime AValue)
{
    FDataFim = AValue;
    return *this;
}

TKTClientDataSet TCarvontelClientPAFDAVD4::ListarOle()
{
    using T = TCarvontelModeloPAFDAVD4;
    // The columns, in order, are the D4 fields, the template's value columns, the two
    // tipoAlteracao columns, and the cancellation columns.
    static const QList<TCarvontelDataPacketField<T>> fields =
        QList<TCarvontelDataPacketField<T>>{
            {"_id", TKTFieldType::ftString, 100, &T::_id},
            {"numeroDAV", TKTFieldType::ftString, 20, &T::numeroDAV},
            {"dataAlteracao", TKTFieldType::ftDateTime, 0, &T::dataAlteracao},
            {"codigoProdutoServico", TKTFieldType::ftString, 20, &T::codigoProdutoServico},
            {"descricao", TKTFieldType::ftString, 200, &T::descricao},
            {"codigoNCM", TKTFieldType::ftString, 10, &T::codigoNCM},
            {"cest", TKTFieldType::ftString, 10, &T::cest},
        }
        + CamposValores()
        + QList<TCarvontelDataPacketField<T>>{
            {"tipoAlteracao", TKTFieldType::ftString, 50, [](const T &AItem) { return ToString(AItem.tipoAlteracao); }},
            {"flgTipoAlteracao", TKTFieldType::ftString, 2, [](const T &AItem) { return Sigla(AItem.tipoAlteracao); }},
        }
        + CamposCancelamento();
    // Listar is the template's, filtered by the period set through the two setters.
    return ToDataPacket(fields, Listar());
}
