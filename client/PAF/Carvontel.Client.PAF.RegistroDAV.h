#pragma once

#include "client/Carvontel.Client.DataPacket.h"
#include "client/PAF/Carvontel.Client.PAF.Registro.h"

#include <QScopeGuard>

// The registers of the items of DAV documents of a PAF-NFC-e file (D3, the items; D4, their
// changes): saved, read by DAV number and id, and listed by DAV number, id and a period of their
// own date. The filters are kept until the next Listar, which sends and then clears them, also
// when it fails. TSelf is the client, so that the setters chain on it.
template <class TSelf, class TModelo>
class TCarvontelClientPAFRegistroDAV : public TCarvontelClientPAFRegistro
{
public:
    void Salvar(const TModelo &AValue) { SalvarRegistro(AValue); }
    TModelo Buscar(const QString &ANumeroDAV, const QString &AId)
    {
        return this->template BuscarRegistro<TModelo>({ANumeroDAV, AId});
    }

    TSelf &NumeroDAV(const QString &AValue)
    {
        FNumeroDAV = AValue;
        return Self();
    }
    TSelf &_Id(const QString &AValue)
    {
        F_Id = AValue;
        return Self();
    }

    QList<TModelo> Listar()
    {
        const auto reset = qScopeGuard([this] {
            FNumeroDAV.clear();
            F_Id.clear();
            FDataInicio = 0;
            FDataFim = 0;
        });
        return this->template ListarRegistros<TModelo>([this](const std::shared_ptr<IKTClientRequest> &ARequest) {
            AddQueryText(ARequest, QStringLiteral("numeroDAV"), FNumeroDAV);
            AddQueryText(ARequest, QStringLiteral("_id"), F_Id);
            AddQueryDate(ARequest, FNomeDataInicio, FDataInicio);
            AddQueryDate(ARequest, FNomeDataFim, FDataFim);
        });
    }

protected:
    // ANomeDataInicio, ANomeDataFim: the query names of the period.
    TCarvontelClientPAFRegistroDAV(TCarvontelClient *AParent, const QString &ARota, QString ANomeDataInicio,
                                   QString ANomeDataFim)
        : TCarvontelClientPAFRegistro(AParent, ARota, TAmbienteRegistro::NFCe),
          FNomeDataInicio(std::move(ANomeDataInicio)), FNomeDataFim(std::move(ANomeDataFim))
    {
    }

    TSelf &Self() { return static_cast<TSelf &>(*this); }

    // The packet fields both registers have, from "quantidade" (never filled) to
    // "codigoSituacaoTributaria".
    static QList<TCarvontelDataPacketField<TModelo>> CamposValores()
    {
        using T = TModelo;
        return {
            {"quantidade", TKTFieldType::ftFloat},
            {"valorUnitario", TKTFieldType::ftFloat, 0, &T::valorUnitario},
            {"descontoSobreItem", TKTFieldType::ftFloat, 0, &T::descontoSobreItem},
            {"acrescimoSobreItem", TKTFieldType::ftFloat, 0, &T::acrescimoSobreItem},
            {"valorTotalLiquido", TKTFieldType::ftFloat, 0, &T::valorTotalLiquido},
            {"aliquota", TKTFieldType::ftFloat, 0, &T::aliquota},
            {"codigoSituacaoTributaria", TKTFieldType::ftString, 5, &T::codigoSituacaoTributaria},
        };
    }
    // The packet fields both registers end with, from "indicadorCancelamento".
    static QList<TCarvontelDataPacketField<TModelo>> CamposCancelamento()
    {
        using T = TModelo;
        return {
            {"indicadorCancelamento", TKTFieldType::ftBoolean, 0, &T::indicadorCancelamento},
            {"flgIndicadorCancelamento", TKTFieldType::ftString, 2,
             [](const T &AItem) { return SimNao(AItem.indicadorCancelamento); }},
            {"casasDecimaisQuantidade", TKTFieldType::ftInteger, 0, &T::casasDecimaisQuantidade},
            {"casasDecimaisValorUnitario", TKTFieldType::ftInteger, 0, &T::casasDecimaisValorUnitario},
        };
    }

    TDateTime FDataInicio;
    TDateTime FDataFim;

private:
    QString FNumeroDAV;
    QString F_Id;
    QString FNomeDataInicio;
    QString FNomeDataFim;
};
