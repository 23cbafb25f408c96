/*
 * Draws a reservation's status as a coloured pill and runs the panel that creates or edits a
 * reservation. showReservationDialog() fills a shared state from the given reservation, or from a
 * default start, and loads the tables before the form is built. The form's controls write straight
 * into that state, with the start kept as a date and time of its own. Checking and saving both
 * convert that start to milliseconds first, then pass the input to the repository, whose refusals
 * appear at the matching field or under the pickers.
 */
#include "pos/ui/ReservationDialog.h"

#include "data/AppDatabase.h"
#include "pos/ReservationRefusal.h"
#include "pos/ReservationRepository.h"
#include "pos/ui/QuantityStepper.h"
#include "shell/AppLocalizations.h"
#include "shell/ui/AppTheme.h"
#include "shell/ui/EditorForm.h"
#include "shell/ui/FormDropDown.h"
#include "shell/ui/FormField.h"
#include "shell/ui/FormTextField.h"
#include "shell/ui/TextStyle.h"
#include "shell/ui/Widgets.h"

#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPlainTextEdit>
#include <QTimeEdit>
#include <QVBoxLayout>

// Text and colour are settled here once; another status needs a new chip. The parent must be
// given, as the language and theme come from it.
ReservationStatusChip::ReservationStatusChip(const QString& status, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("reservation-status"));
    const AppLocalizations l10n = AppLocalizations::of(parent);
    const AppTheme theme = AppTheme::of(parent);
    if (status == QStringLiteral("SEATED")) {
        m_text = l10n.pick(QStringLiteral("Geldi"), QStringLiteral("Arrived"));
        m_colour = QColor(0x16, 0xA3, 0x4A);
    } else if (status == QStringLiteral("CANCELLED")) {
        m_text = l10n.pick(QStringLiteral("İptal"), QStringLiteral("Cancelled"));
        m_colour = theme.outline();
    } else if (status == QStringLiteral("NO_SHOW")) {
        m_text = l10n.pick(QStringLiteral("Gelmedi"), QStringLiteral("No-show"));
        m_colour = theme.error();
    } else {
        // Any status other than the three above is shown as expected.
        m_text = l10n.pick(QStringLiteral("Bekleniyor"), QStringLiteral("Expected"));
        m_colour = theme.primary();
    }
    QFont font = textFont(TextStyle::labelMedium);
    font.setWeight(QFont::DemiBold);
    // Must come before the size is taken: sizeHint() measures the text with the widget's current
    // font.
    setFont(font);
    setFixedSize(sizeHint());
}

// Leaves 10 on each side of the text: one 50 wide gives a chip of 70 by 26.
QSize ReservationStatusChip::sizeHint() const { return {fontMetrics().horizontalAdvance(m_text) + 20, 26}; }

void ReservationStatusChip::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor fill = m_colour;
    // A faint tint of the same colour that the text is drawn in at full strength.
    fill.setAlphaF(0.12);
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    // A radius of half the height, 13 for a height of 26, makes the ends full half circles.
    painter.drawRoundedRect(QRectF(rect()), height() / 2.0, height() / 2.0);
    painter.setPen(m_colour);
    painter.drawText(rect(), Qt::AlignCenter, m_text);
}

