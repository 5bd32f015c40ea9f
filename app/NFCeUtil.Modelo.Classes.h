/*
 * Plain value types for the point-of-sale database's companies and notes, each field declared
 * through KT_PROPERTY, plus the list aliases the data access layer returns its query results in.
 */
#pragma once

#include "app/NFCeUtil.Modelo.Types.h"
#include "platform/DateTime.h"
#include "platform/Properties.h"

#include <QList>
#include <QString>

// A company of the point-of-sale database.
class TNFCeUtilModeloEmpresa
{
    // Q_GADGET gives the type Qt meta-object data without deriving from QObject, so its properties
    // can be reached by name.
    Q_GADGET
    KT_PROPERTY(QString, Id)
    KT_PROPERTY(QString, Nome)
    KT_PROPERTY(QString, NomeFantasia)
    KT_PROPERTY(QString, NumDocumento)
    KT_PROPERTY(QString, InscricaoEstadual)
    KT_PROPERTY(QString, UF)
    KT_PROPERTY(QString, CscHomId)
    KT_PROPERTY(QString, CscHomCodigo)
    KT_PROPERTY(QString, CscProdId)
    KT_PROPERTY(QString, CscProdCodigo)
    KT_PROPERTY(QString, CertificadoSenha)
public:
    bool operator==(const TNFCeUtilModeloEmpresa &) const = default;
};

// An NFC-e note of the point-of-sale database.
class TNFCeUtilModeloNotaEletronica
{
    Q_GADGET
    KT_PROPERTY(QString, IdEmpresa)
    KT_PROPERTY(QString, NumeroRP)
    KT_PROPERTY(QString, Serie)
    KT_PROPERTY(double, NumeroNota)
    KT_PROPERTY(TDateTime, DataEmissao)
    KT_PROPERTY(double, ValorTotal)
    KT_PROPERTY(QString, ChaveEletronica)
    KT_PROPERTY(TNFCeSituacaoNotaEletronica, Situacao)
    KT_PROPERTY(TNFCeAmbiente, Ambiente)
    KT_PROPERTY(QString, ChaveContingencia)
    KT_PROPERTY(QString, PathXml)
    KT_PROPERTY(QString, PathXmlEnvio)
public:
    // The defaulted comparison compares every member in declaration order, so two notes are equal
    // only when all of them agree, paths and contingency key included.
    bool operator==(const TNFCeUtilModeloNotaEletronica &) const = default;
};

using TNFCeUtilModeloEmpresaList = QList<TNFCeUtilModeloEmpresa>;
using TNFCeUtilModeloNotaEletronicaList = QList<TNFCeUtilModeloNotaEletronica>;
