// The frame's part of the online-data files: the replay with its gate,
// titles and refusals, the recording with its titles and failures, the
// question asked when the window closes while a device is in use, and a
// device line too long to take.
#include "CommandFrameFixture.h"
#include "EngineParameterImage.h"
#include "FrameFixture.h"
#include "FirmwareDialogOwner.h"
#include "FirmwareUpdateDlg.h"
#include "LadFileReadWnd.h"
#include "OutputEdit.h"
#include "OutputList.h"
#include "CommandStrings.h"
#include "OutputWnd.h"
#include "SerFifo.h"
#include "ShellCommandIds.h"
#include "SimCharger.h"
#include "SimDevice.h"
#include "Strings.h"
#include "SystemMemory.h"
#include "VantorBinData.h"
#include "VantorTransfer.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QShortcut>
#include <QTimer>
#include <QRegularExpression>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <optional>
#include <string>
#include <thread>

namespace {

using kvtest::CommandFrameTest;
using kvtest::Kind;
using kvtest::Ui;

// A short charge of output 1: dran, header, samples, voll.
QByteArray ChargeLines(int samples)
{
    std::string s = kvsim::StatusLine(1, "dran") + kvsim::HeaderLine(1, "12.12.26", "18:30:00", "replayed");
    for (const kvsim::ChargerSample& sample : kvsim::ChargeRun(1, samples, 7))
        s += kvsim::DataLine(sample);
    s += kvsim::StatusLine(1, "voll");
    return QByteArray::fromStdString(s);
}

int Beeps(UINT type)
{
    int n = 0;
    for (const auto& e : Ui().EventsOf(Kind::Beep))
        n += e.type == type ? 1 : 0;
    return n;
}

TEST_F(CommandFrameTest, ReplayWaitsForAConfirmedKindAndEndsWithTheTitleBack)
{
    CMainFrame& f = MakeFrame();
    const std::string lad = Write("charge.lad", ChargeLines(30));
    Ui().QueueFile(lad);
    // Ctrl+L, the key the command's menu text names.
    QShortcut* key = nullptr;
    for (QShortcut* s : f.GetWidget()->findChildren<QShortcut*>())
        if (s->key() == QKeySequence(Qt::CTRL | Qt::Key_L))
            key = s;
    ASSERT_NE(key, nullptr);
    emit key->activated();
    kv::ProcessMessages(0);
    ASSERT_TRUE(f.GetLadSession().IsReplaying());
    EXPECT_EQ(ReplayFilePath, lad);
    EXPECT_EQ(f.GetWindowText(), "Read:charge.lad - Corvane");
    ASSERT_NE(f.GetReplayWindow(), nullptr);
    EXPECT_TRUE(f.GetReplayWindow()->isVisible());
    EXPECT_EQ(f.GetOutputPane()->ActiveTab(), int(COutputWnd::DatafileTab));
    // The replay command is off while the replay runs.
    CCmdUI ui(ID_READ_ONLINE_DATA);
    f.UpdateCommandUI(ui);
    EXPECT_FALSE(ui.m_enabled);

    // All kinds are selected until the user confirms one: nothing flows.
    kv::ProcessMessages(300);
    EXPECT_EQ(OpenPacks(), 0);
    EXPECT_EQ(f.GetLadSession().GetPlayback()->GetPosition(), 0u);

    ConfirmDevice(0);
    ASSERT_TRUE(kv::ProcessMessagesUntil([&] { return !f.GetLadSession().IsReplaying(); }, 10000));
    EXPECT_EQ(f.GetWindowText(), "Corvane");
    EXPECT_TRUE(ReplayFilePath.empty());
    EXPECT_EQ(f.GetReplayWindow(), nullptr);
    EXPECT_GE(Beeps(MB_ICONASTERISK), 1);
    ASSERT_EQ(OpenPacks(), 1);
    auto* doc = dynamic_cast<CTessarinDoc*>(app->m_pDocManager->GetAllDocuments().front());
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(doc->GetRecordCount(), 30);
    EXPECT_FALSE(doc->IsLive());
    EXPECT_EQ(doc->GetSourceName(), lad);
    EXPECT_EQ(PackDocSlotTable[0], nullptr) << "voll ends the pack";
    // Every replayed line is in the Datafile tab.
    EXPECT_NE(f.GetOutputPane()->Datafile()->toPlainText().indexOf("Akku_voll"), -1);
}

TEST_F(CommandFrameTest, ReplayIsRefusedWhileAPackRecordsOrARecordingIsOpen)
{
    CMainFrame& f = MakeFrame();
    const std::string lad = Write("other.lad", ChargeLines(3));

    // A recording takes what the device sends: a replay into it is refused on every road.
    Ui().QueueFile(File("recording.lad"));
    f.ExecuteCommand(ID_START_RECORDING);
    ASSERT_TRUE(f.GetLadSession().IsRecording());
    const std::string title = f.GetWindowText();
    EXPECT_FALSE(f.OpenLadPlayback(lad));
    EXPECT_EQ(app->OpenDocumentFile(lad), nullptr);
    EXPECT_FALSE(f.GetLadSession().IsReplaying());
    EXPECT_EQ(Beeps(MB_ICONASTERISK), 2);
    EXPECT_EQ(f.GetWindowText(), title) << "the recording's title stays";
    f.ExecuteCommand(ID_CLOSE_RECORDING);

    // A pack that records online holds its slot.
    ASSERT_NE(StartLivePack(), nullptr);
    Ui().Clear();
    EXPECT_FALSE(f.OpenLadPlayback(lad));
    EXPECT_EQ(Beeps(MB_ICONASTERISK), 1);
    EXPECT_EQ(f.GetWindowText(), "Corvane");
    EXPECT_EQ(Ui().CountOf(Kind::MessageBox), 0);
}

TEST_F(CommandFrameTest, AReplayFileThatCannotBeOpenedRestoresTheTitleAndSaysWhy)
{
    CMainFrame& f = MakeFrame();
    EXPECT_FALSE(f.OpenLadPlayback(File("missing.lad")));
    EXPECT_EQ(f.GetWindowText(), "Corvane");
    EXPECT_FALSE(f.GetLadSession().IsReplaying());
    EXPECT_EQ(f.GetReplayWindow(), nullptr);
    const auto boxes = Ui().EventsOf(Kind::MessageBox);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].text.find("missing.lad"), std::string::npos) << boxes[0].text;
    EXPECT_NE(boxes[0].text.find("No such file"), std::string::npos) << boxes[0].text;
}

