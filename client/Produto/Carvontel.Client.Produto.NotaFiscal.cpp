/*
 * Sends the calls on notes of both models through the root client, choosing the NF-e or the NFC-e
 * note client from the model digits of each access key. Filters and keys set by the chaining
 * methods are only held here. List copies the filters onto the NF-e note client and then clears
 * everything. Integrar hands each model's keys to its own note client and then forgets them. The
 * two clients are reached through FParent on every call, never cached.
 */
#include "client/Produto/Carvontel.Client.Produto.NotaFiscal.h"

#include "client/Carvontel.Client.h"
#include "client/NFCe/Carvontel.Client.NFCe.NotaFiscal.h"
#include "client/NFCe/Carvontel.Client.NFCe.h"
#include "client/NFe/Carvontel.Client.NFe.NotaFiscal.h"
#include "client/NFe/Carvontel.Client.NFe.h"
#include "platform/Exceptions.h"
#include "platform/Format.h"

#include <QScopeGuard>

// AParent is kept but not owned; every call that sends anything dereferences it, so the root
// client must outlive this object.
TCarvontelClientProdutoNotaFiscal::TCarvontelClientProdutoNotaFiscal(TCarvontelClient *AParent)
    : FParent(AParent)
{
}

TCarvontelClientProdutoNotaFiscal &TCarvontelClientProdutoNotaFiscal::Id(const QString &AValue)
{
    FId = AValue;
    return *this;
}

TCarvontelClientProdutoNotaFiscal &TCarvontelClientProdutoNotaFiscal::DataEmissaoInicio(TDateTime AValue)
{
    FDataEmissaoInicio = AValue;
    return *this;
}

TCarvontelClientProdutoNotaFiscal &TCarvontelClientProdutoNotaFiscal::DataEmissaoFim(TDateTime AValue)
{
    FDataEmissaoFim = AValue;
    return *this;
}

TCarvontelClientProdutoNotaFiscal &TCarvontelClientProdutoNotaFiscal::DataCancelamentoInicio(TDateTime AValue)
{
    FDataCancelamentoInicio = AValue;
    return *this;
}

TCarvontelClientProdutoNotaFiscal &TCarvontelClientProdutoNotaFiscal::DataCancelamentoFim(TDateTime AValue)
{
    FDataCancelamentoFim = AValue;
    return *this;
}

TCarvontelClientProdutoNotaFiscal &TCarvontelClientProdutoNotaFiscal::Devolucao(bool AValue)
{
    FDevolucao = AValue;
    // The flag lets List tell a filter set to false from one never set; without it, List could not
    // leave the filter out.
    FUseDevolucao = true;
    return *this;
}

TCarvontelClientProdutoNotaFiscal &TCarvontelClientProdutoNotaFiscal::Integrado(bool AValue)
{
    FIntegrado = AValue;
    // As with Devolucao, the flag makes List forward this filter only when it was set.
    FUseIntegrado = true;
    return *this;
}

TCarvontelClientProdutoNotaFiscal &TCarvontelClientProdutoNotaFiscal::AddSituacao(TCVSituacaoNota AValue)
{
    // A repeated situation is ignored, so the first-added order is kept and List adds each once.
    if (!FSituacao.contains(AValue))
        FSituacao.append(AValue);
    return *this;
}

TCarvontelClientProdutoNotaFiscal &TCarvontelClientProdutoNotaFiscal::AddChaveEletronica(const QString &AValue)
{
    // ModeloDaChave raises before the reference is bound, so a key of an unknown model is never
    // stored.
    QStringList &chaves = ModeloDaChave(AValue) == TModeloChave::NFe ? FChaveNFe : FChaveNFCe;
    if (!chaves.contains(AValue))
        chaves.append(AValue);
    return *this;
}

// The model is read from characters 21 and 22 of the key. A key whose characters there are "65"
// gives NFCe. A key shorter than 22 characters yields fewer than two characters and raises.
TCarvontelClientProdutoNotaFiscal::TModeloChave TCarvontelClientProdutoNotaFiscal::ModeloDaChave(const QString &AChave)
{
    // The model field of the 44-digit access key.
    const QString modelo = AChave.mid(20, 2);
    if (modelo == QLatin1String("55"))
        return TModeloChave::NFe;
    if (modelo == QLatin1String("65"))
        return TModeloChave::NFCe;
    throw Exception(Format(QStringLiteral("Modelo %s inválido extraído da chave %s."), modelo, AChave));
}

