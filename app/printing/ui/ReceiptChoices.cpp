/*
 * Builds the designer's small controls. The two selectors give SegmentedChoice the codes of an
 * enum's values and turn the chosen code back into the enum before they tell the caller. The text
 * size selector also passes through compactSegments and labelledChoice, while the alignment
 * selector returns the bare choice.
 */
#include "printing/ui/ReceiptChoices.h"

#include "core/enums/EnumCodes.h"
#include "shell/AppLocalizations.h"
#include "shell/ui/SegmentedChoice.h"
#include "shell/ui/Widgets.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

// Styles the buttons that exist at the time of the call, so it has to run after the segments are
// made. A style sheet set earlier on a segment itself is replaced.
void compactSegments(SegmentedChoice* choice)
{
    for (QPushButton* segment : choice->findChildren<QPushButton*>())
        segment->setStyleSheet(QStringLiteral("QPushButton { min-width: 40px; padding: 0 8px; }"));
}

QWidget* mutedNote(const QString& text, QWidget* parent)
{
    auto* note = new WrappedLabel(text, parent);
    applyTextStyle(note, TextStyle::bodySmall);
    setMuted(note);
    return note;
}

QWidget* labelledChoice(const QString& label, QWidget* control, QWidget* parent)
{
    auto* box = new QWidget(parent);
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    QLabel* title = makeLabel(label, TextStyle::labelLarge, box);
    layout->addWidget(title);
    // The box becomes the control's owner, whatever parent it was built with, so deleting the box
    // deletes the control too.
    control->setParent(box);
    layout->addWidget(control);
    return box;
}

QWidget* textSizeSelector(const QString& id,
                          const QString& label,
                          ReceiptTextSize size,
                          std::function<void(ReceiptTextSize)> onChanged,
                          QWidget* parent)
{
    const AppLocalizations l10n = AppLocalizations::of(parent);
    const QList<SegmentedChoice::Segment> segments{
        {enumCode(ReceiptTextSize::normal), QStringLiteral("Normal")},
        {enumCode(ReceiptTextSize::tall), l10n.pick(QStringLiteral("Uzun"), QStringLiteral("Tall"))},
        {enumCode(ReceiptTextSize::wide), l10n.pick(QStringLiteral("Geniş"), QStringLiteral("Wide"))},
        {enumCode(ReceiptTextSize::large), l10n.pick(QStringLiteral("Büyük"), QStringLiteral("Large"))},
    };
    auto* choice = new SegmentedChoice(
        QStringLiteral("design-") + id, segments, enumCode(size),
        [onChanged = std::move(onChanged)](const QString& value) {
            // A code that matches no size is dropped here, so onChanged gets only real enum
            // values.
            if (const auto chosen = enumByCodeOrNull<ReceiptTextSize>(value))
                onChanged(*chosen);
        },
        parent);
    // Must follow the construction above, which makes the four buttons to be narrowed.
    compactSegments(choice);
    return labelledChoice(label, choice, parent);
}

QWidget* alignmentSelector(ReceiptAlign align, std::function<void(ReceiptAlign)> onChanged, QWidget* parent)
{
    const AppLocalizations l10n = AppLocalizations::of(parent);
    const QList<SegmentedChoice::Segment> segments{
        {enumCode(ReceiptAlign::left), l10n.pick(QStringLiteral("Sola"), QStringLiteral("Left"))},
        {enumCode(ReceiptAlign::center), l10n.pick(QStringLiteral("Ortaya"), QStringLiteral("Center"))},
        {enumCode(ReceiptAlign::right), l10n.pick(QStringLiteral("Sağa"), QStringLiteral("Right"))},
    };
    return new SegmentedChoice(
        QStringLiteral("design-block-align"), segments, enumCode(align),
        [onChanged = std::move(onChanged)](const QString& value) {
            // As with the sizes, an unknown code leaves the caller untold.
            if (const auto chosen = enumByCodeOrNull<ReceiptAlign>(value))
                onChanged(*chosen);
        },
        parent);
}
