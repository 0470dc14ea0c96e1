#include "TestSupport.h"
#include "UiServices.h"
#include <gtest/gtest.h>

namespace {

using Kind = kv::RecordingUiServices::Kind;

TEST(UiServices, TestMainInstalledTheRecorder)
{
    EXPECT_EQ(&kv::Ui(), static_cast<kv::UiServices*>(&kvtest::Ui()));
}

TEST(UiServices, UnscriptedQuestionsGetTheCautiousAnswer)
{
    kv::ScopedRecordingUi ui;
    struct Case {
        UINT type;
        int answer;
    } cases[] = {{MB_OK, IDOK},           {MB_OKCANCEL, IDCANCEL},      {MB_YESNO | MB_ICONQUESTION, IDNO},
                 {MB_YESNOCANCEL, IDCANCEL}, {MB_RETRYCANCEL, IDCANCEL}, {MB_ABORTRETRYIGNORE, IDABORT}};
    for (const Case& c : cases)
        EXPECT_EQ(kv::Ui().MessageBox("q", "cap", c.type), c.answer) << c.type;
    kv::FilePromptRequest req;
    EXPECT_FALSE(kv::Ui().PromptFile(req));
}

TEST(UiServices, ScriptedAnswersAndRecordedRequests)
{
    kv::ScopedRecordingUi ui;
    ui->QueueAnswer(IDYES);
    ui->QueueFile(std::string("/tmp/x.ak1"), 1);
    ui->QueueFile(std::nullopt);

    EXPECT_EQ(AfxMessageBox("Save?", MB_YESNOCANCEL), IDYES);
    EXPECT_EQ(AfxMessageBox("Again?", MB_YESNOCANCEL), IDCANCEL) << "script used up";
    MessageBeep(MB_ICONASTERISK);

    kv::FilePromptRequest req;
    req.open = false;
    req.title = "Save As";
    req.fileName = "Pack1 1.ak1";
    req.flags = OFN_HIDEREADONLY;
    EXPECT_TRUE(kv::Ui().PromptFile(req));
    EXPECT_EQ(req.fileName, "/tmp/x.ak1");
    EXPECT_EQ(req.filterIndex, 1);
    EXPECT_FALSE(kv::Ui().PromptFile(req));
    EXPECT_TRUE(kv::Ui().OpenUrl("http://127.0.0.1/"));

    auto events = ui->Events();
    ASSERT_EQ(events.size(), 6u);
    EXPECT_EQ(events[0].kind, Kind::MessageBox);
    EXPECT_EQ(events[0].caption, "Corvane");
    EXPECT_EQ(events[2].kind, Kind::Beep);
    EXPECT_EQ(events[2].type, MB_ICONASTERISK);
    EXPECT_EQ(events[3].text, "Pack1 1.ak1") << "the proposed name is recorded";
    EXPECT_EQ(events[3].prompt.title, "Save As");
    EXPECT_EQ(events[5].text, "http://127.0.0.1/");
    EXPECT_EQ(ui->CountOf(Kind::FilePrompt), 2);
}

TEST(UiServices, ScopedRecorderRestoresThePrevious)
{
    kv::UiServices* before = &kv::Ui();
    {
        kv::ScopedRecordingUi ui;
        EXPECT_NE(&kv::Ui(), before);
    }
    EXPECT_EQ(&kv::Ui(), before);
}

} // namespace
