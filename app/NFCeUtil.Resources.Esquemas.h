#pragma once

#include <QString>

// Unpacks the NF-e/NFC-e XML schemas that the program carries into
// "Plugin/ACBr/Esquemas/vm60/" under the program folder, where the SEFAZ client reads them.
class TNFCeUtilResourcesEsquemas
{
public:
    // Creates an unpacker and extracts; any failure is swallowed: the program then starts with
    // whatever the folder held before.
    static void Config();

    static QString PastaEsquemas();

private:
    void Extrair();
    // Writes the embedded resource AResName, byte for byte, to AFileName (replacing it).
    void SalvarRecurso(const QString &AResName, const QString &AFileName);
};
