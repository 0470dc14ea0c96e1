#include "DesktopRegistration.h"
#include <QBuffer>
#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QImageWriter>
#include <QGuiApplication>
#include <QMimeDatabase>
#include <QPainter>
#include <QPainterPath>
#include <QProcess>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStandardPaths>
#include <QUrl>
#include <algorithm>
#include <map>
#include <set>
#include <sys/stat.h>

namespace kv {

namespace {

QString Q(const std::string& s) { return QString::fromStdString(s); }

std::string Marker(const DesktopRegistration& r)
{
    return "Desktop registration of " + r.id;
}

// A type's icon belongs to the type: every program that registers the type
// writes the same file.
std::string TypeMarker(const std::string& mimeType)
{
    return "Desktop registration of the type " + mimeType;
}

std::string XmlEscape(const std::string& s)
{
    std::string r;
    for (char c : s) {
        switch (c) {
        case '&': r += "&amp;"; break;
        case '<': r += "&lt;"; break;
        case '>': r += "&gt;"; break;
        case '"': r += "&quot;"; break;
        default: r += c;
        }
    }
    return r;
}

// The string escapes of a desktop entry value.
std::string EntryEscape(const std::string& s)
{
    std::string r;
    for (char c : s) {
        switch (c) {
        case '\\': r += "\\\\"; break;
        case '\n': r += "\\n"; break;
        case '\t': r += "\\t"; break;
        case '\r': r += "\\r"; break;
        default: r += c;
        }
    }
    return r;
}

// A ';' inside one item of a list value is escaped as well.
std::string ListItemEscape(const std::string& s)
{
    std::string r;
    for (char c : EntryEscape(s)) {
        if (c == ';')
            r += "\\;";
        else
            r += c;
    }
    return r;
}

QByteArray PngBytes(const QImage& image, const std::string& marker)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "png");
    writer.setText("Software", Q(marker));
    if (!writer.write(image))
        return QByteArray();
    return bytes;
}

enum class WriteResult { Unchanged, Written, Failed };

WriteResult WriteIfDifferent(const QString& path, const QByteArray& bytes)
{
    QFile existing(path);
    if (existing.open(QIODevice::ReadOnly) && existing.readAll() == bytes)
        return WriteResult::Unchanged;
    existing.close();
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return WriteResult::Failed;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return WriteResult::Failed;
    if (file.write(bytes) != bytes.size())
        return WriteResult::Failed;
    return file.commit() ? WriteResult::Written : WriteResult::Failed;
}

std::string SizeFolder(const DesktopIcon& icon)
{
    return std::to_string(icon.width()) + "x" + std::to_string(icon.height());
}

// What the file system tells of a file: a file replaced, rewritten, grown or
// touched since shows a different one.
std::string PathIdentity(const QString& path, bool fileOnly)
{
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0 || (fileOnly && !S_ISREG(st.st_mode)))
        return std::string();
    return std::to_string(st.st_size) + " " + std::to_string(st.st_mtim.tv_sec) + "."
           + std::to_string(st.st_mtim.tv_nsec) + " " + std::to_string(st.st_ino) + " " + std::to_string(st.st_dev);
}

std::string FileIdentity(const QString& path)
{
    return PathIdentity(path, true);
}

std::string Encoded(const QString& s)
{
    return QUrl::toPercentEncoding(s, "/*?").toStdString();
}

// What the last registration left: per icon file, the recipe that it was
// drawn from and the file's identity then (an icon whose file still shows that
// identity and whose recipe is the same holds what would be written); and the
// answers of the installed types for the globs, with the identity of the
// files those answers came from.
class RegistrationStamp {
public:
    explicit RegistrationStamp(QString path) : path_(std::move(path))
    {
        QFile f(path_);
        if (!f.open(QIODevice::ReadOnly))
            return;
        read_ = f.read(256 * 1024);
        DesktopRegistrationStamp stamp = ParseDesktopRegistrationStamp(read_);
        icons_ = std::move(stamp.icons);
        claims_ = std::move(stamp.claims);
        typesIdentity_ = std::move(stamp.typesIdentity);
    }

