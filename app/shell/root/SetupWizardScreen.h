#pragma once

#include <QWidget>

class ProviderContainer;
class QVBoxLayout;
class SetupWizard;

// The first-run wizard on "/setup": language, the device's role, then the starting data of a main
// register or the pairing form of any other device, in one centred card.
// Keys: "setup-steps", "setup-body", "setup-language-<code>", "setup-role-<code>",
// "setup-demo-yes", "setup-demo-no", "setup-back", "setup-next".
class SetupWizardScreen final : public QWidget
{
    Q_OBJECT

public:
    SetupWizardScreen(ProviderContainer& container, QWidget* parent = nullptr);
    ~SetupWizardScreen() override;

    [[nodiscard]] SetupWizard& wizard() const { return *m_wizard; }

private:
    void showStep();
    QWidget* stepBody(QWidget* parent);
    void advance();

    ProviderContainer& m_container;
    SetupWizard* m_wizard;
    QWidget* m_card;
    QVBoxLayout* m_cardLayout;
    // What the body shows, so that a change elsewhere (the finishing flag) keeps the pairing
    // form and what was typed into it.
    int m_shownStep = -1;
    bool m_shownConnecting = false;
};
