/*
 * Opens the side panels that create, edit, delete and reorder sections and tables. Each editor
 * keeps its typed text in a shared values object: the fields write into it, FloorForm runs its
 * checks, and the write step turns it into a repository call. Refusals come back as UserError and
 * are matched to a field where one fits. The reorder panel instead moves entries in a shared copy
 * of the section list and sends the ids in their new order on save. The repository is held by
 * plain pointer, so it must outlive the open panels and their running writes.
 */
#include "pos/ui/FloorEditors.h"

#include "pos/FloorForms.h"
#include "pos/FloorRepository.h"
#include "pos/TicketLimits.h"
#include "shell/AppLocalizations.h"
#include "shell/ui/AppDialog.h"
#include "shell/ui/ConfirmDelete.h"
#include "shell/ui/EditorForm.h"
#include "shell/ui/FormTextField.h"
#include "shell/ui/SnackBar.h"
#include "shell/ui/TextStyle.h"
#include "shell/ui/Widgets.h"

#include <QHBoxLayout>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// A form of text fields over plain values: the checks come from the values, a refusal of the
// repository goes to the field `floorFieldOf` names.
class FloorForm final : public EditorForm
{
public:
    // `check` is run anew for each validation, so it must read the current values and not a copy
    // made when the form was built. `bulk` affects only how repository refusals are matched to
    // fields.
    FloorForm(std::function<QList<FloorFieldRefusal>()> check, bool bulk, QWidget* parent)
        : EditorForm(parent)
        , m_check(std::move(check))
        , m_bulk(bulk)
    {
    }

    // Creates the input, wires its edits to `onEdited` and registers it under `field`, so that
    // later errors can find it. A field may be registered once per form: a second insert with the
    // same key would replace the first in the map, and the first would get no more errors.
    FormTextField* addField(FloorField field,
                            const QString& key,
                            const QString& label,
                            const QString& text,
                            std::function<void(const QString&)> onEdited,
                            QLayout* into = nullptr)
    {
        auto* input = new FormTextField(key, label, text, this);
        connect(input, &FormTextField::textEdited, this,
                [onEdited](const QString& typed) { onEdited(typed); });
        // Numbers are expected in all fields but the prefix and the name. The hint only steers
        // input methods such as on-screen keyboards; it does not validate, so the checks must
        // still cope with other text.
        if (field != FloorField::prefix && field != FloorField::name)
            input->input()->setInputMethodHints(Qt::ImhDigitsOnly);
        m_fields.insert(field, input);
        // By default the input goes into the form's own column. Passing a layout places it
        // elsewhere, such as in a shared row, without changing how its errors are found.
        if (into)
            into->addWidget(input);
        else
            fields()->addWidget(input);
        return input;
    }
    // Opens the form's column to the free functions here, which add buttons, rows and stretch to
    // it.
    QVBoxLayout* layout() const { return fields(); }

protected:
    // Clears the errors of all fields first, so a field that has been corrected loses its old
    // message, then shows all current refusals at once. The result is true only when the check
    // found nothing.
    bool showChecks() override
    {
        for (FormTextField* field : std::as_const(m_fields))
            field->setError(std::nullopt);
        const QList<FloorFieldRefusal> refusals = m_check();
        const AppLanguage language = AppLocalizations::of(this).language();
        for (const FloorFieldRefusal& refusal : refusals) {
            // A refusal for a field this form does not have shows no message here, but it still
            // makes the result false.
            if (FormTextField* field = m_fields.value(refusal.field))
                field->setError(refusal.error.text(language));
        }
        return refusals.isEmpty();
    }
    // Finds the input a repository error belongs to. The result is null both when the error names
    // no field and when the named field is not in this form.
    FormField* fieldFor(const UserError& error) override
    {
        const std::optional<FloorField> field = floorFieldOf(error, m_bulk);
        return field ? m_fields.value(*field) : nullptr;
    }

private:
    std::function<QList<FloorFieldRefusal>()> m_check;
    bool m_bulk;
    QHash<FloorField, FormTextField*> m_fields;
};

