/*
 * Lays out four add buttons and one row per layout element, and turns clicks and drags on them
 * into new element lists. The widget keeps the list it was built with: deleting, dropping and
 * adding a separator or spacing compute a changed copy and pass it to `changed`, while text,
 * images and editing are left to the owner's other callbacks. A drag runs from the handle's press
 * through beginDrag to its release in dropAt, with m_dragFrom carrying the source row between
 * them. Rows hold their index from construction, so a changed list needs a newly built widget.
 */
#include "printing/ui/TemplateBlockList.h"

#include "printing/TemplateBlockEdits.h"
#include "printing/ui/ReceiptChoices.h"
#include "shell/AppLocalizations.h"
#include "shell/ui/AppColors.h"
#include "shell/ui/AppIcon.h"
#include "shell/ui/AppTheme.h"
#include "shell/ui/FlowLayout.h"
#include "shell/ui/IconButton.h"
#include "shell/ui/SettingsListRow.h"
#include "shell/ui/Widgets.h"

#include <QGraphicsDropShadowEffect>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The handle a row is dragged by: pressing lifts the row, releasing drops it where the pointer is.
class DragHandle final : public IconButton
{
public:
    // The index is the row's place at build time. It stays right for the handle's whole life
    // because neither m_blocks nor the rows change after the list's constructor.
    DragHandle(TemplateBlockList* list, int index, QWidget* parent)
        : IconButton(parent)
        , m_list(list)
        , m_index(index)
    {
        setObjectName(QStringLiteral("design-block-handle-") + QString::number(index));
        setIcon(QIcon(namedIconPixmap(QStringLiteral("drag_handle"), AppColors::of(parent).muted, 22,
                                      devicePixelRatioF())));
        setIconSize(QSize(22, 22));
        setCursor(Qt::OpenHandCursor);
        // Without this, pressing the handle would take the keyboard focus and Tab would stop at
        // each row's handle.
        setFocusPolicy(Qt::NoFocus);
    }

protected:
    // The left press is not passed on to the button class, so a drag never ends up as a click of
    // the handle. Other buttons keep their usual handling.
    void mousePressEvent(QMouseEvent* event) override
    {
        if (event->button() != Qt::LeftButton)
            return IconButton::mousePressEvent(event);
        setCursor(Qt::ClosedHandCursor);
        m_list->beginDrag(m_index);
        event->accept();
    }
    // Moves are swallowed and change nothing in the list; the target is worked out once, at
    // release.
    void mouseMoveEvent(QMouseEvent* event) override { event->accept(); }
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        // Qt sends the release to the widget that took the press, so it arrives here even when the
        // pointer is over another row. The position goes on as a global one because a y relative
        // to this handle means nothing to the list.
        if (event->button() != Qt::LeftButton)
            return IconButton::mouseReleaseEvent(event);
        setCursor(Qt::OpenHandCursor);
        // The list is rebuilt by the drop: nothing of this handle may be touched after it.
        m_list->dropAt(int(event->globalPosition().y()));
    }

private:
    TemplateBlockList* m_list;
    int m_index;
};

// The word returned here ends up in the row's object name and also selects its icon, its tint and
// whether it can be deleted, so changing one affects all of these.
QString blockType(const TemplateBlock& block)
{
    // The branch is chosen at compile time for each alternative of the variant. The last one takes
    // whatever is left, so a new element type needs its own branch or it will be named "feed".
    return std::visit(
        [](const auto& element) -> QString {
            using T = std::decay_t<decltype(element)>;
            if constexpr (std::is_same_v<T, TemplateSectionBlock>)
                return QStringLiteral("section");
            else if constexpr (std::is_same_v<T, TemplateTextBlock>)
                return QStringLiteral("text");
            else if constexpr (std::is_same_v<T, TemplateImageBlock>)
                return QStringLiteral("image");
            else if constexpr (std::is_same_v<T, TemplateSeparatorBlock>)
                return QStringLiteral("separator");
            else
                return QStringLiteral("feed");
        },
        block);
}

// The final return serves "feed" and any word not tested above.
QString blockIcon(const QString& type)
{
    if (type == QLatin1String("section"))
        return QStringLiteral("view_section");
    if (type == QLatin1String("text"))
        return QStringLiteral("text_fields");
    if (type == QLatin1String("image"))
        return QStringLiteral("image");
    if (type == QLatin1String("separator"))
        return QStringLiteral("horizontal_rule");
    return QStringLiteral("space_bar");
}

} // namespace

// The switch has no default, which lets compilers warn when a new section lacks a label. A value
// outside the enumeration gives an empty string.
QString receiptSectionLabel(ReceiptSection section, bool turkish)
{
    const auto pick = [turkish](const char* tr, const char* en) {
        return turkish ? QString::fromUtf8(tr) : QString::fromUtf8(en);
    };
    switch (section) {
    case ReceiptSection::header:
        return pick("Üst bilgi", "Header");
    case ReceiptSection::title:
        return pick("Fiş başlığı ve masa", "Receipt title and table");
    case ReceiptSection::info:
        return pick("Bilgi satırları", "Info lines");
    case ReceiptSection::items:
        return pick("Ürünler", "Items");
    case ReceiptSection::totals:
        return pick("Toplamlar", "Totals");
    case ReceiptSection::payments:
        return pick("Ödemeler", "Payments");
    case ReceiptSection::footer:
        return pick("Alt bilgi", "Footer");
    }
    return {};
}

