#pragma once

#include "backoffice/CurrencySettings.h"

#include <QCoroTask>
#include <QHash>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <optional>

class CurrencyService;
class QVBoxLayout;

// The store currency, the accepted foreign currencies, the rate source and the exchange rates.
// Every change is written at once and the page redraws from the live settings, so changes from
// another device show too. Rates typed by hand stay while the page lives, across redraws, until
// the store currency changes.
// Keys: "currencyScreen", "currencyLoading", "store-currency", "accept-<code>", "rates-refresh",
// "rates-save", "rate-source" (segments "rate-source-TCMB", "rate-source-MANUAL"),
// "rate-source-info", "rates-fetched", "rate-<code>", "rate-value-<code>", "rate-input-<code>"
// (its error "rate-input-<code>-error"), "rates-empty", "storeCurrencyDialog".
class CurrencyScreen final : public QWidget
{
    Q_OBJECT

public:
    explicit CurrencyScreen(CurrencyService& service, QWidget* parent = nullptr);

    [[nodiscard]] bool isBusy() const { return m_busy; }

private:
    void rebuild();
    QWidget* buildStoreCard(QWidget* parent);
    QWidget* buildRatesPanel(QWidget* parent);
    QWidget* buildRateRow(const QString& code, QWidget* parent);
    QCoro::Task<void> setAccepted(QString code, bool selected);
    QCoro::Task<void> saveManualRates();
    QCoro::Task<void> refreshRatesNow();
    QCoro::Task<void> confirmStoreCurrencyChange(QString code);
    [[nodiscard]] QString formatRate(double rate) const;

    CurrencyService& m_service;
    std::optional<CurrencySettings> m_settings;
    std::optional<QString> m_store;
    bool m_busy = false;
    // Rates as typed, by code; a code appears once its field was first built.
    QHash<QString, QString> m_rateInputs;
    QVBoxLayout* m_layout;
    QPointer<QWidget> m_content;
};
