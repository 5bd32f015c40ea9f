/*
 * Fetches the record of the company that develops the PAF program and offers it as a one-row data
 * packet. The route is fixed and does not depend on the company id.
 */
#include "client/PAF/Carvontel.Client.PAF.EmpresaDesenvolvedora.h"

#include "client/Carvontel.Client.DataPacket.h"

TCarvontelModeloPAFEmpresaDesenvolvedora TCarvontelClientPAFEmpresaDesenvolvedora::Buscar()
{
    // The request goes through the NFC-e environment, like the other PAF clients.
    RequestNFCe()->Resource(QStringLiteral("paf/v1/empresaDesenvolvedora"));
    Execute();
    return JsonToObject<TCarvontelModeloPAFEmpresaDesenvolvedora>(FResponse->GetJSONObject());
}

TKTClientDataSet TCarvontelClientPAFEmpresaDesenvolvedora::BuscarOle()
{
    using T = TCarvontelModeloPAFEmpresaDesenvolvedora;
    // Built once on the first call. Every column is text, and each one keeps the width given here.
    static const QList<TCarvontelDataPacketField<T>> fields = {
        {"cnpj", TKTFieldType::ftString, 20, &T::cnpj},
        {"razaoSocial", TKTFieldType::ftString, 60, &T::razaoSocial},
        {"inscricaoEstadual", TKTFieldType::ftString, 20, &T::inscricaoEstadual},
        {"inscricaoMunicipal", TKTFieldType::ftString, 20, &T::inscricaoMunicipal},
        {"telefone", TKTFieldType::ftString, 20, &T::telefone},
        {"contato", TKTFieldType::ftString, 20, &T::contato},
        {"versaoPAF", TKTFieldType::ftString, 20, &T::versaoPAF},
        {"nomeComercialPAF", TKTFieldType::ftString, 100, &T::nomeComercialPAF},
        {"endereco", TKTFieldType::ftString, 100, &T::endereco},
    };
    // The single fetched record is wrapped in a one-item list, so the packet always has one row
    // when Buscar succeeds.
    return ToDataPacket(fields, {Buscar()});
}
