#include "shell/ui/SettingsListRow.h"

#include "shell/ui/ConfirmDelete.h"
#include "support/AwaitTask.h"
#include "support/UiTestWindow.h"

#include <QSignalSpy>
#include <QVBoxLayout>

namespace {

class SettingsListRowTest : public ::testing::Test
{
protected:
    SettingsListRow* addRow(const QString& title, const QString& subtitle)
    {
        m_removed = 0;
        auto* remove = new DeleteButton(
            title,
            [this]() -> QCoro::Task<void> {
                ++m_removed;
                co_return;
            },
            &m_window);
        auto* row = new SettingsListRow(QStringLiteral("row"), nullptr, title, subtitle,
                                        QList<QWidget*>{remove}, &m_window);
        m_layout->addWidget(row);
        row->show();
        UiTestWindow::settle();
        return row;
    }

    UiTestWindow m_window{AppLanguage::en, false, QSize(600, 400)};
    QVBoxLayout* m_layout = new QVBoxLayout(&m_window);
    int m_removed = 0;
};

} // namespace

// The painted parts take the place the child views had: a long title is cut to what is left
// beside the price, the badge and the delete button, shows whole in the tooltip, and is whole
// again once the row is wide enough; the texts reach assistive technology.
TEST_F(SettingsListRowTest, ALongTitleIsCutBesideTheTrailingPartsAndShownWholeOnceItFits)
{
    const QString longTitle = QStringLiteral("Izgara Köfte ve Közlenmiş Sebzeler ").repeated(4).trimmed();
    SettingsListRow* row = addRow(longTitle, QStringLiteral("Ana Yemekler"));
    row->setTile(QPixmap(), QColor(0x19, 0x7F, 0xE6));
    row->setTrailingText(QStringLiteral("₺250.00"));
    row->setActiveBadge(false);
    UiTestWindow::settle();

    EXPECT_EQ(row->badgeText(), QStringLiteral("Inactive"));
    EXPECT_EQ(row->toolTip(), longTitle);
    EXPECT_EQ(row->accessibleName(), longTitle);
    EXPECT_EQ(row->accessibleDescription(), QStringLiteral("Ana Yemekler, ₺250.00, Inactive"));
    // The delete button keeps its place at the end, inside the row.
    auto* remove = row->findChild<DeleteButton*>(QStringLiteral("deleteButton"));
    EXPECT_TRUE(remove->isVisible());
    EXPECT_LE(remove->geometry().right(), row->width() - 1);
    EXPECT_GT(remove->geometry().left(), row->width() / 2);

    m_window.resize(4000, 400);
    UiTestWindow::settle();
    EXPECT_TRUE(row->toolTip().isEmpty());

    row->setActiveBadge(std::nullopt);
    row->setTrailingText(QString());
    EXPECT_TRUE(row->badgeText().isEmpty());
    EXPECT_EQ(row->accessibleDescription(), QStringLiteral("Ana Yemekler"));
}

// A press on the row opens its item; a press on its delete button only asks to delete, and the
// item goes only after "Delete". The keyboard reaches the row and opens it with the space bar.
TEST_F(SettingsListRowTest, TheRowOpensItsItemAndItsDeleteButtonOnlyDeletes)
{
    SettingsListRow* row = addRow(QStringLiteral("Ayran"), QStringLiteral("İçecekler"));
    QSignalSpy opened(row, &SettingsListRow::clicked);

    QTest::mouseClick(row, Qt::LeftButton, {}, QPoint(60, row->height() / 2));
    EXPECT_EQ(opened.count(), 1);

    clickKey(&m_window, QStringLiteral("deleteButton"));
    clickKey(&m_window, QStringLiteral("confirmDeleteConfirm"));
    EXPECT_TRUE(waitUntil([&] { return m_removed == 1; }));
    EXPECT_EQ(opened.count(), 1);

    row->setFocus(Qt::TabFocusReason);
    QTest::keyClick(row, Qt::Key_Space);
    EXPECT_EQ(opened.count(), 2);
}