TemplateBlockList::TemplateBlockList(QList<TemplateBlock> blocks, Actions actions, QWidget* parent)
    : QWidget(parent)
    , m_blocks(std::move(blocks))
    , m_actions(std::move(actions))
{
    const AppLocalizations l10n = AppLocalizations::of(parent);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);

    auto* addRow = new QWidget(this);
    auto* flow = new FlowLayout(addRow);
    // Used just inside the constructor, so capturing its locals by reference is fine. The action
    // itself is moved into the connection and must capture nothing but `this`.
    const auto addButton = [&](const char* key, const QString& label, std::function<void()> action) {
        auto* button = new QPushButton(label, addRow);
        button->setObjectName(QString::fromLatin1(key));
        button->setProperty("variant", QStringLiteral("outlined"));
        button->setIcon(appIcon(AppIcon::add, AppTheme::of(this).primary(), 18));
        button->setCursor(Qt::PointingHandCursor);
        connect(button, &QPushButton::clicked, this, std::move(action));
        flow->addWidget(button);
    };
    // A text needs input before it can exist, so the owner is asked to create it, as with an image
    // below. Both callbacks may be left empty, and the button then does nothing.
    addButton("design-add-text", l10n.pick(QStringLiteral("Metin"), QStringLiteral("Text")), [this] {
        if (m_actions.addText)
            m_actions.addText();
    });
    addButton("design-add-image", l10n.pick(QStringLiteral("Resim / logo"), QStringLiteral("Image / logo")),
              [this] {
                  if (m_actions.addImage)
                      m_actions.addImage();
              });
    // A separator needs no input and is appended directly, like the one-line spacing below.
    // `changed` is called without a test here, on delete and on drop, so the owner must set it.
    addButton("design-add-separator", l10n.pick(QStringLiteral("Ayraç"), QStringLiteral("Separator")),
              [this] { m_actions.changed(appendTemplateBlock(m_blocks, TemplateSeparatorBlock{})); });
    addButton("design-add-feed", l10n.pick(QStringLiteral("Boşluk"), QStringLiteral("Spacing")),
              [this] { m_actions.changed(appendTemplateBlock(m_blocks, TemplateFeedBlock{1})); });
    layout->addWidget(addRow);

    layout->addWidget(mutedNote(
        l10n.pick(
            QStringLiteral("Öğeleri sağdaki tutamaçtan sürükleyerek sıralayın. Metin ve resme dokunup "
                           "düzenleyin; şablon bölümlerinin içeriği Seçenekler'den ayarlanır."),
            QStringLiteral("Drag items by the handle on the right to reorder. Tap text and images to edit; "
                           "template section contents are set under Options.")),
        this));

    // The box has to exist before the loop, because buildRow makes it the parent of the rows and
    // their buttons. It also gives the rows one coordinate system, which dropIndexAt relies on.
    m_rowsBox = new QWidget(this);
    m_rowsBox->setObjectName(QStringLiteral("design-layout"));
    m_rows = new QVBoxLayout(m_rowsBox);
    m_rows->setContentsMargins(0, 0, 0, 0);
    m_rows->setSpacing(4);
    // Row i is appended for block i, so an index means the same thing in m_rowWidgets and in
    // m_blocks.
    for (int i = 0; i < m_blocks.size(); ++i) {
        QWidget* row = buildRow(i, m_blocks[i]);
        m_rowWidgets.append(row);
        m_rows->addWidget(row);
    }
    layout->addWidget(m_rowsBox);
    layout->addStretch();
}

