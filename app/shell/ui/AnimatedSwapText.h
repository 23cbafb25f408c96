#pragma once

#include <QWidget>

class QVariantAnimation;

// A one-line text that animates when it changes: over 320 ms the new text fades in while
// sliding up from 35 % of its height below its place (ease-out cubic) and the old one fades out
// (ease-in cubic), both left-aligned and centred vertically. The same text does not animate;
// without animations the text just changes.
class AnimatedSwapText final : public QWidget
{
    Q_OBJECT

public:
    static constexpr int durationMs = 320;

    explicit AnimatedSwapText(const QString& text = {}, QWidget* parent = nullptr);

    void setText(const QString& text);
    [[nodiscard]] const QString& text() const { return m_text; }
    [[nodiscard]] bool isAnimating() const;
    [[nodiscard]] QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_text;
    QString m_previous;
    qreal m_progress = 1;
    QVariantAnimation* m_swap;
};