TEST_F(CommandFrameTest, TheOnlineTemplateOpensAMinimisedWindowAndReplays)
{
    CMainFrame& f = MakeFrame();
    const std::string lad = Write("document.lad", ChargeLines(3));
    CDocument* doc = app->onlineTemplate->OpenDocumentFile(lad);
    ASSERT_NE(doc, nullptr);
    EXPECT_TRUE(f.GetLadSession().IsReplaying());
    EXPECT_EQ(f.GetOutputPane()->ActiveTab(), int(COutputWnd::DatafileTab));
    ASSERT_EQ(f.GetChildren().size(), 1u);
    EXPECT_TRUE(f.GetChildren().front()->GetWidget()->isMinimized());
    // Closing the document leaves the replay running.
    doc->OnCloseDocument();
    EXPECT_TRUE(f.GetLadSession().IsReplaying());
    f.GetLadSession().ClosePlayback();
    ReplayFilePath.clear();

    // While a pack records online: a beep and no window.
    StartLivePack();
    Ui().Clear();
    EXPECT_EQ(app->onlineTemplate->OpenDocumentFile(lad), nullptr);
    EXPECT_EQ(Beeps(MB_ICONASTERISK), 1);
    EXPECT_TRUE(app->onlineTemplate->GetDocuments().empty());
    EXPECT_EQ(f.GetChildren().size(), 1u) << "only the pack's window";
}

TEST_F(CommandFrameTest, CancellingTheReplayWindowEndsTheReplay)
{
    CMainFrame& f = MakeFrame();
    ConfirmDevice(0);
    ASSERT_TRUE(f.OpenLadPlayback(Write("long.lad", ChargeLines(2000))));
    ASSERT_NE(f.GetReplayWindow(), nullptr);
    ASSERT_TRUE(kv::ProcessMessagesUntil([&] { return f.GetReplayWindow()->Bar()->value() > 0; }, 5000));
    EXPECT_FALSE(f.GetReplayWindow()->ByteLabel()->text().isEmpty());
    kvtest::SaveShot(f.GetReplayWindow(), "replay-progress");
    f.GetReplayWindow()->CancelButton()->click();
    ASSERT_TRUE(kv::ProcessMessagesUntil([&] { return !f.GetLadSession().IsReplaying(); }, 5000));
    EXPECT_EQ(f.GetWindowText(), "Corvane");
    EXPECT_EQ(f.GetReplayWindow(), nullptr);
}

