#pragma once

// The sections-and-tables settings ("/settings/tables"): the branch's guest-count switch, the
// sections as chips with their table counts, and the tables of the shown section; each opens its
// editor. The lists are live, so edits from another device appear while the page is open.
#include "data/tables/DiningTablesTable.h"
#include "data/tables/SectionsTable.h"
#include "pos/ui/FloorSettingsServices.h"

#include <QCoroTask>
#include <QWidget>

#include <memory>
#include <optional>

class ApprovalService;
class FloorRepository;
class QLineEdit;
class QPushButton;
class QVBoxLayout;
class SettingsStore;
class ToggleSwitch;

class SectionsTablesScreen final : public QWidget
{
    Q_OBJECT

public:
    SectionsTablesScreen(FloorSettingsServices services, QWidget* parent = nullptr);
    ~SectionsTablesScreen() override;

    // The section whose tables are listed: the selected one, else the first; none without any.
    [[nodiscard]] std::optional<Section> shownSection() const;
    [[nodiscard]] QSize minimumSizeHint() const override { return {}; }

signals:
    void rebuilt();
    // A guarded switch change has finished (approved or not).
    void actionFinished();

private:
    void rebuild();
    [[nodiscard]] QList<DiningTable> tablesOf(const QString& sectionId) const;
    QCoro::Task<void> toggleAskGuests(bool on);
    QCoro::Task<void> newSection();
    QCoro::Task<void> editShownSection();

    std::shared_ptr<FloorRepository> m_floor;
    ApprovalService& m_approvals;
    SettingsStore& m_settings;

    QList<Section> m_sections;
    QList<DiningTable> m_tables;
    std::optional<QString> m_selected;
    QString m_search;
    bool m_askGuests = false;

    ToggleSwitch* m_askSwitch = nullptr;
    QPushButton* m_reorder = nullptr;
    QPushButton* m_bulk = nullptr;
    QPushButton* m_newTable = nullptr;
    QWidget* m_body = nullptr;
    QVBoxLayout* m_bodyLayout = nullptr;
};
