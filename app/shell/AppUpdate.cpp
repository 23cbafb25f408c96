/*
 * Checks the update server's JSON answer and turns it into an AppUpdate, and builds the exception
 * that carries an update failure. fromAnswer reads the members one after another, and the first
 * bad one ends the reading with a FormatError naming it, so a caller never gets a half-filled
 * update.
 */
#include "shell/AppUpdate.h"

#include "core/errors/FormatError.h"

#include <QJsonValue>
#include <QRegularExpression>

#include <cmath>

namespace {

[[noreturn]] void badMember(const QString& name)
{
    throw FormatError(QStringLiteral("Güncelleme bilgisi hatalı"), QStringLiteral("update.") + name);
}

QString requiredText(const QJsonObject& object, const QString& name)
{
    const QJsonValue value = object.value(name);
    if (!value.isString())
        badMember(name);
    return value.toString();
}

// Any JSON number, cut toward zero; one beyond 64 bits is no build number.
qint64 wholeNumber(const QJsonValue& value, const QString& name)
{
    if (!value.isDouble())
        badMember(name);
    // 12.9 becomes 12. The bound lies just below 2^53, up to which a double holds whole numbers
    // exactly, so the cast neither overflows nor rounds.
    const double number = std::trunc(value.toDouble());
    if (!std::isfinite(number) || std::fabs(number) > 9.0e15)
        badMember(name);
    return qint64(number);
}

} // namespace

std::optional<AppUpdate> AppUpdate::fromAnswer(const QJsonObject& answer)
{
    const QJsonValue member = answer.value(QStringLiteral("update"));
    if (!member.isObject())
        return std::nullopt;
    const QJsonObject object = member.toObject();
    AppUpdate update;
    update.version = requiredText(object, QStringLiteral("version"));
    update.build = wholeNumber(object.value(QStringLiteral("build")), QStringLiteral("build"));
    update.url = requiredText(object, QStringLiteral("url"));
    // Lower case first, so a digest sent in capitals passes the pattern and later equals the
    // lower-case hex text computed from the file.
    update.sha256 = requiredText(object, QStringLiteral("sha256")).toLower();
    static const QRegularExpression digest(QStringLiteral("^[0-9a-f]{64}$"));
    if (!digest.match(update.sha256).hasMatch())
        badMember(QStringLiteral("sha256"));
    // Absent and null both leave size at 0, meaning not given; a value of another type is an
    // error. Notes are more lenient: anything but a string is ignored.
    const QJsonValue size = object.value(QStringLiteral("size"));
    if (!size.isUndefined() && !size.isNull()) {
        update.size = wholeNumber(size, QStringLiteral("size"));
        if (update.size < 0)
            badMember(QStringLiteral("size"));
    }
    const QJsonValue notes = object.value(QStringLiteral("notes"));
    if (notes.isString())
        update.notes = notes.toString();
    return update;
}

// The base is initialised before the members, so its text is built before code and message are
// moved away.
AppUpdateException::AppUpdateException(QString code, std::optional<QString> message)
    : std::runtime_error(QStringLiteral("AppUpdateException(%1%2)")
                             .arg(code, message ? QStringLiteral(": ") + *message : QString())
                             .toStdString())
    , m_code(std::move(code))
    , m_message(std::move(message))
{
}

QString AppUpdateException::text() const { return QString::fromStdString(what()); }
