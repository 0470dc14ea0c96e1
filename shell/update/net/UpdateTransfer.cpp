#include "UpdateTransfer.h"
#include "DownloadSafety.h"
#include "UpdateText.h"
#include <QFile>
#include <QNetworkProxyFactory>
#include <QNetworkReply>
#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace kv::update {

using namespace kv::resources;

namespace {

// The system's proxy settings for this manager only, not for the process.
class SystemProxyFactory : public QNetworkProxyFactory {
public:
    QList<QNetworkProxy> queryProxy(const QNetworkProxyQuery& query) override
    {
        return systemProxyForQuery(query);
    }
};

bool WriteAll(int fd, const char* data, qint64 size)
{
    while (size > 0) {
        const ssize_t n = ::write(fd, data, std::size_t(size));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        data += n;
        size -= n;
    }
    return true;
}

// The request's empty body. The HTTP layer sends a request once more by
// itself when its connection closes before the answer is complete, and it
// asks the body to start again for that; this body refuses, so a check
// reaches the service once and such a connection ends as a failed transfer.
// A redirect that keeps the POST sends a new request with a body of its own.
class OnceOnlyBody : public QIODevice {
public:
    explicit OnceOnlyBody(QObject* parent = nullptr) : QIODevice(parent) { open(QIODevice::ReadOnly); }
    qint64 size() const override { return 0; }
    bool reset() override { return false; }

protected:
    qint64 readData(char*, qint64) override { return 0; }
    qint64 writeData(const char*, qint64) override { return -1; }
};

} // namespace

CUpdateTransfer::CUpdateTransfer(QObject* parent) : QObject(parent)
{
    m_manager.setProxyFactory(new SystemProxyFactory);
    m_silence.setSingleShot(true);
    connect(&m_silence, &QTimer::timeout, this, &CUpdateTransfer::OnSilence);
}

CUpdateTransfer::~CUpdateTransfer()
{
    Stop();
}

QNetworkRequest CUpdateTransfer::MakeRequest(const QUrl& url) const
{
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::UserAgentHeader, m_userAgent);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    // Redirects are followed here (FollowRedirect), each checked against the
    // service's host first. Qt's own following sends the request after a
    // second redirect again and again on new connections that the server
    // closes, and then ends without an answer.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    return request;
}

void CUpdateTransfer::Attach(QNetworkReply* reply)
{
    m_reply = reply;
    m_headerSeen = false;
    // A service that takes the connection and never answers would otherwise
    // hold the wizard on "Send request." for ever.
    Heard();
    // Bounded buffering: a server that sends without end cannot fill memory.
    reply->setReadBufferSize(64 * 1024);
    connect(reply, &QNetworkReply::metaDataChanged, this, &CUpdateTransfer::OnMetaData);
    connect(reply, &QNetworkReply::readyRead, this, &CUpdateTransfer::OnReadyRead);
    connect(reply, &QNetworkReply::finished, this, &CUpdateTransfer::OnFinished);
}

bool CUpdateTransfer::Request(const QUrl& url)
{
    if (IsBusy())
        return false;
    m_answer.clear();
    m_errorText.clear();
    m_kind = Kind::Request;
    const quint64 generation = ++m_generation;
    if (!url.isValid() || url.isRelative() || url.host().isEmpty() ||
        (url.scheme() != u"http" && url.scheme() != u"https")) {
        Fail(UpdateText(IDS_UPD_BAD_SERVICE, url.toDisplayString()));
        return true;
    }
    emit Step(0);
    if (generation != m_generation)
        return true;
    m_redirects = 0;
    Post(url);
    for (int step : {1, 2}) {
        emit Step(step);
        if (generation != m_generation)
            return true;
    }
    return true;
}

void CUpdateTransfer::Post(const QUrl& url)
{
    QNetworkRequest request = MakeRequest(url);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/x-www-form-urlencoded"));
    request.setHeader(QNetworkRequest::ContentLengthHeader, 0);
    // The body goes as it is, not through a copy that could be sent again.
    request.setAttribute(QNetworkRequest::DoNotBufferUploadDataAttribute, true);
    // A fresh connection each time: a kept one that is closing would make
    // the HTTP layer hold the request back and ask the body to start again.
    m_manager.clearConnectionCache();
    auto* body = new OnceOnlyBody;
    QNetworkReply* reply = m_manager.post(request, body);
    body->setParent(reply);
    Attach(reply);
}

