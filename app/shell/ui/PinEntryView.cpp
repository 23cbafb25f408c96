/*
 * Lets a staff member enter a PIN and shows how the check goes. The keypad, the keyboard and the
 * confirm button all act on one PinPadState; its changed signal runs refresh, which sets the dots,
 * the error line and the confirm button from that state. Input handlers therefore don't touch
 * those widgets themselves. A submit runs as a coroutine, so the view keeps taking events while a
 * check waits.
 */
#include "shell/ui/PinEntryView.h"

#include "core/logging/ErrorHooks.h"
#include "core/logging/FileLogger.h"
#include "shell/AppLocalizations.h"
#include "shell/ui/Animations.h"
#include "shell/ui/AppTheme.h"
#include "shell/ui/BusyIndicator.h"
#include "shell/ui/PinKeypad.h"
#include "shell/ui/Widgets.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QVBoxLayout>
#include <QVariantAnimation>

namespace {

// A 14 px dot whose colour eases over 120 ms.
class PinDot final : public QWidget
{
public:
    explicit PinDot(QWidget* parent)
        : QWidget(parent)
        , m_fade(new QVariantAnimation(this))
    {
        // The 7 px left free on either side put neighbouring dots 14 px apart, as their layout has
        // no spacing.
        setFixedSize(14 + 2 * 7, 14);
        m_fade->setDuration(120);
        QObject::connect(m_fade, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
            m_color = value.value<QColor>();
            update();
        });
    }

    void setColor(const QColor& color)
    {
        // refresh sets the colour of each dot at every change. Comparing with the target, not with
        // the colour shown at the moment, keeps a running fade from starting again.
        if (color == m_target)
            return;
        m_target = color;
        // m_color is invalid until the first call, so a new dot takes its first colour at once
        // instead of fading from nothing.
        if (!animationsEnabled(this) || !m_color.isValid()) {
            m_color = color;
            update();
            return;
        }
        // Starts from the colour now on screen, so a change in the middle of a fade doesn't jump.
        m_fade->stop();
        m_fade->setStartValue(m_color);
        m_fade->setEndValue(color);
        m_fade->start();
    }
    [[nodiscard]] QColor color() const { return m_target; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(m_color);
        painter.drawEllipse(QRectF(7, 0, 14, 14));
    }

private:
    QVariantAnimation* m_fade;
    QColor m_color;
    QColor m_target;
};

// Runs a submit from an input event; a check that throws is reported and the view stays usable.
QCoro::Task<void> submitFromInput(QPointer<PinPadState> state)
{
    // The pointer clears itself when the state is destroyed, and it isn't read again after the
    // wait below.
    if (!state)
        co_return;
    // The caller drops the task, so an exception left in it would reach nobody.
    try {
        QCoro::Task<void> submitting = state->submit();
        co_await std::move(submitting);
    } catch (...) {
        logError(QStringLiteral("Yakalanmamış hata"), describeException(std::current_exception()));
    }
}

} // namespace

