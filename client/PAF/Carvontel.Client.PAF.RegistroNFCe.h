#pragma once

#include "client/PAF/Carvontel.Client.PAF.Registro.h"

#include <QScopeGuard>

// The registers of the NFC-e notes of a PAF-NFC-e file (J1, the notes issued; J2, the items of
// notes issued in contingency): listed by issue period, series, access key and number. Their
// environment is the NFS-e one. The filters are kept until the next Listar, which sends and then
// clears them, also when it fails. TSelf is the client, so that the setters chain on it.
template <class TSelf, class TModelo>
class TCarvontelClientPAFRegistroNFCe : public TCarvontelClientPAFRegistro
{
public:
    TSelf &DataEmissaoInicio(TDateTime AValue)
    {
        FDataEmissaoInicio = AValue;
        return Self();
    }
    TSelf &DataEmissaoFim(TDateTime AValue)
    {
        FDataEmissaoFim = AValue;
        return Self();
    }
    TSelf &ChaveEletronica(const QString &AValue)
    {
        FChaveEletronica = AValue;
        return Self();
    }
    TSelf &Serie(const QString &AValue)
    {
        FSerie = AValue;
        return Self();
    }
    // 0: no filter.
    TSelf &NumeroNota(double AValue)
    {
        FNumeroNota = AValue;
        return Self();
    }

    QList<TModelo> Listar()
    {
        const auto reset = qScopeGuard([this] {
            FDataEmissaoInicio = 0;
            FDataEmissaoFim = 0;
            FChaveEletronica.clear();
            FSerie.clear();
            FNumeroNota = 0;
        });
        return this->template ListarRegistros<TModelo>([this](const std::shared_ptr<IKTClientRequest> &ARequest) {
            AddQueryDate(ARequest, QStringLiteral("dataEmissaoInicio"), FDataEmissaoInicio);
            AddQueryDate(ARequest, QStringLiteral("dataEmissaoFim"), FDataEmissaoFim);
            AddQueryText(ARequest, QStringLiteral("serie"), FSerie);
            AddQueryText(ARequest, QStringLiteral("chaveEletronica"), FChaveEletronica);
            AddQueryNumber(ARequest, QStringLiteral("numeroNota"), FNumeroNota);
        });
    }

protected:
    TCarvontelClientPAFRegistroNFCe(TCarvontelClient *AParent, const QString &ARota)
        : TCarvontelClientPAFRegistro(AParent, ARota, TAmbienteRegistro::NFSe)
    {
    }

private:
    TSelf &Self() { return static_cast<TSelf &>(*this); }

    TDateTime FDataEmissaoInicio;
    TDateTime FDataEmissaoFim;
    QString FChaveEletronica;
    QString FSerie;
    double FNumeroNota = 0;
};
