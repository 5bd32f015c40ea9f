/*
 * Splits data into year and month; each accessor decodes the whole date again and discards the
 * other parts.
 */
#include "client/Carvontel.Modelo.Reinf.Transmissao.h"

int TCarvontelModeloReinfTransmissao::ano() const
{
    int ano, mes, dia;
    DecodeDate(data, ano, mes, dia);
    return ano;
}

int TCarvontelModeloReinfTransmissao::mes() const
{
    int ano, mes, dia;
    DecodeDate(data, ano, mes, dia);
    return mes;
}