namespace {

// Outlives the form: the panel's form and write functions each hold it, so the write does not
// depend on the form's widgets.
struct ReservationState
{
    ReservationInput input;
    // The start as the pickers edit it. input.startsAtMs is brought in line only on a check or a
    // write, so it may be out of date in between.
    QDateTime start;
    QList<DiningTable> tables;
};

class ReservationForm final : public EditorForm
{
public:
    ReservationForm(std::shared_ptr<ReservationState> state,
                    ReservationRepository& repository,
                    QWidget* parent)
        : EditorForm(parent)
        , m_state(std::move(state))
        , m_repository(repository)
    {
        const AppLocalizations l10n = AppLocalizations::of(parent);
        ReservationInput& input = m_state->input;
        m_name = new FormTextField(QStringLiteral("reservation-name"),
                                   l10n.pick(QStringLiteral("Müşteri adı"), QStringLiteral("Customer name")),
                                   input.customerName, this);
        // The state follows each edit, so nothing has to be collected from the widgets when
        // saving.
        connect(m_name, &FormTextField::textEdited, this,
                [this](const QString& text) { m_state->input.customerName = text; });
        fields()->addWidget(m_name);
        auto* phone = new FormTextField(QStringLiteral("reservation-phone"),
                                        l10n.pick(QStringLiteral("Telefon"), QStringLiteral("Phone")),
                                        input.phone, this);
        phone->input()->setInputMethodHints(Qt::ImhDialableCharactersOnly);
        connect(phone, &FormTextField::textEdited, this,
                [this](const QString& text) { m_state->input.phone = text; });
        fields()->addWidget(phone);

        auto* guestsRow = new QHBoxLayout;
        guestsRow->addWidget(makeLabel(l10n.pick(QStringLiteral("Kişi sayısı"), QStringLiteral("Guests")),
                                       TextStyle::bodyMedium, this),
                             1);
        // The stepper's callback has to call the stepper back, but it is written before the
        // stepper exists. The shared slot is filled right after construction; as a QPointer it
        // neither owns the stepper nor dangles.
        auto holder = std::make_shared<QPointer<QuantityStepper>>();
        auto* guests = new QuantityStepper(
            input.guests, 1, ReservationRepository::maxGuests,
            [this, holder](int value) {
                m_state->input.guests = value;
                // The stepper shows a press only once the value is handed back to it.
                if (*holder)
                    (*holder)->setValue(value);
            },
            this);
        *holder = guests;
        guests->setObjectName(QStringLiteral("reservation-guests"));
        guestsRow->addWidget(guests);
        fields()->addLayout(guestsRow);

        // The toolkit's pickers: the date from yesterday to a year ahead, the time in 24 hours.
        auto* when = new QHBoxLayout;
        when->setSpacing(12);
        // The repository's clock, the same one the default start is computed from.
        const QDateTime now = QDateTime::fromMSecsSinceEpoch(repository.clock().nowMs());
        auto* date = new QDateEdit(m_state->start.date(), this);
        date->setObjectName(QStringLiteral("reservation-date"));
        date->setCalendarPopup(true);
        // An older reservation lowers the limit to its own day; otherwise the picker would move a
        // booking of five days ago to yesterday.
        date->setMinimumDate(std::min(now.date().addDays(-1), m_state->start.date()));
        date->setMaximumDate(now.addDays(365).date());
        date->setDisplayFormat(l10n.locale().dateFormat(QLocale::ShortFormat));
        connect(date, &QDateEdit::dateChanged, this,
                [this](QDate day) { m_state->start = QDateTime(day, m_state->start.time()); });
        auto* time = new QTimeEdit(m_state->start.time(), this);
        time->setObjectName(QStringLiteral("reservation-time"));
        time->setDisplayFormat(QStringLiteral("HH:mm"));
        connect(time, &QTimeEdit::timeChanged, this,
                [this](QTime at) { m_state->start = QDateTime(m_state->start.date(), at); });
        when->addWidget(date, 1);
        when->addWidget(time, 1);
        fields()->addLayout(when);
        m_when = new QLabel(this);
        m_when->setObjectName(QStringLiteral("reservation-time-error"));
        m_when->setWordWrap(true);
        setTextColor(m_when, AppTheme::of(parent).error());
        // Takes up no room until show() has a refusal for it.
        m_when->hide();
        fields()->addWidget(m_when);

        auto* table = new FormDropDown(QStringLiteral("reservation-table"),
                                       l10n.pick(QStringLiteral("Masa"), QStringLiteral("Table")), this);
        // The first entry has an empty id, which stands for no table.
        table->addEntry(l10n.pick(QStringLiteral("Masa atanmadı"), QStringLiteral("No table assigned")),
                        QString());
        for (const DiningTable& row : m_state->tables)
            table->addEntry(row.name, row.id);
        // A reservation without a table selects that first entry.
        table->select(input.tableId.value_or(QString()));
        connect(table, &FormDropDown::picked, this, [this](const QVariant& value) {
            const QString id = value.toString();
            // The reverse step: the empty id is stored as no value, never as an empty table id.
            m_state->input.tableId = id.isEmpty() ? std::nullopt : std::optional<QString>(id);
        });
        m_table = table;
        fields()->addWidget(table);

        fields()->addWidget(
            makeLabel(l10n.pick(QStringLiteral("Not"), QStringLiteral("Note")), TextStyle::bodyMedium, this));
        auto* note = new QPlainTextEdit(input.note, this);
        note->setObjectName(QStringLiteral("reservation-note"));
        note->setFixedHeight(64);
        connect(note, &QPlainTextEdit::textChanged, this,
                [this, note] { m_state->input.note = note->toPlainText(); });
        fields()->addWidget(note);
        fields()->addStretch(1);
    }

protected:
    bool showChecks() override
    {
        // The repository checks milliseconds, so the edited start has to be converted before
        // check().
        m_state->input.startsAtMs = m_state->start.toMSecsSinceEpoch();
        // The name's error and the line under the pickers from an earlier check go first, so a
        // corrected value does not keep its old message.
        m_name->setError(std::nullopt);
        m_when->hide();
        const std::optional<UserError> refusal = m_repository.check(m_state->input);
        if (refusal)
            show(*refusal);
        // True when the repository has no refusal. One refusal is shown at a time; the next
        // appears on the next check.
        return !refusal;
    }
    // Null for a refusal that belongs to neither the name nor the table, or to no known field;
    // show() then uses the line under the pickers.
    FormField* fieldFor(const UserError& error) override
    {
        const std::optional<ReservationField> field = reservationFieldOf(error);
        if (field == ReservationField::name)
            return m_name;
        if (field == ReservationField::table)
            return m_table;
        return nullptr;
    }

private:
    // Inside this class the name hides QWidget::show(), which takes no argument; the call on
    // m_when below is the label's own.
    void show(const UserError& refusal)
    {
        if (FormField* field = fieldFor(refusal)) {
            field->setError(refusal.text(AppLocalizations::of(this).language()));
            return;
        }
        // The time and the guests have no form field of their own: their line under the pickers.
        m_when->setText(refusal.text(AppLocalizations::of(this).language()));
        m_when->show();
    }

