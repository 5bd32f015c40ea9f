#pragma once

#include "client/Carvontel.Client.Padrao.h"
#include "client/Carvontel.Modelo.Email.h"
#include "client/Carvontel.Modelo.NFSeNotaEletronica.h"
#include "client/Plugin.Modelo.Arquivo.h"

#include <QString>

// The company's service notes (NFS-e) and their RPS: change a note's situation, block an RPS or
// a note, cancel a note, download its XML or PDF, and send notes by e-mail.
class TCarvontelClientNFSeNotaEletronica : public TCarvontelClientPadrao
{
public:
    using TCarvontelClientPadrao::TCarvontelClientPadrao;

    // Blocks the note of this NFS-e number.
    void Bloquear(const QString &ANumeroNFSe);
    // Blocks the RPS of this series and RP number.
    void Bloquear(const QString &ASerieRP, const QString &ARP);
    // Cancels the note (asynchronously at the service) and returns it as the service answers.
    TCarvontelModeloNFSeNotaEletronica Cancelar(const QString &ANumeroNFSe, TCVMotivoCancelamento AMotivo);
    // The XML as the service packs it: a file model with name and Base64 content.
    TPluginModeloArquivo DownloadXML(const QString &ANumeroNFSe);
    // The PDF's bytes as a file model (Base64 content, no file name).
    TPluginModeloArquivo DownloadPDF(const QString &ANumeroNFSe);
    // Sends the notes the e-mail names; this request always waits up to 120 s, whatever the root
    // client's time-out, because the service sends the mail before it answers.
    void EnviarEmail(const TCarvontelModeloEmail &ADadosEmail);
    // Sends one note to its usual recipients.
    void EnviarEmail(const QString &ANumeroNFSe);
    // Changes the situation of the note named by the patch's numeroNFSe.
    void AlterarSituacao(const TCarvontelModeloNFSeNotaEletronicaPatchSituacao &APatchSituacao);

private:
    // "nfse/v1/empresa/<company>/rps" followed by ASuffix.
    QString Rota(const QString &ASuffix) const;
    // A DELETE of the family for "<rota>/{numeroNFSe}" with the number as its path parameter;
    // the action goes in a header.
    std::shared_ptr<IKTClientRequest> DeleteNumero(const QString &ANumeroNFSe);
    // GET of "<rota>/{numeroNFSe}" asking for the given type, executed.
    void Download(const QString &ANumeroNFSe, const QString &AAccept);
};
