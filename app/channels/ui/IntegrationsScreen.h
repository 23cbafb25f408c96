#pragma once

#include "channels/ui/IntegrationEditor.h"

#include <QWidget>

class DataPanel;
class ProviderContainer;

struct IntegrationsServices
{
    IntegrationsCloud cloud;

    static IntegrationsServices from(ProviderContainer& container);
};

// "/settings/integrations": the delivery platforms the cloud offers, each with its connection's
// state, opened into its editor; "Refresh" ("integrations-refresh") asks the cloud again. Without
// cloud settings the list is empty and says why; a failed fetch shows its reason in the panel.
class IntegrationsScreen final : public QWidget
{
    Q_OBJECT

public:
    IntegrationsScreen(IntegrationsServices services, QWidget* parent = nullptr);

    void refresh();

private:
    QCoro::Task<void> load();
    QCoro::Task<void> edit(IntegrationPlatform platform);
    void showPlatforms(const QList<IntegrationPlatform>& platforms, bool cloudMissing);

    IntegrationsServices m_services;
    DataPanel* m_panel;
    int m_generation = 0;
};
