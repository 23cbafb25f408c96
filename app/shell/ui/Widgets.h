#pragma once

#include "shell/ui/TextStyle.h"

#include <QHash>
#include <QLabel>
#include <QString>

#include <optional>

class QFrame;
class QLayout;
class QWidget;

// A 1-wide line in the theme's outline colour.
[[nodiscard]] QFrame* makeDivider(QWidget* parent, Qt::Orientation orientation = Qt::Horizontal);
// A label in a text style.
[[nodiscard]] QLabel* makeLabel(const QString& text, TextStyle style, QWidget* parent, int weight = -1);
// Colours the label's text with `muted` of AppColors (secondary texts).
void setMuted(QLabel* label);
void setTextColor(QWidget* widget, const QColor& color);
// Takes every item out of the layout, nested layouts included; their widgets are hidden and
// deleted once control returns to the event loop (one of them may be running the caller).
void clearLayout(QLayout* layout);

// A one-line label that cuts its text with an ellipsis when it is too narrow.
class ElidedLabel final : public QLabel
{
    Q_OBJECT

public:
    explicit ElidedLabel(const QString& text = {}, QWidget* parent = nullptr);

    void setFullText(const QString& text);
    [[nodiscard]] const QString& fullText() const { return m_fullText; }
    [[nodiscard]] QSize minimumSizeHint() const override;
    [[nodiscard]] QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void updateElision();
    // The whole text's width in the label's font, measured once per text and font: shaping a
    // text is the dearest step of laying out a page of rows, and a row's labels are laid out
    // several times on their way to the screen.
    [[nodiscard]] qreal fullWidth() const;

    QString m_fullText;
    mutable std::optional<qreal> m_fullWidth;
};

// A word-wrapped label that remembers its height for each width it was asked about, as long as
// its text and font stay: a page's layout asks again on every pass, and each answer lays out the
// whole text anew.
class WrappedLabel final : public QLabel
{
    Q_OBJECT

public:
    explicit WrappedLabel(const QString& text = {}, QWidget* parent = nullptr);

    [[nodiscard]] int heightForWidth(int width) const override;

protected:
    void changeEvent(QEvent* event) override;

private:
    mutable QString m_measuredText;
    mutable QHash<int, int> m_heights;
};
