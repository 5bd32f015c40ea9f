/*
 * Holds the resource clients of the MD-e family. Each accessor hands its slot and the root client
 * to Membro and returns the client by reference.
 */
#include "client/MDe/Carvontel.Client.MDe.h"

#include "client/Carvontel.Client.Helpers.h"
#include "client/MDe/Carvontel.Client.MDe.Distribuicao.h"
#include "client/MDe/Carvontel.Client.MDe.HistoricoConsulta.h"
#include "client/MDe/Carvontel.Client.MDe.NotaEletronica.h"
#include "client/MDe/Carvontel.Client.MDe.NotaEletronicaAnexo.h"
#include "client/MDe/Carvontel.Client.MDe.Processo.h"

TCarvontelClientMDe::TCarvontelClientMDe(TCarvontelClient *AParent)
    : FParent(AParent)
{
}

TCarvontelClientMDe::~TCarvontelClientMDe()
{
    // In field order, not in the reverse order C++ would use.
    FDistribuicao.reset();
    // Each reset destroys one client, and a reference its accessor returned earlier is no longer
    // valid afterwards.
    FHistoricoConsulta.reset();
    FNotaEletronica.reset();
    FNotaEletronicaAnexo.reset();
    FProcesso.reset();
}

TCarvontelClientMDeDistribuicao &TCarvontelClientMDe::Distribuicao()
{
    // Repeated calls return the same object, so filters set through one call are seen by the next.
    return CarvontelHelpers::Membro(FDistribuicao, FParent);
}

TCarvontelClientMDeHistoricoConsulta &TCarvontelClientMDe::HistoricoConsulta()
{
    return CarvontelHelpers::Membro(FHistoricoConsulta, FParent);
}

TCarvontelClientMDeNotaEletronica &TCarvontelClientMDe::NotaEletronica()
{
    return CarvontelHelpers::Membro(FNotaEletronica, FParent);
}

TCarvontelClientMDeNotaEletronicaAnexo &TCarvontelClientMDe::NotaEletronicaAnexo()
{
    return CarvontelHelpers::Membro(FNotaEletronicaAnexo, FParent);
}

TCarvontelClientMDeProcesso &TCarvontelClientMDe::Processo()
{
    return CarvontelHelpers::Membro(FProcesso, FParent);
}
