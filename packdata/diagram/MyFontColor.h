#pragma once
// A small mixin that gives a window or a drawing object its own font and
// text colour, with the font and colour dialogs and a line-height query.

#include "WinTypes.h"

#include <QColor>
#include <QFont>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>

#include <memory>

class QPainter;
class QWidget;

inline QColor ColorFromRef(COLORREF c) { return QColor(GetRValue(c), GetGValue(c), GetBValue(c)); }
inline COLORREF RefFromColor(const QColor& c) { return RGB(BYTE(c.red()), BYTE(c.green()), BYTE(c.blue())); }
// The system window colour (what a window's background is painted with).
COLORREF SystemWindowColor();

// Description of a font in the window library's terms: a negative height is
// the character height, a positive one the cell height, in logical units.
struct FontDescription
{
    QString faceName;
    int height = 0;
    int width = 0;
    int escapement = 0;
    int orientation = 0;
    int weight = 400;
    bool italic = false;
    bool underline = false;
    bool strikeOut = false;
    bool fixedPitch = false;
};

// The font and colour dialogs. The default is Qt's dialogs run through the
// UI seam (QtFontColorDialogs), so tests script them like every dialog; the
// base class cancels every dialog.
class FontColorDialogs
{
public:
    virtual ~FontColorDialogs() = default;
    // Screen fonts, sizes up to 32 points, fixed pitch only when asked, with
    // the colour effect. True on OK with description and colour set.
    virtual bool ChooseFont(QWidget* parent, FontDescription& description, COLORREF& color, bool fixedPitchOnly)
    {
        return false;
    }
    // The colour dialog with the process-wide custom colours. True on OK.
    virtual bool ChooseColor(QWidget* parent, COLORREF& color) { return false; }
    // True when the last dialog could not run at all (not a plain cancel).
    virtual bool LastDialogFailed() const { return false; }
};
FontColorDialogs& FontColorDialogService();
// Installs dialogs (not owned); returns the previous ones; null restores the default.
FontColorDialogs* SetFontColorDialogService(FontColorDialogs* dialogs);

// The 16 custom colours of the colour dialog, shared by every object (not saved).
COLORREF* CustomColorTable();

class CMyFontColor
{
public:
    CMyFontColor(QWidget* owner = nullptr, const QString& faceName = QStringLiteral("Terminal"), int height = -9,
                 int width = 0, int escapement = 0, int orientation = 0, int weight = 400);
    virtual ~CMyFontColor();
    CMyFontColor(const CMyFontColor&) = delete;
    CMyFontColor& operator=(const CMyFontColor&) = delete;

    virtual void SetColor(COLORREF color) { m_color = color; }

    // Replaces the font; the text colour goes back to black. False when no
    // font could be made (the object then keeps none).
    bool CreateFont(const QString& faceName, int height, int width, int escapement, int orientation, int weight);
    void SetBold(bool bold);
    bool IsBold() const { return m_description.weight >= 700; }

    COLORREF& GetColorRef() { return m_color; }
    COLORREF GetColor() const { return m_color; }
    void SetOwner(QWidget* owner) { m_owner = owner; }
    QWidget* GetOwner() const { return m_owner; }
    void SetFixedPitchOnly(int flag) { m_fixedPitchOnly = flag; }
    const FontDescription& GetFontDescription() const { return m_description; }
    // Null while no usable font exists.
    const QFont* GetFont() const { return m_font.get(); }

    // Text height plus external leading.
    int GetTextHeight() const;

    // A text of several lines (CR LF, CR or LF between them), one entry a line.
    static QStringList TextLines(const QString& text);
    // The widest line's width and the height of all lines, in the font.
    QSize GetTextBlockExtent(const QString& text) const;
    // The height of as many whole lines of the text as fit into `room`.
    int GetLinesHeightWithin(const QString& text, int room) const;
    // Draws the lines one below the other, each centred in the rectangle's
    // width and the block centred in its height: as many lines as the
    // rectangle is high for, one at least unless it has no height. A line
    // wider than the rectangle shows the words that fit and leaves out those
    // after them, instead of running over the edge where a number would be
    // cut.
    void DrawTextBlock(QPainter& dc, const QRect& rect, const QString& text) const;

    bool ChooseFont();
    bool ChooseColor();
    bool ChooseFontFor(std::unique_ptr<QFont>& font, FontDescription& description, COLORREF& color);

    // A QFont for a description (pixel size from the height).
    static QFont MakeFont(const FontDescription& description);

protected:
    QWidget* m_owner = nullptr;
    std::unique_ptr<QFont> m_font;
    FontDescription m_description;
    COLORREF m_color = 0;
    int m_fixedPitchOnly = 0;
};