// The editor's "Delete": asks, deletes, and closes the panel; a refusal stays in the form.
void addDeleteButton(FloorForm* form,
                     const QString& key,
                     const QString& name,
                     std::function<QCoro::Task<Result<void>>()> remove)
{
    const AppLocalizations l10n = AppLocalizations::of(form);
    auto* button = new QPushButton(l10n.pick(QStringLiteral("Sil"), QStringLiteral("Delete")), form);
    button->setObjectName(key);
    button->setProperty("variant", QStringLiteral("danger"));
    // The form can be destroyed while the question or the deletion is pending, so the coroutine
    // works through a guarded pointer and tests it after each wait.
    QPointer<FloorForm> guard = form;
    QObject::connect(button, &QPushButton::clicked, form, [guard, name, remove] {
        // The coroutine gets what it needs as parameters, which live in its own frame. Captures
        // would live in the lambda object, which is gone once the click handler returns, while the
        // coroutine may still be waiting.
        [](QPointer<FloorForm> owner, QString itemName,
           std::function<QCoro::Task<Result<void>>()> run) -> QCoro::Task<void> {
            const bool confirmed = co_await confirmDelete(owner, itemName);
            if (!owner || !confirmed)
                co_return;
            QCoro::Task<Result<void>> deleting = run();
            const Result<void> deleted = co_await std::move(deleting);
            // The deletion has already run by now. If the form is gone, there is neither a place
            // for a refusal nor a panel to close.
            if (!owner)
                co_return;
            if (!deleted.ok()) {
                owner->showRefusal(deleted.error());
                co_return;
            }
            // The form does not know its panel, so the parent chain is followed up to the nearest
            // AppDialog. The walk stops there, which leaves an outer dialog open.
            for (QWidget* up = owner; up; up = up->parentWidget()) {
                if (auto* panel = qobject_cast<AppDialog*>(up)) {
                    panel->dismiss();
                    break;
                }
            }
        }(guard, name, remove);
    });
    form->layout()->addWidget(button, 0, Qt::AlignLeft);
}

// Picks a field label in the current language. The text is decoded as UTF-8 because Turkish labels
// such as "Önek" hold letters outside ASCII.
QString required(const AppLocalizations& l10n, const char* turkish, const char* english)
{
    return l10n.pick(QString::fromUtf8(turkish), QString::fromUtf8(english));
}

} // namespace

// Edits the given section, or creates one when `section` is empty. The result is the id the
// repository returned for the saved row, and none if no save succeeded, which includes closing the
// panel and deleting the section.
QCoro::Task<std::optional<QString>> editSection(QWidget* page,
                                                FloorRepository& floor,
                                                std::optional<Section> section,
                                                int sectionCount)
{
    QPointer<QWidget> context(page);
    const AppLocalizations l10n = AppLocalizations::of(page);
    auto values = std::make_shared<SectionFormValues>();
    values->name = section ? section->name : QString();
    // The write step can only report an error or none, so the saved id travels through this shared
    // slot. It outlives the write and is read after the panel has closed.
    auto saved = std::make_shared<std::optional<QString>>();
    FloorRepository* repository = &floor;
    EditorPanel panel;
    panel.title = section ? l10n.pick(QStringLiteral("Bölümü Düzenle"), QStringLiteral("Edit Section"))
                          : l10n.pick(QStringLiteral("Yeni Bölüm"), QStringLiteral("New Section"));
    panel.objectName = QStringLiteral("section-editor");
    panel.form = [values, section, repository](QWidget* parent) -> EditorForm* {
        auto* form = new FloorForm([values] { return values->check(); }, false, parent);
        const AppLocalizations texts = AppLocalizations::of(parent);
        form->addField(FloorField::name, QStringLiteral("section-name"), required(texts, "Ad", "Name"),
                       values->name, [values](const QString& typed) { values->name = typed; });
        if (section) {
            const QString id = section->id;
            addDeleteButton(form, QStringLiteral("section-delete"), section->name,
                            [repository, id] { return repository->deleteSection(id); });
        }
        form->layout()->addStretch(1);
        return form;
    };
    panel.write = [values, section, sectionCount, repository,
                   saved]() -> QCoro::Task<std::optional<UserError>> {
        SectionsCompanion changes;
        changes.name = values->name.trimmed();
        // Only a new section gets a sort order here, equal to the number of sections: with three
        // sections it is 3. For an existing one the field is not set.
        if (!section)
            changes.sortOrder = sectionCount;
        const std::optional<QString> id = section ? std::optional<QString>(section->id) : std::nullopt;
        // The outer lambda only gathers the values and is no coroutine. The inner one captures
        // nothing and takes them by value, so later edits or the end of the panel do not affect a
        // running write.
        return [](FloorRepository* floorRepository, SectionsCompanion row, std::optional<QString> rowId,
                  std::shared_ptr<std::optional<QString>> result) -> QCoro::Task<std::optional<UserError>> {
            const Result<QString> written = co_await floorRepository->saveSection(row, rowId);
            // The slot is filled on success only. After a refusal it stays empty, and a later
            // successful attempt can still fill it.
            if (written.ok())
                *result = written.value();
            co_return refusalOf(written);
        }(repository, changes, id, saved);
    };
    co_await showEditorPanel(context, std::move(panel));
    co_return std::optional<QString>(*saved);
}

