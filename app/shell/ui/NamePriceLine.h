#pragma once

#include "core/money/Money.h"

#include <QString>
#include <QWidget>

#include <functional>

class FormTextField;
class MoneyField;
class QPushButton;
class QToolButton;

// One line of an editor's list of named prices (a product's portions, a group's options): the
// name over three fifths of the width, the price over two fifths, and a delete button.
// Keys: "<prefix>-name-<key>" (its input), "<prefix>-price-<key>" (the money field),
// "<prefix>-delete-<key>".
class NamePriceLine final : public QWidget
{
    Q_OBJECT

public:
    struct Labels
    {
        QString name;
        QString price;
    };

    NamePriceLine(const QString& prefix,
                  int key,
                  const Labels& labels,
                  const QString& name,
                  Money price,
                  QWidget* parent = nullptr);

    [[nodiscard]] FormTextField* nameField() const { return m_name; }
    [[nodiscard]] MoneyField* priceField() const { return m_price; }
    [[nodiscard]] QToolButton* deleteButton() const { return m_delete; }

signals:
    void nameEdited(const QString& name);
    void priceChanged(Money price);
    void deleteClicked();

private:
    FormTextField* m_name;
    MoneyField* m_price;
    QToolButton* m_delete;
};

// A section heading with a text button and a plus icon at its end ("Add portion").
// Keys: the button's.
[[nodiscard]] QWidget* sectionWithAddButton(const QString& title,
                                            const QString& buttonLabel,
                                            const QString& buttonKey,
                                            std::function<void()> onAdd,
                                            QWidget* parent);
