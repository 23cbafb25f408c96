#pragma once

#include <QFrame>

class ProviderContainer;
class QPushButton;

// The on-screen printer: its one-step set-up (a "PREVIEW" printer for every route without one
// and as the bill printer when none is chosen) and the button that opens its outputs.
// Keys: "previewPrinterCard", "preview-printer-install", "preview-printer-open".
class PreviewPrinterCard final : public QFrame
{
    Q_OBJECT

public:
    explicit PreviewPrinterCard(ProviderContainer& container, QWidget* parent = nullptr);

private:
    void showCount();

    ProviderContainer& m_container;
    QPushButton* m_open;
};
