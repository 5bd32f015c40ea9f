/*
 * Reads and removes a company's rows of nfce_mensagemcloud_morta, each holding one message as JSON
 * text. IdEmpresa must be set first, because every statement filters by it. Existe and
 * ExcluirMensagens each start a statement on Query() and let CondicaoChaves append the shared
 * company-and-key condition, so their first line must come before that call. Remover runs the two
 * in that order. Listar turns each message into a note through MensagemToNota and keeps only the
 * notes that parse and carry an electronic key.
 */
#include "app/NFCeUtil.DAO.MensagemMorta.h"

#include "platform/Exceptions.h"
#include "rest/KTJSON.Helper.h"
#include "rest/KTJSON.Values.h"

namespace
{
// Matches a message holding the member, written compactly, with exactly that value.
QString Padrao(const QString &AMembro, const QString &AChave)
{
    // For member chaveEletronica and key 123 the pattern is %"chaveEletronica":"123"%, which LIKE
    // finds anywhere in the message text; "chaveEletronica": "123", with a blank after the colon,
    // does not match.
    return QStringLiteral("%\"%1\":\"%2\"%").arg(AMembro, AChave);
}
} // namespace

// The object must be held by a shared_ptr, because IdEmpresa returns shared_from_this(), which
// requires one.
std::shared_ptr<INFCeUtilDAOMensagemMorta> TNFCeUtilDAOMensagemMorta::New(std::shared_ptr<INFCeUtilComponents> AComponents)
{
    return std::make_shared<TNFCeUtilDAOMensagemMorta>(std::move(AComponents));
}

TNFCeUtilDAOMensagemMorta::TNFCeUtilDAOMensagemMorta(std::shared_ptr<INFCeUtilComponents> AComponents)
    : TNFCeUtilDAOBase(std::move(AComponents))
{
}

std::shared_ptr<INFCeUtilDAOMensagemMorta> TNFCeUtilDAOMensagemMorta::IdEmpresa(const QString &AValue)
{
    FIdEmpresa = AValue;
    return shared_from_this();
}

void TNFCeUtilDAOMensagemMorta::CondicaoChaves(const QString &AChaveEletronica, const QString &AChaveContingencia)
{
    auto query = Query();
    query->SQL(QStringLiteral("where IdEmpresa = :idEmpresa"));
    // Both alternatives stay inside the company condition.
    if (AChaveContingencia.isEmpty())
        query->SQL(QStringLiteral("and (Mensagem like :chaveEletronica)"));
    else
        query->SQL(QStringLiteral("and (Mensagem like :chaveEletronica or Mensagem like :chaveContingencia)"));
    // The contingency parameter is added only when its placeholder was written, so an empty
    // contingency key matches on the electronic key alone.
    query->AddParam(QStringLiteral("idEmpresa"), FIdEmpresa)
        ->AddParam(QStringLiteral("chaveEletronica"), Padrao(QStringLiteral("chaveEletronica"), AChaveEletronica));
    if (!AChaveContingencia.isEmpty())
        query->AddParam(QStringLiteral("chaveContingencia"),
                        Padrao(QStringLiteral("chaveContingencia"), AChaveContingencia));
}

bool TNFCeUtilDAOMensagemMorta::Existe(const QString &AChaveEletronica, const QString &AChaveContingencia)
{
    Query()->SQL(QStringLiteral("select count(*) as Qtde from nfce_mensagemcloud_morta"));
    CondicaoChaves(AChaveEletronica, AChaveContingencia);
    const std::unique_ptr<TOPXDataSet> dataSet = Query()->OpenDataSet();
    // Qtde counts every matching row, so one matching message or several both give true.
    return dataSet->FieldByName(QStringLiteral("Qtde")).AsInteger() > 0;
}

void TNFCeUtilDAOMensagemMorta::ExcluirMensagens(const QString &AChaveEletronica, const QString &AChaveContingencia)
{
    Query()->SQL(QStringLiteral("delete from nfce_mensagemcloud_morta"));
    CondicaoChaves(AChaveEletronica, AChaveContingencia);
    Query()->ExecSQL();
}

bool TNFCeUtilDAOMensagemMorta::Remover(const QString &AChaveEletronica, const QString &AChaveContingencia)
{
    // Returns whether any message matched, and the delete runs only in that case, so no statement
    // is sent when there was nothing to remove.
    const bool existe = Existe(AChaveEletronica, AChaveContingencia);
    if (existe)
        ExcluirMensagens(AChaveEletronica, AChaveContingencia);
    return existe;
}

TNFCeUtilModeloNotaEletronicaList TNFCeUtilDAOMensagemMorta::Listar()
{
    Query()
        ->SQL(QStringLiteral("select Mensagem from nfce_mensagemcloud_morta"))
        ->SQL(QStringLiteral("where IdEmpresa = :idEmpresa"))
        ->AddParam(QStringLiteral("idEmpresa"), FIdEmpresa);
    const std::unique_ptr<TOPXDataSet> dataSet = Query()->OpenDataSet();
    TNFCeUtilModeloNotaEletronicaList notas;
    for (dataSet->First(); !dataSet->Eof(); dataSet->Next()) {
        // Rows whose message does not parse or has no electronic key are skipped rather than
        // listed.
        if (std::optional<TNFCeUtilModeloNotaEletronica> nota =
                MensagemToNota(dataSet->FieldByName(QStringLiteral("Mensagem")).AsString()))
            notas.append(std::move(*nota));
    }
    return notas;
}

std::optional<TNFCeUtilModeloNotaEletronica> TNFCeUtilDAOMensagemMorta::MensagemToNota(const QString &AMensagem)
{
    const std::optional<QJsonValue> json = ParseJsonValue(AMensagem);
    if (!json)
        return std::nullopt;
    // Well-formed JSON that is not an object, such as an array, throws here, and that ends the
    // whole Listar call.
    if (!json->isObject())
        throw EInvalidCast(QStringLiteral("Invalid class typecast"));
    const QJsonObject mensagem = json->toObject();
    TNFCeUtilModeloNotaEletronica nota;
    nota.IdEmpresa = TKTJSONObjectHelper::ValueAsString(mensagem, QStringLiteral("idEmpresa"), QString());
    nota.NumeroRP = TKTJSONObjectHelper::ValueAsString(mensagem, QStringLiteral("RP"), QString());
    nota.ChaveEletronica = TKTJSONObjectHelper::ValueAsString(mensagem, QStringLiteral("chaveEletronica"), QString());
    nota.ChaveContingencia = TKTJSONObjectHelper::ValueAsString(mensagem, QStringLiteral("chaveContingencia"), QString());
    // The message names the environment by its identifier: taProducao in any letter case gives
    // production, and anything else, a missing member included, gives homologation.
    AmbienteFromIdent(nota.Ambiente, TKTJSONObjectHelper::ValueAsString(mensagem, QStringLiteral("ambiente"), QString()));
    if (nota.ChaveEletronica.isEmpty())
        return std::nullopt;
    return nota;
}
