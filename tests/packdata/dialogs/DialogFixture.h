#pragma once
// What the graph dialog tests share: a colour chooser that answers from a
// script, window grabs kept for a person to look at, and pressing a
// dialog's OK the way a user does.
#include "MyFontColor.h"
#include "TestSupport.h"
#include "UiServices.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QWidget>

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <optional>

namespace dialogtest {

// Answers each colour request with the next scripted colour (none: cancelled).
class ScriptedColors : public FontColorDialogs
{
public:
    ScriptedColors() : m_previous(SetFontColorDialogService(this)) {}
    ~ScriptedColors() override { SetFontColorDialogService(m_previous); }
    bool ChooseColor(QWidget*, COLORREF& color) override
    {
        asked.push_back(color);
        if (answers.empty())
            return false;
        const std::optional<COLORREF> answer = answers.front();
        answers.pop_front();
        if (!answer)
            return false;
        color = *answer;
        return true;
    }
    std::deque<std::optional<COLORREF>> answers;
    std::vector<COLORREF> asked;

private:
    FontColorDialogs* m_previous;
};

// Shows the widget offscreen and keeps its picture under the build folder.
inline void SaveGrab(QWidget& widget, const QString& name, const QString& prefix = QStringLiteral("dialog-"))
{
    widget.show();
    QApplication::processEvents();
    const QString path = kvtest::ArtifactPath(prefix + name + ".png");
    ASSERT_TRUE(widget.grab().save(path)) << path.toStdString();
    std::printf("window picture: %s\n", qPrintable(path));
    widget.hide();
}

// Queues a script for the next dialog, which must be of type D; the script
// works the controls and answers whether the dialog ended with OK (false:
// the dialog is cancelled).
template <class D>
void Script(std::function<bool(D&)> work)
{
    kvtest::Ui().QueueModal([work](QDialog& dialog) {
        auto* typed = dynamic_cast<D*>(&dialog);
        EXPECT_NE(typed, nullptr) << "another dialog came: " << dialog.objectName().toStdString();
        if (!typed)
            return int(QDialog::Rejected);
        if (!work(*typed)) {
            dialog.reject();
            return int(QDialog::Rejected);
        }
        return int(dialog.result());
    });
}

// Clicks the dialog's OK button; true when the dialog accepted.
inline bool PressOk(QDialog& dialog)
{
    auto* box = dialog.findChild<QDialogButtonBox*>();
    EXPECT_NE(box, nullptr);
    if (!box)
        return false;
    dialog.setResult(0);
    box->button(QDialogButtonBox::Ok)->click();
    return dialog.result() == QDialog::Accepted;
}

} // namespace dialogtest
