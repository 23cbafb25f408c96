/*
 * Draws the store's currency page from two live values, the currency settings and the store
 * currency code, which the service's watchers deliver. Until both have arrived, rebuild shows a
 * loading ring; after that it builds a card for the currencies and a panel for the rates. The
 * controls don't change the two values themselves: they hand a change to the service, and the new
 * state comes back through the watchers. Typed manual rates live in m_rateInputs, outside the
 * widgets, so a redraw keeps them. Handlers that use the page after a wait first check that it
 * still exists.
 */
#include "backoffice/ui/CurrencyScreen.h"

#include "backoffice/CurrencyService.h"
#include "core/logging/ErrorHooks.h"
#include "core/money/Currency.h"
#include "shell/AppLocalizations.h"
#include "shell/ui/AppDialog.h"
#include "shell/ui/BusyIndicator.h"
#include "shell/ui/ChipButton.h"
#include "shell/ui/DataPanel.h"
#include "shell/ui/EmptyState.h"
#include "shell/ui/FlowLayout.h"
#include "shell/ui/FormDropDown.h"
#include "shell/ui/FormTextField.h"
#include "shell/ui/PageLayout.h"
#include "shell/ui/SegmentedChoice.h"
#include "shell/ui/SnackBar.h"
#include "shell/ui/Widgets.h"

#include <QDateTime>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

CurrencyScreen::CurrencyScreen(CurrencyService& service, QWidget* parent)
    : QWidget(parent)
    , m_service(service)
    , m_layout(new QVBoxLayout(this))
{
    setObjectName(QStringLiteral("currencyScreen"));
    m_layout->setContentsMargins(0, 0, 0, 0);
    // Both optionals are still empty here, so this first call puts up the loading ring and the
    // page isn't blank before the watchers report.
    rebuild();
    // Either value may come first. The callback that finds the other one still missing leaves a
    // ring in place; the one that completes the pair brings up the page, and later calls redraw
    // it.
    m_service.watchSettings(this, [this](const CurrencySettings& settings) {
        m_settings = settings;
        rebuild();
    });
    m_service.watchStoreCurrency(this, [this](const QString& code) {
        m_store = code;
        rebuild();
    });
}

// Replaces the whole content instead of updating single widgets, so code that changes m_settings,
// m_store or m_busy has to call it for the change to show. Pointers to widgets inside the old
// content must not be kept across a call.
void CurrencyScreen::rebuild()
{
    if (m_content) {
        // A rebuild can start from a click on a button inside the old content, as in
        // refreshRatesNow. Deleting the content at once would destroy that button during its own
        // signal, so deletion waits for the event loop; hiding it takes it off the screen and out
        // of the layout's space until then.
        m_content->hide();
        m_content->deleteLater();
    }
    // The builders below dereference both optionals without a check; this early return is what
    // makes that valid.
    if (!m_settings || !m_store) {
        auto* loading = new QWidget(this);
        auto* centre = new QVBoxLayout(loading);
        auto* ring = new BusyIndicator(36, 3, loading);
        ring->setObjectName(QStringLiteral("currencyLoading"));
        centre->addWidget(ring, 0, Qt::AlignCenter);
        m_content = loading;
        m_layout->addWidget(loading);
        return;
    }
    const AppLocalizations l10n = AppLocalizations::of(this);
    PageLayout::Options options;
    options.title = l10n.pick(QStringLiteral("Para birimi ve kurlar"), QStringLiteral("Currency & rates"));
    options.subtitle = l10n.pick(QStringLiteral("Mağaza para birimi, dövizle ödeme, TCMB kurları"),
                                 QStringLiteral("Store currency, foreign cash, central bank rates"));
    options.sections = {buildStoreCard(this), buildRatesPanel(this)};
    options.growLast = true;
    auto* page = new PageLayout(std::move(options), this);
    m_content = page;
    m_layout->addWidget(page);
}

