/*
 * Builds QFonts from window-library style descriptions through a shared cache, measures and draws
 * text of several lines, and runs the font and colour dialogs through a replaceable service.
 * CreateFont and the dialogs keep m_font, m_description and m_color in step, and SetBold rebuilds
 * the font from the stored description. The service falls back to the built-in Qt dialogs whenever
 * none is installed. The sixteen custom colours live in one static table that every object shares.
 */
#include "MyFontColor.h"
#include "QtFontColorDialogs.h"

#include <QCoreApplication>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QPainter>
#include <QPalette>
#include <QRegularExpression>
#include <QStringList>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <tuple>

namespace {
QtFontColorDialogs DefaultDialogs;
FontColorDialogs* InstalledDialogs = nullptr;
// All entries start as 0 (black). The table is handed out by pointer, so every caller reads and
// writes this same array.
COLORREF CustomColors[16] = {};
} // namespace

COLORREF SystemWindowColor()
{
    return RefFromColor(QGuiApplication::palette().color(QPalette::Base));
}

FontColorDialogs& FontColorDialogService()
{
    // Passing null to SetFontColorDialogService brings this fallback back.
    return InstalledDialogs ? *InstalledDialogs : DefaultDialogs;
}

FontColorDialogs* SetFontColorDialogService(FontColorDialogs* dialogs)
{
    FontColorDialogs* previous = InstalledDialogs;
    InstalledDialogs = dialogs;
    return previous;
}

COLORREF* CustomColorTable()
{
    return CustomColors;
}

QFont CMyFontColor::MakeFont(const FontDescription& d)
{
    // Every text and axis of every diagram asks for one of a few fonts: they
    // share one of each (fonts are shared until changed) rather than keeping
    // a copy apiece, of which a day of pack windows kept tens of thousands.
    using Key = std::tuple<QString, int, int, int, bool, bool, bool, bool>;
    // The map is allocated once and never deleted; its entries are emptied through a post routine
    // instead.
    static auto* fonts = new std::map<Key, QFont>;
    // Escapement and orientation are not part of the key, so descriptions that differ only in them
    // share one font.
    const Key key{d.faceName, d.height, d.width, d.weight, d.italic, d.underline, d.strikeOut, d.fixedPitch};
    if (auto it = fonts->find(key); it != fonts->end())
        return it->second;
    QFont font(d.faceName);
    // Either sign of height becomes a pixel size, so -9 and 9 both give 9 pixels; a height of 0
    // keeps the face's default size.
    if (d.height != 0)
        font.setPixelSize(std::abs(d.height));
    // A weight of 0 or less means normal (400); any other weight is clamped to 1..1000.
    font.setWeight(static_cast<QFont::Weight>(qBound(1, d.weight <= 0 ? 400 : d.weight, 1000)));
    font.setItalic(d.italic);
    font.setUnderline(d.underline);
    font.setStrikeOut(d.strikeOut);
    // The face name decides; the pitch only matters when no face is named.
    if (d.fixedPitch && d.faceName.isEmpty()) {
        font.setFixedPitch(true);
        font.setStyleHint(QFont::TypeWriter);
    }
    // For example, width 5 and height -10 give 100 * 5 * 2 / 10 = 100, a normal stretch; the
    // result is clamped to 1..4000.
    if (d.width != 0 && d.height != 0)
        font.setStretch(qBound(1, 100 * d.width * 2 / std::abs(d.height), 4000));
    // Fonts go with the application that made them.
    if (fonts->empty())
        qAddPostRoutine([] { fonts->clear(); });
    fonts->emplace(key, font);
    return font;
}

CMyFontColor::CMyFontColor(QWidget* owner, const QString& faceName, int height, int width, int escapement,
                           int orientation, int weight)
    : m_owner(owner)
{
    CreateFont(faceName, height, width, escapement, orientation, weight);
}

CMyFontColor::~CMyFontColor() = default;

bool CMyFontColor::CreateFont(const QString& faceName, int height, int width, int escapement, int orientation,
                              int weight)
{
    m_font.reset();
    FontDescription d;
    d.faceName = faceName;
    d.height = height;
    d.width = width;
    d.escapement = escapement;
    d.orientation = orientation;
    d.weight = weight;
    // Modern family with fixed pitch, as the window library's call asked for.
    d.fixedPitch = true;
    m_font = std::make_unique<QFont>(MakeFont(d));
    // Every new font resets the text colour to black.
    m_color = 0;
    m_description = d;
    return true;
}

