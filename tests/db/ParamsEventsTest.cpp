/*
 * Checks the connection parameter object and the connection event object. Parameters come from a
 * connection made by NewConnection, are set through chained setters whose End hands back the
 * owning connection, and keep a list of extra named values beside the fixed ones. The event object
 * passes failures to an optional handler whose answer it returns, and passes log lines to an
 * optional sink after printf-style formatting. Exceptions thrown by either callback reach the
 * caller.
 */
#include <QCoreApplication>
#include <QFileInfo>
#include <gtest/gtest.h>

#include "db/OPXConn.Model.Events.h"
#include "db/OPXConn.Model.Factory.h"
#include "db/OPXConn.Model.Params.h"
#include "platform/Format.h"
#include "tests/db/DbTestSupport.h"

TEST(ConnectionParamsTest, NewParametersHoldTheDefaults)
{
    auto connection = NewConnection();
    auto params = connection->Params();
    EXPECT_EQ(params->Driver(), TOPXDriverConn::opxFirebird);
    EXPECT_TRUE(params->AutoCommit());
    EXPECT_EQ(params->Port(), 0);
    for (const QString &text : {params->Database(), params->UserName(), params->Password(), params->Server(),
                                params->Schema(), params->Lib()})
        EXPECT_EQ(text, QString());
    // The default application name is the running executable's file name, so the second check
    // holds only when the test binary is named test_db.
    EXPECT_EQ(params->AppName(), QFileInfo(QCoreApplication::applicationFilePath()).fileName());
    EXPECT_EQ(params->AppName(), QStringLiteral("test_db"));
    EXPECT_TRUE(params->ParamNames().isEmpty());
}

TEST(ConnectionParamsTest, FormatRecordWritesDatesAndTimesInTheDatabaseNotation)
{
    // Whatever the user's locale writes, the five members are fixed.
    const QLocale saved;
    // The default locale is swapped only around the FormatSettings call and restored at once, so
    // the settings are read under pt_BR without leaking that locale into later tests.
    QLocale::setDefault(QLocale(QStringLiteral("pt_BR")));
    const TFormatSettings fs = NewConnection()->Params()->FormatSettings();
    QLocale::setDefault(saved);

    EXPECT_EQ(fs.DateSeparator, QLatin1Char('-'));
    EXPECT_EQ(fs.TimeSeparator, QLatin1Char(':'));
    EXPECT_EQ(fs.ShortTimeFormat, QStringLiteral("hh:mm"));
    // Dates and times are checked by formatting fixed values rather than by comparing pattern
    // strings, so any pattern that prints 2024-01-31 and 13:05:09 passes.
    EXPECT_EQ(FormatDateTime(fs.ShortDateFormat, EncodeDate(2024, 1, 31), fs.Locale), QStringLiteral("2024-01-31"));
    EXPECT_EQ(FormatDateTime(fs.LongTimeFormat, EncodeTime(13, 5, 9, 0), fs.Locale), QStringLiteral("13:05:09"));
    // The rest stays as the locale gives it.
    EXPECT_EQ(fs.DecimalSeparator, QLatin1Char(','));
}

TEST(ConnectionParamsTest, SettersChainAndEndLeadsBackToTheConnection)
{
    auto connection = NewConnection();
    // Every setter returns the parameter object itself, which lets one expression set all ten
    // fields before End.
    auto end = connection->Params()
                   ->Database(QStringLiteral("db"))
                   ->UserName(QStringLiteral("u"))
                   ->Password(QStringLiteral("p"))
                   ->Server(QStringLiteral("s"))
                   ->Schema(QStringLiteral("sc"))
                   ->Lib(QStringLiteral("lib"))
                   ->Port(5)
                   ->AutoCommit(false)
                   ->Driver(TOPXDriverConn::opxMSSQL)
                   ->AppName(QStringLiteral("app"))
                   ->End();
    EXPECT_EQ(end, connection);
    auto params = connection->Params();
    EXPECT_EQ(params->Database(), QStringLiteral("db"));
    EXPECT_EQ(params->UserName(), QStringLiteral("u"));
    EXPECT_EQ(params->Password(), QStringLiteral("p"));
    EXPECT_EQ(params->Server(), QStringLiteral("s"));
    EXPECT_EQ(params->Schema(), QStringLiteral("sc"));
    EXPECT_EQ(params->Lib(), QStringLiteral("lib"));
    EXPECT_EQ(params->Port(), 5);
    EXPECT_FALSE(params->AutoCommit());
    EXPECT_EQ(params->Driver(), TOPXDriverConn::opxMSSQL);
    EXPECT_EQ(params->AppName(), QStringLiteral("app"));
}

