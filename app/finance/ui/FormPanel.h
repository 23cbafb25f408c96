#pragma once

// Small pieces the finance forms share.
#include <QString>

class QLabel;
class QWidget;

// Closes the side panel that holds `widget` without a result (after a delete).
void closePanelOf(QWidget* widget);
// The form's error line in the theme's error colour, hidden while empty.
[[nodiscard]] QLabel* makeFormError(const QString& key, QWidget* parent);
void showFormError(QLabel* error, const QString& text);