void CMyFontColor::SetBold(bool bold)
{
    // The description is copied first because CreateFont overwrites m_description. Only the weight
    // changes (700 or 400), and the colour goes back to black.
    const FontDescription d = m_description;
    CreateFont(d.faceName, d.height, d.width, d.escapement, d.orientation, bold ? 700 : 400);
}

int CMyFontColor::GetTextHeight() const
{
    if (!m_font)
        return 0;
    QFontMetrics metrics(*m_font);
    return metrics.height() + metrics.leading();
}

QStringList CMyFontColor::TextLines(const QString& text)
{
    // \r\n is tried before \r, so a CR LF pair makes one break rather than an empty line. split
    // always returns at least one entry.
    static const QRegularExpression lineBreak(QStringLiteral("\\r\\n|\\r|\\n"));
    return text.split(lineBreak);
}

QSize CMyFontColor::GetTextBlockExtent(const QString& text) const
{
    if (!m_font)
        return {};
    const QFontMetrics metrics(*m_font);
    const QStringList lines = TextLines(text);
    int width = 0;
    for (const QString& line : lines)
        width = std::max(width, metrics.horizontalAdvance(line));
    return QSize(width, int(lines.size()) * GetTextHeight());
}

int CMyFontColor::GetLinesHeightWithin(const QString& text, int room) const
{
    const int line = std::max(1, GetTextHeight());
    // For example, room 40 with a line height of 15 and three lines gives min(40 / 15, 3) = 2
    // lines, which is 30. A line height of 0 counts as 1.
    return std::clamp(room / line, 0, int(TextLines(text).size())) * line;
}

namespace {
// The line's words from its start as far as they fit into the width.
QString WordsThatFit(const QString& line, const QFontMetrics& metrics, int width)
{
    QString shown = line;
    // Each round drops the last word until the rest fits; a line that has no blank and is still
    // too wide becomes empty.
    while (!shown.isEmpty() && metrics.horizontalAdvance(shown) > width) {
        const qsizetype blank = shown.lastIndexOf(QLatin1Char(' '));
        shown.truncate(blank < 0 ? 0 : blank);
        while (shown.endsWith(QLatin1Char(' ')))
            shown.chop(1);
    }
    return shown;
}
} // namespace

void CMyFontColor::DrawTextBlock(QPainter& dc, const QRect& rect, const QString& text) const
{
    if (rect.height() <= 0)
        return;
    // Measures with the painter's current font, not m_font, so the caller must select the font
    // first.
    const QFontMetrics metrics(dc.font());
    const int lineHeight = std::max(1, metrics.height() + metrics.leading());
    const QStringList lines = TextLines(text);
    // At least one line is drawn even when the rectangle is lower than a line. For example, height
    // 50 and line height 15 with five lines draws three, starting (50 - 45) / 2 = 2 below the top.
    const int count = std::clamp(rect.height() / lineHeight, 1, int(lines.size()));
    int top = rect.top() + (rect.height() - count * lineHeight) / 2;
    for (int k = 0; k < count; ++k, top += lineHeight) {
        const QString shown = WordsThatFit(lines[k], metrics, rect.width());
        dc.drawText(QRect(rect.left(), top, rect.width(), lineHeight),
                    Qt::AlignCenter | Qt::TextDontClip | Qt::TextSingleLine, shown);
    }
}

bool CMyFontColor::ChooseFontFor(std::unique_ptr<QFont>& font, FontDescription& description, COLORREF& color)
{
    FontDescription chosen = description;
    COLORREF chosenColor = color;
    // The dialog works on copies, so a cancel leaves the font, the description and the colour
    // untouched.
    if (!FontColorDialogService().ChooseFont(m_owner, chosen, chosenColor, m_fixedPitchOnly != 0))
        return false;
    font = std::make_unique<QFont>(MakeFont(chosen));
    description = chosen;
    // Black from the font dialog means "no colour chosen": keep the old one.
    if (chosenColor != 0)
        color = chosenColor;
    return true;
}

bool CMyFontColor::ChooseFont()
{
    return ChooseFontFor(m_font, m_description, m_color);
}

bool CMyFontColor::ChooseColor()
{
    COLORREF color = m_color;
    if (!FontColorDialogService().ChooseColor(m_owner, color))
        return false;
    // Goes through the virtual SetColor, so a derived class sees the new colour.
    SetColor(color);
    return true;
}
