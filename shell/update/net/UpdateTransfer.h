#pragma once
// One HTTP transfer of the update wizard at a time, asynchronous on the UI
// thread: a request whose answer is kept as bytes, or a download into a file
// of the wizard's private folder. The steps follow the reply: 0 to 2 when
// the request starts, 3 at the first header, 4 while the answer is read, 5
// when it is complete (delivered as Answer), 6 for an HTTP status other than
// 200. Cancel aborts the reply; nothing it does later is reported.
#include <QByteArray>
#include <QCryptographicHash>
#include <QNetworkAccessManager>
#include <QNetworkRequest>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QUrl>

class QNetworkReply;

namespace kv::update {

class CDownloadFolder;

class CUpdateTransfer : public QObject {
    Q_OBJECT
public:
    static constexpr qint64 kAnswerLimit = 1024 * 1024;
    static constexpr int kMaxRedirects = 5;
    // The longest a transfer waits for the service: to connect, to answer,
    // and between two parts of its answer. Beyond it the transfer fails.
    static constexpr int kSilenceLimitMs = 30000;

    explicit CUpdateTransfer(QObject* parent = nullptr);
    ~CUpdateTransfer() override;

    // "ProductName ProductVersion".
    void SetUserAgent(const QString& agent) { m_userAgent = agent; }
    // The service's base address: downloads and redirects must stay on its host.
    void SetService(const QUrl& service) { m_service = service; }
    const QUrl& Service() const { return m_service; }

    // A POST without body. False while a transfer runs.
    bool Request(const QUrl& url);
    // A GET into `folder`; `expectedBlocks` is the answer's Size (1 KiB
    // blocks), `sha256` its digest or empty. A refused address is reported
    // through Failed before anything is fetched. False while a transfer runs.
    bool Download(const QUrl& url, long long expectedBlocks, const QString& sha256, CDownloadFolder& folder);
    // Aborts the running transfer; a partly written file is removed.
    void Cancel();
    bool IsBusy() const { return m_kind != Kind::None; }
    // Shortens (tests) or restores the wait of kSilenceLimitMs.
    void SetSilenceLimit(int ms) { m_silenceLimitMs = ms; }
    int SilenceLimit() const { return m_silenceLimitMs; }
    // The timer the wait runs on (a test moves time on by it).
    QTimer& SilenceTimer() { return m_silence; }

    // "HTTP Error: %d" of the last request answered with another status.
    const QString& ErrorText() const { return m_errorText; }

signals:
    void Step(int step);
    void Answer(const QByteArray& answer);
    // A failed transfer (connection, refusal, size, digest ...); the message
    // is the user's text. A failed download has left no file behind.
    void Failed(const QString& message);
    // Download progress in KiB received; at the end the KiB of the file.
    void Block(qint64 block, qint64 expected);
    void Downloaded(const QString& path);

private:
    enum class Kind { None, Request, Download };

    QNetworkRequest MakeRequest(const QUrl& url) const;
    void Attach(QNetworkReply* reply);
    // The POST of a request, on a fresh connection.
    void Post(const QUrl& url);
    // Goes on to where a redirect answer points, or fails the transfer.
    void FollowRedirect(QNetworkReply* reply, int status);
    void OnMetaData();
    void OnReadyRead();
    void OnFinished();
    bool ReadDownload();
    void FinishDownload();
    // Ends the transfer: stops the reply, removes a partial file.
    void Stop();
    void Fail(const QString& message);
    // Lets go of a reply that is no longer the transfer's.
    void Release(QNetworkReply* reply);
    // The service was heard from: the wait starts again.
    void Heard();
    void OnSilence();

    QNetworkAccessManager m_manager;
    QTimer m_silence;
    int m_silenceLimitMs = kSilenceLimitMs;
    QString m_userAgent;
    QUrl m_service;
    Kind m_kind = Kind::None;
    QPointer<QNetworkReply> m_reply;
    quint64 m_generation = 0;
    bool m_headerSeen = false;
    int m_redirects = 0;
    QByteArray m_answer;
    QString m_errorText;
    // download
    int m_fd = -1;
    QString m_target;
    qint64 m_received = 0;
    qint64 m_limit = 0;
    long long m_expected = 0;
    QString m_sha256;
    QCryptographicHash m_hash{QCryptographicHash::Sha256};
};

} // namespace kv::update
