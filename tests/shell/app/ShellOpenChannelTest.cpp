/*
 * Tests the channel through which a running program is offered a file path over a local socket.
 * CShellOpenServer listens on the path from ShellOpenSocketPath and passes each accepted path to
 * its callback, and OfferFileToRunningProgram is the client that asks. SetUp removes any socket
 * file left at that path and creates an empty pack whose name has a space in it. Offer runs the
 * blocking client on a second thread while this thread dispatches messages, so the server can
 * answer on the same thread.
 */
#include "ShellOpenChannel.h"
#include "TestSupport.h"
#include "Window.h"
#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <atomic>
#include <future>

namespace {

// The client blocks while it waits, so it runs beside the server's event
// loop; it waits long enough for a busy machine (what a running program
// that never answers does is not asked here).
bool Offer(const std::string& socket, const std::string& path)
{
    // std::launch::async forces a new thread. A deferred task would run inside get() on this
    // thread, where the server's event loop could not turn.
    std::future<bool> answer = std::async(std::launch::async, [=] {
        return kv::OfferFileToRunningProgram(socket, path, 60000);
    });
    // A zero wait_for only polls, so messages keep being dispatched. The 120 s bound is twice the
    // client's 60 s, so the client's own timeout ends the wait first.
    kv::ProcessMessagesUntil([&] { return answer.wait_for(std::chrono::seconds(0)) == std::future_status::ready; },
                             120000);
    return answer.get();
}

class ShellOpenChannelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        socket = kv::ShellOpenSocketPath("Corvane", "KvChannelTest");
        ASSERT_FALSE(socket.empty());
        // Clears a leftover socket file so each test's Listen and Offer start with nobody
        // listening. A missing file only makes remove return false.
        QFile::remove(QString::fromStdString(socket));
        file = kvtest::TempPath("channel").toStdString() + "/a b.ak1";
        QFile f(QString::fromStdString(file));
        // Opening for writing creates the file empty; the server takes only files that exist.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    std::string socket;
    std::string file;
};

TEST_F(ShellOpenChannelTest, SocketLivesInTheUsersRuntimeFolderPerProfileRoot)
{
    // Example: runtime dir /run/user/1000 gives /run/user/1000/Corvane-KvChannelTest.open, program
    // name and profile joined by a dash.
    EXPECT_EQ(socket, qgetenv("XDG_RUNTIME_DIR").toStdString() + "/Corvane-KvChannelTest.open");
    EXPECT_NE(kv::ShellOpenSocketPath("Corvane", "Korvath3"), socket);
}

TEST_F(ShellOpenChannelTest, RunningProgramTakesAnExistingFile)
{
    std::vector<std::string> opened;
    CShellOpenServer server([&](const std::string& p) { opened.push_back(p); });
    ASSERT_TRUE(server.Listen(socket));
    EXPECT_TRUE(Offer(socket, file));
    // The callback runs on the server's event loop, so it may still need messages after the client
    // has its answer.
    EXPECT_TRUE(kv::ProcessMessagesUntil([&] { return !opened.empty(); }, 5000));
    EXPECT_EQ(opened, (std::vector<std::string>{file}));

    // A file that is not there, a relative name: refused, nothing opens.
    EXPECT_FALSE(Offer(socket, kvtest::TempPath("channel").toStdString() + "/missing.ak1"));
    EXPECT_FALSE(Offer(socket, "relative.ak1"));
    // A short message run lets a wrongly accepted offer reach the callback before the count is
    // checked.
    kv::ProcessMessages(20);
    EXPECT_EQ(opened.size(), 1u);
}

TEST_F(ShellOpenChannelTest, OverlongRequestIsRefused)
{
    std::vector<std::string> opened;
    CShellOpenServer server([&](const std::string& p) { opened.push_back(p); });
    ASSERT_TRUE(server.Listen(socket));
    // The leading slash keeps the path absolute, and the body alone is kMaxRequest characters, so
    // the request is over the limit.
    const std::string huge = "/" + std::string(CShellOpenServer::kMaxRequest, 'x');
    EXPECT_FALSE(Offer(socket, huge));
    kv::ProcessMessages(20);
    EXPECT_TRUE(opened.empty());
}

TEST_F(ShellOpenChannelTest, StaleSocketIsReplacedAndALiveOneKept)
{
    // Without a program there is nobody to take the file.
    EXPECT_FALSE(Offer(socket, file));
    {
        // A regular file at the socket path, with nobody listening behind it.
        QFile stale(QString::fromStdString(socket));
        ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
    }
    std::vector<std::string> opened;
    CShellOpenServer first([&](const std::string& p) { opened.push_back(p); });
    ASSERT_TRUE(first.Listen(socket)) << "a stale socket file is replaced";
    CShellOpenServer second([](const std::string&) {});
    EXPECT_FALSE(second.Listen(socket)) << "a live one stays with its program";
    EXPECT_TRUE(Offer(socket, file));
    EXPECT_TRUE(kv::ProcessMessagesUntil([&] { return opened.size() == 1; }, 5000));
}

} // namespace
