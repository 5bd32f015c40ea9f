/*
 * Checks the PAF file client against a scripted fake service: the period checks done before any
 * request, the body and headers of Gerar, the route of Download, how the list filters format
 * dates, and how Listar reads files into a list and a data packet. The period checks run before
 * the company id is read. Gerar reports no events, and its errors carry the plain transport
 * message. Listar reports its errors through "messageInfo".
 */
#include "tests/client/ResourceClientFixture.h"

#include "client/PAF/Carvontel.Client.PAF.Arquivo.h"
#include "client/PAF/Carvontel.Client.PAF.h"

namespace
{
const QByteArray kArquivo = "/paf/v1/empresa/" + kEmpresa + "/arquivo";

// Builds a file request with only the period and the kind set; the kind defaults to taNFCe.
TCarvontelModeloPAFArquivo Arquivo(TDateTime AInicio, TDateTime AFim,
                                   TCVTipoArquivoPAF ATipo = TCVTipoArquivoPAF::taNFCe)
{
    TCarvontelModeloPAFArquivo arquivo;
    arquivo.dataInicio = AInicio;
    arquivo.dataFim = AFim;
    arquivo.tipo = ATipo;
    return arquivo;
}
} // namespace

class CarvontelClientPAFArquivoTest : public ResourceClientFixture
{
protected:
    TCarvontelClientPAFArquivo &Cliente() { return FClient.PAF().Arquivo(); }
};

TEST_F(CarvontelClientPAFArquivoTest, APeriodMissingOrReversedIsRefusedBeforeAnythingIsSent)
{
    const TDateTime dia = EncodeDate(2024, 1, 10);
    const struct
    {
        TCarvontelModeloPAFArquivo arquivo;
        QString message;
    } cases[] = {
        {Arquivo(0, 0), "Informe a Data Início."},
        {Arquivo(0, dia), "Informe a Data Início."},
        {Arquivo(dia, 0), "Informe a Data Fim."},
        {Arquivo(dia + 1, dia), "Data Fim deve ser maior que a Data Início."},
        {Arquivo(dia + 0.5, dia), "Data Fim deve ser maior que a Data Início."},
    };
    for (const auto &item : cases) {
        EXPECT_EQ(MessageOf<Exception>([&] { Cliente().Gerar(item.arquivo, false); }), item.message);
        EXPECT_EQ(MessageOf<Exception>([&] { Cliente().Download(item.arquivo); }), item.message);
        // Plain failures, not answers of the service.
        try {
            Cliente().Gerar(item.arquivo, true);
        } catch (const Exception &error) {
            // The period errors are plain exceptions, not service answers.
            EXPECT_EQ(dynamic_cast<const EKTRestException *>(&error), nullptr);
        }
    }
    // Checked before the company id is asked for.
    FClient.IdEmpresa("");
    // The date check comes before the company check, so the date message appears even without a
    // company.
    EXPECT_EQ(MessageOf<Exception>([&] { Cliente().Gerar(Arquivo(0, 0), true); }), "Informe a Data Início.");
    EXPECT_TRUE(FService.Requests().isEmpty());
}

TEST_F(CarvontelClientPAFArquivoTest, GerarPostsTheFileWithEveryMemberAndTheReprocessingFlag)
{
    FService.Script("POST", kArquivo, TFakeAnswer::Json(202, R"({"ignorado":true})"));
    const TDateTime dia = EncodeDate(2024, 1, 10);
    for (const bool reprocessar : {false, true}) {
        FService.ClearRequests();
        // One day is a valid period.
        Cliente().Gerar(Arquivo(dia, dia, TCVTipoArquivoPAF::taBlocoZ), reprocessar);
        const TFakeRequest request = LastSent();
        EXPECT_EQ(request.Method, "POST");
        EXPECT_EQ(request.Target, kArquivo);
        // The reprocessing flag travels as a "true" or "false" header, not in the body.
        EXPECT_EQ(request.Header("reprocessar"), reprocessar ? "true" : "false");
        EXPECT_EQ(request.Header("ambiente"), "taHomologacao");
        // The body carries every member in a fixed order. Dates are day-only, unset strings are
        // empty, and the status is its default saAndamento. The 202 answer body is ignored.
        EXPECT_EQ(request.Body, R"({"dataInicio":"2024-01-10","dataFim":"2024-01-10",)"
                                R"("tipo":"taBlocoZ","status":"saAndamento","erro":"","tipoDescription":"",)"
                                R"("statusDescription":""})");
    }
}

TEST_F(CarvontelClientPAFArquivoTest, GerarGoesOutWithoutEventsAndKeepsTheTransportMessage)
{
    RecordEvents();
    FService.Script("POST", kArquivo, TFakeAnswer::Json(202, "{}"));
    Cliente().Gerar(Arquivo(EncodeDate(2024, 1, 1), EncodeDate(2024, 1, 31)), false);
    EXPECT_TRUE(FEvents.isEmpty());

    FService.Script("POST", kArquivo, TFakeAnswer::Json(500, R"({"message":"Falha","messageInfo":"Detalhe"})"));
    try {
        Cliente().Gerar(Arquivo(EncodeDate(2024, 1, 1), EncodeDate(2024, 1, 31)), true);
        ADD_FAILURE() << "no exception";
    } catch (const EKTRestException &error) {
        EXPECT_EQ(error.StatusCode(), 500);
        // The Gerar error keeps the status line and the raw answer body, not "messageInfo".
        EXPECT_EQ(error.Message(), R"(500 Internal Server Error: {"message":"Falha","messageInfo":"Detalhe"})");
    }
    EXPECT_TRUE(FEvents.isEmpty());

    // The other operations report as usual.
    FService.Script("GET", kArquivo, TFakeAnswer::Json(500, R"({"message":"Falha","messageInfo":"Detalhe"})"));
    // Listar uses "messageInfo" as its message and also records an error event.
    EXPECT_EQ(MessageOf<EKTRestException>([&] { Cliente().Listar(); }), "Detalhe");
    EXPECT_TRUE(FEvents.contains("error: Detalhe"));
}

