/*
 * Builds up an account's item, posting and payment lists. Each Add appends a default-constructed
 * element, and the matching Active accessor returns LastItem of the same list, so a caller fills
 * an element by calling Add first and then Active.
 */
#include "client/Carvontel.Modelo.Conta.h"

#include "platform/Lists.h"

void TCarvontelModeloConta::AddItem()
{
    contaItens.append(TCarvontelModeloContaItem());
}

void TCarvontelModeloConta::AddLancamento()
{
    contaLancamentos.append(TCarvontelModeloContaLancamento());
}

void TCarvontelModeloConta::AddPagamento()
{
    contaPagamentos.append(TCarvontelModeloPagamento());
}

TCarvontelModeloContaItem &TCarvontelModeloConta::ActiveItem()
{
    return LastItem(contaItens);
}

TCarvontelModeloContaLancamento &TCarvontelModeloConta::ActiveLancamento()
{
    return LastItem(contaLancamentos);
}

TCarvontelModeloPagamento &TCarvontelModeloConta::ActivePagamento()
{
    return LastItem(contaPagamentos);
}
