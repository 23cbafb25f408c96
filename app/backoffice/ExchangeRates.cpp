/*
 * Keeps currency rates as a list of pairs, searched from the front, and converts it to and from
 * JSON. Entries enter through insert, which accepts only usable rates and keeps one entry per
 * code. fromJson uses it too, so stored text is held to the same limits.
 */
#include "backoffice/ExchangeRates.h"

#include "data/JsonText.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>

#include <cmath>

bool ExchangeRates::isUsable(double rate)
{
    return std::isfinite(rate) && rate >= minRate && rate <= maxRate;
}

std::optional<double> ExchangeRates::value(const QString& code) const
{
    for (const auto& [entryCode, rate] : m_entries) {
        if (entryCode == code)
            return rate;
    }
    return std::nullopt;
}

void ExchangeRates::insert(const QString& code, double rate)
{
    if (!isUsable(rate)) {
        // Removing the old rate keeps a stale value from staying behind when the new one is
        // unusable.
        remove(code);
        return;
    }
    for (auto& entry : m_entries) {
        if (entry.first == code) {
            entry.second = rate;
            return;
        }
    }
    m_entries.append({code, rate});
}

void ExchangeRates::remove(const QString& code)
{
    m_entries.removeIf([&code](const std::pair<QString, double>& entry) { return entry.first == code; });
}

QByteArray ExchangeRates::toJson() const
{
    QByteArray out("{");
    for (qsizetype i = 0; i < m_entries.size(); ++i) {
        if (i > 0)
            out.append(',');
        appendJsonString(out, m_entries[i].first);
        out.append(':');
        // Seventeen significant digits are enough to restore any finite double exactly.
        out.append(QByteArray::number(m_entries[i].second, 'g', 17));
    }
    out.append('}');
    return out;
}

ExchangeRates ExchangeRates::fromJson(const QString& text)
{
    ExchangeRates rates;
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return rates;
    const QJsonObject object = document.object();
    // QJsonObject walks its members in key order, so the rates come back sorted by code, whatever
    // order toJson wrote. A quoted number is not a double and is skipped.
    for (auto it = object.begin(); it != object.end(); ++it) {
        if (it.value().isDouble())
            rates.insert(it.key(), it.value().toDouble());
    }
    return rates;
}
