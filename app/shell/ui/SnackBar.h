#pragma once

#include <QFrame>
#include <QString>

#include <functional>
#include <optional>

class QTimer;

// A short notice floating at the bottom of the window for 4 s. Showing one replaces the notice
// that is showing, so only the newest is seen, for its full time.
struct SnackBarAction
{
    QString label;
    std::function<void()> run;
};

class SnackBar final : public QFrame
{
    Q_OBJECT

public:
    static constexpr int durationMs = 4000;

    // `key` becomes the notice's widget key ("print-failed"), "snackBar" when empty.
    static SnackBar* show(QWidget* context,
                          const QString& message,
                          std::optional<SnackBarAction> action = std::nullopt,
                          const QString& key = {});
    // The notice shown over the application that holds `context`, if any.
    [[nodiscard]] static SnackBar* current(const QWidget* context);

    [[nodiscard]] QString message() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    SnackBar(QWidget* host, const QString& message, std::optional<SnackBarAction> action);
    void place();

    QTimer* m_timer;
};

// "Saved" / "Kaydedildi", or the given message.
void showSavedSnackBar(QWidget* context, const std::optional<QString>& message = std::nullopt);
