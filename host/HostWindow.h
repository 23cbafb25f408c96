#pragma once

#include <QWidget>

class QVBoxLayout;

// The program's one top-level window; the application's root view is its only content.
class HostWindow final : public QWidget
{
    Q_OBJECT

public:
    static constexpr QPoint origin{10, 10};
    static constexpr QSize size{1280, 720};

    HostWindow();

    void attachContent(QWidget* content);
    QWidget* content() const { return m_content; }

private:
    QVBoxLayout* m_layout;
    QWidget* m_content = nullptr;
};
