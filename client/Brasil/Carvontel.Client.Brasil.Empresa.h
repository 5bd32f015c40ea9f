#pragma once

#include "client/Carvontel.Client.Padrao.h"
#include "client/Carvontel.Modelo.CertificadoDigital.h"
#include "client/Carvontel.Modelo.Empresa.h"

#include <QList>
#include <QString>

// The companies of the company register: read a company and its certificate, create and change
// a company, upload its certificate and logo, list the companies.
//
// The company id is an argument here, not the root client's setting. The whole address goes
// into the request's base address (the resource stays empty): the base address, then
// "carvontel_brasil/v1/empresa" (or "cvmanager/v1/empresa" for the lists), with one "/" between
// them unless the base address already ends in one. Requests carry the NFS-e environment and
// the bearer token; an answer of status 400 or more raises EKTRestException with the service's
// message.
class TCarvontelClientBrasilEmpresa : public TCarvontelClientPadrao
{
public:
    using TCarvontelClientPadrao::TCarvontelClientPadrao;

    // GET E/<AId>.
    TCarvontelModeloEmpresa Consultar(const QString &AId);
    // PUT E/<AEmpresa._id>, the company with every member.
    void Alterar(const TCarvontelModeloEmpresa &AEmpresa);
    // POST E, the company with every member; the answer's "_id" becomes AEmpresa's _id (an
    // answer without one leaves it as it was).
    void Incluir(TCarvontelModeloEmpresa &AEmpresa);
    // GET M/brasil/nfse.
    QList<TCarvontelModeloEmpresa> ListNFSe();
    // GET M.
    QList<TCarvontelModeloEmpresa> ListAll();
    // POST E/<AIdEmpresa>/certificadoDigital {fileName: the path given, password, certificado:
    // the file's Base64}. A missing file raises EFileNotFoundException before anything is sent.
    void EnviarCertificado(const QString &AIdEmpresa, const QString &AArquivoCertificado, const QString &ASenha);
    // POST E/<AIdEmpresa>/logotipo {fileName: the path given, content: the file's Base64}.
    void EnviarLogoTipo(const QString &AIdEmpresa, const QString &AArquivoLogo);
    // GET E/<AIdEmpresa>/certificadoDigital: the certificate in Base64 with its password.
    TCarvontelModeloInfoCertificado InfoCertificado(const QString &AIdEmpresa);

private:
    // The company address E, or the register address M.
    QString EnderecoEmpresa() const;
    QString EnderecoRegistro() const;
    // E/<id> with the id percent-encoded.
    QString EnderecoDe(const QString &AId) const;
    // A request of the NFS-e family to the whole address AEndereco.
    std::shared_ptr<IKTClientRequest> RequestPara(const QString &AEndereco);
};
