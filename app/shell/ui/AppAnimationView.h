#pragma once

#include "shell/ui/AppIcon.h"

#include <QImage>
#include <QWidget>

#include <memory>

class QTimer;

namespace rlottie {
class Animation;
}

// The application's JSON animations, each with its asset and whether it repeats.
enum class AppAnimation
{
    loading, // "loading.json", repeats
    empty,   // "empty.json", repeats
    success, // "success.json", plays once
};

[[nodiscard]] QString appAnimationResource(AppAnimation animation);
[[nodiscard]] bool appAnimationRepeats(AppAnimation animation);

// A square showing one of the animations fitted inside it, or the fallback icon centred when it
// can't be loaded or animations are off.
class AppAnimationView final : public QWidget
{
    Q_OBJECT

public:
    AppAnimationView(AppAnimation animation, int size, AppIcon fallback, QWidget* parent = nullptr);
    ~AppAnimationView() override;

    // True while the animation (not the fallback icon) is shown.
    [[nodiscard]] bool isAnimated() const { return bool(m_animation); }
    [[nodiscard]] QSize sizeHint() const override { return QSize(m_size, m_size); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void renderFrame();

    AppAnimation m_kind;
    int m_size;
    AppIcon m_fallback;
    std::unique_ptr<rlottie::Animation> m_animation;
    QTimer* m_timer;
    QImage m_frame;
    std::size_t m_frameIndex = 0;
};
