/*
 * Paints a filter icon whose look follows the number of active filters, and opens the filter panel
 * on a click. setActiveCount is the single place that changes the count after construction: it
 * switches the glow and asks for a repaint, and paintEvent picks the icon and the bubble from the
 * same number. openPanel passes the stored callbacks to an AppDialog; the button doesn't change
 * its own count when they run.
 */
#include "shell/ui/FilterButton.h"

#include "shell/AppLocalizations.h"
#include "shell/ui/AppColors.h"
#include "shell/ui/AppDialog.h"
#include "shell/ui/AppIcon.h"
#include "shell/ui/HexColor.h"
#include "shell/ui/TextStyle.h"

#include <QGraphicsDropShadowEffect>
#include <QPainter>

FilterButton::FilterButton(int activeCount,
                           std::function<QWidget*(QWidget*)> panelBody,
                           std::function<void()> apply,
                           std::function<void()> clear,
                           QWidget* parent)
    : IconButton(parent)
    , m_count(activeCount)
    , m_panelBody(std::move(panelBody))
    , m_apply(std::move(apply))
    , m_clear(std::move(clear))
{
    setObjectName(QStringLiteral("filterButton"));
    setToolTip(AppLocalizations::of(parent).pick(QStringLiteral("Filtreler"), QStringLiteral("Filters")));
    auto* glow = new QGraphicsDropShadowEffect(this);
    glow->setBlurRadius(10);
    glow->setOffset(0, 0);
    glow->setColor(withOpacity(AppColors::of(parent).badge, 0.8));
    // The widget takes ownership of the effect, and setActiveCount reaches it through
    // graphicsEffect().
    setGraphicsEffect(glow);
    // Must come after setGraphicsEffect, because setActiveCount uses the effect without a null
    // check.
    setActiveCount(activeCount);
    connect(this, &QAbstractButton::clicked, this, &FilterButton::openPanel);
}

void FilterButton::setActiveCount(int count)
{
    m_count = count;
    graphicsEffect()->setEnabled(count > 0);
    update();
}

void FilterButton::paintEvent(QPaintEvent* event)
{
    Q_UNUSED(event);
    const QColor badge = AppColors::of(this).badge;
    QPainter painter(this);
    paintBackground(painter);
    // Centres the 26 px icon: on a 44 px button it starts at (44 - 26) / 2 = 9.
    const int x = (width() - 26) / 2;
    const int y = (height() - 26) / 2;
    painter.drawPixmap(
        x, y,
        iconPixmap(m_count > 0 ? AppIcon::filter : AppIcon::filterOutline, badge, 26, devicePixelRatioF()));
    if (m_count <= 0)
        return;
    // The bubble sits 1 px from the top and right edges: on a 44 px wide button it runs from x =
    // 26 to 43.
    const QRectF bubble(width() - 18, 1, 17, 17);
    painter.setPen(Qt::NoPen);
    painter.setBrush(badge);
    painter.drawEllipse(bubble);
    painter.setPen(Qt::white);
    painter.setFont(textFont(TextStyle::labelSmall, 700));
    painter.drawText(bubble, Qt::AlignCenter, QString::number(m_count));
}

void FilterButton::openPanel()
{
    const AppLocalizations l10n = AppLocalizations::of(this);
    AppDialogOptions options;
    options.title = l10n.pick(QStringLiteral("Filtreler"), QStringLiteral("Filters"));
    options.body = m_panelBody;
    options.width = 400;
    options.primaryLabel = l10n.pick(QStringLiteral("Uygula"), QStringLiteral("Apply"));
    options.secondaryLabel = l10n.pick(QStringLiteral("Temizle"), QStringLiteral("Clear"));
    // The action captures a copy of the callback instead of the button, so it doesn't need the
    // button to exist when it runs.
    const std::function<void()> apply = m_apply;
    options.primaryAction = [apply]() -> QCoro::Task<bool> {
        // Apply may be left empty; calling an empty std::function would throw. The action still
        // returns true, so the panel closes.
        if (apply)
            apply();
        co_return true;
    };
    options.secondaryAction = m_clear;
    options.objectName = QStringLiteral("filterPanel");
    AppDialog::open(this, std::move(options));
}
