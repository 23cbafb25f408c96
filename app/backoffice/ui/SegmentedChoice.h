#pragma once

#include <QList>
#include <QString>
#include <QWidget>

class QButtonGroup;

// A single-choice segmented selector: one segment is always selected, without check marks.
// Each segment's key is `keyPrefix` + its value key.
class SegmentedChoice final : public QWidget
{
    Q_OBJECT

public:
    struct Segment
    {
        QString label;
        QString key;
    };

    SegmentedChoice(const QList<Segment>& segments,
                    int selected,
                    const QString& keyPrefix,
                    QWidget* parent = nullptr);

    [[nodiscard]] int selected() const;
    void setSelected(int index);

signals:
    // The user chose another segment.
    void chosen(int index);

private:
    QButtonGroup* m_group;
};
