#pragma once

#include <QCoroTask>

class ProviderContainer;
class QWidget;

// The main register's cloud connection: the cloud's address and its token, once approved by the
// settings permission. The token goes to the secure token store only; the form never shows a
// stored one, and an empty token field keeps it. Saving restarts the cloud services.
// Keys: "cloudDialog", "cloud-url", "cloud-token" (with their "-error" lines).
QCoro::Task<void> openCloudSettings(QWidget* context, ProviderContainer& container);
