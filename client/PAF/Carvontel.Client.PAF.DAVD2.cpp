/*
 * Saves, fetches and lists register D2 (DAV documents) through the registro base, which is given
 * the davD2 route and the NFCe environment. Listar sends a date period, and ListarOle turns the
 * list into a data packet with a fixed column set.
 */
#include "client/PAF/Carvontel.Client.PAF.DAVD2.h"

#include "client/Carvontel.Client.DataPacket.h"

TCarvontelClientPAFDAVD2::TCarvontelClientPAFDAVD2(TCarvontelClient *AParent)
    : TCarvontelClientPAFRegistro(AParent, QStringLiteral("paf/v1/empresa/%s/davD2"), TAmbienteRegistro::NFCe)
{
}

void TCarvontelClientPAFDAVD2::Salvar(const TCarvontelModeloPAFDAVD2 &AValue)
{
    // The base does the work, with the route and environment given to the constructor.
    SalvarRegistro(AValue);
}

TCarvontelModeloPAFDAVD2 TCarvontelClientPAFDAVD2::Buscar(const QString &ANumeroDAV)
{
    // The DAV number is the only key for this register.
    return BuscarRegistro<TCarvontelModeloPAFDAVD2>({ANumeroDAV});
}

QList<TCarvontelModeloPAFDAVD2> TCarvontelClientPAFDAVD2::Listar(TDateTime ADataInicio, TDateTime ADataFim)
{
    // An end of 0 queries a single day. For example, Listar(d, 0) sends dataDAVInicio = d and
    // dataDAVFim = d.
    const TDateTime fim = ADataFim == 0 ? ADataInicio : ADataFim;
    // The lambda captures by reference, which is enough because ListarRegistros calls it before
    // Listar returns.
    return ListarRegistros<TCarvontelModeloPAFDAVD2>([&](const auto &ARequest) {
        AddQueryDay(ARequest, QStringLiteral("dataDAVInicio"), ADataInicio);
        AddQueryDay(ARequest, QStringLiteral("dataDAVFim"), fim);
    });
}

TKTClientDataSet TCarvontelClientPAFDAVD2::ListarOle(TDateTime ADataInicio, TDateTime ADataFim)
{
    using T = TCarvontelModeloPAFDAVD2;
    // Built once. Text columns carry the widths given here, and valorTotal goes out as a float.
    static const QList<TCarvontelDataPacketField<T>> fields = {
        {"numeroDAV", TKTFieldType::ftString, 20, &T::numeroDAV},
        {"dataDAV", TKTFieldType::ftDateTime, 0, &T::dataDAV},
        {"titulo", TKTFieldType::ftString, 100, &T::titulo},
        {"valorTotal", TKTFieldType::ftFloat, 0, &T::valorTotal},
        {"nomeDoAdquirente", TKTFieldType::ftString, 60, &T::nomeDoAdquirente},
        {"numDocumentoAdquirente", TKTFieldType::ftString, 14, &T::numDocumentoAdquirente},
    };
    return ToDataPacket(fields, Listar(ADataInicio, ADataFim));
}
