// Files that change under TessarinFull while a charger sends: the recording's
// file removed or moved, a recording or the automatic saving of the packs
// meeting a full disk (a file-size limit of the test process stands for it).
// The program says so once, and goes on receiving while it says so.
#include "LegacyAppWindowsFixture.h"
#include "LegacyMainCommands.h"
#include "LegacyMirelWindowView.h"
#include "LegacyPrinting.h"
#include "SimCharger.h"
#include "SimDevice.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPrintDialog>
#include <QPrinter>
#include <QString>

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

using namespace legacy;
using namespace legacytest;

namespace {

using Kind = kv::RecordingUiServices::Kind;

// A message box stays up while `whileUp` runs, in the box's own event loop
// as under a real box; then it gives its answer.
class BoxUi : public kv::RecordingUiServices {
public:
    std::function<void()> whileUp;
    int MessageBox(const std::string& text, const std::string& caption, UINT type) override
    {
        const int answer = RecordingUiServices::MessageBox(text, caption, type);
        if (std::function<void()> up = std::exchange(whileUp, nullptr))
            up();
        return answer;
    }
};

class FilesUnderTheProgram : public LegacyAppWindowsTest {
protected:
    void SetUp() override
    {
        LegacyAppWindowsTest::SetUp();
        previous = kv::SetUiServices(&ui);
    }
    void TearDown() override
    {
        SetPrinterProvider(nullptr);
        ui.whileUp = nullptr;
        LegacyAppWindowsTest::TearDown();
        kv::SetUiServices(previous);
    }
    void StartWithCharger(const std::string& presets = std::string())
    {
        ASSERT_TRUE(sim.IsValid());
        Start("[Commport]\nCommPort=" + sim.SlavePath() + "\nComSetup=115200 8 None 1 None\n" + presets);
        ASSERT_TRUE(kv::ProcessMessagesUntil([&] { return app->IsPortOpen(); }, 5000));
    }
    // One charge of pack 1: its start (the pack's window opens), samples, its end.
    struct Charge {
        std::string start, samples, end;
    };
    Charge MakeCharge(int number, int samples = 6)
    {
        Charge c;
        c.start = kvsim::StatusLine(1, "dran")
            + kvsim::HeaderLine(1, "14.12.26", "22:10:00", "charge " + std::to_string(number));
        for (const kvsim::ChargerSample& s : kvsim::ChargeRun(1, samples, 7))
            c.samples += kvsim::DataLine(s);
        c.end = kvsim::StatusLine(1, "voll");
        return c;
    }
    // The pack-1 window of the charge-th charge holds `records` records.
    bool PackHolds(int charge, int records)
    {
        return PackDocumentCounts[0] == charge && PackDocuments[0] && PackDocuments[0]->GetRecordCount() == records;
    }
    int Boxes() const { return ui.CountOf(Kind::MessageBox); }

    BoxUi ui;
    kv::UiServices* previous = nullptr;
    kvsim::SimDevice sim;
};

// A recording whose file is removed, or its folder, or saved over by an
// editor (a new file under its name), ends within seconds with one message
// that says which; the caption names it no more. A file moved within its file
// system keeps the bytes and is written on; one cut short by another program
// goes on at its new end.
TEST_F(FilesUnderTheProgram, ARecordingWhoseFileGoesEndsWithOneMessageAndAMovedOneIsWrittenOn)
{
    enum class Change { RemoveFile, RemoveFolder, Replace, Move, Truncate };
    const struct Case {
        const char* what;
        Change change;
    } cases[] = {{"the file removed", Change::RemoveFile},
                 {"its folder removed", Change::RemoveFolder},
                 {"the file saved over by an editor", Change::Replace},
                 {"the file moved", Change::Move},
                 {"the file cut short", Change::Truncate}};
    StartWithCharger();
    int charges = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString folder = QString::fromStdString(Path("recordings"));
        QDir(folder).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(folder));
        const std::string path = folder.toStdString() + "/charge.lad";
        const QString file = QString::fromStdString(path);
        const QString moved = QString::fromStdString(Path("moved.lad"));
        QFile::remove(moved);
        ui.Clear();
        ui.QueueFile(path);
        ASSERT_TRUE(Run(CM_SAVE_LAD));
        ASSERT_EQ(app->GetCaption(), "Tessarin [charge.lad]");

