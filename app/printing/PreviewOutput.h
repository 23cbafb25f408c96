#pragma once

// What a PREVIEW printer would have printed, kept in memory for the preview dialog.
#include "printing/Printout.h"

#include <QList>
#include <QObject>
#include <QString>

struct PreviewOutput
{
    QString jobId;
    QString printerName;
    QString kind;
    qint64 at = 0;
    int charsPerLine = 48;
    QList<PrintLine> lines;
    int copies = 1;
    bool isPreview = true;
    bool openDrawer = false;
};

// The preview outputs, newest first, at most 60.
class PrintPreviewStore : public QObject
{
    Q_OBJECT
public:
    static constexpr int maxOutputs = 60;

    using QObject::QObject;

    [[nodiscard]] const QList<PreviewOutput>& outputs() const { return m_outputs; }
    void add(PreviewOutput output);
    void clear();

signals:
    void outputsChanged();

private:
    QList<PreviewOutput> m_outputs;
};
