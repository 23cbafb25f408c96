/*
 * Stacks a form field's parts in one column: caption, control, hint, error. The constructor builds
 * everything but the control, which a subclass inserts afterwards through setControl(). The error
 * label itself holds the error state: setError() shows or hides it, and hasError() and error()
 * read it back.
 */
#include "shell/ui/FormField.h"

#include "shell/ui/AppTheme.h"
#include "shell/ui/Widgets.h"

#include <QLabel>
#include <QVBoxLayout>

FormField::FormField(const QString& key, const QString& label, QWidget* parent, int spacing)
    : QWidget(parent)
    , m_layout(new QVBoxLayout(this))
{
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(spacing);
    if (!label.isEmpty()) {
        auto* caption = makeLabel(label, TextStyle::labelLarge, this);
        caption->setObjectName(key + QStringLiteral("-label"));
        m_layout->addWidget(caption);
    }
    // The control's slot: 1 after a caption, 0 without one. Inserting there later pushes the hint
    // and error lines down.
    m_controlAt = m_layout->count();
    m_hint = makeLabel(QString(), TextStyle::bodySmall, this);
    m_hint->setObjectName(key + QStringLiteral("-hint"));
    m_hint->setWordWrap(true);
    setMuted(m_hint);
    m_hint->hide();
    m_layout->addWidget(m_hint);
    m_error = makeLabel(QString(), TextStyle::bodySmall, this);
    m_error->setObjectName(key + QStringLiteral("-error"));
    m_error->setWordWrap(true);
    setTextColor(m_error, AppTheme::of(parent).error());
    m_error->hide();
    m_layout->addWidget(m_error);
}

void FormField::setControl(QWidget* control) { m_layout->insertWidget(m_controlAt, control); }

void FormField::setControl(QLayout* control) { m_layout->insertLayout(m_controlAt, control); }

void FormField::setHint(const QString& hint)
{
    m_hint->setText(hint);
    m_hint->setVisible(!hint.isEmpty());
}

void FormField::setError(const std::optional<QString>& error)
{
    m_error->setText(error.value_or(QString()));
    m_error->setVisible(error.has_value());
}

// isHidden() reads the label's own flag; isVisible() would also be false while the form around it
// is not shown.
bool FormField::hasError() const { return !m_error->isHidden(); }

QString FormField::error() const { return hasError() ? m_error->text() : QString(); }
