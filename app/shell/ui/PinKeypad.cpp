/*
 * Lays out the keys in a grid and turns each click into a call of one of the owner's actions; the
 * keypad itself keeps no entered text. KeypadKey paints the keys, with an icon or else a label.
 * Outline and label colours are read from the theme at each paint, while the fill and the
 * backspace icon keep the colours they had at construction.
 */
#include "shell/ui/PinKeypad.h"

#include "shell/AppLocalizations.h"
#include "shell/ui/AppColors.h"
#include "shell/ui/AppIcon.h"
#include "shell/ui/AppTheme.h"
#include "shell/ui/TextStyle.h"

#include <QAbstractButton>
#include <QGridLayout>
#include <QPainter>
#include <QPainterPath>

namespace {

// One key: corner radius 16, a 1 px border in the outline-variant colour. Drawn here, so the
// theme's button rules (their minimum sizes) do not apply.
class KeypadKey final : public QAbstractButton
{
public:
    KeypadKey(const QString& label, QColor fill, int height, QWidget* parent)
        : QAbstractButton(parent)
        , m_fill(std::move(fill))
    {
        setText(label);
        setFixedHeight(height);
        setMinimumWidth(40);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        // A click leaves the focus where it was, so a view that reads the keyboard goes on
        // receiving keys.
        setFocusPolicy(Qt::NoFocus);
        setFont(textFont(TextStyle::headlineSmall));
    }

    [[nodiscard]] QSize sizeHint() const override { return QSize(72, height()); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const AppTheme theme = AppTheme::of(this);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath shape;
        // A 1 px pen is centred on its path. The half-pixel inset makes the straight edges cover
        // whole pixels and keeps them inside the widget: 0.5 to 71.5 on a key 72 wide.
        shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 16, 16);
        painter.fillPath(shape, isDown() ? m_fill.darker(110) : m_fill);
        painter.setPen(QPen(theme.outlineVariant(), 1));
        painter.drawPath(shape);
        // An icon replaces the label. On a key of 72 by 64, a 26 px icon starts at (23, 19).
        if (!icon().isNull()) {
            const QSize size = iconSize();
            icon().paint(&painter,
                         QRect(QPoint((width() - size.width()) / 2, (height() - size.height()) / 2), size));
            return;
        }
        painter.setPen(theme.onSurface());
        painter.setFont(font());
        painter.drawText(rect(), Qt::AlignCenter, text());
    }

private:
    QColor m_fill;
};

} // namespace

// The digit and backspace actions must be set, since the clicks call them unchecked and an empty
// std::function throws.
PinKeypad::PinKeypad(Actions actions, int keyHeight, QWidget* parent)
    : QWidget(parent)
    , m_actions(std::move(actions))
{
    setObjectName(QStringLiteral("pinKeypad"));
    const AppTheme theme = AppTheme::of(parent);
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(5);
    const QString digits = QStringLiteral("123456789");
    for (int i = 0; i < 9; ++i) {
        const QChar digit = digits[i];
        auto* key = new KeypadKey(QString(digit), theme.surface(), keyHeight, this);
        key->setObjectName(QStringLiteral("pinKey-") + digit);
        connect(key, &QAbstractButton::clicked, this, [this, digit] { m_actions.digit(digit); });
        // The 6 has index 5 and lands in row 1, column 2.
        grid->addWidget(key, i / 3, i % 3);
    }
    // Decided once, here; zero and backspace have fixed cells, so they don't shift without this
    // key.
    if (m_actions.decimalMark) {
        // The UI locale's mark, as its money is shown: "," in Turkish, "." in English.
        const QString mark = AppLocalizations::of(parent).locale().decimalPoint();
        auto* key = new KeypadKey(mark, theme.surface(), keyHeight, this);
        key->setObjectName(QStringLiteral("pinKey-decimal"));
        connect(key, &QAbstractButton::clicked, this, [this] { m_actions.decimalMark(); });
        grid->addWidget(key, 3, 0);
    }
    auto* zero = new KeypadKey(QStringLiteral("0"), theme.surface(), keyHeight, this);
    zero->setObjectName(QStringLiteral("pinKey-0"));
    connect(zero, &QAbstractButton::clicked, this, [this] { m_actions.digit(QLatin1Char('0')); });
    grid->addWidget(zero, 3, 1);
    auto* back = new KeypadKey(QString(), AppColors::of(parent).subtleSurface, keyHeight, this);
    back->setObjectName(QStringLiteral("pinKey-backspace"));
    back->setIcon(appIcon(AppIcon::backspace, theme.onSurface()));
    back->setIconSize(QSize(26, 26));
    connect(back, &QAbstractButton::clicked, this, [this] { m_actions.backspace(); });
    grid->addWidget(back, 3, 2);
    // Equal stretch shares the width evenly between the columns.
    for (int column = 0; column < 3; ++column)
        grid->setColumnStretch(column, 1);
}
