/*
 * Collects typed digits up to the maximum and hands them to the caller's submit action; changed()
 * tells the view after each accepted step. The busy flag locks typing, deleting and a second
 * submit while a check is awaited.
 */
#include "shell/PinPadState.h"

#include <QPointer>

PinPadState::PinPadState(int minLength, int maxLength, SubmitAction submit, QObject* parent)
    : QObject(parent)
    , m_minLength(minLength)
    , m_maxLength(maxLength)
    , m_submit(std::move(submit))
{
}

void PinPadState::append(QChar digit)
{
    if (m_busy || m_pin.size() >= m_maxLength || digit < QLatin1Char('0') || digit > QLatin1Char('9'))
        return;
    m_pin.append(digit);
    m_error.reset();
    emit changed();
}

void PinPadState::removeLast()
{
    if (m_busy || m_pin.isEmpty())
        return;
    m_pin.chop(1);
    emit changed();
}

QCoro::Task<void> PinPadState::submit()
{
    if (!canSubmit())
        co_return;
    // The entry may be deleted while the check is awaited, so members are touched afterwards only
    // if this pointer is still set.
    QPointer<PinPadState> self(this);
    m_busy = true;
    emit changed();
    std::optional<QString> error;
    try {
        QCoro::Task<std::optional<QString>> checking = m_submit(m_pin);
        error = co_await std::move(checking);
    } catch (...) {
        // The entry must stay usable (cancel above all); the caller's failure goes on up.
        if (self) {
            m_busy = false;
            emit changed();
        }
        throw;
    }
    if (!self)
        co_return;
    m_busy = false;
    if (error) {
        m_error = std::move(error);
        m_pin.clear();
    }
    emit changed();
}