TEST_F(CarvontelClientPAFArquivoTest, DownloadAsksForTheFileOfTheKindAndPeriod)
{
    const QByteArray conteudo("|E2|12345678000199|\r\n|Z9|\xC3\xA7|\r\n");
    // The route is the kind followed by the day of the start and the day of the end.
    const QByteArray path = kArquivo + "/taNFCe/2024-01-01/2024-01-31";
    FService.Script("GET", path, FakeTextAnswer(200, conteudo, "text/plain"));
    // The time of day of the period plays no part in the route.
    const TPluginModeloArquivo arquivo = Cliente().Download(
        Arquivo(EncodeDateTime(2024, 1, 1, 8, 0, 0, 0), EncodeDateTime(2024, 1, 31, 18, 0, 0, 0)));
    EXPECT_EQ(LastSent().Target, path);
    EXPECT_EQ(LastSent().Header("Accept"), "text/plain");
    // As with the NF-e files, the content is the Base64 of the raw bytes and no file name is
    // filled in.
    EXPECT_EQ(arquivo.content, QString::fromLatin1(conteudo.toBase64()));
    EXPECT_EQ(arquivo.fileName, "");

    FService.Script("GET", path, TFakeAnswer::Json(404, R"({"message":"Arquivo não gerado"})"));
    EXPECT_EQ(MessageOf<EKTRestException>([&] {
                  Cliente().Download(Arquivo(EncodeDate(2024, 1, 1), EncodeDate(2024, 1, 31)));
              }),
              "Arquivo não gerado");
}

TEST_F(CarvontelClientPAFArquivoTest, ListFilterDatesKeepOnlyTheDay)
{
    FService.Script("GET", kArquivo, TFakeAnswer::Json(200, "[]"));
    const struct
    {
        TDateTime value;
        QByteArray query;
    } cases[] = {
        {EncodeDateTime(2024, 2, 29, 23, 59, 59, 0), "dataInicio=2024-02-29&dataFim=2024-02-29"},
        // A time of day alone is no date.
        {0.75, ""},
        {0, ""},
    };
    for (const auto &item : cases) {
        Cliente().DataInicio(item.value).DataFim(item.value).Listar();
        EXPECT_EQ(LastSent().Query(), item.query);
    }
}

TEST_F(CarvontelClientPAFArquivoTest, ListarReadsTheFilesAndTheirPacket)
{
    FService.Script("GET", kArquivo, TFakeAnswer::Json(200, R"([
        {"dataInicio":"2024-01-01T00:00:00","dataFim":"2024-01-31T00:00:00","tipo":"taNFCe","status":"saConcluido",
         "tipoDescription":"NFC-e","statusDescription":"Concluído"},
        {"tipo":"taBlocoZ","status":"saErro","erro":"Sem movimento"}])"));
    const QList<TCarvontelModeloPAFArquivo> arquivos = Cliente().Listar();
    ASSERT_EQ(arquivos.size(), 2);
    EXPECT_EQ(arquivos[0].status, TCVStatusArquivo::saConcluido);
    EXPECT_EQ(arquivos[1].erro, "Sem movimento");

    const TKTClientDataSet pacote = Cliente().ListarOle();
    // The packet has seven fields, each with a fixed type and size.
    EXPECT_EQ(pacote.Fields(), (QList<TKTClientDataSetField>{{"dataInicio", TKTFieldType::ftDateTime, 0},
                                                              {"dataFim", TKTFieldType::ftDateTime, 0},
                                                              {"tipo", TKTFieldType::ftString, 20},
                                                              {"status", TKTFieldType::ftString, 20},
                                                              {"tipoDescription", TKTFieldType::ftString, 100},
                                                              {"statusDescription", TKTFieldType::ftString, 100},
                                                              {"erro", TKTFieldType::ftString, 255}}));
    ASSERT_EQ(pacote.RecordCount(), 2);
    // The answer's midnight time reads back as the plain date.
    EXPECT_EQ(pacote.RowValue(0, 0).value<TDateTime>(), EncodeDate(2024, 1, 1));
    // The kind and the status are stored in the packet as their enum names.
    EXPECT_EQ(pacote.RowValue(0, 2), "taNFCe");
    EXPECT_EQ(pacote.RowValue(0, 3), "saConcluido");
    EXPECT_EQ(pacote.RowValue(0, 5), "Concluído");
    EXPECT_EQ(pacote.RowValue(1, 2), "taBlocoZ");
    EXPECT_EQ(pacote.RowValue(1, 3), "saErro");
    EXPECT_EQ(pacote.RowValue(1, 6), "Sem movimento");
}
