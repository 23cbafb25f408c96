#pragma once

// A text field that suggests saved delivery contacts and customers while typing (phone mode from
// 3 digits, name mode from 2 characters, at most 8): the suggestions open under the field, each
// row keyed "delivery-suggestion-" + phone; a tap, or Enter for the first, chooses one. Choosing
// sets the field's own text (the name in the name field when there is one, else the phone) and
// runs the selection action.
#include "pos/CallerMatch.h"

#include <QCoroTask>
#include <QList>
#include <QWidget>

#include <functional>

class QLineEdit;
class QVBoxLayout;

class ContactAutocompleteField final : public QWidget
{
    Q_OBJECT

public:
    using Search = std::function<QCoro::Task<QList<CallerMatch>>(QString text)>;

    ContactAutocompleteField(const QString& key,
                             const QString& text,
                             Search search,
                             std::function<void(const CallerMatch&)> onSelected,
                             QWidget* parent = nullptr);

    [[nodiscard]] QLineEdit* input() const { return m_input; }
    [[nodiscard]] int suggestionCount() const { return static_cast<int>(m_suggestions.size()); }
    void setText(const QString& text);

signals:
    // A search finished and its suggestions are shown.
    void suggestionsShown();

private:
    QCoro::Task<void> searchFor(QString text);
    void showSuggestions(const QList<CallerMatch>& suggestions);
    void choose(const CallerMatch& match);

    QString m_key;
    Search m_search;
    std::function<void(const CallerMatch&)> m_onSelected;
    QLineEdit* m_input;
    QWidget* m_list;
    QVBoxLayout* m_rows;
    QList<CallerMatch> m_suggestions;
    int m_generation = 0;
    bool m_choosing = false;
};
