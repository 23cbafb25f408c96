/*
 * Builds an editor row of name field, money field and delete button, and a section header that
 * carries an add button. The row passes its fields' changes on as its own signals and does not
 * remove itself on a delete click; that is left to the owner.
 */
#include "shell/ui/NamePriceLine.h"

#include "shell/AppLocalizations.h"
#include "shell/ui/AppIcon.h"
#include "shell/ui/AppTheme.h"
#include "shell/ui/FormTextField.h"
#include "shell/ui/MoneyField.h"
#include "shell/ui/SectionHeader.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QToolButton>

NamePriceLine::NamePriceLine(const QString& prefix,
                             int key,
                             const Labels& labels,
                             const QString& name,
                             Money price,
                             QWidget* parent)
    : QWidget(parent)
{
    // Prefix "portion" with key 3 gives "portion-name-3", so keys must differ between rows that
    // share a prefix.
    const QString suffix = QLatin1Char('-') + QString::number(key);
    auto* line = new QHBoxLayout(this);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(12);
    m_name = new FormTextField(prefix + QStringLiteral("-name") + suffix, labels.name, name, this);
    connect(m_name, &FormTextField::textEdited, this, &NamePriceLine::nameEdited);
    // The stretches 3 and 2 share the width left by the delete button and the spacing: 500 px
    // become 300 and 200. Top alignment keeps both fields level when the price shows an error
    // below it.
    line->addWidget(m_name, 3, Qt::AlignTop);
    m_price = new MoneyField(
        labels.price, price, [this](Money amount) { emit priceChanged(amount); }, this);
    // Replaces the name "moneyField" set by the field's own constructor.
    m_price->setObjectName(prefix + QStringLiteral("-price") + suffix);
    line->addWidget(m_price, 2, Qt::AlignTop);
    m_delete = new QToolButton(this);
    m_delete->setObjectName(prefix + QStringLiteral("-delete") + suffix);
    m_delete->setIcon(appIcon(AppIcon::deleteBin, AppTheme::of(parent).error()));
    m_delete->setAutoRaise(true);
    m_delete->setCursor(Qt::PointingHandCursor);
    m_delete->setToolTip(AppLocalizations::of(parent).pick(QStringLiteral("Sil"), QStringLiteral("Delete")));
    connect(m_delete, &QToolButton::clicked, this, &NamePriceLine::deleteClicked);
    line->addWidget(m_delete, 0, Qt::AlignBottom);
}

QWidget* sectionWithAddButton(const QString& title,
                              const QString& buttonLabel,
                              const QString& buttonKey,
                              std::function<void()> onAdd,
                              QWidget* parent)
{
    auto* button = new QPushButton(buttonLabel);
    button->setObjectName(buttonKey);
    button->setProperty("variant", QStringLiteral("text"));
    button->setIcon(appIcon(AppIcon::add, AppTheme::of(parent).primary(), 18));
    button->setLayoutDirection(Qt::RightToLeft); // the plus at its end
    button->setCursor(Qt::PointingHandCursor);
    // onAdd must hold a function, as it is called without a check. The button is the context
    // object, so the connection ends with it.
    QObject::connect(button, &QPushButton::clicked, button, [onAdd = std::move(onAdd)] { onAdd(); });
    return new SectionHeader(title, parent, button);
}
