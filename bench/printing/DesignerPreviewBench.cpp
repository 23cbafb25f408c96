// The receipt designer's preview updated on each keystroke in a line field, for an 80 mm bill of
// about 40 printed lines with a logo: the page's model takes the typed text, and the sample is
// built and laid out for its paper. Next to it, laying out and encoding the same printout alone.
// The paper's painting (text drawn by the toolkit) is measured apart, for information.
#include "../support/RunTask.h"
#include "data/AppDatabase.h"
#include "printing/DesignerSample.h"
#include "printing/EscPosEncoder.h"
#include "printing/PrintJobCodes.h"
#include "printing/PrintTemplateStore.h"
#include "printing/PrintoutLayout.h"
#include "printing/ReceiptDesignerModel.h"
#include "printing/ui/PreviewPaper.h"
#include "sync/SyncWriteContext.h"

#include <QApplication>
#include <QBuffer>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include <cstdio>

namespace {

// Serves both as the number of simulated keys and as the number of encodings in a round, so both
// averages divide by the same count.
constexpr int keystrokes = 200;
constexpr int rounds = 7;
// A fixed time in milliseconds keeps the sample the same from run to run.
const qint64 now = 1'700'000'000'000;

// Draws a black bar on a white ground and returns it as base64 PNG text, the form handed to the
// image block.
QString logoData()
{
    QImage image(400, 120, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.fillRect(20, 20, 360, 80, Qt::black);
    painter.end();
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return QString::fromLatin1(png.toBase64());
}

} // namespace

int main(int argc, char** argv)
{
    // Must be set before the QApplication is constructed, since that is when Qt picks its platform
    // plugin; offscreen needs no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    QTemporaryDir dir;
    AppDatabase database(dir.path());
    SyncWriteContext writer(database, DeviceIdentity{QStringLiteral("device"), QStringLiteral("branch")},
                            OutboxTarget::cloud);
    PrintTemplateStore store(database, writer);
    ReceiptDesignerModel model(store);
    // The model is passed as a parameter, so the coroutine frame holds the reference itself
    // instead of reaching it through the lambda object.
    runTask([](ReceiptDesignerModel& designer) -> QCoro::Task<bool> {
        co_await designer.reload();
        co_return true;
    }(model));
    // The result is dereferenced unchecked, so this has to come after the reload.
    ReceiptTemplateSettings settings = *model.edited();
    settings.blocks = {TemplateImageBlock(logoData(), 60, ReceiptAlign::center)};
    model.setEdited(settings);
    QString footer;
    for (int i = 0; i < 9; ++i)
        footer += QStringLiteral("Alt bilgi satırı %1\n").arg(i);
    model.setFooterText(footer);

    PreviewPaper paper(PreviewOutput{});
    QImage canvas(480, 1600, QImage::Format_ARGB32_Premultiplied);
    bool painting = false;
    // What the page does on every change of the model.
    QObject::connect(&model, &ReceiptDesignerModel::changed, &paper, [&] {
        paper.setOutput(designerSampleOutput(model.kind(), *model.currentSettings(), PaperWidth::mm80,
                                             std::nullopt, QStringLiteral("tr"), now));
        if (painting) {
            paper.resize(paper.sizeHint());
            paper.render(&canvas);
        }
    });
    // Comes after the connection, so the change it signals reaches the paper before the lines are
    // counted.
    model.setHeaderText(QString());
    const int printedLines = int(paper.output().lines.size());
    // Returns the mean nanoseconds per key. Every 20th key is a line break, and only the last 60
    // characters are kept, so the header grows to three lines of 19 letters and then slides. The
    // text still differs at each key, for example at key 60, when the first letter drops out.
    const auto typeKeys = [&model] {
        QString typed;
        QElapsedTimer timer;
        timer.start();
        for (int key = 0; key < keystrokes; ++key) {
            typed += QLatin1Char(key % 20 == 19 ? '\n' : 'a');
            model.setHeaderText(typed.right(60));
        }
        return double(timer.nsecsElapsed()) / keystrokes;
    };

    // Starts above any real measurement, so the first round always replaces it; the minimum then
    // filters out rounds slowed by other load.
    double bestPreview = 1e18;
    double bestPainted = 1e18;
    double bestAlone = 1e18;
    qint64 sink = 0;
    for (int round = 0; round < rounds; ++round) {
        painting = false;
        bestPreview = std::min(bestPreview, typeKeys());
        painting = true;
        bestPainted = std::min(bestPainted, typeKeys());

        // Built before the timer starts, so only layout and encoding are counted. The header is
        // the text left by the last typing pass.
        const Printout printout = designerSamplePrintout(PrintJobKind::bill, *model.currentSettings(),
                                                         std::nullopt, QStringLiteral("tr"), now);
        QElapsedTimer timer;
        timer.start();
        for (int key = 0; key < keystrokes; ++key) {
            const PrintOptions options{PaperWidth::mm80, EscPosCodepage::cp857};
            sink += encodePrintout(printout, options).size();
        }
        bestAlone = std::min(bestAlone, double(timer.nsecsElapsed()) / keystrokes);
    }
    std::printf("80 mm bill of %d printed lines with a logo, %d keystrokes a round, best of %d\n",
                printedLines, keystrokes, rounds);
    std::printf("preview updated per keystroke:    %8.1f us\n", bestPreview / 1e3);
    std::printf("layout and encoding alone:        %8.1f us\n", bestAlone / 1e3);
    // Both figures are nanoseconds per key, so 150 us against 100 us prints 1.50. The goal is only
    // printed and does not affect the exit code.
    std::printf("ratio: %.2f (goal: at most 1.5)\n", bestPreview / bestAlone);
    // Printing a digit of the summed sizes uses the encoded output, so the compiler cannot drop
    // the loop.
    std::printf("with the paper painted:           %8.1f us (information)  [%lld]\n", bestPainted / 1e3,
                static_cast<long long>(sink % 10));
    // Closes the database while the temporary directory still exists; the directory is removed
    // when main returns.
    database.closeAndWait();
    return 0;
}
