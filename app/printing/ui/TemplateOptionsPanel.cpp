/*
 * Builds a form over its own copy of the template settings and reports each edit to the owner.
 * Switches, sizes and segmented choices all go through change(), which alters one field of the
 * copy and hands the whole of it on; the two text areas skip it and pass their text to separate
 * callbacks. The document kind decides just which controls are built, so a field without a control
 * travels along unchanged. The add helpers append to the bottom of one vertical layout, which
 * makes the order of the calls the order on screen.
 */
#include "printing/ui/TemplateOptionsPanel.h"

#include "printing/PrintJobCodes.h"
#include "printing/ui/ReceiptChoices.h"
#include "shell/AppLocalizations.h"
#include "shell/ui/AppTheme.h"
#include "shell/ui/FormTextArea.h"
#include "shell/ui/SegmentedChoice.h"
#include "shell/ui/ToggleSwitch.h"
#include "shell/ui/Widgets.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {

// A label with a segmented choice beside it (wrapping under it when the panel is narrow).
QWidget* choiceBeside(const QString& label, SegmentedChoice* choice, QWidget* parent)
{
    // The row becomes a child of the given parent and takes over the choice, so the caller has
    // nothing to delete.
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    auto* title = new WrappedLabel(label, row);
    applyTextStyle(title, TextStyle::bodyLarge);
    // The stretch gives spare width to the label, which keeps the choice at the row's end.
    layout->addWidget(title, 1);
    // The callers below create the choice as a child of the panel; here it moves into the row and
    // is shown, hidden and destroyed with it.
    choice->setParent(row);
    compactSegments(choice);
    layout->addWidget(choice);
    return row;
}

} // namespace

