/*
 * Edits one printer, new or existing, in an editor panel. editPrinter creates a PrinterEditorState
 * shared by the panel's two callbacks: one builds the PrinterForm, whose controls write each
 * change straight into that state, the other checks the address and saves the state's changes. The
 * form redraws its connection part whenever the kind of connection changes, because the address
 * field, the note and the installed printers depend on it. The list of installed printers is read
 * once per run for the suggestions, but again on saving a USB printer.
 */
#include "printing/ui/PrinterEditor.h"

#include "backoffice/TranslationRepository.h"
#include "data/tables/LanguagesTable.h"
#include "printing/PrintingServices.h"
#include "printing/SpoolerPrinterTransport.h"
#include "printing/ui/PrinterConnectionView.h"
#include "shell/AppLocalizations.h"
#include "shell/ui/AppTheme.h"
#include "shell/ui/ChipButton.h"
#include "shell/ui/FlowLayout.h"
#include "shell/ui/FormDropDown.h"
#include "shell/ui/FormTextField.h"
#include "shell/ui/SectionHeader.h"
#include "shell/ui/SegmentedChoice.h"
#include "shell/ui/TextStyle.h"
#include "shell/ui/ToggleSwitch.h"
#include "shell/ui/Widgets.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QVBoxLayout>

namespace {

// Network is the fallback, so a new connection kind that needs an address must get its own branch,
// or it will show an IP example.
QString addressHint(const QString& connection, const AppLocalizations& l10n)
{
    if (connection == printerConnection::usb)
        return l10n.pick(QStringLiteral("Bu bilgisayarda yüklü yazıcının adı"),
                         QStringLiteral("The name of a printer installed on this computer"));
    if (connection == printerConnection::bluetooth)
        return l10n.pick(QStringLiteral("Yazıcının MAC adresi (mobil uygulamada)"),
                         QStringLiteral("Printer MAC address (mobile app)"));
    return l10n.pick(QStringLiteral("Örn. 192.168.1.50:9100"), QStringLiteral("e.g. 192.168.1.50:9100"));
}

// Called only for connections that need no address. Whatever is not a preview gets the Sunmi text,
// so another kind without an address needs a branch here.
QString connectionNote(const QString& connection, const AppLocalizations& l10n)
{
    if (connection == printerConnection::preview)
        return l10n.pick(
            QStringLiteral("Sanal yazıcı: çıktı kağıda basılmaz, ekranda fiş önizlemesi olarak açılır. "
                           "Adres gerekmez."),
            QStringLiteral("Virtual printer: output is not printed but opened as an on-screen receipt "
                           "preview. No address needed."));
    return l10n.pick(
        QStringLiteral("Sunmi cihazın (D2s, T2 …) kendi fiş yazıcısı. Adres gerekmez; yazıcı bu cihaz "
                       "ana kasa (Hub) olarak çalışırken kullanılır."),
        QStringLiteral("The Sunmi device's (D2s, T2 …) own receipt printer. No address needed; used "
                       "while this device runs as the main register (Hub)."));
}

// Read when the first editor of the run opens: the spooler's answer does not change often.
std::optional<QStringList>& installedQueuesOfRun()
{
    // An unset value means the spooler was not asked yet; an empty list means it was asked and
    // reported none, and is not asked again for the suggestions. All editors of the process share
    // it.
    static std::optional<QStringList> queues;
    return queues;
}

} // namespace

