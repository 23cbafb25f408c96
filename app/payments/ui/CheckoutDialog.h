#pragma once

// The checkout: takes one or more payments for one ticket. The cashier picks a method, types or
// taps the amount handed over (banknotes add up; cash may come in an accepted foreign currency at
// the branch's rate), and takes the payment; change is shown, a partly paid ticket stays open for
// the next payment, and a completed one offers its receipt. However the checkout is left (close,
// Escape, a tap outside), the opener learns what was really paid.
//
// Keys: "checkout", "checkout-close", "payment-remaining", "method-<kind>", "payment-currency",
// "note-<value>", "payment-amount", "payment-currency-info", "payment-exact", "payment-change",
// "payment-take", "payment-completed", "payment-print-receipt", "payment-done", the account's
// "payment-customer", "payment-customer-change", "payment-account-note", and "pinKey-..." of the
// keypad.
#include "backoffice/CurrencySettings.h"
#include "data/tables/PaymentMethodsTable.h"
#include "payments/CheckoutResult.h"
#include "payments/CheckoutSession.h"
#include "payments/ui/CheckoutServices.h"

#include <QCoroTask>
#include <QFrame>
#include <QHash>
#include <QPointer>

#include <memory>
#include <optional>

class ModalOverlay;
class PinKeypad;
class QGridLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QVBoxLayout;
class FormDropDown;
class LiveQuery;

class CheckoutDialog final : public QFrame
{
    Q_OBJECT

public:
    // From this width the checkout is a dialog beside the screen; narrower it fills the window.
    static constexpr int wideWidth = 960;
    static constexpr int maxWidth = 1080;
    static constexpr int maxHeight = 760;

    // Opens over the application that holds `context`.
    static CheckoutDialog* open(QWidget* context,
                                CheckoutServices services,
                                std::shared_ptr<CheckoutSession> session);
    ~CheckoutDialog() override;

    [[nodiscard]] CheckoutSession& session() const { return *m_session; }
    [[nodiscard]] QSize sizeHint() const override { return {maxWidth, maxHeight}; }
    // Closes the checkout; the opener reads the session's result.
    void finish();

signals:
    void finished();

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The pages of the dialog's stack, in order.
    enum Page
    {
        loadingPage,
        formPage,
        completionPage,
    };

    CheckoutDialog(CheckoutServices services, std::shared_ptr<CheckoutSession> session, bool wide);

    void buildHeader(QVBoxLayout* column);
    QWidget* buildForm();
    // Lays the dialog out for the host's width: a dialog from 960, the whole window below.
    void applyWidth(bool wide);
    QWidget* buildMethodsPanel();
    QWidget* buildAmountPanel();
    QWidget* buildAccountCard();
    QWidget* buildCompletion();
    void follow();
    void loadTicketCustomer();

    void rebuildTiles();
    void rebuildBanknotes();
    void rebuildPaymentsTaken();
    void rebuildCurrencies();
    void refresh();
    void refreshAccountCard();

    void chooseMethod(const PaymentMethod& method);
    void edit(const std::function<void(TenderEntry&)>& change);
    [[nodiscard]] std::optional<PaymentMethod> method() const;
    [[nodiscard]] bool isCash() const;
    [[nodiscard]] Money due() const;
    [[nodiscard]] PaymentPlan plan() const;
    [[nodiscard]] QString methodName(const PaymentMethod& method) const;

    QCoro::Task<void> takePayment();
    QCoro::Task<void> printReceipt();
    QCoro::Task<bool> authorizeAccountPayment(Money amount);
    QCoro::Task<bool> pickAccountCustomer();
    QCoro::Task<void> selectAccountCustomer(Customer customer);
    [[nodiscard]] CheckoutSession::AccountApproval accountApproval();

    CheckoutServices m_services;
    std::shared_ptr<CheckoutSession> m_session;
    bool m_wide;
    bool m_finished = false;
    bool m_taking = false;
    QPointer<ModalOverlay> m_overlay;

    std::optional<TicketSnapshot> m_snapshot;
    QPointer<LiveQuery> m_ticketWatch;
    QList<PaymentMethod> m_methods;
    std::optional<CurrencySettings> m_settings;
    QHash<QString, QString> m_methodNames;

    QStackedWidget* m_pages = nullptr;
    QLabel* m_subtitle = nullptr;
    QWidget* m_figures = nullptr;
    QLabel* m_totalValue = nullptr;
    QWidget* m_paidPair = nullptr;
    QLabel* m_paidValue = nullptr;
    QLabel* m_remainingCaption = nullptr;
    QLabel* m_remainingValue = nullptr;
    QWidget* m_tiles = nullptr;
    QWidget* m_accountCard = nullptr;
    QLabel* m_customerIcon = nullptr;
    QLabel* m_customerName = nullptr;
    QLabel* m_customerBalance = nullptr;
    QPushButton* m_customerChange = nullptr;
    QLineEdit* m_note = nullptr;
    FormDropDown* m_currency = nullptr;
    QWidget* m_cashBox = nullptr;
    QWidget* m_banknotes = nullptr;
    QWidget* m_paymentsBox = nullptr;
    QVBoxLayout* m_paymentsList = nullptr;
    QLabel* m_amount = nullptr;
    QLabel* m_conversion = nullptr;
    QLabel* m_change = nullptr;
    QLabel* m_narrowRemaining = nullptr;
    QPushButton* m_take = nullptr;
    QLabel* m_completedChange = nullptr;
};

// Opens the checkout for the request and completes when it is closed.
[[nodiscard]] QCoro::Task<CheckoutResult> showCheckoutDialog(QWidget* context,
                                                             CheckoutServices services,
                                                             CheckoutRequest request);
