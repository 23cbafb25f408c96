#pragma once

#include "shell/ui/AppIcon.h"

#include <QList>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

// One option of a setup step: its card's key, icon, label and optional second line.
struct SetupChoice
{
    QString key;
    AppIcon icon;
    QString label;
    std::optional<QString> description;
};

// A setup step's body: the description, then one selectable card per option. The selected card
// has a check mark and a thicker border in the primary colour. Tapping a card calls `onSelected`
// with its index; the caller decides what is selected.
class SetupChoiceStep final : public QWidget
{
    Q_OBJECT

public:
    SetupChoiceStep(const QString& description,
                    const QList<SetupChoice>& options,
                    std::optional<int> selected,
                    std::function<void(int)> onSelected,
                    QWidget* parent = nullptr);
};

// The steps in a row joined by lines: done steps show a check mark, the current and later ones
// their number; steps up to the current one and the lines to them in the primary colour.
// Keys: "setup-step-<index>" (its title label).
class SetupStepIndicator final : public QWidget
{
    Q_OBJECT

public:
    SetupStepIndicator(const QStringList& titles, int current, QWidget* parent = nullptr);
};
