#pragma once

#include <QList>
#include <QString>

#include <utility>

// A currency the tills know: its ISO code, the symbol shown beside amounts and the banknotes
// offered as quick cash buttons (whole units, ascending).
class Currency
{
public:
    Currency(QString code, QString symbol, QList<int> banknotes)
        : m_code(std::move(code))
        , m_symbol(std::move(symbol))
        , m_banknotes(std::move(banknotes))
    {
    }

    [[nodiscard]] const QString& code() const { return m_code; }
    [[nodiscard]] const QString& symbol() const { return m_symbol; }
    [[nodiscard]] const QList<int>& banknotes() const { return m_banknotes; }

    friend bool operator==(const Currency&, const Currency&) = default;

private:
    QString m_code;
    QString m_symbol;
    QList<int> m_banknotes;
};

// The built-in table, in the order in which currency lists are shown and stored.
[[nodiscard]] const QList<Currency>& builtInCurrencies();

// The built-in currency of exactly this code (case matters); any other code gets itself as symbol
// and the banknotes 5, 10, 20, 50, 100.
[[nodiscard]] Currency currencyFor(const QString& code);

// The store currency of the process, "TRY" until the store currency is first read. Set from the
// UI thread only.
[[nodiscard]] QString baseCurrencyCode();
void setBaseCurrencyCode(const QString& code);
