/*
 * Builds a title block and an optional flow of action buttons in one box layout, and turns that
 * layout between a row and a column as the width crosses 600. Each resize calls arrange(), which
 * acts only when the side of the limit changes.
 */
#include "shell/ui/PageHeader.h"

#include "shell/ui/FlowLayout.h"
#include "shell/ui/Widgets.h"

#include <QBoxLayout>
#include <QLabel>
#include <QResizeEvent>

PageHeader::PageHeader(const QString& title,
                       const std::optional<QString>& subtitle,
                       const QList<QWidget*>& actions,
                       QWidget* parent)
    : QWidget(parent)
    , m_titleBlock(new QWidget(this))
    , m_layout(new QBoxLayout(QBoxLayout::LeftToRight, this))
{
    setObjectName(QStringLiteral("pageHeader"));
    m_layout->setContentsMargins(0, 0, 0, 0);
    auto* block = new QVBoxLayout(m_titleBlock);
    block->setContentsMargins(0, 0, 0, 0);
    block->setSpacing(2);
    auto* heading = new ElidedLabel(title, m_titleBlock);
    heading->setObjectName(QStringLiteral("pageTitle"));
    applyTextStyle(heading, TextStyle::headlineSmall);
    block->addWidget(heading);
    auto* sub = new WrappedLabel(subtitle.value_or(QString()), m_titleBlock);
    applyTextStyle(sub, TextStyle::bodyMedium);
    sub->setObjectName(QStringLiteral("pageSubtitle"));
    setMuted(sub);
    // The label is created even without a subtitle, so that setSubtitle() can find it and show it
    // later.
    sub->setVisible(subtitle.has_value());
    block->addWidget(sub);
    m_layout->addWidget(m_titleBlock, 1);
    if (!actions.isEmpty()) {
        m_actions = new QWidget(this);
        auto* flow = new FlowLayout(m_actions, 8, 8);
        for (QWidget* action : actions) {
            action->setParent(m_actions);
            flow->addWidget(action);
        }
        m_layout->addWidget(m_actions);
    }
}

void PageHeader::setTitle(const QString& title)
{
    // Found by the object name given in the constructor and used without a null check, so both
    // names must change together.
    findChild<ElidedLabel*>(QStringLiteral("pageTitle"))->setFullText(title);
}

void PageHeader::setSubtitle(const QString& subtitle)
{
    auto* sub = findChild<QLabel*>(QStringLiteral("pageSubtitle"));
    sub->setText(subtitle);
    sub->setVisible(true);
}

void PageHeader::arrange(bool beside)
{
    // Without actions there is nothing to rearrange, and m_beside keeps its initial true.
    if (!m_actions || beside == m_beside)
        return;
    m_beside = beside;
    m_layout->setDirection(beside ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
    m_layout->setSpacing(beside ? 8 : 12);
    // In a column the stretch would act on the height, so it is dropped there.
    m_layout->setStretchFactor(m_titleBlock, beside ? 1 : 0);
    m_layout->setAlignment(m_actions, beside ? Qt::Alignment() : Qt::AlignLeft);
}

void PageHeader::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // 600 itself counts as wide; 599 stacks the actions below the title.
    arrange(event->size().width() >= 600);
}
