/*
 * Builds one message from the refused values and the failures, a line such as "• field: failure"
 * for each.
 */
#include "data/InvalidDataError.h"

// The base class reads `result` before it is moved away; the message then reads m_result, which is
// declared before it.
InvalidDataError::InvalidDataError(const QString& valuesText, VerificationResult result)
    : std::runtime_error(describe(valuesText, result).toStdString())
    , m_result(std::move(result))
    , m_message(describe(valuesText, m_result))
{
}

QString InvalidDataError::describe(const QString& valuesText, const VerificationResult& result)
{
    QString text =
        QStringLiteral("Sorry, ") + valuesText + QStringLiteral(" cannot be used for that because: \n");
    for (const auto& [field, failure] : result.failures())
        text += QStringLiteral("• ") + field + QStringLiteral(": ") + failure + QLatin1Char('\n');
    return text;
}
