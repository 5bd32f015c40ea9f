/*
 * Validates XML against an XSD with libxml2. Each compiled schema is kept in a process-wide map
 * keyed by absolute path and guarded by a mutex. It is handed out as a shared_ptr, so a validation
 * still running keeps its schema alive. Errors from compiling, parsing and validating are all
 * collected by ColetarErro into a list, capped at MaxErros, and joined into the ESefazXml message.
 */
#include "platform/sefaz/SefazSchema.h"

#include <QFileInfo>
#include <QHash>
#include <QStringList>
#include <libxml/parser.h>
#include <libxml/xmlschemas.h>
#include <memory>
#include <mutex>

#include "platform/Format.h"

namespace
{
constexpr int MaxErros = 5;

void ColetarErro(void *dados, xmlErrorPtr erro)
{
    auto *erros = static_cast<QStringList *>(dados);
    // Messages past the fifth are dropped. Each one is trimmed of surrounding whitespace and
    // prefixed with the line libxml reports.
    if (erros->size() < MaxErros && erro && erro->message)
        erros->append(Format(QStringLiteral("linha %d: %s"), erro->line, QString::fromUtf8(erro->message).trimmed()));
}

struct SchemaCompilado
{
    xmlSchemaPtr Schema = nullptr;
    ~SchemaCompilado()
    {
        if (Schema)
            xmlSchemaFree(Schema);
    }
};

std::mutex gMutex;
QHash<QString, std::shared_ptr<SchemaCompilado>> gSchemas;

std::shared_ptr<SchemaCompilado> Compilar(const QString &arquivoXsd)
{
    // Keying by absolute path lets relative and absolute names of the same file share one compiled
    // schema.
    const QString caminho = QFileInfo(arquivoXsd).absoluteFilePath();
    // The lock is held through the whole compilation, so concurrent requests for one file compile
    // it once.
    std::lock_guard<std::mutex> trava(gMutex);
    if (auto pronto = gSchemas.value(caminho))
        return pronto;
    xmlInitParser();
    QStringList erros;
    const QByteArray nome = caminho.toUtf8();
    std::unique_ptr<xmlSchemaParserCtxt, decltype(&xmlSchemaFreeParserCtxt)> contexto(
        xmlSchemaNewParserCtxt(nome.constData()), &xmlSchemaFreeParserCtxt);
    // A failed compilation inserts nothing, so a later call tries the file again.
    if (!contexto)
        throw ESefazXml(Format(QStringLiteral("Não foi possível ler o schema %s."), arquivoXsd));
    xmlSchemaSetParserStructuredErrors(contexto.get(), &ColetarErro, &erros);
    auto compilado = std::make_shared<SchemaCompilado>();
    compilado->Schema = xmlSchemaParse(contexto.get());
    if (!compilado->Schema)
        throw ESefazXml(Format(QStringLiteral("Não foi possível ler o schema %s: %s"), arquivoXsd, erros.join(QStringLiteral("; "))));
    gSchemas.insert(caminho, compilado);
    return compilado;
}
} // namespace

void SefazValidarSchema(const QString &arquivoXsd, const QByteArray &xml)
{
    const std::shared_ptr<SchemaCompilado> schema = Compilar(arquivoXsd);
    const QString nome = QFileInfo(arquivoXsd).fileName();
    QStringList erros;
    std::unique_ptr<xmlSchemaValidCtxt, decltype(&xmlSchemaFreeValidCtxt)> validacao(
        xmlSchemaNewValidCtxt(schema->Schema), &xmlSchemaFreeValidCtxt);
    xmlSchemaSetValidStructuredErrors(validacao.get(), &ColetarErro, &erros);

    std::unique_ptr<xmlParserCtxt, decltype(&xmlFreeParserCtxt)> leitor(xmlNewParserCtxt(), &xmlFreeParserCtxt);
    // The document parse reports through the global handler. It is cleared right after, so the
    // handler never points at this local list once the function returns.
    xmlSetStructuredErrorFunc(&erros, &ColetarErro);
    xmlDocPtr documento = xmlCtxtReadMemory(leitor.get(), xml.constData(), int(xml.size()), nullptr, nullptr, XML_PARSE_NONET);
    xmlSetStructuredErrorFunc(nullptr, nullptr);
    if (!documento)
        throw ESefazXml(Format(QStringLiteral("XML mal formado (%s): %s"), nome, erros.join(QStringLiteral("; "))));
    // A result of zero means valid. Both a positive result (invalid) and a negative one (internal
    // error) raise.
    const int resultado = xmlSchemaValidateDoc(validacao.get(), documento);
    xmlFreeDoc(documento);
    if (resultado != 0)
        throw ESefazXml(Format(QStringLiteral("XML rejeitado pelo schema %s: %s"), nome, erros.join(QStringLiteral("; "))));
}
