#include "HostWindow.h"

#include <QVBoxLayout>

HostWindow::HostWindow()
    : m_layout(new QVBoxLayout(this))
{
    setObjectName(QStringLiteral("hostWindow"));
    setWindowTitle(QStringLiteral("brevano"));
    // Logical units: Qt's high-DPI scaling maps them to the monitor.
    move(origin);
    resize(size);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
}

void HostWindow::attachContent(QWidget* content)
{
    delete m_content;
    m_content = content;
    m_layout->addWidget(content);
    content->setFocus();
}
