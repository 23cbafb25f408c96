#pragma once

#include "shell/ui/FormField.h"

#include <QList>
#include <QString>

#include <functional>
#include <utility>

class QPushButton;

// A row of joined buttons of which exactly one is chosen (the filled one), as a form field
// without a label: its error line shows under the row. Choosing another reports its value (and
// clears the error); choosing the chosen one reports nothing.
// Keys: the row "<key>", each segment "<key>-<value>".
class SegmentedChoice final : public FormField
{
    Q_OBJECT

public:
    struct Segment
    {
        QString value;
        QString label;
    };

    SegmentedChoice(const QString& key,
                    const QList<Segment>& segments,
                    const QString& selected,
                    std::function<void(const QString& value)> onChosen,
                    QWidget* parent = nullptr);

    [[nodiscard]] const QString& selected() const { return m_selected; }
    void setSelected(const QString& value);

private:
    QList<std::pair<QString, QPushButton*>> m_buttons;
    QString m_selected;
    std::function<void(const QString&)> m_onChosen;
};