// The form keeps a reference to the state, not a copy, so the state must outlive it. The controls
// take their first values from the state and later write back to it.
PrinterForm::PrinterForm(PrinterEditorState& state,
                         TranslationRepository& translations,
                         QStringList installedQueues,
                         QWidget* parent)
    : EditorForm(parent)
    , m_state(state)
    , m_installed(std::move(installedQueues))
    , m_name(
          new FormTextField(QStringLiteral("printer-name"),
                            AppLocalizations::of(parent).pick(QStringLiteral("Ad"), QStringLiteral("Name")),
                            state.name,
                            this))
    , m_connectionPart(new QVBoxLayout)
{
    const AppLocalizations l10n = AppLocalizations::of(parent);
    connect(m_name, &FormTextField::textEdited, this, [this](const QString& text) { m_state.name = text; });
    fields()->addWidget(m_name);

    // This inner layout stays in place between the name and the paper width; showConnectionPart
    // replaces only what is inside it.
    m_connectionPart->setContentsMargins(0, 0, 0, 0);
    m_connectionPart->setSpacing(12);
    fields()->addLayout(m_connectionPart);
    showConnectionPart();

    fields()->addWidget(
        new SectionHeader(l10n.pick(QStringLiteral("Kağıt genişliği"), QStringLiteral("Paper width")), this));
    // The choice works with strings and the state with a number: 80 is passed in as "80", and
    // picking "58" stores 58.
    fields()->addWidget(new SegmentedChoice(
        QStringLiteral("printer-paper"),
        {{QStringLiteral("58"), QStringLiteral("58 mm")}, {QStringLiteral("80"), QStringLiteral("80 mm")}},
        QString::number(state.paperWidth),
        [this](const QString& value) { m_state.paperWidth = value.toInt(); }, this));

    auto* codepage =
        new FormDropDown(QStringLiteral("printer-codepage"),
                         l10n.pick(QStringLiteral("Karakter tablosu"), QStringLiteral("Code page")), this);
    // The first text is only shown; the second is the value stored in the state, so it must stay
    // the same in every language.
    codepage->addEntry(l10n.pick(QStringLiteral("CP857 — Türkçe (çoğu termal yazıcı)"),
                                 QStringLiteral("CP857 — Turkish (most thermal printers)")),
                       QStringLiteral("CP857"));
    codepage->addEntry(
        l10n.pick(QStringLiteral("WPC1254 — Türkçe Windows"), QStringLiteral("WPC1254 — Turkish Windows")),
        QStringLiteral("WPC1254"));
    codepage->addEntry(l10n.pick(QStringLiteral("ASCII — Türkçe harfler aksansız"),
                                 QStringLiteral("ASCII — no accented letters")),
                       QStringLiteral("ASCII"));
    // Selected after the entries are added, since there is nothing to match before.
    codepage->select(state.codepage);
    connect(codepage, &FormDropDown::picked, this,
            [this](const QVariant& value) { m_state.codepage = value.toString(); });
    fields()->addWidget(codepage);

    auto* locale =
        new FormDropDown(QStringLiteral("printer-locale"),
                         l10n.pick(QStringLiteral("Fiş dili"), QStringLiteral("Receipt language")), this);
    // The languages follow their table; the first entry keeps the branch's language.
    translations.watchActiveLanguages(this, [this, locale](const QList<Language>& languages) {
        // Fetched again because this callback can run long after the constructor and its local
        // l10n have ended.
        const AppLocalizations texts = AppLocalizations::of(this);
        // The list is refilled on every change of the languages. The user's choice survives
        // because it is kept in the state and selected again below.
        locale->comboBox()->clear();
        locale->addEntry(texts.pick(QStringLiteral("Şube dili"), QStringLiteral("Branch language")),
                         QString());
        for (const Language& language : languages)
            locale->addEntry(language.name, language.code);
        // An unset locale stands for the branch's language and is matched to the first entry,
        // whose value is empty; the handler below turns that empty value back into unset.
        locale->select(m_state.locale.value_or(QString()));
    });
    connect(locale, &FormDropDown::picked, this, [this](const QVariant& value) {
        const QString code = value.toString();
        m_state.locale = code.isEmpty() ? std::nullopt : std::optional<QString>(code);
    });
    fields()->addWidget(locale);

    auto* active =
        new ToggleSwitch(l10n.pick(QStringLiteral("Aktif"), QStringLiteral("Active")), state.isActive, this);
    active->setObjectName(QStringLiteral("printer-active"));
    connect(active, &ToggleSwitch::toggled, this, [this](bool on) { m_state.isActive = on; });
    fields()->addWidget(active);
    fields()->addStretch(1);
}

// Builds the connection part from the state alone, so it can be called again after any change. It
// replaces the drop-down and the chips too, which is why their handlers only queue the call
// instead of making it directly.
void PrinterForm::showConnectionPart()
{
    clearLayout(m_connectionPart);
    // Reset together with the widgets, so that showChecks and fieldFor do not reach for a field
    // that has been removed. It stays null when the connection needs no address.
    m_address = nullptr;
    const AppLocalizations l10n = AppLocalizations::of(this);
    const QColor iconColour = AppTheme::of(this).onSurface();

    auto* kind = new FormDropDown(QStringLiteral("printer-connection"),
                                  l10n.pick(QStringLiteral("Bağlantı"), QStringLiteral("Connection")), this);
    for (const QString& code : m_state.connectionChoices()) {
        kind->addEntry(connectionLabel(code, l10n), code);
        // The entry just added is the last one, so its index is the count minus one: after the
        // third entry, 2.
        kind->comboBox()->setItemIcon(kind->comboBox()->count() - 1,
                                      QIcon(connectionIcon(code, iconColour, 20, devicePixelRatioF())));
    }
    kind->select(m_state.connection);
    connect(kind, &FormDropDown::picked, this, [this](const QVariant& value) {
        // Only the connection changes here. An address already typed stays in the state and fills
        // the field again when the new kind needs one.
        m_state.connection = value.toString();
        // Redrawn once the drop-down has finished reporting.
        QMetaObject::invokeMethod(
            this, [this] { showConnectionPart(); }, Qt::QueuedConnection);
    });
    m_connectionPart->addWidget(kind);

    // Returns with m_address still null, which makes showChecks skip the address.
    if (!m_state.needsAddress()) {
        auto* note = new WrappedLabel(connectionNote(m_state.connection, l10n), this);
        note->setFont(textFont(TextStyle::bodyMedium));
        note->setWordWrap(true);
        setMuted(note);
        m_connectionPart->addWidget(note);
        return;
    }
    m_address = new FormTextField(QStringLiteral("printer-address"),
                                  l10n.pick(QStringLiteral("Adres"), QStringLiteral("Address")),
                                  m_state.address, this);
    m_address->setHint(addressHint(m_state.connection, l10n));
    // Typing updates the state without a rebuild, which would replace the field under the cursor.
    connect(m_address, &FormTextField::textEdited, this,
            [this](const QString& text) { m_state.address = text; });
    m_connectionPart->addWidget(m_address);

    // Only USB printers are addressed by an installed name, so the suggestions are left out for
    // other kinds, and also when none were found.
    if (m_state.connection != printerConnection::usb || m_installed.isEmpty())
        return;
    m_connectionPart->addWidget(
        new SectionHeader(l10n.pick(QStringLiteral("Bu bilgisayarda yüklü yazıcılar"),
                                    QStringLiteral("Printers installed on this computer")),
                          this));
    auto* chips = new QWidget(this);
    auto* flow = new FlowLayout(chips, 8, 8);
    for (const QString& queue : m_installed) {
        // A chip appears chosen only when the address equals the queue's name exactly.
        auto* chip = new ChipButton(queue, m_state.address == queue, std::nullopt, chips);
        chip->setObjectName(QStringLiteral("printer-installed-") + queue);
        // The rebuild is what puts the chosen name into the address field and marks the chip. It
        // is queued because it removes the very chip whose click is being handled.
        connect(chip, &ChipButton::clicked, this, [this, queue] {
            m_state.address = queue;
            QMetaObject::invokeMethod(
                this, [this] { showConnectionPart(); }, Qt::QueuedConnection);
        });
        flow->addWidget(chip);
    }
    m_connectionPart->addWidget(chips);
}

