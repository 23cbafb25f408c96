#pragma once

// Reads the members of a stored print record (a job payload, a Z report) leniently: an absent or
// null member takes its fallback, any JSON number counts by its integer part, and a member of
// the wrong JSON type throws FormatError with the reader's message and the member's path.
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>

class RecordReader
{
public:
    explicit RecordReader(QString message);

    [[noreturn]] void fail(const QString& path) const;
    [[nodiscard]] qint64 number(const QJsonValue& value, const QString& path) const;
    [[nodiscard]] QString text(const QJsonValue& value,
                               const QString& path,
                               const QString& fallback = {}) const;
    [[nodiscard]] QJsonArray array(const QJsonValue& value, const QString& path) const;
    [[nodiscard]] QJsonObject object(const QJsonValue& value, const QString& path) const;

private:
    QString m_message;
};
