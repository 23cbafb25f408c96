/*
 * Builds the print route form and opens it in a panel that saves through the printing repository.
 * `editRoute` makes one shared state; the form writes the inputs into it as the user goes, and the
 * panel's write step reads that state rather than the widgets. Everything below the name is torn
 * down and rebuilt from the state when a table watch reports or a chip is clicked, so the state
 * has to hold each choice before a rebuild starts.
 */
#include "printing/ui/RouteEditor.h"

#include "backoffice/CatalogRepository.h"
#include "printing/PrintingServices.h"
#include "printing/ui/PrintRouteTexts.h"
#include "shell/AppLocalizations.h"
#include "shell/ui/ChipButton.h"
#include "shell/ui/FlowLayout.h"
#include "shell/ui/FormTextField.h"
#include "shell/ui/SectionHeader.h"
#include "shell/ui/SegmentedChoice.h"
#include "shell/ui/Widgets.h"

#include <QCheckBox>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

// `state` is kept by reference and must outlive the form; `editRoute` sees to this with a
// shared_ptr held by the panel's callbacks. The name field stands outside m_choices, so a rebuild
// leaves its text, cursor and error alone.
RouteForm::RouteForm(RouteEditorState& state, PrintingScreenServices services, QWidget* parent)
    : EditorForm(parent)
    , m_state(state)
    , m_name(
          new FormTextField(QStringLiteral("route-name"),
                            AppLocalizations::of(parent).pick(QStringLiteral("Ad"), QStringLiteral("Name")),
                            state.name,
                            this))
    , m_choices(new QVBoxLayout)
{
    connect(m_name, &FormTextField::textEdited, this, [this](const QString& text) { m_state.name = text; });
    fields()->addWidget(m_name);
    m_choices->setContentsMargins(0, 0, 0, 0);
    m_choices->setSpacing(8);
    fields()->addLayout(m_choices);
    fields()->addStretch(1);
    services.printing.repository().watchPrinters(this, [this](const QList<Printer>& printers) {
        m_printers = printers;
        showChoices();
    });
    services.catalog.watchCategories(this, [this](const QList<MenuCategory>& categories) {
        m_categories = categories;
        showChoices();
    });
    // Shows the events and copies without waiting for the printers or categories to arrive.
    showChoices();
}

void RouteForm::showChoices()
{
    clearLayout(m_choices);
    const AppLocalizations l10n = AppLocalizations::of(this);
    // The click comes from a chip that showChoices() replaces, so the rebuild is queued until the
    // chip's signal has been handled; done at once, it could destroy the chip inside its own
    // handler. With `this` as context the queued call is dropped if the form goes first.
    auto redraw = [this] {
        QMetaObject::invokeMethod(
            this, [this] { showChoices(); }, Qt::QueuedConnection);
    };
    auto note = [this](const QString& text) {
        auto* label = new WrappedLabel(text, this);
        label->setFont(textFont(TextStyle::bodySmall));
        label->setWordWrap(true);
        setMuted(label);
        return label;
    };

    m_choices->addWidget(
        new SectionHeader(l10n.pick(QStringLiteral("Yazıcılar"), QStringLiteral("Printers")), this));
    m_choices->addWidget(note(
        m_printers.isEmpty()
            ? l10n.pick(QStringLiteral("Yazıcı yok (basılmaz)"), QStringLiteral("No printer (not printed)"))
            : l10n.pick(QStringLiteral("Birden fazla yazıcı seçilirse fiş hepsine basılır"),
                        QStringLiteral("With several printers selected, the ticket prints on all of them"))));
    auto* printerChips = new QWidget(this);
    auto* printerFlow = new FlowLayout(printerChips, 8, 8);
    for (const Printer& printer : m_printers) {
        auto* chip =
            new ChipButton(printer.name, m_state.printers.contains(printer.id), std::nullopt, printerChips);
        chip->setObjectName(QStringLiteral("route-printer-") + printer.name);
        // The id is copied into the handler because a later report replaces m_printers while the
        // old chip may still exist.
        connect(chip, &ChipButton::clicked, this, [this, redraw, id = printer.id] {
            m_state.togglePrinter(id);
            redraw();
        });
        printerFlow->addWidget(chip);
    }
    m_choices->addWidget(printerChips);

    m_choices->addWidget(new SectionHeader(
        l10n.pick(QStringLiteral("Yazdırılacak olaylar"), QStringLiteral("Events to print")), this));
    for (const QString& event : kitchenEvents()) {
        auto* box = new QCheckBox(kitchenEventLabel(event, l10n), this);
        box->setObjectName(QStringLiteral("route-event-") + event);
        box->setChecked(m_state.events.contains(event));
        // The handler flips the event in the state and ignores the box's value, so the two must
        // start out equal. That is why setChecked() comes before the connection: made after it,
        // the call would flip an event that is already chosen. No redraw is needed, since the box
        // shows its own new state.
        connect(box, &QCheckBox::toggled, this, [this, event](bool) { m_state.toggleEvent(event); });
        m_choices->addWidget(box);
        auto* explanation = note(kitchenEventExplanation(event, l10n));
        explanation->setContentsMargins(28, 0, 0, 4);
        m_choices->addWidget(explanation);
    }

    m_choices->addWidget(
        new SectionHeader(l10n.pick(QStringLiteral("Kopya sayısı"), QStringLiteral("Copies")), this));
    // The highlighted segment comes from shownCopies(), but m_state.copies is written only by a
    // pick; saving without touching this choice passes on the count the state already held.
    m_choices->addWidget(new SegmentedChoice(
        QStringLiteral("route-copies"),
        {{QStringLiteral("1"), QStringLiteral("1")},
         {QStringLiteral("2"), QStringLiteral("2")},
         {QStringLiteral("3"), QStringLiteral("3")}},
        QString::number(m_state.shownCopies()),
        [this](const QString& value) { m_state.copies = value.toInt(); }, this));

    m_choices->addWidget(
        new SectionHeader(l10n.pick(QStringLiteral("Kategoriler"), QStringLiteral("Categories")), this));
    auto* categoryChips = new QWidget(this);
    auto* categoryFlow = new FlowLayout(categoryChips, 8, 8);
    for (const MenuCategory& category : m_categories) {
        auto* chip = new ChipButton(category.name, m_state.categories.contains(category.id), std::nullopt,
                                    categoryChips);
        chip->setObjectName(QStringLiteral("route-cat-") + category.name);
        connect(chip, &ChipButton::clicked, this, [this, redraw, id = category.id] {
            m_state.toggleCategory(id);
            redraw();
        });
        categoryFlow->addWidget(chip);
    }
    m_choices->addWidget(categoryChips);
}

