/*
 * Asks for a product's options in a panel and hands back the confirmed choice.
 * showProductOptions() first reads the portions and the linked modifier groups, then puts them in
 * one shared ProductOptionsState. The body draws itself from that state; each chip or quantity
 * press changes the state and queues a full redraw, while the note is only stored. The primary
 * action submits the state into a shared result slot, which the waiting coroutine reads after the
 * panel has finished.
 */
#include "pos/ui/ProductOptionsDialog.h"

#include "backoffice/CatalogRepository.h"
#include "backoffice/ModifierGroupType.h"
#include "backoffice/TranslatedNames.h"
#include "core/money/MoneyFormatter.h"
#include "pos/ModifierSelection.h"
#include "pos/ui/QuantityStepper.h"
#include "shell/AppLocalizations.h"
#include "shell/ui/AppDialog.h"
#include "shell/ui/AppTheme.h"
#include "shell/ui/ChipButton.h"
#include "shell/ui/FlowLayout.h"
#include "shell/ui/TextStyle.h"
#include "shell/ui/Widgets.h"

#include <QCoroSignal>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QVBoxLayout>

#include <memory>

namespace {

// The body, drawn again from the state after every change.
class ProductOptionsBody final : public QWidget
{
public:
    // The parent must be given: the locale for the prices is taken from it, before the body has
    // any content of its own.
    ProductOptionsBody(std::shared_ptr<ProductOptionsState> state, ProductOptionNames names, QWidget* parent)
        : QWidget(parent)
        , m_state(std::move(state))
        , m_names(std::move(names))
        , m_money(MoneyFormatter::forLocale(AppLocalizations::of(parent).locale()))
        , m_column(new QVBoxLayout(this))
    {
        setObjectName(QStringLiteral("productOptions"));
        m_column->setContentsMargins(0, 0, 0, 0);
        m_column->setSpacing(12);
        // Needs m_column, which the initialiser list has already created as this widget's layout.
        rebuild();
    }