// Runs both checks before answering, so a missing name and a missing address are marked together.
// A name that has become valid has its error removed.
bool PrinterForm::showChecks()
{
    const std::optional<UserError> nameError = m_state.nameError();
    m_name->setError(nameError ? std::optional<QString>(
                                     AppLocalizations::of(this).pick(nameError->turkish, nameError->english))
                               : std::nullopt);
    bool valid = !nameError;
    // The address is required only while its field exists, and one made of spaces counts as empty.
    if (m_address && m_state.address.trimmed().isEmpty()) {
        m_address->setError(AppLocalizations::of(this).pick(QStringLiteral("Bu alan zorunlu"),
                                                            QStringLiteral("This field is required")));
        valid = false;
    }
    return valid;
}

// The write step refuses only because of the address, so each refusal belongs to that field; the
// result is null when there is none.
FormField* PrinterForm::fieldFor(const UserError&) { return m_address; }

QCoro::Task<bool> editPrinter(QWidget* context,
                              PrintingScreenServices services,
                              std::optional<Printer> printer)
{
    // The page can be destroyed while the spooler is being asked, so it is watched and tested
    // again after the await.
    QPointer<QWidget> page(context);
    // Refers to a function's static, so the reference stays valid across the suspension below.
    std::optional<QStringList>& installed = installedQueuesOfRun();
    if (!installed) {
        QStringList queues = co_await installedPrinters();
        installed = std::move(queues);
    }
    if (!page)
        co_return false;
    // Shared because the form and the write step are separate callbacks that must see the same
    // edits; each holds a share, and the form itself refers to the object.
    auto state = std::make_shared<PrinterEditorState>(std::move(printer));
    PrintingRepository& repository = services.printing.repository();
    const AppLocalizations l10n = AppLocalizations::of(page);
    EditorPanel panel;
    panel.title = state->printer()
                      ? l10n.pick(QStringLiteral("Yazıcıyı Düzenle"), QStringLiteral("Edit Printer"))
                      : l10n.pick(QStringLiteral("Yeni Yazıcı"), QStringLiteral("New Printer"));
    panel.objectName = QStringLiteral("printerEditor");
    TranslationRepository& translations = services.translations;
    // The names are copied into the callback, while the translations are only referred to and must
    // outlive the editor.
    panel.form = [state, &translations, queues = *installed](QWidget* parent) {
        return new PrinterForm(*state, translations, queues, parent);
    };
    // A coroutine lambda reads its captures from the lambda object, so the panel holding it must
    // stay alive until the write has finished.
    panel.write = [state, &repository]() -> QCoro::Task<std::optional<UserError>> {
        // The spooler is asked again: a queue removed since the editor opened is refused.
        QStringList queues;
        if (state->connection == printerConnection::usb)
            queues = co_await installedPrinters();
        // For connections other than USB the list passed in is empty, as no spooler was asked. A
        // refusal returns before anything is stored.
        if (std::optional<UserError> refusal = state->addressError(queues))
            co_return refusal;
        // An existing printer is saved under its id; without one the save is for a new printer.
        const std::optional<QString> id =
            state->printer() ? std::optional<QString>(state->printer()->id) : std::nullopt;
        co_await repository.savePrinter(state->changes(), id);
        co_return std::nullopt;
    };
    co_return co_await showEditorPanel(page, std::move(panel));
}