// The header and footer texts just fill their fields at the start and are not stored here. All
// three callbacks are called without a test, so the owner must set each of them.
TemplateOptionsPanel::TemplateOptionsPanel(const QString& kind,
                                           ReceiptTemplateSettings settings,
                                           const QString& headerText,
                                           const QString& footerText,
                                           Actions actions,
                                           QWidget* parent)
    : QWidget(parent)
    , m_settings(std::move(settings))
    , m_actions(std::move(actions))
{
    setObjectName(QStringLiteral("design-options"));
    const AppLocalizations l10n = AppLocalizations::of(parent);
    // A kitchen document loses the business details and the totals group and gains the item notes
    // switch. The remaining controls are built for every kind.
    const bool kitchen = kind == PrintJobKind::kitchen;
    const QString linesHint =
        l10n.pick(QStringLiteral("Her satır fişte ayrı satır olarak basılır (telefon, web adresi vb.)"),
                  QStringLiteral("Each line is printed on its own line (phone, website, etc.)"));
    // Must be installed before the first add call, because the helpers reach it through layout().
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);

    // The first group has nothing above it, so it gets no divider.
    addGroup(l10n.pick(QStringLiteral("Üst bilgi"), QStringLiteral("Header")), false);
    if (!kitchen) {
        addSwitch(QStringLiteral("business-name"),
                  l10n.pick(QStringLiteral("İşletme adı"), QStringLiteral("Business name")),
                  &ReceiptTemplateSettings::showBusinessName);
        addSize(QStringLiteral("business-size"),
                l10n.pick(QStringLiteral("İşletme adı boyutu"), QStringLiteral("Business name size")),
                &ReceiptTemplateSettings::businessNameSize);
        // addSize returns nothing, so the selector is fetched back as the layout's last item. This
        // has to follow that call directly: a control added in between would be the one hidden and
        // shown instead.
        m_businessSize = layout->itemAt(layout->count() - 1)->widget();
        // Sets the starting state; later changes come from the handler in addSwitch.
        m_businessSize->setVisible(m_settings.showBusinessName);
        addSwitch(QStringLiteral("address"), l10n.pick(QStringLiteral("Adres"), QStringLiteral("Address")),
                  &ReceiptTemplateSettings::showAddress);
        addSwitch(QStringLiteral("tax-no"),
                  l10n.pick(QStringLiteral("Vergi dairesi / no"), QStringLiteral("Tax office / number")),
                  &ReceiptTemplateSettings::showTaxNo);
    }
    addSize(QStringLiteral("title-size"),
            l10n.pick(QStringLiteral("Başlık boyutu"), QStringLiteral("Title size")),
            &ReceiptTemplateSettings::titleSize);
    auto* header =
        new FormTextArea(QStringLiteral("design-header-lines"),
                         l10n.pick(QStringLiteral("Ek üst satırlar"), QStringLiteral("Extra header lines")),
                         headerText, 2, 6, this);
    header->setHint(linesHint);
    // The text goes straight to the owner and m_settings stays as it is, so a settings change
    // handed on later does not contain it.
    connect(header, &FormTextArea::textEdited, this,
            [this](const QString& text) { m_actions.headerEdited(text); });
    layout->addWidget(header);

    addGroup(l10n.pick(QStringLiteral("Bilgi satırları"), QStringLiteral("Info lines")), true);
    addSwitch(QStringLiteral("ticket-no"),
              l10n.pick(QStringLiteral("Adisyon No"), QStringLiteral("Ticket No")),
              &ReceiptTemplateSettings::showTicketNo);
    // One field serves both labels: showDate reads as the time on kitchen documents and as the
    // date on the others.
    addSwitch(QStringLiteral("date"),
              kitchen ? l10n.pick(QStringLiteral("Saat"), QStringLiteral("Time"))
                      : l10n.pick(QStringLiteral("Tarih"), QStringLiteral("Date")),
              &ReceiptTemplateSettings::showDate);
    addSwitch(QStringLiteral("waiter"), l10n.pick(QStringLiteral("Garson"), QStringLiteral("Waiter")),
              &ReceiptTemplateSettings::showWaiter);
    addSwitch(
        QStringLiteral("customer"),
        l10n.pick(QStringLiteral("Müşteri / teslimat bilgisi"), QStringLiteral("Customer / delivery info")),
        &ReceiptTemplateSettings::showCustomer);

    addGroup(l10n.pick(QStringLiteral("Ürünler"), QStringLiteral("Items")), true);
    addSize(QStringLiteral("item-size"),
            l10n.pick(QStringLiteral("Ürün yazı boyutu"), QStringLiteral("Item text size")),
            &ReceiptTemplateSettings::itemSize);
    addSwitch(QStringLiteral("item-bold"),
              l10n.pick(QStringLiteral("Ürünler kalın"), QStringLiteral("Bold items")),
              &ReceiptTemplateSettings::itemBold);
    addSwitch(QStringLiteral("modifiers"),
              l10n.pick(QStringLiteral("Seçenekler (ekstralar)"), QStringLiteral("Modifiers (extras)")),
              &ReceiptTemplateSettings::showModifiers);
    // For other kinds no switch is built, and showNotes keeps the value it came with.
    if (kitchen)
        addSwitch(QStringLiteral("notes"),
                  l10n.pick(QStringLiteral("Ürün notları"), QStringLiteral("Item notes")),
                  &ReceiptTemplateSettings::showNotes);

    if (!kitchen) {
        addGroup(l10n.pick(QStringLiteral("Toplamlar"), QStringLiteral("Totals")), true);
        addSwitch(QStringLiteral("taxes"),
                  l10n.pick(QStringLiteral("KDV dökümü"), QStringLiteral("Tax breakdown")),
                  &ReceiptTemplateSettings::showTaxes);
        addSize(QStringLiteral("total-size"),
                l10n.pick(QStringLiteral("Toplam yazı boyutu"), QStringLiteral("Total text size")),
                &ReceiptTemplateSettings::totalSize);
        // The same field again under two labels: a receipt speaks of payments and change, the
        // other kinds that reach this branch of paid and remaining amounts.
        addSwitch(QStringLiteral("payments"),
                  kind == PrintJobKind::receipt ? l10n.pick(QStringLiteral("Ödemeler ve para üstü"),
                                                            QStringLiteral("Payments and change"))
                                                : l10n.pick(QStringLiteral("Ödenen / kalan tutar"),
                                                            QStringLiteral("Paid / remaining amount")),
                  &ReceiptTemplateSettings::showPayments);
    }

    addGroup(l10n.pick(QStringLiteral("Alt bilgi ve düzen"), QStringLiteral("Footer and layout")), true);
    auto* footer =
        new FormTextArea(QStringLiteral("design-footer-lines"),
                         l10n.pick(QStringLiteral("Alt bilgi satırları"), QStringLiteral("Footer lines")),
                         footerText, 2, 6, this);
    // The hint about the default thank-you line and the fixed note is shown for non-kitchen
    // documents; the kitchen gets the general hint about lines.
    footer->setHint(
        kitchen ? linesHint
                : l10n.pick(QStringLiteral("Boş bırakılırsa \"Bizi tercih ettiğiniz için teşekkürler\" "
                                           "basılır. \"Mali değeri yoktur\" notu her zaman basılır."),
                            QStringLiteral("If empty, \"Thank you for choosing us\" is printed. The \"not a "
                                           "fiscal receipt\" note is always printed.")));
    connect(footer, &FormTextArea::textEdited, this,
            [this](const QString& text) { m_actions.footerEdited(text); });
    layout->addWidget(footer);

    // Each segment pairs the separator character with a sample of three, so "=" goes with "===".
    QList<SegmentedChoice::Segment> separators;
    for (const char* character : {"-", "=", "*", "."})
        separators.append({QString::fromLatin1(character), QString::fromLatin1(character).repeated(3)});
    // The new value is captured by copy in the edit, which change() runs at once on the panel's
    // settings.
    layout->addWidget(choiceBeside(
        l10n.pick(QStringLiteral("Ayraç çizgisi"), QStringLiteral("Separator line")),
        new SegmentedChoice(
            QStringLiteral("design-separator"), separators, m_settings.separator,
            [this](const QString& value) { change([value](auto& s) { s.separator = value; }); }, this),
        this));
    // Offers 0 to 4 blank lines. A stored bottomFeed outside that range has no segment of its own.
    QList<SegmentedChoice::Segment> feeds;
    for (int lines = 0; lines <= 4; ++lines)
        feeds.append({QString::number(lines), QString::number(lines)});
    layout->addWidget(choiceBeside(
        l10n.pick(QStringLiteral("Kesimden önce boş satır"), QStringLiteral("Blank lines before cut")),
        new SegmentedChoice(
            QStringLiteral("design-feed"), feeds, QString::number(m_settings.bottomFeed),
            [this](const QString& value) {
                // The choice deals in strings, so the number is turned into text for the current
                // value and back here: "3" sets bottomFeed to 3.
                change([lines = value.toInt()](auto& s) { s.bottomFeed = lines; });
            },
            this),
        this));
    // Takes up spare height, so the controls stay together at the top of a tall panel.
    layout->addStretch();
}

