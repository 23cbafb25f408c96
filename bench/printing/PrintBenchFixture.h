#pragma once

// What the print benchmarks share: a database in a temporary folder with the device's write
// context and the printing services, and a TCP printer on loopback that reads everything and
// counts the streams it has received in full.
#include "../support/RunTask.h"
#include "core/time/SystemClock.h"
#include "data/AppDatabase.h"
#include "data/tables/AllTables.h"
#include "printing/PrintingServices.h"
#include "sync/SyncWriteContext.h"

#include <QEventLoop>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>

class LoopbackPrinter : public QObject
{
public:
    LoopbackPrinter()
    {
        m_server.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = m_server.nextPendingConnection()) {
                QObject::connect(socket, &QTcpSocket::readyRead, socket,
                                 [this, socket] { m_bytes += socket->readAll().size(); });
                QObject::connect(socket, &QTcpSocket::disconnected, socket, [this, socket] {
                    ++m_streams;
                    socket->deleteLater();
                    if (m_waiting)
                        m_waiting->quit();
                });
            }
        });
    }
    [[nodiscard]] QString address() const
    {
        return QStringLiteral("127.0.0.1:%1").arg(m_server.serverPort());
    }
    [[nodiscard]] qint64 bytes() const { return m_bytes; }
    // Returns once `streams` connections in all have ended.
    void waitFor(int streams)
    {
        QEventLoop loop;
        m_waiting = &loop;
        while (m_streams < streams)
            loop.exec();
        m_waiting = nullptr;
    }

private:
    QTcpServer m_server;
    qint64 m_bytes = 0;
    int m_streams = 0;
    QEventLoop* m_waiting = nullptr;
};

struct PrintBenchFixture
{
    QTemporaryDir dir;
    AppDatabase database{dir.path()};
    SyncWriteContext writer{database, DeviceIdentity{QStringLiteral("device"), QStringLiteral("branch")},
                            OutboxTarget::cloud};
    PrintingServices services{database, writer, SystemClock::shared()};
    LoopbackPrinter printer;
    QString printerId = addPrinter();

    ~PrintBenchFixture() { database.closeAndWait(); } // no event loop waits on this thread

private:
    QString addPrinter()
    {
        PrintersCompanion row;
        row.name = QStringLiteral("Mutfak");
        row.connection = QStringLiteral("TCP");
        row.address = printer.address();
        return runTask(services.repository().savePrinter(row));
    }
};
