/*
 * Fixes the series to "R4000", so the routes read fechamentoR4000 and reaberturaR4000.
 */
#include "client/Reinf/Carvontel.Client.Reinf.FechamentoReaberturaR4000.h"

TCarvontelClientReinfFechamentoReaberturaR4000::TCarvontelClientReinfFechamentoReaberturaR4000(TCarvontelClient *AParent)
    : TCarvontelClientReinfFechamentoReabertura(AParent, QStringLiteral("R4000"))
{
}
