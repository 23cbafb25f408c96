#include "shell/ui/PaginationBar.h"

#include "core/lists/PageButtons.h"
#include "shell/ui/AppIcon.h"
#include "shell/ui/AppTheme.h"
#include "shell/ui/TextStyle.h"
#include "shell/ui/Widgets.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QLabel>
#include <QPainter>
#include <QResizeEvent>

PageNumberButton::PageNumberButton(int number, bool selected, QWidget* parent)
    : QAbstractButton(parent)
    , m_selected(selected)
{
    setObjectName(QStringLiteral("page-%1").arg(number));
    setText(QString::number(number));
    setFont(textFont(TextStyle::labelLarge));
    setFixedSize(44, 40);
    setCursor(Qt::PointingHandCursor);
}

void PageNumberButton::paintEvent(QPaintEvent*)
{
    const AppTheme theme = AppTheme::of(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF area(2, 0, 40, 40);
    if (m_selected || underMouse()) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(m_selected ? theme.primary() : theme.outlineVariant());
        painter.drawRoundedRect(area, 12, 12);
    }
    painter.setPen(m_selected ? theme.onPrimary() : theme.onSurface());
    painter.setFont(font());
    painter.drawText(area, Qt::AlignCenter, text());
}

ToolbarIconButton::ToolbarIconButton(const QIcon& icon, std::function<void()> onPress, QWidget* parent)
    : QToolButton(parent)
{
    setIcon(icon);
    setIconSize(QSize(22, 22));
    setEnabled(bool(onPress));
    if (onPress)
        connect(this, &QToolButton::clicked, this, [onPress] { onPress(); });
}

PaginationBar::PaginationBar(std::function<void(int)> onPage,
                             std::function<void(int)> onPageSize,
                             QWidget* parent)
    : QWidget(parent)
    , m_sizes(new QComboBox(this))
    , m_navigation(new QWidget(this))
    , m_navigationLayout(new QHBoxLayout(m_navigation))
    , m_onPage(std::move(onPage))
    , m_onPageSize(std::move(onPageSize))
{
    setObjectName(QStringLiteral("paginationBar"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    outer->addWidget(makeDivider(this));
    m_row = new QBoxLayout(QBoxLayout::LeftToRight);
    m_row->setContentsMargins(16, 16, 16, 16);
    m_row->setSpacing(12);
    m_sizes->setObjectName(QStringLiteral("pageSizeSelector"));
    m_sizes->setFixedWidth(116);
    m_row->addWidget(m_sizes, 0, Qt::AlignVCenter);
    m_row->addStretch();
    m_navigationLayout->setContentsMargins(0, 0, 0, 0);
    m_navigationLayout->setSpacing(0);
    m_row->addWidget(m_navigation, 0, Qt::AlignVCenter);
    outer->addLayout(m_row);
    connect(m_sizes, &QComboBox::activated, this, [this](int index) {
        if (m_updating || index < 0)
            return;
        if (m_onPageSize)
            m_onPageSize(m_sizes->itemData(index).toInt());
    });
    setState(1, 1, 20);
}

void PaginationBar::setState(int page, int pageCount, int pageSize)
{
    m_count = std::max(1, pageCount);
    m_page = std::clamp(page, 1, m_count);
    m_pageSize = pageSize;

    m_updating = true;
    m_sizes->clear();
    for (int size : pageSizeChoices(pageSize))
        m_sizes->addItem(QString::number(size), size);
    m_sizes->setCurrentIndex(m_sizes->findData(pageSize));
    m_updating = false;

    // The pressed button may be among them: it goes once its click has been handled.
    while (QLayoutItem* item = m_navigationLayout->takeAt(0)) {
        if (QWidget* widget = item->widget()) {
            widget->hide();
            widget->deleteLater();
        }
        delete item;
    }
    const QColor iconColor = AppTheme::of(this).onSurface();
    const int shown = m_page;
    auto* previous = new ToolbarIconButton(
        appIcon(AppIcon::chevronLeft, iconColor),
        shown > 1 ? std::function<void()>([this, shown] { m_onPage(shown - 1); }) : std::function<void()>(),
        m_navigation);
    previous->setObjectName(QStringLiteral("pagePrevious"));
    m_navigationLayout->addWidget(previous);
    for (int number : pageButtonSequence(m_page, m_count)) {
        if (number == 0) {
            auto* gap = makeLabel(QStringLiteral("…"), TextStyle::labelLarge, m_navigation);
            gap->setObjectName(QStringLiteral("pageGap"));
            gap->setContentsMargins(4, 0, 4, 0);
            m_navigationLayout->addWidget(gap);
            continue;
        }
        auto* button = new PageNumberButton(number, number == m_page, m_navigation);
        connect(button, &QAbstractButton::clicked, this, [this, number] { m_onPage(number); });
        m_navigationLayout->addWidget(button);
    }
    auto* next =
        new ToolbarIconButton(appIcon(AppIcon::chevronRight, iconColor),
                              shown < m_count ? std::function<void()>([this, shown] { m_onPage(shown + 1); })
                                              : std::function<void()>(),
                              m_navigation);
    next->setObjectName(QStringLiteral("pageNext"));
    m_navigationLayout->addWidget(next);
}

QList<int> PaginationBar::shownButtons() const { return pageButtonSequence(m_page, m_count); }

void PaginationBar::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The two parts sit at the two ends while they fit on one line, else one above the other.
    const int needed = 16 + m_sizes->width() + 12 + m_navigation->sizeHint().width() + 16;
    m_row->setDirection(event->size().width() >= needed ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
    m_row->setSpacing(event->size().width() >= needed ? 12 : 8);
}
