#pragma once

// The receipt designer's state and steps without its widgets: which document kind is designed,
// the edited and the last saved template, the header and footer lines as the two multi-line
// fields hold them, and loading, switching and saving through the template store. The page shows
// it and asks the user; the rules live here.
#include "printing/ReceiptEnums.h"
#include "printing/ReceiptTemplateSettings.h"

#include <QCoroTask>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

class PrintTemplateStore;

// A line field's text as template lines: split at line breaks, each trimmed, empty ones dropped.
[[nodiscard]] QStringList splitTemplateLines(const QString& text);

class ReceiptDesignerModel : public QObject
{
    Q_OBJECT
public:
    enum class View
    {
        layout,
        options
    };
    // Answers whether unsaved edits may be dropped (the "Unsaved changes" dialog).
    using ConfirmDiscard = std::function<QCoro::Task<bool>()>;

    explicit ReceiptDesignerModel(PrintTemplateStore& store, QObject* parent = nullptr);
    ~ReceiptDesignerModel() override;

    [[nodiscard]] const QString& kind() const { return m_kind; }
    [[nodiscard]] PaperWidth previewPaper() const { return m_previewPaper; }
    void setPreviewPaper(PaperWidth paper);
    [[nodiscard]] View view() const { return m_view; }
    void setView(View view);
    [[nodiscard]] bool isSaving() const { return m_saving; }
    // None while loading.
    [[nodiscard]] const std::optional<ReceiptTemplateSettings>& edited() const { return m_edited; }
    [[nodiscard]] const std::optional<ReceiptTemplateSettings>& saved() const { return m_saved; }
    [[nodiscard]] const QString& headerText() const { return m_headerText; }
    [[nodiscard]] const QString& footerText() const { return m_footerText; }

    void setEdited(ReceiptTemplateSettings settings);
    void setHeaderText(QString text);
    void setFooterText(QString text);
    // The kind's built-in template with both fields emptied; nothing is written until a save.
    void resetToDefaults();

    // The edited settings with the header and footer lines taken from the two fields, one line
    // each; none while loading.
    [[nodiscard]] std::optional<ReceiptTemplateSettings> currentSettings() const;
    // Loaded, and the current settings differ from the last saved ones.
    [[nodiscard]] bool hasUnsavedChanges() const;
    // Save is offered while settings are loaded, nothing is being saved and there are changes.
    [[nodiscard]] bool canSave() const { return m_edited && !m_saving && hasUnsavedChanges(); }

    // Loads the kind's template into the edited and the saved settings and fills both fields.
    QCoro::Task<void> reload();
    // Nothing for the kind already shown; with unsaved changes, only when `confirm` answers true.
    // Answers whether the kind was switched.
    QCoro::Task<bool> switchDocument(QString kind, ConfirmDiscard confirm);
    // Saves the current settings as the kind's template and makes them the saved ones; a failure
    // keeps the edits unsaved and is passed on. The saving mark is cleared either way.
    QCoro::Task<void> save();

signals:
    void changed();

private:
    PrintTemplateStore& m_store;
    QString m_kind = QStringLiteral("BILL");
    PaperWidth m_previewPaper = PaperWidth::mm80;
    View m_view = View::layout;
    bool m_saving = false;
    std::optional<ReceiptTemplateSettings> m_edited;
    std::optional<ReceiptTemplateSettings> m_saved;
    QString m_headerText;
    QString m_footerText;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};
