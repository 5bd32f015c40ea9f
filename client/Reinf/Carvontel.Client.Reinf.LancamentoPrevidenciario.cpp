/*
 * Binds the social-security entries client to the company's lancamentoPrevidenciario route.
 */
#include "client/Reinf/Carvontel.Client.Reinf.LancamentoPrevidenciario.h"

TCarvontelClientReinfLancamentoPrevidenciario::TCarvontelClientReinfLancamentoPrevidenciario(
    TCarvontelClient *AParent)
    : TCarvontelClientReinfLancamentoDe(AParent, QStringLiteral("reinf/v1/empresa/%s/lancamentoPrevidenciario"))
{
}