    std::shared_ptr<ReservationState> m_state;
    // Not owned: the repository must live as long as the form.
    ReservationRepository& m_repository;
    FormTextField* m_name;
    FormField* m_table;
    QLabel* m_when;
};

} // namespace

// Without a reservation the panel creates one, and shownDay serves only to choose its default
// start. The repository is kept by address in the panel's functions, so it must outlive the panel.
QCoro::Task<bool> showReservationDialog(QWidget* page,
                                        ReservationRepository& reservations,
                                        QDate shownDay,
                                        std::optional<Reservation> reservation)
{
    QPointer<QWidget> context(page);
    const AppLocalizations l10n = AppLocalizations::of(page);
    auto state = std::make_shared<ReservationState>();
    if (reservation) {
        // The id goes along with the input, so that the write can tell which reservation it
        // concerns.
        state->input.id = reservation->id;
        state->input.customerName = reservation->customerName;
        state->input.phone = reservation->phone.value_or(QString());
        state->input.note = reservation->note.value_or(QString());
        state->input.guests = int(reservation->guestCount);
        state->input.tableId = reservation->tableId;
        state->start = QDateTime::fromMSecsSinceEpoch(reservation->startsAt);
    } else {
        state->start =
            defaultReservationStart(shownDay, QDateTime::fromMSecsSinceEpoch(reservations.clock().nowMs()));
    }
    QCoro::Task<QList<DiningTable>> reading = reservations.liveTables();
    // Must finish before the panel opens, because the form fills its table list once, in its
    // constructor.
    state->tables = co_await std::move(reading);
    // The page may have been closed during the read; the panel needs it as its context.
    if (!context)
        co_return false;
    ReservationRepository* repository = &reservations;
    EditorPanel panel;
    panel.title = reservation
                      ? l10n.pick(QStringLiteral("Rezervasyonu Düzenle"), QStringLiteral("Edit Reservation"))
                      : l10n.pick(QStringLiteral("Yeni Rezervasyon"), QStringLiteral("New Reservation"));
    panel.objectName = QStringLiteral("reservation-editor");
    panel.form = [state, repository](QWidget* parent) -> EditorForm* {
        return new ReservationForm(state, *repository, parent);
    };
    panel.write = [state, repository]() -> QCoro::Task<std::optional<UserError>> {
        // Converted here as well, so the write does not rely on a check having run after the last
        // change to the pickers.
        state->input.startsAtMs = state->start.toMSecsSinceEpoch();
        // Pointer and input are passed as parameters, which the coroutine keeps in its frame;
        // captures would be gone with the temporary lambda. The input is a copy, so edits made
        // during the save do not reach it.
        return [](ReservationRepository* writer,
                  ReservationInput input) -> QCoro::Task<std::optional<UserError>> {
            co_return refusalOf(co_await writer->saveReservation(input));
        }(repository, state->input);
    };
    co_return co_await showEditorPanel(context, std::move(panel));
}
