/*
 * Builds the whole card in its constructor from one call entry and keeps no copy of it. There is
 * no way to update a card, so a changed entry needs a new one. The two buttons only emit signals
 * that carry no data; whoever creates the card must remember which call it shows.
 */
#include "channels/ui/IncomingCallCard.h"

#include "shell/AppLocalizations.h"
#include "shell/ui/ActionButton.h"
#include "shell/ui/AppIcon.h"
#include "shell/ui/AppTheme.h"
#include "shell/ui/IconButton.h"
#include "shell/ui/IconCircle.h"
#include "shell/ui/Widgets.h"

#include <QDateTime>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

IncomingCallCard::IncomingCallCard(const IncomingCallEntry& entry, QWidget* parent)
    : QFrame(parent)
{
    const AppLocalizations l10n = AppLocalizations::of(parent);
    const AppTheme theme = AppTheme::of(parent);
    const IncomingCall& call = entry.call;
    setObjectName(QStringLiteral("incoming-call-") + call.phone);
    // The selector needs this property because QLabel is a QFrame too: a plain QFrame rule would
    // also draw the border around the labels inside. It is set before the style sheet, since Qt
    // does not restyle by itself when a property changes later.
    setProperty("card", true);
    setStyleSheet(QStringLiteral("QFrame[card=\"true\"] { border: 1.5px solid %1; border-radius: 12px; }")
                      .arg(theme.primary().name()));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(14, 12, 10, 12);
    layout->setSpacing(6);

    auto* row = new QHBoxLayout;
    row->setSpacing(10);
    row->addWidget(new IconCircle(AppIcon::phone, 20, 8, this), 0, Qt::AlignTop);
    auto* lines = new QVBoxLayout;
    lines->setSpacing(2);
    // Parts are joined at the end, so an absent one leaves no stray separator: a test call at
    // 14:05 without a source name reads "TEST · Incoming call · 14:05".
    QStringList title;
    if (call.testTag)
        title.append(QStringLiteral("TEST"));
    title.append(l10n.pick(QStringLiteral("Gelen arama"), QStringLiteral("Incoming call")));
    title.append(l10n.locale().toString(QDateTime::fromMSecsSinceEpoch(call.receivedAt).time(),
                                        QStringLiteral("HH:mm")));
    if (call.sourceName && !call.sourceName->isEmpty())
        title.append(*call.sourceName);
    auto* titleLine = new ElidedLabel(title.join(QStringLiteral(" · ")), this);
    titleLine->setObjectName(QStringLiteral("incoming-call-title"));
    titleLine->setFont(textFont(TextStyle::bodySmall));
    setMuted(titleLine);
    lines->addWidget(titleLine);
    // True only when there is a match and it has a name, which is what lets the code below read
    // entry.match without testing it again.
    const bool named = entry.match && entry.match->name;
    auto* caller = new ElidedLabel(named ? *entry.match->name : call.phone, this);
    caller->setObjectName(QStringLiteral("incoming-call-caller"));
    caller->setFont(textFont(TextStyle::titleMedium, 700));
    lines->addWidget(caller);
    // The stretch gives the text column the spare width and keeps the close button at the right
    // edge.
    row->addLayout(lines, 1);
    auto* close = new IconButton(this);
    close->setObjectName(QStringLiteral("incoming-call-close"));
    close->setIcon(appIcon(AppIcon::close, theme.onSurface(), 20));
    close->setToolTip(l10n.pick(QStringLiteral("Kapat"), QStringLiteral("Close")));
    connect(close, &QAbstractButton::clicked, this, &IncomingCallCard::closeClicked);
    row->addWidget(close, 0, Qt::AlignTop);
    layout->addLayout(row);

    if (!named) {
        auto* unknown = makeLabel(l10n.pick(QStringLiteral("Kayıtlı değil"), QStringLiteral("Not saved")),
                                  TextStyle::bodyMedium, this);
        // Both branches use the same object name; only one of the two labels exists on a card.
        unknown->setObjectName(QStringLiteral("incoming-call-details"));
        setMuted(unknown);
        layout->addWidget(unknown);
    } else {
        auto* phone = makeLabel(call.phone, TextStyle::bodyMedium, this);
        phone->setObjectName(QStringLiteral("incoming-call-details"));
        layout->addWidget(phone);
        if (entry.match->address) {
            auto* address = makeLabel(*entry.match->address, TextStyle::bodySmall, this);
            address->setObjectName(QStringLiteral("incoming-call-address"));
            address->setWordWrap(true);
            // Room for two lines: a line spacing of 16 gives 34 pixels. It is measured after
            // makeLabel() has applied the text style.
            address->setMaximumHeight(address->fontMetrics().lineSpacing() * 2 + 2);
            // The address's own width is ignored, so a long one wraps instead of widening the
            // card.
            address->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
            setMuted(address);
            layout->addWidget(address);
        }
    }

    auto* takeaway = makeActionButton(l10n.pick(QStringLiteral("Yeni paket"), QStringLiteral("New takeaway")),
                                      QStringLiteral("incoming-call-new-takeaway"), QStringLiteral("filled"),
                                      this, appIcon(AppIcon::fastfood, theme.onPrimary(), 18));
    connect(takeaway, &QPushButton::clicked, this, &IncomingCallCard::newTakeawayClicked);
    layout->addWidget(takeaway);
}
