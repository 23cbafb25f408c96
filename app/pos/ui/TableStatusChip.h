#pragma once

#include "core/enums/TableStatus.h"

#include <QWidget>

// A legend chip for one table status with a count beside it, in the status's colours.
class TableStatusChip final : public QWidget
{
    Q_OBJECT

public:
    TableStatusChip(TableStatus status, int count, QWidget* parent = nullptr);

    // "Available" / "Boş", "Occupied" / "Dolu", "Bill Requested" / "Hesap İstendi",
    // "Reserved" / "Rezerve".
    [[nodiscard]] static QString label(TableStatus status, bool turkish);
    [[nodiscard]] QString text() const;
    [[nodiscard]] QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    TableStatus m_status;
    int m_count;
};
