/*
 * Fixes the series to "R2000", so the routes read fechamentoR2000 and reaberturaR2000.
 */
#include "client/Reinf/Carvontel.Client.Reinf.FechamentoReaberturaR2000.h"

TCarvontelClientReinfFechamentoReaberturaR2000::TCarvontelClientReinfFechamentoReaberturaR2000(TCarvontelClient *AParent)
    : TCarvontelClientReinfFechamentoReabertura(AParent, QStringLiteral("R2000"))
{
}
