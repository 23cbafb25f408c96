/*
 * Filters typed text to digits, marks and minus signs, decides whether the last mark is decimal,
 * and builds minor units in integers. The sign is read first and applied last, so the steps
 * between see non-negative values. The digit loop and the final scaling each test the limit before
 * multiplying and yield none beyond it.
 */
#include "core/money/MoneyInput.h"

#include <limits>

namespace {

bool isKept(QChar c)
{
    return (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char(',') ||
           c == QLatin1Char('.') || c == QLatin1Char('-');
}

bool isMark(QChar c) { return c == QLatin1Char(',') || c == QLatin1Char('.'); }

// The digits of `text` as a count, or none when it leaves the 64-bit range.
std::optional<qint64> digitsValue(QStringView digits)
{
    constexpr qint64 limit = std::numeric_limits<qint64>::max();
    qint64 value = 0;
    for (const QChar c : digits) {
        if (isMark(c))
            continue;
        const int digit = c.unicode() - '0';
        // Signed overflow is undefined, so the test comes first: 922337203685477580 still accepts
        // a 7 but not an 8.
        if (value > (limit - digit) / 10)
            return std::nullopt;
        value = value * 10 + digit;
    }
    return value;
}

} // namespace

std::optional<Money> parseMoneyInput(const QString& text)
{
    QString kept;
    kept.reserve(text.size());
    for (const QChar c : text.trimmed()) {
        if (isKept(c))
            kept.append(c);
    }
    const bool negative = kept.startsWith(QLatin1Char('-'));
    kept.remove(QLatin1Char('-'));
    if (kept.isEmpty())
        return Money::zero;

    QStringView whole(kept);
    QStringView fraction;
    const qsizetype lastMark =
        std::max(kept.lastIndexOf(QLatin1Char(',')), kept.lastIndexOf(QLatin1Char('.')));
    // "2.750" has three characters after its mark, so whole keeps all of it and digitsValue skips
    // the mark.
    if (lastMark >= 0 && kept.size() - lastMark - 1 <= 2) {
        whole = QStringView(kept).left(lastMark);
        fraction = QStringView(kept).mid(lastMark + 1);
    }

    const std::optional<qint64> wholeValue = digitsValue(whole);
    if (!wholeValue)
        return std::nullopt;
    qint64 hundredths = 0;
    // A missing digit counts as 0: "5" gives 50, no fraction gives 0.
    for (qsizetype i = 0; i < 2; ++i)
        hundredths = hundredths * 10 + (i < fraction.size() ? fraction[i].unicode() - '0' : 0);

    constexpr qint64 limit = std::numeric_limits<qint64>::max();
    if (*wholeValue > (limit - hundredths) / 100)
        return std::nullopt;
    const qint64 minor = *wholeValue * 100 + hundredths;
    // minor is at most the 64-bit maximum, so negating it cannot overflow.
    return Money(negative ? -minor : minor);
}
