/*
 * Lists register J1 (issued NFC-e notes) through the RegistroNFCe template, whose Listar uses the
 * route given here. ListarOle maps each note to a fixed column set and writes the emission form as
 * enum text next to its description.
 */
#include "client/PAF/Carvontel.Client.PAF.NFCeEmitidaJ1.h"

#include "client/Carvontel.Client.DataPacket.h"

TCarvontelClientPAFNFCeEmitidaJ1::TCarvontelClientPAFNFCeEmitidaJ1(TCarvontelClient *AParent)
    : TCarvontelClientPAFRegistroNFCe(AParent, QStringLiteral("paf/v1/empresa/%s/nfceEmitidaJ1"))
{
}

TKTClientDataSet TCarvontelClientPAFNFCeEmitidaJ1::ListarOle()
{
    using T = TCarvontelModeloPAFNFCeEmitidaJ1;
    // Built once on the first call. The totals use ftCurrency, and numeroNota is a float.
    static const QList<TCarvontelDataPacketField<T>> fields = {
        {"cnpjEstabelecimento", TKTFieldType::ftString, 20, &T::cnpjEstabelecimento},
        {"dataEmissao", TKTFieldType::ftDateTime, 0, &T::dataEmissao},
        {"subTotalDocumento", TKTFieldType::ftCurrency, 0, &T::subTotalDocumento},
        {"desconto", TKTFieldType::ftCurrency, 0, &T::desconto},
        {"acrescimo", TKTFieldType::ftCurrency, 0, &T::acrescimo},
        {"valorLiquido", TKTFieldType::ftCurrency, 0, &T::valorLiquido},
        {"formaEmissao", TKTFieldType::ftString, 50,
         [](const T &AItem) { return TEnumHelper<TCVFormaEmissao>::ToString(AItem.formaEmissao); }},
        {"formaEmissaoDescription", TKTFieldType::ftString, 50, &T::formaEmissaoDescription},
        {"chaveEletronica", TKTFieldType::ftString, 50, &T::chaveEletronica},
        {"numeroNota", TKTFieldType::ftFloat, 0, &T::numeroNota},
        {"serie", TKTFieldType::ftString, 5, &T::serie},
        {"numeroDocumentoAdquirente", TKTFieldType::ftString, 20, &T::numeroDocumentoAdquirente},
    };
    // The rows come from the template's Listar on the nfceEmitidaJ1 route.
    return ToDataPacket(fields, Listar());
}
