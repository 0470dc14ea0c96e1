/*
 * Serves scripted HTTP answers from a QTcpServer on a system-chosen port, giving one answer to
 * each connection. Each accepted socket gets a Connection entry, addressed by its index in
 * m_connections. readyRead adds bytes to that entry until a full request is in, meaning the head
 * plus any Content-Length body. Answer then looks up the route by path and writes the head and as
 * much body as the answer's mode allows. Endless answers are refilled from bytesWritten until the
 * socket closes or the cap is reached, and m_requests, m_connections and m_bodySent are what the
 * tests read afterwards.
 */
#include "UpdateTestServer.h"
#include "Window.h"
#include <QTcpServer>
#include <QTcpSocket>

namespace kvtest {

namespace {

// Gives the reason phrase for the status line. Any other status, such as 301 or 307 in the
// redirect tests, gets the placeholder "Status", so only the number carries meaning.
QByteArray Reason(int status)
{
    switch (status) {
    case 200:
        return "OK";
    case 302:
        return "Found";
    case 404:
        return "Not Found";
    default:
        return "Status";
    }
}

} // namespace

UpdateTestServer::UpdateTestServer(const QHostAddress& address) : m_server(new QTcpServer(this))
{
    // Port 0 lets the system pick a free port, which Port() and BaseUrl() read back. A failed
    // listen is not reported here, so callers check IsListening().
    m_server->listen(address, 0);
    connect(m_server, &QTcpServer::newConnection, this, &UpdateTestServer::OnNewConnection);
}

UpdateTestServer::~UpdateTestServer()
{
    for (Connection& c : m_connections) {
        if (c.socket) {
            // Dropping this object's connections first keeps abort() from running the disconnected
            // lambda, which captures this, while the object is being destroyed.
            c.socket->disconnect(this);
            c.socket->abort();
        }
    }
}

bool UpdateTestServer::IsListening() const
{
    return m_server->isListening();
}

quint16 UpdateTestServer::Port() const
{
    return m_server->serverPort();
}

QString UpdateTestServer::BaseUrl(const char* scheme) const
{
    return QStringLiteral("%1://%2:%3").arg(QLatin1String(scheme), m_server->serverAddress().toString()).arg(Port());
}

void UpdateTestServer::Route(const QByteArray& path, HttpAnswer answer)
{
    // A later call for the same path replaces the earlier answer. Answer looks routes up by the
    // target with its query removed.
    m_routes[path] = std::move(answer);
}

QList<QByteArray> UpdateTestServer::RawConnections() const
{
    // Has one entry per accepted connection in accept order, including connections aborted for not
    // starting like HTTP.
    QList<QByteArray> out;
    for (const Connection& c : m_connections)
        out.append(c.received);
    return out;
}

int UpdateTestServer::OpenConnections() const
{
    int n = 0;
    for (const Connection& c : m_connections)
        if (c.socket && c.socket->state() == QAbstractSocket::ConnectedState)
            ++n;
    return n;
}

void UpdateTestServer::OnNewConnection()
{
    // Takes every pending connection, since one newConnection signal may stand for several.
    // Entries are only ever appended, so the index fixed here keeps addressing the same Connection
    // in the lambdas after the list grows.
    while (QTcpSocket* socket = m_server->nextPendingConnection()) {
        const int index = int(m_connections.size());
        m_connections.append(Connection());
        m_connections.back().socket = socket;
        connect(socket, &QTcpSocket::readyRead, this, [this, index] { OnReadyRead(index); });
        connect(socket, &QTcpSocket::bytesWritten, this, [this, index] { TopUp(m_connections[index]); });
        // Clearing endless makes TopUp return at once if a late bytesWritten arrives after the
        // client has gone.
        connect(socket, &QTcpSocket::disconnected, this, [this, index] { m_connections[index].endless = false; });
    }
}

void UpdateTestServer::OnReadyRead(int index)
{
    Connection& c = m_connections[index];
    // Bytes are appended even after the answer, so RawConnections shows everything the client
    // sent.
    c.received += c.socket->readAll();
    if (c.answered)
        return;
    // Anything that does not begin like an HTTP method (a TLS handshake)
    // is recorded and the connection ends.
    const char first = c.received.isEmpty() ? 'A' : c.received.at(0);
    // Example: a TLS record starts with byte 0x16, which is below 'A', so the bytes are kept and
    // the socket is aborted with no answer. An empty buffer counts as 'A' and simply waits for
    // more.
    if (first < 'A' || first > 'Z') {
        c.answered = true;
        c.socket->abort();
        return;
    }
    // Waits for the blank line that ends the head. A partial head returns here, and the next
    // readyRead tries again with the larger buffer.
    const qsizetype end = c.received.indexOf("\r\n\r\n");
    if (end < 0)
        return;
    SeenRequest request;
    // Splitting on '\n' and then trimming also removes the '\r' of each CRLF line end.
    const QList<QByteArray> lines = c.received.left(end).split('\n');
    const QList<QByteArray> start = lines.value(0).trimmed().split(' ');
    request.method = start.value(0);
    request.target = start.value(1);
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines[i].trimmed();
        const qsizetype colon = line.indexOf(':');
        // Header names are lower-cased for lookup, and a repeated header keeps its last value.
        if (colon > 0)
            request.headers[line.left(colon).trimmed().toLower()] = line.mid(colon + 1).trimmed();
    }
    // A missing Content-Length counts as an empty body. Example: a head ending at offset 100 with
    // length 5 needs 109 received bytes (100 + 4 + 5) before the request is taken.
    const qint64 bodyLength = request.headers.value("content-length", "0").toLongLong();
    if (c.received.size() < end + 4 + bodyLength)
        return;
    // Holds everything received so far, head and body together.
    request.raw = c.received;
    c.answered = true;
    m_requests.append(request);
    Answer(c, request);
}

