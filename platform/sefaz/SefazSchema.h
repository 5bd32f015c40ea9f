#pragma once

#include <QByteArray>
#include <QString>

#include "platform/sefaz/SefazTipos.h"

// Validates an XML document against an XSD file (and the files it includes and imports) with
// libxml2. Raises ESefazXml listing the first errors when the document is not well-formed or the
// schema rejects it, and when the schema itself cannot be read. A schema is compiled once per
// file and process.
void SefazValidarSchema(const QString &arquivoXsd, const QByteArray &xml);