// The cast holds because the constructor installs a QVBoxLayout before any group is added. Another
// layout type there would have to be matched here.
void TemplateOptionsPanel::addGroup(const QString& title, bool divided)
{
    auto* layout = static_cast<QVBoxLayout*>(this->layout());
    if (divided)
        layout->addWidget(makeDivider(this));
    QLabel* label = makeLabel(title, TextStyle::labelLarge, this);
    setTextColor(label, AppTheme::of(this).primary());
    layout->addWidget(label);
}

// The pointer to member names the field to read and write, so one helper serves all switches. For
// example, id "date" with showDate gives a switch named "design-date" that starts at the stored
// value.
void TemplateOptionsPanel::addSwitch(const QString& id,
                                     const QString& label,
                                     bool ReceiptTemplateSettings::*field)
{
    auto* toggle = new ToggleSwitch(label, m_settings.*field, this);
    toggle->setObjectName(QStringLiteral("design-") + id);
    // Connected after the toggle has its starting value, so building the panel reports no change.
    connect(toggle, &QAbstractButton::toggled, this, [this, field](bool on) {
        change([field, on](ReceiptTemplateSettings& s) { s.*field = on; });
        // The business name switch alone also shows or hides the size selector. The pointer is
        // still null while this switch is being built, and it stays null for kitchen documents.
        // Hiding leaves the chosen size in the settings, so it is back when the name is switched
        // on again.
        if (field == &ReceiptTemplateSettings::showBusinessName && m_businessSize)
            m_businessSize->setVisible(on);
    });
    layout()->addWidget(toggle);
}

// Works like addSwitch for a size field, except that the id is passed on without the "design-"
// prefix.
void TemplateOptionsPanel::addSize(const QString& id,
                                   const QString& label,
                                   ReceiptTextSize ReceiptTemplateSettings::*field)
{
    layout()->addWidget(textSizeSelector(
        id, label, m_settings.*field,
        [this, field](ReceiptTextSize size) {
            change([field, size](ReceiptTemplateSettings& s) { s.*field = size; });
        },
        this));
}

// The edit runs first, so the owner receives the new state. It touches one field and the rest go
// along: raising bottomFeed from 2 to 3 hands on the same sizes and switches as before. The
// callback takes its argument by value, so what the owner does with it cannot alter m_settings.
void TemplateOptionsPanel::change(const std::function<void(ReceiptTemplateSettings&)>& edit)
{
    edit(m_settings);
    m_actions.settingsChanged(m_settings);
}