TCarvontelModeloNotaEletronica TCarvontelClientProdutoNotaFiscal::ConsultarChave(const QString &AChave)
{
    // Any model other than 55 or 65 has already raised in ModeloDaChave, so the last return is
    // reached only for NFC-e keys.
    if (ModeloDaChave(AChave) == TModeloChave::NFe)
        return FParent->NFe().NotaFiscal().ConsultarChaveNFe(AChave);
    return FParent->NFCe().NotaFiscal().ConsultarChaveNFCe(AChave);
}

TCarvontelModeloNotaEletronica TCarvontelClientProdutoNotaFiscal::Cancelar(const QString &AChave,
                                                                           const QString &AJustificativa)
{
    if (ModeloDaChave(AChave) == TModeloChave::NFe)
        return FParent->NFe().NotaFiscal().Cancelar(AChave, AJustificativa);
    return FParent->NFCe().NotaFiscal().Cancelar(AChave, AJustificativa);
}

TPluginModeloArquivo TCarvontelClientProdutoNotaFiscal::Danfe(const QString &AChave)
{
    if (ModeloDaChave(AChave) == TModeloChave::NFe)
        return FParent->NFe().NotaFiscal().Danfe(AChave);
    return FParent->NFCe().NotaFiscal().Danfe(AChave);
}

TPluginModeloArquivo TCarvontelClientProdutoNotaFiscal::XmlDestinatario(const QString &AChave)
{
    if (ModeloDaChave(AChave) == TModeloChave::NFe)
        return FParent->NFe().NotaFiscal().XmlDestinatario(AChave);
    return FParent->NFCe().NotaFiscal().XmlDestinatario(AChave);
}

void TCarvontelClientProdutoNotaFiscal::XmlDestinatario(const QString &AChave, const QString &ASaveAs)
{
    if (ModeloDaChave(AChave) == TModeloChave::NFe)
        FParent->NFe().NotaFiscal().XmlDestinatario(AChave, ASaveAs);
    else
        FParent->NFCe().NotaFiscal().XmlDestinatario(AChave, ASaveAs);
}

void TCarvontelClientProdutoNotaFiscal::LimparFiltros()
{
    // This also empties both key lists, so a List call drops keys that Integrar had not yet used.
    FDataEmissaoInicio = 0;
    FDataEmissaoFim = 0;
    FDataCancelamentoInicio = 0;
    FDataCancelamentoFim = 0;
    FSituacao.clear();
    FIntegrado = false;
    FUseIntegrado = false;
    FDevolucao = false;
    FUseDevolucao = false;
    FChaveNFe.clear();
    FChaveNFCe.clear();
    FId.clear();
}

QList<TCarvontelModeloNotaEletronica> TCarvontelClientProdutoNotaFiscal::List(bool AAmbosModelos)
{
    // The guard runs after nfe.List has produced its result and also when anything here throws, so
    // the next List starts with no filters or keys.
    const auto limpar = qScopeGuard([this] { LimparFiltros(); });
    // Only the filters are copied; the collected keys are not passed to the listing.
    TCarvontelClientNFeNotaFiscal &nfe = FParent->NFe().NotaFiscal();
    nfe.DataEmissaoInicio(FDataEmissaoInicio)
        .DataEmissaoFim(FDataEmissaoFim)
        .DataCancelamentoInicio(FDataCancelamentoInicio)
        .DataCancelamentoFim(FDataCancelamentoFim)
        .Id(FId);
    for (const TCVSituacaoNota situacao : std::as_const(FSituacao))
        nfe.AddSituacao(situacao);
    // The Use flags keep unset boolean filters off the NF-e client, so its own defaults apply.
    if (FUseIntegrado)
        nfe.Integrado(FIntegrado);
    if (FUseDevolucao)
        nfe.Devolucao(FDevolucao);
    return nfe.List(AAmbosModelos);
}

void TCarvontelClientProdutoNotaFiscal::Integrar()
{
    // Only the keys are cleared here; the filters stay for a later List.
    const auto esquecer = qScopeGuard([this] {
        FChaveNFe.clear();
        FChaveNFCe.clear();
    });
    if (!FChaveNFe.isEmpty()) {
        TCarvontelClientNFeNotaFiscal &nfe = FParent->NFe().NotaFiscal();
        for (const QString &chave : std::as_const(FChaveNFe))
            nfe.AddChaveEletronica(chave);
        // If this throws, the NFC-e block is skipped, but the guard still empties both lists, so
        // those NFC-e keys must be added again.
        nfe.Integrar(true);
    }
    if (!FChaveNFCe.isEmpty()) {
        TCarvontelClientNFCeNotaFiscal &nfce = FParent->NFCe().NotaFiscal();
        for (const QString &chave : std::as_const(FChaveNFCe))
            nfce.AddChaveEletronica(chave);
        nfce.Integrar(true);
    }
}