    void rebuild()
    {
        const AppLocalizations l10n = AppLocalizations::of(this);
        // Everything below is made anew, so whatever must outlast a redraw has to be in the state,
        // not in a widget.
        clearLayout(m_column);
        const ProductOptionsState& state = *m_state;
        if (!state.portions().isEmpty()) {
            m_column->addWidget(heading(l10n.pick(QStringLiteral("Porsiyon"), QStringLiteral("Portion"))));
            auto* chips = chipRow();
            for (int i = 0; i < state.portions().size(); ++i) {
                // A reference into the state's list, used only while drawing; the click handler
                // keeps the index instead.
                const ProductPortion& portion = state.portions()[i];
                auto* chip =
                    new ChipButton(translatedName(m_names.portions, portion.id, portion.name) +
                                       QStringLiteral(" · ") + m_money.formatMoney(Money(portion.price)),
                                   state.selectedPortion() == i, std::nullopt, chips->parentWidget());
                chip->setObjectName(QStringLiteral("portion-") + portion.id);
                connect(chip, &ChipButton::clicked, this, [this, i] {
                    // Only the state changes here. The chips get their new selected look when the
                    // queued redraw builds them from it.
                    m_state->selectPortion(i);
                    rebuildLater();
                });
                chips->addWidget(chip);
            }
        }
        for (int g = 0; g < state.groups().size(); ++g) {
            const ProductOptionsGroup& entry = state.groups()[g];
            m_column->addWidget(heading(translatedName(m_names.groups, entry.group.id, entry.group.name)));
            const bool remove = entry.group.type == modifierGroupType::remove;
            // A maximum of 0 gets no caption, and neither does a group of another type.
            if (entry.group.type == modifierGroupType::add && entry.group.maxSelect > 0) {
                QLabel* caption = makeLabel(
                    l10n.pick(QStringLiteral("En fazla %1 seçim"), QStringLiteral("Up to %1 selections"))
                        .arg(entry.group.maxSelect),
                    TextStyle::bodySmall, this);
                setMuted(caption);
                m_column->addWidget(caption);
            }
            auto* chips = chipRow();
            for (const Modifier& modifier : entry.modifiers) {
                QString label = translatedName(m_names.modifiers, modifier.id, modifier.name);
                // A modifier without a price change shows its name alone, and a group of removable
                // ingredients shows no prices at all.
                if (!remove && modifier.priceDelta != 0)
                    label += QStringLiteral("  +") + m_money.formatMoney(Money(modifier.priceDelta));
                const bool selected = state.isSelected(g, modifier.id);
                // In a removal group the marks are reversed: a chip that is not selected gets the
                // cross and the struck-out name, a selected one looks normal.
                auto* chip = new ChipButton(
                    label, selected, remove && !selected ? std::optional(AppIcon::close) : std::nullopt,
                    chips->parentWidget());
                if (remove && !selected) {
                    QFont font = chip->font();
                    font.setStrikeOut(true);
                    chip->setFont(font);
                }
                chip->setObjectName((remove ? QStringLiteral("remove-") : QStringLiteral("option-")) +
                                    modifier.id);
                // The handler outlives this loop, so it holds its own copy of the id rather than
                // the reference to the modifier.
                const QString id = modifier.id;
                connect(chip, &ChipButton::clicked, this, [this, g, id] {
                    m_state->toggle(g, id);
                    rebuildLater();
                });
                chips->addWidget(chip);
            }
            // Appears only once the state asks for errors, and goes with the next redraw after the
            // group's minimum is met.
            if (state.showErrors() && !state.isSatisfied(g)) {
                QLabel* error = makeLabel(
                    l10n.pick(QStringLiteral("En az %1 seçim yapın"), QStringLiteral("Select at least %1"))
                        .arg(requiredMinimum(entry.group)),
                    TextStyle::bodySmall, this);
                error->setObjectName(QStringLiteral("group-error-") + entry.group.id);
                setTextColor(error, AppTheme::of(this).error());
                m_column->addWidget(error);
            }
        }
        m_column->addWidget(heading(l10n.pick(QStringLiteral("Adet"), QStringLiteral("Quantity"))));
        // The stepper does not change its own number. The press goes to the state, and the redraw
        // builds a new stepper with the new quantity. It starts at 1 and has no upper limit.
        m_column->addWidget(new QuantityStepper(
                                state.quantity(), 1, std::nullopt,
                                [this](int units) {
                                    m_state->setQuantity(units);
                                    rebuildLater();
                                },
                                this),
                            0, Qt::AlignLeft);
        m_column->addWidget(heading(l10n.pick(QStringLiteral("Not"), QStringLiteral("Note"))));
        auto* note = new QLineEdit(state.note(), this);
        note->setObjectName(QStringLiteral("option-note"));
        note->setPlaceholderText(
            l10n.pick(QStringLiteral("Ör. az pişmiş, acısız…"), QStringLiteral("e.g. rare, not spicy…")));
        // No redraw here: it would replace the field while the user types and lose the focus and
        // cursor. The text survives redraws caused by other controls because the field is filled
        // from the state.
        connect(note, &QLineEdit::textChanged, this, [this](const QString& text) { m_state->setNote(text); });
        m_column->addWidget(note);
        m_column->addStretch(1);
    }

    // A chip's own click is still running: draw again once it has returned.
    void rebuildLater()
    {
        // Rebuilding at once would delete the chip or stepper whose signal is still being
        // delivered. The queued call has this body as its context, so Qt drops it if the body is
        // destroyed first.
        QMetaObject::invokeMethod(
            this, [this] { rebuild(); }, Qt::QueuedConnection);
    }

private:
    QLabel* heading(const QString& text) { return makeLabel(text, TextStyle::titleSmall, this); }
    FlowLayout* chipRow()
    {
        // The flow layout needs a widget to live in; callers reach that widget through
        // parentWidget() to make it the parent of their chips.
        auto* host = new QWidget(this);
        auto* flow = new FlowLayout(host);
        m_column->addWidget(host);
        return flow;
    }

