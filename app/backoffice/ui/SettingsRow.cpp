/*
 * Shows an icon, texts and something at the right edge, in one of two modes fixed at construction.
 * Without a trailing widget the row is itself the control: it shows a chevron, takes focus and
 * emits `clicked` from mouse and keyboard. With one, that widget is the control and the row never
 * emits `clicked`.
 */
#include "backoffice/ui/SettingsRow.h"

#include "shell/ui/AppColors.h"
#include "shell/ui/AppTheme.h"
#include "shell/ui/Widgets.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QVBoxLayout>

SettingsRow::SettingsRow(AppIcon icon,
                         const QString& title,
                         const std::optional<QString>& subtitle,
                         QWidget* trailing,
                         QWidget* parent)
    : QFrame(parent)
    , m_chevron(trailing == nullptr)
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(16, 12, 16, 12);
    layout->setSpacing(16);
    const AppTheme theme = AppTheme::of(parent);
    auto* iconLabel = new QLabel(this);
    iconLabel->setPixmap(iconPixmap(icon, theme.primary(), 22, devicePixelRatioF()));
    layout->addWidget(iconLabel, 0, Qt::AlignVCenter);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto* titleLabel = makeLabel(title, TextStyle::titleSmall, this);
    titleLabel->setWordWrap(true);
    texts->addWidget(titleLabel);
    // Without a subtitle no label is created, so the title stands alone. A present but empty
    // string would still add a label.
    if (subtitle) {
        auto* subtitleLabel = makeLabel(*subtitle, TextStyle::bodySmall, this);
        subtitleLabel->setWordWrap(true);
        setMuted(subtitleLabel);
        texts->addWidget(subtitleLabel);
    }
    layout->addLayout(texts, 1);
    if (trailing) {
        // The row becomes the widget's parent and deletes it with itself.
        trailing->setParent(this);
        layout->addWidget(trailing, 0, Qt::AlignVCenter);
    } else {
        auto* chevron = new QLabel(this);
        chevron->setPixmap(
            iconPixmap(AppIcon::chevronRight, AppColors::of(parent).muted, 20, devicePixelRatioF()));
        layout->addWidget(chevron, 0, Qt::AlignVCenter);
        setCursor(Qt::PointingHandCursor);
        // A plain QFrame takes no focus; this lets the row be reached by Tab or a click, which
        // keyPressEvent depends on.
        setFocusPolicy(Qt::StrongFocus);
    }
}

// The release must fall inside the row, so dragging off cancels the press. The base class gets the
// event in either mode.
void SettingsRow::mouseReleaseEvent(QMouseEvent* event)
{
    if (m_chevron && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit clicked();
    QFrame::mouseReleaseEvent(event);
}

// Return, Enter and Space work like a click. They stop here, so a parent does not act on the same
// key as well; other keys, and all keys in a row with a trailing widget, go to the base class.
void SettingsRow::keyPressEvent(QKeyEvent* event)
{
    if (m_chevron &&
        (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space)) {
        emit clicked();
        return;
    }
    QFrame::keyPressEvent(event);
}
