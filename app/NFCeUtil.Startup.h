#pragma once

#include <QLocale>
#include <QString>
#include <functional>

class QTranslator;

// The program's run: unpacks the schemas (failures ignored), creates the main window and runs the
// message loop until it closes. A failure while the window is created (settings that cannot be
// read, a database that cannot be reached) goes to AShowError and ends the run with 1 before any
// window is shown. AExec runs the message loop (QApplication::exec in the program).
// Qt's own texts (standard buttons, the folder dialog, the date pickers' menus) in Portuguese
// (Brazil), as the window speaks, whatever the machine's locale: installs Qt's "qtbase_pt_BR"
// catalogue from AFolder (Qt's translations folder when empty) on the running application.
// Returns the installed translator, owned by the application; without the catalogue nothing
// changes, Qt's texts stay English and the result is null.
QTranslator *InstalarTraducoesDoQt(const QString &AFolder = QString());

// The locale of the window's widgets, Portuguese (Brazil), whatever the machine's: the date pickers'
// calendars (month names, Sunday as the first day of the week, the day names), and the dates of the
// folder dialog. Qt's own texts are the translations' (InstalarTraducoesDoQt).
QLocale LocalidadeDaJanela();

// Loads Qt's Portuguese texts (InstalarTraducoesDoQt) and makes LocalidadeDaJanela the default
// locale before the window is built, then runs the utility (below); the previous default locale
// comes back when the run ends.
int RunUtility(const std::function<void(const QString &)> &AShowError, const std::function<int()> &AExec);
