/*
 * Checks the text fields of the section, table and bulk-add forms and collects the refusals by
 * field, so that several can be shown at once. The number fields go through one parser, and the
 * upper limits are tested only on values it accepts. The last function goes the other way and
 * assigns an error that comes back from a write to a form field.
 */
#include "pos/FloorForms.h"

#include "core/errors/RefusalCode.h"
#include "pos/FloorRepository.h"
#include "pos/TicketErrors.h"
#include "pos/TicketLimits.h"
#include "pos/TicketRefusalCode.h"

#include <QTextBoundaryFinder>

namespace {

void checkName(const QString& name, QList<FloorFieldRefusal>& refusals)
{
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty())
        refusals.append({FloorField::name, ticketErrors::floorNameRequired()});
    else if (trimmed.size() > maxFloorNameLength)
        refusals.append({FloorField::name, ticketErrors::floorNameTooLong()});
}

void checkNumber(const QString& text, FloorField field, QList<FloorFieldRefusal>& refusals)
{
    if (!positiveWholeNumber(text))
        refusals.append({field, ticketErrors::floorNameRequired()});
}

} // namespace

// Blanks around the number are ignored; "", "0", "-3", "4.5" and a number too large for int all
// give none.
std::optional<int> positiveWholeNumber(const QString& text)
{
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    if (!ok || value < 1)
        return std::nullopt;
    return value;
}

QList<FloorFieldRefusal> SectionFormValues::check() const
{
    QList<FloorFieldRefusal> refusals;
    checkName(name, refusals);
    return refusals;
}

QList<FloorFieldRefusal> TableFormValues::check() const
{
    QList<FloorFieldRefusal> refusals;
    checkName(name, refusals);
    checkNumber(seats, FloorField::seats, refusals);
    // Skipped when the text is no valid number, so the seats field gets one refusal at most.
    if (const std::optional<int> n = positiveWholeNumber(seats); n && *n > maxTableSeats)
        refusals.append({FloorField::seats, ticketErrors::invalidSeats()});
    return refusals;
}

// Gives 0 for invalid text, so call it after check() has passed.
int TableFormValues::seatCount() const { return positiveWholeNumber(seats).value_or(0); }

BulkTablesValues BulkTablesValues::startingFor(const QString& sectionName, int tablesInSection)
{
    BulkTablesValues values;
    // Cuts at a grapheme boundary, not after one QChar, so a letter with a combining mark or a
    // surrogate pair stays whole. An empty name leaves the prefix empty.
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, sectionName.trimmed());
    const qsizetype end = graphemes.toNextBoundary();
    const QString first = end > 0 ? sectionName.trimmed().left(end) : QString();
    values.prefix = first.isEmpty() ? QString() : first.toUpper() + QLatin1Char('-');
    values.start = QString::number(tablesInSection + 1);
    return values;
}

QList<FloorFieldRefusal> BulkTablesValues::check() const
{
    QList<FloorFieldRefusal> refusals;
    checkNumber(start, FloorField::start, refusals);
    checkNumber(count, FloorField::count, refusals);
    checkNumber(seats, FloorField::seats, refusals);
    if (const std::optional<int> n = positiveWholeNumber(count); n && *n > FloorRepository::maxBulkTables)
        refusals.append({FloorField::count, ticketErrors::bulkCountTooHigh()});
    if (const std::optional<int> n = positiveWholeNumber(seats); n && *n > maxTableSeats)
        refusals.append({FloorField::seats, ticketErrors::invalidSeats()});
    // The longest name the add would make must fit.
    const std::optional<int> from = positiveWholeNumber(start);
    const std::optional<int> tables = positiveWholeNumber(count);
    // Written as a subtraction because the sum of two large ints could overflow. The last number
    // has the most digits, so its name stands for all: "B-" from 9 with 4 tables is tested as
    // "B-12".
    if (from && tables && *from <= 1'000'000 - *tables) {
        const QString last = prefix + QStringLiteral("%1").arg(*from + *tables - 1, 2, 10, QLatin1Char('0'));
        if (last.trimmed().size() > maxFloorNameLength)
            refusals.append({FloorField::prefix, ticketErrors::floorNameTooLong()});
    } else if (from && tables) {
        // Past the million the name isn't built at all, and the refusal goes to the start number.
        refusals.append({FloorField::start, ticketErrors::floorNameTooLong()});
    }
    return refusals;
}

std::optional<FloorField> floorFieldOf(const UserError& error, bool bulk)
{
    // The bulk form has no name field; the prefix is the part of the name the user types.
    const FloorField tableName = bulk ? FloorField::prefix : FloorField::name;
    return fieldOfRefusal<TicketRefusalCode, FloorField>(
        error, {{TicketRefusalCode::duplicateTableName, tableName},
                {TicketRefusalCode::floorNameTooLong, tableName},
                {TicketRefusalCode::floorNameRequired, FloorField::name},
                {TicketRefusalCode::duplicateSectionName, FloorField::name},
                {TicketRefusalCode::invalidSeats, FloorField::seats},
                {TicketRefusalCode::bulkCountTooHigh, FloorField::count}});
}
