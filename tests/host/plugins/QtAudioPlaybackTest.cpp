#include "plugins/QtAudioPlayback.h"

#include "support/AwaitTask.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

// A file that is not there is reported as a failure, so the alert falls back to the platform's
// sound at once instead of waiting out its limit.
TEST(QtAudioPlaybackTest, AMissingFileIsReportedAsFailed)
{
    QTemporaryDir dir;
    QtAudioPlayback playback;
    std::optional<AudioPlayback::Event> last;
    QString error;
    playback.play(QUrl::fromLocalFile(dir.filePath(QStringLiteral("missing.wav"))), 0.5,
                  [&](AudioPlayback::Event event, const QString& text) {
                      last = event;
                      error = text;
                  });
    ASSERT_TRUE(
        waitUntil([&] { return last && *last != AudioPlayback::Event::started; }, std::chrono::seconds(10)));
    EXPECT_EQ(*last, AudioPlayback::Event::failed);
    EXPECT_TRUE(error.contains(QStringLiteral("missing.wav")));
}
