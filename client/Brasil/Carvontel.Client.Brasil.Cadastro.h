#pragma once

#include "client/Carvontel.Client.Helpers.h"
#include "client/Carvontel.Client.Padrao.h"

#include <QList>
#include <QString>

// The shape that the tax, item and debit-credit-type registers share: route R =
// "carvontel_brasil/v1/empresa/<company>/<resource word>", the model as JSON text with every
// member as body, ids percent-encoded after "R/". Requests carry the NFS-e environment and the
// bearer token. TModelo is the register's model (with an _id).
template <class TModelo>
class TCarvontelClientBrasilCadastro : public TCarvontelClientPadrao
{
public:
    // POST R.
    void Incluir(const TModelo &AValue) { Enviar(false, RotaRegistro(), AValue); }
    // PUT R/<AValue._id>.
    void Alterar(const TModelo &AValue) { Enviar(true, RotaDe(AValue._id), AValue); }
    // DELETE R/<AId>.
    void Excluir(const QString &AId)
    {
        const QString rota = RotaDe(AId);
        RequestNFSe()->DELETE()->Resource(rota);
        Execute();
    }
    // GET R/<AId>.
    TModelo Buscar(const QString &AId)
    {
        const QString rota = RotaDe(AId);
        RequestNFSe()->Resource(rota);
        Execute();
        return JsonToObject<TModelo>(FResponse->GetJSONObject());
    }
    // GET R.
    QList<TModelo> Listar()
    {
        const QString rota = RotaRegistro();
        RequestNFSe()->Resource(rota);
        Execute();
        return JsonToList<TModelo>(FResponse->GetJSONArray());
    }

protected:
    TCarvontelClientBrasilCadastro(TCarvontelClient *AParent, const QString &ARecurso)
        : TCarvontelClientPadrao(AParent)
        , FRecurso(ARecurso)
    {
    }

    QString RotaRegistro() const
    {
        return QStringLiteral("carvontel_brasil/v1/empresa/") + CarvontelHelpers::Segmento(IdEmpresa())
               + QLatin1Char('/') + FRecurso;
    }

private:
    QString RotaDe(const QString &AId) const { return RotaRegistro() + QLatin1Char('/') + CarvontelHelpers::Segmento(AId); }

    void Enviar(bool APut, const QString &ARota, const TModelo &AValue)
    {
        const QString body = ObjectToJsonString(AValue);
        const std::shared_ptr<IKTClientRequest> request = RequestNFSe()->Resource(ARota);
        if (APut)
            request->PUT();
        else
            request->POST();
        request->Params()->BodyAddOrSet(body);
        Execute();
    }

    QString FRecurso;
};