// Needs m_settings and m_store to be set. The entries and chips come from the built-in currencies,
// while the stored state decides which entry is selected and which chips are on.
QWidget* CurrencyScreen::buildStoreCard(QWidget* parent)
{
    const AppLocalizations l10n = AppLocalizations::of(parent);
    auto* card = new QFrame(parent);
    card->setProperty("card", true);
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(10);
    auto heading = [card, column](const QString& title, const QString& hint) {
        column->addWidget(makeLabel(title, TextStyle::titleMedium, card, 600));
        auto* note = makeLabel(hint, TextStyle::bodyMedium, card);
        note->setWordWrap(true);
        setMuted(note);
        column->addWidget(note);
    };
    heading(l10n.pick(QStringLiteral("Mağaza para birimi"), QStringLiteral("Store currency")),
            l10n.pick(QStringLiteral("Fiyatlar, raporlar ve para üstü bu birimde gösterilir."),
                      QStringLiteral("Prices, reports and change are shown in this currency.")));
    auto* store = new FormDropDown(
        QStringLiteral("store-currency"),
        l10n.pick(QStringLiteral("Mağaza para birimi"), QStringLiteral("Store currency")), card);
    for (const Currency& currency : builtInCurrencies())
        store->addEntry(currency.code() + QStringLiteral(" · ") + currency.symbol(), currency.code());
    // Selected before the signal is connected, so setting the initial value cannot open the
    // confirmation dialog.
    store->select(*m_store);
    connect(store, &FormDropDown::picked, this,
            [this](const QVariant& code) { confirmStoreCurrencyChange(code.toString()); });
    column->addWidget(store);

    heading(
        l10n.pick(QStringLiteral("Kabul edilen dövizler"), QStringLiteral("Accepted foreign currencies")),
        l10n.pick(
            QStringLiteral(
                "Seçilen dövizler ödeme ekranında nakit ödemede listelenir; banknotlar seçilen dövize göre "
                "değişir, para üstü mağaza para biriminde verilir."),
            QStringLiteral(
                "Selected currencies are offered for cash payments; banknotes follow the chosen currency "
                "and change is given in the store currency.")));
    auto* chips = new QWidget(card);
    auto* flow = new FlowLayout(chips, 8, 8);
    for (const Currency& currency : builtInCurrencies()) {
        // The store currency is not foreign to this store, so it gets no chip. After a change of
        // store currency the redraw leaves out the new one and offers the old one.
        if (currency.code() == *m_store)
            continue;
        // The state is fixed when the chip is built, and the click asks for its opposite. Two
        // quick clicks on an unselected chip therefore both ask for "selected"; the chip turns
        // round once the new settings have redrawn the page.
        const bool selected = m_settings->accepted.contains(currency.code());
        auto* chip = new ChipButton(currency.code() + QLatin1Char(' ') + currency.symbol(), selected,
                                    std::nullopt, chips);
        chip->setObjectName(QStringLiteral("accept-") + currency.code());
        const QString code = currency.code();
        connect(chip, &ChipButton::clicked, this, [this, code, selected] { setAccepted(code, !selected); });
        flow->addWidget(chip);
    }
    column->addWidget(chips);
    return card;
}