TEST_F(CommandFrameTest, RecordingTitlesFiltersAndFailures)
{
    CMainFrame& f = MakeFrame();
    const std::string first = File("first.lad");
    Ui().QueueFile(first);
    f.ExecuteCommand(ID_START_RECORDING);
    // The proposal: year, month, day and hour, in the online-data folder of the kind.
    const auto prompts = Ui().EventsOf(Kind::FilePrompt);
    ASSERT_EQ(prompts.size(), 1u);
    EXPECT_TRUE(QRegularExpression("^[0-9]{8}$").match(QString::fromStdString(prompts[0].prompt.fileName)).hasMatch())
        << prompts[0].prompt.fileName;
    EXPECT_EQ(prompts[0].prompt.filters.size(), 4u);
    EXPECT_EQ(prompts[0].prompt.filters[1].name, "Online Data SHORT as ASCII (*.lad)");
    EXPECT_EQ(RecordingFilePath, first);
    EXPECT_EQ(f.GetWindowText(), "first.lad - Corvane");
    EXPECT_FALSE(f.GetLadSession().IsShortAsAsciiRecording());

    // Cancel keeps the running recording.
    f.ExecuteCommand(ID_START_RECORDING);
    EXPECT_EQ(RecordingFilePath, first);
    EXPECT_TRUE(f.GetLadSession().IsRecording());

    // The second filter records a controller's SHORT lines as ASCII; it is remembered.
    const std::string second = File("second.lad");
    Ui().QueueFile(second, 1);
    f.ExecuteCommand(ID_START_RECORDING);
    EXPECT_EQ(RecordingFilePath, second);
    EXPECT_TRUE(f.GetLadSession().IsShortAsAsciiRecording());
    EXPECT_EQ(RecordingFilterIndex, 1);

    // A file that cannot be created: the earlier recording is closed already,
    // so nothing names it any more.
    Ui().Clear();
    Ui().QueueFile(File("no/such/folder/third.lad"));
    f.ExecuteCommand(ID_START_RECORDING);
    EXPECT_FALSE(f.GetLadSession().IsRecording());
    EXPECT_TRUE(RecordingFilePath.empty());
    EXPECT_EQ(f.GetWindowText(), "Corvane");
    ASSERT_EQ(Ui().CountOf(Kind::MessageBox), 1);
    EXPECT_NE(Ui().EventsOf(Kind::MessageBox)[0].text.find("third.lad"), std::string::npos);

    // An existing file is replaced or continued as the user answers.
    Ui().QueueFile(first);
    Ui().QueueAnswer(kv::IDAPPEND);
    f.ExecuteCommand(ID_START_RECORDING);
    ASSERT_TRUE(f.GetLadSession().IsRecording());
    f.GetLadSession().WriteText("more");
    // Close: the path goes, the title names the program.
    f.ExecuteCommand(ID_CLOSE_RECORDING);
    EXPECT_FALSE(f.GetLadSession().IsRecording());
    EXPECT_TRUE(RecordingFilePath.empty());
    EXPECT_EQ(f.GetWindowText(), "Corvane");
    QFile written(QString::fromStdString(first));
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_EQ(written.readAll(), QByteArray("more")) << "appended to the empty first recording";
}

// Run under a file-size limit (ulimit -f), a recording that reaches it must
// not take the program and its unsaved packs down: the write fails and is
// told once, later blocks go nowhere, and the file keeps what fitted. The
// child starts with the signal's default, as a program started from a shell
// does, and then makes the program's application object as its start does.
TEST_F(CommandFrameTest, ARecordingThatReachesTheFileSizeLimitIsToldNotFatal)
{
    CMainFrame& f = MakeFrame();
    const std::string path = File("limited.lad");
    std::string sent;
    for (int i = 0; sent.size() < 400; ++i)
        sent += "1:" + std::to_string(10000 + i) + ":11100:+1510 C025i\r\n";
    for (const kv::ProgramVariant& program : {kv::ProgramVariant::Corvane(), kv::ProgramVariant::Tessarin()}) {
        SCOPED_TRACE(program.ProgramName());
        QFile::remove(QString::fromStdString(path));
        const int status = kvtest::RunWithFileSizeLimit(200, true, [&] {
            CTessarinApp started(program);
            if (!f.StartRecording(path, false, false))
                return 10;
            Ui().Clear();
            for (std::size_t at = 0; at < sent.size(); at += 50)
                f.LadWriteBytes(sent.data() + at, 50);
            const auto boxes = Ui().EventsOf(Kind::MessageBox);
            if (boxes.size() != 1)
                return 11;
            if (boxes[0].text.find("limited.lad") == std::string::npos)
                return 12;
            // Told as the programs tell everything else, with a capital letter.
            return boxes[0].text.rfind("The recording of the online data has stopped: ", 0) == 0 ? 1 : 13;
        });
        ASSERT_NE(status, -1);
        EXPECT_TRUE(kvtest::EndedAtTheLimit(status, false, 1)) << "alive, and the failed write told once";
        QFile written(QString::fromStdString(path));
        ASSERT_TRUE(written.open(QIODevice::ReadOnly));
        EXPECT_EQ(written.readAll().toStdString(), sent.substr(0, 200));
    }
}

