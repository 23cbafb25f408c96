#pragma once

#include "core/enums/AppLanguage.h"

#include <QString>

#include <stdexcept>

// A backup that could not be made (folder missing and not creatable, not writable, disk full):
// the reason in both UI languages, with the file system's or SQLite's own words after it.
class BackupError : public std::runtime_error
{
public:
    BackupError(QString turkish, QString english)
        : std::runtime_error(english.toStdString())
        , m_turkish(std::move(turkish))
        , m_english(std::move(english))
    {
    }

    [[nodiscard]] const QString& text(AppLanguage language) const
    {
        return language == AppLanguage::en ? m_english : m_turkish;
    }
    [[nodiscard]] const QString& turkish() const { return m_turkish; }

private:
    QString m_turkish;
    QString m_english;
};
