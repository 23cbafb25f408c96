#pragma once

#include <QCoroTask>
#include <QString>
#include <QWidget>

class PrintPreviewStore;
class QVBoxLayout;

// The outputs of the on-screen printers: a chip per output (newest first), the chosen output's
// printer, paper and copies with a "Clear" button, and its paper. A new output comes to the front
// by itself. Follows the store while shown.
// Keys: "previewOutputsPanel", chips "preview-chip-<job id>", "preview-clear",
// "preview-paper-<job id>", "preview-empty".
class PreviewOutputsPanel final : public QWidget
{
    Q_OBJECT

public:
    explicit PreviewOutputsPanel(PrintPreviewStore& store, QWidget* parent = nullptr);

    [[nodiscard]] const QString& shownJobId() const { return m_selected; }

private:
    void follow();
    void showOutputs();

    PrintPreviewStore& m_store;
    QString m_newest;
    QString m_selected;
    QVBoxLayout* m_layout;
};

// Opens the "Printer preview" side panel over `context` unless one is open; completes when it
// closes.
QCoro::Task<void> showPreviewDialog(QWidget* context, PrintPreviewStore& store);
[[nodiscard]] bool previewDialogOpen();