// A recording whose file goes while the device sends (the file removed, or
// its folder), or whose disk fills, stops: the program says so once, with
// the reason, and the title names the file no more. A file moved within its
// file system keeps what was written and is written on.
TEST_F(CommandFrameTest, ARecordingWhoseFileGoesOrWhoseDiskFillsStopsAndSaysSoOnce)
{
    CMainFrame& f = MakeFrame();
    // The first tick connects to the profile's port: the device's port is opened after it.
    ASSERT_TRUE(kv::ProcessMessagesUntil([] { return CMainCom::FirstTickDone; }, 5000));
    enum class Change { RemoveFile, RemoveFolder, Replace, FillDisk, Move, Truncate };
    struct Case {
        const char* what;
        Change change;
        const char* reason; // null: the recording goes on
    } cases[] = {
        {"the file removed", Change::RemoveFile, "was removed"},
        {"its folder removed", Change::RemoveFolder, "was removed"},
        // An editor's save puts a new file under the name.
        {"the file saved over by an editor", Change::Replace, "was replaced by another file"},
        {"the disk full", Change::FillDisk, "could not be written"},
        {"the file moved", Change::Move, nullptr},
        // Another program empties it in place: the recording goes on at its new end.
        {"the file cut short", Change::Truncate, nullptr},
    };
    auto lines = [](const char* word) {
        std::string s;
        for (int i = 0; i < 20; ++i)
            s += std::string(word) + "-" + std::to_string(i) + "\r\n";
        return s;
    };
    const std::string before = lines("before"), after = lines("after"), later = lines("later");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        kvsim::SimDevice device;
        ASSERT_EQ(f.OpenPort(device.SlavePath().c_str()), 1);
        const QString folder = QString::fromStdString(File("recordings"));
        QDir(folder).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(folder));
        const std::string path = folder.toStdString() + "/charge.lad";
        const QString file = QString::fromStdString(path);
        Ui().Clear();
        Ui().QueueFile(path);
        f.ExecuteCommand(ID_START_RECORDING);
        ASSERT_EQ(f.GetWindowText(), "charge.lad - Corvane");
        ASSERT_TRUE(device.Send(before));
        ASSERT_TRUE(kv::ProcessMessagesUntil([&] { return kvtest::FileBytes(file) == before.c_str(); }, 10000));

        std::optional<kvtest::FileSizeLimit> full;
        const QString moved = QString::fromStdString(File("moved.lad"));
        QFile::remove(moved);
        switch (c.change) {
        case Change::RemoveFile: ASSERT_TRUE(QFile::remove(file)); break;
        case Change::RemoveFolder: ASSERT_TRUE(QDir(folder).removeRecursively()); break;
        case Change::FillDisk: full.emplace(before.size() + 10); break;
        case Change::Replace: {
            QFile saved(file + QStringLiteral(".new"));
            ASSERT_TRUE(saved.open(QIODevice::WriteOnly) && saved.write("edited\n") == 7);
            saved.close();
            ASSERT_EQ(::rename(QFile::encodeName(saved.fileName()).constData(), path.c_str()), 0);
            break;
        }
        case Change::Move: ASSERT_TRUE(QFile::rename(file, moved)); break;
        case Change::Truncate: ASSERT_TRUE(QFile::resize(file, 0)); break;
        }
        const auto changed = std::chrono::steady_clock::now();
        // The last line of what the device sent is in the Online Data pane.
        auto received = [&](const char* word) {
            return f.GetOutputPane()->Terminal()->toPlainText().contains(QString(word) + "-19");
        };
        if (c.reason) {
            ASSERT_TRUE(device.Send(after));
            ASSERT_TRUE(kv::ProcessMessagesUntil([&] { return Ui().CountOf(Kind::MessageBox) > 0; }, 10000));
            full.reset();
            const std::string text = Ui().EventsOf(Kind::MessageBox)[0].text;
            EXPECT_EQ(text.rfind("The recording of the online data has stopped: " + path + " " + c.reason, 0), 0u)
                << text;
            EXPECT_NE(text.find("not recorded"), std::string::npos) << text;
            EXPECT_EQ(f.GetWindowText(), "Corvane");
            EXPECT_TRUE(RecordingFilePath.empty());
            EXPECT_TRUE(f.GetLadSession().IsRecordingStopped());
            // The device goes on, and nothing more is said.
            ASSERT_TRUE(device.Send(later));
            ASSERT_TRUE(kv::ProcessMessagesUntil([&] { return received("later"); }, 10000));
            EXPECT_EQ(Ui().CountOf(Kind::MessageBox), 1);
            if (c.change == Change::FillDisk) {
                EXPECT_EQ(kvtest::FileBytes(file).toStdString(), (before + after).substr(0, before.size() + 10));
            }
            if (c.change == Change::Replace) {
                EXPECT_EQ(kvtest::FileBytes(file), QByteArray("edited\n")) << "the other program's file stays";
            }
        } else {
            // Sent once the program has looked at the file: the watch runs in
            // the tick that writes them.
            const auto interval = std::chrono::milliseconds(CLadSession::kWatchIntervalMs);
            ASSERT_TRUE(kv::ProcessMessagesUntil(
                [&] { return std::chrono::steady_clock::now() - changed > interval; }, 5000));
            const QString written = c.change == Change::Move ? moved : file;
            const std::string kept = c.change == Change::Move ? before : std::string();
            ASSERT_TRUE(device.Send(after));
            EXPECT_TRUE(kv::ProcessMessagesUntil([&] { return kvtest::FileBytes(written) == (kept + after).c_str(); },
                                                 10000))
                << kvtest::FileBytes(written).count('\0') << " zero bytes in " << kvtest::FileBytes(written).size();
            ASSERT_TRUE(device.Send(later));
            ASSERT_TRUE(kv::ProcessMessagesUntil(
                [&] { return kvtest::FileBytes(written) == (kept + after + later).c_str(); }, 10000));
            EXPECT_EQ(Ui().CountOf(Kind::MessageBox), 0);
            EXPECT_EQ(f.GetWindowText(), "charge.lad - Corvane") << "the name it was started with";
            EXPECT_FALSE(f.GetLadSession().IsRecordingStopped());
        }
        f.ExecuteCommand(ID_CLOSE_RECORDING);
        f.ClosePort();
    }
}

