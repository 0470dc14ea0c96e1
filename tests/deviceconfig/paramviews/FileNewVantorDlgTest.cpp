// "New vantor Parameter Document": the models by picture, OK only once one
// is chosen, a double click chooses and ends.
#include "ParamViewFixture.h"

#include "ControllerModels.h"
#include "FileNewVantorDlg.h"

#include <QListWidget>
#include <QPushButton>

namespace {

QPoint CentreOf(QListWidget* list, int row)
{
    return list->visualItemRect(list->item(row)).center();
}

} // namespace

TEST(FileNewVantorDlg, OkWaitsForAModelAndADoubleClickEndsTheDialog)
{
    CFileNewVantorDlg dialog;
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    QListWidget* list = dialog.GetList();
    const auto& models = kv::resources::ControllerModels();
    ASSERT_EQ(list->count(), static_cast<int>(models.size()));
    for (int i = 0; i < list->count(); ++i) {
        EXPECT_EQ(list->item(i)->text().toStdString(), models[static_cast<std::size_t>(i)].designation);
        EXPECT_FALSE(list->item(i)->icon().isNull());
    }
    EXPECT_EQ(list->viewMode(), QListView::IconMode);
    EXPECT_FALSE(dialog.GetOkButton()->isEnabled());
    EXPECT_TRUE(dialog.GetSelection().empty());
    kvtest::ParamViewTest::Snapshot(&dialog, "new-document-dialog");

    list->scrollToItem(list->item(10));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, CentreOf(list, 10));
    EXPECT_TRUE(dialog.GetOkButton()->isEnabled());
    EXPECT_EQ(dialog.GetSelection(), models[10].designation);
    // A click on empty space deselects but keeps the designation.
    list->clearSelection();
    EXPECT_TRUE(dialog.GetOkButton()->isEnabled());
    EXPECT_EQ(dialog.GetSelection(), models[10].designation);

    list->scrollToItem(list->item(2));
    // The first click of the pair, then the second as a double click.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, CentreOf(list, 2));
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, CentreOf(list, 2));
    ASSERT_TRUE(kv::ProcessMessagesUntil([&] { return dialog.result() == QDialog::Accepted; }, 2000));
    EXPECT_EQ(dialog.GetSelection(), models[2].designation);
}
