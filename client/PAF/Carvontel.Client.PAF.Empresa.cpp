/*
 * Fetches the company record from the PAF service on the NFC-e environment and offers it as a
 * one-row data packet whose columns are named for PAF use.
 */
#include "client/PAF/Carvontel.Client.PAF.Empresa.h"

#include "client/Carvontel.Client.DataPacket.h"
#include "client/Carvontel.Client.Helpers.h"

TCarvontelModeloEmpresa TCarvontelClientPAFEmpresa::Buscar()
{
    // The company id is part of this route, so it must be set before Buscar is called.
    const QString route = QStringLiteral("paf/v1/empresa/") + CarvontelHelpers::Segmento(IdEmpresa());
    RequestNFCe()->Resource(route);
    Execute();
    return JsonToObject<TCarvontelModeloEmpresa>(FResponse->GetJSONObject());
}

TKTClientDataSet TCarvontelClientPAFEmpresa::BuscarOle()
{
    using T = TCarvontelModeloEmpresa;
    static const QList<TCarvontelDataPacketField<T>> fields = {
        {"cnpj", TKTFieldType::ftString, 20, &T::numDocumento},
        {"inscricaoEstadual", TKTFieldType::ftString, 20, &T::inscricaoEstadual},
        {"inscricaoMunicipal", TKTFieldType::ftString, 20, &T::inscricaoMunicipal},
        // The service keeps one name for the company: both fields carry it.
        {"razaoSocial", TKTFieldType::ftString, 60, &T::nome},
        {"nome", TKTFieldType::ftString, 60, &T::nome},
    };
    // The packet is built from a list that holds only the fetched company.
    return ToDataPacket(fields, {Buscar()});
}
