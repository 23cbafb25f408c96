#pragma once

#include <QIcon>
#include <QString>

class QPushButton;
class QWidget;

// A push button of a page or panel: its text, its key as object name, its look (the `variant` the
// style sheet knows: "filled", "outlined", "text", "danger", "dangerText"), the pointing hand, and
// an icon before the text when one is given.
[[nodiscard]] QPushButton* makeActionButton(const QString& text,
                                            const QString& key,
                                            const QString& variant,
                                            QWidget* parent,
                                            const QIcon& icon = {});
