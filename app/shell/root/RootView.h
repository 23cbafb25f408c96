#pragma once

#include <QWidget>

// The application's root view: the window's only content, hosting the current page.
class RootView final : public QWidget
{
    Q_OBJECT

public:
    explicit RootView(QWidget* parent = nullptr);
};
