#pragma once

#include <QCoroTask>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>

// The state of a PIN entry: the digits typed so far, the error text of the last refused PIN and
// whether a check is running. Checking is the caller's business: the submit action returns the
// error text to show, or nothing when the PIN was accepted (the caller then closes the entry).
class PinPadState final : public QObject
{
    Q_OBJECT

public:
    using SubmitAction = std::function<QCoro::Task<std::optional<QString>>(QString pin)>;

    PinPadState(int minLength, int maxLength, SubmitAction submit, QObject* parent = nullptr);

    [[nodiscard]] const QString& pin() const { return m_pin; }
    [[nodiscard]] const std::optional<QString>& error() const { return m_error; }
    [[nodiscard]] bool isBusy() const { return m_busy; }
    [[nodiscard]] int minLength() const { return m_minLength; }
    [[nodiscard]] int maxLength() const { return m_maxLength; }
    [[nodiscard]] bool canSubmit() const { return !m_busy && m_pin.size() >= m_minLength; }
    // The larger of the minimum length and the number of typed digits.
    [[nodiscard]] int dotCount() const { return std::max<int>(m_minLength, int(m_pin.size())); }

    // One ASCII digit; anything else, a full PIN or a running check is ignored. Clears the error.
    void append(QChar digit);
    // Ignored while busy or empty; the error stays until the next digit.
    void removeLast();
    // Ignored while busy or too short. On an error the typed PIN is cleared so the next one can
    // be typed at once; on success it stays for the caller, who closes the entry.
    QCoro::Task<void> submit();

signals:
    void changed();

private:
    int m_minLength;
    int m_maxLength;
    SubmitAction m_submit;
    QString m_pin;
    std::optional<QString> m_error;
    bool m_busy = false;
};
