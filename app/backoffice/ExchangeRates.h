#pragma once

// Exchange rates by currency code: how many units of the store currency one unit of that
// currency is worth, in the order the map was built. Only usable rates are held: a missing,
// zero, negative, infinite or absurd rate is no rate, so no amount is ever divided by zero or
// becomes infinite.
#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>
#include <utility>

class ExchangeRates
{
public:
    // A rate must lie in [minRate, maxRate]: beyond that no real currency pair goes, and the
    // amounts it would give overflow or round to nothing.
    static constexpr double minRate = 1e-6;
    static constexpr double maxRate = 1e6;
    [[nodiscard]] static bool isUsable(double rate);

    [[nodiscard]] std::optional<double> value(const QString& code) const;
    // Replaces the code's rate in its place, or appends it; an unusable rate removes the code.
    void insert(const QString& code, double rate);
    void remove(const QString& code);
    [[nodiscard]] bool isEmpty() const { return m_entries.isEmpty(); }
    [[nodiscard]] qsizetype size() const { return m_entries.size(); }
    [[nodiscard]] const QList<std::pair<QString, double>>& entries() const { return m_entries; }

    // A JSON object, members in map order, numbers that read back as the same doubles.
    [[nodiscard]] QByteArray toJson() const;
    // The members of a JSON object whose values are usable numbers; anything that is not a JSON
    // object gives the empty map.
    [[nodiscard]] static ExchangeRates fromJson(const QString& text);

    friend bool operator==(const ExchangeRates&, const ExchangeRates&) = default;

private:
    QList<std::pair<QString, double>> m_entries;
};
