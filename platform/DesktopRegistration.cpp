#include "DesktopRegistration.h"
#include <QBuffer>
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
#include <algorithm>
#include <set>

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

std::string SizeFolder(const QImage& image)
{
    return std::to_string(image.width()) + "x" + std::to_string(image.height());
}

struct Paths {
    QString package, entry, programIcon;
    std::vector<QString> typeIcons; // one per type, empty without an icon
};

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

bool GlobMatches(const std::string& glob, const std::string& name)
{
    const QRegularExpression re(QRegularExpression::wildcardToRegularExpression(Q(glob)),
                                QRegularExpression::CaseInsensitiveOption);
    return re.match(Q(name)).hasMatch();
}

// The types a package file defines.
std::set<std::string> TypesOfPackage(const QString& path)
{
    std::set<std::string> types;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return types;
    static const QRegularExpression type(QStringLiteral("<mime-type\\s+type=\"([^\"]+)\""));
    const QString text = QString::fromUtf8(f.read(1024 * 1024));
    for (auto it = type.globalMatch(text); it.hasNext();)
        types.insert(it.next().captured(1).toStdString());
    return types;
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
         SheetIcon(QStringLiteral("AK"), QColor(200, 60, 40))},
        {"application/x-korvath-cell", "Korvath cell file", {"*.az?"},
         SheetIcon(QStringLiteral("AZ"), QColor(150, 80, 170))},
        {"application/x-korvath-online-data", "Korvath online data", {"*.lad"},
         SheetIcon(QStringLiteral("LAD"), QColor(40, 150, 70))},
        {"application/x-korvath-firmware", "Korvath firmware container",
         {"*.zmx", "*.zx2", "*.dq3", "*.val", "*.m", "*.l", "*.xl", "*.xxl"},
         SheetIcon(QStringLiteral("FW"), QColor(20, 90, 170))},
        {"application/x-korvath-parameters", "Korvath vantor parameter file", {"*.vpf"},
         SheetIcon(QStringLiteral("VPF"), QColor(200, 130, 20))},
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

DesktopDatabase& DefaultDesktopDatabase()
{
    static DesktopDatabase db;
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
    for (std::size_t i = 0; i < r.types.size(); ++i) {
        const DesktopFileType& t = r.types[i];
        if (!t.icon.isNull()) {
            const QByteArray png = PngBytes(t.icon, TypeMarker(t.mimeType));
            const WriteResult w = png.isEmpty() ? WriteResult::Failed : WriteIfDifferent(paths.typeIcons[i], png);
            iconsChanged |= w == WriteResult::Written;
            if (!note(w, paths.typeIcons[i])) {
                result.skippedTypes.push_back(t.mimeType);
                continue;
            }
        }
        std::vector<std::string> own;
        for (const std::string& g : t.globs) {
            const std::string claimant = database.ClaimingType(g);
            if (!claimant.empty() && claimant != t.mimeType && !earlier.count(claimant))
                result.cededGlobs.push_back(g);
            else
                own.push_back(g);
        }
        types.push_back(&t);
        globs.push_back(own);
    }
    if (!r.programIcon.isNull()) {
        const QByteArray png = PngBytes(r.programIcon, marker);
        const WriteResult w = png.isEmpty() ? WriteResult::Failed : WriteIfDifferent(paths.programIcon, png);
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
    if (entry == WriteResult::Written)
        database.RunTool("update-desktop-database", {home + "/applications"});
    if (iconsChanged && QFileInfo::exists(Q(home + "/icons/hicolor/index.theme")))
        database.RunTool("gtk-update-icon-cache", {"-q", "-t", home + "/icons/hicolor"});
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
    if (package)
        database.RunTool("update-mime-database", {home + "/mime"});
    if (entry)
        database.RunTool("update-desktop-database", {home + "/applications"});
    return result;
}

} // namespace kv
