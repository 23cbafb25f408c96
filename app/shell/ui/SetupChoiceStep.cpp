/*
 * Builds a setup step's option cards and the row of step marks, each laid out once from the
 * constructor's arguments. Neither widget has a way to change its selection or current step
 * afterwards: a click only reports an option's index through the callback, so showing another
 * state means building a new widget. The frames and round marks take their colours from the theme
 * at each paint, while the icons and joining lines keep the colours they were built with.
 */
#include "shell/ui/SetupChoiceStep.h"

#include "shell/ui/AppColors.h"
#include "shell/ui/AppTheme.h"
#include "shell/ui/Widgets.h"

#include <QAbstractButton>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace {

// A button that paints only its frame and leaves the content to child labels in a layout. The
// selection is a plain flag fixed at construction, not the button's checked state.
class ChoiceCard final : public QAbstractButton
{
public:
    // `parent` must not be null, since its device pixel ratio is read for the icons.
    ChoiceCard(const SetupChoice& choice, bool selected, QWidget* parent)
        : QAbstractButton(parent)
        , m_selected(selected)
    {
        setObjectName(choice.key);
        // A click must not toggle the card by itself, because the selection comes from outside.
        setCheckable(false);
        setCursor(Qt::PointingHandCursor);
        setAccessibleName(choice.label);
        const AppTheme theme = AppTheme::of(parent);
        auto* layout = new QHBoxLayout(this);
        layout->setContentsMargins(16, 14, 16, 14);
        layout->setSpacing(14);
        auto* icon = new QLabel(this);
        icon->setPixmap(iconPixmap(choice.icon, theme.primary(), 28, parent->devicePixelRatioF()));
        layout->addWidget(icon);
        auto* texts = new QVBoxLayout;
        texts->setSpacing(2);
        texts->addWidget(makeLabel(choice.label, TextStyle::titleMedium, this, 600));
        // Without a description no second label is made, so no blank line is left under the title.
        if (choice.description) {
            auto* line = makeLabel(*choice.description, TextStyle::bodySmall, this);
            line->setWordWrap(true);
            setMuted(line);
            texts->addWidget(line);
        }
        // The stretch of 1 gives the texts the spare width, which pushes the check mark to the
        // card's far edge.
        layout->addLayout(texts, 1);
        if (selected) {
            auto* check = new QLabel(this);
            check->setObjectName(QStringLiteral("setupChoiceCheck"));
            check->setPixmap(iconPixmap(AppIcon::check, theme.primary(), 22, parent->devicePixelRatioF()));
            layout->addWidget(check);
        }
        // Lets presses reach the button itself instead of the labels lying over it. This has to
        // stay after the last child is made, as `findChildren` returns only those that exist by
        // now.
        for (QWidget* child : findChildren<QWidget*>())
            child->setAttribute(Qt::WA_TransparentForMouseEvents);
    }

    [[nodiscard]] bool isSelectedChoice() const { return m_selected; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const AppTheme theme = AppTheme::of(this);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const qreal border = m_selected ? 2.0 : 1.0;
        painter.setPen(QPen(m_selected ? theme.primary() : theme.outlineVariant(), border));
        painter.setBrush(theme.surface());
        // A pen is centred on its path, so the rectangle is moved in by half the border to keep
        // the stroke inside the widget: 1 px on each side for the 2 px border, 0.5 px for the 1 px
        // one.
        painter.drawRoundedRect(QRectF(rect()).adjusted(border / 2, border / 2, -border / 2, -border / 2), 12,
                                12);
    }

private:
    bool m_selected;
};

// A step's round mark: a check mark when done, else its number.
class StepMark final : public QWidget
{
public:
    StepMark(int number, bool done, bool reached, QWidget* parent)
        : QWidget(parent)
        , m_number(number)
        , m_done(done)
        , m_reached(reached)
    {
        setFixedSize(32, 32);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const AppTheme theme = AppTheme::of(this);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // Fill and ink follow the same flag, so they must change together to keep the mark
        // readable.
        const QColor fill = m_reached ? theme.primary() : AppColors::of(this).subtleSurface;
        painter.setPen(Qt::NoPen);
        painter.setBrush(fill);
        painter.drawEllipse(rect());
        const QColor ink = m_reached ? theme.onPrimary() : AppColors::of(this).muted;
        if (m_done) {
            // 6 + 20 + 6 = 32, which centres the picture in the fixed-size mark. The return after
            // it keeps the number from being drawn over the check.
            painter.drawPixmap(6, 6, iconPixmap(AppIcon::check, ink, 20, devicePixelRatioF()));
            return;
        }
        painter.setPen(ink);
        painter.setFont(textFont(TextStyle::labelLarge, 700));
        painter.drawText(rect(), Qt::AlignCenter, QString::number(m_number));
    }

private:
    int m_number;
    bool m_done;
    bool m_reached;
};

} // namespace

SetupChoiceStep::SetupChoiceStep(const QString& description,
                                 const QList<SetupChoice>& options,
                                 std::optional<int> selected,
                                 std::function<void(int)> onSelected,
                                 QWidget* parent)
    : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    auto* text = makeLabel(description, TextStyle::bodyMedium, this);
    text->setWordWrap(true);
    setMuted(text);
    layout->addWidget(text);
    for (int i = 0; i < options.size(); ++i) {
        // An empty `selected` equals no index, so no card is marked; an index outside the list has
        // the same result.
        auto* card = new ChoiceCard(options.at(i), selected == i, this);
        // Each card keeps its own copy of the callback and its index. `onSelected` must hold a
        // function, as it is called without a test.
        connect(card, &QAbstractButton::clicked, this, [onSelected, i] { onSelected(i); });
        layout->addWidget(card);
    }
}

SetupStepIndicator::SetupStepIndicator(const QStringList& titles, int current, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("setup-steps"));
    const AppTheme theme = AppTheme::of(parent);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    for (int i = 0; i < titles.size(); ++i) {
        // A line belongs to the step after it, so the first step has none and three titles give
        // two lines. With `current` 1, the line before step 1 is in the primary colour and the one
        // before step 2 in the outline colour.
        if (i > 0) {
            auto* line = new QFrame(this);
            line->setFixedHeight(2);
            line->setMinimumWidth(16);
            line->setStyleSheet(QStringLiteral("background:%1;border:none;")
                                    .arg((i <= current ? theme.primary() : theme.outlineVariant()).name()));
            layout->addWidget(line, 1, Qt::AlignTop);
            // Replaces the top alignment given just above, so the line sits at the middle of the
            // row's height. With no horizontal flag it still fills its stretched width.
            layout->setAlignment(line, Qt::AlignVCenter);
        }
        auto* step = new QWidget(this);
        auto* column = new QVBoxLayout(step);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(4);
        // Marks count from 1 while indexes and keys count from 0. With `current` 1, step 0 is done
        // and reached, step 1 is only reached, and step 2 is neither.
        column->addWidget(new StepMark(i + 1, i < current, i <= current, step), 0, Qt::AlignHCenter);
        auto* title = makeLabel(titles.at(i), TextStyle::labelMedium, step, i == current ? 700 : -1);
        title->setObjectName(QStringLiteral("setup-step-") + QString::number(i));
        title->setAlignment(Qt::AlignCenter);
        title->setWordWrap(true);
        // Room for two wrapped lines plus 2 px, for example 34 px at a line spacing of 16; a
        // longer title is cut.
        title->setMaximumHeight(2 * title->fontMetrics().lineSpacing() + 2);
        title->setMaximumWidth(120);
        if (i > current)
            setMuted(title);
        column->addWidget(title);
        layout->addWidget(step);
    }
}
