#pragma once
// A text label of the info panes with its own colours: the text shows in its
// text colour once it differs from the text it was built with, and in the
// system's text colour before that. Setting the same text again repaints
// nothing.
#include "WinTypes.h"

#include <QLabel>

class CColorStatic : public QLabel
{
public:
    enum Alignment { Left = 0, Centre = 1, Right = 2 };

    CColorStatic(const QString& text, int alignment, QWidget* parent = nullptr);
    ~CColorStatic() override;

    void SetText(const QString& text);
    CColorStatic& operator=(const QString& text)
    {
        SetText(text);
        return *this;
    }
    const QString& GetText() const { return m_text; }
    // Takes effect with the text change that follows.
    void SetTextColor(COLORREF color) { m_textColor = color; }
    COLORREF GetTextColor() const { return m_textColor; }
    // The colour the text is painted in now.
    COLORREF GetShownColor() const;
    // Repaints requested so far (a text or colour that did not change requests none).
    int GetRepaintCount() const { return m_repaints; }
    // Reads the system colours again; a text colour that followed the old
    // default follows the new one.
    void UpdateSystemColors();

protected:
    void changeEvent(QEvent* event) override;

private:
    void ApplyColors();

    QString m_text;
    QString m_initialText;
    QString m_requestedText;
    COLORREF m_textColor;
    COLORREF m_requestedColor;
    COLORREF m_defaultColor;
    COLORREF m_requestedDefault;
    COLORREF m_background;
    int m_repaints = 0;
    bool m_inPaletteUpdate = false;
};
