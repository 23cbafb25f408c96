/*
 * Checks that the sound panel shows the stored alert settings, enables the controls that suit the
 * chosen melody and writes a change back without disturbing the other values. Settings are reached
 * through the notifier from the same container as the panel, so a test can change them on one side
 * and read them on the other. Widgets are found by a name that ends in the code of the alert
 * event.
 */
#include "backoffice/ui/SoundSettingsPanel.h"

#include "shell/AlertSettingsNotifier.h"
#include "shell/providers/ShellProviders.h"
#include "support/SeededScope.h"
#include "support/UiTestWindow.h"

#include <QComboBox>
#include <QSlider>

namespace {

class SoundSettingsPanelTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_panel = new SoundSettingsPanel(SoundServices::from(m_scope.container()), &m_window);
        m_panel->resize(440, 900);
        m_panel->show();
        UiTestWindow::settle();
    }
    AlertSettingsNotifier& settings() { return m_scope.container().read(alertSoundSettingsProvider); }
    template <typename T = QWidget> T* key(const char* name, AlertEvent event)
    {
        // Joins the prefix and the event code, for example "sound-play" and warning into
        // "sound-play-warning". Hidden widgets are not found, so null also serves as the answer to
        // whether a part is on show.
        return findVisible<T>(m_panel, QString::fromLatin1(name) + QLatin1Char('-') + enumCode(event));
    }

    SeededScope m_scope;
    UiTestWindow m_window{AppLanguage::en};
    SoundSettingsPanel* m_panel = nullptr;
};

} // namespace

TEST_F(SoundSettingsPanelTest, ShowsTheStoredSettingAndWhatEachMelodyAllows)
{
    EXPECT_EQ(visibleText(m_panel, QStringLiteral("sound-volume-text-onlineOrder")), QStringLiteral("90%"));
    // A melody of the app allows all controls, the system sound has no volume of its own and shows
    // a note instead, and off disables the rest.
    const struct
    {
        AlertMelody melody;
        bool play;
        bool volume;
        bool note;
        bool repeat;
    } cases[] = {{AlertMelody::marimba, true, true, false, true},
                 {AlertMelody::system, true, false, true, true},
                 {AlertMelody::off, false, false, false, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(enumCode(c.melody).toStdString());
        // Saved through the notifier, not the panel, so the open panel has to follow. Volume and
        // repeat are the same in all three cases, leaving the melody as the one difference.
        settings().saveAlertSound(AlertEvent::warning, {c.melody, 0.6, 2});
        EXPECT_EQ(key("sound-play", AlertEvent::warning)->isEnabled(), c.play);
        EXPECT_EQ(m_panel->findChild<QSlider*>(QStringLiteral("sound-volume-warning"))->isEnabled(),
                  c.volume);
        EXPECT_EQ(key("sound-system-note", AlertEvent::warning) != nullptr, c.note);
        EXPECT_EQ(m_panel->findChild<QWidget*>(QStringLiteral("sound-repeat-warning-2"))->isEnabled(),
                  c.repeat);
    }
}

TEST_F(SoundSettingsPanelTest, EachControlStoresOnlyItsOwnPart)
{
    // Only the repeat count may change; the stored marimba and 0.9 must survive the click.
    clickKey(m_panel, QStringLiteral("sound-repeat-onlineOrder-3"));
    EXPECT_EQ(settings().setting(AlertEvent::onlineOrder), (AlertSoundSetting{AlertMelody::marimba, 0.9, 3}));
    EXPECT_EQ(m_scope.prefs().intValue(QStringLiteral("sound.onlineOrder.repeat")), 3);

    auto* slider = m_panel->findChild<QSlider*>(QStringLiteral("sound-volume-onlineOrder"));
    // The slider counts in steps, not percent: position 2 is stored as 0.4 and shown as 40%.
    slider->setValue(2);
    EXPECT_EQ(settings().setting(AlertEvent::onlineOrder), (AlertSoundSetting{AlertMelody::marimba, 0.4, 3}));
    EXPECT_EQ(visibleText(m_panel, QStringLiteral("sound-volume-text-onlineOrder")), QStringLiteral("40%"));

    auto* melody = m_panel->findChild<QComboBox*>(QStringLiteral("sound-melody-onlineOrder"));
    melody->setCurrentIndex(melody->findData(int(AlertMelody::off)));
    // setCurrentIndex does not emit activated, which Qt keeps for a choice made by the user, so
    // the test sends the signal itself.
    emit melody->activated(melody->currentIndex());
    // Switching the sound off keeps the volume and the repeat count.
    EXPECT_EQ(settings().setting(AlertEvent::onlineOrder), (AlertSoundSetting{AlertMelody::off, 0.4, 3}));
    EXPECT_EQ(m_scope.prefs().stringValue(QStringLiteral("sound.onlineOrder.melody")), QStringLiteral("off"));
}
