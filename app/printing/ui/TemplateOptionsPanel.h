#pragma once

// The Options view of the receipt designer: every switch, size and line field of the template of
// one document kind, in the groups Header, Info lines, Items, Totals (bills and receipts only) and
// Footer and layout. Each change hands the whole changed template on at once; the two line fields
// hand on their text. Fields a kind does not show keep their values.
// Keys: switches and sizes "design-<id>" (business-name, business-size, address, tax-no,
// title-size, ticket-no, date, waiter, customer, item-size, item-bold, modifiers, notes, taxes,
// total-size, payments), the line fields "design-header-lines" and "design-footer-lines", the
// choices "design-separator" and "design-feed".
#include "printing/ReceiptTemplateSettings.h"

#include <QString>
#include <QWidget>

#include <functional>

class TemplateOptionsPanel final : public QWidget
{
    Q_OBJECT

public:
    struct Actions
    {
        std::function<void(ReceiptTemplateSettings)> settingsChanged;
        std::function<void(QString)> headerEdited;
        std::function<void(QString)> footerEdited;
    };

    TemplateOptionsPanel(const QString& kind,
                         ReceiptTemplateSettings settings,
                         const QString& headerText,
                         const QString& footerText,
                         Actions actions,
                         QWidget* parent = nullptr);

private:
    void addSwitch(const QString& id, const QString& label, bool ReceiptTemplateSettings::*field);
    void addSize(const QString& id, const QString& label, ReceiptTextSize ReceiptTemplateSettings::*field);
    void addGroup(const QString& title, bool divided);
    void change(const std::function<void(ReceiptTemplateSettings&)>& edit);

    ReceiptTemplateSettings m_settings;
    Actions m_actions;
    QWidget* m_businessSize = nullptr;
};
