/*
 * Implements the two helpers of the electronic-note models: one appends a filled-in item check to
 * the check's list, and the other wraps the note's stored XML as a file.
 */
#include "client/Carvontel.Modelo.NotaEletronica.h"

void TCarvontelModeloNotaEletronicaConferencia::AddItem(int ANumeroItem, Currency AQuantidadeConferida,
                                                        const QString &AUnidadeConferida,
                                                        TDateTime ADataValidade, const QString &AObservacao)
{
    TCarvontelModeloItemConferencia item;
    item.numeroItem = ANumeroItem;
    item.quantidadeConferida = AQuantidadeConferida;
    item.unidadeConferida = AUnidadeConferida;
    item.dataValidade = ADataValidade;
    item.observacao = AObservacao;
    // There is no search by numeroItem, so calling this twice for one item leaves two entries.
    itens.append(item);
}

std::optional<TPluginModeloArquivo> TCarvontelModeloNotaEletronica::XmlDestinatario() const
{
    if (xmlContent.isEmpty())
        return std::nullopt;
    TPluginModeloArquivo arquivo;
    arquivo.fileName = chaveEletronica;
    arquivo.content = xmlContent;
    return arquivo;
}
