/*
 * Shows a customer's ledger as painted rows. The model holds the page and one slot per row; line()
 * fills a slot from its movement the first time it is asked for, and both data() and the delegate
 * read the row through it. A new page or new method names empty the slots, so texts are never kept
 * past the data they were made from. The view turns a click into the row's ticket id, and takes
 * its height from the delegate's row height and the model's row count.
 */
#include "payments/ui/customers/AccountActivityList.h"

#include "core/money/MoneyFormatter.h"
#include "core/time/DateTimeText.h"
#include "shell/AppLocalizations.h"
#include "shell/ui/AppColors.h"
#include "shell/ui/AppIcon.h"
#include "shell/ui/AppTheme.h"
#include "shell/ui/TextStyle.h"

#include <QPainter>
#include <QStyledItemDelegate>

#include <algorithm>

namespace {

constexpr int marginLeft = 20;
constexpr int marginRight = 16;
constexpr int marginVertical = 10;
constexpr int spacing = 12;
constexpr int lineGap = 2;
constexpr int avatarSize = 40;
constexpr int iconSize = 22;
// Caps the height asked for in sizeHint(), not the number of rows in the model.
constexpr int shownRows = 10;

QString pick(bool turkish, const char* tr, const char* en) { return QString::fromUtf8(turkish ? tr : en); }

// Paints a row: the avatar, the title over the muted subtitle, the signed amount over the running
// balance at the end, a divider at the foot. Fonts, colours and the two icons are fixed for the
// list's life (a change of theme or language builds a new page).
class ActivityRowDelegate final : public QStyledItemDelegate
{
public:
    explicit ActivityRowDelegate(AccountActivityList* list)
        : QStyledItemDelegate(list)
        , m_list(list)
        , m_titleFont(textFont(TextStyle::bodyLarge, 500))
        , m_subtitleFont(textFont(TextStyle::bodyMedium))
        , m_amountFont(textFont(TextStyle::bodyLarge, 600))
        , m_balanceFont(textFont(TextStyle::bodySmall))
        , m_theme(AppTheme::of(list))
        , m_colors(AppColors::of(list))
    {
        const qreal ratio = list->devicePixelRatioF();
        m_debitAvatar = avatar(QStringLiteral("credit_card"), m_theme.error(), ratio);
        m_creditAvatar = avatar(QStringLiteral("payments"), m_colors.success, ratio);
        // Height of the left column, title over subtitle; the right column is measured the same
        // way below. Both come from the same fonts and gap that paint() uses, so the two must
        // change together.
        const int texts =
            QFontMetrics(m_titleFont).height() + lineGap + QFontMetrics(m_subtitleFont).height();
        const int trailing =
            QFontMetrics(m_amountFont).height() + lineGap + QFontMetrics(m_balanceFont).height();
        // The tallest of avatar and text columns sets the height, plus both margins and one pixel
        // for the divider. With columns of 38 and 36 the avatar wins: 20 + 40 + 1 = 61.
        m_rowHeight = 2 * marginVertical + std::max({avatarSize, texts, trailing}) + 1;
    }

