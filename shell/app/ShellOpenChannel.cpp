/*
 * Carries a file path from a fresh start to the running program over a local socket in a folder
 * private to the user. ShellOpenSocketPath places the socket in the runtime folder or in a
 * mode-0700 folder in the temporary folder, and checks that folder with lstat. The server accepts
 * only peers with the same uid and reads one "OPEN <path>\n" line of at most kMaxRequest bytes. It
 * then answers "OK\n" or "NO\n" and calls the handler afterwards from the event loop. Between
 * reads, each connection keeps its partial request and its answered flag as dynamic properties on
 * the socket.
 */
#include "ShellOpenChannel.h"
#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QTimer>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QByteArray OpenVerb = "OPEN ";

// The runtime folder, or a folder of this user only in the temporary folder;
// a folder that anyone else could change is not used.
std::string PrivateFolder()
{
    QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    std::string folder;
    if (!runtime.isEmpty() && QDir::isAbsolutePath(QString::fromLocal8Bit(runtime))) {
        folder = runtime.toStdString();
    } else {
        // The mkdir result is ignored because the lstat check below decides either way.
        folder = (QDir::tempPath() + "/korvath-" + QString::number(getuid())).toStdString();
        ::mkdir(folder.c_str(), 0700);
    }
    struct stat st {};
    // lstat does not follow a link, so a symlink in place of the folder fails S_ISDIR. A mode such
    // as 0755 gives 055 under 077 and is refused.
    if (::lstat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != getuid()
        || (st.st_mode & 077) != 0)
        return std::string();
    return folder;
}

bool SameUser(const QLocalSocket* socket)
{
    struct ucred cred {};
    socklen_t length = sizeof cred;
    // SO_PEERCRED gives the uid of the connecting process; a failed query counts as another user.
    if (::getsockopt(int(socket->socketDescriptor()), SOL_SOCKET, SO_PEERCRED, &cred, &length) != 0)
        return false;
    return cred.uid == getuid();
}

} // namespace

namespace kv {

std::string ShellOpenSocketPath(const std::string& programName, const std::string& profileRoot)
{
    const std::string folder = PrivateFolder();
    if (folder.empty())
        return std::string();
    // For example, "Corvane" and "Korvath1" give "Corvane-Korvath1.open"; slashes are replaced so
    // the profile root stays part of a single file name.
    std::string name = programName + "-" + profileRoot + ".open";
    for (char& c : name)
        if (c == '/' || c == '\\')
            c = '_';
    return folder + "/" + name;
}

bool OfferFileToRunningProgram(const std::string& socketPath, const std::string& filePath, int timeoutMs)
{
    if (socketPath.empty() || filePath.empty())
        return false;
    const QByteArray request = OpenVerb + QByteArray::fromStdString(filePath) + "\n";
    // A newline inside the path would end the server's line early, so such a path is never sent.
    if (request.size() > CShellOpenServer::kMaxRequest || filePath.find('\n') != std::string::npos)
        return false;
    QLocalSocket socket;
    socket.connectToServer(QString::fromStdString(socketPath));
    if (!socket.waitForConnected(timeoutMs))
        return false;
    socket.write(request);
    if (!socket.waitForBytesWritten(timeoutMs))
        return false;
    QByteArray answer;
    // Each wait gets the full timeout, so the whole exchange can take several times timeoutMs. An
    // answer longer than 64 bytes without a newline is given up.
    while (!answer.contains('\n')) {
        if (!socket.waitForReadyRead(timeoutMs))
            return false;
        answer += socket.readAll();
        if (answer.size() > 64)
            return false;
    }
    return answer.startsWith("OK\n");
}

} // namespace kv

CShellOpenServer::CShellOpenServer(OpenHandler handler, QObject* parent)
    : QObject(parent), handler_(std::move(handler)), server_(new QLocalServer(this))
{
    // Restricts the socket file to the user, on top of the private folder and the uid check.
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    connect(server_, &QLocalServer::newConnection, this, [this] { OnConnection(); });
}

CShellOpenServer::~CShellOpenServer()
{
    server_->close(); // removes the socket file
}

bool CShellOpenServer::Listen(const std::string& socketPath)
{
    if (socketPath.empty())
        return false;
    path_ = socketPath;
    const QString name = QString::fromStdString(socketPath);
    // Listening puts a new socket in place of whatever is there, so a program
    // that answers keeps its socket, and only one nobody answers is replaced.
    if (QFileInfo(name).exists() || QFileInfo(name).isSymLink()) {
        QLocalSocket probe;
        probe.connectToServer(name);
        // A connection within 500 ms means another program is alive there, so its socket is left
        // alone.
        if (probe.waitForConnected(500))
            return false;
        QLocalServer::removeServer(name);
    }
    return server_->listen(name);
}

bool CShellOpenServer::IsListening() const
{
    return server_->isListening();
}

void CShellOpenServer::OnConnection()
{
    // Drains every pending connection; each socket deletes itself once disconnected.
    while (QLocalSocket* socket = server_->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        if (!SameUser(socket)) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        // A client that says nothing is dropped after a while.
        QTimer::singleShot(5000, socket, [socket] { socket->abort(); });
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { OnReadable(socket); });
        // Data may have arrived before readyRead was connected, so it is read at once.
        if (socket->bytesAvailable() > 0)
            OnReadable(socket);
    }
}

void CShellOpenServer::OnReadable(QLocalSocket* socket)
{
    if (socket->property("answered").toBool())
        return;
    QByteArray buffer = socket->property("request").toByteArray();
    // Reads at most up to kMaxRequest + 1 bytes in total: with 8000 kept, at most 193 more.
    buffer += socket->read(kMaxRequest + 1 - buffer.size());
    const int end = int(buffer.indexOf('\n'));
    if (end < 0) {
        // At this point the buffer has no newline, so one byte over the limit is enough to refuse.
        if (buffer.size() > kMaxRequest) {
            socket->write("NO\n");
            socket->disconnectFromServer();
            socket->setProperty("answered", true);
        } else {
            socket->setProperty("request", buffer);
        }
        return;
    }
    socket->setProperty("answered", true);
    const QByteArray line = buffer.left(end);
    std::string path;
    // A line without the verb leaves the path empty, which is answered "NO".
    if (line.startsWith(OpenVerb))
        path = line.mid(OpenVerb.size()).toStdString();
    const QFileInfo info(QString::fromStdString(path));
    // Only an existing absolute path without NUL bytes is accepted; "a.ak1" alone is refused.
    const bool ok = !path.empty() && path.find('\0') == std::string::npos && info.isAbsolute() && info.exists();
    socket->write(ok ? "OK\n" : "NO\n");
    socket->flush();
    socket->disconnectFromServer();
    // The answer goes first: opening may ask the user something.
    if (ok && handler_)
        QTimer::singleShot(0, this, [this, path] { handler_(path); });
}
