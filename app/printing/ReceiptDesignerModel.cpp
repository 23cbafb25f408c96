/*
 * Holds the template being edited beside its last saved copy and compares the two to find unsaved
 * changes. Loading fills both copies, edits touch only the first, and a finished save moves its
 * snapshot into the second. Changes of state are announced through the single signal changed().
 */
#include "printing/ReceiptDesignerModel.h"

#include "printing/PrintTemplateStore.h"

namespace {

} // namespace

QStringList splitTemplateLines(const QString& text)
{
    QStringList lines;
    for (const QString& line : text.split(QLatin1Char('\n'))) {
        const QString trimmed = line.trimmed();
        if (!trimmed.isEmpty())
            lines.append(trimmed);
    }
    return lines;
}

ReceiptDesignerModel::ReceiptDesignerModel(PrintTemplateStore& store, QObject* parent)
    : QObject(parent)
    , m_store(store)
{
}

// Coroutines still waiting on the store hold a share of this flag, so they can read it after the
// object is gone and stop before touching its members.
ReceiptDesignerModel::~ReceiptDesignerModel() { *m_alive = false; }

void ReceiptDesignerModel::setPreviewPaper(PaperWidth paper)
{
    m_previewPaper = paper;
    emit changed();
}

void ReceiptDesignerModel::setView(View view)
{
    m_view = view;
    emit changed();
}

void ReceiptDesignerModel::setEdited(ReceiptTemplateSettings settings)
{
    m_edited = std::move(settings);
    emit changed();
}

void ReceiptDesignerModel::setHeaderText(QString text)
{
    m_headerText = std::move(text);
    emit changed();
}

void ReceiptDesignerModel::setFooterText(QString text)
{
    m_footerText = std::move(text);
    emit changed();
}

void ReceiptDesignerModel::resetToDefaults()
{
    if (!m_edited)
        return;
    m_edited = defaultTemplateSettings(m_kind);
    m_headerText.clear();
    m_footerText.clear();
    emit changed();
}

std::optional<ReceiptTemplateSettings> ReceiptDesignerModel::currentSettings() const
{
    if (!m_edited)
        return std::nullopt;
    ReceiptTemplateSettings settings = *m_edited;
    // The two text fields win over the lists inside m_edited, so header or footer lines passed to
    // setEdited() have no effect here.
    settings.headerLines = splitTemplateLines(m_headerText);
    settings.footerLines = splitTemplateLines(m_footerText);
    return settings;
}

bool ReceiptDesignerModel::hasUnsavedChanges() const
{
    const std::optional<ReceiptTemplateSettings> current = currentSettings();
    // While loading, current is empty, so this is false and switchDocument() goes ahead without
    // asking.
    return current && m_saved && !sameTemplateSettings(*current, *m_saved);
}

QCoro::Task<void> ReceiptDesignerModel::reload()
{
    const std::shared_ptr<bool> alive = m_alive;
    const ReceiptTemplateSettings settings = co_await m_store.loadTemplateSettings(m_kind);
    if (!*alive)
        co_return;
    m_edited = settings;
    m_saved = settings;
    m_headerText = settings.headerLines.join(QLatin1Char('\n'));
    m_footerText = settings.footerLines.join(QLatin1Char('\n'));
    emit changed();
}

QCoro::Task<bool> ReceiptDesignerModel::switchDocument(QString kind, ConfirmDiscard confirm)
{
    if (kind == m_kind)
        co_return false;
    const std::shared_ptr<bool> alive = m_alive;
    if (hasUnsavedChanges()) {
        // Without a callback the answer is no, so unsaved edits are not dropped silently.
        const bool discard = confirm ? co_await confirm() : false;
        if (!*alive || !discard)
            co_return false;
    }
    m_kind = kind;
    // Emptying the edited copy marks the loading state: until reload() fills it, save() and
    // resetToDefaults() do nothing.
    m_edited.reset();
    emit changed();
    co_await reload();
    co_return true;
}

QCoro::Task<void> ReceiptDesignerModel::save()
{
    // A snapshot taken before the wait: edits made while the store writes are not in it and still
    // count as unsaved afterwards.
    const std::optional<ReceiptTemplateSettings> current = currentSettings();
    if (!current || m_saving)
        co_return;
    const std::shared_ptr<bool> alive = m_alive;
    m_saving = true;
    emit changed();
    try {
        co_await m_store.saveTemplate(m_kind, *current);
    } catch (...) {
        if (*alive) {
            m_saving = false;
            emit changed();
        }
        throw;
    }
    if (!*alive)
        co_return;
    m_saved = *current;
    m_saving = false;
    emit changed();
}
