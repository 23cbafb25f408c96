#pragma once

#include <QString>
#include <QWidget>

#include <functional>

// Ten colour circles of 34 px to choose from, 8 apart, wrapping. The swatch equal to the selected
// colour (compared in capitals) has a 3 px border in the on-surface colour and a white check
// mark; tapping one reports its text exactly as listed ("#197FE6").
// Keys: "swatch-#197FE6" and so on.
class ColorSwatchPicker final : public QWidget
{
    Q_OBJECT

public:
    static const QStringList& swatches();

    ColorSwatchPicker(const QString& selected,
                      std::function<void(const QString&)> onChanged,
                      QWidget* parent = nullptr);

    void setSelected(const QString& selected);
    [[nodiscard]] QString selectedSwatch() const;

private:
    QString m_selected;
    std::function<void(const QString&)> m_onChanged;
};
