/*
 * Declares the enumerations shared by the client models and the helpers that turn their values
 * into text. Each enumeration is a scoped enum registered with Q_ENUM_NS inside CarvontelTypes,
 * which lets QMetaEnum map a value to its declared identifier and back. TEnumHelper is the generic
 * path to that identifier, while the free ToString and Sigla functions give fixed texts for a few
 * types. The using declarations lift every enumeration to global scope, so model headers name them
 * without the namespace.
 */
#pragma once

#include "rest/KTClient.Core.Exceptions.h"

#include <QMetaEnum>
#include <QObject>
#include <QString>
#include <functional>
#include <type_traits>

// The vocabulary shared by the whole ZEQ client library. On the wire every value travels as its
// identifier, spelt exactly as declared here, so the names must never be changed or reordered:
// the JSON mapper and the request filters read them through Qt's meta-object data.
namespace CarvontelTypes
{
// Q_NAMESPACE gives the namespace its own meta-object; every Q_ENUM_NS below registers into it and
// would not compile without it.
Q_NAMESPACE

enum class TCVAmbiente
{
    // taProducao is value 0, so a value-initialized TCVAmbiente, such as TCVAmbiente{}, is
    // production; the ambiente of a transmission uses this type.
    taProducao,
    taHomologacao
};
// This registration is what lets TEnumHelper<TCVAmbiente> return "taHomologacao" for value 1.
Q_ENUM_NS(TCVAmbiente)

enum class TCVAuthType
{
    atNone,
    atToken,
    atBasic
};
Q_ENUM_NS(TCVAuthType)

enum class TCVBandeiraOperadora
{
    // boNull takes value 0, so a value-initialized card brand is boNull rather than boVisa; the
    // same holds for fpNull, for taNull of TCVTipoArquivoPAF and for tipNull.
    boNull,
    boVisa,
    boMastercard,
    boAmericanExpress,
    boSorocred,
    boDinnersClub,
    boElo,
    boHipercard,
    boAura,
    boCabal,
    boOutras
};
Q_ENUM_NS(TCVBandeiraOperadora)

enum class TCVFormaEmissao
{
    feNormal,
    feContingenciaScan,
    feContingenciaDPEC,
    feContingenciaSVCAN,
    feContingenciaSVCRS,
    feContingenciaOffline
};
Q_ENUM_NS(TCVFormaEmissao)

enum class TCVFormaPagamento
{
    fpNull,
    fpDinheiro,
    fpCheque,
    fpCartaoCredito,
    fpCartaoDebito,
    fpCreditoLoja,
    fpValeAlimentacao,
    fpValeRefeicao,
    fpValePresente,
    fpValeCombustivel,
    fpBoletoBancario,
    fpDepositoBancario,
    fpPIX,
    fpTransferenciaBancaria,
    fpProgramaFidelidade,
    fpSemPagamento,
    fpOutros
};
Q_ENUM_NS(TCVFormaPagamento)

enum class TCVIndicadorArredondamento
{
    // The order here is the index into the texts of ToString and Sigla in Types.cpp:
    // iaArredondamento is 0 and gives "ARREDONDAMENTO" and "A", and iaTruncamento is 1 and gives
    // "TRUNCAMENTO" and "T".
    iaArredondamento,
    iaTruncamento
};
Q_ENUM_NS(TCVIndicadorArredondamento)

enum class TCVIndicadorIE
{
    ieContribuinteICMS,
    ieIsento,
    ieNaoContribuinte
};
Q_ENUM_NS(TCVIndicadorIE)

enum class TCVIndicadorProducao
{
    // Indexed the same way: ipTerceiro, value 1, gives "TERCEIRO" and "T". Its ip prefix is shared
    // with TCVReinfIndicativoParticipacao, and only the scoped enums keep the two apart.
    ipPropria,
    ipTerceiro
};
Q_ENUM_NS(TCVIndicadorProducao)

enum class TCVModeloEmissao
{
    meNFSe,
    meNFCe,
    meNFe
};
Q_ENUM_NS(TCVModeloEmissao)

enum class TCVModeloImpressora
{
    miCustomPos,
    miBematech,
    miDaruma,
    miDatecs,
    miDiebold,
    miEpsonP2,
    miGPrinter,
    miPosEson,
    miPosStar,
    miSunmi,
    miVox,
    miZJiang,
    miExterno,
    miTexto
};
Q_ENUM_NS(TCVModeloImpressora)

enum class TCVMotivoCancelamento
{
    mcErroEmissao,
    mcServicoNaoPrestado,
    mcDuplicidade,
    mcOutros
};
Q_ENUM_NS(TCVMotivoCancelamento)

enum class TCVMotivoDesoneracaoICMS
{
    // mdNenhum is the zero value; values run in declaration order, so mdSolicitadoPeloFisco is 12.
    mdNenhum,
    mdTaxi,
    mdProdutorAgropecuario,
    mdFrotista,
    mdDiplomatico,
    mdUtilitarios,
    mdSuframa,
    mdVendaOrgaoPublico,
    mdOutros,
    mdDeficienciaCondutor,
    mdDeficienciaNaoCondutor,
    mdOlimpiadas,
    mdSolicitadoPeloFisco
};
Q_ENUM_NS(TCVMotivoDesoneracaoICMS)

enum class TCVProcessoSituacao
{
    // ToString gives display texts with spaces for these, in this order: psConcluido, value 2,
    // gives the third text of the array in Types.cpp.
    psEmAberto,
    psEmProcessamento,
    psConcluido,
    psErro
};
Q_ENUM_NS(TCVProcessoSituacao)

enum class TCVProcessoTipo
{
    // ptDownloadXML is 0 and ptEnvioEmail is 1, matching the two texts of ToString in the same
    // order.
    ptDownloadXML,
    ptEnvioEmail
};
Q_ENUM_NS(TCVProcessoTipo)

enum class TCVRegime
{
    rSimplesNacional,
    rSimplesExcessoSublimiteReceitaBruta,
    rRegimeNormal
};
Q_ENUM_NS(TCVRegime)

enum class TCVReinfClassificacaoTributariaTabela08
{
    // ctNenhum is value 0, the zero value of classificacaoTributaria in an R-1000 registration.
    ctNenhum,
    ctSimplesNacionalSubstituida,
    ctSimplesNacionalNaoSubstituida,
    ctSimplesNacional,
    ctMicroEmpreendedorIndividual,
    ctAgroindustria,
    ctProdutorRural,
    ctConsorcioSimplificado,
    ctOrgaoGestor,
    ctEntidadeSindical,
    ctAssociacaoDesportiva,
    ctBanco,
    ctSindicato,
    ctPessoaFisica,
    ctSeguradoEspecial,
    ctMissaoDiplomatica,
    ctEmpresaDecreto5_436_2005,
    ctEntidadeBeneficente,
    ctAdministracaoDireta,
    ctPessoaJuridicaGeral
};
Q_ENUM_NS(TCVReinfClassificacaoTributariaTabela08)

enum class TCVReinfIndicativoCprb
{
    icNaoContribuinte,
    icContribuinte
};
Q_ENUM_NS(TCVReinfIndicativoCprb)

enum class TCVReinfIndicativoObra
{
    ioNaoConstrucaoCivil,
    ioConstrucaoCivilTotal,
    ioConstrucaoCivilParcial
};
Q_ENUM_NS(TCVReinfIndicativoObra)

enum class TCVReinfIndicativoParticipacao
{
    // Only two values, used by indicativoParticipacao of a federal entry; ipFundoInvestimento is
    // the zero value.
    ipFundoInvestimento,
    ipSociedade
};
Q_ENUM_NS(TCVReinfIndicativoParticipacao)

enum class TCVReinfRegistro
{
    // Positions matter wherever a record value is cast or value-initialized: r1000 is 0, and
    // r4010, the default registro of a federal entry, is 6.
    r1000,
    r2010,
    r2020,
    r2055,
    r2098,
    r2099,
    r4010,
    r4020
};
Q_ENUM_NS(TCVReinfRegistro)

enum class TCVReinfRelacaoPessoa
{
    rpConjuge,
    rpUniaoEstavel,
    rpFilhoEnteado,
    rpIrmaoNetoBisneto,
    rpPaiAvoBisavo,
    rpMenorComGuarda,
    rpIncapaz,
    rpExConjuge,
    rpAgregadoOutros
};
Q_ENUM_NS(TCVReinfRelacaoPessoa)

enum class TCVReinfSituacaoPessoaJuridica
{
    spjNormal,
    spjExtincao,
    spjFusao,
    spjCisao,
    spjIncorporacao
};
Q_ENUM_NS(TCVReinfSituacaoPessoaJuridica)

enum class TCVReinfSituacaoTransmissao
{
    // ToString maps these positions onto six upper-case texts in Types.cpp, so the order must stay
    // in step with that array: stTransmitido is 2 and gives "TRANSMITIDO". The EmProcessamento and
    // Transmitido helpers of a transmission compare against stEmProcessamento and stTransmitido.
    stEmAberto,
    stEmProcessamento,
    stTransmitido,
    stErro,
    stEmExclusao,
    stExcluido
};
Q_ENUM_NS(TCVReinfSituacaoTransmissao)

enum class TCVReinfTipoDeducao
{
    tdPrevidenciaOficial,
    tdPrevidenciaPrivada,
    tdFundoAposentadoriaIndividual,
    tdFundacaoPrevidenciaComplementar,
    tdPensaoAlimenticia,
    tdDependentes
};
Q_ENUM_NS(TCVReinfTipoDeducao)

enum class TCVReinfTipoEntidadeLigacao
{
    telFundoInvestimento,
    telFundoInvestimentoImobiliario,
    telClubeInvestimento,
    telSociedadeParticipacao
};
Q_ENUM_NS(TCVReinfTipoEntidadeLigacao)

enum class TCVReinfTipoIsencaoRendimento
{
    // Used by the tipo of an exempt income; tirOutros is the last value, 11.
    tirParcelaIsenta65Anos,
    tirDiariaViagem,
    tirIndenizacao,
    tirAbonoPecuniaria,
    tirValoresPagosTitular,
    tirPensaoAposentadoria,
    tirComplementacaoAposentadoria,
    tirAjudaCusto,
    tirJurosMora,
    tirResgatePrevidencia,
    tirLucrosDividendos,
    tirOutros
};
Q_ENUM_NS(TCVReinfTipoIsencaoRendimento)

enum class TCVReinfTipoServicoTabela06
{
    // Used by tipoServico of a social-security entry; tsLimpeza is value 0 and
    // tsTrabalhoTemporario, the last, is 30.
    tsLimpeza,
    tsVigilancia,
    tsConstrucaoCivil,
    tsNaturezaRural,
    tsDigitacao,
    tsDadosProcessamento,
    tsAcabamento,
    tsEmbalagem,
    tsAcondicionamento,
    tsCobranca,
    tsColeta,
    tsCopa,
    tsHotelaria,
    tsCorte,
    tsDistribuicao,
    tsTreinamento,
    tsEntregaDocumento,
    tsLigacaoMedidores,
    tsLeituraMedidores,
    tsManutencaoEquipamentos,
    tsMontagem,
    tsOperacaoMaquinas,
    tsOperacaoPedagio,
    tsOperacaoTransporte,
    tsPortariaRecepcao,
    tsMovimentacaoMateriais,
    tsPromocaoEventos,
    tsSecretaria,
    tsSaude,
    tsTelefonia,
    tsTrabalhoTemporario
};
Q_ENUM_NS(TCVReinfTipoServicoTabela06)

enum class TCVSituacaoDevolucao
{
    // This and the next three situation types get their text from TEnumHelper, so
    // ToString(TCVSituacaoDevolucao::sdRegistrado) gives "sdRegistrado", the identifier itself.
    sdSemDevolucao,
    sdRegistrado
};
Q_ENUM_NS(TCVSituacaoDevolucao)

enum class TCVSituacaoManifesto
{
    smSemManifesto,
    smCiencia,
    smConfirmacao,
    smDesconhecimento,
    smOperacaoNaoRealizada
};
Q_ENUM_NS(TCVSituacaoManifesto)

enum class TCVSituacaoRP
{
    srNormal,
    srEmCancelamento,
    srCancelado,
    srBloqueado
};
Q_ENUM_NS(TCVSituacaoRP)

enum class TCVSituacaoNota
{
    // snEmAberto is value 0; renaming any of these changes what ToString returns, since the text
    // is the identifier.
    snEmAberto,
    snEmProcessamento,
    snAutorizada,
    snEmCancelamento,
    snCancelada,
    snErro,
    snContingencia,
    snDenegada
};
Q_ENUM_NS(TCVSituacaoNota)

enum class TCVSituacaoSerieNumeracaoStatus
{
    // snsBloqueado is value 0; the situacao of TCarvontelModeloProdutoSerieNumeracaoStatus uses
    // this type.
    snsBloqueado,
    snsInutilizado,
    snsAberto
};
Q_ENUM_NS(TCVSituacaoSerieNumeracaoStatus)

enum class TCVStatus
{
    sEmProcessamento,
    sSucesso,
    sErro,
    sEmFila
};
Q_ENUM_NS(TCVStatus)

enum class TCVStatusArquivo
{
    saAndamento,
    saConcluido,
    saErro
};
Q_ENUM_NS(TCVStatusArquivo)

enum class TCVStatusConferencia
{
    scEmAberto,
    scContado,
    scRecontagemSolicitada,
    scEmAnalise,
    scAprovado,
    scRejeitado
};
Q_ENUM_NS(TCVStatusConferencia)

enum class TCVTipoAlteracao
{
    // Indexed by ToString and Sigla: taExclusao, value 2, gives "EXCLUSAO" and "E". The ta prefix
    // recurs in TCVAmbiente and TCVTipoArquivoPAF, and only the scoping keeps these names apart.
    taInclusao,
    taAlteracao,
    taExclusao
};
Q_ENUM_NS(TCVTipoAlteracao)

enum class TCVTipoArquivoPAF
{
    taNull,
    taNFCe,
    taNFCeEstoqueParcial,
    taBlocoZ
};
Q_ENUM_NS(TCVTipoArquivoPAF)

enum class TCVTipoConsultaDistribuicao
{
    tcdUltimoNSU,
    tcdNSUEspecifico,
    tcdChaveEletronica
};
Q_ENUM_NS(TCVTipoConsultaDistribuicao)

enum class TCVTipoDebitoCredito
{
    tdcDebito,
    tdcCredito
};
Q_ENUM_NS(TCVTipoDebitoCredito)

enum class TCVTipoDocumento
{
    // Used by pessoaTipoDocumento in both kinds of Reinf entry; tCNPJ is value 0.
    tCNPJ,
    tCPF,
    tPassaporte,
    tNire,
    tNIF
};
Q_ENUM_NS(TCVTipoDocumento)

enum class TCVTipoEnvio
{
    teSincrono,
    teAssincrono
};
Q_ENUM_NS(TCVTipoEnvio)

enum class TCVTipoImposto
{
    // No text form other than TEnumHelper; tiIss is value 0 and tiImpostoSeletivo, the last, is 9.
    tiIss,
    tiPis,
    tiCofins,
    tiCsll,
    tiIrrf,
    tiIcms,
    tiCbs,
    tiIbsEstadual,
    tiIbsMunicipal,
    tiImpostoSeletivo
};
Q_ENUM_NS(TCVTipoImposto)

enum class TCVTipoIntegracaoPagamento
{
    tipNull,
    tipTEF,
    tipPOS
};
Q_ENUM_NS(TCVTipoIntegracaoPagamento)

enum class TCVTipoLogradouro
{
    tRua,
    tEstrada,
    tAvenida
};
Q_ENUM_NS(TCVTipoLogradouro)

enum class TCVTipoOperacao
{
    toEntrada,
    toSaida
};
Q_ENUM_NS(TCVTipoOperacao)

enum class TCVTipoPeriodo
{
    tpcNenhum,
    tpcDias,
    tpcHoras,
    tpcMinutos
};
Q_ENUM_NS(TCVTipoPeriodo)

enum class TCVTipoRegraDC
{
    trServico,
    trDesconto,
    trRetencao,
    trDevolucao,
    trDeducao,
    trRecebimento
};
Q_ENUM_NS(TCVTipoRegraDC)

// Text forms of single values. Found by argument-dependent lookup, so callers write
// ToString(situacao) or Sigla(indicador) without a qualifier. A value outside the declared range
// (reachable only by a cast) gives empty text.
QString ToString(TCVSituacaoNota value);
QString ToString(TCVSituacaoRP value);
QString ToString(TCVSituacaoManifesto value);
QString ToString(TCVSituacaoDevolucao value);
// From here on, the texts come from fixed arrays indexed by value rather than from the
// identifiers; Sigla exists only for three types, each with a one-letter code.
QString ToString(TCVIndicadorArredondamento value);
QString Sigla(TCVIndicadorArredondamento value);
QString ToString(TCVIndicadorProducao value);
QString Sigla(TCVIndicadorProducao value);
QString ToString(TCVTipoAlteracao value);
QString Sigla(TCVTipoAlteracao value);
QString ToString(TCVReinfSituacaoTransmissao value);
QString ToString(TCVProcessoTipo value);
QString ToString(TCVProcessoSituacao value);
} // namespace CarvontelTypes

