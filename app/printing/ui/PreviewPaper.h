#pragma once

#include "printing/PreviewOutput.h"

#include <QWidget>

// One preview output drawn as a receipt on white paper: text lines in a monospace font (wide and
// tall sizes stretched), feeds as space, images at their printed width, and "— paper cut —" at
// the end. Scaled down as a whole when the space is narrower than the paper.
// Keys: "receipt-paper".
class PreviewPaper final : public QWidget
{
    Q_OBJECT

public:
    explicit PreviewPaper(PreviewOutput output, QWidget* parent = nullptr);

    // The sheet's width at full size: 12 × 0.6 px per character and 16 px of margin each side.
    [[nodiscard]] static qreal paperWidth(int charsPerLine) { return charsPerLine * 12 * 0.6 + 32; }

    // Shows another output in place of the current one.
    void setOutput(PreviewOutput output);
    [[nodiscard]] const PreviewOutput& output() const { return m_output; }

    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] bool hasHeightForWidth() const override { return true; }
    [[nodiscard]] int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    [[nodiscard]] qreal contentHeight() const;

    PreviewOutput m_output;
};
