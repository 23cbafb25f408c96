/*
 * Builds the sound settings: one card per alert event, stacked in a panel that a dialog shows. A
 * card keeps no copy of its setting. Each control reads the current one from the shared settings
 * object, changes one field and hands the whole back through a common saving step; the card
 * redraws itself when that object reports a change to its event. Playback goes through one shared
 * player, with the stored repeat count or as a single-repeat preview. Settings object and player
 * are held by reference and must outlive the cards.
 */
#include "backoffice/ui/SoundSettingsPanel.h"

#include "core/logging/ErrorHooks.h"
#include "shell/AlertSettingsNotifier.h"
#include "shell/AlertSoundPlayer.h"
#include "shell/AppLocalizations.h"
#include "shell/providers/ShellProviders.h"
#include "shell/ui/AppColors.h"
#include "shell/ui/AppDialog.h"
#include "shell/ui/AppIcon.h"
#include "shell/ui/AppTheme.h"
#include "shell/ui/SegmentedChoice.h"
#include "shell/ui/Widgets.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QVBoxLayout>

#include <cmath>

namespace {

// The texts of one event in both languages, as pointers to string literals, which live as long as
// the program. The bytes are UTF-8, so the card turns them into strings with fromUtf8 once it
// picks a language.
struct EventTexts
{
    const char* titleTr;
    const char* titleEn;
    const char* descriptionTr;
    const char* descriptionEn;
    AppIcon icon;
};

// The warning texts stand after the switch, so they also serve a value that matches no case; a new
// event shows them until it gets a case of its own.
EventTexts textsOf(AlertEvent event)
{
    switch (event) {
    case AlertEvent::onlineOrder:
        return {"Yeni online sipariş", "New online order", "Platformdan yeni sipariş geldiğinde çalar.",
                "Plays when a new order arrives from a platform.", AppIcon::inbox};
    case AlertEvent::incomingCall:
        return {"Gelen arama", "Incoming call", "Restoran telefonu çaldığında (Brevano Arayan) çalar.",
                "Plays when the restaurant phone rings (Brevano Caller).", AppIcon::person};
    case AlertEvent::warning:
        break;
    }
    return {"Uyarılar", "Warnings", "Yazdırma hatası gibi dikkat gerektiren durumlarda çalar.",
            "Plays when something needs attention, such as a print failure.", AppIcon::error};
}

// The silent label is returned after the switch, both for off and for a value that matches no
// case, so there is always a text for the list.
QString melodyLabel(AlertMelody melody, const AppLocalizations& l10n)
{
    switch (melody) {
    case AlertMelody::marimba:
        return QStringLiteral("Marimba");
    case AlertMelody::chime:
        return l10n.pick(QStringLiteral("Kapı zili"), QStringLiteral("Doorbell"));
    case AlertMelody::tripleBeep:
        return l10n.pick(QStringLiteral("Üçlü bip"), QStringLiteral("Triple beep"));
    case AlertMelody::alert:
        return QStringLiteral("Alarm");
    case AlertMelody::soft:
        return l10n.pick(QStringLiteral("Yumuşak"), QStringLiteral("Soft"));
    case AlertMelody::ring:
        return l10n.pick(QStringLiteral("Telefon zili"), QStringLiteral("Phone ring"));
    case AlertMelody::system:
        return l10n.pick(QStringLiteral("Sistem sesi"), QStringLiteral("System sound"));
    case AlertMelody::off:
        break;
    }
    return l10n.pick(QStringLiteral("Sessiz"), QStringLiteral("Silent"));
}

} // namespace