    bool InPlace(const QString& file, const std::string& recipe) const
    {
        const auto it = icons_.find(Encoded(file));
        if (it == icons_.end() || it->second.first != recipe)
            return false;
        const std::string identity = FileIdentity(file);
        return !identity.empty() && identity == it->second.second;
    }
    // The file holds what the recipe draws.
    void Record(const QString& file, const std::string& recipe)
    {
        const std::string identity = FileIdentity(file);
        if (!identity.empty())
            now_ += "icon\t" + Encoded(file) + "\t" + recipe + "\t" + identity + "\n";
    }

    // The installed type that claims the glob, as the installed types answered
    // last time while their files still show the same identity; else asked.
    std::string Claimant(DesktopDatabase& database, const std::string& glob, const std::string& typesIdentity)
    {
        const std::string key = Encoded(QString::fromStdString(glob));
        const auto it = claims_.find(key);
        const std::string claimant = !typesIdentity.empty() && typesIdentity == typesIdentity_ && it != claims_.end()
                                         ? it->second
                                         : database.ClaimingType(glob);
        answers_ += "claim\t" + key + "\t" + Encoded(QString::fromStdString(claimant)) + "\n";
        return claimant;
    }

    // Written only when it says something new: an unchanged start writes
    // nothing. The answers hold for the types' files as they are now.
    void Save(const std::string& typesIdentity) const
    {
        std::string text = now_;
        if (!typesIdentity.empty())
            text += "types\t" + typesIdentity + "\n" + answers_;
        if (QByteArray::fromStdString(text) == read_)
            return;
        if (text.empty()) {
            QFile::remove(path_);
            return;
        }
        if (!QDir().mkpath(QFileInfo(path_).absolutePath()))
            return;
        // A stamp that cannot be written costs the next start a full check.
        QSaveFile f(path_);
        if (f.open(QIODevice::WriteOnly) && f.write(text.data(), qint64(text.size())) == qint64(text.size()))
            f.commit();
    }

private:
    QString path_;
    QByteArray read_;
    std::map<std::string, std::pair<std::string, std::string>> icons_;
    std::map<std::string, std::string> claims_;
    std::string typesIdentity_;
    std::string now_, answers_;
};

QString StampPath(const std::string& home, const DesktopRegistration& r)
{
    return Q(home + "/" + r.id + "/desktop-registration.stamp");
}

// Names what an icon file of the registration holds: the picture's recipe,
// the marker written with it and the build that draws it.
std::string RecipeKey(const std::string& build, const std::string& marker, const DesktopIcon& icon)
{
    QCryptographicHash h(QCryptographicHash::Sha1);
    h.addData(QByteArray::fromStdString(build + "\n" + marker + "\n" + icon.Recipe()));
    return h.result().toHex().toStdString();
}

struct Paths {
    QString package, entry, programIcon;
    std::vector<QString> typeIcons; // one per type, empty without an icon
};

// The desktop's cache of the types each program opens (what `mimeopen` and
// the file managers' "Open With" read) does not list the entry yet: it is
// missing or older than the entry, as when the entry was written while the
// tool that writes the cache was not installed.
bool ProgramCacheBehind(const QString& entry, const std::string& home)
{
    const QFileInfo written(entry);
    if (!written.exists())
        return false;
    const QFileInfo cache(Q(home + "/applications/mimeinfo.cache"));
    return !cache.exists() || cache.lastModified() < written.lastModified();
}

Paths PathsOf(const DesktopRegistration& r, const std::string& home)
{
    Paths p;
    const std::string base = home + "/";
    p.package = Q(base + "mime/packages/" + r.id + ".xml");
    p.entry = Q(base + "applications/" + r.id + ".desktop");
    if (!r.programIcon.isNull())
        p.programIcon = Q(base + "icons/hicolor/" + SizeFolder(r.programIcon) + "/apps/" + r.id + ".png");
    for (const DesktopFileType& t : r.types)
        p.typeIcons.push_back(t.icon.isNull() ? QString()
                                              : Q(base + "icons/hicolor/" + SizeFolder(t.icon) + "/mimetypes/"
                                                  + MimeIconName(t.mimeType) + ".png"));
    return p;
}

