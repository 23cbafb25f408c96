/*
 * Paints a list of table faces as a grid of equal tiles and turns clicks and keys into taps on
 * them. No layout is stored: columnsFor and tileRect work from the current width, and painting,
 * hit testing and keyboard moves all go through them. Data comes in by setTiles, which swaps the
 * faces and records a change for a tile that should ease; a timer then asks for repaints and
 * paintEvent blends by the clock. The pressed and focused tiles are indexes into the current list,
 * so a new set of tables clears the one and clamps the other.
 */
#include "pos/ui/FloorGrid.h"

#include "pos/ui/TableStatusChip.h"
#include "shell/AppLocalizations.h"
#include "shell/ui/Animations.h"
#include "shell/ui/AppColors.h"
#include "shell/ui/AppTheme.h"

#include <QEasingCurve>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollArea>

#include <algorithm>

FloorGrid::FloorGrid(std::shared_ptr<Clock> clock, QWidget* parent)
    : QWidget(parent)
    , m_clock(std::move(clock))
{
    setObjectName(QStringLiteral("tables-grid"));
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    installPaintedButtonsAccessibility();
    // Frames only ask for a repaint: where a change stands comes from the clock.
    m_frames.setInterval(16);
    connect(&m_frames, &QTimer::timeout, this, &FloorGrid::stepChanges);
}

void FloorGrid::setTiles(QList<TableTileFace> faces)
{
    // The size test must come first: std::equal reads as many items from m_faces as faces holds.
    const bool sameTables =
        faces.size() == m_faces.size() &&
        std::equal(faces.cbegin(), faces.cend(), m_faces.cbegin(),
                   [](const TableTileFace& a, const TableTileFace& b) { return a.tableId == b.tableId; });
    if (!sameTables) {
        m_faces = std::move(faces);
        m_changes.clear();
        m_frames.stop();
        // The index of a press under way could now mean another table, so its release must not
        // tap.
        m_pressed = -1;
        // Focus on index 7 with five new tiles moves to 4; an empty list gives -1, which stands
        // for no focused tile.
        m_focus = std::min(m_focus, m_faces.size() - 1);
        updateGeometry();
        update();
        return;
    }
    // One reading serves the whole batch, so tiles that change together ease in step.
    const qint64 now = m_clock->nowMs();
    const bool animate = animationsEnabled(this) && isVisible();
    for (qsizetype i = 0; i < faces.size(); ++i) {
        if (faces[i] == m_faces[i])
            continue;
        // startChange needs the old face, so it runs before the assignment below overwrites it.
        // Where only other texts differ, the tile is repainted without easing.
        if (animate && (faces[i].status != m_faces[i].status || faces[i].value != m_faces[i].value))
            startChange(m_faces[i], faces[i], now);
        m_faces[i] = std::move(faces[i]);
        update(tileRect(i));
    }
    if (!m_changes.isEmpty() && !m_frames.isActive())
        m_frames.start();
}

// Stores only where the easing starts. The target is not kept, as paintEvent takes it from the
// current face, and the insert replaces an earlier entry, so a table has at most one change
// running.
void FloorGrid::startChange(const TableTileFace& from, const TableTileFace& to, qint64 nowMs)
{
    // A tile caught mid-change starts the next one from the colours it shows now.
    const TableStatusColors& old = AppColors::of(this).forStatus(from.status);
    const std::optional<TileChange> running = changeAt(from.tableId, nowMs);
    Change change;
    change.fromColors = running ? blendColors(running->fromColors, old, running->progress) : old;
    change.fromValue = from.value;
    change.startedAt = nowMs;
    m_changes.insert(to.tableId, change);
}

// Works out the progress of a change from the clock alone, so late or missed frames do not slow
// it. At 80 ms, linear is 80 / 320 = 0.25 and the cubic curve gives 4 × 0.25³ = 0.0625. From 320
// ms on the tile counts as at rest, even while its entry still waits for stepChanges to remove it;
// a clock that went back counts as progress 0.
std::optional<TileChange> FloorGrid::changeAt(const QString& tableId, qint64 nowMs) const
{
    const auto found = m_changes.constFind(tableId);
    if (found == m_changes.cend())
        return std::nullopt;
    const qreal linear = std::clamp(qreal(nowMs - found->startedAt) / changeMs, qreal(0), qreal(1));
    if (linear >= 1)
        return std::nullopt;
    static const QEasingCurve easing(QEasingCurve::InOutCubic);
    return TileChange{found->fromColors, found->fromValue, easing.valueForProgress(linear)};
}

std::optional<TileChange> FloorGrid::changeOf(const QString& key) const
{
    const qsizetype index = indexOf(key);
    return index < 0 ? std::nullopt : changeAt(m_faces[index].tableId, m_clock->nowMs());
}

