#pragma once

#include <QString>
#include <QVariant>
#include <QWidget>

#include <optional>

class QComboBox;
class QLabel;

// A labelled drop-down of a form (the combo box keyed with the field's key) with an error line
// (key "<key>-error") under it. Each entry carries its value as item data.
class FormDropDown final : public QWidget
{
    Q_OBJECT

public:
    FormDropDown(const QString& key, const QString& label, QWidget* parent = nullptr);

    [[nodiscard]] QComboBox* comboBox() const { return m_combo; }
    void addEntry(const QString& text, const QVariant& value);
    // Shows the entry of `value`; none matching shows no entry.
    void select(const QVariant& value);
    [[nodiscard]] QVariant value() const;
    void setError(const std::optional<QString>& error);

signals:
    // The user picked the entry of `value`.
    void picked(const QVariant& value);

private:
    QComboBox* m_combo;
    QLabel* m_error;
};
