#pragma once
// Registration of a program's document types with the user's desktop
// (freedesktop.org): one shared-mime-info package with a MIME type per
// document kind, an icon per type, and one desktop entry that opens them.
// Everything goes below $XDG_DATA_HOME (default ~/.local/share), never into a
// system folder:
//   mime/packages/<id>.xml
//   icons/hicolor/<w>x<h>/mimetypes/<type with '/' as '-'>.png
//   icons/hicolor/<w>x<h>/apps/<id>.png
//   applications/<id>.desktop
// A file is written only when it is missing or differs from what this
// registration would write, so a start that changes nothing touches nothing;
// an icon is drawn and compared only when its file is not as the last
// registration left it (a stamp of the icons' recipes and their files' sizes,
// times and identities below <data home>/<id>/), so a start that finds
// everything in place draws nothing;
// the desktop's database tools run only after a change (or, for the cache of
// types per program, while that cache does not cover the entry yet), and
// only where they are installed. A glob that another installed type already claims is left
// to its owner. Every file carries a marker, and unregistering removes only
// files that carry it.
//
// The maker's programs share their file formats: each format is one MIME
// type, named after the format and defined alike in every program's package
// (shared-mime-info merges identical definitions), and each program's desktop
// entry lists the types it opens. A type's icon is marked as the type's, not
// a program's, so unregistering one program leaves it while another
// program's package still defines the type.
#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QSize>
#include <QString>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace kv {

// An icon of the registration: a picture at hand, or one drawn on first use
// from a recipe that names it, so that a registration finding its files in
// place never draws it.
class DesktopIcon {
public:
    DesktopIcon() = default;
    DesktopIcon(const QImage& image);
    // `recipe` names the picture alike in every process that draws it alike.
    DesktopIcon(std::string recipe, QSize size, std::function<QImage()> draw);

    bool isNull() const { return size_.isEmpty(); }
    int width() const { return size_.width(); }
    int height() const { return size_.height(); }
    // Drawn on the first call.
    const QImage& Image() const;
    const std::string& Recipe() const { return recipe_; }
    // Alike when the pictures are.
    bool operator==(const DesktopIcon& other) const { return Image() == other.Image(); }

private:
    struct Drawing {
        std::function<QImage()> draw;
        QImage image;
        bool drawn = false;
    };
    std::string recipe_;
    QSize size_;
    std::shared_ptr<Drawing> drawing_;
};

struct DesktopFileType {
    std::string mimeType;           // "application/x-korvath-pack"
    std::string comment;            // "Korvath pack file"
    std::vector<std::string> globs; // "*.ak1"
    DesktopIcon icon;               // optional; PNG in the size folder of its own size
};

// The file formats of the maker's programs, in this order: pack files
// (.ak1 to .ak3), cell files (.az?), online data (.lad), firmware containers
// (.zmx, .zx2, .dq3, .val, .m, .l, .xl, .xxl) and vantor parameter files
// (.vpf); each with its icon.
const std::vector<DesktopFileType>& MakerFileTypes();
// The maker's format that a file extension (".ak2", ".AZ_") belongs to, or null.
const DesktopFileType* MakerFileTypeOfExtension(const std::string& extension);

struct DesktopRegistration {
    std::string id;      // file names; letters, digits, '-', '_' and '.' only
    std::string name;    // Name= of the desktop entry
    std::string comment; // Comment= of the desktop entry (may be empty)
    std::string exec;    // Exec= line, arguments quoted (see QuoteExecArgument)
    DesktopIcon programIcon; // optional
    std::vector<DesktopFileType> types;
};

struct DesktopRegistrationResult {
    bool ok = true;       // every file that had to change did
    bool changed = false; // some file was written or removed
    std::vector<std::string> written;      // files written or removed, in order
    std::vector<std::string> skippedTypes; // types left out because their icon could not be written
    std::vector<std::string> cededGlobs;   // globs left to another type
};

// What the registration asks of the desktop. The default answers from
// QMimeDatabase and runs the installed database tools; tests replace it.
// DefaultDesktopDatabase() also names the installed types' files.
class DesktopDatabase {
public:
    virtual ~DesktopDatabase() = default;
    // The installed type that files matching `glob` belong to, or empty.
    virtual std::string ClaimingType(const std::string& glob);
    // Runs a database tool (update-mime-database ...) when installed.
    virtual void RunTool(const std::string& program, const std::vector<std::string>& arguments);
    // The data folder ($XDG_DATA_HOME, else ~/.local/share).
    virtual std::string DataHome();
    // What makes a drawn picture differ between builds: the program file and
    // the Qt it runs on.
    virtual std::string BuildIdentity();
    // What the answers of ClaimingType come from (the installed types'
    // files, their sizes and times): while it stays the same, the answers
    // kept from the last registration hold. Empty: asked every time.
    virtual std::string InstalledTypesIdentity();
};

DesktopDatabase& DefaultDesktopDatabase();

DesktopRegistrationResult RegisterDesktopTypes(const DesktopRegistration& registration,
                                               DesktopDatabase& database = DefaultDesktopDatabase());
// Removes the files of the registration that carry its marker.
DesktopRegistrationResult UnregisterDesktopTypes(const DesktopRegistration& registration,
                                                 DesktopDatabase& database = DefaultDesktopDatabase());

// The file contents the registration writes (tests and the comparison use them).
std::string DesktopPackageText(const DesktopRegistration& registration,
                               const std::vector<const DesktopFileType*>& types,
                               const std::vector<std::vector<std::string>>& globs);
std::string DesktopEntryText(const DesktopRegistration& registration,
                             const std::vector<const DesktopFileType*>& types);

// What the last registration left in its stamp (<data home>/<id>/
// desktop-registration.stamp), as read: per icon file (percent-encoded) the
// recipe it was drawn from and the file's identity then; per glob
// (percent-encoded) the installed type that claimed it; and the identity of
// the installed types' files those answers came from. Lines of another form
// are passed over.
struct DesktopRegistrationStamp {
    std::map<std::string, std::pair<std::string, std::string>> icons;
    std::map<std::string, std::string> claims;
    std::string typesIdentity;
};
DesktopRegistrationStamp ParseDesktopRegistrationStamp(const QByteArray& text);
// The types a shared-mime-info package defines (<mime-type type="...">).
std::set<std::string> DesktopPackageTypes(const std::string& text);

// One argument of an Exec= line, quoted where the desktop entry rules need it
// (blank, quote, backslash, dollar, back quote ...), '%' doubled, and the
// whole escaped for the desktop file's string syntax.
std::string QuoteExecArgument(const std::string& argument);
// A 48x48 sheet with a folded corner and a coloured band with a short name,
// the look of the program's and the file formats' icons; null without a GUI
// application (no fonts to draw the name with).
QImage SheetIcon(const QString& text, const QColor& band);
// The same, drawn when first needed.
DesktopIcon SheetIconRecipe(const QString& text, const QColor& band);
// "application/x-korvath-pack" -> "application-x-korvath-pack".
std::string MimeIconName(const std::string& mimeType);

} // namespace kv