// Runs on each timer tick: repaints the tiles that are changing, drops the finished changes and
// stops the timer after the last one.
void FloorGrid::stepChanges()
{
    const qint64 now = m_clock->nowMs();
    for (qsizetype i = 0; i < m_faces.size() && !m_changes.isEmpty(); ++i) {
        const auto found = m_changes.find(m_faces[i].tableId);
        if (found == m_changes.end())
            continue;
        if (now - found->startedAt >= changeMs)
            m_changes.erase(found);
        // Also reached for a change just erased: this last repaint draws the tile in its final
        // colours.
        update(tileRect(i));
    }
    if (m_changes.isEmpty())
        m_frames.stop();
}

const TableTileFace* FloorGrid::tile(const QString& key) const
{
    const qsizetype index = indexOf(key);
    return index < 0 ? nullptr : &m_faces[index];
}

// Matches on the name shown on the tile, not on the table id; if two tiles share a name, the first
// one is found.
qsizetype FloorGrid::indexOf(const QString& key) const
{
    static const QString prefix = QStringLiteral("table-");
    if (!key.startsWith(prefix))
        return -1;
    const QStringView name = QStringView(key).mid(prefix.size());
    for (qsizetype i = 0; i < m_faces.size(); ++i) {
        if (m_faces[i].name == name)
            return i;
    }
    return -1;
}

std::optional<QRect> FloorGrid::keyedRegion(const QString& key) const
{
    const qsizetype index = indexOf(key);
    return index < 0 ? std::nullopt : std::optional(tileRect(index));
}

QString FloorGrid::buttonKey(qsizetype index) const
{
    return QStringLiteral("table-") + m_faces.at(index).name;
}

QString FloorGrid::buttonDescription(qsizetype index) const
{
    const TableTileFace& face = m_faces.at(index);
    QStringList parts{TableStatusChip::label(face.status, AppLocalizations::of(this).isTurkish())};
    parts << face.details << face.caption + QLatin1Char(' ') + face.value;
    if (!face.ticketsNotice.isEmpty())
        parts << face.ticketsNotice;
    return parts.join(QStringLiteral(", "));
}

int FloorGrid::columnsFor(int width) const
{
    // The fewest columns that keep every tile within its widest.
    constexpr int widest = TableTileFace::maxWidth;
    // Width 1000 with tiles of 230 gives (1000 + 16 + 229) / 246 = 5 columns. At width 0 the
    // division gives 0, and the max keeps one column so that callers can divide by the result.
    return std::max(1, (width + spacing + widest - 1) / (widest + spacing));
}

QRect FloorGrid::tileRect(qsizetype index) const
{
    const int columns = columnsFor(width());
    // At width 1000 with five columns this is (1000 - 64) / 5 = 187; the pixel that the division
    // drops stays empty at the right edge.
    const int tileWidth = std::max(1, (width() - (columns - 1) * spacing) / columns);
    const int column = int(index % columns);
    const int row = int(index / columns);
    return {column * (tileWidth + spacing), row * (TableTileFace::tileHeight + spacing), tileWidth,
            TableTileFace::tileHeight};
}

// Inverts tileRect by division. A gap counts with the tile before it, so the last check is what
// refuses it: at width 1000 the step is 187 + 16 = 203, x = 190 gives column 0, but that tile ends
// at 186 and the answer is -1.
qsizetype FloorGrid::tileAt(QPoint point) const
{
    if (point.x() < 0 || point.y() < 0 || point.x() >= width())
        return -1;
    const int columns = columnsFor(width());
    const int tileWidth = std::max(1, (width() - (columns - 1) * spacing) / columns);
    const int column = std::min(point.x() / (tileWidth + spacing), columns - 1);
    const qsizetype index = qsizetype(point.y() / (TableTileFace::tileHeight + spacing)) * columns + column;
    if (index >= m_faces.size() || !tileRect(index).contains(point))
        return -1;
    return index;
}

int FloorGrid::heightForWidth(int width) const
{
    if (m_faces.isEmpty())
        return 0;
    const int columns = columnsFor(width);
    // Rounds up, so a part-filled row counts: seven tiles in five columns make (7 + 4) / 5 = 2
    // rows, with one gap between them.
    const int rows = int((m_faces.size() + columns - 1) / columns);
    return rows * TableTileFace::tileHeight + (rows - 1) * spacing;
}

QSize FloorGrid::sizeHint() const
{
    return {TableTileFace::maxWidth, heightForWidth(TableTileFace::maxWidth)};
}