// Edits the given table, or creates one in `sectionId` when `table` is empty. Unlike editSection
// it passes on only the panel's yes or no, not an id.
QCoro::Task<bool> editTable(QWidget* page,
                            FloorRepository& floor,
                            QString sectionId,
                            std::optional<DiningTable> table)
{
    QPointer<QWidget> context(page);
    const AppLocalizations l10n = AppLocalizations::of(page);
    auto values = std::make_shared<TableFormValues>();
    if (table) {
        values->name = table->name;
        // The form works on text, so the capacity is turned into a string here and read back
        // through seatCount when writing.
        values->seats = QString::number(table->capacity);
    }
    FloorRepository* repository = &floor;
    EditorPanel panel;
    panel.title = table ? l10n.pick(QStringLiteral("Masayı Düzenle"), QStringLiteral("Edit Table"))
                        : l10n.pick(QStringLiteral("Yeni Masa"), QStringLiteral("New Table"));
    panel.objectName = QStringLiteral("table-editor");
    panel.form = [values, table, repository](QWidget* parent) -> EditorForm* {
        auto* form = new FloorForm([values] { return values->check(); }, false, parent);
        const AppLocalizations texts = AppLocalizations::of(parent);
        form->addField(FloorField::name, QStringLiteral("table-name"), required(texts, "Ad", "Name"),
                       values->name, [values](const QString& typed) { values->name = typed; });
        form->addField(FloorField::seats, QStringLiteral("table-seats"),
                       required(texts, "Kişi sayısı", "Seats"), values->seats,
                       [values](const QString& typed) { values->seats = typed; });
        if (table) {
            const QString id = table->id;
            addDeleteButton(form, QStringLiteral("table-delete"), table->name,
                            [repository, id] { return repository->deleteDiningTable(id); });
        }
        form->layout()->addStretch(1);
        return form;
    };
    panel.write = [values, table, sectionId, repository]() -> QCoro::Task<std::optional<UserError>> {
        DiningTablesCompanion changes;
        // The section is set on edits as well as on creation, so a caller editing a table has to
        // pass the section the table should be in afterwards.
        changes.sectionId = sectionId;
        changes.name = values->name.trimmed();
        changes.capacity = values->seatCount();
        // New tables share this fixed sort order, while for an existing table the field is not
        // set.
        if (!table)
            changes.sortOrder = 999;
        const std::optional<QString> id = table ? std::optional<QString>(table->id) : std::nullopt;
        return [](FloorRepository* floorRepository, DiningTablesCompanion row,
                  std::optional<QString> rowId) -> QCoro::Task<std::optional<UserError>> {
            co_return refusalOf(co_await floorRepository->saveDiningTable(row, rowId));
        }(repository, changes, id);
    };
    co_return co_await showEditorPanel(context, std::move(panel));
}

