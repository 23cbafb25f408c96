/*
 * Stacks a caption over a value label that callers update as text, or replace with a widget of
 * their own.
 */
#include "payments/ui/customers/SummaryTile.h"

#include "shell/AppLocalizations.h"
#include "shell/ui/AppTheme.h"
#include "shell/ui/Widgets.h"

#include <QVBoxLayout>

SummaryTile::SummaryTile(const QString& caption, const QString& valueKey, QWidget* parent)
    : QWidget(parent)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    // Capitals follow the app's locale, because Turkish turns "i" into "İ" and not "I".
    QLabel* label =
        makeLabel(AppLocalizations::of(parent).locale().toUpper(caption), TextStyle::labelSmall, this);
    QFont spaced = label->font();
    spaced.setLetterSpacing(QFont::AbsoluteSpacing, 1.1);
    label->setFont(spaced);
    setMuted(label);
    column->addWidget(label);
    m_value = makeLabel(QString(), TextStyle::headlineSmall, this, 800);
    m_value->setObjectName(valueKey);
    column->addWidget(m_value);
}

void SummaryTile::setValue(const QString& value, std::optional<QColor> colour)
{
    m_value->setText(value);
    // Leaving out the colour restores the normal one, so an earlier warning colour does not
    // linger.
    setTextColor(m_value, colour.value_or(AppTheme::of(this).onSurface()));
}

void SummaryTile::setValueView(QWidget* view)
{
    // The label is hidden, not deleted, so m_value stays valid for later setValue calls.
    m_value->hide();
    view->setParent(this);
    layout()->addWidget(view);
}
