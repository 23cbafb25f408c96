#pragma once

// The floor's tables as one painted grid: equal tiles (`TableTileFace`) in as many columns as
// fit, each at most 230 wide and 168 high, 16 apart, stretched to fill the row; its height
// follows its width, so it sits in a vertical scroll area. It draws only the tiles a paint
// needs, taps and keys (arrows, Enter, Space) pick a tile, and new faces for the same tables
// repaint just the tiles that changed. A tile whose status or value changes eases into its new
// colours and cross-fades its value over 320 ms (at once without animations); the time comes
// from the clock it is given, so a test sees every step.
// Key: "tables-grid"; each tile is a keyed region "table-" + its name.
#include "core/time/Clock.h"
#include "pos/ui/TableTileFace.h"
#include "shell/ui/PaintedButtons.h"

#include <QHash>
#include <QTimer>
#include <QWidget>

#include <memory>

class FloorGrid final : public QWidget, public PaintedButtons
{
    Q_OBJECT

public:
    static constexpr int spacing = 16;
    static constexpr int changeMs = 320;

    explicit FloorGrid(std::shared_ptr<Clock> clock, QWidget* parent = nullptr);

    // Shows these tiles. The same tables in the same order keep their places and only the tiles
    // whose face changed are repainted (and animate); any other list is laid out anew.
    void setTiles(QList<TableTileFace> faces);
    [[nodiscard]] const QList<TableTileFace>& tiles() const { return m_faces; }
    // The tile with this key ("table-" + name), or null.
    [[nodiscard]] const TableTileFace* tile(const QString& key) const;
    // The change a tile is going through now, or none when it shows its face at rest.
    [[nodiscard]] std::optional<TileChange> changeOf(const QString& key) const;

    // Taps the tile at this index (a click, Enter or Space, an assistive tool's press).
    void activate(qsizetype index);

    [[nodiscard]] QRect tileRect(qsizetype index) const;
    // The tile under this point, or -1 (between tiles, below the last).
    [[nodiscard]] qsizetype tileAt(QPoint point) const;
    [[nodiscard]] std::optional<QRect> keyedRegion(const QString& key) const override;

    // To assistive tools each tile is a button named after its table; its description is the
    // status, the details, the caption with its value and the tickets notice.
    [[nodiscard]] qsizetype buttonCount() const override { return m_faces.size(); }
    [[nodiscard]] QString buttonKey(qsizetype index) const override;
    [[nodiscard]] QRect buttonRect(qsizetype index) const override { return tileRect(index); }
    [[nodiscard]] QString buttonName(qsizetype index) const override { return m_faces.at(index).name; }
    [[nodiscard]] QString buttonDescription(qsizetype index) const override;
    [[nodiscard]] qsizetype focusedButton() const override { return m_focus; }
    void pressButton(qsizetype index) override { activate(index); }
    [[nodiscard]] qsizetype buttonAt(QPoint point) const override { return tileAt(point); }

    [[nodiscard]] bool hasHeightForWidth() const override { return true; }
    [[nodiscard]] int heightForWidth(int width) const override;
    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QSize minimumSizeHint() const override { return {0, 0}; }

signals:
    void tileTapped(const QString& tableId);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    struct Change
    {
        TableStatusColors fromColors;
        QString fromValue;
        qint64 startedAt = 0;
    };

    [[nodiscard]] int columnsFor(int width) const;
    [[nodiscard]] qsizetype indexOf(const QString& key) const;
    [[nodiscard]] std::optional<TileChange> changeAt(const QString& tableId, qint64 nowMs) const;
    void startChange(const TableTileFace& from, const TableTileFace& to, qint64 nowMs);
    void stepChanges();
    void moveFocus(qsizetype index);

    std::shared_ptr<Clock> m_clock;
    QList<TableTileFace> m_faces;
    QHash<QString, Change> m_changes; // by table id
    QTimer m_frames;
    qsizetype m_pressed = -1;
    qsizetype m_focus = -1;
};
