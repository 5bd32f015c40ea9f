#pragma once

#include "app/NFCeUtil.Modelo.Classes.h"
#include "platform/DateTime.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

class INFCeUtilDAOEmpresa
{
public:
    virtual ~INFCeUtilDAOEmpresa() = default;
    // Every company, with identifier, name, trade name and document number.
    virtual TNFCeUtilModeloEmpresaList Listar() = 0;
    // The company with all its fields; none when no row has that identifier.
    virtual std::optional<TNFCeUtilModeloEmpresa> Buscar(const QString &AId) = 0;
};

class INFCeUtilDAONotaEletronica
{
public:
    virtual ~INFCeUtilDAONotaEletronica() = default;
    virtual std::shared_ptr<INFCeUtilDAONotaEletronica> IdEmpresa(const QString &AValue) = 0;
    // The company's notes issued in the period, whole days, both ends included, by number.
    virtual TNFCeUtilModeloNotaEletronicaList Listar(TDateTime ADataInicio, TDateTime ADataFim) = 0;
    virtual TNFCeUtilModeloNotaEletronicaList ListarAutorizadasContingencia(TDateTime ADataInicio, TDateTime ADataFim) = 0;
    virtual TNFCeUtilModeloNotaEletronicaList ListarAutorizadas(TDateTime ADataInicio, TDateTime ADataFim) = 0;
    // The note's XML without line breaks; empty when there is none.
    virtual QString XmlContent(const QString &AChaveEletronica) = 0;
    // The note's XML bytes; none when the XML is missing or blank.
    virtual std::optional<QByteArray> XmlStream(const QString &AChaveEletronica) = 0;
    // The stored XML of these notes of the company, read in one statement for the XmlStream calls
    // that follow (one round trip to the server for many notes instead of one each). Only a
    // speed-up: XmlStream gives what it gives without it.
    virtual void AnteciparXml(const QStringList &AChavesEletronicas) { (void)AChavesEletronicas; }
    // Forgets what AnteciparXml read for the key: its XML is being stored anew, so the next
    // XmlStream reads what is stored then.
    virtual void EsquecerXml(const QString &AChaveEletronica) { (void)AChaveEletronica; }
};

class INFCeUtilDAONotaEletronicaContent
{
public:
    virtual ~INFCeUtilDAONotaEletronicaContent() = default;
    virtual std::shared_ptr<INFCeUtilDAONotaEletronicaContent> IdEmpresa(const QString &AValue) = 0;
    // Stores the note's XML, inserting or replacing its row.
    virtual void Salvar(const QString &AChaveEletronica, const QString &AXml) = 0;
};

class INFCeUtilDAOMensagemMorta
{
public:
    virtual ~INFCeUtilDAOMensagemMorta() = default;
    virtual std::shared_ptr<INFCeUtilDAOMensagemMorta> IdEmpresa(const QString &AValue) = 0;
    // Deletes the company's dead letters of the note; true when there was at least one.
    virtual bool Remover(const QString &AChaveEletronica, const QString &AChaveContingencia) = 0;
    // One note per readable dead letter of the company.
    virtual TNFCeUtilModeloNotaEletronicaList Listar() = 0;
};

class INFCeUtilDAOFactory
{
public:
    virtual ~INFCeUtilDAOFactory() = default;
    virtual std::shared_ptr<INFCeUtilDAOFactory> IdEmpresa(const QString &AValue) = 0;
    virtual std::shared_ptr<INFCeUtilDAOEmpresa> Empresa() = 0;
    virtual std::shared_ptr<INFCeUtilDAONotaEletronica> NotaEletronica() = 0;
    virtual std::shared_ptr<INFCeUtilDAONotaEletronicaContent> NotaEletronicaContent() = 0;
    virtual std::shared_ptr<INFCeUtilDAOMensagemMorta> MensagemMorta() = 0;
};
