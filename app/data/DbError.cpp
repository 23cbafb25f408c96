/*
 * Keeps the QString beside the UTF-8 copy that what() returns.
 */
#include "data/DbError.h"

DbError::DbError(int code, int extendedCode, const QString& message)
    : std::runtime_error(message.toStdString())
    , m_code(code)
    , m_extendedCode(extendedCode)
    , m_message(message)
{
}