using CarvontelTypes::TCVAmbiente;
using CarvontelTypes::TCVAuthType;
using CarvontelTypes::TCVBandeiraOperadora;
using CarvontelTypes::TCVFormaEmissao;
using CarvontelTypes::TCVFormaPagamento;
using CarvontelTypes::TCVIndicadorArredondamento;
using CarvontelTypes::TCVIndicadorIE;
using CarvontelTypes::TCVIndicadorProducao;
using CarvontelTypes::TCVModeloEmissao;
using CarvontelTypes::TCVModeloImpressora;
using CarvontelTypes::TCVMotivoCancelamento;
using CarvontelTypes::TCVMotivoDesoneracaoICMS;
using CarvontelTypes::TCVProcessoSituacao;
using CarvontelTypes::TCVProcessoTipo;
using CarvontelTypes::TCVRegime;
using CarvontelTypes::TCVReinfClassificacaoTributariaTabela08;
using CarvontelTypes::TCVReinfIndicativoCprb;
using CarvontelTypes::TCVReinfIndicativoObra;
using CarvontelTypes::TCVReinfIndicativoParticipacao;
using CarvontelTypes::TCVReinfRegistro;
using CarvontelTypes::TCVReinfRelacaoPessoa;
using CarvontelTypes::TCVReinfSituacaoPessoaJuridica;
using CarvontelTypes::TCVReinfSituacaoTransmissao;
using CarvontelTypes::TCVReinfTipoDeducao;
using CarvontelTypes::TCVReinfTipoEntidadeLigacao;
using CarvontelTypes::TCVReinfTipoIsencaoRendimento;
using CarvontelTypes::TCVReinfTipoServicoTabela06;
using CarvontelTypes::TCVSituacaoDevolucao;
using CarvontelTypes::TCVSituacaoManifesto;
using CarvontelTypes::TCVSituacaoNota;
using CarvontelTypes::TCVSituacaoRP;
using CarvontelTypes::TCVSituacaoSerieNumeracaoStatus;
using CarvontelTypes::TCVStatus;
using CarvontelTypes::TCVStatusArquivo;
using CarvontelTypes::TCVStatusConferencia;
using CarvontelTypes::TCVTipoAlteracao;
using CarvontelTypes::TCVTipoArquivoPAF;
using CarvontelTypes::TCVTipoConsultaDistribuicao;
using CarvontelTypes::TCVTipoDebitoCredito;
using CarvontelTypes::TCVTipoDocumento;
using CarvontelTypes::TCVTipoEnvio;
using CarvontelTypes::TCVTipoImposto;
using CarvontelTypes::TCVTipoIntegracaoPagamento;
using CarvontelTypes::TCVTipoLogradouro;
using CarvontelTypes::TCVTipoOperacao;
using CarvontelTypes::TCVTipoPeriodo;
using CarvontelTypes::TCVTipoRegraDC;

