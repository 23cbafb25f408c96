#pragma once

#include "shell/ui/AppIcon.h"

#include <QWidget>

#include <optional>

// The centred placeholder for empty, failed or forbidden content: the icon in a circle of the
// primary container colour (entering with a StaggeredEntrance), the title, an optional muted
// message (at most 420 wide) and an optional action view.
// Keys: "emptyStateTitle", "emptyStateMessage".
class EmptyState final : public QWidget
{
    Q_OBJECT

public:
    EmptyState(AppIcon icon,
               const QString& title,
               const std::optional<QString>& message = std::nullopt,
               QWidget* action = nullptr,
               QWidget* parent = nullptr);

    [[nodiscard]] QString title() const;
    [[nodiscard]] QString message() const;
};