// '*' and '?', letters in either case; a glob with a bracket goes to the
// full wildcard syntax.
bool GlobMatches(const std::string& glob, const std::string& name)
{
    const QString g = Q(glob), n = Q(name);
    if (g.contains(QLatin1Char('['))) {
        const QRegularExpression re(QRegularExpression::wildcardToRegularExpression(g),
                                    QRegularExpression::CaseInsensitiveOption);
        return re.match(n).hasMatch();
    }
    // The last star and where the name stood then: a mismatch lets that star
    // take one more character.
    qsizetype gi = 0, ni = 0, star = -1, resume = 0;
    while (ni < n.size()) {
        if (gi < g.size() && g[gi] == QLatin1Char('*')) {
            star = gi++;
            resume = ni;
        } else if (gi < g.size()
                   && (g[gi] == QLatin1Char('?') || g[gi].toCaseFolded() == n[ni].toCaseFolded())) {
            ++gi;
            ++ni;
        } else if (star >= 0) {
            gi = star + 1;
            ni = ++resume;
        } else {
            return false;
        }
    }
    while (gi < g.size() && g[gi] == QLatin1Char('*'))
        ++gi;
    return gi == g.size();
}

// The types a package file defines.
std::set<std::string> TypesOfPackage(const QString& path)
{
    std::set<std::string> types;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return types;
    return DesktopPackageTypes(f.read(1024 * 1024).toStdString());
}

// Whether a package in the folder other than `own` defines the type.
bool OtherPackageDefines(const QString& packages, const QString& own, const std::string& mimeType)
{
    const QFileInfo ownInfo(own);
    QDirIterator it(packages, {QStringLiteral("*.xml")}, QDir::Files);
    while (it.hasNext()) {
        const QString path = it.next();
        if (QFileInfo(path) == ownInfo)
            continue;
        if (TypesOfPackage(path).count(mimeType))
            return true;
    }
    return false;
}

bool CarriesMarker(const QString& path, const std::string& marker)
{
    if (path.endsWith(".png")) {
        QImageReader reader(path);
        return reader.text("Software") == Q(marker);
    }
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    return f.read(64 * 1024).contains(QByteArray::fromStdString(marker));
}

// Removes the icons of the types that the registration's earlier package
// defined and that it no longer has (an earlier naming, say), unless another
// program's package still defines them; true when one was removed.
bool RemoveStaleIcons(const std::string& home, const std::set<std::string>& earlier,
                      const DesktopRegistration& r, const QString& package, const std::string& marker,
                      DesktopRegistrationResult& result)
{
    bool removed = false;
    const QString packages = Q(home + "/mime/packages");
    const QDir hicolor(Q(home + "/icons/hicolor"));
    const QStringList sizes = hicolor.entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const std::string& type : earlier) {
        const bool kept = std::any_of(r.types.begin(), r.types.end(),
                                      [&type](const DesktopFileType& t) { return t.mimeType == type; });
        if (kept || OtherPackageDefines(packages, package, type))
            continue;
        for (const QString& size : sizes) {
            const QString path = hicolor.filePath(size + "/mimetypes/" + Q(MimeIconName(type)) + ".png");
            if (!QFileInfo::exists(path) || !(CarriesMarker(path, marker) || CarriesMarker(path, TypeMarker(type))))
                continue;
            if (QFile::remove(path)) {
                removed = true;
                result.changed = true;
                result.written.push_back(path.toStdString());
            } else {
                result.ok = false;
            }
        }
    }
    return removed;
}

} // namespace

