#pragma once

// The refusals of a table's integrity check, keyed by field name, in column order.
#include <QList>
#include <QString>

#include <utility>

class VerificationResult
{
public:
    using Failure = std::pair<QString, QString>; // field name, failure text

    void add(const QString& fieldName, const QString& text) { m_failures.append({fieldName, text}); }

    [[nodiscard]] bool isValid() const { return m_failures.isEmpty(); }
    [[nodiscard]] const QList<Failure>& failures() const { return m_failures; }
    // The failure text recorded for `fieldName`, or an empty text.
    [[nodiscard]] QString failureFor(const QString& fieldName) const
    {
        for (const auto& failure : m_failures) {
            if (failure.first == fieldName)
                return failure.second;
        }
        return {};
    }

private:
    QList<Failure> m_failures;
};
