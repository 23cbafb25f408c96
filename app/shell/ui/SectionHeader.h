#pragma once

#include <QWidget>

class QLabel;

// An upper-case heading in the muted colour with letter spacing 1.1, taking the free width, with
// an optional view after it; 16 px above and 8 px below.
class SectionHeader final : public QWidget
{
    Q_OBJECT

public:
    SectionHeader(const QString& title, QWidget* parent = nullptr, QWidget* trailing = nullptr);

    [[nodiscard]] QString text() const;

private:
    QLabel* m_title;
};