// Needs m_settings and m_store to be set. The rate source decides the button (save or update), the
// explanation and, through buildRateRow, whether the rates can be edited.
QWidget* CurrencyScreen::buildRatesPanel(QWidget* parent)
{
    const AppLocalizations l10n = AppLocalizations::of(parent);
    const bool manual = m_settings->rateSource == rateSourceCode::manual;
    auto* action = new QPushButton(parent);
    action->setProperty("variant", QStringLiteral("filled"));
    action->setCursor(Qt::PointingHandCursor);
    if (manual) {
        action->setObjectName(QStringLiteral("rates-save"));
        action->setText(l10n.pick(QStringLiteral("Kurları kaydet"), QStringLiteral("Save rates")));
        connect(action, &QPushButton::clicked, this, [this] { saveManualRates(); });
    } else {
        action->setObjectName(QStringLiteral("rates-refresh"));
        action->setText(l10n.pick(QStringLiteral("Şimdi güncelle"), QStringLiteral("Update now")));
        // The button is rebuilt with the page, so a running fetch is shown by building it
        // disabled, with a ring on top, for as long as m_busy is set.
        action->setEnabled(!m_busy);
        if (m_busy) {
            auto* ring = new BusyIndicator(16, 2, action);
            // The ring is placed by hand because it lies on the button outside a layout. The
            // button has no final size yet, so its size hint gives the height: a hint of 40 puts
            // the 16 pixel ring at (40 - 16) / 2 = 12 from the top.
            ring->move(12, (action->sizeHint().height() - 16) / 2);
        }
        connect(action, &QPushButton::clicked, this, [this] { refreshRatesNow(); });
    }

    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(20, 16, 20, 20);
    column->setSpacing(12);
    // A stored source other than manual counts as the central bank, the same rule as in
    // buildRateRow, so one of the two segments matches whatever is stored.
    column->addWidget(new SegmentedChoice(
        QStringLiteral("rate-source"),
        {{QString(rateSourceCode::centralBank),
          l10n.pick(QStringLiteral("TCMB (otomatik)"), QStringLiteral("Central bank (automatic)"))},
         {QString(rateSourceCode::manual), l10n.pick(QStringLiteral("Manuel"), QStringLiteral("Manual"))}},
        m_settings->rateSource == rateSourceCode::manual ? QString(rateSourceCode::manual)
                                                         : QString(rateSourceCode::centralBank),
        [this](const QString& source) { m_service.setRateSource(source); }, body));
    auto* info = makeLabel(
        manual
            ? l10n.pick(QStringLiteral("Kurları kendiniz girin; siz değiştirene kadar aynı kalır."),
                        QStringLiteral("Enter the rates yourself; they stay until you change them."))
            : l10n.pick(
                  QStringLiteral(
                      "Kurlar Türkiye Cumhuriyet Merkez Bankası'ndan (efektif alış kuru) alınır. İnternet "
                      "bağlantısı varsa 5 saatte bir otomatik güncellenir."),
                  QStringLiteral(
                      "Rates come from the Central Bank of the Republic of Türkiye (banknote buying rate). "
                      "They are refreshed automatically every 5 hours when online.")),
        TextStyle::bodyMedium, body);
    info->setObjectName(QStringLiteral("rate-source-info"));
    info->setWordWrap(true);
    setMuted(info);
    column->addWidget(info);
    QString fetched =
        l10n.pick(QStringLiteral("Kurlar henüz alınmadı"), QStringLiteral("Rates not fetched yet"));
    if (m_settings->ratesAt) {
        // ratesAt counts milliseconds since the epoch in UTC. Date and time are both taken after
        // the change to local time: 22:13 UTC reads 01:13 on the following day at UTC+3.
        const QDateTime at = QDateTime::fromMSecsSinceEpoch(*m_settings->ratesAt).toLocalTime();
        const QLocale locale = l10n.locale();
        fetched = l10n.pick(QStringLiteral("Son güncelleme: "), QStringLiteral("Last updated: ")) +
                  locale.toString(at.date(), QLocale::ShortFormat) + QLatin1Char(' ') +
                  at.toString(QStringLiteral("HH:mm"));
    }
    auto* fetchedLabel = makeLabel(fetched, TextStyle::bodySmall, body);
    fetchedLabel->setObjectName(QStringLiteral("rates-fetched"));
    setMuted(fetchedLabel);
    column->addWidget(fetchedLabel);
    // With nothing accepted the loop below adds no rows, so this notice takes their place; the
    // source choice and the button stay.
    if (m_settings->accepted.isEmpty()) {
        auto* empty = new EmptyState(
            AppIcon::wallet,
            l10n.pick(QStringLiteral("Döviz seçilmedi"), QStringLiteral("No foreign currency selected")),
            std::nullopt, nullptr, body);
        empty->setObjectName(QStringLiteral("rates-empty"));
        column->addWidget(empty);
    }
    for (const QString& code : m_settings->accepted)
        column->addWidget(buildRateRow(code, body));
    column->addStretch(1);
    return new DataPanel(l10n.pick(QStringLiteral("Döviz kurları"), QStringLiteral("Exchange rates")),
                         {action}, body, nullptr, true, parent);
}