// The state is built from m_options because options has already been moved from; this needs
// m_options to be declared before m_state.
PinEntryView::PinEntryView(PinEntryOptions options, QWidget* parent)
    : QWidget(parent)
    , m_options(std::move(options))
    , m_state(new PinPadState(m_options.minLength, m_options.maxLength, m_options.submit, this))
{
    setObjectName(QStringLiteral("pinEntryView"));
    setFocusPolicy(Qt::StrongFocus);
    const AppLocalizations l10n = AppLocalizations::of(parent);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 24, 24, 24);
    layout->setSpacing(0);
    if (m_options.header)
        layout->addWidget(m_options.header(this), 0, Qt::AlignHCenter);
    layout->addSpacing(12);
    auto* title = makeLabel(m_options.title, TextStyle::titleLarge, this, 600);
    title->setObjectName(QStringLiteral("pinTitle"));
    title->setAlignment(Qt::AlignCenter);
    title->setWordWrap(true);
    layout->addWidget(title);
    layout->addSpacing(4);
    auto* message = makeLabel(m_options.message, TextStyle::bodyMedium, this);
    message->setObjectName(QStringLiteral("pinMessage"));
    message->setAlignment(Qt::AlignCenter);
    message->setWordWrap(true);
    setMuted(message);
    layout->addWidget(message);
    layout->addSpacing(16);

    // Stays empty here; refresh adds the dots.
    m_dots = new QWidget(this);
    auto* dots = new QHBoxLayout(m_dots);
    dots->setContentsMargins(0, 0, 0, 0);
    dots->setSpacing(0);
    layout->addWidget(m_dots, 0, Qt::AlignHCenter);

    m_error = makeLabel(QString(), TextStyle::bodyMedium, this);
    m_error->setObjectName(QStringLiteral("pinError"));
    m_error->setAlignment(Qt::AlignCenter);
    // The height is kept while there is no error, so the keypad doesn't move when one appears.
    m_error->setFixedHeight(28);
    setTextColor(m_error, AppTheme::of(parent).error());
    layout->addWidget(m_error);

    // The null third action leaves out the decimal key.
    auto* keypad = new PinKeypad(
        {[this](QChar digit) { m_state->append(digit); }, [this] { m_state->removeLast(); }, nullptr}, 64,
        this);
    layout->addWidget(keypad);
    layout->addSpacing(16);

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(12);
    auto* cancel = new QPushButton(l10n.pick(QStringLiteral("İptal"), QStringLiteral("Cancel")), this);
    cancel->setObjectName(QStringLiteral("pinCancel"));
    cancel->setProperty("variant", QStringLiteral("outlined"));
    cancel->setFixedHeight(60);
    // Without focus on the buttons, Enter, Escape and digits keep going to this view's
    // keyPressEvent after a click.
    cancel->setFocusPolicy(Qt::NoFocus);
    connect(cancel, &QPushButton::clicked, this, [this] {
        if (m_options.cancel)
            m_options.cancel();
    });
    buttons->addWidget(cancel, 1);
    m_confirm = new QPushButton(m_options.confirmLabel, this);
    m_confirm->setObjectName(QStringLiteral("pinConfirm"));
    m_confirm->setProperty("variant", QStringLiteral("filled"));
    m_confirm->setFixedHeight(60);
    m_confirm->setFocusPolicy(Qt::NoFocus);
    // A child of the button but in no layout, so refresh has to place it.
    m_busy = new BusyIndicator(22, 2.5, m_confirm);
    m_busy->setColor(AppTheme::of(parent).onPrimary());
    m_busy->hide();
    connect(m_confirm, &QPushButton::clicked, this, &PinEntryView::submit);
    buttons->addWidget(m_confirm, 2);
    layout->addLayout(buttons);

    connect(m_state, &PinPadState::changed, this, &PinEntryView::refresh);
    // The signal reports later changes only; this first call makes the initial dots and sets the
    // confirm button.
    refresh();
}

// The returned task is dropped on purpose: a QCoro task starts at once and runs on without an
// owner.
void PinEntryView::submit() { submitFromInput(m_state); }

void PinEntryView::refresh()
{
    const AppTheme theme = AppTheme::of(this);
    // Going from 4 dots to 6 adds pin-dot-4 and pin-dot-5, each named by the count before it is
    // appended.
    while (m_dotWidgets.size() < m_state->dotCount()) {
        auto* dot = new PinDot(m_dots);
        dot->setObjectName(QStringLiteral("pin-dot-%1").arg(m_dotWidgets.size()));
        m_dots->layout()->addWidget(dot);
        m_dotWidgets.append(dot);
    }
    // Removing from the end keeps the names in step with the positions; deleting a widget also
    // takes it out of its layout.
    while (m_dotWidgets.size() > m_state->dotCount())
        delete m_dotWidgets.takeLast();
    const QColor filled = m_state->error() ? theme.error() : theme.primary();
    // With two digits entered, dots 0 and 1 are filled and the rest take the outline colour. The
    // cast holds because only the loop above appends to the list, and it appends PinDot objects.
    for (int i = 0; i < m_dotWidgets.size(); ++i)
        static_cast<PinDot*>(m_dotWidgets[i])
            ->setColor(i < m_state->pin().size() ? filled : theme.outlineVariant());
    m_error->setText(m_state->error().value_or(QString()));
    m_confirm->setEnabled(m_state->canSubmit());
    // The label is cleared during a check so that the busy indicator stands alone in the button.
    m_confirm->setText(m_state->isBusy() ? QString() : m_options.confirmLabel);
    m_busy->setVisible(m_state->isBusy());
    m_busy->move((m_confirm->width() - m_busy->width()) / 2, (m_confirm->height() - m_busy->height()) / 2);
}

void PinEntryView::keyPressEvent(QKeyEvent* event)
{
    // Matches the typed text, not the key code, so the top row and the number pad both work. Keys
    // without text, such as Shift, don't match.
    static const QRegularExpression digit(QStringLiteral("^[0-9]$"));
    if (digit.match(event->text()).hasMatch()) {
        m_state->append(event->text().front());
    } else if (event->key() == Qt::Key_Backspace) {
        m_state->removeLast();
    } else if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        submit();
    } else if (event->key() == Qt::Key_Escape) {
        if (m_options.cancel)
            m_options.cancel();
    } else {
        // Returns before accept, so a key not handled here can still go on to the parent.
        QWidget::keyPressEvent(event);
        return;
    }
    event->accept();
}

void PinEntryView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    setFocus(); // keyboard entry at once
}