    [[nodiscard]] int rowHeight() const { return m_rowHeight; }

    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override
    {
        // The same height for every index, which the view's uniform item sizes depend on.
        return QSize(320, m_rowHeight);
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const AccountActivityLine& line = m_list->activity()->line(index.row());
        const QRect row = option.rect;
        const QColor colour = line.debit ? m_theme.error() : m_colors.success;
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        // Only rows with a ticket light up, because a click on the others reports nothing.
        if (option.state & QStyle::State_MouseOver && line.ticketId) {
            QColor hover = m_theme.onSurface();
            hover.setAlphaF(0.04F);
            painter->fillRect(row, hover);
        }
        // Centre of the row without its divider pixel: in a row 61 high, 30 below the top.
        const int middle = row.top() + (row.height() - 1) / 2;

        const QRect avatar(row.left() + marginLeft, middle - avatarSize / 2, avatarSize, avatarSize);
        painter->drawPixmap(avatar.topLeft(), line.debit ? m_debitAvatar : m_creditAvatar);

        const QFontMetrics amountMetrics(m_amountFont);
        const QFontMetrics balanceMetrics(m_balanceFont);
        // The amount column is measured first and gets its full width; the title and subtitle
        // share what is left and are elided to fit.
        const int trailingWidth = std::max(amountMetrics.horizontalAdvance(line.amount),
                                           balanceMetrics.horizontalAdvance(line.balance));
        const int trailingHeight = amountMetrics.height() + lineGap + balanceMetrics.height();
        const int right = row.right() - marginRight;
        const int trailingTop = middle - trailingHeight / 2;
        painter->setFont(m_amountFont);
        painter->setPen(colour);
        painter->drawText(QRect(right - trailingWidth, trailingTop, trailingWidth, amountMetrics.height()),
                          Qt::AlignRight | Qt::AlignVCenter, line.amount);
        painter->setFont(m_balanceFont);
        painter->setPen(m_colors.muted);
        painter->drawText(QRect(right - trailingWidth, trailingTop + amountMetrics.height() + lineGap,
                                trailingWidth, balanceMetrics.height()),
                          Qt::AlignRight | Qt::AlignVCenter, line.balance);

        // QRect::right() is the last column inside the rectangle, so one is added to step past the
        // avatar before the gap.
        const int textLeft = avatar.right() + 1 + spacing;
        // On a very narrow row the remainder can fall below zero; it is then held at an empty
        // width.
        const int textWidth = std::max(0, right - trailingWidth - spacing - textLeft);
        const QFontMetrics titleMetrics(m_titleFont);
        const QFontMetrics subtitleMetrics(m_subtitleFont);
        const int textsTop = middle - (titleMetrics.height() + lineGap + subtitleMetrics.height()) / 2;
        painter->setFont(m_titleFont);
        painter->setPen(m_theme.onSurface());
        painter->drawText(QRect(textLeft, textsTop, textWidth, titleMetrics.height()),
                          Qt::AlignLeft | Qt::AlignVCenter,
                          titleMetrics.elidedText(line.title, Qt::ElideRight, textWidth));
        painter->setFont(m_subtitleFont);
        painter->setPen(m_colors.muted);
        painter->drawText(
            QRect(textLeft, textsTop + titleMetrics.height() + lineGap, textWidth, subtitleMetrics.height()),
            Qt::AlignLeft | Qt::AlignVCenter,
            subtitleMetrics.elidedText(line.subtitle, Qt::ElideRight, textWidth));

        painter->fillRect(QRect(row.left(), row.bottom(), row.width(), 1), m_theme.outlineVariant());
        painter->restore();
    }

private:
    // The round avatar of a side: its colour washed in a circle, its icon in the middle. Drawn once
    // for the list: a row only places it.
    static QPixmap avatar(const QString& icon, const QColor& colour, qreal ratio)
    {
        // The pixmap is sized in device pixels and then told its ratio, so drawing goes on in
        // logical units: at ratio 2 it holds 80 by 80 pixels and still covers 40 by 40.
        QPixmap face(QSize(avatarSize, avatarSize) * ratio);
        face.setDevicePixelRatio(ratio);
        face.fill(Qt::transparent);
        QPainter painter(&face);
        painter.setRenderHint(QPainter::Antialiasing);
        QColor wash = colour;
        wash.setAlphaF(0.12F);
        painter.setPen(Qt::NoPen);
        painter.setBrush(wash);
        const QRect circle(0, 0, avatarSize, avatarSize);
        painter.drawEllipse(circle);
        // The centre of a 40 wide QRect starting at 0 is 19, as integer division rounds down. The
        // added 1 makes up for it: 19 - 11 + 1 = 9, which leaves 9 on both sides of the 22 wide
        // icon.
        painter.drawPixmap(circle.center().x() - iconSize / 2 + 1, circle.center().y() - iconSize / 2 + 1,
                           namedIconPixmap(icon, colour, iconSize, ratio));
        return face;
    }

    AccountActivityList* m_list;
    QFont m_titleFont;
    QFont m_subtitleFont;
    QFont m_amountFont;
    QFont m_balanceFont;
    AppTheme m_theme;
    AppColors m_colors;
    QPixmap m_debitAvatar;
    QPixmap m_creditAvatar;
    int m_rowHeight = 0;
};

} // namespace

AccountActivityModel::AccountActivityModel(QLocale locale, bool turkish, QObject* parent)
    : QAbstractListModel(parent)
    , m_locale(std::move(locale))
    , m_turkish(turkish)
{
}

// Swaps the ledger and its row slots inside one model reset, so views never see a row count that
// disagrees with the page. A null page gives an empty list.
void AccountActivityModel::setPage(std::shared_ptr<const CustomerAccountPage> page)
{
    beginResetModel();
    m_page = std::move(page);
    // Clearing first matters: resize() alone would keep the already filled slots, and with them
    // the texts of the old ledger.
    m_lines.clear();
    m_lines.resize(m_page ? m_page->movements.size() : 0);
    endResetModel();
}

void AccountActivityModel::setMethodNames(QHash<QString, QString> names)
{
    // Equal names change no title, so the texts already made are kept and nothing is repainted.
    if (names == m_methodNames)
        return;
    m_methodNames = std::move(names);
    // Payment titles contain the method name. The slots are emptied here and filled again by
    // line() when a row is next read.
    for (std::unique_ptr<AccountActivityLine>& each : m_lines)
        each.reset();
    // An empty list has no first or last index to report.
    if (!m_lines.empty())
        emit dataChanged(index(0), index(int(m_lines.size()) - 1));
}

int AccountActivityModel::rowCount(const QModelIndex& parent) const
{
    // The list is flat: a valid parent is a row, and rows have no children.
    return parent.isValid() ? 0 : int(m_lines.size());
}

QVariant AccountActivityModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const AccountActivityLine& shown = line(index.row());
    switch (role) {
    case Qt::DisplayRole:
        return shown.title;
    case Qt::AccessibleTextRole:
        // The row is painted rather than built from widgets, so this joined text is what a screen
        // reader can be given for it.
        return QStringList{shown.title, shown.subtitle, shown.amount, shown.balance}.join(
            QStringLiteral(", "));
    case TransactionIdRole:
        return shown.transactionId;
    case TicketIdRole:
        // An invalid variant stands for a row without a ticket; the click handler tests for
        // exactly that.
        return shown.ticketId ? QVariant(*shown.ticketId) : QVariant();
    default:
        return {};
    }
}