        const Charge charge = MakeCharge(++charges);
        ASSERT_TRUE(sim.Send(charge.start));
        ASSERT_TRUE(kv::ProcessMessagesUntil([&] { return kvtest::FileBytes(file) == charge.start.c_str(); }, 10000));
        // What an editor's save leaves under the name: a file of its own.
        const QByteArray edited("edited by hand\n");
        switch (c.change) {
        case Change::RemoveFile: ASSERT_TRUE(QFile::remove(file)); break;
        case Change::RemoveFolder: ASSERT_TRUE(QDir(folder).removeRecursively()); break;
        case Change::Replace: {
            QFile saved(file + QStringLiteral(".new"));
            ASSERT_TRUE(saved.open(QIODevice::WriteOnly) && saved.write(edited) == edited.size());
            saved.close();
            ASSERT_EQ(::rename(QFile::encodeName(saved.fileName()).constData(), path.c_str()), 0);
            break;
        }
        case Change::Move: ASSERT_TRUE(QFile::rename(file, moved)); break;
        case Change::Truncate: ASSERT_TRUE(QFile::resize(file, 0)); break;
        }
        const auto changed = std::chrono::steady_clock::now();
        if (c.change == Change::Move || c.change == Change::Truncate) {
            // Sent once the program has looked at the file: the look comes
            // first in the tick that records them.
            const auto look = std::chrono::milliseconds(TMirelApp::kRecordingWatchMs);
            ASSERT_TRUE(kv::ProcessMessagesUntil([&] { return std::chrono::steady_clock::now() - changed > look; },
                                                 5000));
            const QString written = c.change == Change::Move ? moved : file;
            const std::string kept = c.change == Change::Move ? charge.start : std::string();
            ASSERT_TRUE(sim.Send(charge.samples));
            EXPECT_TRUE(kv::ProcessMessagesUntil(
                [&] { return kvtest::FileBytes(written) == (kept + charge.samples).c_str(); }, 10000))
                << "holds " << kvtest::FileBytes(written).size() << " bytes, "
                << kvtest::FileBytes(written).count('\0') << " of them zero";
            ASSERT_TRUE(sim.Send(charge.end));
            EXPECT_TRUE(kv::ProcessMessagesUntil(
                [&] { return kvtest::FileBytes(written) == (kept + charge.samples + charge.end).c_str(); }, 10000));
            EXPECT_EQ(Boxes(), 0);
            EXPECT_TRUE(app->IsRecording());
            EXPECT_EQ(app->GetCaption(), "Tessarin [charge.lad]") << "the name it was started with";
        } else {
            ASSERT_TRUE(sim.Send(charge.samples));
            ASSERT_TRUE(kv::ProcessMessagesUntil([&] { return Boxes() > 0; }, 10000));
            const std::string text = ui.EventsOf(Kind::MessageBox)[0].text;
            const std::string what =
                c.change == Change::Replace ? "The file was replaced by another file: '" : "The file was removed: '";
            EXPECT_EQ(text, what + path
                                + "'\nThe recording of the original data has stopped: what the device sends from now "
                                  "on is not recorded.");
            if (c.change == Change::Replace) {
                EXPECT_EQ(kvtest::FileBytes(file), edited) << "the other program's file is left as it is";
            }
            EXPECT_FALSE(app->IsRecording());
            EXPECT_EQ(app->GetCaption(), "Tessarin");
            EXPECT_TRUE(RecordingFileName.empty());
            // The charge goes on to its end, and nothing more is said.
            ASSERT_TRUE(sim.Send(charge.end));
            ASSERT_TRUE(kv::ProcessMessagesUntil([&] { return PackDocuments[0] == nullptr; }, 10000));
            EXPECT_EQ(Boxes(), 1);
        }
        if (app->IsRecording()) {
            ASSERT_TRUE(Run(CM_CLOSE_LAD));
        }
    }
}

