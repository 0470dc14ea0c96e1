#pragma once
// The controls the vantor parameter page is built from: a numeric edit with
// range colouring, a key filter, a tip and a file line (CVantorEdit); a combo
// box and a check box that write and read their own file lines
// (CVantorComboBox, CVantorButton); a bold coloured label (CVantorStatic, also
// used by the shell's dialogs); the tip window (CPopupText); and an up/down
// control with a raw position and a range in either order (CVantorSpin).
//
// Every control carries the id of its place on the page (ControlIdOf).
#include "DllVersion.h"
#include "WinTypes.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <string>

class CVantorArchive;
class CVantorEdit;
class QToolButton;

int ControlIdOf(const QWidget* widget);
void SetControlId(QWidget* widget, int id);

// The tip of an edit: a tool-tip window beside it, shown after a delay and
// hidden after another.
class CPopupText : public QWidget
{
public:
    explicit CPopupText(QWidget* parent = nullptr);

    // With a show delay the tip waits for it; hideDelay 0 keeps it up.
    void Show(int showDelay, int hideDelay, CVantorEdit* owner);
    void Hide();
    // Sets the text and the width it needs (the height stays).
    void SetText(const QString& text);
    QString Text() const { return m_text; }
    bool IsShowPending() const { return m_showTimer.isActive(); }
    bool IsHidePending() const { return m_hideTimer.isActive(); }
    // The timers the delays run on (a test moves time on by them).
    QTimer& ShowTimer() { return m_showTimer; }
    QTimer& HideTimer() { return m_hideTimer; }

    QSize margins{4, 4};
    int hideDelay = 0;
    bool useBalloon = true;
    CVantorEdit* owner = nullptr;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void ShowNow();

    QFont m_font;
    QString m_text;
    QTimer m_showTimer;
    QTimer m_hideTimer;
};

class CVantorEdit : public QLineEdit
{
public:
    explicit CVantorEdit(int controlId, QWidget* parent = nullptr);
    ~CVantorEdit() override;

    void SetType(int type) { m_type = type; }
    int GetType() const { return m_type; }
    void SetName(const std::string& name) { m_name = name; }
    const std::string& GetName() const { return m_name; }
    void SetRange(double min, double max);
    double GetMin() const { return m_min; }
    double GetMax() const { return m_max; }

    // A given text replaces the tip text; an empty tip text is loaded from
    // the string with the edit's control id.
    const std::string& GetTipText(const std::string* text = nullptr);
    // The most characters the user can type (a text set by the program may
    // be longer, as with the window system's edit).
    void SetTextLimit(int limit) { m_textLimit = limit; }
    int GetTextLimit() const { return m_textLimit; }
    // The grey text shown while the edit is empty.
    void SetCueBanner(const QString& text) { setPlaceholderText(text); }

    // The text as a number: empty, "Auto" (any case) or not a number give 1e9.
    double GetValue() const;
    // Empty, "Auto", not a number and 1e9 are valid; a number is valid inside
    // the closed range between min and max, whichever order they have.
    bool IsValueValid() const;
    bool IsRangeReversed() const { return m_min > m_max; }
    // The text rule shared with the parameter image: ',' reads as '.'.
    static double ParseValue(const QString& text);
    static bool IsAutoText(const QString& text);

    void ShowTip();
    void HideTip();
    bool IsTipShown() const { return m_tipShown; }
    // Where the tip goes: beside the edit as it is on the screen now.
    QPoint TipPosition() const;
    CPopupText* GetTip() const { return m_tip; }
    int tipShowDelay = 1000;
    int tipHideDelay = 5000;

    // Writes or reads the edit's line. Reading answers whether a line was
    // taken into the text: a missing or empty line leaves the edit as it was.
    bool Serialize(CVantorArchive& archive);

    // The page hears of the loss of focus (it takes the value over).
    std::function<void(CVantorEdit&)> onFocusLost;

protected:
    // Follows moves of the windows around the edit (the page scrolling in
    // its window, the window itself) with the tip.
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void UpdateColours();
    bool AcceptsCharacter(QChar c) const;
    // The tip beside the edit again, or gone while the edit is out of view.
    void PlaceTip();

    int m_type = 0;
    int m_textLimit = 0;
    double m_min = 0;
    double m_max = 0;
    std::string m_name;
    std::string m_tipText;
    // The tip belongs to the edit's window and may go with it.
    QPointer<CPopupText> m_tip;
    bool m_tipShown = false;
    bool m_invalid = false;
    bool m_updatingPalette = false;
};

class CVantorComboBox : public QComboBox
{
public:
    explicit CVantorComboBox(int controlId, QWidget* parent = nullptr);
    void SetName(const std::string& name) { m_name = name; }
    const std::string& GetName() const { return m_name; }
    void SetNotifyMessage(UINT message) { m_notifyMessage = message; }
    // Sends the notify message to the page the combo box sits on.
    void NotifyParent(LPARAM lParam);
    // The first item (from the second on, then the first) whose text begins
    // with `value`, ignoring case; -1 when none.
    int FindPrefix(const QString& value) const;
    void Serialize(CVantorArchive& archive);

private:
    std::string m_name;
    UINT m_notifyMessage = 0;
};

class CVantorButton : public QCheckBox
{
public:
    explicit CVantorButton(int controlId, QWidget* parent = nullptr);
    void SetName(const std::string& name) { m_name = name; }
    const std::string& GetName() const { return m_name; }
    void Serialize(CVantorArchive& archive);

private:
    std::string m_name;
};

// A bold label in its own colour. Its font is made at the first paint, from
// the font the label has then and the size in points; later size changes
// keep that font.
class CVantorStatic : public QLabel
{
public:
    explicit CVantorStatic(int controlId = 0, QWidget* parent = nullptr);
    void SetTextColor(COLORREF color);
    COLORREF GetTextColor() const { return m_textColor; }
    void SetFontSize(int points)
    {
        m_fontSize = points;
        updateGeometry();
    }
    int GetFontSize() const { return m_fontSize; }
    void SetText(const QString& text);
    bool HasFont() const { return m_fontMade; }
    const QFont& GetMadeFont() const { return m_madeFont; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return wordWrap(); }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QFont FontToMake() const;

    COLORREF m_textColor;
    int m_fontSize = 10;
    bool m_fontMade = false;
    QFont m_madeFont;
};

// Up/down arrows with a raw 32-bit position. The range may run either way:
// the up arrow steps toward `to`, the down arrow toward `from`. A press asks
// onStep; without a handler the position moves by the step within the range.
class CVantorSpin : public QWidget
{
public:
    explicit CVantorSpin(int controlId, QWidget* parent = nullptr);
    void SetRange32(int from, int to);
    int GetFrom() const { return m_from; }
    int GetTo() const { return m_to; }
    void SetPos32(int pos) { m_pos = pos; }
    int GetPos32() const { return m_pos; }
    // The position plus step, held within the range.
    int StepTarget(int step) const;
    void StepUp() { Step(m_to >= m_from ? 1 : -1); }
    void StepDown() { Step(m_to >= m_from ? -1 : 1); }
    QToolButton* UpButton() const { return m_up; }
    QToolButton* DownButton() const { return m_down; }

    std::function<void(CVantorSpin&, int step)> onStep;

private:
    void Step(int step);

    int m_from = 0;
    int m_to = 100;
    int m_pos = 0;
    QToolButton* m_up;
    QToolButton* m_down;
};
