/*
 * Stacks an icon circle, a title and, where given, a message and an action in one centred column.
 * Stretches at the top and the bottom share the spare height, which keeps the group in the middle.
 * The accessors keep no copy of the texts: they find the labels by object name, so those names
 * must match the ones set in the constructor.
 */
#include "shell/ui/EmptyState.h"

#include "shell/ui/IconCircle.h"
#include "shell/ui/StaggeredEntrance.h"
#include "shell/ui/Widgets.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

EmptyState::EmptyState(AppIcon icon,
                       const QString& title,
                       const std::optional<QString>& message,
                       QWidget* action,
                       QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("emptyState"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(32, 32, 32, 32);
    layout->setSpacing(0);
    layout->addStretch();
    auto* circle = new IconCircle(icon, 36, 20, this);
    new StaggeredEntrance(circle, 0);
    layout->addWidget(circle, 0, Qt::AlignHCenter);
    layout->addSpacing(16);
    auto* heading = makeLabel(title, TextStyle::titleMedium, this);
    heading->setObjectName(QStringLiteral("emptyStateTitle"));
    heading->setAlignment(Qt::AlignCenter);
    heading->setWordWrap(true);
    layout->addWidget(heading);
    if (message) {
        layout->addSpacing(8);
        auto* text = makeLabel(*message, TextStyle::bodyMedium, this);
        text->setObjectName(QStringLiteral("emptyStateMessage"));
        text->setAlignment(Qt::AlignCenter);
        text->setWordWrap(true);
        text->setMaximumWidth(420);
        text->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        setMuted(text);
        // Centred, as wide as it may be (420): a wrapped label learns its height from its width.
        auto* row = new QHBoxLayout;
        row->addStretch(1);
        // The text takes 100 of 102 parts until it reaches its maximum. In a row 408 wide it gets
        // 400 and each side 4; in a row 1020 wide it stops at 420 and each side gets 300.
        row->addWidget(text, 100);
        row->addStretch(1);
        layout->addLayout(row);
    }
    if (action) {
        layout->addSpacing(24);
        // The action becomes a child of this widget and is destroyed with it.
        action->setParent(this);
        layout->addWidget(action, 0, Qt::AlignHCenter);
    }
    layout->addStretch();
}

QString EmptyState::title() const
{
    const auto* label = findChild<QLabel*>(QStringLiteral("emptyStateTitle"));
    return label ? label->text() : QString();
}

QString EmptyState::message() const
{
    // The message label exists only when a message was given, so a null result is normal here and
    // reads as an empty string.
    const auto* label = findChild<QLabel*>(QStringLiteral("emptyStateMessage"));
    return label ? label->text() : QString();
}