bool CUpdateTransfer::Download(const QUrl& url, long long expectedBlocks, const QString& sha256,
                               CDownloadFolder& folder)
{
    if (IsBusy())
        return false;
    m_kind = Kind::Download;
    ++m_generation;
    m_errorText.clear();
    m_received = 0;
    m_expected = expectedBlocks;
    m_limit = qint64(expectedBlocks) * 1024;
    m_sha256 = sha256.trimmed();
    m_hash.reset();
    m_target.clear();

    const UrlVerdict verdict = CheckDownloadUrl(m_service, url);
    if (verdict != UrlVerdict::Allowed) {
        Fail(RefusalText(verdict, m_service, url));
        return true;
    }
    QString name;
    if (!DownloadFileName(url, name)) {
        Fail(UpdateText(IDS_UPD_BAD_NAME, url.toDisplayString()));
        return true;
    }
    QString error;
    QString path;
    m_fd = folder.CreateFile(name, path, &error);
    if (m_fd < 0) {
        Fail(error);
        return true;
    }
    m_target = path;
    m_redirects = 0;
    Attach(m_manager.get(MakeRequest(url)));
    return true;
}

void CUpdateTransfer::Cancel()
{
    if (!IsBusy())
        return;
    Stop();
}

void CUpdateTransfer::Heard()
{
    m_silence.start(m_silenceLimitMs);
}

void CUpdateTransfer::OnSilence()
{
    if (!IsBusy())
        return;
    Fail(UpdateText(IDS_UPD_TIMEOUT, QString::number((m_silenceLimitMs + 999) / 1000)));
}

void CUpdateTransfer::Stop()
{
    m_silence.stop();
    ++m_generation;
    m_kind = Kind::None;
    if (QNetworkReply* reply = m_reply.data()) {
        m_reply = nullptr;
        Release(reply);
    }
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
        ::unlink(QFile::encodeName(m_target).constData());
    }
}

void CUpdateTransfer::Release(QNetworkReply* reply)
{
    disconnect(reply, nullptr, this, nullptr);
    // Aborted once control is back in the event loop: aborting inside
    // the reply's own signal upsets its bookkeeping. Nothing reaches
    // this transfer any more in between. The reply belongs to the
    // manager, so the call goes with this transfer.
    QMetaObject::invokeMethod(
        reply,
        [this, reply] {
            if (reply->isRunning())
                reply->abort();
            reply->deleteLater();
            // Qt's network thread may go on reading an aborted answer
            // that has no end (seen under load: hundreds of MiB); ending
            // that thread with its connections is what stops it. A
            // transfer begun in between is left to run.
            if (!IsBusy())
                m_manager.clearConnectionCache();
        },
        Qt::QueuedConnection);
}

void CUpdateTransfer::Fail(const QString& message)
{
    Stop();
    emit Failed(message);
}

void CUpdateTransfer::FollowRedirect(QNetworkReply* reply, int status)
{
    const QUrl from = reply->url();
    const QUrl to = from.resolved(reply->attribute(QNetworkRequest::RedirectionTargetAttribute).toUrl());
    if (++m_redirects > kMaxRedirects) {
        Fail(UpdateText(IDS_UPD_REDIRECTS, QString::number(kMaxRedirects)));
        return;
    }
    if (CheckRedirect(m_service, from, to) != UrlVerdict::Allowed) {
        Fail(UpdateText(IDS_UPD_REDIRECT, to.toDisplayString()));
        return;
    }
    m_reply = nullptr;
    Release(reply);
    // As browsers do: 307 and 308 keep the POST, the others fetch with GET.
    if (m_kind == Kind::Request && (status == 307 || status == 308))
        Post(to);
    else
        Attach(m_manager.get(MakeRequest(to)));
}

void CUpdateTransfer::OnMetaData()
{
    QNetworkReply* reply = m_reply.data();
    if (!reply || sender() != reply)
        return;
    Heard();
    const QVariant statusValue = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!statusValue.isValid())
        return;
    const int status = statusValue.toInt();
    // An informational status is never the answer.
    if (status < 200)
        return;
    if (status >= 300 && status < 400 && reply->hasRawHeader("Location")) {
        FollowRedirect(reply, status);
        return;
    }
    if (m_headerSeen)
        return;
    m_headerSeen = true;
    const quint64 generation = m_generation;
    if (m_kind == Kind::Request) {
        emit Step(3);
        if (generation != m_generation)
            return;
        if (status != 200) {
            m_errorText = QStringLiteral("HTTP Error: %1").arg(status);
            Stop();
            emit Step(6);
            return;
        }
        emit Step(4);
        return;
    }
    if (status != 200) {
        Fail(QStringLiteral("HTTP Error: %1").arg(status));
        return;
    }
    const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
    if (length.isValid() && length.toLongLong() > m_limit)
        Fail(UpdateText(IDS_UPD_TOO_LARGE, m_target));
}

