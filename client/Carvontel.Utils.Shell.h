#pragma once

#include <QString>
#include <functional>

// Hands a saved file to the program the desktop associates with its type (a PDF to the PDF
// reader), as the Windows shell's "open" verb does. True when the desktop took it; false when
// there is no desktop to take it (a console program, a machine without a graphical session),
// which is not an error for the callers: the file is saved either way.
bool AbrirArquivo(const QString &AFileName);

// Replaces what AbrirArquivo does, so that tests record the call instead of opening a window;
// an empty function restores the desktop.
using TAbrirArquivoFunction = std::function<bool(const QString &AFileName)>;
void SetAbrirArquivoFunction(TAbrirArquivoFunction AFunction);
