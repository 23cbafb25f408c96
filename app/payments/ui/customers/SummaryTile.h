#pragma once

// A figure under its caption: the caption in small muted capitals, the value large and heavy.
// With `valueKey`, the value label carries that key.
#include <QColor>
#include <QWidget>

#include <optional>

class QLabel;

class SummaryTile final : public QWidget
{
    Q_OBJECT

public:
    SummaryTile(const QString& caption, const QString& valueKey, QWidget* parent = nullptr);

    void setValue(const QString& value, std::optional<QColor> colour = std::nullopt);
    // A view in place of the value text (a balance badge).
    void setValueView(QWidget* view);

private:
    QLabel* m_value;
};