    std::shared_ptr<ProductOptionsState> m_state;
    ProductOptionNames m_names;
    MoneyFormatter m_money;
    QVBoxLayout* m_column;
};

// Builds and opens the panel outside any coroutine: GCC destroys lambda captures made inside
// one twice.
QPointer<AppDialog> openProductOptions(QWidget* context,
                                       std::shared_ptr<ProductOptionsState> state,
                                       std::shared_ptr<std::optional<ProductOptionsResult>> result,
                                       const QString& displayName,
                                       const ProductOptionNames& names)
{
    // The body does not exist until the panel calls options.body, yet the action must reach it, so
    // both share this slot. The inner QPointer turns null when the body is destroyed.
    auto body = std::make_shared<QPointer<ProductOptionsBody>>();
    const AppLocalizations l10n = AppLocalizations::of(context);
    AppDialogOptions options;
    options.title = displayName;
    options.objectName = QStringLiteral("productOptionsDialog");
    options.primaryLabel = l10n.pick(QStringLiteral("Sepete Ekle"), QStringLiteral("Add to Cart"));
    options.body = [state, body, names](QWidget* parent) {
        *body = new ProductOptionsBody(state, names, parent);
        return body->data();
    };
    // Without a result the body is drawn again, so that unmet groups can show their error lines,
    // and the action answers false. The redraw need not be queued: the primary button is not one
    // of the body's widgets.
    options.primaryAction = [state, result, body] {
        *result = state->submit();
        if (!*result && *body)
            (*body)->rebuild();
        // The value goes in as a parameter because a coroutine keeps its parameters in its own
        // frame. A capture would belong to the temporary lambda, which is gone after this
        // statement.
        return [](bool done) -> QCoro::Task<bool> { co_return done; }(result->has_value());
    };
    return AppDialog::open(context, std::move(options));
}

} // namespace

// The product and the texts are taken by value, since the caller's may be gone after the first
// co_await. The catalog is a reference and must outlive the reads.
QCoro::Task<std::optional<ProductOptionsResult>> showProductOptions(QWidget* context,
                                                                    CatalogRepository& catalog,
                                                                    Product product,
                                                                    QString displayName,
                                                                    ProductOptionNames names)
{
    // The page can be closed during the reads; the raw pointer may be used only after this guard
    // has been tested.
    QPointer<QWidget> guard = context;
    QList<ProductPortion> portions = co_await catalog.portionsOfProduct(product.id);
    const QStringList linked = co_await catalog.modifierGroupIdsOfProduct(product.id);
    QList<ProductOptionsGroup> groups;
    // Each awaited value in a variable of its own: GCC keeps no temporary across a co_await.
    if (!linked.isEmpty()) {
        const QList<ModifierGroup> all = co_await catalog.listModifierGroups();
        for (const ModifierGroup& group : all) {
            // The groups keep the order of the full list, not that of the linked ids, and a linked
            // id without a group in that list is skipped.
            if (!linked.contains(group.id))
                continue;
            QList<Modifier> modifiers = co_await catalog.modifiersOfGroup(group.id);
            groups.append(ProductOptionsGroup{group, std::move(modifiers)});
        }
    }
    if (!guard)
        co_return std::nullopt;
    auto state = std::make_shared<ProductOptionsState>(std::move(portions), std::move(groups));
    auto result = std::make_shared<std::optional<ProductOptionsResult>>();
    QPointer<AppDialog> opened = openProductOptions(context, state, result, displayName, names);
    bool confirmed = false;
    if (opened)
        confirmed = co_await qCoro(opened.data(), &AppDialog::finished);
    // The last test also makes the double dereference below valid: the slot must hold a result,
    // not just exist.
    if (!confirmed || !guard || !*result)
        co_return std::nullopt;
    ProductOptionsResult chosen = **result;
    co_return chosen;
}
