#pragma once
// The checks a download passes before and while it is fetched: the address
// must lie on the update service's own host and keep its https, the file
// name must be a plain name, the file goes into a private folder created
// for one wizard run, its size is bounded by what the service announced and
// its content must match the service's digest when one is given.
#include <QByteArray>
#include <QString>
#include <QUrl>

namespace kv::update {

// The service's base address from its setting; false with a message for an
// address that is not absolute http or https with a host.
bool ParseServiceUrl(const QString& text, QUrl& service, QString* error = nullptr);
// The request of the update check: base + "/updates.aspx?lang=en" + query.
QUrl RequestUrl(const QUrl& service, const QString& query);

enum class UrlVerdict { Allowed, BadUrl, OtherHost, Downgrade };
// A download address: http or https on the service's host; http under an
// https service is a downgrade.
UrlVerdict CheckDownloadUrl(const QUrl& service, const QUrl& url);
// A redirect from `from` to `to`: as a download address, and never from
// https to http.
UrlVerdict CheckRedirect(const QUrl& service, const QUrl& from, const QUrl& to);
// The user's text for a refused address.
QString RefusalText(UrlVerdict verdict, const QUrl& service, const QUrl& url);

// The url path's last segment after percent-decoding; false (name empty)
// for an empty name, "." or "..", and for a name holding '/', '\', NUL or
// another control character.
bool DownloadFileName(const QUrl& url, QString& name);

// Reads the download takes for a number of bytes: full 1 KiB blocks and a
// last partial one, plus the final empty read.
long long ReadCount(long long bytes);
// The announced block count must satisfy expected <= reads <= expected + 1.
bool ReadCountFits(long long expectedBlocks, long long bytes);

// Lower-case hexadecimal SHA-256 text comparison (blanks around ignored).
bool DigestMatches(const QByteArray& sha256, const QString& expectedHex);

// One private folder per wizard run, created on first use with mode 0700
// under $TMPDIR (else /tmp); removed at the end when nothing was kept in it.
class CDownloadFolder {
public:
    CDownloadFolder() = default;
    ~CDownloadFolder();
    CDownloadFolder(const CDownloadFolder&) = delete;
    CDownloadFolder& operator=(const CDownloadFolder&) = delete;

    // The folder, created now when it does not exist yet; empty on failure.
    QString Ensure(QString* error = nullptr);
    QString Path() const { return m_path; }

    // Creates `name` in the folder exclusively and without following a
    // link; an earlier file of that name (this run's own) is replaced.
    // Returns the descriptor (-1 on failure with `error` set).
    int CreateFile(const QString& name, QString& path, QString* error = nullptr);

private:
    QString m_path;
};

} // namespace kv::update
