/*
 * Lays out a list row as one large button. QAbstractButton supplies the click handling, and the
 * title, subtitle and leading view let mouse events through, so a press on them counts as a press
 * on the row. Trailing widgets keep their own mouse handling, so a button among them can act
 * without opening the row.
 */
#include "backoffice/ui/SettingsListRow.h"

#include "shell/ui/AppColors.h"
#include "shell/ui/Widgets.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

SettingsListRow::SettingsListRow(const QString& key,
                                 QWidget* leading,
                                 const QString& title,
                                 const QString& subtitle,
                                 const QList<QWidget*>& trailing,
                                 QWidget* parent)
    : QAbstractButton(parent)
{
    setObjectName(key);
    setCursor(Qt::PointingHandCursor);
    auto* line = new QHBoxLayout(this);
    line->setContentsMargins(20, 10, 12, 10);
    line->setSpacing(12);
    // The leading view is optional. When given, the row becomes its parent and so its owner.
    if (leading) {
        leading->setParent(this);
        leading->setAttribute(Qt::WA_TransparentForMouseEvents);
        line->addWidget(leading);
    }
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    m_title = new ElidedLabel(title, this);
    m_title->setObjectName(QStringLiteral("rowTitle"));
    applyTextStyle(m_title, TextStyle::bodyLarge, 500);
    m_title->setAttribute(Qt::WA_TransparentForMouseEvents);
    texts->addWidget(m_title);
    m_subtitle = new ElidedLabel(subtitle, this);
    m_subtitle->setObjectName(QStringLiteral("rowSubtitle"));
    applyTextStyle(m_subtitle, TextStyle::bodyMedium);
    setMuted(m_subtitle);
    m_subtitle->setAttribute(Qt::WA_TransparentForMouseEvents);
    // An empty subtitle is hidden so that it takes no height under the title; setSubtitle keeps
    // the same rule.
    m_subtitle->setVisible(!subtitle.isEmpty());
    texts->addWidget(m_subtitle);
    line->addLayout(texts, 1);
    for (QWidget* view : trailing) {
        // The row takes ownership here too, but these widgets are not made transparent to the
        // mouse, or a delete button could not be pressed.
        view->setParent(this);
        line->addWidget(view);
    }
}

// Returns the whole text, even while the label shows it cut.
QString SettingsListRow::title() const { return m_title->fullText(); }

QString SettingsListRow::subtitle() const { return m_subtitle->fullText(); }

void SettingsListRow::setTitle(const QString& title) { m_title->setFullText(title); }

void SettingsListRow::setSubtitle(const QString& subtitle)
{
    m_subtitle->setFullText(subtitle);
    m_subtitle->setVisible(!subtitle.isEmpty());
}

// QAbstractButton leaves painting to its subclasses, so this draws all the row has of its own: a
// background while the pointer is over it. The texts and icons are child widgets and paint
// themselves on top.
void SettingsListRow::paintEvent(QPaintEvent*)
{
    if (!underMouse())
        return;
    QPainter painter(this);
    painter.fillRect(rect(), AppColors::of(this).subtleSurface);
}