// Creates a run of tables in one section from a prefix, a first number, a count and a seat number.
// The starting values are worked out from the section's name and from how many tables it already
// holds.
QCoro::Task<bool> addTablesInBulk(QWidget* page, FloorRepository& floor, Section section, int tablesInSection)
{
    QPointer<QWidget> context(page);
    const AppLocalizations l10n = AppLocalizations::of(page);
    auto values =
        std::make_shared<BulkTablesValues>(BulkTablesValues::startingFor(section.name, tablesInSection));
    FloorRepository* repository = &floor;
    EditorPanel panel;
    panel.title = l10n.pick(QStringLiteral("Toplu Masa Ekle"), QStringLiteral("Add Tables in Bulk"));
    panel.objectName = QStringLiteral("bulk-tables-editor");
    const QString subtitle = section.name;
    panel.form = [values, subtitle](QWidget* parent) -> EditorForm* {
        // True selects the bulk matching of repository errors, which the single editors turn off.
        // The fields here are the prefix, start, count and seats; there is no name field.
        auto* form = new FloorForm([values] { return values->check(); }, true, parent);
        const AppLocalizations texts = AppLocalizations::of(parent);
        auto* sectionName = makeLabel(subtitle, TextStyle::bodyMedium, form);
        setMuted(sectionName);
        form->layout()->addWidget(sectionName);
        form->addField(FloorField::prefix, QStringLiteral("bulk-prefix"), required(texts, "Önek", "Prefix"),
                       values->prefix, [values](const QString& typed) { values->prefix = typed; });
        // The start and the count stand side by side. Both go through addField with this row as
        // their target, so their errors show like those of the other fields.
        auto* row = new QHBoxLayout;
        row->setSpacing(12);
        form->addField(
            FloorField::start, QStringLiteral("bulk-start"),
            required(texts, "Başlangıç no", "Starting number"), values->start,
            [values](const QString& typed) { values->start = typed; }, row);
        form->addField(
            FloorField::count, QStringLiteral("bulk-count"), required(texts, "Adet", "Count"), values->count,
            [values](const QString& typed) { values->count = typed; }, row);
        form->layout()->addLayout(row);
        form->addField(FloorField::seats, QStringLiteral("bulk-seats"),
                       required(texts, "Kişi sayısı", "Seats"), values->seats,
                       [values](const QString& typed) { values->seats = typed; });
        form->layout()->addStretch(1);
        return form;
    };
    const QString sectionId = section.id;
    panel.write = [values, sectionId, repository]() -> QCoro::Task<std::optional<UserError>> {
        // Text that does not parse becomes 0 in these three lines, so an empty count would reach
        // the repository as 0 tables. The form's check reads the same values object.
        const int seats = positiveWholeNumber(values->seats).value_or(0);
        const int count = positiveWholeNumber(values->count).value_or(0);
        const int start = positiveWholeNumber(values->start).value_or(0);
        // Seats, count and start are all plain int and follow one another in this order, here and
        // in the repository call. Swapping two would still compile and would create the wrong
        // tables.
        return [](FloorRepository* floorRepository, int seatCount, int tables, int from, QString prefix,
                  QString id) -> QCoro::Task<std::optional<UserError>> {
            co_return refusalOf(
                co_await floorRepository->addTablesInBulk(seatCount, tables, from, prefix, id));
        }(repository, seats, count, start, values->prefix, sectionId);
    };
    co_return co_await showEditorPanel(context, std::move(panel));
}

