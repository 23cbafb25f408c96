/*
 * Lays out the common part of a settings card: the icon on the left, a text column with title and
 * note on the right. The column is returned so that the caller can append its own widgets.
 */
#include "printing/ui/PrinterCardFrame.h"

#include "shell/ui/Widgets.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

QVBoxLayout* printerCardFrame(QFrame* card, const QPixmap& icon, const QString& title, const QString& note)
{
    card->setProperty("card", true);
    // Becomes the card's own layout, so the card must not have one yet and the function may run
    // only once per card.
    auto* row = new QHBoxLayout(card);
    row->setContentsMargins(20, 16, 20, 16);
    row->setSpacing(16);
    auto* iconLabel = new QLabel(card);
    iconLabel->setPixmap(icon);
    row->addWidget(iconLabel, 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(4);
    texts->addWidget(makeLabel(title, TextStyle::titleMedium, card, 600));
    auto* noteLabel = new WrappedLabel(note, card);
    noteLabel->setFont(textFont(TextStyle::bodyMedium));
    noteLabel->setWordWrap(true);
    setMuted(noteLabel);
    texts->addWidget(noteLabel);
    row->addLayout(texts, 1);
    return texts;
}