// Builds one line such as "1 USD ($) = ...", giving the value of one foreign unit in the store
// currency. Automatic rates end in a plain label, manual ones in a text field tied to
// m_rateInputs.
QWidget* CurrencyScreen::buildRateRow(const QString& code, QWidget* parent)
{
    const AppLocalizations l10n = AppLocalizations::of(parent);
    const QString storeSymbol = currencyFor(*m_store).symbol();
    auto* row = new QWidget(parent);
    row->setObjectName(QStringLiteral("rate-") + code);
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(12);
    line->addWidget(makeLabel(QStringLiteral("1 ") + code + QStringLiteral(" (") +
                                  currencyFor(code).symbol() + QLatin1Char(')'),
                              TextStyle::bodyLarge, row, 500));
    line->addWidget(makeLabel(QStringLiteral("="), TextStyle::bodyLarge, row));
    const std::optional<double> rate = m_settings->rates.value(code);
    if (m_settings->rateSource != rateSourceCode::manual) {
        auto* value = makeLabel(rate ? formatRate(*rate) + QLatin1Char(' ') + storeSymbol
                                     : l10n.pick(QStringLiteral("Kur yok"), QStringLiteral("No rate")),
                                TextStyle::bodyLarge, row, 600);
        value->setObjectName(QStringLiteral("rate-value-") + code);
        line->addWidget(value);
        line->addStretch(1);
        return row;
    }
    // The stored rate fills the field on its first build only. After that the text in the map wins
    // on each redraw, so half-typed input survives a settings change, and also hides a newer
    // stored rate until the map is cleared.
    if (!m_rateInputs.contains(code))
        m_rateInputs.insert(code, rate ? formatRate(*rate) : QString());
    auto* field =
        new FormTextField(QStringLiteral("rate-input-") + code, QString(), m_rateInputs.value(code), row);
    field->input()->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    // Keeps out letters and signs, but still lets through an empty text or "1.,2"; whether the
    // text is a usable rate is decided by checkRateInput on saving.
    field->input()->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9.,]*")), field->input()));
    field->input()->setMaxLength(24);
    // The code is captured by value: the parameter refers to an entry of m_settings->accepted,
    // which the next settings update replaces. No rebuild follows an edit, so the field keeps its
    // cursor while typing.
    connect(field, &FormTextField::textEdited, this,
            [this, code](const QString& text) { m_rateInputs.insert(code, text); });
    line->addWidget(field, 1);
    line->addWidget(makeLabel(storeSymbol, TextStyle::bodyLarge, row));
    return row;
}

// Four fixed decimals with the decimal mark of the app's language: 34.5 becomes "34.5000", or
// "34,5000" where the mark is a comma. The same text serves as the read-only value and as the
// prefill of a manual field.
QString CurrencyScreen::formatRate(double rate) const
{
    // Without group marks: a prefilled "1,234.5000" would read back as 1.2345.
    QLocale locale = AppLocalizations::of(this).locale();
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    return locale.toString(rate, 'f', 4);
}

// Sends the whole new list, worked out from the current settings, not just the one change. The
// page is not touched after the wait, so no check that it still exists is needed; the redraw comes
// from the settings watcher.
QCoro::Task<void> CurrencyScreen::setAccepted(QString code, bool selected)
{
    auto saving =
        m_service.setAcceptedCurrencies(acceptedAfterToggle(m_settings->accepted, *m_store, code, selected));
    co_await std::move(saving);
}

// Saves all the accepted currencies' rates or none. The loop goes on after a bad input so that
// each wrong field gets its error in one go, and the save is reached only if none was found.
QCoro::Task<void> CurrencyScreen::saveManualRates()
{
    QPointer<CurrencyScreen> self(this);
    const AppLanguage language = AppLocalizations::of(this).language();
    bool valid = true;
    for (const QString& code : m_settings->accepted) {
        if (const std::optional<UserError> error = checkRateInput(m_rateInputs.value(code))) {
            // The page keeps no pointers to its fields, since a rebuild replaces them, so the
            // field is looked up by its object name.
            if (auto* field = findChild<FormTextField*>(QStringLiteral("rate-input-") + code +
                                                        QStringLiteral("-field")))
                field->setError(error->text(language));
            valid = false;
        }
    }
    if (!valid)
        co_return;
    auto saving = m_service.saveRates(manualRates(m_settings->rates, m_settings->accepted, m_rateInputs));
    co_await std::move(saving);
    // The page may have been closed while the save ran.
    if (self)
        showSavedSnackBar(self, AppLocalizations::of(self).pick(QStringLiteral("Kurlar kaydedildi"),
                                                                QStringLiteral("Rates saved")));
}

