/*
 * Turns file-dialog arguments into a kv::FileFilter request and runs it through the UI services,
 * adding a replace-or-append question for saves. The constructor normalises the extension and
 * parses the "|" filter string; DoModal fills in the question texts, runs the prompt and records
 * whether the user chose to append. CAppendMessageBoxDlg hands its text, caption and style to the
 * same service.
 */
#include "AppendFileDialog.h"
#include "Strings.h"

CAppendMessageBoxDlg::CAppendMessageBoxDlg(QWidget*, const std::string& text, const std::string& caption,
                                           UINT style)
    : m_style(style), m_text(text), m_caption(caption)
{
}

int CAppendMessageBoxDlg::DoModal()
{
    return kv::Ui().AskReplaceAppend(m_text, m_caption, m_style);
}

std::vector<kv::FileFilter> CAppendFileDialog::ParseFilter(const char* filter)
{
    std::vector<kv::FileFilter> filters;
    if (!filter)
        return filters;
    std::vector<std::string> parts;
    std::string part;
    // "Text|*.txt|All|*.*||" splits into "Text", "*.txt", "All", "*.*" and "". The final empty
    // part is not added.
    for (const char* c = filter; *c; ++c) {
        if (*c == '|') {
            parts.push_back(part);
            part.clear();
        } else {
            part += *c;
        }
    }
    if (!part.empty())
        parts.push_back(part);
    // Parts are paired in order; a trailing description without a pattern is dropped, and so is a
    // pair with an empty description.
    for (std::size_t i = 0; i + 1 < parts.size(); i += 2)
        if (!parts[i].empty())
            filters.push_back({parts[i], parts[i + 1]});
    return filters;
}

CAppendFileDialog::CAppendFileDialog(BOOL isOpen, const char* defaultExtension, const char* fileName, DWORD flags,
                                     const char* filter, QWidget*, BOOL)
{
    m_request.open = isOpen != FALSE;
    m_request.title = kv::LoadString(isOpen ? AFX_IDS_OPENFILE : AFX_IDS_SAVEFILE);
    // "txt" and ".txt" both become ".txt".
    if (defaultExtension && *defaultExtension)
        m_request.defaultExtension = std::string(".") + (*defaultExtension == '.' ? defaultExtension + 1
                                                                                  : defaultExtension);
    if (fileName)
        m_request.fileName = fileName;
    m_request.flags = flags;
    m_request.filters = ParseFilter(filter);
    // The dialog asks its own question only when the caller did not request an overwrite prompt.
    m_ownQuestion = !(flags & OFN_OVERWRITEPROMPT);
}

CAppendFileDialog::~CAppendFileDialog() = default;

int CAppendFileDialog::DoModal()
{
    // Reset first, so a cancelled dialog reports no append.
    m_append = FALSE;
    m_request.askReplaceAppend = m_ownQuestion && !m_request.open;
    m_request.replaceAppendText = kv::LoadString(496);
    // The file dialog's own title when the caption string is empty.
    m_request.replaceAppendCaption = kv::LoadString(497);
    if (!kv::Ui().PromptFile(m_request))
        return IDCANCEL;
    m_append = m_request.append ? TRUE : FALSE;
    return IDOK;
}
