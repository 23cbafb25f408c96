/*
 * Runs a text field with a suggestion list under it. Each edit by the user starts an asynchronous
 * search, whose answer replaces the rows; a choice fills the field, hides the list and passes the
 * match to the owner's callback. Searches and choices share one generation counter, so an answer
 * that arrives after a newer edit or a choice is dropped.
 */
#include "pos/ui/ContactAutocompleteField.h"

#include "shell/ui/Widgets.h"

#include <QFrame>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

ContactAutocompleteField::ContactAutocompleteField(const QString& key,
                                                   const QString& text,
                                                   Search search,
                                                   std::function<void(const CallerMatch&)> onSelected,
                                                   QWidget* parent)
    : QWidget(parent)
    , m_key(key)
    , m_search(std::move(search))
    , m_onSelected(std::move(onSelected))
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    m_input = new QLineEdit(text, this);
    m_input->setObjectName(key);
    column->addWidget(m_input);
    m_list = new QFrame(this);
    m_list->setObjectName(key + QStringLiteral("-suggestions"));
    m_list->setProperty("card", true);
    m_list->setMaximumHeight(280);
    m_rows = new QVBoxLayout(m_list);
    m_rows->setContentsMargins(4, 4, 4, 4);
    m_rows->setSpacing(0);
    m_list->hide();
    column->addWidget(m_list);
    // textEdited fires only for the user's own edits, so setText, here or in choose, starts no
    // search.
    connect(m_input, &QLineEdit::textEdited, this, [this](const QString& typed) { searchFor(typed); });
    connect(m_input, &QLineEdit::returnPressed, this, [this] {
        if (!m_suggestions.isEmpty() && m_list->isVisible())
            choose(m_suggestions.first());
    });
}

void ContactAutocompleteField::setText(const QString& text) { m_input->setText(text); }

QCoro::Task<void> ContactAutocompleteField::searchFor(QString text)
{
    const int generation = ++m_generation;
    QPointer<ContactAutocompleteField> self = this;
    const QList<CallerMatch> found = co_await m_search(text);
    // The field may be gone after the await, so self is tested before m_generation is read. With
    // searches 4 and 5 pending, m_generation is 5 and the answer to 4 is discarded whichever comes
    // first.
    if (!self || generation != m_generation)
        co_return;
    showSuggestions(found);
}

void ContactAutocompleteField::showSuggestions(const QList<CallerMatch>& suggestions)
{
    m_suggestions = suggestions.mid(0, 8);
    clearLayout(m_rows);
    for (const CallerMatch& match : m_suggestions) {
        const bool named = match.name && !match.name->isEmpty();
        QStringList subtitle;
        if (named)
            subtitle.append(match.phone);
        if (match.address && !match.address->isEmpty())
            subtitle.append(*match.address);
        // A named match shows the name, then "phone · address" on a second line; an unnamed one
        // shows the phone, with the address, if any, below.
        QString text = named ? *match.name : match.phone;
        if (!subtitle.isEmpty())
            text += QStringLiteral("\n") + subtitle.join(QStringLiteral(" · "));
        auto* row = new QPushButton(text, m_list);
        row->setObjectName(QStringLiteral("delivery-suggestion-") + match.phone);
        row->setProperty("variant", "text");
        row->setProperty("customer", match.customerId.has_value());
        row->setStyleSheet(QStringLiteral("text-align: left; padding: 6px 12px;"));
        connect(row, &QPushButton::clicked, this, [this, match] { choose(match); });
        m_rows->addWidget(row);
    }
    m_list->setVisible(!m_suggestions.isEmpty());
    // Emitted for an empty answer too, when the list has just been hidden.
    emit suggestionsShown();
}

void ContactAutocompleteField::choose(const CallerMatch& match)
{
    // Outdates a search still in flight, whose late answer would otherwise open the list again.
    ++m_generation;
    const bool named = match.name && !match.name->isEmpty();
    m_input->setText(m_key != QLatin1String("delivery-phone") && named ? *match.name : match.phone);
    m_suggestions.clear();
    clearLayout(m_rows);
    m_list->hide();
    m_onSelected(match);
}
