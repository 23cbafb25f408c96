/*
 * Holds the search value given by the page and reports what is typed through a callback. The
 * button toggles a popup that is built on first need; edits report through the delay timer, while
 * clearing cancels the timer and reports at once. m_value changes only in the constructor and
 * setValue, so the glow follows the page's value and not the typed text until the page passes that
 * back.
 */
#include "shell/ui/SearchField.h"

#include "shell/AppLocalizations.h"
#include "shell/ui/AppColors.h"
#include "shell/ui/AppIcon.h"
#include "shell/ui/AppTheme.h"
#include "shell/ui/HexColor.h"
#include "shell/ui/IconButton.h"

#include <QFrame>
#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>
#include <QToolButton>

namespace {

// The drop-down: closes on Enter, and tells the field when it has been dismissed.
class SearchPopup final : public QFrame
{
public:
    using QFrame::QFrame;

protected:
    // Enter typed in the text field arrives here because QLineEdit passes that key on to its
    // parent. Hiding keeps the popup and its text for the next opening; other keys take the usual
    // way, in which Escape closes a popup.
    void keyPressEvent(QKeyEvent* event) override
    {
        if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
            hide();
            return;
        }
        QFrame::keyPressEvent(event);
    }
};

} // namespace

SearchField::SearchField(const QString& value,
                         std::function<void(const QString&)> onChanged,
                         DelayTimerFactory timers,
                         QWidget* parent)
    : QWidget(parent)
    , m_value(value)
    , m_onChanged(std::move(onChanged))
    , m_timer(timers())
    , m_button(new IconButton(this))
{
    setObjectName(QStringLiteral("searchField"));
    const AppLocalizations l10n = AppLocalizations::of(parent);
    const QColor accent = AppColors::of(parent).accent;
    const QString hint = l10n.pick(QStringLiteral("Ara…"), QStringLiteral("Search…"));

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_button->setObjectName(QStringLiteral("searchFieldButton"));
    m_button->setIcon(appIcon(AppIcon::search, accent, 26));
    m_button->setIconSize(QSize(26, 26));
    m_button->setToolTip(hint);
    auto* glow = new QGraphicsDropShadowEffect(m_button);
    glow->setBlurRadius(10);
    glow->setOffset(0, 0);
    glow->setColor(withOpacity(accent, 0.75));
    m_button->setGraphicsEffect(glow);
    layout->addWidget(m_button);
    connect(m_button, &QAbstractButton::clicked, this, [this] { isOpen() ? close() : open(); });
    // Comes after setGraphicsEffect, since updateGlow reads the effect from the button without
    // checking for null.
    updateGlow();
}

// m_popup, m_input and m_clear are created together here, so a check of one of them holds for all
// three.
void SearchField::ensurePopup()
{
    if (m_popup)
        return;
    const AppLocalizations l10n = AppLocalizations::of(this);
    const AppTheme theme = AppTheme::of(this);
    m_popup = new SearchPopup(this, Qt::Popup);
    m_input = new QLineEdit(m_popup);
    m_clear = new QToolButton(m_input);
    m_popup->setObjectName(QStringLiteral("searchFieldPopup"));
    m_popup->setProperty("card", true);
    auto* popupLayout = new QHBoxLayout(m_popup);
    popupLayout->setContentsMargins(12, 12, 12, 12);
    m_input->setObjectName(QStringLiteral("searchFieldInput"));
    m_input->setFixedWidth(320);
    m_input->setPlaceholderText(l10n.pick(QStringLiteral("Ara…"), QStringLiteral("Search…")));
    m_input->setMaxLength(maxLength);
    m_input->setText(m_value);
    m_input->addAction(appIcon(AppIcon::search, theme.onSurface(), 20), QLineEdit::LeadingPosition);
    m_clear->setObjectName(QStringLiteral("searchFieldClear"));
    m_clear->setIcon(appIcon(AppIcon::close, theme.onSurface(), 18));
    m_clear->setIconSize(QSize(18, 18));
    m_clear->setCursor(Qt::ArrowCursor);
    m_clear->setToolTip(l10n.pick(QStringLiteral("Temizle"), QStringLiteral("Clear")));
    auto* clearHolder = new QHBoxLayout(m_input);
    clearHolder->setContentsMargins(0, 0, 6, 0);
    clearHolder->addStretch();
    clearHolder->addWidget(m_clear);
    // Keeps the text from running under the clear button: its 18 px icon and the 6 px margin take
    // 24 of these 28 px.
    m_input->setTextMargins(0, 0, 28, 0);
    popupLayout->addWidget(m_input);
    // textEdited fires for the user's edits only, so the setText and clear calls in this class
    // cause no delayed report.
    connect(m_input, &QLineEdit::textEdited, this, &SearchField::textEdited);
    connect(m_clear, &QToolButton::clicked, this, &SearchField::clear);
    m_clear->setVisible(!m_value.isEmpty());
}

QLineEdit* SearchField::input()
{
    ensurePopup();
    return m_input;
}

SearchField::~SearchField() = default;

bool SearchField::isOpen() const { return m_popup && m_popup->isVisible(); }

void SearchField::open()
{
    ensurePopup();
    // Sized before it is shown; its top left corner then goes 6 px below the button, in screen
    // coordinates.
    m_popup->adjustSize();
    m_popup->move(m_button->mapToGlobal(QPoint(0, m_button->height() + 6)));
    m_popup->show();
    // The field takes the focus once the drop-down is on screen.
    QTimer::singleShot(0, m_input, [input = m_input] { input->setFocus(); });
}

void SearchField::close()
{
    if (m_popup)
        m_popup->hide();
}

// The value and the glow follow the page even when the text is left alone. If the page hands back
// "te" while the user has already typed "tea" and the field has the focus, "tea" stays.
void SearchField::setValue(const QString& value)
{
    m_value = value;
    if (m_input && value != m_input->text() && !m_input->hasFocus()) {
        m_input->setText(value);
        m_clear->setVisible(!value.isEmpty());
    }
    updateGlow();
}

void SearchField::textEdited(const QString& text)
{
    m_clear->setVisible(!text.isEmpty());
    // The callback reads the field when it fires, so it reports the text of that moment and not
    // the one passed in here.
    m_timer->start(reportDelay, [this] {
        if (m_onChanged)
            m_onChanged(m_input->text());
    });
}

void SearchField::clear()
{
    ensurePopup();
    m_input->clear();
    m_clear->setVisible(false);
    // Without this, an edit made less than 350 ms earlier would still report after the empty text.
    // The clear button is hidden by hand above, as QLineEdit::clear does not emit textEdited.
    m_timer->cancel();
    if (m_onChanged)
        m_onChanged(QString());
}

// A value of spaces alone does not glow, though the clear button, which tests isEmpty, shows for
// it.
bool SearchField::isGlowing() const { return !m_value.trimmed().isEmpty(); }

void SearchField::updateGlow() { m_button->graphicsEffect()->setEnabled(isGlowing()); }
