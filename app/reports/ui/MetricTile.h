#pragma once

#include <QString>
#include <QWidget>

// A small figure: the label in upper case (plain Unicode mapping: "Kişi" shows as "KIŞI") in the
// small label style, spaced out and muted, and 2 below it the value in the large title style at
// weight 800.
class MetricTile final : public QWidget
{
    Q_OBJECT

public:
    MetricTile(const QString& label, const QString& value, QWidget* parent = nullptr);
};