namespace {

// The order list: position, name and up/down handles over a private copy of the sections.
class SectionOrderList final : public QWidget
{
public:
    // The list is shared with the save action of the panel, so moves made here are what gets
    // saved. The column must be set up before rebuild, which clears and fills it.
    SectionOrderList(std::shared_ptr<QList<Section>> order, QWidget* parent)
        : QWidget(parent)
        , m_order(std::move(order))
    {
        setObjectName(QStringLiteral("sections-reorder-list"));
        m_column = new QVBoxLayout(this);
        m_column->setContentsMargins(0, 0, 0, 0);
        m_column->setSpacing(8);
        rebuild();
    }

private:
    // Makes all rows anew after a move. The shown number, the enabled arrows and the index held by
    // each click handler depend on the position, so moving a single row widget would leave them
    // out of date.
    void rebuild()
    {
        clearLayout(m_column);
        const AppLocalizations l10n = AppLocalizations::of(this);
        for (qsizetype i = 0; i < m_order->size(); ++i) {
            const Section& section = m_order->at(i);
            auto* row = new QFrame(this);
            row->setObjectName(QStringLiteral("section-order-") + section.id);
            row->setProperty("card", true);
            auto* line = new QHBoxLayout(row);
            line->setContentsMargins(12, 8, 8, 8);
            line->addWidget(makeLabel(QString::number(i + 1), TextStyle::titleSmall, row, QFont::Bold));
            line->addWidget(new ElidedLabel(section.name, row), 1);
            auto* up = new QPushButton(QStringLiteral("↑"), row);
            up->setObjectName(QStringLiteral("section-up-") + section.id);
            up->setProperty("variant", QStringLiteral("text"));
            up->setToolTip(l10n.pick(QStringLiteral("Yukarı taşı"), QStringLiteral("Move up")));
            // The first row cannot go up and the last cannot go down, which keeps the indexes
            // given to move in range. With three rows, row 0 has only its down arrow enabled and
            // row 2 only its up arrow; a single row has neither.
            up->setEnabled(i > 0);
            auto* down = new QPushButton(QStringLiteral("↓"), row);
            down->setObjectName(QStringLiteral("section-down-") + section.id);
            down->setProperty("variant", QStringLiteral("text"));
            down->setToolTip(l10n.pick(QStringLiteral("Aşağı taşı"), QStringLiteral("Move down")));
            down->setEnabled(i + 1 < m_order->size());
            connect(up, &QPushButton::clicked, this, [this, i] { move(i, i - 1); });
            connect(down, &QPushButton::clicked, this, [this, i] { move(i, i + 1); });
            line->addWidget(up);
            line->addWidget(down);
            m_column->addWidget(row);
        }
    }
    // Both indexes must lie within the list, as QList::move requires. With A, B, C, pressing up on
    // C calls move(2, 1) and gives A, C, B; the rows are then rebuilt from the new order.
    void move(qsizetype from, qsizetype to)
    {
        m_order->move(from, to);
        rebuild();
    }

    std::shared_ptr<QList<Section>> m_order;
    QVBoxLayout* m_column;
};

} // namespace

// Lets the user arrange the sections and saves the new order as a whole. Moves touch only the copy
// made here, so closing the panel without saving leaves the stored order and the caller's list
// unchanged.
QCoro::Task<bool> reorderSections(QWidget* page, FloorRepository& floor, QList<Section> sections)
{
    const AppLocalizations l10n = AppLocalizations::of(page);
    auto order = std::make_shared<QList<Section>>(std::move(sections));
    FloorRepository* repository = &floor;
    QPointer<QWidget> context(page);
    AppDialogOptions options;
    options.title = l10n.pick(QStringLiteral("Bölümleri sırala"), QStringLiteral("Reorder sections"));
    options.subtitle =
        l10n.pick(QStringLiteral("Sağdaki tutamaçtan sürükleyerek sırayı değiştirin. Masa planındaki "
                                 "sekmeler bu sırayla görünür."),
                  QStringLiteral("Drag by the handle on the right to change the order. Floor plan tabs "
                                 "follow this order."));
    options.objectName = QStringLiteral("sections-reorder-panel");
    options.primaryLabel = l10n.pick(QStringLiteral("Kaydet"), QStringLiteral("Save"));
    options.secondaryLabel = l10n.pick(QStringLiteral("İptal"), QStringLiteral("Cancel"));
    options.body = [order](QWidget* parent) -> QWidget* { return new SectionOrderList(order, parent); };
    options.primaryAction = [order, repository, context]() -> QCoro::Task<bool> {
        // The ids are collected when the action runs, not when the panel is built, so they reflect
        // the moves made so far. The complete list is sent, including sections that kept their
        // place.
        QStringList ids;
        for (const Section& section : *order)
            ids.append(section.id);
        return [](FloorRepository* floorRepository, QStringList sectionIds,
                  QPointer<QWidget> screen) -> QCoro::Task<bool> {
            const Result<void> saved = co_await floorRepository->reorderSections(sectionIds);
            // A refusal is shown on the page behind the panel, if that page still exists. The
            // dialog gets false whether or not the message could be shown.
            if (!saved.ok() && screen)
                SnackBar::show(screen, saved.error().text(AppLocalizations::of(screen).language()));
            co_return saved.ok();
        }(repository, ids, context);
    };
    co_return co_await showAppDialog(page, std::move(options));
}