QWidget* TemplateBlockList::buildRow(int index, const TemplateBlock& block)
{
    const AppLocalizations l10n = AppLocalizations::of(this);
    const bool turkish = l10n.language() == AppLanguage::tr;
    const QString type = blockType(block);
    QString title;
    QString subtitle;
    if (const auto* section = std::get_if<TemplateSectionBlock>(&block)) {
        title = receiptSectionLabel(section->section, turkish);
        subtitle = l10n.pick(QStringLiteral("Şablon bölümü · içerik Seçenekler'de"),
                             QStringLiteral("Template section · content under Options"));
    } else if (const auto* text = std::get_if<TemplateTextBlock>(&block)) {
        title = l10n.pick(QStringLiteral("Metin"), QStringLiteral("Text"));
        // The subtitle is one line: "Thanks\nBye" shows as "Thanks · Bye", and a text of nothing
        // but spaces shows as a dash. The replacement works on a copy since it edits its string in
        // place.
        const QString trimmed = text->text.trimmed();
        subtitle = trimmed.isEmpty() ? QStringLiteral("—")
                                     : QString(trimmed).replace(QLatin1Char('\n'), QStringLiteral(" · "));
    } else if (const auto* image = std::get_if<TemplateImageBlock>(&block)) {
        title = l10n.pick(QStringLiteral("Resim"), QStringLiteral("Image"));
        subtitle = QStringLiteral("%") + QString::number(image->widthPercent());
    } else if (std::holds_alternative<TemplateSeparatorBlock>(block)) {
        title = l10n.pick(QStringLiteral("Ayraç çizgisi"), QStringLiteral("Separator line"));
    } else if (const auto* feed = std::get_if<TemplateFeedBlock>(&block)) {
        title = QString::number(feed->lines) +
                l10n.pick(QStringLiteral(" satır boşluk"), QStringLiteral(" blank lines"));
    }

    QList<QWidget*> trailing;
    // Sections get no delete button, so from this view they can be reordered but not removed.
    if (type != QLatin1String("section")) {
        auto* remove = new IconButton(m_rowsBox);
        remove->setObjectName(QStringLiteral("design-block-remove-") + QString::number(index));
        remove->setIcon(appIcon(AppIcon::deleteBin, AppTheme::of(this).error()));
        remove->setIconSize(QSize(22, 22));
        remove->setToolTip(l10n.pick(QStringLiteral("Sil"), QStringLiteral("Delete")));
        connect(remove, &QAbstractButton::clicked, this,
                [this, index] { m_actions.changed(removeTemplateBlockAt(m_blocks, index)); });
        trailing.append(remove);
    }
    // The handle goes last in the trailing list, after the delete button, to match the hint that
    // places it on the right.
    trailing.append(new DragHandle(this, index, m_rowsBox));
    auto* row = new SettingsListRow(QStringLiteral("design-block-") + QString::number(index) +
                                        QLatin1Char('-') + type,
                                    nullptr, title, subtitle, trailing, m_rowsBox);
    const QColor tint =
        type == QLatin1String("section") ? AppTheme::of(this).primary() : AppColors::of(this).muted;
    row->setTile(namedIconPixmap(blockIcon(type), tint, 22, devicePixelRatioF()), tint);
    // A section tap carries no index, while an editable block reports its own. Blocks that are
    // neither get no click handler.
    if (type == QLatin1String("section")) {
        connect(row, &SettingsListRow::clicked, this, [this] {
            if (m_actions.sectionTapped)
                m_actions.sectionTapped();
        });
    } else if (isEditableBlock(block)) {
        connect(row, &SettingsListRow::clicked, this, [this, index] {
            if (m_actions.editTapped)
                m_actions.editTapped(index);
        });
    }
    return row;
}

// Returns a gap, not a row, by comparing y with each row's middle. With rows 40 high and 4 apart
// the middles are at 19 and 63: y = 10 gives 0, y = 30 gives 1, and y = 70 in a list of two gives
// 2. An empty list gives 0.
int TemplateBlockList::dropIndexAt(int y) const
{
    for (int i = 0; i < m_rowWidgets.size(); ++i) {
        const QRect geometry = m_rowWidgets[i]->geometry();
        if (y < geometry.center().y())
            return i;
    }
    return int(m_rowWidgets.size());
}

void TemplateBlockList::beginDrag(int from)
{
    // Ends a drag that got no release, so that two rows are never lifted together. If the index is
    // then refused, m_dragFrom is already -1 and the next drop does nothing.
    cancelDrag();
    if (from < 0 || from >= m_rowWidgets.size())
        return;
    m_dragFrom = from;
    auto* lifted = new QGraphicsDropShadowEffect(m_rowWidgets[from]);
    lifted->setBlurRadius(12);
    lifted->setOffset(0, 6);
    lifted->setColor(QColor(0, 0, 0, 90));
    // The widget takes ownership of the effect, and cancelDrag deletes it by setting none.
    m_rowWidgets[from]->setGraphicsEffect(lifted);
}

void TemplateBlockList::dropAt(int globalY)
{
    // Copied first because cancelDrag resets the member. The shadow is thus removed even when the
    // drop changes nothing.
    const int from = m_dragFrom;
    cancelDrag();
    if (from < 0)
        return;
    const int to = dropIndexAt(m_rowsBox->mapFromGlobal(QPoint(0, globalY)).y());
    // Both gaps next to the dragged row leave it in place: for row 2 these are 2 and 3. Other
    // targets are passed on still counted with the dragged row in the list.
    if (to == from || to == from + 1)
        return;
    // Kept as the last statement, since the owner may replace this widget in response.
    m_actions.changed(reorderTemplateBlocks(m_blocks, from, to));
}

// Can be called with no drag running; it then just leaves m_dragFrom at -1.
void TemplateBlockList::cancelDrag()
{
    if (m_dragFrom >= 0 && m_dragFrom < m_rowWidgets.size())
        m_rowWidgets[m_dragFrom]->setGraphicsEffect(nullptr);
    m_dragFrom = -1;
}
