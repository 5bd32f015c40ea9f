/*
 * Gives text forms for some enumerations in two ways. The situacao types of notes, RP, manifesto
 * and devolucao go through TEnumHelper and return the declared identifier. The rest index a fixed
 * array of texts by the enum's numeric value, so each array must follow its enum's declaration
 * order.
 */
#include "client/Carvontel.Types.h"

#include <array>

namespace CarvontelTypes
{
namespace
{
// The text at the value's position, or empty text for a value cast from outside the range.
template<class T, std::size_t N>
QString TextAt(const std::array<const char16_t *, N> &texts, T value)
{
    // Casting to size_t turns a negative value into a huge index, so a single bound check rejects
    // values both below and above the array; TCVTipoAlteracao cast from 3, for example, gives
    // empty text.
    const auto index = static_cast<std::size_t>(value);
    return index < N ? QString::fromUtf16(texts[index]) : QString();
}
} // namespace

QString ToString(TCVSituacaoNota value)
{
    return TEnumHelper<TCVSituacaoNota>::ToString(value);
}

QString ToString(TCVSituacaoRP value)
{
    return TEnumHelper<TCVSituacaoRP>::ToString(value);
}

QString ToString(TCVSituacaoManifesto value)
{
    return TEnumHelper<TCVSituacaoManifesto>::ToString(value);
}

QString ToString(TCVSituacaoDevolucao value)
{
    return TEnumHelper<TCVSituacaoDevolucao>::ToString(value);
}

QString ToString(TCVIndicadorArredondamento value)
{
    // The array length is deduced from the texts listed, so an enumerator added without a matching
    // text returns empty text.
    return TextAt(std::array{u"ARREDONDAMENTO", u"TRUNCAMENTO"}, value);
}

QString Sigla(TCVIndicadorArredondamento value)
{
    return TextAt(std::array{u"A", u"T"}, value);
}

QString ToString(TCVIndicadorProducao value)
{
    return TextAt(std::array{u"PROPRIA", u"TERCEIRO"}, value);
}

QString Sigla(TCVIndicadorProducao value)
{
    return TextAt(std::array{u"P", u"T"}, value);
}

QString ToString(TCVTipoAlteracao value)
{
    return TextAt(std::array{u"INCLUSAO", u"ALTERACAO", u"EXCLUSAO"}, value);
}

QString Sigla(TCVTipoAlteracao value)
{
    return TextAt(std::array{u"I", u"A", u"E"}, value);
}

QString ToString(TCVReinfSituacaoTransmissao value)
{
    return TextAt(std::array{u"EMABERTO", u"EMPROCESSAMENTO", u"TRANSMITIDO", u"ERRO",
                             u"EMEXCLUSAO", u"EXCLUIDO"},
                  value);
}

QString ToString(TCVProcessoTipo value)
{
    return TextAt(std::array{u"Download XML", u"Envio de Email"}, value);
}

QString ToString(TCVProcessoSituacao value)
{
    return TextAt(std::array{u"Em Aberto", u"Em Processamento", u"Conclu\u00eddo", u"Erro"}, value);
}
} // namespace CarvontelTypes
