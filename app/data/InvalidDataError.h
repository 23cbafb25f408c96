#pragma once

// Values that a table's integrity check refused; nothing was written.
#include "data/VerificationResult.h"

#include <QString>

#include <stdexcept>

class InvalidDataError : public std::runtime_error
{
public:
    // `valuesText` is the text form of the refused values (a change set's text form).
    InvalidDataError(const QString& valuesText, VerificationResult result);

    [[nodiscard]] const VerificationResult& result() const { return m_result; }
    [[nodiscard]] QString message() const { return m_message; }

    static QString describe(const QString& valuesText, const VerificationResult& result);

private:
    VerificationResult m_result;
    QString m_message;
};
