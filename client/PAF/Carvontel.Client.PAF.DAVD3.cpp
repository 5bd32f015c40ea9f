#include "client/PAF/Carvontel.Client.PAF.DAVD3.h"

#include "client/Carvontel.Client.DataPacket.h"

#include <QScopeGuard>

TCarvontelClientPAFDAVD3::TCarvontelClientPAFDAVD3(TCarvontelClient *AParent)
    : TCarvontelClientPAFRegistro(AParent, QStringLiteral("paf/v1/empresa/%s/davD3"), TAmbienteRegistro::NFCe)
{
}

TCarvontelClientPAFDAVD3 &TCarvontelClientPAFDAVD3::NumeroDAV(const QString &AValue)
{
    FNumeroDAV = AValue;
    return *this;
}

TCarvontelClientPAFDAVD3 &TCarvontelClientPAFDAVD3::_Id(const QString &AValue)
{
    F_Id = AValue;
    return *this;
}

TCarvontelClientPAFDAVD3 &TCarvontelClientPAFDAVD3::DataInclusaoItemInicio(TDateTime AValue)
{
    FDataInclusaoItemInicio = AValue;
    return *this;
}

TCarvontelClientPAFDAVD3 &TCarvontelClientPAFDAVD3::DataInclusaoItemFim(TDateTime AValue)
{
    FDataInclusaoItemFim = AValue;
    return *this;
}

void TCarvontelClientPAFDAVD3::Salvar(const TCarvontelModeloPAFDAVD3 &AValue)
{
    SalvarRegistro(AValue);
}

TCarvontelModeloPAFDAVD3 TCarvontelClientPAFDAVD3::Buscar(const QString &ANumeroDAV, const QString &AId)
{
    return BuscarRegistro<TCarvontelModeloPAFDAVD3>({ANumeroDAV, AId});
}

QList<TCarvontelModeloPAFDAVD3> TCarvontelClientPAFDAVD3::Listar()
{
    const auto reset = qScopeGuard([this] {
        FNumeroDAV.clear();
        F_Id.clear();
        FDataInclusaoItemInicio = 0;
        FDataInclusaoItemFim = 0;
    });
    return ListarRegistros<TCarvontelModeloPAFDAVD3>([this](const auto &ARequest) {
        AddQueryText(ARequest, QStringLiteral("numeroDAV"), FNumeroDAV);
        AddQueryText(ARequest, QStringLiteral("_id"), F_Id);
        AddQueryDate(ARequest, QStringLiteral("dataInclusaoItemInicio"), FDataInclusaoItemInicio);
        AddQueryDate(ARequest, QStringLiteral("dataInclusaoItemFim"), FDataInclusaoItemFim);
    });
}

TKTClientDataSet TCarvontelClientPAFDAVD3::ListarOle()
{
    using T = TCarvontelModeloPAFDAVD3;
    static const QList<TCarvontelDataPacketField<T>> fields = {
        {"_id", TKTFieldType::ftString, 100, &T::_id},
        {"numeroDAV", TKTFieldType::ftString, 20, &T::numeroDAV},
        {"dataInclusaoItem", TKTFieldType::ftDateTime, 0, &T::dataInclusaoItem},
        {"numeroDoItem", TKTFieldType::ftString, 10, &T::numeroDoItem},
        {"codigoProdutoServico", TKTFieldType::ftString, 20, &T::codigoProdutoServico},
        {"descricao", TKTFieldType::ftString, 200, &T::descricao},
        {"codigoNCM", TKTFieldType::ftString, 10, &T::codigoNCM},
        {"cest", TKTFieldType::ftString, 10, &T::cest},
        {"unidade", TKTFieldType::ftString, 5, &T::unidade},
        // Defined for the readers of the packet, never filled by the service's data.
        {"quantidade", TKTFieldType::ftFloat},
        {"valorUnitario", TKTFieldType::ftFloat, 0, &T::valorUnitario},
        {"descontoSobreItem", TKTFieldType::ftFloat, 0, &T::descontoSobreItem},
        {"acrescimoSobreItem", TKTFieldType::ftFloat, 0, &T::acrescimoSobreItem},
        {"valorTotalLiquido", TKTFieldType::ftFloat, 0, &T::valorTotalLiquido},
        {"aliquota", TKTFieldType::ftFloat, 0, &T::aliquota},
        {"codigoSituacaoTributaria", TKTFieldType::ftString, 5, &T::codigoSituacaoTributaria},
        {"indicadorCancelamento", TKTFieldType::ftBoolean, 0, &T::indicadorCancelamento},
        {"flgIndicadorCancelamento", TKTFieldType::ftString, 2,
         [](const T &AItem) { return SimNao(AItem.indicadorCancelamento); }},
        {"casasDecimaisQuantidade", TKTFieldType::ftInteger, 0, &T::casasDecimaisQuantidade},
        {"casasDecimaisValorUnitario", TKTFieldType::ftInteger, 0, &T::casasDecimaisValorUnitario},
    };
    return ToDataPacket(fields, Listar());
}