// Room made after a full disk, the user records again into the same file,
// choosing Append: the recording cut off mid-line must not glue its first
// line to the cut one. The new bytes start on a line of their own, the cut
// line stays as it was (the replay's parser drops it), and a replay of the
// file yields every record of both recordings' whole lines.
TEST_F(CommandFrameTest, ARecordingAppendedToACutOffOneStartsOnALineOfItsOwn)
{
    CMainFrame& f = MakeFrame();
    ConfirmDevice(0);
    ASSERT_TRUE(kv::ProcessMessagesUntil([] { return CMainCom::FirstTickDone; }, 5000));
    // One charge; the first recording holds its start, the second (the
    // device still charging) the rest.
    const auto samples = kvsim::ChargeRun(1, 9, 7);
    std::string earlier = kvsim::StatusLine(1, "dran") + kvsim::HeaderLine(1, "12.12.26", "18:30:00", "appended");
    for (int i = 0; i < 3; ++i)
        earlier += kvsim::DataLine(samples[size_t(i)]);
    const std::string fourth = kvsim::DataLine(samples[3]);
    std::string later;
    for (size_t i = 4; i < samples.size(); ++i)
        later += kvsim::DataLine(samples[i]);
    later += kvsim::StatusLine(1, "voll");
    struct Case {
        const char* what;
        std::string old;        // what the first recording left
        const char* lineEnd;    // put between the recordings
        int firstRecords;       // whole records of the first recording
    } cases[] = {
        // The trial's file: the current's digits cut off by the full disk.
        {"cut in the middle of a line", earlier + fourth.substr(0, 17), "\r\n", 3},
        {"cut between CR and LF", earlier + fourth.substr(0, fourth.size() - 1), "\n", 4},
        {"ended with its line", earlier + fourth, "", 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = Write("appended.lad", QByteArray::fromStdString(c.old));
        const QString file = QString::fromStdString(path);
        kvsim::SimDevice device;
        ASSERT_EQ(f.OpenPort(device.SlavePath().c_str()), 1);
        Ui().Clear();
        Ui().QueueFile(path);
        Ui().QueueAnswer(kv::IDAPPEND);
        f.ExecuteCommand(ID_START_RECORDING);
        ASSERT_EQ(Ui().CountOf(Kind::ReplaceAppend), 1);
        ASSERT_TRUE(f.GetLadSession().IsRecording());
        ASSERT_TRUE(device.Send(later));
        const std::string expected = c.old + c.lineEnd + later;
        EXPECT_TRUE(kv::ProcessMessagesUntil(
            [&] { return kvtest::FileBytes(file).endsWith(QByteArray::fromStdString(later)); }, 10000));
        f.ExecuteCommand(ID_CLOSE_RECORDING);
        f.ClosePort();
        EXPECT_EQ(kvtest::FileBytes(file).toStdString(), expected);
        app->CloseAllDocuments(TRUE);

        ASSERT_TRUE(f.OpenLadPlayback(path));
        ASSERT_TRUE(kv::ProcessMessagesUntil([&] { return !f.GetLadSession().IsReplaying(); }, 10000));
        const auto docs = app->m_pDocManager->GetAllDocuments();
        ASSERT_EQ(docs.size(), 1u) << "one charge, one pack";
        auto* doc = dynamic_cast<CTessarinDoc*>(docs.front());
        ASSERT_NE(doc, nullptr);
        std::vector<std::pair<int, int>> replayed, sent;
        for (int i = 0; i < doc->GetRecordCount(); ++i)
            replayed.emplace_back(doc->GetRecord(i).GetValue(PackRecord::Ticks),
                                  doc->GetRecord(i).GetValue(PackRecord::Current));
        for (size_t i = 0; i < samples.size(); ++i)
            if (int(i) < c.firstRecords || i >= 4)
                sent.emplace_back(samples[i].ticks, samples[i].milliamps);
        EXPECT_EQ(replayed, sent) << "ticks and current of every record";
        app->CloseAllDocuments(TRUE);
    }
}

TEST_F(CommandFrameTest, CloseAsksOnlyWhileTheOpenPortIsInUse)
{
    kvsim::SimDevice device;
    ASSERT_TRUE(device.IsValid());
    struct Case {
        const char* what;
        bool portOpen, pack, recording, firmware, transfer;
        bool asked;
    };
    const Case cases[] = {
        {"port open, idle", true, false, false, false, false, false},
        {"port open, pack recording", true, true, false, false, false, true},
        {"port open, recording file", true, false, true, false, false, true},
        {"port open, firmware dialog only", true, false, false, true, false, true},
        {"port open, parameter write pending", true, false, false, false, true, true},
        {"port closed, recording file", false, false, true, false, false, false},
        {"port closed, pack", false, true, false, false, false, false},
    };
    for (const Case& c : cases) {
        CMainFrame& f = MakeFrame();
        Ui().Clear();
        if (c.portOpen) {
            ASSERT_EQ(f.OpenPort(device.SlavePath().c_str()), 1) << c.what;
        }
        if (c.pack)
            StartLivePack();
        if (c.recording) {
            ASSERT_TRUE(f.StartRecording(File("close.lad"), false, false)) << c.what;
        }
        if (c.firmware) {
            // The dialog comes with the next tick once the update holds a path.
            f.GetFirmware().SetFirmwarePath(Write("image.zmx", "S00600004844521B\n"));
            ASSERT_TRUE(kv::ProcessMessagesUntil([&] { return f.IsFirmwareDialogShown(); }, 3000)) << c.what;
            // The update's conversation may have let the port go by now.
            if (!f.IsPortOpen()) {
                ASSERT_EQ(f.OpenPort(device.SlavePath().c_str()), 1) << c.what;
            }
            ASSERT_TRUE(f.IsFirmwareDialogShown()) << c.what;
            Ui().Clear();
        }
        if (c.transfer) {
            VantorMainImage()->RequestWrite();
            ASSERT_EQ(IsParameterWritePending(), 1) << c.what;
        }
        // No: the window stays.
        Ui().QueueAnswer(IDNO);
        EXPECT_EQ(f.OnClose(), !c.asked) << c.what;
        const auto boxes = Ui().EventsOf(Kind::MessageBox);
        ASSERT_EQ(boxes.size(), c.asked ? 1u : 0u) << c.what;
        if (c.asked) {
            EXPECT_EQ(boxes[0].text, "You are currently connected.\nAre you sure you want to diconnected now?");
            EXPECT_EQ(boxes[0].caption, "Corvane");
            EXPECT_EQ(boxes[0].type, UINT(MB_YESNO | MB_ICONEXCLAMATION));
            EXPECT_NE(f.GetWidget(), nullptr) << c.what;
            EXPECT_EQ(IsParameterWritePending(), c.transfer ? 1 : 0) << "No leaves a transfer running";
            // Yes closes it.
            Ui().QueueAnswer(IDYES);
            EXPECT_TRUE(f.OnClose()) << c.what;
        }
        EXPECT_EQ(f.GetWidget(), nullptr) << c.what;
        // Leaving ends any parameter transfer, so no document outlives the frame.
        const vantor::TransferStatus transfer = vantor::GetTransferStatus();
        EXPECT_FALSE(transfer.writePending || transfer.readArmed || transfer.readActive) << c.what;
        EXPECT_EQ(transfer.state, 0) << c.what;
        app->CloseAllDocuments(TRUE);
        frame.reset();
        ResetProcessValues();
    }
}

} // namespace

