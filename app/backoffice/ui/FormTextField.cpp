/*
 * Builds a captioned line edit with a hint and an error line, both hidden until they are given
 * text to show. The error label's hidden flag is itself the error state: setError() writes it, and
 * hasError() and error() read it back.
 */
#include "backoffice/ui/FormTextField.h"

#include "shell/ui/AppTheme.h"
#include "shell/ui/Widgets.h"

#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

FormTextField::FormTextField(const QString& key, const QString& label, const QString& text, QWidget* parent)
    : QWidget(parent)
    , m_input(new QLineEdit(text, this))
{
    setObjectName(key + QStringLiteral("-field"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    auto* caption = makeLabel(label, TextStyle::labelLarge, this);
    caption->setObjectName(key + QStringLiteral("-label"));
    layout->addWidget(caption);
    m_input->setObjectName(key);
    m_input->setMaxLength(maxTypedLength);
    m_input->setFont(textFont(TextStyle::bodyLarge));
    layout->addWidget(m_input);
    m_hint = makeLabel(QString(), TextStyle::bodySmall, this);
    m_hint->setObjectName(key + QStringLiteral("-hint"));
    m_hint->setWordWrap(true);
    setMuted(m_hint);
    m_hint->hide();
    layout->addWidget(m_hint);
    m_error = makeLabel(QString(), TextStyle::bodySmall, this);
    m_error->setObjectName(key + QStringLiteral("-error"));
    m_error->setWordWrap(true);
    setTextColor(m_error, AppTheme::of(parent).error());
    m_error->hide();
    layout->addWidget(m_error);
    // textEdited fires for typing, not for setText(), so text set by code leaves the error
    // standing. The error is cleared before the signal goes on, so a listener can set a new one
    // that stays.
    connect(m_input, &QLineEdit::textEdited, this, [this](const QString& edited) {
        setError(std::nullopt);
        emit textEdited(edited);
    });
}

QString FormTextField::text() const { return m_input->text(); }

void FormTextField::setHint(const QString& hint)
{
    m_hint->setText(hint);
    m_hint->setVisible(!hint.isEmpty());
}

void FormTextField::setError(const std::optional<QString>& error)
{
    m_error->setText(error.value_or(QString()));
    m_error->setVisible(error.has_value());
}

// isHidden() reads the label's own flag. isVisible() would also be false while a parent is not yet
// shown, and an error set that early would be missed.
bool FormTextField::hasError() const { return !m_error->isHidden(); }

QString FormTextField::error() const { return hasError() ? m_error->text() : QString(); }
