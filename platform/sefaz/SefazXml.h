#pragma once

#include <QByteArray>
#include <QString>

#include "platform/sefaz/SefazTipos.h"

// The fiscal XML our SEFAZ client reads and writes: the note it loads, the consultation request,
// the answer, and the authorised document (nfeProc).

extern const QString SefazNamespaceNFe;         // http://www.portalfiscal.inf.br/nfe
extern const QString SefazNamespaceConsulta;    // .../nfe/wsdl/NFeConsultaProtocolo4
extern const QByteArray SefazContentTypeConsulta; // SOAP 1.2 content type with the nfeConsultaNF action

// A note as loaded for consultation: its NFe element exactly as it stands in the text it came
// from, and its access key.
struct TSefazNota
{
    QString XmlNFe;
    QString Chave;
};

// Takes the NFe element out of a note (an NFe document, or an nfeProc holding one) and its key
// (the Id of infNFe less its "NFe" prefix). The element's text is kept character for character;
// only when it relies on a namespace prefix declared above it is that declaration added to its
// start tag. Raises ESefazXml for text that is not well-formed or holds no NFe, or a key that is
// not 44 digits.
TSefazNota SefazLerNota(const QString &xml);

// True for 44 decimal digits.
bool SefazChaveValida(const QString &chave);

// The consSitNFe message (layout 4.00) for the key, and the SOAP 1.2 envelope around it.
QString SefazMontarConsSitNFe(TSefazAmbiente ambiente, const QString &chave);
QByteArray SefazMontarEnvelopeConsulta(const QString &consSitNFe);

// What a consultation answer (retConsSitNFe) says.
struct TSefazRetornoConsulta
{
    int cStat = 0;
    QString xMotivo;
    QString chNFe;
    QString XmlRetorno;   // the retConsSitNFe element
    QString XmlProtNFe;   // the protNFe element, empty when the answer has none
    QString ProtChNFe;    // infProt/chNFe of that protocol
    int ProtCStat = 0;    // infProt/cStat
    QString ProtNProt;    // infProt/nProt
};

// The text of an answer in the encoding it declares: a byte-order mark (UTF-8, UTF-16, UTF-32)
// first, else the encoding named by its XML declaration, else UTF-8. Text taken as UTF-8 whose
// bytes are not UTF-8 is read as Windows-1252 (which reads Latin-1's letters too). No character is
// ever replaced: raises ESefazComunicacao when the declaration names an encoding this machine
// cannot decode, or when the bytes do not fit the encoding declared.
QString SefazTextoResposta(const QByteArray &resposta);

// The text of the fault when the SOAP answer is a fault (SOAP 1.2 Reason or SOAP 1.1
// faultstring), else empty text.
QString SefazFalhaSoap(const QByteArray &resposta);
// Reads the retConsSitNFe of a SOAP answer. Raises ESefazComunicacao when the answer holds
// none, or holds no numeric cStat.
TSefazRetornoConsulta SefazLerRetornoConsulta(const QByteArray &resposta);

// cStat 100 (authorised) and 150 (authorised late, as contingency notes sent afterwards are).
bool SefazStatusAutorizado(int cStat);

// The authorised document: nfeProc version 4.00 holding the NFe element as given and then the
// protocol. Raises ESefazXml when the result would not be well-formed.
QString SefazMontarNfeProc(const QString &xmlNFe, const QString &xmlProtNFe);
