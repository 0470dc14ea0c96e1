#pragma once
// The modeless cursor dialog: a headline and up to 24 coloured label and
// value rows describing the diagram point under the mouse. The diagram, its
// axes and text items and the engine reach it through CursorInfoDialog; it
// stands in for the cursor pane while it exists.
#include "AkkuInfo.h"
#include "InfoDialog.h"
#include "InfoPanes.h"
#include "ShellCommandIds.h"

#include <array>
#include <string>

class CColorStatic;

constexpr UINT IDD_CURSOR_INFO = 171;

class CCrsInfoDlg : public CInfoDialog, public CCursorInfoTarget {
public:
    static constexpr int HeadlineLength = 80;

    // title: the window's title (null: the layout's).
    CCrsInfoDlg(QWidget* parent, const char* title);
    ~CCrsInfoDlg() override;

    BOOL OnInitDialog() override;
    // Null: no headline. 0 when the headline stays as it was; a new one
    // clears every row to "---".
    int SetCaption(const QString* text);
    void SetInfo(const CAkkuInfo& info);
    void UpdateValues();

    const QString& GetHeadline() const { return headline_; }
    const CAkkuInfo& GetInfo() const { return info_; }
    CColorStatic* HeadlineStatic() const { return headlineStatic_; }
    CColorStatic* Label(int row) const { return rows_[size_t(row)][0]; }
    CColorStatic* Value(int row) const { return rows_[size_t(row)][2]; }

    // CCursorInfoTarget
    bool IsCursorInfoShown() const override { return isVisible(); }
    void SetCursorCaption(const QString* caption) override { SetCaption(caption); }
    void SetCursorInfo(const CAkkuInfo& info) override { SetInfo(info); }

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    std::string title_;
    QString headline_;
    CAkkuInfo info_;
    CColorStatic* headlineStatic_ = nullptr;
    std::array<std::array<CColorStatic*, 3>, CAkkuInfo::Count> rows_{};
};

// The one cursor dialog, null until it was first shown; never cleared while
// the run lasts (the main frame keeps it).
extern CCrsInfoDlg* CursorInfoDialog;