void CUpdateTransfer::OnReadyRead()
{
    QNetworkReply* reply = m_reply.data();
    if (!reply || sender() != reply || !m_headerSeen)
        return;
    Heard();
    if (m_kind == Kind::Download) {
        ReadDownload();
        return;
    }
    const QByteArray data = reply->readAll();
    if (m_answer.size() + data.size() > kAnswerLimit) {
        Fail(UpdateText(IDS_UPD_ANSWER_TOO_LARGE));
        return;
    }
    m_answer += data;
}

bool CUpdateTransfer::ReadDownload()
{
    QNetworkReply* reply = m_reply.data();
    const QByteArray data = reply->readAll();
    if (data.isEmpty())
        return true;
    // Not one byte beyond what the service announced reaches the file.
    if (m_received + data.size() > m_limit) {
        Fail(UpdateText(IDS_UPD_TOO_LARGE, m_target));
        return false;
    }
    if (!WriteAll(m_fd, data.constData(), data.size())) {
        Fail(UpdateText(IDS_UPD_WRITE_FAILED, m_target, QString::fromLocal8Bit(std::strerror(errno))));
        return false;
    }
    m_hash.addData(data);
    m_received += data.size();
    const quint64 generation = m_generation;
    emit Block(m_received / 1024, m_expected);
    return generation == m_generation;
}

void CUpdateTransfer::OnFinished()
{
    QNetworkReply* reply = m_reply.data();
    if (!reply || sender() != reply)
        return;
    if (reply->error() != QNetworkReply::NoError) {
        const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
        if (m_kind == Kind::Download && reply->error() == QNetworkReply::RemoteHostClosedError && length.isValid() &&
            m_received < length.toLongLong())
            Fail(UpdateText(IDS_UPD_TRUNCATED, m_target));
        else if (reply->error() == QNetworkReply::ContentReSendError)
            Fail(UpdateText(IDS_UPD_CLOSED)); // the request was not sent again
        else
            Fail(reply->errorString());
        return;
    }
    if (!m_headerSeen) {
        OnMetaData();
        // Ended, or gone on to where a redirect pointed.
        if (!IsBusy() || m_reply.data() != reply)
            return;
    }
    if (m_kind == Kind::Download) {
        if (ReadDownload())
            FinishDownload();
        return;
    }
    // Request: what is left in the buffer, then the answer.
    OnReadyRead();
    if (!IsBusy())
        return;
    const QByteArray answer = m_answer;
    m_silence.stop();
    m_reply = nullptr;
    m_kind = Kind::None;
    reply->deleteLater();
    emit Answer(answer);
}

void CUpdateTransfer::FinishDownload()
{
    QNetworkReply* reply = m_reply.data();
    const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
    if (m_received == 0) {
        Fail(UpdateText(IDS_UPD_EMPTY, m_target));
        return;
    }
    if (length.isValid() && length.toLongLong() != m_received) {
        Fail(UpdateText(IDS_UPD_TRUNCATED, m_target));
        return;
    }
    if (!ReadCountFits(m_expected, m_received)) {
        Fail(UpdateText(IDS_UPD_BLOCKS, m_target));
        return;
    }
    if (!m_sha256.isEmpty() && !DigestMatches(m_hash.result(), m_sha256)) {
        Fail(UpdateText(IDS_UPD_DIGEST, m_target));
        return;
    }
    int error = ::fsync(m_fd) == 0 ? 0 : errno;
    if (::close(m_fd) != 0 && error == 0)
        error = errno;
    m_fd = -1;
    if (error != 0) {
        ::unlink(QFile::encodeName(m_target).constData());
        Fail(UpdateText(IDS_UPD_WRITE_FAILED, m_target, QString::fromLocal8Bit(std::strerror(error))));
        return;
    }
    const QString path = m_target;
    m_silence.stop();
    m_reply = nullptr;
    m_kind = Kind::None;
    reply->deleteLater();
    const quint64 generation = ++m_generation;
    emit Block((m_received + 1023) / 1024, m_expected);
    if (generation == m_generation)
        emit Downloaded(path);
}

} // namespace kv::update
