/*
 * Drives the program's start-up through RunUtility, collecting each error message shown and
 * whether the event-loop callback was reached. Two tests check that a missing settings file, or a
 * database that cannot be reached, ends the run with status 1 and one error before the loop. The
 * third points the settings at a test database and inspects the live main window from inside the
 * loop callback, with a fixed clock and the C locale as default.
 */
#include "AppTestSupport.h"

#include "app/NFCeUtil.Startup.h"
#include "app/NFCeUtil.View.Main.h"
#include "app/ui_NFCeUtil.View.Main.h"

#include <QAbstractProxyModel>
#include <QApplication>
#include <QCalendarWidget>
#include <QDir>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>

#include <sys/time.h>

namespace
{
// What one start-up leaves: its status, every error message shown, and whether it reached the
// loop.
struct TStart
{
    int Result = -1;
    QStringList Errors;
    bool LoopRan = false;
};

TStart Start()
{
    TStart start;
    // The loop callback only records that it was reached and returns 0 at once instead of waiting
    // for input.
    start.Result = RunUtility([&](const QString &AMessage) { start.Errors << AMessage; },
                              [&] {
                                  start.LoopRan = true;
                                  return 0;
                              });
    return start;
}
} // namespace

TEST(NFCeUtilStartupTest, WithoutSettingsTheErrorShowsAndNoWindowRuns)
{
    const TProgramFolder folder;
    const TStart start = Start();
    EXPECT_EQ(start.Result, 1);
    EXPECT_FALSE(start.LoopRan);
    // ASSERT rather than EXPECT, so Errors[0] below is never read from an empty list.
    ASSERT_EQ(start.Errors.size(), 1);
    EXPECT_TRUE(start.Errors[0].startsWith(QStringLiteral("Cannot open file \"") + folder.Path()
                                           + QStringLiteral("Carvontel_NFCe_Premise.json\"")));
}

TEST(NFCeUtilStartupTest, UnreachableDatabaseEndsTheRunAfterTheSchemasAreUnpacked)
{
    const TProgramFolder folder;
    // Host written as host,port: port 1 on the loopback address, so the database cannot be
    // reached.
    folder.WriteSettings(R"({"DatabaseHost": "127.0.0.1,1"})");
    const TStart start = Start();
    EXPECT_EQ(start.Result, 1);
    EXPECT_FALSE(start.LoopRan);
    ASSERT_EQ(start.Errors.size(), 1);
    EXPECT_FALSE(start.Errors[0].isEmpty());
    // The .xsd present and the .zip gone show the schema archive was unpacked and removed before
    // the connection failure ended the run.
    EXPECT_TRUE(QFile::exists(folder.Path() + QStringLiteral("Plugin/ACBr/Esquemas/vm60/procNFe_v4.00.xsd")));
    EXPECT_FALSE(QFile::exists(folder.Path() + QStringLiteral("Plugin/ACBr/Esquemas/vm60/NFCeEsquemas.zip")));
}

