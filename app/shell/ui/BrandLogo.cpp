/*
 * Shows the brand drawing as a widget of fixed size. The constructor picks the resource by form
 * and theme and works out the width from the drawing's own proportions; painting then fetches a
 * pixmap of that size for the current pixel ratio. The theme is read once, at construction.
 */
#include "shell/ui/BrandLogo.h"

#include "shell/ui/AppIcon.h"
#include "shell/ui/AppTheme.h"

#include <QHash>
#include <QPainter>
#include <QSvgRenderer>

QString BrandLogo::resourceFor(bool icon, bool darkTheme)
{
    return QStringLiteral(":/brand/") +
           (icon ? QStringLiteral("brevano-icon") : QStringLiteral("brevano-logo-hor")) +
           (darkTheme ? QStringLiteral("-light") : QString()) + QStringLiteral(".svg");
}

namespace {

// The drawing's own size, read once per mark.
QSize naturalSize(const QString& resource)
{
    static QHash<QString, QSize> sizes;
    auto found = sizes.find(resource);
    if (found == sizes.end())
        found = sizes.insert(resource, QSvgRenderer(resource).defaultSize());
    return *found;
}

} // namespace

BrandLogo::BrandLogo(int height, bool icon, QWidget* parent)
    : QWidget(parent)
    , m_resource(resourceFor(icon, AppTheme::of(parent).isDark()))
{
    setObjectName(QStringLiteral("brandLogo"));
    const QSize natural = naturalSize(m_resource);
    // Integer division rounds down: a 300 x 100 drawing at height 32 becomes 96 wide. A drawing
    // without a height gives a square instead of a division by zero.
    const int width = natural.height() > 0 ? height * natural.width() / natural.height() : height;
    m_size = QSize(width, height);
    setFixedSize(m_size);
}

QSize BrandLogo::sizeHint() const { return m_size; }

void BrandLogo::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.drawPixmap(0, 0, svgPixmap(m_resource, m_size, devicePixelRatioF()));
}
