/*
 * Wraps a combo box in a form field and reports the user's choice as the entry's value instead of
 * its index.
 */
#include "shell/ui/FormDropDown.h"

#include "shell/ui/Widgets.h"

#include <QComboBox>

FormDropDown::FormDropDown(const QString& key, const QString& label, QWidget* parent)
    : FormField(key, label, parent)
    , m_combo(new QComboBox(this))
{
    setObjectName(key + QStringLiteral("-field"));
    m_combo->setObjectName(key);
    m_combo->setFont(textFont(TextStyle::bodyLarge));
    setControl(m_combo);
    // activated fires only on a user's choice, so select() neither clears the error nor emits
    // picked.
    connect(m_combo, &QComboBox::activated, this, [this](int index) {
        setError(std::nullopt);
        emit picked(m_combo->itemData(index));
    });
}

void FormDropDown::addEntry(const QString& text, const QVariant& value) { m_combo->addItem(text, value); }

void FormDropDown::select(const QVariant& value) { m_combo->setCurrentIndex(m_combo->findData(value)); }

QVariant FormDropDown::value() const { return m_combo->currentData(); }
