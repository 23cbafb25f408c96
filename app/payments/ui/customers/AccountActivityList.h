#pragma once

// A customer's account activity, newest first: one painted row per movement with its running
// balance. A regular's ledger runs to thousands of movements, so the rows are items of a list
// view: only the rows on screen are laid out and drawn, and a row's texts are made the first time
// it shows. Charges read "Ticket <no>" (or their description) with what is still open of them or
// "Settled"; collections "Payment · <method> · <note>"; each row carries "+ amount" or "− amount"
// in its colour and "Balance <running balance>" below it. A tap on a row with a ticket reports the
// ticket. Key: "accountActivity"; its model answers the transaction id of a row (TransactionIdRole).
#include "payments/CustomerAccountPage.h"

#include <QAbstractListModel>
#include <QHash>
#include <QListView>
#include <QLocale>

#include <memory>
#include <optional>
#include <vector>

// What one row shows.
struct AccountActivityLine
{
    QString transactionId;
    std::optional<QString> ticketId;
    bool debit = false;
    QString title;
    QString subtitle;
    QString amount;  // "+ ₺12.50" / "− ₺12.50"
    QString balance; // "Balance ₺40.00"
};

class AccountActivityModel final : public QAbstractListModel
{
    Q_OBJECT

public:
    enum Role
    {
        TransactionIdRole = Qt::UserRole + 1,
        TicketIdRole,
    };

    AccountActivityModel(QLocale locale, bool turkish, QObject* parent = nullptr);

    // A new ledger: the rows are reset and their texts made again as they show.
    void setPage(std::shared_ptr<const CustomerAccountPage> page);
    // Payment method names by id, for the collections' titles.
    void setMethodNames(QHash<QString, QString> names);

    [[nodiscard]] int rowCount(const QModelIndex& parent = {}) const override;
    [[nodiscard]] QVariant data(const QModelIndex& index, int role) const override;
    // The row at `row` (newest first), its texts made now if they were not yet.
    [[nodiscard]] const AccountActivityLine& line(int row) const;

private:
    [[nodiscard]] AccountActivityLine makeLine(int row) const;

    QLocale m_locale;
    bool m_turkish;
    std::shared_ptr<const CustomerAccountPage> m_page;
    QHash<QString, QString> m_methodNames;
    // One slot per row, filled the first time the row shows.
    mutable std::vector<std::unique_ptr<AccountActivityLine>> m_lines;
};

class AccountActivityList final : public QListView
{
    Q_OBJECT

public:
    explicit AccountActivityList(AccountActivityModel* model, QWidget* parent = nullptr);

    [[nodiscard]] AccountActivityModel* activity() const { return m_model; }
    // Ten rows at most: on a narrow window the page scrolls around a list of that height.
    [[nodiscard]] QSize sizeHint() const override;

signals:
    void ticketChosen(const QString& ticketId);

private:
    AccountActivityModel* m_model;
};
