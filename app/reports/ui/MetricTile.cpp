/*
 * Stacks a muted, upper-case caption over a bold figure; both texts are set once, in the
 * constructor.
 */
#include "reports/ui/MetricTile.h"

#include "shell/ui/Widgets.h"

#include <QVBoxLayout>

MetricTile::MetricTile(const QString& label, const QString& value, QWidget* parent)
    : QWidget(parent)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    // QString's mapping is the locale-free Unicode one: no Turkish dotted capital I.
    auto* caption = makeLabel(label.toUpper(), TextStyle::labelSmall, this);
    // Starts from the label's own font, so the size and weight of its style survive; only the
    // spacing changes, by 1.1 pixels per letter.
    QFont spaced = caption->font();
    spaced.setLetterSpacing(QFont::AbsoluteSpacing, 1.1);
    caption->setFont(spaced);
    caption->setObjectName(QStringLiteral("metricLabel"));
    setMuted(caption);
    column->addWidget(caption);
    auto* figure = makeLabel(value, TextStyle::titleLarge, this, 800);
    figure->setObjectName(QStringLiteral("metricValue"));
    column->addWidget(figure);
}
