#pragma once
// A save dialog that can append to an existing file: choosing a file that
// exists asks whether to replace or to append it (Cancel returns to the file
// dialog). Used when a recording starts and when the output pane saves its
// texts. The dialog and the question run through the UI seam.
#include "UiServices.h"
#include "WinTypes.h"

#include <string>
#include <vector>

class QWidget;

// The question box: Replace, Append, Cancel. DoModal answers IDREPLACE (6),
// IDAPPEND (7) or IDCANCEL (2).
class CAppendMessageBoxDlg
{
public:
    CAppendMessageBoxDlg(QWidget* parent, const std::string& text, const std::string& caption, UINT style);
    int DoModal();

private:
    UINT m_style;
    std::string m_text;
    std::string m_caption;
};

class CAppendFileDialog
{
public:
    // filter: "name|pattern|name|pattern|...". The system's own overwrite
    // question (OFN_OVERWRITEPROMPT) has no append choice; without it the
    // dialog asks its own replace-or-append question. vistaStyle is kept for
    // the callers; no system here forces the overwrite prompt on.
    CAppendFileDialog(BOOL isOpen, const char* defaultExtension, const char* fileName, DWORD flags,
                      const char* filter, QWidget* parent = nullptr, BOOL vistaStyle = FALSE);
    virtual ~CAppendFileDialog();

    // IDOK or IDCANCEL.
    int DoModal();
    // The user's choice for an existing file after DoModal returned IDOK.
    BOOL GetAppend() const { return m_append; }
    bool AsksOwnQuestion() const { return m_ownQuestion; }
    std::string GetPathName() const { return m_request.fileName; }
    // 0-based index of the filter shown first, and chosen after OK.
    int GetFilterIndex() const { return m_request.filterIndex; }
    void SetFilterIndex(int index) { m_request.filterIndex = index; }
    void SetInitialFolder(const std::string& folder) { m_request.initialFolder = folder; }
    void SetTitle(const std::string& title) { m_request.title = title; }
    const kv::FilePromptRequest& Request() const { return m_request; }

    // "a|b|c|d|" into filters.
    static std::vector<kv::FileFilter> ParseFilter(const char* filter);

private:
    kv::FilePromptRequest m_request;
    BOOL m_append = FALSE;
    bool m_ownQuestion = false;
};
