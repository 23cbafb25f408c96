#pragma once

#include "shell/ui/ActiveBadge.h"

#include <QAbstractButton>
#include <QColor>
#include <QFont>
#include <QList>
#include <QPixmap>
#include <QStaticText>
#include <QString>

#include <optional>

// A row of a back-office list: a leading view, the title over a muted subtitle (each cut with an
// ellipsis when too long), and trailing views (a text such as a price, the active badge, a delete
// button). Tapping the row anywhere but on a trailing button opens its item.
//
// A list page shows tens of rows at once, so the row draws what it can itself: its texts, a
// coloured icon tile, the trailing text and the badge are painted, with their layouts kept and
// elided once per width, and only views that take input (a delete button) or draw themselves (an
// avatar) are child widgets, placed by the row without a layout of their own. The row's height
// is fixed by its fonts.
// Keys: the row's own. Its accessible name is the title, its description the other texts.
class SettingsListRow final : public QAbstractButton
{
    Q_OBJECT

public:
    SettingsListRow(const QString& key,
                    QWidget* leading,
                    const QString& title,
                    const QString& subtitle,
                    const QList<QWidget*>& trailing,
                    QWidget* parent = nullptr);

    [[nodiscard]] QString title() const { return m_title.full; }
    [[nodiscard]] QString subtitle() const { return m_subtitle.full; }
    void setTitle(const QString& title);
    void setSubtitle(const QString& subtitle);

    // A 40 px rounded tile at the start, filled with `colour` at 15 % and holding `icon` (already
    // tinted), in place of a leading view.
    void setTile(const QPixmap& icon, const QColor& colour);
    [[nodiscard]] std::optional<QColor> tileColour() const { return m_tileColour; }
    // A text before the badge in the title's size, bold (a price); empty shows none.
    void setTrailingText(const QString& text);
    [[nodiscard]] QString trailingText() const { return m_trailing.full; }
    // The active badge before the trailing views; none shows no badge.
    void setActiveBadge(std::optional<bool> active);
    // "Active" / "Inactive" in the row's language, or empty without a badge.
    [[nodiscard]] QString badgeText() const { return m_badge ? m_badge->text : QString(); }

    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    // One painted text: the whole text, laid out once in its font (which gives its width and is
    // what is drawn while it fits), and the text shown (elided to the last width it was given).
    struct Text
    {
        QString full;
        mutable QStaticText whole;
        mutable bool measured = false;
        QStaticText shown;
        int shownWidth = -1;
    };

    void setText(Text& text, const QString& value);
    [[nodiscard]] static qreal fullWidth(const Text& text, const QFont& font);
    // Places the child views and the painted parts for the current size, and elides the texts
    // to what is left for them.
    void arrange();
    void elide(Text& text, const QFont& font, int width);
    void describe();
    [[nodiscard]] int leadingWidth() const;
    [[nodiscard]] int trailingWidth() const;

    QFont m_titleFont;
    QFont m_subtitleFont;
    QFont m_trailingFont;
    QFont m_badgeFont;
    Text m_title;
    Text m_subtitle;
    Text m_trailing;
    std::optional<ActiveBadgeLook> m_badge;
    QSize m_badgeSize;
    QPixmap m_tileIcon;
    std::optional<QColor> m_tileColour;
    QWidget* m_leading = nullptr;
    QList<QWidget*> m_trailingViews;
    // Where the painted parts go, set by arrange().
    QRect m_textsRect;
    QRect m_trailingRect;
    QRect m_badgeRect;
    bool m_keyboardFocus = false;
};