// Checks the name alone: a name of spaces counts as empty, while printers, events and categories
// may be left unchosen. Passing nullopt removes the error of an earlier call once the name is
// filled in.
bool RouteForm::showChecks()
{
    const bool valid = !m_state.name.trimmed().isEmpty();
    m_name->setError(valid
                         ? std::nullopt
                         : std::optional<QString>(AppLocalizations::of(this).pick(
                               QStringLiteral("Bu alan zorunlu"), QStringLiteral("This field is required"))));
    return valid;
}

QCoro::Task<bool> editRoute(QWidget* context,
                            PrintingScreenServices services,
                            std::optional<PrintRoute> route,
                            PrintRouteSettings settings,
                            QSet<QString> categoryIds)
{
    // A null `context` ends here with false, before anything is opened.
    QPointer<QWidget> page(context);
    if (!page)
        co_return false;
    // A new route starts from the defaults, whatever settings the caller passed; an existing route
    // keeps the caller's.
    if (!route)
        settings = defaultRouteSettings(std::nullopt);
    // Both the form factory and the write step hold this pointer, so the state lasts as long as
    // either callback. `route` is moved from here, which is why the code below asks state->route()
    // instead.
    auto state =
        std::make_shared<RouteEditorState>(std::move(route), std::move(settings), std::move(categoryIds));
    PrintingRepository& repository = services.printing.repository();
    const AppLocalizations l10n = AppLocalizations::of(page);
    EditorPanel panel;
    panel.title = state->route() ? l10n.pick(QStringLiteral("Rotayı Düzenle"), QStringLiteral("Edit Route"))
                                 : l10n.pick(QStringLiteral("Yeni Rota"), QStringLiteral("New Route"));
    panel.objectName = QStringLiteral("routeEditor");
    panel.form = [state, services](QWidget* parent) { return new RouteForm(*state, services, parent); };
    // A coroutine lambda's captures live in the closure, not in the coroutine's frame, so the
    // panel must keep `write` alive until its task has finished. The nullopt at the end means no
    // error to show; an exception from saveRoute() passes on to the panel.
    panel.write = [state, &repository]() -> QCoro::Task<std::optional<UserError>> {
        // Only an existing route has an id to pass on; for a new one saveRoute() gets nullopt.
        const std::optional<QString> id =
            state->route() ? std::optional<QString>(state->route()->id) : std::nullopt;
        co_await repository.saveRoute(state->categories, id, state->name, state->copies, state->printers,
                                      state->events);
        co_return std::nullopt;
    };
    co_return co_await showEditorPanel(page, std::move(panel));
}
