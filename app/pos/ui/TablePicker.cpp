/*
 * Builds the sheet on which the user taps one dining table and returns that choice through a
 * coroutine task. showTablePicker binds the locale, the floor data, the excluded id, the title and
 * the filter into a builder, which receives the dialog and returns its content widget. The builder
 * first indexes tickets by table, then goes through the sections and adds a heading and a row of
 * tiles for those with something to offer. A tapped tile finishes the dialog with its table, and
 * the cancel button dismisses it. The floor is held as a copy, so an open picker does not follow
 * later changes.
 */
#include "pos/ui/TablePicker.h"

#include "pos/FloorStatus.h"
#include "shell/AppLocalizations.h"
#include "shell/ui/AppColors.h"
#include "shell/ui/CompactDialog.h"
#include "shell/ui/FlowLayout.h"
#include "shell/ui/TextStyle.h"
#include "shell/ui/Widgets.h"

#include <QAbstractButton>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// One table offered by the picker: 96 x 64 in its status's fill with a 1.5 border, its name bold.
class TablePickerTile final : public QAbstractButton
{
public:
    TablePickerTile(const DiningTable& table, TableStatus status, QWidget* parent)
        : QAbstractButton(parent)
        , m_status(status)
    {
        // The key uses the name and not the id, so tables of the same name in two sections share
        // one key.
        setObjectName(QStringLiteral("pick-") + table.name);
        setText(table.name);
        setFixedSize(96, 64);
        setCursor(Qt::PointingHandCursor);
        QFont bold = textFont(TextStyle::titleSmall);
        bold.setWeight(QFont::Bold);
        setFont(bold);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const TableStatusColors& colors = AppColors::of(this).forStatus(m_status);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(colors.border, 1.5));
        painter.setBrush(colors.fill);
        // The outline is inset by 0.75, half the pen's 1.5, because a stroke is centred on its
        // path and its outer half would otherwise be cut off at the widget's edge.
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.75, 0.75, -0.75, -0.75), 12, 12);
        painter.setPen(colors.foreground);
        painter.setFont(font());
        // The text keeps 6 free on both sides: of the 96 width, 84 are left, and the name is cut
        // with an ellipsis to that same 84.
        painter.drawText(rect().adjusted(6, 0, -6, 0), Qt::AlignCenter,
                         fontMetrics().elidedText(text(), Qt::ElideRight, width() - 12));
    }

private:
    TableStatus m_status;
};

std::function<QWidget*(CompactDialog*)> pickerBuilder(AppLocalizations l10n,
                                                      FloorInputs floor,
                                                      std::optional<QString> excluded,
                                                      QString title,
                                                      TablePickFilter filter)
{
    // Everything is captured by value because the builder outlives this call; references to the
    // parameters would dangle.
    return [l10n, floor, excluded, title, filter](CompactDialog* dialog) -> QWidget* {
        auto* content = new QWidget(dialog);
        content->setObjectName(QStringLiteral("table-picker"));
        auto* layout = new QVBoxLayout(content);
        layout->setContentsMargins(24, 24, 24, 24);
        layout->setSpacing(12);
        auto* heading = makeLabel(title, TextStyle::headlineSmall, content);
        heading->setObjectName(QStringLiteral("table-picker-title"));
        heading->setWordWrap(true);
        layout->addWidget(heading);

        // Keeps the first ticket met for a table and skips later ones, so it is the oldest only as
        // long as activeTickets comes in opening order. Tickets without a table are left out.
        QHash<QString, Ticket> oldest;
        for (const Ticket& ticket : floor.activeTickets) {
            if (ticket.tableId && !oldest.contains(*ticket.tableId))
                oldest.insert(*ticket.tableId, ticket);
        }
        bool offered = false;
        for (const Section& section : floor.sections) {
            QList<DiningTable> tables;
            for (const DiningTable& table : floor.tables) {
                // An empty `excluded` equals no id, so without an exclusion no table is dropped
                // here.
                if (table.sectionId != section.id || table.id == excluded)
                    continue;
                // Occupied means holding an active ticket; a table that is merely reserved is
                // filtered out too.
                if (filter == TablePickFilter::occupiedOnly && !oldest.contains(table.id))
                    continue;
                tables.append(table);
            }
            // Leaving before the heading is made keeps a section without offers from showing a
            // bare title.
            if (tables.isEmpty())
                continue;
            offered = true;
            layout->addWidget(makeLabel(section.name, TextStyle::titleSmall, content, QFont::DemiBold));
            auto* wrap = new QWidget(content);
            auto* flow = new FlowLayout(wrap, 8, 8);
            for (const DiningTable& table : tables) {
                const auto ticket = oldest.constFind(table.id);
                const auto reserved = floor.reservedTables.constFind(table.id);
                // A missing hash entry becomes an empty optional, so tableStatusOf sees "no
                // ticket" or "no reservation" and not a default-made one.
                const TableStatus status = tableStatusOf(
                    ticket != oldest.constEnd() ? std::optional<Ticket>(*ticket) : std::nullopt,
                    reserved != floor.reservedTables.constEnd() ? std::optional<Reservation>(*reserved)
                                                                : std::nullopt);
                auto* tile = new TablePickerTile(table, status, wrap);
                // The table is captured by value, since the `tables` list is gone by the time of
                // the click. The dialog is the connection's context, so the handler ends with it.
                QObject::connect(tile, &QAbstractButton::clicked, dialog,
                                 [dialog, table] { dialog->finish(table); });
                flow->addWidget(tile);
            }
            layout->addWidget(wrap);
        }
        // Reached when no section had a tile, for example when the excluded table is the only one
        // on the floor.
        if (!offered) {
            auto* none = makeLabel(l10n.pick(QStringLiteral("Birleştirilecek başka açık masa yok"),
                                             QStringLiteral("There are no other open tables to merge")),
                                   TextStyle::bodyMedium, content);
            none->setObjectName(QStringLiteral("table-picker-empty"));
            none->setWordWrap(true);
            setMuted(none);
            layout->addWidget(none);
        }
        auto* cancel = new QPushButton(l10n.pick(QStringLiteral("İptal"), QStringLiteral("Cancel")), content);
        cancel->setObjectName(QStringLiteral("table-picker-cancel"));
        cancel->setProperty("variant", QStringLiteral("text"));
        QObject::connect(cancel, &QPushButton::clicked, dialog, [dialog] { dialog->dismiss(); });
        layout->addWidget(cancel, 0, Qt::AlignRight);
        return content;
    };
}

} // namespace

QCoro::Task<std::optional<DiningTable>> showTablePicker(QWidget* context,
                                                        FloorInputs floor,
                                                        std::optional<QString> excludedTableId,
                                                        QString title,
                                                        TablePickFilter filter)
{
    // The locale is read from `context` right here, before the sheet exists. The task is passed on
    // as it is; this function does not await anything itself.
    return showAppBottomSheet<DiningTable>(
        context, pickerBuilder(AppLocalizations::of(context), std::move(floor), std::move(excludedTableId),
                               std::move(title), filter));
}
