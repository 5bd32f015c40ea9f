/*
 * Holds the NFS-e family's four resource clients, each obtained through CarvontelHelpers::Membro
 * from its own field and the root client. The destructor releases them in a fixed order.
 */
#include "client/NFSe/Carvontel.Client.NFSe.h"

#include "client/Carvontel.Client.Helpers.h"
#include "client/NFSe/Carvontel.Client.NFSe.NotaEletronica.h"
#include "client/NFSe/Carvontel.Client.NFSe.Parametros.h"
#include "client/NFSe/Carvontel.Client.NFSe.Serie.h"
#include "client/NFSe/Carvontel.Client.NFSe.SerieNumeracao.h"

// The parent is only stored here; the family neither owns it nor checks it.
TCarvontelClientNFSe::TCarvontelClientNFSe(TCarvontelClient *AParent)
    : FParent(AParent)
{
}

TCarvontelClientNFSe::~TCarvontelClientNFSe()
{
    // In field order, not in the reverse order C++ would use.
    FNotaEletronica.reset();
    FParametros.reset();
    FSerie.reset();
    FSerieNumeracao.reset();
}

TCarvontelClientNFSeNotaEletronica &TCarvontelClientNFSe::NotaEletronica()
{
    // The field and the parent go to Membro, so the client returned is the one this family's field
    // holds.
    return CarvontelHelpers::Membro(FNotaEletronica, FParent);
}

TCarvontelClientNFSeParametros &TCarvontelClientNFSe::Parametros()
{
    return CarvontelHelpers::Membro(FParametros, FParent);
}

TCarvontelClientNFSeSerie &TCarvontelClientNFSe::Serie()
{
    return CarvontelHelpers::Membro(FSerie, FParent);
}

TCarvontelClientNFSeSerieNumeracao &TCarvontelClientNFSe::SerieNumeracao()
{
    return CarvontelHelpers::Membro(FSerieNumeracao, FParent);
}
