#pragma once

#include "client/Carvontel.Client.Padrao.h"

#include <QString>
#include <QStringList>
#include <functional>

// What the register clients of the PAF-NFC-e file share: a route base of their own under the
// company ("paf/v1/empresa/<company id>/<register>"), the builder of their family (the NFC-e one
// for some registers, the NFS-e one for others), and the save, read and list requests built on
// them.
class TCarvontelClientPAFRegistro : public TCarvontelClientPadrao
{
protected:
    // Which environment setting a register sends in "ambiente".
    enum class TAmbienteRegistro
    {
        NFCe,
        NFSe
    };

    // ARota: the route base with "%s" for the company id.
    TCarvontelClientPAFRegistro(TCarvontelClient *AParent, QString ARota, TAmbienteRegistro AAmbiente);

    // The route base for the company, followed by each segment in its own "/" part. The company id
    // is asked first, so a missing one fails before anything (a login included) goes out. The id
    // and each segment are percent-encoded: an identifier holding "/" or "?" stays one segment.
    QString Rota(const QStringList &ASegmentos = {}) const;
    // The register's builder with the resource set (GET).
    std::shared_ptr<IKTClientRequest> RequestRegistro(const QString &AResource);

    // POST to the route base with the model as JSON text, every member kept; the answer is not read.
    template <class T>
    void SalvarRegistro(const T &AValue)
    {
        const QString route = Rota();
        RequestRegistro(route)->POST()->Params()->BodyAddOrSet(ObjectToJsonString(AValue));
        Execute();
    }

    // GET on the route base and the segments; the answer's object as a new model.
    template <class T>
    T BuscarRegistro(const QStringList &ASegmentos = {},
                     const std::function<void(const std::shared_ptr<IKTClientRequest> &)> &AQuery = {})
    {
        RequestRegistro(Rota(ASegmentos));
        if (AQuery)
            AQuery(FRequest);
        Execute();
        return JsonToObject<T>(FResponse->GetJSONObject());
    }

    // GET on the route base with the query that AQuery adds; the answer's array as new models.
    template <class T>
    QList<T> ListarRegistros(const std::function<void(const std::shared_ptr<IKTClientRequest> &)> &AQuery = {})
    {
        RequestRegistro(Rota());
        if (AQuery)
            AQuery(FRequest);
        Execute();
        return JsonToList<T>(FResponse->GetJSONArray());
    }

    // Query AName = AValue unchanged, only when AValue is not empty.
    static void AddQueryText(const std::shared_ptr<IKTClientRequest> &ARequest, const QString &AName,
                             const QString &AValue);
    // Query AName = the date of AValue ("yyyy-MM-dd"), whatever the value: 0 goes out as 1899-12-30.
    static void AddQueryDay(const std::shared_ptr<IKTClientRequest> &ARequest, const QString &AName,
                            TDateTime AValue);
    // Query AName = the number in its shortest decimal form, only when AValue is not 0.
    static void AddQueryNumber(const std::shared_ptr<IKTClientRequest> &ARequest, const QString &AName,
                               double AValue);
    // "yyyy-MM-dd" of a date.
    static QString Day(TDateTime AValue);
    // The flag fields of the packets: "S" for True, "N" for False.
    static QString SimNao(bool AValue);

private:
    QString FRota;
    TAmbienteRegistro FAmbiente;
};
