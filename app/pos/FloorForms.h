#pragma once

// What the sections-and-tables editors check before they write, field by field, and where a
// refusal of the floor repository belongs. Numbers are typed as text: each must be a whole number
// above 0 ("This field is required" otherwise, as an empty field).
#include "core/errors/Result.h"

#include <QList>
#include <QString>

#include <optional>

enum class FloorField
{
    name,
    seats,
    prefix,
    start,
    count
};

struct FloorFieldRefusal
{
    FloorField field;
    UserError error;
};

struct SectionFormValues
{
    QString name;

    [[nodiscard]] QList<FloorFieldRefusal> check() const;
};

struct TableFormValues
{
    QString name;
    QString seats = QStringLiteral("4");

    [[nodiscard]] QList<FloorFieldRefusal> check() const;
    [[nodiscard]] int seatCount() const;
};

struct BulkTablesValues
{
    QString prefix;
    QString start;
    QString count = QStringLiteral("4");
    QString seats = QStringLiteral("4");

    // The first character of the section's name in upper case, then "-" ("bahçe" → "B-").
    [[nodiscard]] static BulkTablesValues startingFor(const QString& sectionName, int tablesInSection);
    [[nodiscard]] QList<FloorFieldRefusal> check() const;
};

// A whole number above 0, none otherwise.
[[nodiscard]] std::optional<int> positiveWholeNumber(const QString& text);

// The field a refusal of the repository belongs to; none for the form's message line. A taken
// name in a bulk add belongs to the prefix.
[[nodiscard]] std::optional<FloorField> floorFieldOf(const UserError& error, bool bulk = false);