AlertSoundCard::AlertSoundCard(AlertEvent event,
                               AlertSettingsNotifier& settings,
                               AlertSoundPlayer& player,
                               QWidget* parent)
    : QFrame(parent)
    , m_event(event)
    , m_settings(settings)
    , m_player(player)
{
    setProperty("card", true);
    // Every card has the same set of controls, so the event's code is appended to keep their
    // object names apart.
    const QString suffix = QLatin1Char('-') + enumCode(event);
    setObjectName(QStringLiteral("sound-card") + suffix);
    const AppLocalizations l10n = AppLocalizations::of(parent);
    const AppTheme theme = AppTheme::of(parent);
    const EventTexts texts = textsOf(event);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 14, 16, 14);
    layout->setSpacing(10);

    auto* header = new QHBoxLayout;
    auto* icon = new QLabel(this);
    icon->setPixmap(iconPixmap(texts.icon, theme.primary(), 22, devicePixelRatioF()));
    header->addWidget(icon);
    header->addWidget(makeLabel(l10n.pick(QString::fromUtf8(texts.titleTr), QString::fromUtf8(texts.titleEn)),
                                TextStyle::titleSmall, this),
                      1);
    m_play = new QPushButton(l10n.pick(QStringLiteral("Dinle"), QStringLiteral("Play")), this);
    m_play->setObjectName(QStringLiteral("sound-play") + suffix);
    m_play->setProperty("variant", QStringLiteral("text"));
    // Reads the setting at the moment of the click and leaves its repeat count alone, so 3x is
    // heard three times here, unlike in the previews.
    connect(m_play, &QPushButton::clicked, this, [this] { play(m_settings.setting(m_event)); });
    header->addWidget(m_play);
    layout->addLayout(header);

    auto* description =
        makeLabel(l10n.pick(QString::fromUtf8(texts.descriptionTr), QString::fromUtf8(texts.descriptionEn)),
                  TextStyle::bodySmall, this);
    description->setWordWrap(true);
    setMuted(description);
    layout->addWidget(description);

    layout->addWidget(makeLabel(l10n.pick(QStringLiteral("Melodi"), QStringLiteral("Melody")),
                                TextStyle::labelMedium, this));
    m_melody = new QComboBox(this);
    m_melody->setObjectName(QStringLiteral("sound-melody") + suffix);
    // Each entry carries the melody's number as its data. The handler below and showSetting() go
    // by that number, so the order of the list is free to change.
    for (const EnumEntry<AlertMelody>& melody : enumEntries<AlertMelody>())
        m_melody->addItem(melodyLabel(melody.value, l10n), int(melody.value));
    // QComboBox emits activated only for a choice by the user, so the setCurrentIndex call in
    // showSetting() stores nothing. It is also emitted when the current entry is chosen again,
    // which repeats the preview.
    connect(m_melody, &QComboBox::activated, this, [this](int index) {
        AlertSoundSetting next = m_settings.setting(m_event);
        next.melody = AlertMelody(m_melody->itemData(index).toInt());
        store(next, next.melody != AlertMelody::off);
    });
    layout->addWidget(m_melody);

    auto* volumeRow = new QHBoxLayout;
    m_speaker = new QLabel(this);
    volumeRow->addWidget(m_speaker);
    m_volume = new QSlider(Qt::Horizontal, this);
    m_volume->setObjectName(QStringLiteral("sound-volume") + suffix);
    // Whole steps keep the slider on multiples of 0.2: step 3 is stored as 3 / 5.0 = 0.6 and step
    // 5 as 1.0.
    m_volume->setRange(0, 5);
    // QSlider's default page step of 10 would cross the whole range at once.
    m_volume->setPageStep(1);
    // Runs for each step while dragging and for keyboard changes, and stores without a sound;
    // otherwise a drag from 0 to 5 would start up to five previews.
    connect(m_volume, &QSlider::valueChanged, this, [this](int step) {
        AlertSoundSetting next = m_settings.setting(m_event);
        const double volume = step / 5.0;
        // Compared with a tolerance because the volume is a floating-point number. A step that is
        // already stored is not written again.
        if (std::abs(next.volume - volume) < 1e-9)
            return;
        next.volume = volume;
        store(next, false);
    });
    // The last step was already stored by valueChanged, so the release only has to play it. The
    // repeat count is lowered in a copy, and the stored one stays as it is.
    connect(m_volume, &QSlider::sliderReleased, this, [this] {
        AlertSoundSetting preview = m_settings.setting(m_event);
        preview.repeat = 1;
        play(preview);
    });
    volumeRow->addWidget(m_volume, 1);
    m_volumeText = makeLabel({}, TextStyle::labelMedium, this);
    m_volumeText->setObjectName(QStringLiteral("sound-volume-text") + suffix);
    m_volumeText->setMinimumWidth(40);
    m_volumeText->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    volumeRow->addWidget(m_volumeText);
    layout->addLayout(volumeRow);

    m_systemNote =
        makeLabel(l10n.pick(QStringLiteral("Sistem sesi işletim sisteminin ses düzeyiyle çalar."),
                            QStringLiteral("The system sound plays at the operating system volume.")),
                  TextStyle::bodySmall, this);
    m_systemNote->setObjectName(QStringLiteral("sound-system-note") + suffix);
    m_systemNote->setWordWrap(true);
    setMuted(m_systemNote);
    layout->addWidget(m_systemNote);

    auto* repeatRow = new QHBoxLayout;
    repeatRow->addWidget(makeLabel(l10n.pick(QStringLiteral("Tekrar"), QStringLiteral("Repeat")),
                                   TextStyle::labelMedium, this),
                         1);
    m_repeat = new SegmentedChoice(
        QStringLiteral("sound-repeat") + suffix,
        {{QStringLiteral("1"), QStringLiteral("1x")},
         {QStringLiteral("2"), QStringLiteral("2x")},
         {QStringLiteral("3"), QStringLiteral("3x")}},
        QStringLiteral("1"),
        [this](const QString& value) {
            AlertSoundSetting next = m_settings.setting(m_event);
            next.repeat = value.toInt();
            store(next, false);
        },
        this);
    repeatRow->addWidget(m_repeat);
    layout->addLayout(repeatRow);

    // The notifier reports changes of every event to every card, so each card picks out its own.
    // The labels and enabled states are set nowhere else, which is why the handlers above do not
    // touch them.
    connect(&m_settings, &AlertSettingsNotifier::changed, this, [this](AlertEvent changed) {
        if (changed == m_event)
            showSetting();
    });
    // Must come after all the controls exist, since it writes to nearly every one of them.
    showSetting();
}