namespace {

// File > Exit after a long day closes every pack window the restarts left
// open, and their memory goes back to the system once, at the end: a walk
// over the free memory per window, each over all the windows closed before
// it, made the exit grow with the square of the windows.
TEST_F(CommandFrameTest, ExitClosesEveryPackWindowAndGivesTheMemoryBackOnce)
{
    CMainFrame& f = MakeFrame();
    ConfirmDevice(0);
    for (int k = 0; k < 3; ++k)
        f.SetAutoWindow(k, 1);
    // Eight charges of the three outputs, each after a restart of the charger.
    std::string charge;
    for (int n = 1; n <= 3; ++n)
        charge += kvsim::StatusLine(n, "dran") + kvsim::HeaderLine(n, "12.12.26", "18:30:00", "long day");
    for (int n = 1; n <= 3; ++n)
        for (const kvsim::ChargerSample& sample : kvsim::ChargeRun(n, 5, n == 1 ? 7 : 0))
            charge += kvsim::DataLine(sample);
    constexpr int Packs = 24;
    for (int i = 0; i < Packs / 3; ++i) {
        f.GetLineRing()->Put(charge.data(), int(charge.size()));
        f.DispatchRingLines(true);
    }
    ASSERT_EQ(OpenPacks(), Packs);
    ASSERT_EQ(f.GetChildren().size(), std::size_t(Packs));
    const int released = kv::FreeMemoryReleaseCount();
    f.SendMessage(WM_COMMAND, ID_APP_EXIT);
    ASSERT_TRUE(kv::ProcessMessagesUntil([&] { return f.GetWidget() == nullptr; }, 60000));
    EXPECT_EQ(OpenPacks(), 0);
    EXPECT_EQ(kv::FreeMemoryReleaseCount() - released, 1);
}

TEST_F(CommandFrameTest, ReconnectingDuringAnUnfinishedUpdateRefreshesItsStatusOnly)
{
    kvsim::SimDevice device;
    ASSERT_TRUE(device.IsValid());
    CMainFrame& f = MakeFrame();
    f.GetFirmware().SetFirmwarePath(Write("image.zmx", "S00600004844521B\n"));
    ASSERT_TRUE(kv::ProcessMessagesUntil([&] { return f.IsFirmwareDialogShown(); }, 3000));
    CFirmwareUpdateDlg* dialog = f.GetFirmwareDialogOwner()->GetDialog();
    ASSERT_NE(dialog, nullptr);
    auto* status = qobject_cast<QLabel*>(dialog->Control(CFirmwareUpdateDlg::IDC_STATUS));
    ASSERT_NE(status, nullptr);
    f.ClosePort();
    dialog->SetStatusText("before");
    ASSERT_EQ(f.OpenPort(device.SlavePath().c_str()), 1);
    EXPECT_EQ(status->text().toStdString(), "waiting");
    EXPECT_FALSE(f.GetFirmware().IsGoSet()) << "the update does not start by itself";
}

} // namespace

