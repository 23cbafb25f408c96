/*
 * Shows one notice at a time as a direct child of the overlay's host, and finds it again by
 * searching that host's children instead of keeping a global pointer. `show()` retires older
 * notices, then makes, places and raises the new one. The timer and the action button both end a
 * notice by hiding it and deferring its deletion. An event filter on the host keeps it in place
 * when the host is resized.
 */
#include "shell/ui/SnackBar.h"

#include "shell/AppLocalizations.h"
#include "shell/ui/AppTheme.h"
#include "shell/ui/ModalOverlay.h"
#include "shell/ui/Widgets.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

namespace {

// Dynamic property that is true from construction until another notice replaces this one.
constexpr const char* snackProperty = "brevanoSnackBar";

} // namespace

SnackBar* SnackBar::current(const QWidget* context)
{
    QWidget* host = ModalOverlay::hostFor(context);
    if (!host)
        return nullptr;
    for (SnackBar* bar : host->findChildren<SnackBar*>(Qt::FindDirectChildrenOnly)) {
        // A notice lives on for a while after it ends, until its deferred deletion. One that timed
        // out still has the property set, so visibility is tested too.
        if (bar->property(snackProperty).toBool() && bar->isVisible())
            return bar;
    }
    return nullptr;
}

SnackBar* SnackBar::show(QWidget* context,
                         const QString& message,
                         std::optional<SnackBarAction> action,
                         const QString& key)
{
    QWidget* host = ModalOverlay::hostFor(context);
    for (SnackBar* old : host->findChildren<SnackBar*>(Qt::FindDirectChildrenOnly)) {
        old->setProperty(snackProperty, false);
        old->hide();
        old->deleteLater();
    }
    auto* bar = new SnackBar(host, message, std::move(action));
    bar->setObjectName(key.isEmpty() ? QStringLiteral("snackBar") : key);
    bar->place();
    // Named in full because this class's static `show` hides the inherited one.
    bar->QWidget::show();
    bar->raise();
    return bar;
}

SnackBar::SnackBar(QWidget* host, const QString& message, std::optional<SnackBarAction> action)
    : QFrame(host)
    , m_timer(new QTimer(this))
{
    setProperty(snackProperty, true);
    const AppTheme theme = AppTheme::of(host);
    // The inverse of the page: dark on the light theme, light on the dark one.
    setStyleSheet(
        QStringLiteral("SnackBar { background: %1; border-radius: 8px; }").arg(theme.onSurface().name()));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(16, 6, 8, 6);
    layout->setSpacing(8);
    auto* text = makeLabel(message, TextStyle::bodyMedium, this);
    text->setObjectName(QStringLiteral("snackBarMessage"));
    text->setWordWrap(true);
    text->setMinimumHeight(36);
    setTextColor(text, theme.surface());
    layout->addWidget(text, 1);
    if (action) {
        auto* button = new QPushButton(action->label, this);
        button->setObjectName(QStringLiteral("snackBarAction"));
        button->setProperty("variant", QStringLiteral("text"));
        // The notice is the inverse of the page, so the dark theme takes the darker blue.
        button->setStyleSheet(
            QStringLiteral("color: %1;")
                .arg(theme.isDark() ? QStringLiteral("#197FE6") : QStringLiteral("#64A8F2")));
        const std::function<void()> run = action->run;
        connect(button, &QPushButton::clicked, this, [this, run] {
            // The notice ends before `run` is called, so the action can show another one at once.
            // Deferred deletion keeps the button and this handler alive until the call returns.
            hide();
            deleteLater();
            if (run)
                run();
        });
        layout->addWidget(button);
    }
    host->installEventFilter(this);
    m_timer->setSingleShot(true);
    connect(m_timer, &QTimer::timeout, this, [this] {
        hide();
        deleteLater();
    });
    m_timer->start(durationMs);
}

QString SnackBar::message() const
{
    const auto* text = findChild<QLabel*>(QStringLiteral("snackBarMessage"));
    return text ? text->text() : QString();
}

void SnackBar::place()
{
    QWidget* host = parentWidget();
    // At most 560 px wide, with at least 16 px left free on each side: a 1000 px host gives 560 at
    // x = 220, a 400 px host gives 368 at x = 16. The height depends on the width because the
    // message wraps; the size hint serves when no such height is reported.
    const int width = std::min(560, host->width() - 32);
    const int height = heightForWidth(width) > 0 ? heightForWidth(width) : sizeHint().height();
    setGeometry((host->width() - width) / 2, host->height() - height - 16, width, height);
}

bool SnackBar::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        place();
    return QFrame::eventFilter(watched, event);
}

void showSavedSnackBar(QWidget* context, const std::optional<QString>& message)
{
    // Only an absent message falls back to the default; an empty string is shown as it is.
    SnackBar::show(context, message.value_or(AppLocalizations::of(context).pick(QStringLiteral("Kaydedildi"),
                                                                                QStringLiteral("Saved"))));
}
