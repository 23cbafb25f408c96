#pragma once

#include <QCoroSignal>
#include <QCoroTask>
#include <QPointer>
#include <QWidget>

#include <any>
#include <functional>
#include <memory>
#include <optional>

class ModalOverlay;
class QScrollArea;
class QVBoxLayout;

// The compact modal dialog, centred in the window: corner radius 20, 16 from the window edges,
// at most 400 wide, its content in a vertical scroll view; a press on the backdrop dismisses it.
// PIN entry at sign-in and for approvals shows in it. The content closes it with a value, or
// dismisses it.
class CompactDialog final : public QWidget
{
    Q_OBJECT

public:
    static constexpr int maxWidth = 400;

    // Builds the content with `builder` (which may keep the dialog to close it) and opens it over
    // the application that holds `context`.
    static CompactDialog* open(QWidget* context,
                               const std::function<QWidget*(CompactDialog* dialog)>& builder);
    ~CompactDialog() override;

    // Closes with a value (once).
    void finish(std::any value);
    void dismiss() { finish({}); }
    [[nodiscard]] bool isFinished() const { return m_finished; }
    // Where the value will be; stays valid after the dialog has gone.
    [[nodiscard]] std::shared_ptr<std::any> resultSlot() const { return m_result; }
    [[nodiscard]] bool hasHeightForWidth() const override { return true; }
    [[nodiscard]] int heightForWidth(int width) const override;
    [[nodiscard]] QSize sizeHint() const override;

signals:
    void finished();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    explicit CompactDialog(QWidget* host);

    QPointer<ModalOverlay> m_overlay;
    QScrollArea* m_scroll;
    QWidget* m_content = nullptr;
    std::shared_ptr<std::any> m_result = std::make_shared<std::any>();
    bool m_finished = false;
};

// Opens a compact dialog and completes with the value its content closed it with, or none when it
// was dismissed (or closed with a value of another type).
template <typename T>
QCoro::Task<std::optional<T>> showAppBottomSheet(QWidget* context,
                                                 std::function<QWidget*(CompactDialog* dialog)> builder)
{
    QPointer<CompactDialog> dialog = CompactDialog::open(context, builder);
    const std::shared_ptr<std::any> result = dialog->resultSlot();
    if (!dialog->isFinished())
        co_await qCoro(dialog.data(), &CompactDialog::finished);
    if (const T* value = std::any_cast<T>(result.get()))
        co_return *value;
    co_return std::nullopt;
}
