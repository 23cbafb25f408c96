/*
 * Sends raw print jobs through a private CUPS scheduler to a listener that plays the printer, and
 * checks what arrives and how bad queue names fail. The scheduler, the listener and the queue
 * between them are set up once and shared by all tests of the suite. Tests must therefore count
 * connections from where they start, not from zero.
 */
#include "printing/SpoolerPrinterTransport.h"

#include "PrinterListener.h"
#include "PrivateCupsServer.h"
#include "QStringPrinter.h"
#include "support/AwaitTask.h"

#include <gtest/gtest.h>
#include <memory>

class SpoolerPrinterTransportTest : public testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        // The listener has to exist before the queue is added, because the queue points at its
        // port. The outcome is kept in a flag that SetUp checks before each test.
        s_cups = std::make_unique<PrivateCupsServer>();
        s_printer = std::make_unique<PrinterListener>();
        s_queueReady = s_cups->isRunning() && s_cups->addRawQueue(QStringLiteral("rawq"), s_printer->port());
    }
    static void TearDownTestSuite()
    {
        s_printer.reset();
        s_cups.reset();
    }
    void SetUp() override { ASSERT_TRUE(s_queueReady) << "the private CUPS scheduler did not start"; }

    static void expectFailure(const QString& queue, const QString& message)
    {
        // Other exception types are not caught here and fail the test through the framework, so
        // the type is checked along with the message.
        SpoolerPrinterTransport transport(queue);
        try {
            awaitTask(transport.send("x"));
            ADD_FAILURE() << "the send did not fail";
        } catch (const PrinterTransportException& error) {
            EXPECT_EQ(error.message(), message);
        }
    }

    static inline std::unique_ptr<PrivateCupsServer> s_cups;
    static inline std::unique_ptr<PrinterListener> s_printer;
    static inline bool s_queueReady = false;
};

TEST_F(SpoolerPrinterTransportTest, EachCopyIsARawDocumentThatReachesThePrinterUntouched)
{
    QByteArray bytes;
    // All 256 byte values, including NUL and form feed, so that any text conversion or filtering
    // on the way would change the data.
    for (int i = 0; i < 256; ++i)
        bytes.append(char(i));
    bytes += QByteArray::fromHex("1b401d564200");
    SpoolerPrinterTransport transport(QStringLiteral("rawq"));
    EXPECT_EQ(transport.documentName(), "Brevano");
    // Other tests may already have connected to the shared listener, so the new jobs are found by
    // their offset from this count.
    const int before = s_printer->connectionCount();
    for (int copy = 0; copy < 3; ++copy)
        awaitTask(transport.send(bytes));
    // Waits until all three connections are closed, since a job may still be arriving before that.
    // It is fatal because the loop below indexes into the received jobs.
    ASSERT_TRUE(s_printer->waitForClosed(before + 3));
    for (int copy = 0; copy < 3; ++copy)
        EXPECT_EQ(s_printer->received()[before + copy], bytes);
    EXPECT_TRUE(listInstalledPrinters().contains(QStringLiteral("rawq")));
}

TEST_F(SpoolerPrinterTransportTest, AnUnknownOrUnsafeQueueNameFailsToOpen)
{
    // This name is well formed, so the failure comes from looking up the queue, yet it reads the
    // same as for a malformed name.
    expectFailure(QStringLiteral("no-such-queue"), QStringLiteral("\"no-such-queue\" yazıcısı açılamadı"));
    // The address is replicated data: a name CUPS could not hold never reaches it.
    for (const QString& name : {QStringLiteral("../rawq"), QStringLiteral("raw q"), QStringLiteral("rawq#1"),
                                QString(), QString(128, QLatin1Char('q')), QStringLiteral("raw\nq")}) {
        EXPECT_FALSE(isValidSpoolerQueueName(name)) << name.toStdString();
        expectFailure(name, QLatin1Char('"') + name + QStringLiteral("\" yazıcısı açılamadı"));
    }
    EXPECT_TRUE(isValidSpoolerQueueName(QStringLiteral("Mutfak_Yazıcı-2")));
    // The queue rawq exists. If the name were cut at the semicolon, the send would succeed and
    // this check would fail.
    expectFailure(QStringLiteral("rawq;lp"), QStringLiteral("\"rawq;lp\" yazıcısı açılamadı"));
}
