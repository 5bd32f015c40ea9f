#include "client/PAF/Carvontel.Client.PAF.DAVD4.h"

#include "client/Carvontel.Client.DataPacket.h"

#include <QScopeGuard>

TCarvontelClientPAFDAVD4::TCarvontelClientPAFDAVD4(TCarvontelClient *AParent)
    : TCarvontelClientPAFRegistro(AParent, QStringLiteral("paf/v1/empresa/%s/davD4"), TAmbienteRegistro::NFCe)
{
}

void TCarvontelClientPAFDAVD4::Salvar(const TCarvontelModeloPAFDAVD4 &AValue)
{
    SalvarRegistro(AValue);
}

TCarvontelModeloPAFDAVD4 TCarvontelClientPAFDAVD4::Buscar(const QString &ANumeroDAV, const QString &AId)
{
    return BuscarRegistro<TCarvontelModeloPAFDAVD4>({ANumeroDAV, AId});
}

TCarvontelClientPAFDAVD4 &TCarvontelClientPAFDAVD4::NumeroDAV(const QString &AValue)
{
    FNumeroDAV = AValue;
    return *this;
}

TCarvontelClientPAFDAVD4 &TCarvontelClientPAFDAVD4::_Id(const QString &AValue)
{
    F_Id = AValue;
    return *this;
}

TCarvontelClientPAFDAVD4 &TCarvontelClientPAFDAVD4::DataAlteracaoInicio(TDateTime AValue)
{
    FDataAlteracaoInicio = AValue;
    return *this;
}

TCarvontelClientPAFDAVD4 &TCarvontelClientPAFDAVD4::DataAlteracaoFim(TDateTime AValue)
{
    FDataAlteracaoFim = AValue;
    return *this;
}

QList<TCarvontelModeloPAFDAVD4> TCarvontelClientPAFDAVD4::Listar()
{
    const auto reset = qScopeGuard([this] {
        FNumeroDAV.clear();
        F_Id.clear();
        FDataAlteracaoInicio = 0;
        FDataAlteracaoFim = 0;
    });
    return ListarRegistros<TCarvontelModeloPAFDAVD4>([this](const auto &ARequest) {
        AddQueryText(ARequest, QStringLiteral("numeroDAV"), FNumeroDAV);
        AddQueryText(ARequest, QStringLiteral("_id"), F_Id);
        AddQueryDate(ARequest, QStringLiteral("dataAlteracaoInicio"), FDataAlteracaoInicio);
        AddQueryDate(ARequest, QStringLiteral("dataAlteracaoFim"), FDataAlteracaoFim);
    });
}

TKTClientDataSet TCarvontelClientPAFDAVD4::ListarOle()
{
    using T = TCarvontelModeloPAFDAVD4;
    static const QList<TCarvontelDataPacketField<T>> fields = {
        {"_id", TKTFieldType::ftString, 100, &T::_id},
        {"numeroDAV", TKTFieldType::ftString, 20, &T::numeroDAV},
        {"dataAlteracao", TKTFieldType::ftDateTime, 0, &T::dataAlteracao},
        {"codigoProdutoServico", TKTFieldType::ftString, 20, &T::codigoProdutoServico},
        {"descricao", TKTFieldType::ftString, 200, &T::descricao},
        {"codigoNCM", TKTFieldType::ftString, 10, &T::codigoNCM},
        {"cest", TKTFieldType::ftString, 10, &T::cest},
        // Defined for the readers of the packet, never filled by the service's data.
        {"quantidade", TKTFieldType::ftFloat},
        {"valorUnitario", TKTFieldType::ftFloat, 0, &T::valorUnitario},
        {"descontoSobreItem", TKTFieldType::ftFloat, 0, &T::descontoSobreItem},
        {"acrescimoSobreItem", TKTFieldType::ftFloat, 0, &T::acrescimoSobreItem},
        {"valorTotalLiquido", TKTFieldType::ftFloat, 0, &T::valorTotalLiquido},
        {"aliquota", TKTFieldType::ftFloat, 0, &T::aliquota},
        {"codigoSituacaoTributaria", TKTFieldType::ftString, 5, &T::codigoSituacaoTributaria},
        {"tipoAlteracao", TKTFieldType::ftString, 50, [](const T &AItem) { return ToString(AItem.tipoAlteracao); }},
        {"flgTipoAlteracao", TKTFieldType::ftString, 2, [](const T &AItem) { return Sigla(AItem.tipoAlteracao); }},
        {"indicadorCancelamento", TKTFieldType::ftBoolean, 0, &T::indicadorCancelamento},
        {"flgIndicadorCancelamento", TKTFieldType::ftString, 2,
         [](const T &AItem) { return SimNao(AItem.indicadorCancelamento); }},
        {"casasDecimaisQuantidade", TKTFieldType::ftInteger, 0, &T::casasDecimaisQuantidade},
        {"casasDecimaisValorUnitario", TKTFieldType::ftInteger, 0, &T::casasDecimaisValorUnitario},
    };
    return ToDataPacket(fields, Listar());
}
