/*
 * Builds a labelled money entry and decides when its error line is seen. The constructor stacks
 * the label, the input, an optional hint and a hidden error label; `validate` later fills or hides
 * that error label, taking a refusal set by the owner ahead of the check on the text. Typing alone
 * does not run `validate` here, so an old error stays until the owner calls it again.
 */
#include "payments/ui/MoneyInputField.h"

#include "core/money/Currency.h"
#include "payments/MoneyText.h"
#include "shell/AppLocalizations.h"
#include "shell/ui/AppTheme.h"
#include "shell/ui/MoneyField.h"
#include "shell/ui/Widgets.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QTimer>
#include <QVBoxLayout>

MoneyInputField::MoneyInputField(const QString& label,
                                 const QString& key,
                                 bool required,
                                 const std::optional<QString>& hint,
                                 QWidget* parent)
    : QWidget(parent)
    , m_input(new QLineEdit(this))
    , m_error(nullptr)
    , m_required(required)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    layout->addWidget(makeLabel(label, TextStyle::labelLarge, this));
    m_input->setObjectName(key);
    m_input->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // The pattern limits the characters, not their order: "1,,2" still passes, so the check of the
    // text as an amount is left to `validate`.
    m_input->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9.,]*")), m_input));
    m_input->setMaxLength(MoneyField::maxTextLength);
    m_input->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    m_input->setFont(textFont(TextStyle::bodyLarge));
    // The symbol sits inside the field, before the text.
    auto* prefix =
        makeLabel(currencyFor(baseCurrencyCode()).symbol() + QLatin1Char(' '), TextStyle::bodyLarge, m_input);
    setMuted(prefix);
    auto* prefixHolder = new QHBoxLayout(m_input);
    prefixHolder->setContentsMargins(14, 0, 0, 0);
    prefixHolder->addWidget(prefix, 0, Qt::AlignLeft | Qt::AlignVCenter);
    prefixHolder->addStretch();
    // Keeps typed text from running under the symbol, which is a child label laid over the input.
    m_input->setTextMargins(prefix->sizeHint().width(), 0, 0, 0);
    layout->addWidget(m_input);
    if (hint) {
        auto* note = makeLabel(*hint, TextStyle::bodySmall, this);
        note->setWordWrap(true);
        setMuted(note);
        layout->addWidget(note);
    }
    m_error = makeLabel(QString(), TextStyle::bodySmall, this);
    m_error->setObjectName(key + QStringLiteral("-error"));
    m_error->setWordWrap(true);
    setTextColor(m_error, AppTheme::of(parent).error());
    m_error->hide();
    layout->addWidget(m_error);
    connect(m_input, &QLineEdit::textChanged, this, &MoneyInputField::textChanged);
}

QLineEdit* MoneyInputField::input() const { return m_input; }

QString MoneyInputField::text() const { return m_input->text(); }

bool MoneyInputField::validate()
{
    // With a refusal present the text is not checked at all, so the refusal has to be set back to
    // nullopt before the field can pass again.
    std::optional<QString> message = m_refusal;
    if (!message) {
        if (const std::optional<UserError> error = moneyFieldError(text(), m_required))
            message = error->text(AppLocalizations::of(this).language());
    }
    m_error->setText(message.value_or(QString()));
    m_error->setVisible(message.has_value());
    return !message;
}

void MoneyInputField::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The zero timer moves the focus to a later turn of the event loop, after the show event; with
    // `m_input` as context the call is dropped if the input is destroyed first.
    QTimer::singleShot(0, m_input, [input = m_input] { input->setFocus(); });
}
