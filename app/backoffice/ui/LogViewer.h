#pragma once

#include <QCoroTask>
#include <QStringList>
#include <QWidget>

#include <memory>
#include <optional>

class AppLogger;
class QPushButton;
class QStackedLayout;
class QPlainTextEdit;

// The body of the "Application logs" side panel: the last 300 log lines, oldest first, in one
// selectable monospace text, with "Copy" (to the clipboard), "Refresh" and "Open folder" (the
// logs folder in the desktop's file manager). Without a logger the list is empty.
// Keys: "logViewer", "logs-copy", "logs-refresh", "logs-open-folder", "logs-text", "logs-empty",
// "logs-loading".
class LogViewer final : public QWidget
{
    Q_OBJECT

public:
    explicit LogViewer(std::shared_ptr<AppLogger> logger, QWidget* parent = nullptr);

    // None while the first load runs.
    [[nodiscard]] const std::optional<QStringList>& lines() const { return m_lines; }

signals:
    void loaded();

private:
    QCoro::Task<void> load();
    void showLines(const QStringList& lines);
    void copy();
    void openFolder() const;

    std::shared_ptr<AppLogger> m_logger;
    std::optional<QStringList> m_lines;
    QPushButton* m_copy;
    QStackedLayout* m_states;
    QWidget* m_loading;
    QPlainTextEdit* m_text;
    QWidget* m_empty;
};
