#pragma once

#include "client/Carvontel.Client.Serie.h"

// The company's NF-e series and the voiding of number ranges (service "nfe", the NF-e
// environment).
class TCarvontelClientNFeSerie : public TCarvontelClientSerie
{
public:
    using TCarvontelClientSerie::TCarvontelClientSerie;
    using TCarvontelClientSerie::InutilizarFaixa;

protected:
    QString Servico() const override { return QStringLiteral("nfe"); }
    std::shared_ptr<IKTClientRequest> RequestFamilia() override { return RequestNFe(); }
};
