/*
 * Lays out an upper-cased title label with an optional widget after it; text() returns the
 * upper-cased form, not the string passed in.
 */
#include "shell/ui/SectionHeader.h"

#include "shell/ui/Widgets.h"

#include <QHBoxLayout>
#include <QLabel>

SectionHeader::SectionHeader(const QString& title, QWidget* parent, QWidget* trailing)
    : QWidget(parent)
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 16, 0, 8);
    m_title = makeLabel(title.toUpper(), TextStyle::labelMedium, this);
    m_title->setObjectName(QStringLiteral("sectionHeaderTitle"));
    QFont font = m_title->font();
    font.setLetterSpacing(QFont::AbsoluteSpacing, 1.1);
    m_title->setFont(font);
    setMuted(m_title);
    layout->addWidget(m_title, 1);
    if (trailing) {
        // The header becomes the parent and so deletes the widget with itself. The title's stretch
        // of 1 keeps it at the far end.
        trailing->setParent(this);
        layout->addWidget(trailing);
    }
}

QString SectionHeader::text() const { return m_title->text(); }
