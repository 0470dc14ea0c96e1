/*
 * Implements the checks a download goes through and the private folder its file is written into.
 * ParseServiceUrl fixes the service base. RequestUrl builds the check's request on that base, and
 * CheckDownloadUrl and CheckRedirect judge every later address against it. RefusalText turns a
 * verdict into the user's message. DownloadFileName yields the plain name that
 * CDownloadFolder::CreateFile opens, and ReadCountFits and DigestMatches judge the finished
 * content.
 */
#include "DownloadSafety.h"
#include "UpdateText.h"
#include <QDir>
#include <QFile>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace kv::update {

using namespace kv::resources;

namespace {

bool IsWebScheme(const QUrl& url)
{
    const QString s = url.scheme();
    return s == u"http" || s == u"https";
}

bool SameHost(const QUrl& a, const QUrl& b)
{
    // A service with an empty host never matches, not even an address whose host is also empty.
    return !a.host().isEmpty() && a.host().compare(b.host(), Qt::CaseInsensitive) == 0;
}

} // namespace

bool ParseServiceUrl(const QString& text, QUrl& service, QString* error)
{
    QUrl url(text.trimmed(), QUrl::StrictMode);
    // A query or fragment is refused because RequestUrl appends its own path and query directly
    // after the base text.
    if (!url.isValid() || !IsWebScheme(url) || url.host().isEmpty() || url.hasQuery() || url.hasFragment()) {
        if (error)
            *error = UpdateText(IDS_UPD_BAD_SERVICE, text);
        return false;
    }
    service = url;
    return true;
}

QUrl RequestUrl(const QUrl& service, const QString& query)
{
    QByteArray base = service.toEncoded();
    while (base.endsWith('/'))
        base.chop(1);
    // The query's separators stay as they are ("+" joins the products);
    // everything else that is not plain is escaped.
    return QUrl::fromEncoded(base + "/updates.aspx?lang=en" + QUrl::toPercentEncoding(query, "&=+"),
                             QUrl::StrictMode);
}

UrlVerdict CheckDownloadUrl(const QUrl& service, const QUrl& url)
{
    if (!url.isValid() || url.isRelative() || !IsWebScheme(url) || url.host().isEmpty())
        return UrlVerdict::BadUrl;
    if (!SameHost(service, url))
        return UrlVerdict::OtherHost;
    if (service.scheme() == u"https" && url.scheme() == u"http")
        return UrlVerdict::Downgrade;
    return UrlVerdict::Allowed;
}

UrlVerdict CheckRedirect(const QUrl& service, const QUrl& from, const QUrl& to)
{
    const UrlVerdict v = CheckDownloadUrl(service, to);
    if (v != UrlVerdict::Allowed)
        return v;
    // CheckDownloadUrl only compares against the service's scheme; this also compares against the
    // hop's own scheme, so under an http service a chain that has reached https cannot fall back
    // to http.
    if (from.scheme() == u"https" && to.scheme() == u"http")
        return UrlVerdict::Downgrade;
    return UrlVerdict::Allowed;
}

QString RefusalText(UrlVerdict verdict, const QUrl& service, const QUrl& url)
{
    const QString shown = url.toDisplayString();
    switch (verdict) {
    case UrlVerdict::OtherHost:
        return UpdateText(IDS_UPD_OTHER_HOST, shown, service.host());
    case UrlVerdict::Downgrade:
        return UpdateText(IDS_UPD_DOWNGRADE, shown);
    case UrlVerdict::BadUrl:
    // Allowed has no refusal text of its own and gets the same bad-address message as BadUrl.
    case UrlVerdict::Allowed:
        break;
    }
    return UpdateText(IDS_UPD_BAD_URL, shown);
}

bool DownloadFileName(const QUrl& url, QString& name)
{
    name.clear();
    // The path is taken encoded so that a "%2F" is not read as a separator. For example,
    // ".../a%2Fb" gives the segment "a%2Fb", which decodes to "a/b" and is refused by the '/'
    // check.
    const QByteArray path = url.path(QUrl::FullyEncoded).toLatin1();
    // With no '/' in the path, lastIndexOf gives -1 and the whole path is the segment; a path
    // ending in '/' gives an empty segment, which is refused.
    const QByteArray last = path.mid(path.lastIndexOf('/') + 1);
    const QByteArray decoded = QByteArray::fromPercentEncoding(last);
    if (decoded.isEmpty() || decoded == "." || decoded == "..")
        return false;
    for (char c : decoded) {
        const unsigned char u = static_cast<unsigned char>(c);
        // Bytes from 0x80 up pass, so UTF-8 names are kept and decoded as UTF-8.
        if (u < 0x20 || u == 0x7f || c == '/' || c == '\\')
            return false;
    }
    name = QString::fromUtf8(decoded);
    return true;
}

long long ReadCount(long long bytes)
{
    // Examples: 0 bytes gives 1 read, 2048 bytes gives 2 + 1 = 3, and 2049 bytes gives 3 + 1 = 4.
    return (bytes + 1023) / 1024 + 1;
}

bool ReadCountFits(long long expectedBlocks, long long bytes)
{
    const long long reads = ReadCount(bytes);
    // Example: 3 expected blocks accept 3 reads (1025 to 2048 bytes) or 4 reads (2049 to 3072
    // bytes).
    return expectedBlocks <= reads && reads <= expectedBlocks + 1;
}

bool DigestMatches(const QByteArray& sha256, const QString& expectedHex)
{
    // toHex gives lower case, so the expected text is lowered to match it; an empty expected text
    // never equals a digest's hex.
    return sha256.toHex() == expectedHex.trimmed().toLower().toLatin1();
}

CDownloadFolder::~CDownloadFolder()
{
    // rmdir only removes a folder that holds nothing; a kept download stays.
    if (!m_path.isEmpty())
        ::rmdir(QFile::encodeName(m_path).constData());
}

QString CDownloadFolder::Ensure(QString* error)
{
    // A folder removed from outside since the last call is created again, under a new name.
    if (!m_path.isEmpty() && QDir(m_path).exists())
        return m_path;
    m_path.clear();
    QByteArray root = qgetenv("TMPDIR");
    if (root.isEmpty())
        root = "/tmp";
    // A lone "/" is kept when TMPDIR is the root; "/var/tmp//" becomes "/var/tmp".
    while (root.size() > 1 && root.endsWith('/'))
        root.chop(1);
    QByteArray pattern = root + "/kv-update-XXXXXX";
    // mkdtemp creates the folder fresh, with mode 0700.
    if (!::mkdtemp(pattern.data())) {
        if (error)
            *error = UpdateText(IDS_UPD_NO_FOLDER, QString::fromLocal8Bit(std::strerror(errno)));
        return QString();
    }
    m_path = QFile::decodeName(pattern);
    return m_path;
}

int CDownloadFolder::CreateFile(const QString& name, QString& path, QString* error)
{
    const QString folder = Ensure(error);
    if (folder.isEmpty())
        return -1;
    // The name comes from DownloadFileName in the shown caller, so it holds no '/' and the file
    // lies directly in the folder.
    path = folder + u'/' + name;
    const QByteArray native = QFile::encodeName(path);
    // Only this run writes into the folder, so a file already there is its
    // own earlier download of the same name.
    ::unlink(native.constData());
    // O_EXCL with O_NOFOLLOW makes the open fail, rather than write through it, if anything
    // appears at the path between the unlink and the open.
    const int fd = ::open(native.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0 && error)
        *error = UpdateText(IDS_UPD_CREATE_FAILED, path, QString::fromLocal8Bit(std::strerror(errno)));
    return fd;
}

} // namespace kv::update
