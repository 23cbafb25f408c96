/*
 * Binds values to a prepared SQLite statement and finalizes it on destruction. Every bind ends in
 * check(), which counts the call and turns an error code into a DbError. Texts and blobs are bound
 * with SQLITE_TRANSIENT, so SQLite copies them before the call returns and the shared buffer is
 * free for the next text.
 */
#include "data/Statement.h"

#include "data/DbError.h"

#include <sqlite3.h>

namespace {

// Bound as UTF-8, the database's encoding: a UTF-16 value would be converted again by SQLite,
// byte by byte, on every step. Text without surrogates is encoded here into the reused buffer;
// anything else goes through QString's own encoder.
int bindUtf16(sqlite3_stmt* handle, int index, QStringView text, QByteArray& scratch)
{
    const qsizetype size = text.size();
    // One UTF-16 unit takes at most three bytes here, so 10 units need 30. The buffer grows but is
    // not shrunk, and the loop can write without bounds checks.
    if (scratch.size() < size * 3)
        scratch.resize(size * 3);
    char* out = size > 0 ? scratch.data() : nullptr;
    for (const QChar qc : text) {
        const char16_t c = qc.unicode();
        // One byte below 0x80, two below 0x800, else three: U+00E9 becomes 0xc3 0xa9 and U+20AC
        // becomes 0xe2 0x82 0xac.
        if (c < 0x80) {
            *out++ = char(c);
        } else if (c < 0x800) {
            *out++ = char(0xc0 | (c >> 6));
            *out++ = char(0x80 | (c & 0x3f));
        } else if (QChar::isSurrogate(c)) {
            // A surrogate pair forms one four-byte sequence, which a loop over single units can't
            // produce. The bytes written so far are dropped and the whole text is encoded anew.
            const QByteArray utf8 = text.toUtf8();
            return sqlite3_bind_text64(handle, index, utf8.constData(), sqlite3_uint64(utf8.size()),
                                       SQLITE_TRANSIENT, SQLITE_UTF8);
        } else {
            *out++ = char(0xe0 | (c >> 12));
            *out++ = char(0x80 | ((c >> 6) & 0x3f));
            *out++ = char(0x80 | (c & 0x3f));
        }
    }
    // Never a null pointer: SQLite would bind NULL instead of an empty text.
    const char* start = size > 0 ? scratch.constData() : "";
    // The length is given in bytes, so a U+0000 inside the text does not end it.
    return sqlite3_bind_text64(handle, index, start, sqlite3_uint64(size > 0 ? out - start : 0),
                               SQLITE_TRANSIENT, SQLITE_UTF8);
}

} // namespace

void Statement::Finalize::operator()(sqlite3_stmt* handle) const noexcept { sqlite3_finalize(handle); }

// Takes ownership of the handle, but not of the scratch buffer.
Statement::Statement(sqlite3_stmt* handle, QByteArray* scratch)
    : m_handle(handle)
    , m_scratch(scratch)
    , m_parameterCount(sqlite3_bind_parameter_count(handle))
{
}

Statement::~Statement() = default;

QString Statement::sql() const { return QString::fromUtf8(sqlite3_sql(m_handle.get())); }

void Statement::check(int rc)
{
    // Counted before the test, so a failed bind counts too, as does binding the same index twice.
    ++m_bound;
    if (rc != SQLITE_OK) {
        sqlite3* db = sqlite3_db_handle(m_handle.get());
        // The low byte is the primary code: 2067 & 0xff gives 19, a constraint error. Code and
        // message are read from the connection at once, as a later call on it may replace them.
        throw DbError(rc & 0xff, sqlite3_extended_errcode(db), QString::fromUtf8(sqlite3_errmsg(db)));
    }
}

void Statement::bindNull(int index) { check(sqlite3_bind_null(m_handle.get(), index)); }

void Statement::bindInteger(int index, qint64 value)
{
    check(sqlite3_bind_int64(m_handle.get(), index, value));
}

// SQLite binds a NaN as NULL.
void Statement::bindReal(int index, double value)
{
    check(sqlite3_bind_double(m_handle.get(), index, value));
}

void Statement::bindText(int index, QStringView text)
{
    check(bindUtf16(m_handle.get(), index, text, *m_scratch));
}

void Statement::bindUtf8(int index, QByteArrayView text)
{
    // Never a null pointer: SQLite would bind NULL instead of an empty text.
    check(sqlite3_bind_text64(m_handle.get(), index, text.isEmpty() ? "" : text.data(),
                              sqlite3_uint64(text.size()), SQLITE_TRANSIENT, SQLITE_UTF8));
}

void Statement::bindBlob(int index, QByteArrayView data)
{
    check(sqlite3_bind_blob64(m_handle.get(), index, data.data(), sqlite3_uint64(data.size()),
                              SQLITE_TRANSIENT));
}

// Makes exactly one bind call per value, which keeps boundCount() in step with the number of
// values.
void Statement::bindValue(int index, const SqlValue& value)
{
    switch (value.kind()) {
    case SqlValue::Kind::Null:
        bindNull(index);
        return;
    case SqlValue::Kind::Integer:
        bindInteger(index, value.integer());
        return;
    case SqlValue::Kind::Real:
        bindReal(index, value.real());
        return;
    case SqlValue::Kind::Text:
        bindText(index, value.text());
        return;
    case SqlValue::Kind::Blob:
        bindBlob(index, value.blob());
        return;
    case SqlValue::Kind::Bool:
        bindInteger(index, value.boolean() ? 1 : 0);
        return;
    }
}

// `first` is the number of parameters to skip: with first 2 and three values, parameters 3, 4 and
// 5 are bound.
void Statement::bindAll(const SqlValue* values, qsizetype count, int first)
{
    for (qsizetype i = 0; i < count; ++i)
        bindValue(first + int(i) + 1, values[i]);
}
