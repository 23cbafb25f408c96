#pragma once

// The editors of the sections-and-tables settings: a section, a table, tables in bulk and the
// order of the sections, each a side panel that checks its fields before writing and shows a
// refusal of the floor (a name already used, a table with an open ticket) at its field.
#include "data/tables/DiningTablesTable.h"
#include "data/tables/SectionsTable.h"

#include <QCoroTask>
#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <optional>

class FloorRepository;

// The id of the saved section; none when nothing was saved (or the section was deleted).
// Keys: "section-name", "section-delete".
QCoro::Task<std::optional<QString>> editSection(QWidget* page,
                                                FloorRepository& floor,
                                                std::optional<Section> section,
                                                int sectionCount);
// Keys: "table-name", "table-seats", "table-delete".
QCoro::Task<bool> editTable(QWidget* page,
                            FloorRepository& floor,
                            QString sectionId,
                            std::optional<DiningTable> table);
// Keys: "bulk-prefix", "bulk-start", "bulk-count", "bulk-seats".
QCoro::Task<bool> addTablesInBulk(QWidget* page,
                                  FloorRepository& floor,
                                  Section section,
                                  int tablesInSection);
// Keys: "sections-reorder-list", rows "section-order-" + id, "section-up-" + id, "section-down-" + id.
QCoro::Task<bool> reorderSections(QWidget* page, FloorRepository& floor, QList<Section> sections);
