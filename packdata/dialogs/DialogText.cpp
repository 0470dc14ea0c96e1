/*
 * Converts between Qt strings and the pack files' one-byte-per-character texts, including CR LF
 * line breaks. It also wraps the validation and warning message boxes, and runs modal dialogs
 * through the UI services.
 */
#include "DialogText.h"
#include "DialogStrings.h"
#include "Strings.h"
#include "UiServices.h"

#include <QDialog>

#include <cstring>

namespace kv::dialogs {

QByteArray ToLatin1Text(const QString& text)
{
    QByteArray bytes;
    bytes.reserve(text.size());
    // By code point, so a character outside the basic plane is one '?', not two.
    for (char32_t c : text.toUcs4())
        bytes.append(c != 0 && c <= 0xFF ? char(c) : '?');
    return bytes;
}

QString FromLatin1Text(const char* text, int maxBytes)
{
    if (!text)
        return QString();
    // A negative limit reads up to the NUL.
    const std::size_t length = maxBytes < 0 ? std::strlen(text) : strnlen(text, std::size_t(maxBytes));
    return QString::fromLatin1(text, qsizetype(length));
}

QByteArray ToMultiLineLatin1(const QString& text)
{
    QString lines = text;
    // CR LF is reduced first so the last step cannot produce CR CR LF; for example, "a\r\nb\rc"
    // becomes "a\r\nb\r\nc".
    lines.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    lines.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    lines.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
    return ToLatin1Text(lines);
}

QString FromMultiLineLatin1(const char* text, int maxBytes)
{
    QString lines = FromLatin1Text(text, maxBytes);
    lines.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    return lines;
}

int MultiLineLatin1Length(const QString& text)
{
    // Example: "a\nb" measures 4 bytes.
    return int(ToMultiLineLatin1(text).size());
}

void ReportTooManyCharacters(int maximum)
{
    AfxMessageBox(FormatMessageText(LoadString(resources::AFX_IDP_PARSE_STRING_SIZE), std::to_string(maximum)),
                  MB_ICONEXCLAMATION);
}

void ReportIntegerRange(int minimum, int maximum)
{
    AfxMessageBox(FormatMessageText(LoadString(resources::AFX_IDP_PARSE_INT_RANGE), std::to_string(minimum),
                                    std::to_string(maximum)),
                  MB_ICONEXCLAMATION);
}

void WarnAttention(const std::string& text, bool beep)
{
    if (beep)
        Ui().MessageBeep(MB_ICONEXCLAMATION);
    Ui().MessageBox(text, LoadString(resources::IDS_ATTENTION), MB_OK | MB_ICONEXCLAMATION);
}

int DoModal(QDialog& dialog)
{
    // Any result other than Accepted counts as IDCANCEL.
    return Ui().RunModal(dialog) == QDialog::Accepted ? IDOK : IDCANCEL;
}

} // namespace kv::dialogs
