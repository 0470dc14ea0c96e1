#pragma once
// The online document's text view: the file's bytes as 8-bit text in a plain
// text editor (long lines scroll, they are not wrapped), in a fixed-pitch
// font that the profile's "Online View" section keeps between windows, with
// the edit commands of its pop-up menu.
#include "Archive.h"
#include "DocView.h"
#include "MyFontColor.h"

#include <QPlainTextEdit>
#include <QPointer>

class QMenu;
class QPrinter;


// The load was cancelled after the user was told why.
class COnlineLoadCancelled : public CException {
public:
    std::string GetErrorMessage() const override { return std::string(); }
};

// Command ids of the view's pop-up menu.
enum OnlineViewCommand : UINT {
    ID_ONLINE_EDIT_CLEAR = 57632,
    ID_ONLINE_EDIT_CLEAR_ALL = 57633,
    ID_ONLINE_EDIT_COPY = 57634,
    ID_ONLINE_EDIT_CUT = 57635,
    ID_ONLINE_EDIT_PASTE = 57637,
    ID_ONLINE_EDIT_UNDO = 57643,
    ID_ONLINE_FONT = 32867,
};

class COnlineEditView : public CView, public CMyFontColor {
public:
    static constexpr qint64 DefaultTextLimit = 0x3FFFFFFE;

    COnlineEditView();
    // Writes the font back to the profile.
    ~COnlineEditView() override;

    void OnInitialUpdate() override;

    // Loading: the file's bytes become the text (more than the text limit:
    // a message and the load is cancelled); storing: the text goes back one
    // byte a character.
    void SerializeRaw(CArchive& ar);

    // The most characters the view takes.
    void SetLimitText(qint64 limit) { m_limit = limit; }
    qint64 GetLimitText() const { return m_limit; }

    // The text as it stands, each character's code a byte. The editor keeps
    // no line-end characters: an unchanged text gives the loaded bytes back
    // as they were, a changed one ends its lines as the file did (CR LF when
    // it had none).
    std::string GetTextBytes() const;
    void SetTextBytes(const std::string& bytes);

    QPlainTextEdit* Edit() const { return m_edit.data(); }
    // Menu 185's "&OnlineData" pop-up; each action carries its command id.
    QMenu* BuildContextMenu(QWidget* parent);
    // The pop-up at a position of the view (global coordinates).
    void OnContextMenu(const QPoint& globalPos);

    // Commands.
    void OnFont();
    void OnClearAll();

    // Printing as the other views print (print with the dialog, print
    // direct, print preview, on the same page set-up): the text as it
    // stands, in the view's font. False, and the user told, when the
    // printer could not be written.
    bool PrintTo(QPrinter& printer);
    void OnFilePrint();
    void OnFilePrintDirect();
    void OnFilePrintPreview();

private:
    void RegisterCommands();
    void ApplyFont();
    void WriteFont();

    QPointer<QPlainTextEdit> m_edit;
    qint64 m_limit = DefaultTextLimit;
    std::string m_loaded;          // the bytes as loaded
    std::string m_lineEnd = "\r\n"; // the loaded file's first line end
};
