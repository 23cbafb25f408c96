/*
 * Paints a row's texts, badge and icon tile itself and places the child widgets beside them. Each
 * text is a Text record: setText stores the string and drops its cached state, fullWidth measures
 * it once, arrange shares out the width and elide picks the form to draw. The setters call
 * arrange, describe and update as needed, and updateGeometry where the minimum size can change.
 * paintEvent then draws from the stored rectangles and layouts, so a new part has to be added to
 * the size hints, arrange and paintEvent alike.
 */
#include "shell/ui/SettingsListRow.h"

#include "shell/ui/AppColors.h"
#include "shell/ui/AppTheme.h"
#include "shell/ui/IconTile.h"
#include "shell/ui/TextStyle.h"

#include <QFocusEvent>
#include <QPainter>

namespace {

constexpr int marginLeft = 20;
constexpr int marginRight = 12;
constexpr int marginVertical = 10;
constexpr int spacing = 12;
constexpr int lineGap = 2;
constexpr int tileSize = 40;

// QStaticText guesses the format by default; plain text keeps a title with markup characters from
// being read as rich text.
QStaticText staticText(const QString& text)
{
    QStaticText laidOut(text);
    laidOut.setTextFormat(Qt::PlainText);
    return laidOut;
}

int lineHeight(const QFont& font) { return QFontMetrics(font).height(); }

} // namespace