// Fetches under m_busy, which blocks a second fetch and drives the button's look. The flag has to
// be cleared on success and on failure alike, or the button would stay disabled for the life of
// the page.
QCoro::Task<void> CurrencyScreen::refreshRatesNow()
{
    if (m_busy)
        co_return;
    QPointer<CurrencyScreen> self(this);
    // The outcome is told even when the page has been left meanwhile.
    QPointer<QWidget> noticeArea(window());
    // Taken before the wait, because the messages below may be needed when the page no longer
    // exists to ask.
    const AppLocalizations l10n = AppLocalizations::of(this);
    // Set before the rebuild, which reads it to build the disabled button.
    m_busy = true;
    rebuild();
    std::optional<QString> failure;
    // A failure is kept as text instead of leaving the coroutine, so the code below still runs,
    // tells the outcome and clears m_busy.
    try {
        co_await m_service.fetchCentralBankRates();
    } catch (...) {
        failure = describeException(std::current_exception());
    }
    if (noticeArea) {
        showSavedSnackBar(noticeArea, failure ? l10n.pick(QStringLiteral("Kurlar alınamadı: "),
                                                          QStringLiteral("Could not fetch rates: ")) +
                                                    *failure
                                              : l10n.pick(QStringLiteral("Kurlar güncellendi"),
                                                          QStringLiteral("Rates updated")));
    }
    // Checked apart from the notice area: the window can outlive the page, and the members may be
    // touched only while the page lives.
    if (self) {
        m_busy = false;
        rebuild();
    }
}

// Asks before changing the store currency and ends in a rebuild either way, as the drop-down's
// pick has to be matched with what is stored. Picking the current currency again does nothing.
QCoro::Task<void> CurrencyScreen::confirmStoreCurrencyChange(QString code)
{
    const QString old = *m_store;
    if (code == old)
        co_return;
    QPointer<CurrencyScreen> self(this);
    const AppLocalizations l10n = AppLocalizations::of(this);
    AppDialogOptions dialog;
    dialog.title = l10n.pick(QStringLiteral("Mağaza para birimi değiştirilsin mi?"),
                             QStringLiteral("Change the store currency?"));
    dialog.objectName = QStringLiteral("storeCurrencyDialog");
    const QString text =
        old + QStringLiteral(" → ") + code +
        l10n.pick(
            QStringLiteral(". Kayıtlı tutarlar dönüştürülmez, yalnızca gösterilen birim değişir. Döviz "
                           "kurları sıfırlanır ve "
                           "yeniden alınır."),
            QStringLiteral(
                ". Stored amounts are not converted; only the displayed currency changes. Exchange rates are "
                "reset and fetched again."));
    dialog.body = [text](QWidget* parent) {
        auto* label = makeLabel(text, TextStyle::bodyLarge, parent);
        label->setObjectName(QStringLiteral("storeCurrencyChange"));
        label->setWordWrap(true);
        return label;
    };
    dialog.primaryLabel = l10n.pick(QStringLiteral("Kaydet"), QStringLiteral("Save"));
    // The action holds the service, not the page, so saving doesn't depend on the page staying
    // open.
    CurrencyService* service = &m_service;
    dialog.primaryAction = [service, code]() -> QCoro::Task<bool> {
        // The inner lambda captures nothing and takes its values as parameters, which are copied
        // into the coroutine's own frame. A coroutine that used captures would read them from the
        // lambda object, which may be gone by the time it resumes.
        return [](CurrencyService* target, QString next) -> QCoro::Task<bool> {
            co_await target->changeStoreCurrency(next);
            co_return true;
        }(service, code);
    };
    const bool changed = co_await showAppDialog(this, std::move(dialog));
    if (!self)
        co_return;
    if (changed) {
        // The typed rates were amounts in the old store currency. They are cleared before the
        // rebuild, so that manual fields are filled afresh from the settings.
        m_rateInputs.clear();
        showSavedSnackBar(self);
    }
    // A cancelled change shows the stored currency again; a saved one shows it from the live
    // settings.
    rebuild();
}
