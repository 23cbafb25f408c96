/*
 * Builds a captioned combo box with an error line below it and reports user picks by their stored
 * value. An entry goes in through addEntry() with its value as item data; select() finds it again
 * by that value, and a pick sends the value out through picked().
 */
#include "backoffice/ui/FormDropDown.h"

#include "shell/ui/AppTheme.h"
#include "shell/ui/Widgets.h"

#include <QComboBox>
#include <QLabel>
#include <QVBoxLayout>

FormDropDown::FormDropDown(const QString& key, const QString& label, QWidget* parent)
    : QWidget(parent)
    , m_combo(new QComboBox(this))
{
    setObjectName(key + QStringLiteral("-field"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    layout->addWidget(makeLabel(label, TextStyle::labelLarge, this));
    m_combo->setObjectName(key);
    m_combo->setFont(textFont(TextStyle::bodyLarge));
    layout->addWidget(m_combo);
    m_error = makeLabel(QString(), TextStyle::bodySmall, this);
    m_error->setObjectName(key + QStringLiteral("-error"));
    m_error->setWordWrap(true);
    setTextColor(m_error, AppTheme::of(parent).error());
    m_error->hide();
    layout->addWidget(m_error);
    // activated fires for a user's choice, not for setCurrentIndex(), so select() neither clears
    // the error nor emits picked().
    connect(m_combo, &QComboBox::activated, this, [this](int index) {
        setError(std::nullopt);
        emit picked(m_combo->itemData(index));
    });
}

void FormDropDown::addEntry(const QString& text, const QVariant& value) { m_combo->addItem(text, value); }

// findData() gives -1 for an unknown value, which empties the box; value() then returns an invalid
// QVariant.
void FormDropDown::select(const QVariant& value) { m_combo->setCurrentIndex(m_combo->findData(value)); }

QVariant FormDropDown::value() const { return m_combo->currentData(); }

void FormDropDown::setError(const std::optional<QString>& error)
{
    m_error->setText(error.value_or(QString()));
    m_error->setVisible(error.has_value());
}