namespace {

// A charger that sends a line too long to take (5,000 bytes) and then its
// usual lines, over the serial road to Corvane's window: the pack window
// opens and records from the first lines on, and each tab of the Online Data
// says once that a line was dropped, whatever the terminal mode, between
// whole received lines: the Terminal right after the long line's end (as it
// shows and as it saves), the ListView where the line would have stood; the
// ListView's Save leaves the note out, as it is no received line.
TEST_F(CommandFrameTest, ALineTooLongIsSaidBetweenWholeLinesAndTheChargeBehindItIsRecorded)
{
    CMainFrame& f = MakeFrame();
    ConfirmDevice(0);
    COutputWnd* pane = f.GetOutputPane();
    ASSERT_NE(pane, nullptr);
    const auto samples = kvsim::ChargeRun(1, 5, 7);
    std::string charge = kvsim::HeaderLine(1, "12.12.26", "18:30", "after the noise");
    for (const kvsim::ChargerSample& s : samples)
        charge += kvsim::DataLine(s);
    const std::string longLine = "before\r\n" + std::string(5000, 'x') + "\r\n";
    const std::string note = kv::LoadString(kv::resources::IDS_LINE_TOO_LONG);
    // The first tick connects to the profile's port, closing one opened before it.
    ASSERT_TRUE(kv::ProcessMessagesUntil([] { return CMainCom::FirstTickDone; }, 10000));
    const int mode = TerminalModeSetting.GetValue();
    for (const bool terminalMode : {true, false}) {
        SCOPED_TRACE(terminalMode ? "terminal mode" : "list mode");
        TerminalModeSetting.SetValue(terminalMode ? 1 : 0);
        pane->Terminal()->OnClearAll();
        pane->List()->Clear();
        kvsim::SimDevice device;
        ASSERT_EQ(f.OpenPort(device.SlavePath().c_str()), 1);
        // The pseudo-terminal takes a few KiB at a time: the device writes as the ticks read.
        std::atomic<bool> sent{false};
        std::thread sender([&] { sent = device.Send(longLine) && device.Send(charge); });
        const bool recorded = kv::ProcessMessagesUntil(
            [&] {
                const CTessarinDoc* doc = PackDocSlotTable[0];
                return sent.load() && doc && doc->GetRecordCount() == static_cast<int>(samples.size());
            },
            10000);
        sender.join();
        EXPECT_TRUE(recorded);
        EXPECT_EQ(f.GetChildren().size(), 1u) << "the pack's window";
        f.ClosePort();

        // The Terminal: what was received, the note a whole line after the long one.
        const std::string terminalFile = File(terminalMode ? "terminal1.lad" : "terminal2.lad");
        pane->ActivateTab(COutputWnd::TerminalTab);
        Ui().QueueFile(terminalFile);
        pane->OnCmdMsg(ID_OUTPUT_SAVE_AS, nullptr);
        const std::string terminalSaved = kvtest::FileBytes(QString::fromStdString(terminalFile)).toStdString();
        EXPECT_TRUE(terminalSaved == longLine + note + "\r\n" + charge)
            << terminalSaved.substr(0, 12) << "..." << terminalSaved.substr(5000, 200);
        EXPECT_EQ(pane->Terminal()->toPlainText().count(QString::fromStdString(note)), 1);

        // The ListView: the note in the long line's place, never saved.
        COutputList* list = pane->List();
        ASSERT_EQ(list->GetCount(), static_cast<int>(samples.size()) + 3);
        EXPECT_EQ(list->GetLine(0), QStringLiteral("before"));
        EXPECT_EQ(list->GetLine(1).toStdString(), note);
        EXPECT_EQ(list->GetLine(2).left(2), QStringLiteral("* "));
        const std::string listFile = File(terminalMode ? "list1.lad" : "list2.lad");
        pane->ActivateTab(COutputWnd::ListTab);
        Ui().QueueFile(listFile);
        pane->OnCmdMsg(ID_OUTPUT_SAVE_AS, nullptr);
        EXPECT_TRUE(kvtest::FileBytes(QString::fromStdString(listFile)).toStdString() == "before\r\n" + charge)
            << "the received lines, without the note";
        app->CloseAllDocuments(TRUE);
    }
    TerminalModeSetting.SetValue(mode);
}

} // namespace

