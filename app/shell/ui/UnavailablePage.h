#pragma once

#include <QWidget>

// The honest page of a route whose part of the system is not built yet: the page's title over
// "Not available yet" and a line saying so.
// Key: "unavailablePage".
class UnavailablePage final : public QWidget
{
    Q_OBJECT

public:
    UnavailablePage(const QString& title, QWidget* parent = nullptr);
};