SettingsListRow::SettingsListRow(const QString& key,
                                 QWidget* leading,
                                 const QString& title,
                                 const QString& subtitle,
                                 const QList<QWidget*>& trailing,
                                 QWidget* parent)
    : QAbstractButton(parent)
    , m_titleFont(textFont(TextStyle::bodyLarge, 500))
    , m_subtitleFont(textFont(TextStyle::bodyMedium))
    , m_trailingFont(textFont(TextStyle::bodyLarge, 600))
    , m_badgeFont(ActiveBadgeLook::font())
    , m_leading(leading)
    , m_trailingViews(trailing)
{
    setObjectName(key);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    if (leading) {
        leading->setParent(this);
        // Mouse events on the leading view go to the row, so a press there clicks the row. The
        // trailing views do not get this attribute.
        leading->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    for (QWidget* view : trailing)
        view->setParent(this);
    setText(m_title, title);
    setText(m_subtitle, subtitle);
    describe();
}

// arrange passes widths of 0 or more, so -1 matches none of them and makes the next elide work
// again; clearing measured makes fullWidth shape the new string.
void SettingsListRow::setText(Text& text, const QString& value)
{
    if (value == text.full)
        return;
    text.full = value;
    text.measured = false;
    text.shownWidth = -1;
}

// Fills the cache of a const Text, which lets the const size hints call it. The cache does not
// record the font, so each text must be asked for with its own font member; another font would get
// the old width back.
qreal SettingsListRow::fullWidth(const Text& text, const QFont& font)
{
    if (!text.measured) {
        // Shaped once, here: drawing it in the same font reuses this layout.
        text.whole = staticText(text.full);
        text.whole.prepare(QTransform(), font);
        text.measured = true;
    }
    return text.whole.size().width();
}

void SettingsListRow::setTitle(const QString& title)
{
    if (title == m_title.full)
        return;
    setText(m_title, title);
    arrange();
    describe();
    update();
}

void SettingsListRow::setSubtitle(const QString& subtitle)
{
    if (subtitle == m_subtitle.full)
        return;
    // Only gaining or losing the second line changes the row's height. Going from "On" to "Off"
    // needs no new geometry, while going from empty to "On" adds the 2 px gap and a line.
    const bool lines = !m_subtitle.full.isEmpty();
    setText(m_subtitle, subtitle);
    if (lines != !subtitle.isEmpty())
        updateGeometry();
    arrange();
    describe();
    update();
}

void SettingsListRow::setTile(const QPixmap& icon, const QColor& colour)
{
    // Only the first tile changes the layout, as it takes 40 + 12 = 52 px and hides the leading
    // view; a later icon or colour needs just a repaint.
    const bool placed = m_tileColour.has_value();
    m_tileIcon = icon;
    m_tileColour = colour;
    if (!placed) {
        updateGeometry();
        arrange();
    }
    update();
}

void SettingsListRow::setTrailingText(const QString& text)
{
    if (text == m_trailing.full)
        return;
    setText(m_trailing, text);
    updateGeometry();
    arrange();
    describe();
    update();
}

// An empty optional removes the badge, while false still shows one, in the look that
// ActiveBadgeLook::of gives for it. The size is measured here and stored for the hints and
// arrange.
void SettingsListRow::setActiveBadge(std::optional<bool> active)
{
    if (!active) {
        if (!m_badge)
            return;
        m_badge.reset();
    } else {
        ActiveBadgeLook look = ActiveBadgeLook::of(*active, this);
        if (m_badge && m_badge->text == look.text && m_badge->colour == look.colour)
            return;
        m_badge = std::move(look);
        m_badgeSize = m_badge->size(m_badgeFont);
    }
    updateGeometry();
    arrange();
    describe();
    update();
}

// A tile takes precedence over the leading view, as in arrange, so the two are not added up.
int SettingsListRow::leadingWidth() const
{
    if (m_tileColour)
        return tileSize + spacing;
    if (m_leading)
        return m_leading->sizeHint().width() + spacing;
    return 0;
}

// Each part brings its own 12 px gap on its left side, so a missing part costs nothing. Two views
// 24 and 30 wide give 24 + 12 + 30 + 12 = 78.
int SettingsListRow::trailingWidth() const
{
    int width = 0;
    if (!m_trailing.full.isEmpty())
        width += qCeil(fullWidth(m_trailing, m_trailingFont)) + spacing;
    if (m_badge)
        width += m_badgeSize.width() + spacing;
    for (const QWidget* view : m_trailingViews)
        width += view->sizeHint().width() + spacing;
    return width;
}

// The title and subtitle add no width because they can be cut; the trailing parts count in full.
// The tallest part sets the height: a 40 px tile beside lower texts gives 40 + 2 * 10 = 60.
QSize SettingsListRow::minimumSizeHint() const
{
    int content = lineHeight(m_titleFont);
    if (!m_subtitle.full.isEmpty())
        content += lineGap + lineHeight(m_subtitleFont);
    if (m_tileColour)
        content = qMax(content, tileSize);
    else if (m_leading)
        content = qMax(content, m_leading->sizeHint().height());
    if (!m_trailing.full.isEmpty())
        content = qMax(content, lineHeight(m_trailingFont));
    if (m_badge)
        content = qMax(content, m_badgeSize.height());
    for (const QWidget* view : m_trailingViews)
        content = qMax(content, view->sizeHint().height());
    return QSize(marginLeft + leadingWidth() + trailingWidth() + marginRight, content + 2 * marginVertical);
}

QSize SettingsListRow::sizeHint() const
{
    const QSize least = minimumSizeHint();
    const qreal texts = qMax(fullWidth(m_title, m_titleFont), fullWidth(m_subtitle, m_subtitleFont));
    // Adds the wider of the two texts, rounded up and with 2 px to spare, so that at this width
    // neither is cut.
    return QSize(least.width() + qCeil(texts) + 2, least.height());
}

void SettingsListRow::resizeEvent(QResizeEvent* event)
{
    QAbstractButton::resizeEvent(event);
    arrange();
}

// Works from both edges inward: the leading part from the left, then the trailing views, the badge
// and the trailing text from the right. The title and subtitle get what remains.
void SettingsListRow::arrange()
{
    // Until it is sized, the row's width means nothing: nothing is elided or placed yet.
    if (!testAttribute(Qt::WA_Resized))
        return;
    const QRect content = rect().adjusted(marginLeft, marginVertical, -marginRight, -marginVertical);
    const auto centred = [&content](int x, QSize size) {
        return QRect(QPoint(x, content.top() + (content.height() - size.height()) / 2), size);
    };
    int left = content.left();
    if (m_leading) {
        m_leading->setVisible(!m_tileColour);
        if (!m_tileColour) {
            m_leading->setGeometry(centred(left, m_leading->sizeHint()));
            left += m_leading->width() + spacing;
        }
    }
    if (m_tileColour)
        left += tileSize + spacing;
    // right is the first x past the content, while QRect::right() is the last one inside it. In a
    // row 400 wide the content ends at 387, so this starts at 388.
    int right = content.right() + 1;
    // Goes backwards because places are given out from the right edge; the views then stand in
    // list order from left to right.
    for (auto view = m_trailingViews.crbegin(); view != m_trailingViews.crend(); ++view) {
        const QSize size = (*view)->sizeHint();
        right -= size.width();
        (*view)->setGeometry(centred(right, size));
        right -= spacing;
    }
    m_badgeRect = QRect();
    if (m_badge) {
        right -= m_badgeSize.width();
        m_badgeRect = centred(right, m_badgeSize);
        right -= spacing;
    }
    m_trailingRect = QRect();
    if (!m_trailing.full.isEmpty()) {
        const int width = qCeil(fullWidth(m_trailing, m_trailingFont));
        right -= width;
        m_trailingRect = centred(right, QSize(width, lineHeight(m_trailingFont)));
        right -= spacing;
    }
    // The two spacings cancel out, leaving right - left, as each trailing part has already taken
    // its gap. In a row 400 wide with a tile and one 30 px view, left is 20 + 52 = 72, right is
    // 388 - 30 - 12 = 346 and the texts get 274. A row too narrow gives 0, not a negative width.
    const int textWidth = qMax(0, right + spacing - left - spacing);
    int textHeight = lineHeight(m_titleFont);
    if (!m_subtitle.full.isEmpty())
        textHeight += lineGap + lineHeight(m_subtitleFont);
    m_textsRect = centred(left, QSize(textWidth, textHeight));
    elide(m_title, m_titleFont, textWidth);
    elide(m_subtitle, m_subtitleFont, textWidth);
    // The rectangle is as wide as the whole text, rounded up, so the trailing text is drawn uncut
    // and the title and subtitle give way instead.
    elide(m_trailing, m_trailingFont, m_trailingRect.width());
    // A cut text shows whole in the tooltip.
    QStringList cut;
    if (m_title.shown.text() != m_title.full)
        cut.append(m_title.full);
    if (m_subtitle.shown.text() != m_subtitle.full)
        cut.append(m_subtitle.full);
    const QString tip = cut.join(QLatin1Char('\n'));
    // The row manages its own tooltip: one set from outside is replaced or cleared at the next
    // arrange. The comparison avoids a tooltip change event on each resize.
    if (tip != toolTip())
        setToolTip(tip);
}

void SettingsListRow::elide(Text& text, const QFont& font, int width)
{
    if (width == text.shownWidth)
        return;
    text.shownWidth = width;
    // A text that fits is drawn as measured; only a cut one is laid out again.
    if (fullWidth(text, font) <= width) {
        text.shown = text.whole;
        return;
    }
    const QString shown = QFontMetrics(font).elidedText(text.full, Qt::ElideRight, width);
    // A slightly different width often cuts at the same letter, and the existing layout is then
    // kept. A null and an empty QString compare equal, so the isNull test lets a text that was
    // never filled take an empty result too.
    if (shown != text.shown.text() || text.shown.text().isNull()) {
        // Laid out when first drawn: a row is often sized more than once before it is painted.
        text.shown = staticText(shown);
    }
}

// Gives assistive tools the whole texts, even where the painted ones are cut. Empty parts are left
// out so no stray comma appears: subtitle "Main", no trailing text and badge "On" give "Main, On".
void SettingsListRow::describe()
{
    setAccessibleName(m_title.full);
    QStringList details;
    for (const QString& part : {m_subtitle.full, m_trailing.full, badgeText()}) {
        if (!part.isEmpty())
            details.append(part);
    }
    setAccessibleDescription(details.join(QStringLiteral(", ")));
}

void SettingsListRow::enterEvent(QEnterEvent* event)
{
    QAbstractButton::enterEvent(event);
    // The hover background depends on underMouse() in paintEvent, so entering and leaving both ask
    // for a repaint.
    update();
}

void SettingsListRow::leaveEvent(QEvent* event)
{
    QAbstractButton::leaveEvent(event);
    update();
}

void SettingsListRow::focusInEvent(QFocusEvent* event)
{
    QAbstractButton::focusInEvent(event);
    // A row reached by the keyboard shows where the focus is; one clicked needs no ring.
    m_keyboardFocus = event->reason() == Qt::TabFocusReason || event->reason() == Qt::BacktabFocusReason;
    update();
}

void SettingsListRow::focusOutEvent(QFocusEvent* event)
{
    QAbstractButton::focusOutEvent(event);
    m_keyboardFocus = false;
    update();
}

void SettingsListRow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const AppColors& colors = AppColors::of(this);
    // Filled first, so the focus ring, tile and texts are drawn over it.
    if (underMouse())
        painter.fillRect(rect(), colors.subtleSurface);
    if (m_keyboardFocus && hasFocus()) {
        painter.setPen(QPen(AppTheme::of(this).primary(), 2));
        // A 2 px pen reaches 1 px to each side of its line, so the inset of 1 keeps the whole ring
        // inside the widget.
        painter.drawRect(rect().adjusted(1, 1, -1, -1));
    }
    if (m_tileColour) {
        // Centred on the full height, which matches the centring in arrange because the margins
        // above and below are equal.
        const int top = (height() - tileSize) / 2;
        paintIconTile(painter, QPoint(marginLeft, top), tileSize, m_tileIcon, *m_tileColour);
    }
    painter.setPen(palette().color(QPalette::WindowText));
    painter.setFont(m_titleFont);
    painter.drawStaticText(m_textsRect.topLeft(), m_title.shown);
    if (!m_subtitle.full.isEmpty()) {
        painter.setPen(colors.muted);
        painter.setFont(m_subtitleFont);
        // This offset repeats the text height worked out in arrange and minimumSizeHint: title
        // line, 2 px gap, subtitle line. Change all three together, or the subtitle leaves its
        // reserved place.
        painter.drawStaticText(m_textsRect.left(), m_textsRect.top() + lineHeight(m_titleFont) + lineGap,
                               m_subtitle.shown);
    }
    if (!m_trailing.full.isEmpty()) {
        painter.setPen(palette().color(QPalette::WindowText));
        painter.setFont(m_trailingFont);
        painter.drawStaticText(m_trailingRect.topLeft(), m_trailing.shown);
    }
    if (m_badge)
        m_badge->paint(painter, m_badgeRect, m_badgeFont);
}