// On a machine whose locale is not Brazilian (the suite runs under LC_ALL=C.UTF-8, Debian's default,
// and the default locale is made C here too), the window the program starts still shows its date
// pickers' calendars in Portuguese (Brazil), month names and Sunday first, and so are the dates of
// the folder dialog of "Baixar Xml".
TEST(NFCeUtilStartupTest, TheWindowSpeaksBrazilianPortugueseWhateverTheLocale)
{
    // Kept so the default locale can be put back once RunUtility returns.
    const QLocale antes;
    QLocale::setDefault(QLocale::c());
    // A fixed clock, so the period the window shows does not depend on the day the suite runs.
    SetNowFunction([] { return EncodeDateTime(2026, 1, 15, 10, 0, 0, 0); });
    const TProgramFolder folder;
    TPontoDeVendaDatabase database;
    database.Exec(QStringLiteral("insert into carvontel_empresa (id, nome) values ('e-1', 'Loja A')"));
    folder.WriteSettings(ConfiguracaoDoBanco(database.Name()));
    // A folder last changed on 13 November 2025 at 14:30, where the folder dialog opens.
    const QString xmls = folder.Path() + QStringLiteral("xmls");
    ASSERT_TRUE(QDir().mkdir(xmls));
    const QDateTime modificado(QDate(2025, 11, 13), QTime(14, 30));
    // utimes takes the access and modification times; both are set to the same instant, giving the
    // dialog's date column a known value.
    const timeval quando[2] = {{static_cast<time_t>(modificado.toSecsSinceEpoch()), 0},
                               {static_cast<time_t>(modificado.toSecsSinceEpoch()), 0}};
    ASSERT_EQ(::utimes(xmls.toLocal8Bit().constData(), quando), 0);

    QString mes;
    Qt::DayOfWeek primeiroDia = Qt::Monday;
    QString dataDaPasta;
    // Any error fails the test; the loop callback does its inspection in place of the event loop
    // and returns 1 when no main window exists.
    const int result = RunUtility([](const QString &AMessage) { ADD_FAILURE() << AMessage.toStdString(); },
                                  [&] {
                                      TNFCeUtilViewMain *janela = nullptr;
                                      for (QWidget *widget : QApplication::topLevelWidgets())
                                          janela = janela ? janela : qobject_cast<TNFCeUtilViewMain *>(widget);
                                      if (!janela)
                                          return 1;
                                      // The calendar that the picker pops up, on the period's month.
                                      QCalendarWidget *calendario = janela->Controles().EdtDataInicio->calendarWidget();
                                      // Qt names the calendar's month button
                                      // qt_calendar_monthbutton; its text is the month name in the
                                      // calendar's locale, and a missing button leaves mes empty
                                      // so the check below fails.
                                      const auto *botao = calendario->findChild<QToolButton *>(
                                          QStringLiteral("qt_calendar_monthbutton"));
                                      mes = botao ? botao->text() : QString();
                                      primeiroDia = calendario->firstDayOfWeek();

                                      // The folder dialog, its view on the folder's date.
                                      QTimer olhar;
                                      olhar.setInterval(10);
                                      QObject::connect(&olhar, &QTimer::timeout, [&] {
                                          auto *dialogo = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
                                          if (!dialogo)
                                              return;
                                          olhar.stop();
                                          auto *arquivos = dialogo->findChild<QFileSystemModel *>();
                                          auto *vista = dialogo->findChild<QTreeView *>();
                                          if (arquivos && vista) {
                                              // The model reads the folder's details in a thread of its own.
                                              const QModelIndex pasta = arquivos->index(xmls, 3);
                                              for (int i = 0; i < 500 && !arquivos->lastModified(pasta).isValid(); ++i)
                                                  QTest::qWait(10);
                                              // What the view shows, through the model it is given.
                                              const auto *proxy = qobject_cast<QAbstractProxyModel *>(vista->model());
                                              dataDaPasta = (proxy ? proxy->mapFromSource(pasta) : pasta).data().toString();
                                          }
                                          dialogo->reject();
                                      });
                                      olhar.start();
                                      TNFCeUtilViewMain::DialogosPadrao().EscolherPasta(janela, folder.Path());
                                      return 0;
                                  });
    // Clock and locale are restored before the expectations, so neither is left behind for later
    // tests.
    SetNowFunction({});
    QLocale::setDefault(antes);
    EXPECT_EQ(result, 0);
    // Lowercase Portuguese month names and Sunday first come from a Brazilian Portuguese calendar;
    // the C locale would give English names and Monday.
    EXPECT_EQ(mes, QStringLiteral("dezembro"));
    EXPECT_EQ(primeiroDia, Qt::Sunday);
    EXPECT_EQ(dataDaPasta, QStringLiteral("13/11/2025 14:30"));
}