DesktopRegistrationStamp ParseDesktopRegistrationStamp(const QByteArray& text)
{
    DesktopRegistrationStamp stamp;
    for (const QByteArray& line : text.split('\n')) {
        const QList<QByteArray> fields = line.split('\t');
        if (fields.size() == 4 && fields[0] == "icon")
            stamp.icons[fields[1].toStdString()] = {fields[2].toStdString(), fields[3].toStdString()};
        else if (fields.size() == 3 && fields[0] == "claim")
            stamp.claims[fields[1].toStdString()] = QByteArray::fromPercentEncoding(fields[2]).toStdString();
        else if (fields.size() == 2 && fields[0] == "types")
            stamp.typesIdentity = fields[1].toStdString();
    }
    return stamp;
}

std::set<std::string> DesktopPackageTypes(const std::string& text)
{
    // <mime-type type="...">, blanks of any kind between the two.
    std::set<std::string> types;
    static const std::string blanks = " \t\r\n";
    for (std::size_t p = text.find("<mime-type"); p != std::string::npos; p = text.find("<mime-type", p + 1)) {
        std::size_t q = p + 10;
        const std::size_t attribute = text.find_first_not_of(blanks, q);
        if (attribute == q || attribute == std::string::npos || text.compare(attribute, 6, "type=\"") != 0)
            continue;
        q = attribute + 6;
        const std::size_t end = text.find('"', q);
        if (end != std::string::npos && end > q)
            types.insert(text.substr(q, end - q));
    }
    return types;
}

DesktopIcon::DesktopIcon(const QImage& image) : size_(image.size())
{
    if (image.isNull())
        return;
    drawing_ = std::make_shared<Drawing>();
    drawing_->image = image;
    drawing_->drawn = true;
    // A picture at hand is named by its pixels.
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    QCryptographicHash h(QCryptographicHash::Sha1);
    for (int y = 0; y < argb.height(); ++y)
        h.addData(QByteArrayView(reinterpret_cast<const char*>(argb.constScanLine(y)), argb.width() * 4));
    recipe_ = "image " + std::to_string(image.width()) + "x" + std::to_string(image.height()) + " "
              + h.result().toHex().toStdString();
}

DesktopIcon::DesktopIcon(std::string recipe, QSize size, std::function<QImage()> draw)
    : recipe_(std::move(recipe)), size_(size), drawing_(std::make_shared<Drawing>())
{
    drawing_->draw = std::move(draw);
}

const QImage& DesktopIcon::Image() const
{
    static const QImage none;
    if (!drawing_)
        return none;
    if (!drawing_->drawn) {
        drawing_->drawn = true;
        drawing_->image = drawing_->draw ? drawing_->draw() : QImage();
    }
    return drawing_->image;
}

DesktopIcon SheetIconRecipe(const QString& text, const QColor& band)
{
    // Null where the picture would be (no fonts to draw the name with).
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return DesktopIcon();
    return DesktopIcon("sheet " + text.toStdString() + " " + band.name(QColor::HexArgb).toStdString(), QSize(48, 48),
                       [text, band] { return SheetIcon(text, band); });
}

