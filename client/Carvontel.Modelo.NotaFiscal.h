#pragma once

#include "client/Carvontel.Modelo.Destinatario.h"
#include "client/Carvontel.Modelo.ItemNota.h"
#include "client/Carvontel.Modelo.Pagamento.h"
#include "client/Carvontel.Modelo.Pessoa.h"
#include "platform/Currency.h"
#include "platform/DateTime.h"
#include "platform/Properties.h"

#include <QList>
#include <QString>

// A fiscal note (NF-e or NFC-e) sent to be issued, or sent back with a goods-receipt check.
class TCarvontelModeloNotaFiscal
{
    Q_GADGET
    KT_PROPERTY(double, idPessoa)
    KT_PROPERTY(QString, _id)
    KT_PROPERTY(QString, RP)
    KT_PROPERTY(double, numeroNota)
    KT_PROPERTY(QString, serie)
    KT_PROPERTY(QString, naturezaOperacao)
    KT_PROPERTY(TDateTime, dataEmissao)
    KT_PROPERTY(TDateTime, dataCompetencia)
    KT_PROPERTY(Currency, valorTotalNF)
    KT_PROPERTY(Currency, valorTroco)
    KT_PROPERTY(QString, informacoesAdicionais)
    KT_PROPERTY(QString, informacoesAdicionaisFisco)
    KT_PROPERTY(double, idConta)
    KT_PROPERTY(QString, codigoDaReserva)
    KT_PROPERTY(QString, integrationCode)
    KT_PROPERTY(QString, chaveEletronica)
    KT_PROPERTY(TCarvontelModeloDestinatario, destinatario)
    KT_PROPERTY(TCarvontelModeloPessoa, emitente)
    KT_PROPERTY(QString, codigoMunicipioConsumo)
    KT_PROPERTY(QList<TCarvontelModeloItemNota>, itens)
    KT_PROPERTY(QList<TCarvontelModeloPagamento>, pagamentos)

public:
    bool operator==(const TCarvontelModeloNotaFiscal &) const = default;

    // Each appends a new element and returns its index.
    int AddItem();
    int AddPagamento();

    // valorTroco := the change owed: what the payments exceed valorTotalNF by (the payments are
    // taken off the total in list order, every step rounded to four decimals); 0 when they do not
    // cover it.
    void CalcularTroco();
};
