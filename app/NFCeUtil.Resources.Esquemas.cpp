/*
 * Unpacks the schema archive that the program carries as a Qt resource. The settings are loaded
 * first, then the archive is written into the schema folder, each root-level entry is extracted
 * beside it, and the archive file is deleted. Every failure throws, and Config swallows the
 * exception.
 */
#include "app/NFCeUtil.Resources.Esquemas.h"

#include "app/NFCeUtil.Resources.h"
#include "platform/Exceptions.h"

#include <QDir>
#include <QFile>
#include <zip.h>

void TNFCeUtilResourcesEsquemas::Config()
{
    try {
        // A temporary unpacker is enough, since the object holds no state.
        TNFCeUtilResourcesEsquemas().Extrair();
    } catch (...) {
    }
}

QString TNFCeUtilResourcesEsquemas::PastaEsquemas()
{
    return TNFCeUtilResources::AppPath() + QStringLiteral("Plugin/ACBr/Esquemas/vm60/");
}

void TNFCeUtilResourcesEsquemas::SalvarRecurso(const QString &AResName, const QString &AFileName)
{
    QFile resource(QStringLiteral(":/") + AResName);
    if (!resource.open(QIODevice::ReadOnly))
        throw EFOpenError(QStringLiteral("Resource %1 not found").arg(AResName));
    QFile file(AFileName);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw EFCreateError(QStringLiteral("Cannot create file \"%1\". %2").arg(AFileName, file.errorString()));
    const QByteArray bytes = resource.readAll();
    if (file.write(bytes) != bytes.size())
        throw EInOutError(QStringLiteral("Cannot write file \"%1\". %2").arg(AFileName, file.errorString()));
}

void TNFCeUtilResourcesEsquemas::Extrair()
{
    // The first use of the settings reads the settings file; a failure there ends the unpacking.
    TNFCeUtilResources::GetInstance();
    const QString pasta = PastaEsquemas();
    const QString arquivo = pasta + QStringLiteral("NFCeEsquemas.zip");
    // mkpath also succeeds when the folder already exists.
    if (!QDir().mkpath(pasta))
        throw EInOutError(QStringLiteral("Unable to create directory \"%1\"").arg(pasta));
    SalvarRecurso(QStringLiteral("NFCeEsquemas"), arquivo);

    // libzip writes its error code here on a failed open; only the failure itself is acted on.
    int error = 0;
    zip_t *archive = zip_open(QFile::encodeName(arquivo).constData(), ZIP_RDONLY, &error);
    if (!archive)
        throw EInOutError(QStringLiteral("Cannot open archive \"%1\"").arg(arquivo));
    const zip_int64_t count = zip_get_num_entries(archive, 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        const QString nome = QString::fromUtf8(zip_get_name(archive, zip_uint64_t(i), 0));
        // Entries sit at the root of the archive; nothing may land outside the folder.
        if (nome.isEmpty() || nome.contains(QLatin1Char('/')) || nome.contains(QLatin1Char('\\')) || nome == QLatin1String(".."))
            continue;
        zip_file_t *entry = zip_fopen_index(archive, zip_uint64_t(i), 0);
        if (!entry) {
            zip_discard(archive);
            throw EInOutError(QStringLiteral("Cannot read \"%1\" from the archive").arg(nome));
        }
        QByteArray bytes;
        char buffer[65536];
        zip_int64_t read;
        // Reads in 64 KiB chunks until zip_fread returns 0 at the end or a negative value on
        // error; the entry is closed either way before the error is checked.
        while ((read = zip_fread(entry, buffer, sizeof buffer)) > 0)
            bytes.append(buffer, qsizetype(read));
        zip_fclose(entry);
        if (read < 0) {
            zip_discard(archive);
            throw EInOutError(QStringLiteral("Cannot read \"%1\" from the archive").arg(nome));
        }
        QFile file(pasta + nome);
        // Each file is replaced, and a short write counts as a failure.
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size()) {
            zip_discard(archive);
            throw EInOutError(QStringLiteral("Cannot write \"%1\"").arg(pasta + nome));
        }
    }
    // The archive was opened read-only, so discarding it only closes it and writes nothing back.
    zip_discard(archive);
    // This line is reached only when every entry was written; a throw above leaves the zip file in
    // the folder.
    QFile::remove(arquivo);
}
