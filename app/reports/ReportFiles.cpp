/*
 * Settles where a report goes and what it and its sheets are called. Writers call
 * prepareReportsFolder before opening the path from reportFilePath, so a folder problem is
 * reported as such.
 */
#include "reports/ReportFiles.h"

#include "reports/ReportRange.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryFile>

QString defaultReportsFolder()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation))
        .filePath(QStringLiteral("Brevano/Raporlar"));
}

QString reportFilePath(const QString& folder, const SummaryRange& range, const QString& extension)
{
    return QDir(folder).filePath(QStringLiteral("rapor_") + exportFileStamp(range) + QLatin1Char('.') +
                                 extension);
}

Result<void> prepareReportsFolder(const QString& folder)
{
    const QString native = QDir::toNativeSeparators(folder);
    // Also succeeds if the folder already exists, and creates missing parents.
    if (!QDir().mkpath(folder))
        return UserError{QStringLiteral("EXPORT_FOLDER"), QStringLiteral("Klasör oluşturulamadı: ") + native,
                         QStringLiteral("The folder cannot be created: ") + native};
    // A probe file shows a folder that exists but can't be written before any work is done.
    QTemporaryFile probe(QDir(folder).filePath(QStringLiteral(".yazma-denemesi-XXXXXX")));
    // Opening creates the file; it is removed again when the probe goes out of scope.
    if (!probe.open())
        return UserError{QStringLiteral("EXPORT_FOLDER"), QStringLiteral("Klasöre yazılamıyor: ") + native,
                         QStringLiteral("The folder cannot be written: ") + native};
    return {};
}

QString sheetNameOf(const QString& title)
{
    // Excel refuses these characters and names over 31 characters: "Void / gift / waste" becomes
    // "Void - gift - waste".
    QString name = title;
    for (QChar& c : name) {
        if (QStringLiteral("[]:*?/\\").contains(c))
            c = QLatin1Char('-');
    }
    return name.left(31);
}
