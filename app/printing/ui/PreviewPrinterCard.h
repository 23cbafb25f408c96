#pragma once

#include "printing/ui/PrintingScreenServices.h"

#include <QFrame>

class QPushButton;

// The on-screen printer: its one-step set-up (a "PREVIEW" printer for every route without one
// and as the bill printer when none is chosen) and the button that opens its outputs.
// Keys: "previewPrinterCard", "preview-printer-install", "preview-printer-open".
class PreviewPrinterCard final : public QFrame
{
    Q_OBJECT

public:
    explicit PreviewPrinterCard(PrintingScreenServices services, QWidget* parent = nullptr);

private:
    void showCount();

    PrintingScreenServices m_services;
    QPushButton* m_open;
};
