#pragma once

#include "shell/ui/FormField.h"

#include <QString>
#include <QVariant>

class QComboBox;

// A labelled drop-down of a form: a form field around the combo box, keyed with the field's key.
// Each entry carries its value as item data. Picking an entry clears the error.
class FormDropDown final : public FormField
{
    Q_OBJECT

public:
    FormDropDown(const QString& key, const QString& label, QWidget* parent = nullptr);

    [[nodiscard]] QComboBox* comboBox() const { return m_combo; }
    void addEntry(const QString& text, const QVariant& value);
    // Shows the entry of `value`; none matching shows no entry.
    void select(const QVariant& value);
    [[nodiscard]] QVariant value() const;

signals:
    // The user picked the entry of `value`.
    void picked(const QVariant& value);

private:
    QComboBox* m_combo;
};
