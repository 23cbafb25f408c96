#pragma once

// The Layout view of the receipt designer: four add buttons, a hint, and one row per element of
// the template in print order. A row is moved by dragging its handle; text, image and spacing
// rows open their editor when tapped, section rows switch to the options, separator rows do
// nothing; every element but a section has a delete button. The list never changes its input:
// each action hands a new list to `changed`.
// Keys: add buttons "design-add-text", "design-add-image", "design-add-separator",
// "design-add-feed"; the list "design-layout"; rows "design-block-<index>-<type>", delete buttons
// "design-block-remove-<index>", handles "design-block-handle-<index>".
#include "printing/TemplateBlock.h"

#include <QList>
#include <QPointer>
#include <QWidget>

#include <functional>

class QVBoxLayout;

class TemplateBlockList final : public QWidget
{
    Q_OBJECT

public:
    struct Actions
    {
        std::function<void(QList<TemplateBlock>)> changed;
        std::function<void()> sectionTapped;
        std::function<void(int index)> editTapped;
        std::function<void()> addText;
        std::function<void()> addImage;
    };

    TemplateBlockList(QList<TemplateBlock> blocks, Actions actions, QWidget* parent = nullptr);

    [[nodiscard]] const QList<TemplateBlock>& blocks() const { return m_blocks; }
    // The row a point of the list (in its coordinates) falls before: 0 above the first row, the
    // rows' count below the last.
    [[nodiscard]] int dropIndexAt(int y) const;

    // Drag steps, from the handles: the row at `from` is lifted; `moved` follows the pointer;
    // `dropped` reorders.
    void beginDrag(int from);
    void dropAt(int globalY);
    void cancelDrag();

private:
    QWidget* buildRow(int index, const TemplateBlock& block);

    QList<TemplateBlock> m_blocks;
    Actions m_actions;
    QWidget* m_rowsBox;
    QVBoxLayout* m_rows;
    QList<QWidget*> m_rowWidgets;
    int m_dragFrom = -1;
};

// The row's texts: "Header" / "Üst bilgi" and so on for a section, in the screen's language.
[[nodiscard]] QString receiptSectionLabel(ReceiptSection section, bool turkish);
