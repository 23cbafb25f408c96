#pragma once

// "/settings/receipt-design": the template of kitchen tickets, bills and receipts, edited as a
// layout list or as options beside a sample printout that follows every change, and saved for
// the whole branch. Choosing another kind with unsaved changes asks first.
// Keys: "receiptDesignerScreen", actions "design-reset" and "design-save", choices "design-kind",
// "design-paper" and "design-tab", the sample "design-paper-preview", the loading card
// "design-loading", the question "designDiscardDialog" with "design-discard" and
// "design-discard-cancel".
#include "data/tables/BranchesTable.h"
#include "printing/ui/ReceiptDesignerServices.h"

#include <QWidget>

#include <functional>
#include <optional>

class DataPanel;
class PreviewPaper;
class QBoxLayout;
class QPushButton;
class ReceiptDesignerModel;
class SegmentedChoice;

class ReceiptDesignerScreen final : public QWidget
{
    Q_OBJECT

public:
    // `now` gives the sample's time (epoch ms).
    explicit ReceiptDesignerScreen(ReceiptDesignerServices services,
                                   QWidget* parent = nullptr,
                                   std::function<qint64()> now = {});
    ~ReceiptDesignerScreen() override;

    [[nodiscard]] ReceiptDesignerModel& model() const { return *m_model; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void modelChanged();
    void rebuildEditor();
    void updatePreview();
    void arrangePanels();
    void chooseKind(const QString& kind);
    void addText();
    void addImage();
    void editBlock(int index);
    void setBlocks(QList<TemplateBlock> blocks);
    [[nodiscard]] QList<TemplateBlock> shownBlocks() const;
    [[nodiscard]] const QList<ReceiptSection>& sectionOrder() const;

    ReceiptDesignerServices m_services;
    std::function<qint64()> m_now;
    ReceiptDesignerModel* m_model;
    std::optional<Branch> m_branch;
    QPushButton* m_reset;
    QPushButton* m_save;
    SegmentedChoice* m_kindChoice;
    QWidget* m_panels;
    QBoxLayout* m_panelsLayout;
    QWidget* m_loading;
    QWidget* m_editorHost;
    DataPanel* m_editor = nullptr;
    DataPanel* m_previewPanel;
    PreviewPaper* m_paper;
    // What the editor was built from: rebuilt only when these change, so typing keeps its field.
    bool m_editorLoaded = false;
    int m_editorView = -1;
    QList<TemplateBlock> m_editorBlocks;
};
