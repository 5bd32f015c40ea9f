/*
 * Implements appending a presumed credit to a tax rule.
 */
#include "client/Carvontel.Modelo.RegraFiscal.h"

void TCarvontelModeloRegraFiscal::AddCreditoPresumido(const QString &ACodigo, double APercentual)
{
    TCarvontelModeloRegraFiscalCreditoPresumido credito;
    credito.codigo = ACodigo;
    credito.percentual = APercentual;
    // Duplicate codes are appended again.
    creditosPresumidos.append(credito);
}
