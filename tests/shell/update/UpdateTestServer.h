#pragma once
// A scripted HTTP server for the update tests, on a loopback address at a
// free port. Each connection gets one answer (then the connection closes);
// every raw request is recorded, also bytes that are no HTTP at all (a TLS
// handshake), which end the connection at once.
#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPair>
#include <QString>
#include <functional>

class QTcpServer;
class QTcpSocket;

namespace kvtest {

struct HttpAnswer {
    enum class Mode {
        Full,       // headers and the whole body, then close
        CloseAfter, // headers and the first `sendBytes` of the body, then close
        Hold,       // headers and the first `sendBytes`, then keep the connection open
        Endless,    // headers and data without end (until the client goes)
        Drop,       // nothing: the connection closes at once
        Mute,       // nothing, and the connection stays open
    };
    int status = 200;
    QByteArray body;
    QList<QPair<QByteArray, QByteArray>> headers;
    Mode mode = Mode::Full;
    qint64 sendBytes = 0;
    // -1: the body's size; -2: no Content-Length header; else this value.
    qint64 contentLength = -1;

    static HttpAnswer Ok(QByteArray body) { HttpAnswer a; a.body = std::move(body); return a; }
    static HttpAnswer Status(int status) { HttpAnswer a; a.status = status; a.body = "no"; return a; }
    static HttpAnswer Redirect(const QByteArray& location)
    {
        HttpAnswer a;
        a.status = 302;
        a.headers.append({"Location", location});
        return a;
    }
};

struct SeenRequest {
    QByteArray raw;
    QByteArray method;
    QByteArray target; // "/updates.aspx?lang=en&d=..."
    QMap<QByteArray, QByteArray> headers; // lower-case names
};

class UpdateTestServer : public QObject {
public:
    explicit UpdateTestServer(const QHostAddress& address = QHostAddress::LocalHost);
    ~UpdateTestServer() override;

    bool IsListening() const;
    quint16 Port() const;
    // "http://127.0.0.1:<port>"
    QString BaseUrl(const char* scheme = "http") const;

    // The answer for a path (the target before "?"); other paths get 404.
    void Route(const QByteArray& path, HttpAnswer answer);

    const QList<SeenRequest>& Requests() const { return m_requests; }
    // Raw bytes of every connection, HTTP or not.
    QList<QByteArray> RawConnections() const;
    int ConnectionCount() const { return int(m_connections.size()); }
    // Where an endless answer ends after all: far beyond what the loopback's
    // socket buffers take in without the client reading (tens of MiB where
    // the kernel tunes them up).
    static constexpr qint64 EndlessCap = 256 * 1024 * 1024;
    // Body bytes written to clients in total.
    qint64 BodyBytesSent() const { return m_bodySent; }
    // Connections still open.
    int OpenConnections() const;

private:
    struct Connection {
        QTcpSocket* socket = nullptr;
        QByteArray received;
        bool answered = false;
        bool endless = false;
        qint64 endlessSent = 0;
    };
    void OnNewConnection();
    void OnReadyRead(int index);
    void Answer(Connection& c, const SeenRequest& request);
    void TopUp(Connection& c);

    QTcpServer* m_server;
    QMap<QByteArray, HttpAnswer> m_routes;
    QList<SeenRequest> m_requests;
    QList<Connection> m_connections;
    qint64 m_bodySent = 0;
};

// Runs the event loop until `done` holds or the deadline passes.
bool WaitUntil(const std::function<bool()>& done, int timeoutMs = 15000);
// Runs the event loop for a while (to show that something does not happen).
void Settle(int ms);

} // namespace kvtest
