/*
 * Shows recent log lines read asynchronously from the logger and lets the user copy them or open
 * their folder. The constructor and the refresh button both start load(), which hands its result
 * to showLines(); that stores the lines, chooses the text or the empty page and emits loaded().
 * Copying works from the stored lines, not from the text widget.
 */
#include "backoffice/ui/LogViewer.h"

#include "core/logging/AppLogger.h"
#include "core/logging/ErrorHooks.h"
#include "shell/AppLocalizations.h"
#include "shell/ui/AppColors.h"
#include "shell/ui/BusyIndicator.h"
#include "shell/ui/EmptyState.h"
#include "shell/ui/FlowLayout.h"
#include "shell/ui/SnackBar.h"

#include <QClipboard>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QStackedLayout>
#include <QUrl>
#include <QVBoxLayout>

LogViewer::LogViewer(std::shared_ptr<AppLogger> logger, QWidget* parent)
    : QWidget(parent)
    , m_logger(std::move(logger))
{
    setObjectName(QStringLiteral("logViewer"));
    const AppLocalizations l10n = AppLocalizations::of(parent);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(16);

    auto* buttons = new QWidget(this);
    auto* flow = new FlowLayout(buttons, 8, 8);
    m_copy = new QPushButton(l10n.pick(QStringLiteral("Kopyala"), QStringLiteral("Copy")), buttons);
    m_copy->setObjectName(QStringLiteral("logs-copy"));
    m_copy->setProperty("variant", QStringLiteral("outlined"));
    // Stays disabled until showLines() has lines to copy.
    m_copy->setEnabled(false);
    connect(m_copy, &QPushButton::clicked, this, [this] { copy(); });
    auto* refresh = new QPushButton(l10n.pick(QStringLiteral("Yenile"), QStringLiteral("Refresh")), buttons);
    refresh->setObjectName(QStringLiteral("logs-refresh"));
    refresh->setProperty("variant", QStringLiteral("outlined"));
    connect(refresh, &QPushButton::clicked, this, [this] { detachTask(load()); });
    auto* folder =
        new QPushButton(l10n.pick(QStringLiteral("Klasörü aç"), QStringLiteral("Open folder")), buttons);
    folder->setObjectName(QStringLiteral("logs-open-folder"));
    folder->setProperty("variant", QStringLiteral("outlined"));
    connect(folder, &QPushButton::clicked, this, [this] { openFolder(); });
    flow->addWidget(m_copy);
    flow->addWidget(refresh);
    flow->addWidget(folder);
    layout->addWidget(buttons);

    auto* states = new QWidget(this);
    m_states = new QStackedLayout(states);
    m_loading = new QWidget(states);
    m_loading->setObjectName(QStringLiteral("logs-loading"));
    auto* loadingLayout = new QVBoxLayout(m_loading);
    loadingLayout->addWidget(new BusyIndicator(32, 3, m_loading), 0, Qt::AlignCenter);
    m_text = new QPlainTextEdit(states);
    m_text->setObjectName(QStringLiteral("logs-text"));
    m_text->setReadOnly(true);
    m_text->setLineWrapMode(QPlainTextEdit::NoWrap);
    QFont mono(QStringLiteral("monospace"));
    // The hint lets Qt choose another fixed-width font where no family is called "monospace".
    mono.setStyleHint(QFont::Monospace);
    mono.setPointSizeF(9);
    m_text->setFont(mono);
    m_text->setStyleSheet(
        QStringLiteral("QPlainTextEdit { background: %1; border: none; border-radius: 12px; "
                       "padding: 12px; }")
            .arg(AppColors::of(parent).subtleSurface.name()));
    m_empty = new EmptyState(AppIcon::reports,
                             l10n.pick(QStringLiteral("Kayıt yok"), QStringLiteral("No log entries")),
                             std::nullopt, nullptr, states);
    m_empty->setObjectName(QStringLiteral("logs-empty"));
    // A stacked layout shows the first widget added to it, so the loading page is what the user
    // sees until the first showLines(). A refresh does not switch back to it: the earlier lines
    // stay on screen while the new ones are read.
    m_states->addWidget(m_loading);
    m_states->addWidget(m_text);
    m_states->addWidget(m_empty);
    layout->addWidget(states, 1);
    // Must come last. Without a logger load() has nothing to wait for, so showLines() can run
    // before the constructor returns, and it uses the button and pages created above.
    detachTask(load());
}

QCoro::Task<void> LogViewer::load()
{
    // The viewer can be destroyed while the read is suspended, so after the co_await it is reached
    // only through this guarded pointer.
    QPointer<LogViewer> self(this);
    QStringList lines;
    // The local shared pointer keeps the logger alive for the whole read, even if the viewer and
    // its m_logger are gone by then.
    if (const std::shared_ptr<AppLogger> logger = m_logger) {
        QCoro::Task<QStringList> reading = logger->readRecentLogLines();
        lines = co_await std::move(reading);
    }
    if (self)
        self->showLines(lines);
}

void LogViewer::showLines(const QStringList& lines)
{
    // From here on lines() holds a value, an empty list included, which tells "loaded, nothing
    // there" from "still loading".
    m_lines = lines;
    m_copy->setEnabled(!lines.isEmpty());
    if (lines.isEmpty()) {
        m_states->setCurrentWidget(m_empty);
    } else {
        m_text->setPlainText(lines.join(QLatin1Char('\n')));
        m_states->setCurrentWidget(m_text);
    }
    emit loaded();
}

void LogViewer::copy()
{
    if (!m_lines || m_lines->isEmpty())
        return;
    QGuiApplication::clipboard()->setText(m_lines->join(QLatin1Char('\n')));
    SnackBar::show(this,
                   AppLocalizations::of(this).pick(QStringLiteral("Kayıtlar panoya kopyalandı"),
                                                   QStringLiteral("Logs copied to clipboard")),
                   std::nullopt, QStringLiteral("logs-copied"));
}

void LogViewer::openFolder() const
{
    if (m_logger)
        QDesktopServices::openUrl(QUrl::fromLocalFile(m_logger->directory()));
}
