#pragma once
// A hyperlink label: an underlined text (or a picture) that opens its address
// when clicked or when the space key is pressed on it. Its address comes from
// three sources in turn: its own link, the string-table entry of its control
// id, its text. Only web and mail addresses are opened; anything else counts
// as a source that failed. A link that opened turns from blue to orange.
#include "WinTypes.h"

#include <QLabel>
#include <QString>

class CStaticLink : public QLabel
{
public:
    explicit CStaticLink(const QString& link = QString(), QWidget* parent = nullptr);
    ~CStaticLink() override;

    // Binds the label to its control id (the string-table source); an empty
    // link takes the label's text as it stands now.
    void Attach(UINT controlId);
    UINT GetControlId() const { return m_controlId; }
    const QString& GetLink() const { return m_link; }
    void SetLink(const QString& link) { m_link = link; }

    // Opens the first source that works; beeps and answers FALSE when none does.
    BOOL Navigate();

    COLORREF GetLinkColor() const { return m_color; }
    static constexpr COLORREF UnvisitedColor = RGB(0, 0, 255);
    static constexpr COLORREF VisitedColor = RGB(255, 128, 0);

    // Web (http, https) and mail addresses; everything else is refused.
    static bool IsOpenableAddress(const QString& text);

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    bool TryOpen(const QString& address);
    void ApplyLook();

    QString m_link;
    COLORREF m_color = UnvisitedColor;
    UINT m_controlId = 0;
};
