#pragma once

#include <QString>

// The program's folder, ending with "/": the running executable's folder, or the folder a test
// put in its place with SetAppPath (an empty text restores the real one).
QString AppPath();
void SetAppPath(const QString &APath);
// The running executable's file name, without its folder.
QString AppFileName();
