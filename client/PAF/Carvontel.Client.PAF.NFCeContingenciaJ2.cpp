/*
 * Lists register J2 (items of NFC-e notes issued in contingency) through the RegistroNFCe
 * template, whose Listar uses the route given here. ListarOle maps each item to a fixed column
 * set, with money and rate fields as currency columns.
 */
#include "client/PAF/Carvontel.Client.PAF.NFCeContingenciaJ2.h"

#include "client/Carvontel.Client.DataPacket.h"

TCarvontelClientPAFNFCeContingenciaJ2::TCarvontelClientPAFNFCeContingenciaJ2(TCarvontelClient *AParent)
    : TCarvontelClientPAFRegistroNFCe(AParent, QStringLiteral("paf/v1/empresa/%s/nfceContingenciaJ2"))
{
}

TKTClientDataSet TCarvontelClientPAFNFCeContingenciaJ2::ListarOle()
{
    using T = TCarvontelModeloPAFNFCeContingenciaJ2;
    // Built once and reused. quantidade and the rates use ftCurrency like the money fields, while
    // numeroNota is a float.
    static const QList<TCarvontelDataPacketField<T>> fields = {
        {"cnpjEstabelecimento", TKTFieldType::ftString, 20, &T::cnpjEstabelecimento},
        {"dataEmissao", TKTFieldType::ftDateTime, 0, &T::dataEmissao},
        {"numeroItem", TKTFieldType::ftInteger, 0, &T::numeroItem},
        {"codigoProdutoServico", TKTFieldType::ftString, 20, &T::codigoProdutoServico},
        {"descricao", TKTFieldType::ftString, 60, &T::descricao},
        {"unidadeMedida", TKTFieldType::ftString, 10, &T::unidadeMedida},
        {"quantidade", TKTFieldType::ftCurrency, 0, &T::quantidade},
        {"valorUnitario", TKTFieldType::ftCurrency, 0, &T::valorUnitario},
        {"valorLiquido", TKTFieldType::ftCurrency, 0, &T::valorLiquido},
        {"desconto", TKTFieldType::ftCurrency, 0, &T::desconto},
        {"acrescimo", TKTFieldType::ftCurrency, 0, &T::acrescimo},
        {"aliquotaIcms", TKTFieldType::ftCurrency, 0, &T::aliquotaIcms},
        {"aliquotaIssqn", TKTFieldType::ftCurrency, 0, &T::aliquotaIssqn},
        {"chaveEletronica", TKTFieldType::ftString, 50, &T::chaveEletronica},
        {"numeroNota", TKTFieldType::ftFloat, 0, &T::numeroNota},
        {"serie", TKTFieldType::ftString, 5, &T::serie},
    };
    // The rows come from the template's Listar on the nfceContingenciaJ2 route.
    return ToDataPacket(fields, Listar());
}
