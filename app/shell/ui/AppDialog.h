#pragma once

#include <QCoroTask>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class BusyIndicator;
class ModalOverlay;
class QLabel;
class QPushButton;

// What a side panel shows and does. Only the title and the body are required.
struct AppDialogOptions
{
    QString title;
    // Builds the content of the scrolling body, parented to the panel.
    std::function<QWidget*(QWidget* parent)> body;
    // Muted text at the top of the body.
    std::optional<QString> subtitle;
    // The panel's width from a window 600 wide on; narrower windows give it their whole width.
    int width = 440;
    bool hideFooter = false;
    std::optional<QString> primaryLabel;   // "Save" / "Kaydet"
    std::optional<QString> secondaryLabel; // "Cancel" / "İptal"
    // Run by the primary button; true closes the panel, false keeps it open with its data (the
    // action reports why). Without one the primary button closes at once.
    std::function<QCoro::Task<bool>()> primaryAction;
    // Run by the secondary button (not awaited) before the panel closes.
    std::function<void()> secondaryAction;
    // The panel's widget key.
    QString objectName = QStringLiteral("appDialog");
};

// A full-height side panel along the right edge, for forms, detail views and filters: a header
// with the title and a close button, a scrolling body, and a footer with the secondary (error
// coloured text button) and primary (filled) buttons. While the primary action runs the panel
// is busy: its button is disabled and shows a progress indicator, so a second press runs
// nothing; close and secondary stay usable, and the outcome of an action whose panel has
// meanwhile closed is ignored.
//
// Keys: "appDialogClose", "appDialogPrimary", "appDialogSecondary", the overlay "modalOverlay".
class AppDialog final : public QWidget
{
    Q_OBJECT

public:
    // Opens the panel over the application that holds `context`.
    static AppDialog* open(QWidget* context, AppDialogOptions options);
    // A panel that goes with its window still reports that it closed.
    ~AppDialog() override;

    [[nodiscard]] bool isBusy() const { return m_busy; }
    [[nodiscard]] QWidget* body() const { return m_body; }
    // Closes without a result, running nothing.
    void dismiss();

signals:
    // True when the primary action closed the panel; false for every other way.
    void finished(bool byPrimary);

private:
    AppDialog(QWidget* host, AppDialogOptions options);
    QCoro::Task<void> runPrimary();
    void finish(bool byPrimary);
    void setBusy(bool busy);

    AppDialogOptions m_options;
    QPointer<ModalOverlay> m_overlay;
    QWidget* m_body = nullptr;
    QPushButton* m_primary = nullptr;
    BusyIndicator* m_busyIndicator = nullptr;
    bool m_busy = false;
    bool m_finished = false;
};

// Opens a side panel and completes when it has closed: true only when the primary action closed
// it. A caller that needs a value reads it from its body's state after true.
[[nodiscard]] QCoro::Task<bool> showAppDialog(QWidget* context, AppDialogOptions options);
