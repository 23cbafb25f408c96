/*
 * Offers a fixed list of colours as round buttons that wrap. A click only reports the colour's
 * text through the callback; the mark moves when setSelected is called. The swatches ask the
 * picker for the selection while painting, so it is held in one place.
 */
#include "shell/ui/ColorSwatchPicker.h"

#include "shell/ui/AppIcon.h"
#include "shell/ui/AppTheme.h"
#include "shell/ui/FlowLayout.h"

#include <QAbstractButton>
#include <QPainter>

namespace {

// The picker is both the parent and the source of the selection, so the plain pointer to it lasts
// as long as the swatch is its child.
class Swatch final : public QAbstractButton
{
public:
    Swatch(const QString& colorText, const ColorSwatchPicker* picker, QWidget* parent)
        : QAbstractButton(parent)
        , m_colorText(colorText)
        , m_picker(picker)
    {
        setObjectName(QStringLiteral("swatch-") + colorText);
        setFixedSize(34, 34);
        setCursor(Qt::PointingHandCursor);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const bool selected = m_picker->selectedSwatch() == m_colorText;
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setBrush(QColor(m_colorText));
        painter.setPen(selected ? QPen(AppTheme::of(this).onSurface(), 3) : QPen(Qt::transparent, 3));
        // Half of the 3 px pen falls outside the path, so 1.5 px on each side keeps the ring
        // within the widget. The unselected pen is transparent but equally wide.
        painter.drawEllipse(QRectF(rect()).adjusted(1.5, 1.5, -1.5, -1.5));
        if (selected)
            painter.drawPixmap(8, 8, iconPixmap(AppIcon::check, Qt::white, 18, devicePixelRatioF()));
    }

private:
    QString m_colorText;
    const ColorSwatchPicker* m_picker;
};

} // namespace

const QStringList& ColorSwatchPicker::swatches()
{
    static const QStringList list{QStringLiteral("#197FE6"), QStringLiteral("#7367F0"),
                                  QStringLiteral("#16A34A"), QStringLiteral("#0EA5E9"),
                                  QStringLiteral("#F59E0B"), QStringLiteral("#EA580C"),
                                  QStringLiteral("#DC2626"), QStringLiteral("#DB2777"),
                                  QStringLiteral("#92400E"), QStringLiteral("#475569")};
    return list;
}

ColorSwatchPicker::ColorSwatchPicker(const QString& selected,
                                     std::function<void(const QString&)> onChanged,
                                     QWidget* parent)
    : QWidget(parent)
    , m_selected(selected)
    , m_onChanged(std::move(onChanged))
{
    setObjectName(QStringLiteral("colorSwatchPicker"));
    auto* layout = new FlowLayout(this, 8, 8);
    for (const QString& colorText : swatches()) {
        auto* swatch = new Swatch(colorText, this, this);
        // The callback may be empty; a click then does nothing.
        connect(swatch, &QAbstractButton::clicked, this, [this, colorText] {
            if (m_onChanged)
                m_onChanged(colorText);
        });
        layout->addWidget(swatch);
    }
}

// Does not call the callback, so it can be called from within it without a loop.
void ColorSwatchPicker::setSelected(const QString& selected)
{
    m_selected = selected;
    update();
    for (QWidget* swatch : findChildren<QWidget*>())
        swatch->update();
}

QString ColorSwatchPicker::selectedSwatch() const
{
    // The list is in capitals, so "#197fe6" finds "#197FE6". A colour outside the list marks no
    // swatch.
    const QString upper = m_selected.toUpper();
    return swatches().contains(upper) ? upper : QString();
}
