#pragma once

#include "channels/Integrations.h"

#include <QColor>
#include <QFrame>

class AppLocalizations;

// The status text and colour of a platform's connection.
[[nodiscard]] QString integrationStatusText(IntegrationStatus status, const AppLocalizations& l10n);
[[nodiscard]] QColor integrationStatusColor(IntegrationStatus status, const QWidget* context);

// One platform's row (key "integration-" + code): its badge, name, the last error or the status,
// the status chip and a chevron. A click asks for its editor.
class IntegrationCard final : public QFrame
{
    Q_OBJECT

public:
    IntegrationCard(const IntegrationPlatform& platform, QWidget* parent);

signals:
    void clicked();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
};
