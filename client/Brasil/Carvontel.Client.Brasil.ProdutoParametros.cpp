/*
 * Fetches the product parameters with one NFS-e GET whose resource route holds the percent-encoded
 * company id, and parses the answer as one object.
 */
#include "client/Brasil/Carvontel.Client.Brasil.ProdutoParametros.h"

#include "client/Carvontel.Client.Helpers.h"

TCarvontelModeloProdutoParametros TCarvontelClientBrasilProdutoParametros::Buscar()
{
    const QString rota = QStringLiteral("carvontel_brasil/v1/empresa/") + CarvontelHelpers::Segmento(IdEmpresa())
                         + QStringLiteral("/produtoParametros");
    RequestNFSe()->Resource(rota);
    Execute();
    return JsonToObject<TCarvontelModeloProdutoParametros>(FResponse->GetJSONObject());
}