// The identifier of any enumeration value registered with Qt, as declared ("snAutorizada");
// empty text for a value outside the declared range. The resource clients send enumeration
// filters with it.
template<class T>
class TEnumHelper
{
    // Rejects non-enum types at compile time. An enum that was never registered still fails,
    // because QMetaEnum::fromType compiles only for types declared with Q_ENUM or Q_ENUM_NS.
    static_assert(std::is_enum_v<T>, "TEnumHelper is for enumerations");

public:
    // ToString and EnumName give the same result; ToString is the name the free ToString overloads
    // in Types.cpp call.
    static QString ToString(T AValue) { return EnumName(AValue); }

    static QString EnumName(T AValue)
    {
        // valueToKey takes an int, so the scoped value is cast first; it returns a null pointer
        // for a number no enumerator has, such as TCVSituacaoRP cast from 4.
        const char *key = QMetaEnum::fromType<T>().valueToKey(static_cast<int>(AValue));
        // Keys are plain identifiers, so Latin-1 decoding is enough; TCVSituacaoRP value 3 gives
        // "srBloqueado".
        return key ? QString::fromLatin1(key) : QString();
    }
};

// Log lines of the root client: the request body, the answer.
using TOnCVClientLog = std::function<void(const QString &AValue)>;
// Error answers of the service, after the message has been replaced by the service's own text.
// The handler may read or change the exception; it is raised again when the handler returns.
using TOnCVClientError = std::function<void(EKTRestException &AValue)>;
