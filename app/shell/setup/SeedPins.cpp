/*
 * Reads the four staff PINs from a JSON file and refuses any set that breaks the rules. load()
 * goes from the raw bytes through the JSON checks to an array in the order of seedPinRoles, and a
 * step that fails throws SeedPinsError. Both load() and the constructor use validate(), where an
 * empty path means that the message names no file.
 */
#include "shell/setup/SeedPins.h"

#include "core/files/PrivateFiles.h"
#include "core/json/DuplicateJsonKey.h"

#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QJsonValue>
#include <QRegularExpression>
#include <QSet>

#include <array>
#include <string>
#include <utility>

namespace {

// The JSON keys, in an order that several places share: load() fills its array by it, validate()
// takes the role for its message from it, and the constructor's parameters follow it.
constexpr std::array<const char*, 4> seedPinRoles{"manager", "cashier", "firstWaiter", "secondWaiter"};
// A seed file is four short fields; anything much larger is not one.
constexpr qint64 maxSeedFileSize = 4096;

std::string describe(const QString& path, const QString& problem)
{
    return QStringLiteral("Seed PIN file %1: %2").arg(QDir::toNativeSeparators(path), problem).toStdString();
}

// Never echoes a PIN back: the messages reach logs and screens.
void validate(const std::array<QString, 4>& pins, const QString& path)
{
    // Anchored to the whole text: with "^...$" a PIN followed by a line break would pass.
    static const QRegularExpression pinPattern(
        QRegularExpression::anchoredPattern(QStringLiteral("[0-9]{4,6}")));
    QSet<QString> seen;
    for (std::size_t i = 0; i < pins.size(); ++i) {
        const QString role = QString::fromLatin1(seedPinRoles[i]);
        if (!pinPattern.match(pins[i]).hasMatch()) {
            const QString problem = QStringLiteral("the PIN of \"%1\" must be 4 to 6 digits").arg(role);
            throw SeedPinsError(path.isEmpty() ? problem.toStdString() : describe(path, problem));
        }
        seen.insert(pins[i]);
    }
    // The set keeps equal PINs once, so 1111, 2222, 1111, 3333 leave a size of 3 against 4 entries
    // and are refused.
    if (seen.size() != static_cast<qsizetype>(pins.size())) {
        const QString problem = QStringLiteral("the four PINs must be different");
        throw SeedPinsError(path.isEmpty() ? problem.toStdString() : describe(path, problem));
    }
}

} // namespace

QString SeedPins::filePath(const QString& appDataFolder)
{
    return QDir(appDataFolder).filePath(QString::fromLatin1(fileName));
}

SeedPins SeedPins::load(const QString& appDataFolder)
{
    const QString path = filePath(appDataFolder);
    std::optional<QByteArray> bytes;
    try {
        // Only a regular file of a few bytes is read: a FIFO or a device in its place would
        // otherwise hold the start-up for good.
        bytes = PrivateFiles::readRegularFile(path, maxSeedFileSize);
    } catch (const PrivateFiles::ReadError& error) {
        throw SeedPinsError(
            QStringLiteral("Seed PIN file %1").arg(QString::fromUtf8(error.what())).toStdString());
    }
    if (!bytes)
        throw SeedPinsError(describe(
            path,
            QStringLiteral("missing. The installer writes it before the first start (scripts/seed-pins.sh); "
                           "without it no staff can be created.")));

    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(*bytes, &parseError);
    if (parseError.error != QJsonParseError::NoError || !document.isObject())
        throw SeedPinsError(describe(path, QStringLiteral("not a JSON object")));
    // QJsonDocument accepts a repeated key and keeps one of its values, so the raw bytes are
    // searched instead of the parsed object.
    if (const std::optional<QString> twice = duplicateJsonKey(*bytes))
        throw SeedPinsError(describe(path, QStringLiteral("\"%1\" is given twice").arg(*twice)));

    const QJsonObject object = document.object();
    std::array<QString, 4> pins;
    for (std::size_t i = 0; i < pins.size(); ++i) {
        const QString role = QString::fromLatin1(seedPinRoles[i]);
        const QJsonValue value = object.value(role);
        // A missing key gives an undefined value, which is no string either, so it fails here just
        // as a bare number does. Text also preserves a leading zero, as in "0123".
        if (!value.isString())
            throw SeedPinsError(describe(path, QStringLiteral("\"%1\" must be a text of digits").arg(role)));
        pins[i] = value.toString();
    }
    // Done before the constructor repeats the check, so that the message carries the path.
    validate(pins, path);
    return SeedPins(pins[0], pins[1], pins[2], pins[3]);
}

SeedPins::SeedPins(QString manager, QString cashier, QString firstWaiter, QString secondWaiter)
    : m_manager(std::move(manager))
    , m_cashier(std::move(cashier))
    , m_firstWaiter(std::move(firstWaiter))
    , m_secondWaiter(std::move(secondWaiter))
{
    // Checks the members, since the parameters have already been moved from.
    validate({m_manager, m_cashier, m_firstWaiter, m_secondWaiter}, QString());
}
