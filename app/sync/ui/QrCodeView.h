#pragma once

#include <QImage>
#include <QString>
#include <QWidget>

#include <vector>

// A QR code's modules: `size` x `size`, dark where true.
struct QrMatrix
{
    int size = 0;
    std::vector<bool> dark;

    [[nodiscard]] bool at(int x, int y) const { return dark[static_cast<size_t>(y * size + x)]; }
};

// The text as a QR code of the smallest version that holds it, error correction L, 8-bit bytes.
// Throws FormatError when the text does not fit a QR code.
[[nodiscard]] QrMatrix encodeQr(const QString& text);

// Black square modules on white, with a quiet zone of two modules, scaled to fill `side` pixels.
[[nodiscard]] QImage renderQr(const QrMatrix& matrix, int side);

// A square QR code of a text at a fixed logical size, on white whatever the theme.
class QrCodeView final : public QWidget
{
    Q_OBJECT

public:
    QrCodeView(const QString& text, int side, QWidget* parent = nullptr);

    [[nodiscard]] const QString& text() const { return m_text; }
    // The picture as drawn, at `scale` times the logical size.
    [[nodiscard]] QImage image(int scale = 1) const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_text;
    QrMatrix m_matrix;
};
