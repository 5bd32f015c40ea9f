/*
 * Implements the year and month accessors; each decodes the whole data date and keeps one part.
 */
#include "client/Carvontel.Modelo.Reinf.FechamentoPeriodo.h"

int TCarvontelModeloReinfFechamentoPeriodo::Ano() const
{
    int ano, mes, dia;
    DecodeDate(data, ano, mes, dia);
    return ano;
}

int TCarvontelModeloReinfFechamentoPeriodo::Mes() const
{
    int ano, mes, dia;
    DecodeDate(data, ano, mes, dia);
    return mes;
}
