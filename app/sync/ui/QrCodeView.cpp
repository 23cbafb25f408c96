/*
 * Turns text into a grid of dark and light modules once, when the view is built, and paints that
 * grid afresh at whatever pixel size is needed. Encoding throws if it fails, and so does the
 * view's constructor.
 */
#include "sync/ui/QrCodeView.h"

#include "core/errors/FormatError.h"

#include <QPainter>
#include <qrencode.h>

#include <memory>

namespace {

constexpr int quietModules = 2;

} // namespace

QrMatrix encodeQr(const QString& text)
{
    const QByteArray bytes = text.toUtf8();
    // Version 0 lets the library choose the smallest symbol that fits. The deleter frees it on
    // every path, including the throw.
    std::unique_ptr<QRcode, decltype(&QRcode_free)> code(
        QRcode_encodeString8bit(bytes.constData(), 0, QR_ECLEVEL_L), &QRcode_free);
    if (!code)
        throw FormatError(QStringLiteral("QR kodu oluşturulamadı"));
    QrMatrix matrix;
    matrix.size = code->width;
    matrix.dark.resize(static_cast<size_t>(code->width * code->width));
    // Only the lowest bit of each byte tells dark from light; the others describe the module's
    // role.
    for (size_t i = 0; i < matrix.dark.size(); ++i)
        matrix.dark[i] = (code->data[i] & 1) != 0;
    return matrix;
}

QImage renderQr(const QrMatrix& matrix, int side)
{
    QImage image(side, side, QImage::Format_RGB32);
    image.fill(Qt::white);
    const int modules = matrix.size + 2 * quietModules;
    if (matrix.size == 0 || side < modules)
        return image;
    // Whole pixels per module keep every module square and sharp; the rest centres the code.
    const int cell = side / modules;
    // With 25 modules and a side of 200, cell is 200 / 29 = 6 and offset is (200 - 150) / 2 = 25.
    const int offset = (side - cell * matrix.size) / 2;
    QPainter painter(&image);
    for (int y = 0; y < matrix.size; ++y) {
        for (int x = 0; x < matrix.size; ++x) {
            if (matrix.at(x, y))
                painter.fillRect(offset + x * cell, offset + y * cell, cell, cell, Qt::black);
        }
    }
    return image;
}

QrCodeView::QrCodeView(const QString& text, int side, QWidget* parent)
    : QWidget(parent)
    , m_text(text)
    , m_matrix(encodeQr(text))
{
    setFixedSize(side, side);
    setToolTip(text);
}

QImage QrCodeView::image(int scale) const { return renderQr(m_matrix, width() * scale); }

void QrCodeView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const qreal ratio = devicePixelRatioF();
    // Rendered in device pixels: a width of 200 at ratio 1.5 gives 300, drawn across 200 logical
    // units without rescaling.
    QImage picture = renderQr(m_matrix, qRound(width() * ratio));
    picture.setDevicePixelRatio(ratio);
    painter.drawImage(QPointF(0, 0), picture);
}