// A write that fails on a full disk, of the recording or of the automatic
// saving of a pack: while its message is up the program goes on receiving,
// recording and drawing, as a charger does not wait; the failure is said once
// (the recording ends, automatic saving stops until the user turns it on
// again), however often the charger starts new packs.
TEST_F(FilesUnderTheProgram, AFullDiskIsSaidOnceAndReceptionGoesOnWhileItIsSaid)
{
    struct Case {
        const char* what;
        std::string presets;
        bool recording;
        const char* said;
    } cases[] = {
        {"Save Original Data", "", true,
         "\nThe recording of the original data has stopped: what the device sends from now on is not recorded."},
        {"automatic saving of the packs", "[Presets]\nAutoSave=1\n", false,
         "\n\nAutomatic saving of the packs has stopped; their windows keep the records. Choose Presets > Save > "
         "Auto Save to save them and the following packs automatically."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        sim.ClearReceived();
        StartWithCharger(c.presets);
        const std::string lad = Path("charge.lad");
        if (c.recording) {
            ui.QueueFile(lad);
            ASSERT_TRUE(Run(CM_SAVE_LAD));
        }
        ui.Clear();
        // Packs and a recording larger than the room left.
        const int samples = 100;
        const Charge first = MakeCharge(1, samples), second = MakeCharge(2, samples), third = MakeCharge(3, samples);
        ASSERT_TRUE(sim.Send(first.start + first.samples));
        ASSERT_TRUE(kv::ProcessMessagesUntil([&] { return PackHolds(1, samples); }, 10000));
        const std::string pack1 = PackDocuments[0]->GetPathName();
        EXPECT_EQ(pack1.empty(), c.recording) << "named for its automatic saving";

        // The disk is full from here on (the ini file still fits: it is not
        // what this is about); the first charge ends.
        const rlim_t recorded = c.recording ? rlim_t(kvtest::FileBytes(QString::fromStdString(lad)).size()) : 0;
        std::optional<kvtest::FileSizeLimit> full(std::in_place, std::max<rlim_t>(recorded + 10, 4096));
        bool receivedWhileUp = false;
        ui.whileUp = [&] {
            // Two more charges while the message is up; the second
            // one's pack fails to be saved too.
            EXPECT_TRUE(sim.Send(second.start + second.samples + second.end + third.start + third.samples));
            receivedWhileUp = kv::ProcessMessagesUntil([&] { return PackHolds(3, samples); }, 10000);
        };
        ASSERT_TRUE(sim.Send(first.end));
        ASSERT_TRUE(kv::ProcessMessagesUntil([&] { return Boxes() > 0; }, 10000));
        EXPECT_TRUE(receivedWhileUp) << "received and drawn while the message was up";
        ASSERT_EQ(Boxes(), 1) << ui.EventsOf(Kind::MessageBox).back().text;
        const std::string text = ui.EventsOf(Kind::MessageBox)[0].text;
        EXPECT_NE(text.find(c.recording ? lad : pack1), std::string::npos) << text;
        EXPECT_NE(text.find(c.said), std::string::npos) << text;
        EXPECT_EQ(app->GetCaption(), "Tessarin");
        EXPECT_FALSE(app->IsRecording());
        if (!c.recording) {
            EXPECT_EQ(State(CM_AUTO_SAVE).m_check, 0) << "shown off";
        }

        // The third charge ends: still one message.
        ASSERT_TRUE(sim.Send(third.end));
        ASSERT_TRUE(kv::ProcessMessagesUntil([&] { return PackDocuments[0] == nullptr; }, 10000));
        full.reset();
        ASSERT_TRUE(sim.Send(MakeCharge(4).start));
        ASSERT_TRUE(kv::ProcessMessagesUntil([&] { return PackDocumentCounts[0] == 4; }, 10000));
        EXPECT_EQ(Boxes(), 1) << "said once: " << ui.EventsOf(Kind::MessageBox).back().text;
        TDrawDocument* fourth = PackDocuments[0];
        ASSERT_NE(fourth, nullptr);

        if (!c.recording) {
            // Room made, the user turns automatic saving on again: the three
            // packs that ended meanwhile are saved at once, each in a file of
            // its own, and the next automatic save writes the running pack.
            ASSERT_TRUE(Run(CM_AUTO_SAVE));
            EXPECT_EQ(State(CM_AUTO_SAVE).m_check, 1);
            std::vector<std::string> saved;
            for (CDocument* d : app->m_pDocManager->GetAllDocuments()) {
                auto* ended = dynamic_cast<TDrawDocument*>(d);
                if (!ended || ended == fourth)
                    continue;
                SCOPED_TRACE(ended->GetTitle());
                EXPECT_FALSE(ended->IsModified());
                EXPECT_EQ(ended->GetTitle().back(), ']') << "no unsaved mark";
                TDrawDocument back;
                EXPECT_TRUE(back.OnOpenDocument(ended->GetPathName()));
                EXPECT_EQ(back.GetRecordCount(), samples);
                saved.push_back(ended->GetPathName());
            }
            std::sort(saved.begin(), saved.end());
            EXPECT_EQ(saved.size(), 3u);
            EXPECT_EQ(std::unique(saved.begin(), saved.end()), saved.end()) << "a file each";
            EXPECT_EQ(Boxes(), 1) << ui.EventsOf(Kind::MessageBox).back().text;
            const Charge charge = MakeCharge(4, samples);
            ASSERT_TRUE(sim.Send(charge.samples + charge.end));
            ASSERT_TRUE(kv::ProcessMessagesUntil([&] { return PackDocuments[0] == nullptr; }, 10000));
            EXPECT_FALSE(fourth->IsModified());
            TDrawDocument back;
            ASSERT_TRUE(back.OnOpenDocument(fourth->GetPathName()));
            EXPECT_EQ(back.GetRecordCount(), samples);
            EXPECT_EQ(Boxes(), 1);
        }
    }
}

// Two programs saving their packs automatically into one folder name them
// alike: the name is taken when a pack starts, the file written later. An
// automatic save never replaces a file the pack did not write itself; it
// takes the next free name of the same scheme, and the title and the recent
// files follow. Trickle keeps the pack open over two saves.
TEST_F(FilesUnderTheProgram, AnAutomaticSaveTakesTheNextFreeNameRatherThanReplaceAnotherFile)
{
    enum class When { BeforeTheFirstSave, BeforeTheSecondSave };
    enum class Change { Write, WriteTwo, Remove };
    const struct Case {
        const char* what;
        When when;
        Change change;
        int taken; // how many names on from the pack's own the file ends under
    } cases[] = {
        {"another program's pack written under the name", When::BeforeTheFirstSave, Change::Write, 1},
        {"under the name and the next one", When::BeforeTheFirstSave, Change::WriteTwo, 2},
        {"another program's pack put over the saved one", When::BeforeTheSecondSave, Change::Write, 1},
        {"the saved file removed", When::BeforeTheSecondSave, Change::Remove, 0},
    };
    // The pack file `k` names on from `path` in the scheme of its name.
    const auto nameAfter = [](const std::string& path, int k) {
        const std::size_t dot = path.rfind('.');
        const std::size_t stem = path.rfind('/') + 1;
        const unsigned counter = unsigned(std::stoul(path.substr(stem + 6, dot - stem - 6))) + unsigned(k);
        char digits[16];
        std::snprintf(digits, sizeof digits, "%02u", counter);
        return path.substr(0, stem + 6) + digits + path.substr(dot);
    };
    const QByteArray theirs("another program's pack");
    const int samples = 6;
    const std::vector<kvsim::ChargerSample> run = kvsim::ChargeRun(1, 2 * samples, 7);
    std::string firstHalf, secondHalf;
    for (int i = 0; i < 2 * samples; ++i)
        (i < samples ? firstHalf : secondHalf) += kvsim::DataLine(run[std::size_t(i)]);

    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (const QString& f : QDir(QString::fromStdString(Path(""))).entryList({QStringLiteral("*.ak1")}))
            QFile::remove(QString::fromStdString(Path(f.toStdString())));
        sim.ClearReceived();
        StartWithCharger("[Presets]\nAutoSave=1\nTrickle=1\n");
        ui.Clear();
        ASSERT_TRUE(sim.Send(kvsim::StatusLine(1, "dran") + kvsim::HeaderLine(1, "14.12.26", "22:10:00", "charge")
                             + firstHalf));
        ASSERT_TRUE(kv::ProcessMessagesUntil([&] { return PackHolds(1, samples); }, 10000));
        TDrawDocument* doc = PackDocuments[0];
        const std::string named = doc->GetPathName();
        ASSERT_FALSE(named.empty());
        ASSERT_FALSE(QFile::exists(QString::fromStdString(named))) << "written only later";
        const std::string written = nameAfter(named, c.taken);
        const auto change = [&] {
            for (int k = 0; k < (c.change == Change::WriteTwo ? 2 : c.change == Change::Write ? 1 : 0); ++k) {
                // As another program's save: a new file under the name.
                const QString other = QString::fromStdString(nameAfter(named, k));
                QFile file(other + QStringLiteral(".new"));
                ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.write(theirs) == theirs.size());
                file.close();
                ASSERT_EQ(::rename(QFile::encodeName(file.fileName()).constData(), QFile::encodeName(other).constData()), 0);
            }
            if (c.change == Change::Remove) {
                ASSERT_TRUE(QFile::remove(QString::fromStdString(named)));
            }
        };
        if (c.when == When::BeforeTheFirstSave)
            change();
        ASSERT_TRUE(sim.Send(kvsim::StatusLine(1, "voll")));
        ASSERT_TRUE(kv::ProcessMessagesUntil([&] { return !doc->IsModified(); }, 10000));
        if (c.when == When::BeforeTheSecondSave) {
            ASSERT_EQ(doc->GetPathName(), named);
            change();
        }
        ASSERT_TRUE(sim.Send(secondHalf + kvsim::StatusLine(1, "voll")));
        ASSERT_TRUE(kv::ProcessMessagesUntil([&] { return PackHolds(1, 2 * samples) && !doc->IsModified(); }, 10000));

        EXPECT_EQ(doc->GetPathName(), written);
        TDrawDocument back;
        ASSERT_TRUE(back.OnOpenDocument(written));
        EXPECT_EQ(back.GetRecordCount(), 2 * samples);
        for (int k = 0; k < c.taken; ++k)
            EXPECT_EQ(kvtest::FileBytes(QString::fromStdString(nameAfter(named, k))), theirs) << "left as it was";
        const std::string shown = written.substr(written.rfind('/') + 1);
        EXPECT_NE(doc->GetTitle().find(" [" + shown + "]"), std::string::npos) << doc->GetTitle();
        ASSERT_GT(app->GetRecentFiles()->GetCount(), 0);
        EXPECT_EQ((*app->GetRecentFiles())[0], written);
        if (c.taken > 0) {
            for (int i = 0; i < app->GetRecentFiles()->GetCount(); ++i)
                EXPECT_NE((*app->GetRecentFiles())[i], named) << "not this pack's file";
        }
        EXPECT_EQ(Boxes(), 0);
    }
}