QImage SheetIcon(const QString& text, const QColor& band)
{
    // Without a GUI application there are no fonts to draw the name with.
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return QImage();
    QImage image(48, 48, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath sheet;
    sheet.moveTo(8, 2);
    sheet.lineTo(32, 2);
    sheet.lineTo(42, 12);
    sheet.lineTo(42, 46);
    sheet.lineTo(8, 46);
    sheet.closeSubpath();
    p.fillPath(sheet, QColor(250, 250, 250));
    p.setPen(QPen(QColor(90, 90, 90), 1.5));
    p.drawPath(sheet);
    p.fillRect(QRectF(8.75, 26, 32.5, 14), band);
    QFont f = p.font();
    f.setBold(true);
    f.setPixelSize(10);
    p.setFont(f);
    p.setPen(Qt::white);
    p.drawText(QRectF(8, 26, 34, 14), Qt::AlignCenter, text);
    p.end();
    return image;
}

std::string MimeIconName(const std::string& mimeType)
{
    std::string r = mimeType;
    for (char& c : r)
        if (c == '/')
            c = '-';
    return r;
}

std::string QuoteExecArgument(const std::string& argument)
{
    static const std::string reserved = " \t\n\"'\\><~|&;$*?#()`";
    std::string arg;
    for (char c : argument) {
        if (c == '%')
            arg += "%%";
        else
            arg += c;
    }
    bool quote = arg.empty() || arg.find_first_of(reserved) != std::string::npos;
    if (quote) {
        std::string q = "\"";
        for (char c : arg) {
            if (c == '"' || c == '`' || c == '$' || c == '\\')
                q += '\\';
            q += c;
        }
        q += '"';
        arg = q;
    }
    // The string escapes apply to the quoted form as well.
    return EntryEscape(arg);
}

std::string DesktopPackageText(const DesktopRegistration& r, const std::vector<const DesktopFileType*>& types,
                               const std::vector<std::vector<std::string>>& globs)
{
    std::string s = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    s += "<!-- " + XmlEscape(Marker(r)) + " -->\n";
    s += "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n";
    for (std::size_t i = 0; i < types.size(); ++i) {
        const DesktopFileType& t = *types[i];
        s += "  <mime-type type=\"" + XmlEscape(t.mimeType) + "\">\n";
        s += "    <comment>" + XmlEscape(t.comment) + "</comment>\n";
        if (!t.icon.isNull())
            s += "    <icon name=\"" + XmlEscape(MimeIconName(t.mimeType)) + "\"/>\n";
        for (const std::string& g : globs[i])
            s += "    <glob pattern=\"" + XmlEscape(g) + "\"/>\n";
        s += "  </mime-type>\n";
    }
    s += "</mime-info>\n";
    return s;
}

std::string DesktopEntryText(const DesktopRegistration& r, const std::vector<const DesktopFileType*>& types)
{
    std::string s = "# " + Marker(r) + "\n";
    s += "[Desktop Entry]\n";
    s += "Type=Application\n";
    s += "Name=" + EntryEscape(r.name) + "\n";
    if (!r.comment.empty())
        s += "Comment=" + EntryEscape(r.comment) + "\n";
    s += "Exec=" + r.exec + "\n";
    if (!r.programIcon.isNull())
        s += "Icon=" + EntryEscape(r.id) + "\n";
    s += "Terminal=false\n";
    s += "Categories=Utility;\n";
    s += "MimeType=";
    for (const DesktopFileType* t : types)
        s += ListItemEscape(t->mimeType) + ";";
    s += "\n";
    return s;
}

const std::vector<DesktopFileType>& MakerFileTypes()
{
    static const std::vector<DesktopFileType> types = {
        {"application/x-korvath-pack", "Korvath pack file", {"*.ak1", "*.ak2", "*.ak3"},
         SheetIconRecipe(QStringLiteral("AK"), QColor(200, 60, 40))},
        {"application/x-korvath-cell", "Korvath cell file", {"*.az?"},
         SheetIconRecipe(QStringLiteral("AZ"), QColor(150, 80, 170))},
        {"application/x-korvath-online-data", "Korvath online data", {"*.lad"},
         SheetIconRecipe(QStringLiteral("LAD"), QColor(40, 150, 70))},
        {"application/x-korvath-firmware", "Korvath firmware container",
         {"*.zmx", "*.zx2", "*.dq3", "*.val", "*.m", "*.l", "*.xl", "*.xxl"},
         SheetIconRecipe(QStringLiteral("FW"), QColor(20, 90, 170))},
        {"application/x-korvath-parameters", "Korvath vantor parameter file", {"*.vpf"},
         SheetIconRecipe(QStringLiteral("VPF"), QColor(200, 130, 20))},
    };
    return types;
}

const DesktopFileType* MakerFileTypeOfExtension(const std::string& extension)
{
    if (extension.empty())
        return nullptr;
    const std::string name = "x" + extension;
    for (const DesktopFileType& t : MakerFileTypes())
        for (const std::string& g : t.globs)
            if (GlobMatches(g, name))
                return &t;
    return nullptr;
}

std::string DesktopDatabase::ClaimingType(const std::string& glob)
{
    // A file name that the glob matches: "*.ak1" -> "x.ak1".
    std::string name = glob;
    for (char& c : name)
        if (c == '*' || c == '?')
            c = 'x';
    static QMimeDatabase db;
    for (const QMimeType& t : db.mimeTypesForFileName(Q(name)))
        if (!t.isDefault())
            return t.name().toStdString();
    return std::string();
}

void DesktopDatabase::RunTool(const std::string& program, const std::vector<std::string>& arguments)
{
    const QString path = QStandardPaths::findExecutable(Q(program));
    if (path.isEmpty())
        return;
    QStringList args;
    for (const std::string& a : arguments)
        args << Q(a);
    QProcess p;
    p.setProgram(path);
    p.setArguments(args);
    p.setStandardOutputFile(QProcess::nullDevice());
    p.setStandardErrorFile(QProcess::nullDevice());
    p.start();
    if (p.waitForStarted(5000) && !p.waitForFinished(30000)) {
        p.kill();
        p.waitForFinished(1000);
    }
}

std::string DesktopDatabase::DataHome()
{
    QByteArray home = qgetenv("XDG_DATA_HOME");
    if (!home.isEmpty() && QDir::isAbsolutePath(QString::fromLocal8Bit(home)))
        return home.toStdString();
    return (QDir::homePath() + "/.local/share").toStdString();
}

std::string DesktopDatabase::BuildIdentity()
{
    const QString program =
        QCoreApplication::instance() ? QCoreApplication::applicationFilePath() : QString();
    return program.toStdString() + " " + (program.isEmpty() ? std::string() : FileIdentity(program)) + " Qt "
           + qVersion();
}

std::string DesktopDatabase::InstalledTypesIdentity()
{
    return std::string();
}

namespace {

// The installed types as QMimeDatabase reads them: each data folder's
// compiled cache, else its packages, else the database built into Qt.
class SystemDesktopDatabase : public DesktopDatabase {
public:
    std::string InstalledTypesIdentity() override
    {
        std::string identity = std::string("Qt ") + qVersion();
        for (const QString& dir : QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation))
            identity += " | " + Encoded(dir) + " " + PathIdentity(dir + "/mime/mime.cache", true) + " "
                        + PathIdentity(dir + "/mime/packages", false);
        return identity;
    }
};

} // namespace

