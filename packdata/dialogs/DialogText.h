#pragma once
// Small helpers that the graph dialogs and the options pages share: the 8-bit
// texts of the pack files, the window library's validation messages and the
// warning box of the value dialogs.
#include "WinTypes.h"

#include <QByteArray>
#include <QString>

#include <string>

class QDialog;

namespace kv::dialogs {

inline QString Q(const std::string& text)
{
    return QString::fromStdString(text);
}

// The pack files keep one byte per character (ISO 8859-1); a character that
// has no such byte becomes '?'.
QByteArray ToLatin1Text(const QString& text);
// At most maxBytes bytes of a text that may fill its field without a NUL.
QString FromLatin1Text(const char* text, int maxBytes = -1);
// Multi-line edits on Windows separate lines with CR LF, and the texts stored
// from them keep that; a Qt edit works with LF alone.
QByteArray ToMultiLineLatin1(const QString& text);
QString FromMultiLineLatin1(const char* text, int maxBytes = -1);
// The length a text takes as 8-bit multi-line text (a line break counts two).
int MultiLineLatin1Length(const QString& text);

// "Enter no more than %1 characters." and "Enter an integer between %1 and
// %2.", as the window library's data exchange shows them.
void ReportTooManyCharacters(int maximum);
void ReportIntegerRange(int minimum, int maximum);
// A refused value: the message box with the caption "Attention" and the
// exclamation icon, after an exclamation beep when asked.
void WarnAttention(const std::string& text, bool beep);

// Runs a dialog modally through the UI seam: IDOK when it was accepted,
// else IDCANCEL.
int DoModal(QDialog& dialog);

} // namespace kv::dialogs
