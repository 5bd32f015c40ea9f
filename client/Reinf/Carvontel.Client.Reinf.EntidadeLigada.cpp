/*
 * Reads and changes the linked entities under the company's entidadeLigada route. Buscar and
 * Excluir add the document number as one encoded segment. Incluir posts the model and copies the
 * answer back into it. Listar returns the models or copies them into a dataset row by row.
 */
#include "client/Reinf/Carvontel.Client.Reinf.EntidadeLigada.h"

#include "platform/Format.h"
#include "rest/KTClient.DataSet.h"

#include <QVariant>

namespace
{
const QString kEntidadeLigada = QStringLiteral("reinf/v1/empresa/%s/entidadeLigada");

const QString kNome = QStringLiteral("nome");
const QString kNumeroDocumento = QStringLiteral("numeroDocumento");
const QString kValidadeInicio = QStringLiteral("validadeInicio");
const QString kValidadeFim = QStringLiteral("validadeFim");
const QString kSituacao = QStringLiteral("situacao");

// A text field keeps no more than its size, as a fixed-size text field of a dataset does.
QVariant FieldText(const TKTClientDataSet &ACds, int AField, const QString &AValue)
{
    // A size of 0 or less means no limit. With size 100, a 120-character name keeps its first 100
    // characters.
    const int size = ACds.Field(AField).Size;
    return size > 0 ? AValue.left(size) : AValue;
}
} // namespace

std::optional<TCarvontelModeloReinfEntidadeLigada> TCarvontelClientReinfEntidadeLigada::Buscar(
    const QString &ANumeroDocumento)
{
    // Segment keeps the document number one route segment, so a "/" in it cannot reach another
    // resource.
    const QString route = Format(QStringLiteral("%s/%s"), CompanyRoute(kEntidadeLigada), Segment(ANumeroDocumento));
    ReinfRequest(route);
    Execute();
    // When the answer holds no JSON object, the result is empty rather than a model with initial
    // values.
    return ObjectOrNil<TCarvontelModeloReinfEntidadeLigada>();
}

std::optional<TCarvontelModeloReinfEntidadeLigada> TCarvontelClientReinfEntidadeLigada::Excluir(
    const QString &ANumeroDocumento)
{
    const QString route = Format(QStringLiteral("%s/%s"), CompanyRoute(kEntidadeLigada), Segment(ANumeroDocumento));
    ReinfRequest(route)->DELETE();
    Execute();
    return ObjectOrNil<TCarvontelModeloReinfEntidadeLigada>();
}

void TCarvontelClientReinfEntidadeLigada::Incluir(TCarvontelModeloReinfEntidadeLigada &AEntidade)
{
    Send(ReinfRequest(CompanyRoute(kEntidadeLigada))->POST(), AEntidade);
    // When the answer holds no JSON object, AEntidade keeps the values it was sent with.
    if (const std::optional<QJsonObject> json = FResponse->GetJSONObject())
        FillObject(*json, AEntidade);
}

std::optional<QList<TCarvontelModeloReinfEntidadeLigada>> TCarvontelClientReinfEntidadeLigada::Listar()
{
    ReinfRequest(CompanyRoute(kEntidadeLigada));
    Execute();
    return ListOrNil<TCarvontelModeloReinfEntidadeLigada>();
}

void TCarvontelClientReinfEntidadeLigada::Listar(TKTClientDataSet &ACds)
{
    // The request runs first, so a failed call throws before the dataset gets any field.
    const std::optional<QList<TCarvontelModeloReinfEntidadeLigada>> entidades = Listar();
    // Only a dataset without fields gets them defined; the text fields are 100 characters long,
    // which FieldText then enforces.
    if (ACds.FieldCount() == 0) {
        ACds.AddField(kNome, TKTFieldType::ftString, 100)
            .AddField(kNumeroDocumento, TKTFieldType::ftString, 100)
            .AddField(kValidadeInicio, TKTFieldType::ftDateTime)
            .AddField(kValidadeFim, TKTFieldType::ftDateTime)
            .AddField(kSituacao, TKTFieldType::ftString, 100);
    }
    if (!entidades)
        return;

    // Indexes are looked up by name, so a dataset that already has these fields in another order
    // still gets each value in its own field.
    const int nome = ACds.FieldIndex(kNome);
    const int numeroDocumento = ACds.FieldIndex(kNumeroDocumento);
    const int validadeInicio = ACds.FieldIndex(kValidadeInicio);
    const int validadeFim = ACds.FieldIndex(kValidadeFim);
    const int situacao = ACds.FieldIndex(kSituacao);
    for (const TCarvontelModeloReinfEntidadeLigada &entidade : *entidades) {
        // The row exists from here on, so a failure while setting values must remove it again.
        ACds.Append();
        try {
            ACds.SetValue(nome, FieldText(ACds, nome, entidade.nome));
            ACds.SetValue(numeroDocumento, FieldText(ACds, numeroDocumento, entidade.numeroDocumento));
            ACds.SetValue(validadeInicio, QVariant::fromValue(entidade.validadeInicio));
            ACds.SetValue(validadeFim, QVariant::fromValue(entidade.validadeFim));
            ACds.SetValue(situacao, FieldText(ACds, situacao, ToString(entidade.situacao)));
        } catch (...) {
            // A half-filled row would pass for an entity of the service.
            ACds.Delete();
            throw;
        }
    }
}