DesktopDatabase& DefaultDesktopDatabase()
{
    static SystemDesktopDatabase db;
    return db;
}

DesktopRegistrationResult RegisterDesktopTypes(const DesktopRegistration& r, DesktopDatabase& database)
{
    DesktopRegistrationResult result;
    const std::string home = database.DataHome();
    const std::string marker = Marker(r);
    const Paths paths = PathsOf(r, home);
    bool iconsChanged = false;
    auto note = [&](WriteResult w, const QString& path) {
        if (w == WriteResult::Written) {
            result.changed = true;
            result.written.push_back(path.toStdString());
        }
        if (w == WriteResult::Failed)
            result.ok = false;
        return w != WriteResult::Failed;
    };

    // A type of this registration's earlier package (named otherwise then)
    // claims the globs for no other program.
    const std::set<std::string> earlier = TypesOfPackage(paths.package);
    std::vector<const DesktopFileType*> types;
    std::vector<std::vector<std::string>> globs;
    RegistrationStamp stamp(StampPath(home, r));
    const std::string typesIdentity = database.InstalledTypesIdentity();
    const std::string build = database.BuildIdentity();
    // An icon in place is neither drawn nor read.
    auto writeIcon = [&](const DesktopIcon& icon, const QString& path, const std::string& owner) {
        const std::string recipe = RecipeKey(build, owner, icon);
        if (stamp.InPlace(path, recipe)) {
            stamp.Record(path, recipe);
            return WriteResult::Unchanged;
        }
        const QByteArray png = PngBytes(icon.Image(), owner);
        const WriteResult w = png.isEmpty() ? WriteResult::Failed : WriteIfDifferent(path, png);
        if (w != WriteResult::Failed)
            stamp.Record(path, recipe);
        return w;
    };
    for (std::size_t i = 0; i < r.types.size(); ++i) {
        const DesktopFileType& t = r.types[i];
        if (!t.icon.isNull()) {
            const WriteResult w = writeIcon(t.icon, paths.typeIcons[i], TypeMarker(t.mimeType));
            iconsChanged |= w == WriteResult::Written;
            if (!note(w, paths.typeIcons[i])) {
                result.skippedTypes.push_back(t.mimeType);
                continue;
            }
        }
        std::vector<std::string> own;
        for (const std::string& g : t.globs) {
            const std::string claimant = stamp.Claimant(database, g, typesIdentity);
            if (!claimant.empty() && claimant != t.mimeType && !earlier.count(claimant))
                result.cededGlobs.push_back(g);
            else
                own.push_back(g);
        }
        types.push_back(&t);
        globs.push_back(own);
    }
    if (!r.programIcon.isNull()) {
        const WriteResult w = writeIcon(r.programIcon, paths.programIcon, marker);
        iconsChanged |= w == WriteResult::Written;
        note(w, paths.programIcon);
    }

    // Icons of types this registration no longer has.
    iconsChanged |= RemoveStaleIcons(home, earlier, r, paths.package, marker, result);

    const WriteResult package =
        WriteIfDifferent(paths.package, QByteArray::fromStdString(DesktopPackageText(r, types, globs)));
    note(package, paths.package);
    const WriteResult entry = WriteIfDifferent(paths.entry, QByteArray::fromStdString(DesktopEntryText(r, types)));
    note(entry, paths.entry);

    if (package == WriteResult::Written)
        database.RunTool("update-mime-database", {home + "/mime"});
    if (entry == WriteResult::Written || ProgramCacheBehind(paths.entry, home))
        database.RunTool("update-desktop-database", {home + "/applications"});
    if (iconsChanged && QFileInfo::exists(Q(home + "/icons/hicolor/index.theme")))
        database.RunTool("gtk-update-icon-cache", {"-q", "-t", home + "/icons/hicolor"});
    // The answers stand for the installed types as the tools left them: the
    // package written now only confirms globs this registration owns already.
    stamp.Save(package == WriteResult::Written ? database.InstalledTypesIdentity() : typesIdentity);
    return result;
}

