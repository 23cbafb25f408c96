#pragma once

#include "data/tables/CategoriesTable.h"
#include "data/tables/PrintRoutesTable.h"
#include "data/tables/PrintersTable.h"
#include "printing/PrintRouteSettings.h"
#include "printing/RouteEditorState.h"
#include "printing/ui/PrintingScreenServices.h"
#include "shell/ui/EditorForm.h"

#include <QCoroTask>
#include <QList>
#include <QSet>

#include <optional>

class FormTextField;
class QVBoxLayout;

// The print route editor's form: name, printers in the order chosen, the events to print, the
// copies and the categories, bound to the editor's state; printers and categories follow their
// tables. Keys: "route-name", "route-printer-<name>", "route-event-<code>", "route-copies",
// "route-cat-<name>".
class RouteForm final : public EditorForm
{
    Q_OBJECT

public:
    RouteForm(RouteEditorState& state, PrintingScreenServices services, QWidget* parent = nullptr);

protected:
    bool showChecks() override;

private:
    void showChoices();

    RouteEditorState& m_state;
    FormTextField* m_name;
    QVBoxLayout* m_choices;
    QList<Printer> m_printers;
    QList<MenuCategory> m_categories;
};

// Opens the route editor over `context`; completes when the panel has closed: true when it saved.
QCoro::Task<bool> editRoute(QWidget* context,
                            PrintingScreenServices services,
                            std::optional<PrintRoute> route,
                            PrintRouteSettings settings,
                            QSet<QString> categoryIds);