// Fills the slot on first use, which is why the slots are mutable. The row is not range-checked
// here, so callers must pass one below rowCount(). The reference holds until setPage() or
// setMethodNames() empties the slot.
const AccountActivityLine& AccountActivityModel::line(int row) const
{
    std::unique_ptr<AccountActivityLine>& cached = m_lines[std::size_t(row)];
    if (!cached)
        cached = std::make_unique<AccountActivityLine>(makeLine(row));
    return *cached;
}

// Builds the texts of one row from its movement. The page is in oldest-first order and is read
// from the end: with 5 movements, row 0 takes index 4 and row 4 takes index 0. It needs a page,
// which is there whenever a slot exists.
AccountActivityLine AccountActivityModel::makeLine(int row) const
{
    // Newest first: the last of the ledger is the first row.
    const AccountMovement& movement = m_page->movements[m_lines.size() - 1 - std::size_t(row)];
    const MoneyFormatter money = MoneyFormatter::forLocale(m_locale);
    AccountActivityLine shown;
    shown.transactionId = movement.id;
    shown.ticketId = movement.ticketId;
    shown.debit = movement.debit;
    const QString& number = movement.ticketNumber;
    // A missing description and an empty one are treated alike.
    const bool described = movement.description && !movement.description->isEmpty();
    QStringList subtitle{formatDateTime(movement.createdAt, m_locale)};
    if (shown.debit) {
        // The ticket number comes first, then the description, then a dash, so a charge is never
        // left without a title.
        shown.title = !number.isEmpty() ? pick(m_turkish, "Adisyon ", "Ticket ") + number
                      : described       ? *movement.description
                                        : QStringLiteral("—");
        // Added only when the title already went to the number, and not when it merely repeats
        // that number.
        if (!number.isEmpty() && described && *movement.description != number)
            subtitle.append(*movement.description);
        // No open amount means the charge is settled.
        subtitle.append(movement.open
                            ? pick(m_turkish, "Açık: ", "Open: ") + money.formatMoney(*movement.open)
                            : pick(m_turkish, "Kapandı", "Settled"));
    } else {
        // A method id without a known name is left out of the title; it appears once
        // setMethodNames() brings the name and the slot is rebuilt.
        QStringList parts{pick(m_turkish, "Tahsilat", "Payment")};
        if (movement.methodId && m_methodNames.contains(*movement.methodId))
            parts.append(m_methodNames.value(*movement.methodId));
        if (described)
            parts.append(*movement.description);
        shown.title = parts.join(QStringLiteral(" · "));
    }
    shown.subtitle = subtitle.join(QStringLiteral(" · "));
    // The sign comes from the side of the movement, not from the amount. It is the true minus
    // sign, not a hyphen.
    shown.amount =
        (shown.debit ? QStringLiteral("+ ") : QStringLiteral("\u2212 ")) + money.formatMoney(movement.amount);
    shown.balance = pick(m_turkish, "Bakiye ", "Balance ") + money.formatMoney(movement.balanceAfter);
    return shown;
}

AccountActivityList::AccountActivityList(AccountActivityModel* model, QWidget* parent)
    : QListView(parent)
    , m_model(model)
{
    setObjectName(QStringLiteral("accountActivity"));
    setFrameShape(QFrame::NoFrame);
    // Lets the view measure one row and use that for the rest, which matters with thousands of
    // rows.
    setUniformItemSizes(true);
    setSelectionMode(QAbstractItemView::NoSelection);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Move events then arrive with no button held, so the pointer can be followed from row to row.
    setMouseTracking(true);
    setFocusPolicy(Qt::NoFocus);
    // The card's surface shows through.
    setStyleSheet(QStringLiteral("QListView { background: transparent; border: none; }"));
    // The view does not take ownership of a delegate; it is freed as a child of this list.
    setItemDelegate(new ActivityRowDelegate(this));
    setModel(model);
    // A new ledger changes how many rows the list asks room for.
    connect(model, &QAbstractItemModel::modelReset, this, [this] { updateGeometry(); });
    connect(this, &QListView::clicked, this, [this](const QModelIndex& index) {
        const QVariant ticket = index.data(AccountActivityModel::TicketIdRole);
        if (ticket.isValid())
            emit ticketChosen(ticket.toString());
    });
}

// Asks for the height of the rows, between one and ten: with rows 61 high, an empty list asks for
// 61, three rows for 183 and 500 rows for 610. The cast relies on the delegate set in the
// constructor, so replacing it with another type breaks this method.
QSize AccountActivityList::sizeHint() const
{
    const int rowHeight = static_cast<ActivityRowDelegate*>(itemDelegate())->rowHeight();
    return QSize(QListView::sizeHint().width(), rowHeight * std::clamp(m_model->rowCount(), 1, shownRows));
}