void UpdateTestServer::Answer(Connection& c, const SeenRequest& request)
{
    // Example: "/updates.aspx?lang=en" looks up "/updates.aspx"; a target without '?' is used
    // whole.
    const QByteArray path = request.target.left(request.target.indexOf('?') < 0 ? request.target.size()
                                                                                  : request.target.indexOf('?'));
    const HttpAnswer answer = m_routes.value(path, HttpAnswer::Status(404));
    if (answer.mode == HttpAnswer::Mode::Drop) {
        // Drop closes before even the status line, so the client sees the connection end with no
        // response at all.
        c.socket->disconnectFromHost();
        return;
    }
    if (answer.mode == HttpAnswer::Mode::Mute)
        return;
    QByteArray head = "HTTP/1.1 " + QByteArray::number(answer.status) + ' ' + Reason(answer.status) + "\r\n";
    for (const auto& h : answer.headers)
        head += h.first + ": " + h.second + "\r\n";
    // Endless answers and contentLength -2 announce no length, so the body runs until the close.
    // Otherwise -1 announces the real body size and any other value is announced as given, even
    // when it differs from what is sent.
    if (answer.mode != HttpAnswer::Mode::Endless && answer.contentLength != -2) {
        const qint64 length = answer.contentLength >= 0 ? answer.contentLength : answer.body.size();
        head += "Content-Length: " + QByteArray::number(length) + "\r\n";
    }
    // Every answer asks for the connection to close, in line with one request per connection.
    head += "Connection: close\r\n\r\n";
    c.socket->write(head);
    switch (answer.mode) {
    case HttpAnswer::Mode::Full:
        c.socket->write(answer.body);
        // Counts bytes handed to the socket, not bytes the client has read.
        m_bodySent += answer.body.size();
        c.socket->disconnectFromHost();
        break;
    case HttpAnswer::Mode::CloseAfter:
        c.socket->write(answer.body.left(answer.sendBytes));
        // Example: sendBytes 5000 of a 10000-byte body writes and counts 5000. A sendBytes larger
        // than the body counts only the body's size.
        m_bodySent += std::min<qint64>(answer.sendBytes, answer.body.size());
        c.socket->disconnectFromHost();
        break;
    case HttpAnswer::Mode::Hold:
        // The socket stays open with the rest unsent. With sendBytes 0 only the head goes out.
        c.socket->write(answer.body.left(answer.sendBytes));
        m_bodySent += std::min<qint64>(answer.sendBytes, answer.body.size());
        break;
    case HttpAnswer::Mode::Endless:
        c.endless = true;
        TopUp(c);
        break;
    case HttpAnswer::Mode::Drop: // closed before the headers
    case HttpAnswer::Mode::Mute: // never answered
        break;
    }
}

void UpdateTestServer::TopUp(Connection& c)
{
    // Runs from Answer and on every bytesWritten, and does nothing unless the connection is still
    // endless and connected.
    if (!c.endless || !c.socket || c.socket->state() != QAbstractSocket::ConnectedState)
        return;
    // Keeps under 256 KiB queued by adding 16 KiB chunks, so each bytesWritten refills it. Writing
    // stops for good at EndlessCap, 256 MiB, which is 16384 chunks.
    while (c.socket->bytesToWrite() < 256 * 1024 && c.endlessSent < EndlessCap) {
        const QByteArray chunk(16 * 1024, 'x');
        c.socket->write(chunk);
        c.endlessSent += chunk.size();
        m_bodySent += chunk.size();
    }
}

bool WaitUntil(const std::function<bool()>& done, int timeoutMs)
{
    // These wrappers let the tests run the event loop so socket and transfer signals get
    // delivered.
    return kv::ProcessMessagesUntil(done, timeoutMs);
}

void Settle(int ms)
{
    kv::ProcessMessages(ms);
}

} // namespace kvtest
