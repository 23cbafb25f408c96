#pragma once

#include <QDateTime>
#include <QFileInfo>
#include <QString>

// One file of the backups folder.
struct BackupInfo
{
    QString path;
    // The stamp in the file name, else the file's modification time; local time.
    QDateTime time;
    qint64 size = 0;

    [[nodiscard]] QString fileName() const { return QFileInfo(path).fileName(); }

    friend bool operator==(const BackupInfo&, const BackupInfo&) = default;
};
