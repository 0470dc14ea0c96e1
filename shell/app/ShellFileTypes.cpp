#include "ShellFileTypes.h"
#include "DocView.h"
#include "ProgramResources.h"
#include <QColor>
#include <QPainter>
#include <QPainterPath>
#include <cctype>

namespace kv::shell {

namespace {

std::vector<std::string> Fields(const std::string& docString)
{
    std::vector<std::string> f;
    std::size_t start = 0;
    for (;;) {
        std::size_t p = docString.find('\n', start);
        f.push_back(docString.substr(start, p == std::string::npos ? std::string::npos : p - start));
        if (p == std::string::npos)
            break;
        start = p + 1;
    }
    f.resize(std::max<std::size_t>(f.size(), 7));
    return f;
}

std::string Lower(std::string s)
{
    for (char& c : s)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

} // namespace

std::string MimeTypeOfFileTypeId(const std::string& fileTypeId)
{
    std::string sub;
    for (char c : Lower(fileTypeId))
        sub += std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-' || c == '+' ? c : '-';
    return "application/x-" + sub;
}

QImage DocumentTypeIcon(int position, const std::string& extension)
{
    QImage image(48, 48, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // A sheet with a folded corner, a band in the colour of the position and
    // the extension written on it.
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
    const QColor band = position == 0 ? QColor(20, 90, 170) : QColor::fromHsv((position * 53) % 360, 170, 200);
    p.fillRect(QRectF(8.75, 26, 32.5, 14), band);
    QFont f = p.font();
    f.setBold(true);
    f.setPixelSize(10);
    p.setFont(f);
    p.setPen(Qt::white);
    QString text = QString::fromStdString(extension).remove('.').toUpper();
    p.drawText(QRectF(8, 26, 34, 14), Qt::AlignCenter, position == 0 ? QString("KV") : text);
    p.end();
    return image;
}

DesktopRegistration BuildDesktopRegistration(const ProgramVariant& program, const std::vector<std::string>& docStrings,
                                             const std::string& exec)
{
    DesktopRegistration r;
    r.id = Lower(program.ProgramName());
    r.name = program.ProgramName();
    r.comment = "Battery chargers, balancers and motor controllers";
    r.exec = exec;
    r.programIcon = DocumentTypeIcon(0, std::string());
    int position = 0;
    for (const std::string& docString : docStrings) {
        ++position;
        const std::vector<std::string> f = Fields(docString);
        const std::string& id = f[CDocTemplate::regFileTypeId];
        if (id.empty())
            continue;
        DesktopFileType t;
        t.mimeType = MimeTypeOfFileTypeId(id);
        t.comment = f[CDocTemplate::regFileTypeName].empty() ? id : f[CDocTemplate::regFileTypeName];
        const std::string& ext = f[CDocTemplate::filterExt];
        if (!ext.empty())
            t.globs.push_back("*" + ext);
        t.icon = DocumentTypeIcon(position, ext);
        r.types.push_back(t);
    }
    return r;
}

DesktopRegistration BuildDesktopRegistration(const ProgramVariant& program,
                                             const std::vector<CDocTemplate*>& templates, const std::string& exec)
{
    std::vector<std::string> docStrings;
    for (const CDocTemplate* t : templates)
        docStrings.push_back(t->GetDocStringText());
    return BuildDesktopRegistration(program, docStrings, exec);
}

std::vector<std::string> RegisteredDocumentStrings(const ProgramVariant& program)
{
    std::vector<std::string> r;
    for (unsigned id = 130; id <= 144; ++id)
        if (id != 135)
            r.push_back(kv::resources::DocumentString(id, program));
    return r;
}

std::string DesktopExecLine(const std::string& programPath)
{
    return QuoteExecArgument(programPath) + " -dde %f";
}

} // namespace kv::shell
