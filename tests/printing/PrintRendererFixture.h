/*
 * Carries a job from the queue to readable text: render() enqueues it, loads it back by its id and
 * passes it to the renderer, and text() lays out the resulting printout as lines. SetUp() has to
 * run before render(), which uses the services built there.
 */
#pragma once

// The printing fixture with the printing services of its database and one printer, and helpers
// that store a job, render it and read what it printed.
#include "PrintedLines.h"
#include "PrintingDbFixture.h"
#include "printing/PrintingServices.h"

class PrintRendererFixture : public PrintingDbFixture
{
protected:
    void SetUp() override
    {
        PrintingDbFixture::SetUp();
        m_services = std::make_unique<PrintingServices>(*m_database, *m_writer, m_clock);
        m_printer = addPrinter(QStringLiteral("Kasa"));
    }

    RenderOutcome render(const QString& kind,
                         QByteArray payload = "{}",
                         std::optional<QString> printerId = std::nullopt,
                         std::optional<QString> routeId = std::nullopt)
    {
        const QString id =
            awaitTask(m_repository->enqueuePrintJob(kind, printerId, std::nullopt, routeId, payload));
        return awaitTask(m_services->renderer().renderJob(*awaitTask(m_repository->jobById(id))));
    }
    // The reference points into the outcome, so the outcome must outlive it. An outcome without a
    // job fails the expectation but doesn't stop the test, hence the static empty job to refer to.
    static const RenderedJob& rendered(const RenderOutcome& outcome)
    {
        EXPECT_TRUE(std::holds_alternative<RenderedJob>(outcome));
        static const RenderedJob none;
        const auto* job = std::get_if<RenderedJob>(&outcome);
        return job ? *job : none;
    }
    static bool skipped(const RenderOutcome& outcome) { return std::holds_alternative<SkippedJob>(outcome); }
    static QString text(const RenderOutcome& outcome)
    {
        return printedLines(rendered(outcome).printout).join('\n');
    }

    std::unique_ptr<PrintingServices> m_services;
    QString m_printer;
};
