#pragma once

#include "client/Carvontel.Client.Helpers.h"
#include "client/Carvontel.Client.Padrao.h"

#include <QScopeGuard>
#include <QString>

// What the report clients share: the three values of a report request, kept from the fluent
// setters to the next report call, which consumes them whatever its outcome. TSelf is the report
// client itself, so that the setters chain on it.
//
// Reports travel without "ambiente" and without a token: the report service is not a document
// family. The answer is not read; the service writes the report at the given path.
template <class TSelf>
class TCarvontelClientReportBase : public TCarvontelClientPadrao
{
public:
    using TCarvontelClientPadrao::TCarvontelClientPadrao;

    // Path of the stored XML document, sent as "pathXml".
    TSelf &PathXml(const QString &AValue)
    {
        FPathXml = AValue;
        return static_cast<TSelf &>(*this);
    }
    // Path of the report the service writes, sent as "pathReport".
    TSelf &PathReport(const QString &AValue)
    {
        FPathReport = AValue;
        return static_cast<TSelf &>(*this);
    }
    // Whether the document is cancelled, sent as "cancelado".
    TSelf &Cancelado(bool AValue)
    {
        FCancelado = AValue;
        return static_cast<TSelf &>(*this);
    }

protected:
    // POSTs {"pathXml", "pathReport", "cancelado"} (in this order) to ARoute and clears the
    // three values, also when the call fails. AContentTypeHeader names the JSON type once more
    // as a header of its own, as the NFC-e report route has it.
    void Gerar(const QString &ARoute, bool AContentTypeHeader = false)
    {
        const auto limpar = qScopeGuard([this] {
            FPathXml.clear();
            FPathReport.clear();
            FCancelado = false;
        });
        const QString body = CarvontelHelpers::ObjetoJsonAscii({{QStringLiteral("pathXml"), FPathXml},
                                                                {QStringLiteral("pathReport"), FPathReport},
                                                                {QStringLiteral("cancelado"), FCancelado}});
        const std::shared_ptr<IKTClientRequest> request = Request()->POST()->Resource(ARoute);
        request->Params()->BodyAddOrSet(body);
        request->ContentType(TKTContentType::ctApplicationJSON);
        if (AContentTypeHeader)
            // The type itself: percent-encoded it would read "application%2Fjson".
            request->Params()->HeaderAddOrSet(QStringLiteral("Content-Type"), QStringLiteral("application/json"),
                                               false);
        Execute();
    }

private:
    QString FPathXml;
    QString FPathReport;
    bool FCancelado = false;
};

