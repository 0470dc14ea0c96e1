#pragma once
// The hand-over of a file from a start by the desktop ("-dde <file>") to the
// program already running on the same profile root: a local socket in the
// user's runtime folder ($XDG_RUNTIME_DIR, else a private folder of the user
// in the temporary folder). The running program's server takes one bounded
// open request per connection, from the same user only, answers at once and
// then opens the file as a dropped file.
#include <QObject>
#include <functional>
#include <string>

class QLocalServer;
class QLocalSocket;

namespace kv {

// The socket's path for a program and profile root; empty when no private
// folder for it can be had.
std::string ShellOpenSocketPath(const std::string& programName, const std::string& profileRoot);

// Offers an absolute file path to the running program; true when it took it.
bool OfferFileToRunningProgram(const std::string& socketPath, const std::string& filePath, int timeoutMs = 5000);

} // namespace kv

class CShellOpenServer : public QObject {
public:
    using OpenHandler = std::function<void(const std::string& path)>;

    explicit CShellOpenServer(OpenHandler handler, QObject* parent = nullptr);
    ~CShellOpenServer() override;

    // Listens on the path; a stale socket left by a program that is gone is
    // replaced, a live one is left to its program (false).
    bool Listen(const std::string& socketPath);
    bool IsListening() const;
    const std::string& GetPath() const { return path_; }

    // The longest request taken (the rest of a longer one is refused).
    static constexpr int kMaxRequest = 8192;

private:
    void OnConnection();
    void OnReadable(QLocalSocket* socket);

    OpenHandler handler_;
    QLocalServer* server_ = nullptr;
    std::string path_;
};
