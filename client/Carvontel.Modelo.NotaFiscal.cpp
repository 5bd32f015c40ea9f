#include "client/Carvontel.Modelo.NotaFiscal.h"

#include <algorithm>

int TCarvontelModeloNotaFiscal::AddItem()
{
    itens.append(TCarvontelModeloItemNota());
    return int(itens.size() - 1);
}

int TCarvontelModeloNotaFiscal::AddPagamento()
{
    pagamentos.append(TCarvontelModeloPagamento());
    return int(pagamentos.size() - 1);
}

void TCarvontelModeloNotaFiscal::CalcularTroco()
{
    // What is still owed after each payment, rounded to money at every step. The change is what
    // the payments exceed the total by: never the amount still owed, never negative (the NFC-e
    // and NF-e layouts refuse a negative change).
    Currency restante = valorTotalNF;
    for (const TCarvontelModeloPagamento &pagamento : pagamentos)
        restante = Currency::FromDouble(restante.ToDouble() - pagamento.valor);
    valorTroco = Currency::FromScaled(std::max<qint64>(0, -restante.Scaled));
}
