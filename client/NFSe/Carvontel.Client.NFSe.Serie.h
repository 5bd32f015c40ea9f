#pragma once

#include "client/Carvontel.Client.Serie.h"

// The company's NFS-e series: create, change, delete, read and list (service "nfse", the NFS-e
// environment).
class TCarvontelClientNFSeSerie : public TCarvontelClientSerie
{
public:
    using TCarvontelClientSerie::TCarvontelClientSerie;

protected:
    QString Servico() const override { return QStringLiteral("nfse"); }
    std::shared_ptr<IKTClientRequest> RequestFamilia() override { return RequestNFSe(); }
};
