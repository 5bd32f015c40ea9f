/*
 * Gives access to one client per PAF-NFC-e register or resource, each held in its own unique_ptr
 * and made on first use. Every accessor passes its field and the root client to
 * CarvontelHelpers::Membro and returns a reference to the client. The destructor releases the
 * clients explicitly, one by one. Because the clients live in fields of this object, a reference
 * taken from an accessor should not be kept past its destruction.
 */
#include "client/PAF/Carvontel.Client.PAF.h"

#include "client/Carvontel.Client.Helpers.h"
#include "client/PAF/Carvontel.Client.PAF.Arquivo.h"
#include "client/PAF/Carvontel.Client.PAF.DAVD2.h"
#include "client/PAF/Carvontel.Client.PAF.DAVD3.h"
#include "client/PAF/Carvontel.Client.PAF.DAVD4.h"
#include "client/PAF/Carvontel.Client.PAF.Empresa.h"
#include "client/PAF/Carvontel.Client.PAF.EmpresaDesenvolvedora.h"
#include "client/PAF/Carvontel.Client.PAF.EstoqueE2.h"
#include "client/PAF/Carvontel.Client.PAF.MercadoriaP2.h"
#include "client/PAF/Carvontel.Client.PAF.NFCeContingenciaJ2.h"
#include "client/PAF/Carvontel.Client.PAF.NFCeEmitidaJ1.h"
#include "client/PAF/Carvontel.Client.PAF.PagamentoA2.h"
#include "client/PAF/Carvontel.Client.PAF.TotalizacaoArquivoZ9.h"
#include "client/PAF/Carvontel.Client.PAF.TotalizacaoVendasZ4.h"

// Only the parent pointer is stored; no register client exists until its accessor is called.
TCarvontelClientPAF::TCarvontelClientPAF(TCarvontelClient *AParent)
    : FParent(AParent)
{
}

// Defined here, where the register types are complete, because unique_ptr needs the full type to
// delete them, and the header only forward-declares them.
TCarvontelClientPAF::~TCarvontelClientPAF()
{
    // In field order, not in the reverse order C++ would use.
    FEmpresa.reset();
    FEmpresaDesenvolvedora.reset();
    FDAVD2.reset();
    FDAVD3.reset();
    FDAVD4.reset();
    FArquivo.reset();
    FEstoqueE2.reset();
    FPagamentoA2.reset();
    FMercadoriaP2.reset();
    FNFCeEmitidaJ1.reset();
    FNFCeContingenciaJ2.reset();
    FTotalizacaoVendasZ4.reset();
    FTotalizacaoArquivoZ9.reset();
}

TCarvontelClientPAFEmpresa &TCarvontelClientPAF::Empresa()
{
    // Membro receives the field itself together with the parent, so the first call can fill it and
    // later calls reuse the same client.
    return CarvontelHelpers::Membro(FEmpresa, FParent);
}

TCarvontelClientPAFEmpresaDesenvolvedora &TCarvontelClientPAF::EmpresaDesenvolvedora()
{
    return CarvontelHelpers::Membro(FEmpresaDesenvolvedora, FParent);
}

TCarvontelClientPAFDAVD2 &TCarvontelClientPAF::DAVD2()
{
    return CarvontelHelpers::Membro(FDAVD2, FParent);
}

TCarvontelClientPAFDAVD3 &TCarvontelClientPAF::DAVD3()
{
    return CarvontelHelpers::Membro(FDAVD3, FParent);
}

TCarvontelClientPAFDAVD4 &TCarvontelClientPAF::DAVD4()
{
    return CarvontelHelpers::Membro(FDAVD4, FParent);
}

TCarvontelClientPAFArquivo &TCarvontelClientPAF::Arquivo()
{
    return CarvontelHelpers::Membro(FArquivo, FParent);
}

TCarvontelClientPAFEstoqueE2 &TCarvontelClientPAF::EstoqueE2()
{
    return CarvontelHelpers::Membro(FEstoqueE2, FParent);
}

TCarvontelClientPAFPagamentoA2 &TCarvontelClientPAF::PagamentoA2()
{
    return CarvontelHelpers::Membro(FPagamentoA2, FParent);
}

TCarvontelClientPAFMercadoriaP2 &TCarvontelClientPAF::MercadoriaP2()
{
    return CarvontelHelpers::Membro(FMercadoriaP2, FParent);
}

TCarvontelClientPAFNFCeEmitidaJ1 &TCarvontelClientPAF::NFCeEmitidaJ1()
{
    return CarvontelHelpers::Membro(FNFCeEmitidaJ1, FParent);
}

TCarvontelClientPAFNFCeContingenciaJ2 &TCarvontelClientPAF::NFCeContingenciaJ2()
{
    return CarvontelHelpers::Membro(FNFCeContingenciaJ2, FParent);
}

TCarvontelClientPAFTotalizacaoVendasZ4 &TCarvontelClientPAF::TotalizacaoVendasZ4()
{
    return CarvontelHelpers::Membro(FTotalizacaoVendasZ4, FParent);
}

TCarvontelClientPAFTotalizacaoArquivoZ9 &TCarvontelClientPAF::TotalizacaoArquivoZ9()
{
    return CarvontelHelpers::Membro(FTotalizacaoArquivoZ9, FParent);
}
