/*
 * Binds the federal entries client to the company's lancamentoFederal route.
 */
#include "client/Reinf/Carvontel.Client.Reinf.LancamentoFederal.h"

TCarvontelClientReinfLancamentoFederal::TCarvontelClientReinfLancamentoFederal(TCarvontelClient *AParent)
    : TCarvontelClientReinfLancamentoDe(AParent, QStringLiteral("reinf/v1/empresa/%s/lancamentoFederal"))
{
}
