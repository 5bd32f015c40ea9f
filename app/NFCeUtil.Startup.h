#pragma once

#include <QString>
#include <functional>

// The program's run: unpacks the schemas (failures ignored), creates the main window and runs the
// message loop until it closes. A failure while the window is created (settings that cannot be
// read, a database that cannot be reached) goes to AShowError and ends the run with 1 before any
// window is shown. AExec runs the message loop (QApplication::exec in the program).
int RunUtility(const std::function<void(const QString &)> &AShowError, const std::function<int()> &AExec);