void FloorGrid::paintEvent(QPaintEvent* event)
{
    if (m_faces.isEmpty())
        return;
    const QRect dirty = event->rect();
    const int rowHeight = TableTileFace::tileHeight + spacing;
    const int columns = columnsFor(width());
    // Narrows the loop to the rows the dirty area touches. With rows 184 apart and five columns, a
    // dirty area from y 200 to 400 covers rows 1 and 2, so tiles 5 to 14.
    const qsizetype first = qsizetype(std::max(0, dirty.top() / rowHeight)) * columns;
    const qsizetype last = std::min(m_faces.size(), qsizetype(dirty.bottom() / rowHeight + 1) * columns);
    if (first >= last)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const TilePainter tiles(devicePixelRatioF());
    const AppColors& colors = AppColors::of(this);
    const AppTheme theme = AppTheme::of(this);
    const QColor badge = theme.error();
    const QColor onBadge = theme.onError();
    // One time for the whole paint, and the clock is read only when something is changing.
    const qint64 now = m_changes.isEmpty() ? 0 : m_clock->nowMs();
    for (qsizetype i = first; i < last; ++i) {
        const QRect frame = tileRect(i);
        if (!frame.intersects(dirty))
            continue;
        const TableTileFace& face = m_faces[i];
        const std::optional<TileChange> change =
            m_changes.isEmpty() ? std::nullopt : changeAt(face.tableId, now);
        tiles.paint(painter, frame, face, colors.forStatus(face.status), badge, onBadge,
                    hasFocus() && i == m_focus, change ? &*change : nullptr);
    }
}

void FloorGrid::mousePressEvent(QMouseEvent* event)
{
    m_pressed = event->button() == Qt::LeftButton ? tileAt(event->position().toPoint()) : -1;
    if (m_pressed >= 0)
        event->accept();
    else
        QWidget::mousePressEvent(event);
}

void FloorGrid::mouseReleaseEvent(QMouseEvent* event)
{
    // Any release ends the press, and a tap needs the left button to go down and up on the same
    // tile.
    const qsizetype pressed = std::exchange(m_pressed, -1);
    if (event->button() != Qt::LeftButton || pressed < 0 || tileAt(event->position().toPoint()) != pressed) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    event->accept();
    activate(pressed);
}

void FloorGrid::activate(qsizetype index)
{
    // An index outside the list is ignored, so a press on a tile that is gone does nothing.
    if (index >= 0 && index < m_faces.size())
        emit tileTapped(m_faces[index].tableId);
}

void FloorGrid::keyPressEvent(QKeyEvent* event)
{
    if (m_faces.isEmpty()) {
        QWidget::keyPressEvent(event);
        return;
    }
    const qsizetype columns = columnsFor(width());
    // The focus can still be -1 if the grid was empty when it gained the focus; the keys then
    // start from the first tile.
    const qsizetype at = std::max<qsizetype>(m_focus, 0);
    switch (event->key()) {
    case Qt::Key_Left:
        moveFocus(at - 1);
        break;
    case Qt::Key_Right:
        moveFocus(at + 1);
        break;
    case Qt::Key_Up:
        moveFocus(at - columns);
        break;
    case Qt::Key_Down:
        moveFocus(at + columns);
        break;
    case Qt::Key_Home:
        moveFocus(0);
        break;
    case Qt::Key_End:
        moveFocus(m_faces.size() - 1);
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        activate(at);
        break;
    default:
        QWidget::keyPressEvent(event);
        return;
    }
    event->accept();
}

// A target outside the list leaves the focus where it is: with seven tiles in five columns, Down
// from tile 3 asks for 8 and nothing moves. Left from the start of a row goes to the end of the
// row above, as the index simply drops by one.
void FloorGrid::moveFocus(qsizetype index)
{
    if (index < 0 || index >= m_faces.size())
        return;
    if (m_focus >= 0)
        update(tileRect(m_focus));
    m_focus = index;
    const QRect frame = tileRect(index);
    update(frame);
    // Keep the focused tile in sight inside the scroll area that holds the grid.
    for (QWidget* up = parentWidget(); up; up = up->parentWidget()) {
        if (auto* scroll = qobject_cast<QScrollArea*>(up); scroll && scroll->widget()) {
            const QPoint centre = mapTo(scroll->widget(), frame.center());
            // The margins are half a tile plus the spacing, so the whole tile is scrolled into
            // view and not just its centre.
            scroll->ensureVisible(centre.x(), centre.y(), frame.width() / 2 + spacing,
                                  frame.height() / 2 + spacing);
            break;
        }
    }
}

void FloorGrid::focusInEvent(QFocusEvent* event)
{
    QWidget::focusInEvent(event);
    // The first focus picks the first tile; later ones return to the tile that had it.
    if (m_focus < 0 && !m_faces.isEmpty())
        m_focus = 0;
    if (m_focus >= 0)
        update(tileRect(m_focus));
}

void FloorGrid::focusOutEvent(QFocusEvent* event)
{
    QWidget::focusOutEvent(event);
    if (m_focus >= 0)
        update(tileRect(m_focus));
}