QString AlertSoundCard::percentText(double volume)
{
    // Rounded, not cut off: 0.29 * 100 is slightly below 29 in floating point and would otherwise
    // read 28%.
    return QString::number(std::lround(volume * 100)) + QLatin1Char('%');
}

// Brings every control in line with the stored setting. It may run in the middle of a user's
// change, so it must not cause another save.
void AlertSoundCard::showSetting()
{
    const AlertSoundSetting setting = m_settings.setting(m_event);
    const bool off = setting.melody == AlertMelody::off;
    const bool system = setting.melody == AlertMelody::system;
    m_play->setEnabled(!off);
    // Looks the melody up by its number. A number missing from the list gives -1, which leaves the
    // box without a current entry.
    m_melody->setCurrentIndex(m_melody->findData(int(setting.melody)));
    {
        // Without the blocker, setValue would emit valueChanged and save the rounded step over the
        // stored volume. A stored 0.5 gives 2.5, so the slider stands at step 3 while the text
        // still reads 50%; with the signal it would become 0.6.
        const QSignalBlocker quiet(m_volume);
        m_volume->setValue(int(std::lround(setting.volume * 5)));
    }
    // The system sound ignores this volume and silence has none, so the slider is off for both.
    // The repeat choice below stays usable for the system sound.
    m_volume->setEnabled(!off && !system);
    m_volumeText->setText(percentText(setting.volume));
    const QColor muted = AppColors::of(this).muted;
    // A crossed speaker stands for silence.
    m_speaker->setPixmap(
        iconPixmap(setting.volume <= 0.0 ? AppIcon::close : AppIcon::bolt, muted, 18, devicePixelRatioF()));
    m_systemNote->setVisible(system);
    m_repeat->setSelected(QString::number(setting.repeat));
    m_repeat->setEnabled(!off);
}

// Takes the setting by value: the full one is saved first, and only then is the copy cut to one
// repeat for the preview.
void AlertSoundCard::store(AlertSoundSetting setting, bool preview)
{
    m_settings.saveAlertSound(m_event, setting);
    if (preview) {
        setting.repeat = 1;
        play(setting);
    }
}

void AlertSoundCard::play(AlertSoundSetting setting)
{
    if (setting.melody == AlertMelody::off)
        return;
    // The playback is not awaited, so the card stays responsive while the sound runs.
    detachTask(m_player.play(setting));
}

SoundServices SoundServices::from(ProviderContainer& container)
{
    return {container.read(alertSoundSettingsProvider), container.read(alertPlayerProvider)};
}

SoundSettingsPanel::SoundSettingsPanel(SoundServices services, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("soundSettingsPanel"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    // The cards appear in the order of the enum's entries, and the panel owns them as their
    // parent.
    for (const EnumEntry<AlertEvent>& event : enumEntries<AlertEvent>())
        layout->addWidget(new AlertSoundCard(event.value, services.settings, services.player, this));
    layout->addStretch();
}

void openSoundSettings(QWidget* context, SoundServices services)
{
    const AppLocalizations l10n = AppLocalizations::of(context);
    AppDialogOptions options;
    options.title = l10n.pick(QStringLiteral("Bildirim sesleri"), QStringLiteral("Notification sounds"));
    options.subtitle = l10n.pick(QStringLiteral("Bu cihazda çalacak melodi ve ses düzeyi"),
                                 QStringLiteral("Melody and volume on this device"));
    // Each change is stored as it is made, so there is nothing to confirm or discard at the end.
    options.hideFooter = true;
    options.objectName = QStringLiteral("soundDialog");
    // The struct is captured by value because the parameter is gone once this function returns.
    // The copy still holds references, so the settings and the player must outlive the dialog.
    options.body = [services](QWidget* parent) { return new SoundSettingsPanel(services, parent); };
    AppDialog::open(context, std::move(options));
}
