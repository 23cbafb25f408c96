/*
 * Runs a modal dialog from opening to result. open builds the content, places it in the scroll
 * area and hands the dialog to an overlay; the content, the backdrop or the Escape key then ends
 * it through finish, which stores the value, signals and closes the overlay.
 */
#include "shell/ui/CompactDialog.h"

#include "shell/ui/AppTheme.h"
#include "shell/ui/ModalOverlay.h"

#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QVBoxLayout>

CompactDialog* CompactDialog::open(QWidget* context,
                                   const std::function<QWidget*(CompactDialog* dialog)>& builder)
{
    QWidget* host = ModalOverlay::hostFor(context);
    auto* dialog = new CompactDialog(host);
    dialog->m_content = builder(dialog);
    dialog->m_content->setParent(dialog->m_scroll);
    dialog->m_scroll->setWidget(dialog->m_content);
    dialog->m_content->setAutoFillBackground(false); // the dialog's rounded surface shows through
    dialog->m_overlay = new ModalOverlay(host, ModalOverlay::Placement::centered, dialog, maxWidth);
    connect(dialog->m_overlay, &ModalOverlay::backdropPressed, dialog, &CompactDialog::dismiss);
    connect(dialog->m_overlay, &ModalOverlay::escapePressed, dialog, &CompactDialog::dismiss);
    dialog->m_content->setFocus();
    return dialog;
}

CompactDialog::CompactDialog(QWidget* host)
    : QWidget(host)
    , m_scroll(new QScrollArea(this))
{
    setObjectName(QStringLiteral("compactDialog"));
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->viewport()->setAutoFillBackground(false);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_scroll);
}

CompactDialog::~CompactDialog()
{
    // When the dialog is destroyed without finish, the signal still goes out, so a caller waiting
    // for it continues and finds no value.
    if (!m_finished) {
        m_finished = true;
        emit finished();
    }
}

int CompactDialog::heightForWidth(int width) const
{
    if (!m_content)
        return 0;
    // Content whose height does not depend on the width reports its hinted height for any width.
    return m_content->hasHeightForWidth() ? m_content->heightForWidth(width) : m_content->sizeHint().height();
}

QSize CompactDialog::sizeHint() const { return m_content ? m_content->sizeHint() : QWidget::sizeHint(); }

void CompactDialog::finish(std::any value)
{
    // The first call wins: a later dismissal cannot replace a value already given.
    if (m_finished)
        return;
    // Flag and value are set before the signal, because a coroutine waiting for it may resume and
    // read the slot at once.
    m_finished = true;
    *m_result = std::move(value);
    emit finished();
    if (m_overlay)
        m_overlay->close();
}

void CompactDialog::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), 20, 20);
    painter.fillPath(shape, AppTheme::of(this).surface());
}