// Ctrl+P of a pack's diagram to a PDF file on a full disk: the message says
// which file could not be written and why, and while it is up the diagram's
// window goes on showing the diagram, not the printed page.
TEST_F(FilesUnderTheProgram, APrintOnAFullDiskSaysWhichFileAndWhyAndTheWindowKeepsItsDiagram)
{
    class ToAFile : public TPrinterProvider {
    public:
        TPrinterInfo DefaultPrinter() override { return {false, std::string(), true}; }
    } toAFile;
    SetPrinterProvider(&toAFile);
    const std::string pack = Path("earlier.ak1");
    {
        TDrawDocument doc;
        doc.OnNewDocument();
        for (int i = 0; i < 60; ++i) {
            TAkkuData r(16);
            r.GetValues()[Rec::Time] = 30 * i;
            r.GetValues()[Rec::Voltage] = 11000 + 15 * i;
            r.GetValues()[Rec::Current] = 2500 - 10 * i;
            doc.AddRecord(r);
        }
        ASSERT_TRUE(doc.OnSaveDocument(pack));
    }
    Start();
    ui.QueueFile(pack);
    ASSERT_TRUE(Run(11851));
    CDocument* doc = Windows().CurrentDocument();
    ASSERT_NE(doc, nullptr);
    TMirelWindowView* view = nullptr;
    for (CView* v : doc->GetViews())
        view = view ? view : dynamic_cast<TMirelWindowView*>(v);
    ASSERT_NE(view, nullptr);
    const QImage screen = view->Backing();

    const QString pdf = kvtest::TempPath(QStringLiteral("legacy-print-disk-full")) + QStringLiteral("/pack.pdf");
    ui.QueueModal([pdf](QDialog& d) {
        QPrinter* printer = dynamic_cast<QPrintDialog&>(d).printer();
        printer->setOutputFormat(QPrinter::PdfFormat);
        printer->setOutputFileName(pdf);
        return int(QDialog::Accepted);
    });
    std::string said;
    QImage shownWhileSaid;
    EXPECT_TRUE(kvtest::PdfPrintAtTheLimitKeepsTheEarlier(pdf, 2000, [&] {
        ui.whileUp = [&] {
            // The window is drawn again while the message is up.
            view->Invalidate(true);
            shownWhileSaid = view->Backing();
        };
        const bool printed = Run(CM_FILE_PRINT) && Boxes() == 0;
        if (Boxes() > 0)
            said = ui.EventsOf(Kind::MessageBox)[0].text;
        return !printed && Boxes() == 1;
    }));
    EXPECT_EQ(said, "The document could not be printed.\nAn unexpected error occurred while accessing "
                        + pdf.toStdString() + ". (File too large)");
    ASSERT_EQ(shownWhileSaid.size(), screen.size());
    EXPECT_TRUE(shownWhileSaid == screen) << "the window showed the printed page";
    shownWhileSaid.save(ArtifactPath(QStringLiteral("print-failed-window-behind.png")));
}

} // namespace