namespace {

// The window's close box while the Online Data's long text is being written
// (the window answers meanwhile): the window stays until the file is whole,
// then the close is asked again, once however often the box was clicked,
// rather than taking the text away under the writing.
TEST_F(CommandFrameTest, ClosingWhileTheOnlineDataIsSavedWaitsForTheFile)
{
    kvsim::SimDevice device;
    struct Case {
        const char* what;
        bool portInUse; // the close asks first, and is answered No
    } cases[] = {{"nothing in use: it closes", false}, {"a pack recording: asked once", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CMainFrame& f = MakeFrame();
        COutputWnd* pane = f.GetOutputPane();
        ASSERT_NE(pane, nullptr);
        if (c.portInUse) {
            ASSERT_EQ(f.OpenPort(device.SlavePath().c_str()), 1);
            ASSERT_NE(StartLivePack(), nullptr);
        }
        pane->ActivateTab(COutputWnd::TerminalTab);
        const std::string line = "1:00048:26250:+1510 C026i3747;3748;3749;3750;3751;3752;3753;26250;\r\n";
        std::string text;
        while (text.size() < 5u << 20)
            text += line;
        pane->AppendTerminal(text);
        bool gone = false;
        f.onDestroyed = [&] { gone = true; };
        int clicks = 0;
        bool goneWhileWriting = false;
        QTimer during;
        QObject::connect(&during, &QTimer::timeout, [&] {
            if (!OutputSave::IsWriting())
                return;
            goneWhileWriting = goneWhileWriting || gone;
            if (clicks < 2) {
                ++clicks;
                f.GetWidget()->close();
            }
        });
        during.start(0);
        const std::string path = File("closing.lad");
        QFile::remove(QString::fromStdString(path));
        Ui().Clear();
        Ui().QueueFile(path);
        f.ExecuteCommand(ID_SAVE_ONLINE_DATA_AS);
        during.stop();
        ASSERT_EQ(clicks, 2) << "the window answered while the text was written";
        EXPECT_FALSE(goneWhileWriting);
        QFile written(QString::fromStdString(path));
        ASSERT_TRUE(written.open(QIODevice::ReadOnly));
        EXPECT_TRUE(written.readAll().toStdString() == text);
        if (c.portInUse) {
            EXPECT_TRUE(kv::ProcessMessagesUntil([&] { return Ui().CountOf(Kind::MessageBox) > 0; }, 5000));
            kv::ProcessMessages(0);
            EXPECT_EQ(Ui().CountOf(Kind::MessageBox), 1) << "asked once";
            EXPECT_FALSE(gone);
            f.ClosePort();
            app->CloseAllDocuments(TRUE);
        } else {
            EXPECT_TRUE(kv::ProcessMessagesUntil([&] { return gone; }, 5000)) << "closed once the file was written";
        }
        f.onDestroyed = nullptr;
    }
}

} // namespace
