#include "client/MDe/Carvontel.Client.MDe.h"

#include "client/Carvontel.Client.Familia.h"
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
    FHistoricoConsulta.reset();
    FNotaEletronica.reset();
    FNotaEletronicaAnexo.reset();
    FProcesso.reset();
}

TCarvontelClientMDeDistribuicao &TCarvontelClientMDe::Distribuicao()
{
    return CriarNoPrimeiroUso(FDistribuicao, FParent);
}

TCarvontelClientMDeHistoricoConsulta &TCarvontelClientMDe::HistoricoConsulta()
{
    return CriarNoPrimeiroUso(FHistoricoConsulta, FParent);
}

TCarvontelClientMDeNotaEletronica &TCarvontelClientMDe::NotaEletronica()
{
    return CriarNoPrimeiroUso(FNotaEletronica, FParent);
}

TCarvontelClientMDeNotaEletronicaAnexo &TCarvontelClientMDe::NotaEletronicaAnexo()
{
    return CriarNoPrimeiroUso(FNotaEletronicaAnexo, FParent);
}

TCarvontelClientMDeProcesso &TCarvontelClientMDe::Processo()
{
    return CriarNoPrimeiroUso(FProcesso, FParent);
}