TEST(ConnectionParamsTest, EndIsEmptyOnceTheConnectionHasDied)
{
    auto connection = NewConnection();
    auto params = connection->Params();
    // The params object outlives the connection here: once the last owner drops the connection,
    // End returns null.
    connection.reset();
    EXPECT_EQ(params->End(), nullptr);
}

TEST(ConnectionParamsTest, ExtraParametersReplaceByExactName)
{
    auto params = NewConnection()->Params();
    // Names match exactly: a second AddParam with the same name replaces the value and keeps one
    // entry, while a name differing only in case adds a new entry.
    params->AddParam(QStringLiteral("Timeout"), QStringLiteral("1"))->AddParam(QStringLiteral("Timeout"), QStringLiteral("2"));
    EXPECT_EQ(params->ParamNames(), QStringList{QStringLiteral("Timeout")});
    EXPECT_EQ(params->ParamValue(QStringLiteral("Timeout")), QStringLiteral("2"));

    params->AddParam(QStringLiteral("timeout"), QStringLiteral("3"));
    EXPECT_EQ(params->ParamNames().size(), 2);
    EXPECT_EQ(params->ParamValue(QStringLiteral("Timeout")), QStringLiteral("2"));
    EXPECT_EQ(params->ParamValue(QStringLiteral("timeout")), QStringLiteral("3"));
    // An unknown name yields an empty string rather than an error.
    EXPECT_EQ(params->ParamValue(QStringLiteral("Never")), QString());
}

TEST(ConnectionEventsTest, HandleExceptionAsksTheHandler)
{
    auto events = TOPXConnConnectionModelEvents::New();
    const Exception failure(QStringLiteral("boom"));
    // With no handler set, HandleException reports the failure as not handled.
    EXPECT_FALSE(events->HandleException(failure));

    QString seen;
    events->OnHandleException([&](const Exception &E) {
        seen = E.Message();
        return true;
    });
    EXPECT_TRUE(events->HandleException(failure));
    EXPECT_EQ(seen, QStringLiteral("boom"));

    events->OnHandleException([](const Exception &) { return false; });
    EXPECT_FALSE(events->HandleException(failure));
    // Passing null clears the handler, which brings back the unhandled answer.
    events->OnHandleException(nullptr);
    EXPECT_FALSE(events->HandleException(failure));
}

TEST(ConnectionEventsTest, LogFormatsAndFallsBackToTheFormatText)
{
    auto events = TOPXConnConnectionModelEvents::New();
    events->Log(QStringLiteral("nobody listens")); // no sink: nothing happens

    QStringList lines;
    events->OnLog([&](const QString &line) { lines << line; });
    // Log returns the event object, so calls chain. Arguments fill %s and %d in order. When they
    // don't fit, as with text given for %d, the line falls back to the unformatted format text
    // instead of throwing.
    events->Log(QStringLiteral("plain"))
        ->Log(QStringLiteral("%s has %d rows"), {QStringLiteral("t"), 3})
        ->Log(QStringLiteral("%d rows"), {QStringLiteral("three")});
    EXPECT_EQ(lines, (QStringList{QStringLiteral("plain"), QStringLiteral("t has 3 rows"), QStringLiteral("%d rows")}));
}

TEST(ConnectionEventsTest, AFailingSinkPassesItsExceptionToTheCaller)
{
    auto events = TOPXConnConnectionModelEvents::New();
    events->OnLog([](const QString &) { throw EInOutError(QStringLiteral("disk full")); });
    // Each check compares the message of what the call threw with the callback's own exception, so
    // neither Log nor HandleException swallows or wraps it.
    EXPECT_EQ(MessageOf([&] { events->Log(QStringLiteral("x")); }), QStringLiteral("disk full"));
    events->OnHandleException([](const Exception &) -> bool { throw EAbort(QStringLiteral("handler broke")); });
    EXPECT_EQ(MessageOf([&] { events->HandleException(Exception(QStringLiteral("e"))); }), QStringLiteral("handler broke"));
}
