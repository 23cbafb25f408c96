/*
 * Wraps a line edit whose text is filtered, parsed and reported as an amount. Each user edit
 * passes the validator first, then textEdited() parses the result and either calls the owner's
 * callback or shows the error. The text is rewritten in the locale's form only when the focus
 * leaves, so typing is not disturbed.
 */
#include "shell/ui/MoneyField.h"

#include "core/money/Currency.h"
#include "core/money/MoneyFormatter.h"
#include "core/money/MoneyInput.h"
#include "shell/AppLocalizations.h"
#include "shell/ui/AppTheme.h"
#include "shell/ui/Widgets.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>
#include <QValidator>

namespace {

// Drops every typed character other than digits, "." and ",": a minus sign cannot be entered.
class AmountCharacters final : public QValidator
{
public:
    using QValidator::QValidator;

    // Cleans the input in place instead of rejecting it, so pasted text keeps its usable
    // characters. The cursor moves back by the number of characters dropped before it: "1-2" with
    // the cursor at 2 becomes "12" with the cursor at 1. The answer is Acceptable for empty text
    // as well.
    State validate(QString& input, int& position) const override
    {
        QString kept;
        int keptBeforeCursor = 0;
        for (int i = 0; i < input.size(); ++i) {
            const QChar c = input[i];
            if ((c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('.') ||
                c == QLatin1Char(',')) {
                kept.append(c);
                if (i < position)
                    ++keptBeforeCursor;
            }
        }
        input = kept;
        position = keptBeforeCursor;
        return Acceptable;
    }
};

} // namespace

MoneyField::MoneyField(const QString& label,
                       Money initialAmount,
                       std::function<void(Money)> onChanged,
                       QWidget* parent)
    : QWidget(parent)
    , m_onChanged(std::move(onChanged))
    , m_input(new QLineEdit(this))
    , m_error(nullptr)
{
    setObjectName(QStringLiteral("moneyField"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    auto* caption = makeLabel(label, TextStyle::labelLarge, this);
    layout->addWidget(caption);

    auto* row = new QHBoxLayout;
    row->setSpacing(0);
    auto* prefix =
        makeLabel(currencyFor(baseCurrencyCode()).symbol() + QLatin1Char(' '), TextStyle::bodyLarge, this);
    prefix->setObjectName(QStringLiteral("moneyFieldPrefix"));
    setMuted(prefix);
    m_input->setObjectName(QStringLiteral("moneyFieldInput"));
    m_input->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_input->setValidator(new AmountCharacters(m_input));
    m_input->setMaxLength(maxTextLength);
    m_input->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    m_input->setFont(textFont(TextStyle::bodyLarge));
    m_input->setText(formatted(initialAmount));
    m_input->installEventFilter(this);
    // The symbol sits inside the field, before the text.
    auto* prefixHolder = new QHBoxLayout(m_input);
    prefixHolder->setContentsMargins(14, 0, 0, 0);
    prefixHolder->addWidget(prefix, 0, Qt::AlignLeft | Qt::AlignVCenter);
    prefixHolder->addStretch();
    // The prefix lies on top of the line edit, so the text area must begin after its width or the
    // two would overlap.
    m_input->setTextMargins(prefix->sizeHint().width(), 0, 0, 0);
    row->addWidget(m_input);
    layout->addLayout(row);

    m_error = makeLabel(QString(), TextStyle::bodySmall, this);
    m_error->setObjectName(QStringLiteral("moneyFieldError"));
    setTextColor(m_error, AppTheme::of(parent).error());
    m_error->hide();
    layout->addWidget(m_error);

    // textEdited fires for user edits only, so the setText() calls here and in reformat() do not
    // reach the callback.
    connect(m_input, &QLineEdit::textEdited, this, &MoneyField::textEdited);
}

QString MoneyField::formatted(Money amount) const
{
    if (amount.isZero())
        return {};
    return MoneyFormatter::forLocale(AppLocalizations::of(this).locale()).formatAmount(amount);
}

void MoneyField::textEdited(const QString& text)
{
    const std::optional<Money> amount = parseMoneyInput(text);
    m_valid = amount.has_value();
    m_error->setVisible(!m_valid);
    // On failure the callback is not called, so the owner hears nothing until the text parses
    // again; that next edit also hides the error.
    if (!m_valid) {
        m_error->setText(AppLocalizations::of(this).pick(QStringLiteral("Tutar çok büyük"),
                                                         QStringLiteral("The amount is too large")));
        return;
    }
    if (m_onChanged)
        m_onChanged(*amount);
}

void MoneyField::reformat()
{
    const std::optional<Money> amount = parseMoneyInput(m_input->text());
    // Text that does not parse is left as typed, beside its error, so the user can correct it. An
    // amount of zero clears the field.
    if (amount)
        m_input->setText(formatted(*amount));
}

bool MoneyField::eventFilter(QObject* watched, QEvent* event)
{
    // The event is only observed, not consumed: the line edit still gets it afterwards for its own
    // focus handling.
    if (watched == m_input && event->type() == QEvent::FocusOut)
        reformat();
    return QWidget::eventFilter(watched, event);
}
