// Tessarin's dialogs as the window manager shows their titles.
#include "../../platform/DialogKeys.h"
#include "ShellCommandIds.h"
#include "TessarinXFixture.h"
#include "UCLevelDlg.h"

#include <QCoreApplication>

namespace {

class TessarinDialogTitlesX : public kvtest::TessarinX {};

// Tessarin gives the cell threshold dialog no caption, so its title bar
// stays empty as in its template; it does not read "Tessarin", the name the
// window system would be given for a window without a title.
TEST_F(TessarinDialogTitlesX, TheCellThresholdDialogHasAnEmptyTitleBar)
{
    const QString testName = QCoreApplication::applicationName();
    QCoreApplication::setApplicationName(QStringLiteral("Tessarin"));
    Start();
    bool seen = false;
    QString title = QStringLiteral("(not read)");
    kvtest::Ui().QueueModal([&](QDialog& d) {
        seen = true;
        EXPECT_NE(dynamic_cast<CUCLevelDlg*>(&d), nullptr) << d.objectName().toStdString();
        EXPECT_TRUE(d.windowTitle().isEmpty());
        const ::testing::AssertionResult shown = dialogkeys::ShowFramed(d);
        EXPECT_TRUE(shown);
        if (shown)
            title = kvx::Current()->Title(d.winId());
        kvx::Current()->Screenshot("tessarin-cell-threshold-title");
        d.reject();
        return int(QDialog::Rejected);
    });
    Frame().ExecuteCommand(ID_UCELL_LEVEL);
    QCoreApplication::setApplicationName(testName);
    EXPECT_TRUE(seen);
    EXPECT_EQ(title.trimmed().toStdString(), "");
}

} // namespace
