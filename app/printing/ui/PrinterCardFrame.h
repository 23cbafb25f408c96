#pragma once

#include <QPixmap>
#include <QString>

class QFrame;
class QVBoxLayout;

// The frame the printers page's setting cards share: the card's icon at the top left, then its
// title and muted note; the returned column takes the card's own controls under the note.
[[nodiscard]] QVBoxLayout* printerCardFrame(QFrame* card,
                                            const QPixmap& icon,
                                            const QString& title,
                                            const QString& note);
