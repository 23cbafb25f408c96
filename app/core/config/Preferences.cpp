#include "core/config/Preferences.h"

#include "core/files/PrivateFiles.h"

#include <QCoroFuture>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QStringDecoder>
#include <QtConcurrent>

namespace {

std::string describe(const QString& key) { return key.toStdString(); }

// Far above any preferences file of ours; a larger one is not one.
constexpr qint64 maxPreferencesFileBytes = 1024 * 1024;

bool isDamaged(const QString& filePath)
{
    std::optional<QByteArray> bytes;
    try {
        bytes = PrivateFiles::readRegularFile(filePath, maxPreferencesFileBytes);
    } catch (const PrivateFiles::ReadError&) {
        return true;
    }
    // Every write leaves at least one key, so an empty file is one that a crash or a full disk
    // cut short.
    if (!bytes)
        return false;
    if (bytes->isEmpty() || bytes->contains('\0'))
        return true;
    // Our file is UTF-8 text; anything else is a file that something overwrote.
    QStringDecoder utf8(QStringDecoder::Utf8);
    (void)utf8.decode(*bytes);
    if (utf8.hasError())
        return true;
    // QSettings would rewrite a file it can't parse, losing what is left in it.
    const QSettings probe(filePath, QSettings::IniFormat);
    return probe.status() != QSettings::NoError;
}

} // namespace

QString Preferences::filePathIn(const QString& appDataFolder)
{
    return QDir(appDataFolder).filePath(QStringLiteral("preferences.ini"));
}

QString Preferences::setAsideIfDamaged(const QString& filePath)
{
    if (!QFileInfo(filePath).exists() && !QFileInfo(filePath).isSymLink())
        return {};
    if (!isDamaged(filePath))
        return {};
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString target = filePath + QStringLiteral(".damaged-") + stamp;
    for (int n = 2; QFileInfo::exists(target) || QFileInfo(target).isSymLink(); ++n)
        target = filePath + QStringLiteral(".damaged-") + stamp + QLatin1Char('-') + QString::number(n);
    if (!QFile::rename(filePath, target))
        throw PreferencesWriteError("Bozuk tercih dosyası kenara alınamadı: " + filePath.toStdString());
    return target;
}

Preferences::Preferences(const QString& filePath)
    : m_settings(filePath, QSettings::IniFormat)
{
}

bool Preferences::contains(const QString& key) const { return m_settings.contains(key); }

std::optional<QString> Preferences::rawText(const QString& key) const
{
    const QVariant value = m_settings.value(key);
    if (!value.isValid())
        return std::nullopt;
    // The INI file keeps every value as text; a list or a map is not a preference of ours.
    if (!value.canConvert<QString>() || value.typeId() == QMetaType::QStringList)
        throw PreferenceTypeError("Tercih metin değil: " + describe(key));
    return value.toString();
}

std::optional<QString> Preferences::stringValue(const QString& key) const { return rawText(key); }

std::optional<bool> Preferences::boolValue(const QString& key) const
{
    const std::optional<QString> text = rawText(key);
    if (!text)
        return std::nullopt;
    if (*text == QLatin1String("true"))
        return true;
    if (*text == QLatin1String("false"))
        return false;
    throw PreferenceTypeError("Tercih mantıksal değer değil: " + describe(key));
}

std::optional<qint64> Preferences::intValue(const QString& key) const
{
    const std::optional<QString> text = rawText(key);
    if (!text)
        return std::nullopt;
    bool ok = false;
    const qint64 value = text->toLongLong(&ok);
    if (!ok)
        throw PreferenceTypeError("Tercih tam sayı değil: " + describe(key));
    return value;
}

std::optional<double> Preferences::doubleValue(const QString& key) const
{
    const std::optional<QString> text = rawText(key);
    if (!text)
        return std::nullopt;
    bool ok = false;
    const double value = text->toDouble(&ok);
    if (!ok)
        throw PreferenceTypeError("Tercih sayı değil: " + describe(key));
    return value;
}

void Preferences::setString(const QString& key, const QString& value) { write(key, value); }

void Preferences::setBool(const QString& key, bool value)
{
    write(key, value ? QStringLiteral("true") : QStringLiteral("false"));
}

void Preferences::setInt(const QString& key, qint64 value) { write(key, QString::number(value)); }

void Preferences::setDouble(const QString& key, double value) { write(key, QString::number(value, 'g', 17)); }

QCoro::Task<void> Preferences::setIntOffThread(const QString& key, qint64 value)
{
    const QString file = m_settings.fileName();
    QFuture<bool> writing = QtConcurrent::run([file, key, value] {
        // The QSettings of one process on one file share their memory copy: what this one sets
        // is what the UI thread's reads.
        QSettings settings(file, QSettings::IniFormat);
        settings.setValue(key, QString::number(value));
        settings.sync();
        return settings.status() == QSettings::NoError;
    });
    const bool written = co_await writing;
    if (!written)
        throw PreferencesWriteError("Tercih dosyası yazılamadı: " + file.toStdString());
}

void Preferences::remove(const QString& key)
{
    m_settings.remove(key);
    persist();
}

void Preferences::write(const QString& key, const QVariant& value)
{
    m_settings.setValue(key, value);
    persist();
}

void Preferences::persist()
{
    m_settings.sync();
    if (m_settings.status() != QSettings::NoError)
        throw PreferencesWriteError("Tercih dosyası yazılamadı: " + m_settings.fileName().toStdString());
}
