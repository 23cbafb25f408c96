#pragma once

#include "core/time/DelayTimer.h"
#include "data/tables/PrintersTable.h"
#include "printing/ui/PrintingScreenServices.h"

#include <QWidget>

#include <memory>

class ListPage;
template <typename T> class ListPageItems;

// The branch's printers: the preview printer, the bill printer and the print queue above the
// list; each row shows the connection, address, paper, code page and language, with a test
// print, the active badge and delete. A row opens the printer editor. Follows the printers live.
// Keys: "printersScreen", rows "printer-<name>", test buttons "printer-test-<name>".
class PrintersScreen final : public QWidget
{
    Q_OBJECT

public:
    explicit PrintersScreen(PrintingScreenServices services,
                            QWidget* parent = nullptr,
                            DelayTimerFactory timers = eventLoopDelayTimers());
    ~PrintersScreen() override;

    [[nodiscard]] ListPage* listPage() const { return m_page; }

private:
    QWidget* buildRow(const Printer& printer, QWidget* parent);

    PrintingScreenServices m_services;
    ListPage* m_page;
    std::unique_ptr<ListPageItems<Printer>> m_items;
};

// "Network (TCP/IP) · 192.168.1.50:9100 · 80 mm · CP857", in the UI language of `turkish`.
[[nodiscard]] QString printerRowSubtitle(const Printer& printer, bool turkish);
