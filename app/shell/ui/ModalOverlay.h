#pragma once

#include <QPointer>
#include <QWidget>

// The modal layer of side panels and compact dialogs: a black backdrop at 45 % over the whole
// application (the overlay host, found up from any screen) holding one panel, either along the
// right edge at full height or centred. A press on the backdrop asks to dismiss. The overlay
// follows the host's size and deletes itself when closed.
class ModalOverlay final : public QWidget
{
    Q_OBJECT

public:
    enum class Placement
    {
        rightEdge,
        centered,
        bottomSheet, // full width along the bottom edge, 90 % of the height
        fullScreen,  // the host's whole area
    };

    // The dynamic property that marks the widget overlays cover (the app view sets it); without
    // one above `context`, its window.
    static constexpr const char* hostProperty = "brevanoOverlayHost";
    [[nodiscard]] static QWidget* hostFor(const QWidget* context);

    ModalOverlay(QWidget* host, Placement placement, QWidget* panel, int panelWidth);

    [[nodiscard]] QWidget* panel() const { return m_panel; }
    // Moves the panel to another placement (a dialog that fills a narrow window).
    void setPlacement(Placement placement);
    // Removes the overlay (once); closed() tells the owner.
    void close();
    [[nodiscard]] bool isClosing() const { return m_closing; }

signals:
    void backdropPressed();
    void escapePressed();
    void closed();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void layoutPanel();

    Placement m_placement;
    QPointer<QWidget> m_panel;
    int m_panelWidth;
    bool m_closing = false;
};
