/*
 * Maps the environment to its tpAmb code and a Portuguese name; anything other than production
 * counts as homologation.
 */
#include "platform/sefaz/SefazTipos.h"

int SefazTpAmb(TSefazAmbiente ambiente)
{
    return ambiente == TSefazAmbiente::taProducao ? 1 : 2;
}

QString SefazNomeAmbiente(TSefazAmbiente ambiente)
{
    return ambiente == TSefazAmbiente::taProducao ? QStringLiteral("produção")
                                                  : QStringLiteral("homologação");
}