DesktopRegistrationResult UnregisterDesktopTypes(const DesktopRegistration& r, DesktopDatabase& database)
{
    DesktopRegistrationResult result;
    const std::string home = database.DataHome();
    const std::string marker = Marker(r);
    const Paths paths = PathsOf(r, home);
    bool package = false, entry = false;
    auto remove = [&](const QString& path, const std::string& owner) {
        if (path.isEmpty() || !QFileInfo::exists(path) || !CarriesMarker(path, owner))
            return false;
        if (!QFile::remove(path)) {
            result.ok = false;
            return false;
        }
        result.changed = true;
        result.written.push_back(path.toStdString());
        return true;
    };
    // A type's icon stays while another program's package defines the type.
    const std::set<std::string> earlier = TypesOfPackage(paths.package);
    RemoveStaleIcons(home, earlier, r, paths.package, marker, result);
    const QString packages = Q(home + "/mime/packages");
    for (std::size_t i = 0; i < paths.typeIcons.size(); ++i) {
        const QString& icon = paths.typeIcons[i];
        const std::string& type = r.types[i].mimeType;
        if (icon.isEmpty() || OtherPackageDefines(packages, paths.package, type))
            continue;
        if (CarriesMarker(icon, TypeMarker(type)))
            remove(icon, TypeMarker(type));
        else
            remove(icon, marker);
    }
    remove(paths.programIcon, marker);
    package = remove(paths.package, marker);
    entry = remove(paths.entry, marker);
    // The stamp goes with the files it speaks of.
    if (!r.id.empty()) {
        QFile::remove(StampPath(home, r));
        QDir().rmdir(Q(home + "/" + r.id));
    }
    if (package)
        database.RunTool("update-mime-database", {home + "/mime"});
    if (entry)
        database.RunTool("update-desktop-database", {home + "/applications"});
    return result;
}

} // namespace kv
