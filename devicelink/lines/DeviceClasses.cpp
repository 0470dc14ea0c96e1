/*
 * Type-text parsers and identification-line readers for the controller and charger device classes.
 * A class's ParseIdentLine recognises its line and passes the type text to SetType, which runs
 * that class's type parser and then TakeName, so the text becomes the name only when the parser
 * accepts it; the version is set after that. The Reset chains put CZelmark2 and CDovrinak3 on top
 * of CZelmark. Detail lines then fill in the device number, the display versions and the software
 * version, and several of them need a name or a valid version first, so the order of the lines
 * matters.
 */
#include "DeviceClasses.h"

#include <cstring>
#include <string_view>

#include <QByteArray>

#include "FieldScan.h"

namespace {

using fieldscan::StartsWithTwoOf;
using fieldscan::TextOf;

// The display's hardware and software versions run from 1 to 254.
bool IsDisplayVersion(double v)
{
    return v >= 1.0 && v <= 254.0;
}

std::string_view View(const QByteArray& bytes)
{
    // Views the bytes in place, with the length taken from the array rather than from a zero byte.
    return std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

QString Text(const std::string& s)
{
    // Latin-1 matches the toLatin1 conversion used on the incoming texts.
    return QString::fromLatin1(s.data(), static_cast<qsizetype>(s.size()));
}

} // namespace

// ---------------------------------------------------------------------------------------
// controllers

void CVantorVal::CVantorValType::Clear()
{
    // Each Parse starts here, so a refused text leaves nothing behind from an earlier parse.
    m_second = m_first = m_zero = 0;
    m_letter = 0;
    m_shortText.clear();
    m_text.clear();
    m_invalid = 0;
}

int CVantorVal::CVantorValType::Parse(const QString& text)
{
    Clear();
    const QByteArray t = text.toLatin1();
    int32_t first = 0, second = 0;
    char letter = 0;
    if (ScanFields(View(t), "%d.%2d%c", first, second, letter) != 3)
        return 0;
    // Example: "24.60e" gives 24, 60 and 'e' and is accepted; "24.50e" is refused because of its
    // second part.
    if ((first != 12 && first != 18 && first != 24) || (second != 40 && second != 60) ||
        (letter != 'e' && letter != 'o'))
        return 0;
    m_first = first;
    m_second = second;
    m_letter = static_cast<char16_t>(letter);
    // The short text stays empty for this type. "24.60e" gets the text "vantor-value-24.60".
    m_text = Text(FormatString("vantor-value-%2u.%02u", first, second));
    return 1;
}

int CVantorVal::CVantorValType::ParseSeries(const QString& text, const char* shortText, const char* fullFormat,
                                             bool flagInvalid)
{
    Clear();
    const QByteArray t = text.toLatin1();
    int32_t first = 0, second = 0;
    if (ScanFields(View(t), "%d.%3d", first, second) != 2)
        return 0;
    // A failed scan never sets the invalid flag; only values outside 10..99 or 20..999 do, and
    // only when flagInvalid is set.
    if (first < 10 || first > 99 || second < 20 || second > 999) {
        if (flagInvalid)
            m_invalid = 1;
        return 0;
    }
    m_first = first;
    m_second = second;
    m_shortText = QString::fromLatin1(shortText);
    // Example: "12.345" with "vantor-m-%2u.%02u" gives "vantor-m-12.345", because %02u only pads
    // values below 10.
    m_text = Text(FormatString(fullFormat, first, second));
    return 1;
}

int CVantorM::CVantorMType::Parse(const QString& text)
{
    return ParseSeries(text, "vantor-m", "vantor-m-%2u.%02u", false);
}

int CVantorL::CVantorLType::Parse(const QString& text)
{
    // The L series is the only one that passes true for flagInvalid.
    return ParseSeries(text, "vantor-l", "vantor-l-%2u.%02u", true);
}

int CVantorXL::CVantorXLType::Parse(const QString& text)
{
    return ParseSeries(text, "vantor-xl", "vantor-xl-%2u.%02u", false);
}

int CVantorXXL::CVantorXXLType::Parse(const QString& text)
{
    return ParseSeries(text, "vantor-xxl", "vantor-xxl-%2u.%02u", false);
}

void CVantorVal::Reset()
{
    CDeviceBase::Reset();
    m_valType.Clear();
}

int CVantorVal::TakeType(CVantorValType& parser, const QString& typeText)
{
    // A refused text keeps an earlier name in place, and the answer is then still 1 if a name was
    // already set.
    return TakeName(parser.Parse(typeText) != 0, typeText);
}

int CVantorVal::SetType(const QString& typeText)
{
    return TakeType(m_valType, typeText);
}

int CVantorVal::ParseIdentLine(const char* line, int length)
{
    std::string_view l = TextOf(line, length);
    int n = length;
    // Each pass drops a leading 'H' and the two characters after it, as long as at least 4
    // characters remain, and n keeps the remaining length in step.
    while (line && n >= 4 && !l.empty() && l[0] == 'H') {
        l = l.size() > 3 ? l.substr(3) : std::string_view();
        n -= 3;
    }
    if (!line || n < 4)
        return 0;
    // The length limit applies to what is left after the 'H' groups are dropped.
    if (!StartsWithTwoOf(l, "vantor") || n > 60)
        return 0;
    char typeText[81] = {};
    double version = 0.0;
    // The %% signs survive FormatString as % around the prefix, and typeText has room for 80
    // characters plus the zero byte.
    if (ScanFields(l, FormatString("%s%%80s V%%lf", GetPrefixA()), typeText, version) != 2)
        return 0;
    // A refused type returns before the version is touched; an accepted one gets its result from
    // SetVersion alone.
    if (!SetType(QString::fromLatin1(typeText)))
        return 0;
    return SetVersion(version);
}

// ---------------------------------------------------------------------------------------
// chargers

bool Zelmark2Ratings::IsSingleBlockRating(int32_t current)
{
    for (int32_t r : SingleBlock)
        if (r == current)
            return true;
    return false;
}

void CZelmark::CZelmarkType::Clear()
{
    first = second = third = 0;
    shortText.clear();
    text.clear();
}

int CZelmark::CZelmarkType::Parse(const QString& typeText)
{
    Clear();
    const QByteArray t = typeText.toLatin1();
    int32_t a = 0, b = 0, c = 0;
    if (ScanFields(View(t), "%d.%2d-%d", a, b, c) != 3)
        return 0;
    // Example: "7.36-12" is accepted and gets the text "zelm 7.36-12", with the blank coming from
    // %2u of 7.
    if ((a != 6 && a != 7 && a != 10) || (b != 30 && b != 36) || (c != 5 && c != 6 && c != 8 && c != 12))
        return 0;
    first = a;
    second = b;
    third = c;
    shortText = QStringLiteral("zelmarkion");
    text = Text(FormatString("zelm%2u.%02u-%u", a, b, c));
    return 1;
}

void CZelmark2::CZelmark2Type::Clear()
{
    first = second = third = 0;
    shortText.clear();
    text.clear();
    invalid = 0;
}

int CZelmark2::CZelmark2Type::Parse(const QString& typeText)
{
    Clear();
    const QByteArray raw = typeText.toLatin1();
    const std::string_view t = View(raw);
    int32_t a = 0, b = 0, c = 0;
    bool ok = false;
    // The three-field forms are tried first. A three-field match with the wrong values marks the
    // text invalid and never falls back to the two-field forms.
    if (ScanFields(t, "II-%dx%d.%d", a, b, c) == 3 || ScanFields(t, "%dx%d-%d", a, b, c) == 3) {
        if (a == Zelmark2Ratings::TwoBlockBlocks && b == Zelmark2Ratings::TwoBlockCells &&
            c == Zelmark2Ratings::TwoBlock) {
            first = a;
            second = b;
            third = c;
            ok = true;
        } else {
            invalid = 1;
        }
    } else if (ScanFields(t, "II-%d.%d", a, b) == 2 || ScanFields(t, "%d-%d", a, b) == 2) {
        if (a == Zelmark2Ratings::SingleBlockCells && Zelmark2Ratings::IsSingleBlockRating(b)) {
            // A single-block type leaves first at 0, so the text built below takes its short form.
            first = 0;
            second = a;
            third = b;
            ok = true;
        } else {
            invalid = 1;
        }
    }
    if (ok)
        shortText = QStringLiteral("zelmarkionII");
    // Refused texts leave second and third at 0, so only accepted types get a text. A first below
    // 2 picks the form "zelm-<cells>-<rating>".
    if (second > 0 && third > 0) {
        text = first < 2 ? Text(FormatString("zelm-%u-%u", second, third))
                         : Text(FormatString("zelm-%ux%u-%u", first, second, third));
    }
    return ok ? 1 : 0;
}

void CDovrinak3::CDovrinak3Type::Clear()
{
    first = second = third = 0;
    shortText.clear();
    text.clear();
}

int CDovrinak3::CDovrinak3Type::Parse(const QString& typeText)
{
    Clear();
    // Only the exact text "3" is accepted.
    if (typeText != QStringLiteral("3"))
        return 0;
    shortText = QStringLiteral("Dovrinak3");
    text = QStringLiteral("Dovrinak 3");
    return 1;
}

void CZelmark::Reset()
{
    CDeviceBase::Reset();
    // -1 fails the 1..254 check, so IsIdentified stays false until both display versions are read.
    m_displayHardware = -1.0;
    m_displaySoftware = -1.0;
    m_deviceNumber = 0;
    m_zType.Clear();
}

bool CZelmark::IsIdentified() const
{
    return CDeviceBase::IsIdentified() && AreDisplayVersionsValid();
}

int CZelmark::SetType(const QString& typeText)
{
    return TakeName(m_zType.Parse(typeText) != 0, typeText);
}

int CZelmark::SetDeviceNumber(uint32_t number)
{
    // Any number is taken, 0 included, and 0 is shown as "---".
    m_deviceNumber = number;
    return 1;
}

int CZelmark::SetDisplayHardware(double version)
{
    if (!IsDisplayVersion(version))
        return 0;
    m_displayHardware = version;
    return 1;
}

int CZelmark::SetDisplaySoftware(double version)
{
    if (!IsDisplayVersion(version))
        return 0;
    m_displaySoftware = version;
    return 1;
}

bool CZelmark::AreDisplayVersionsValid() const
{
    return IsDisplayVersion(m_displayHardware) && IsDisplayVersion(m_displaySoftware);
}

void CZelmark::GetDeviceNumberText(QString& out) const
{
    out = m_deviceNumber == 0 ? QStringLiteral("---") : Text(FormatString("%u", m_deviceNumber));
}

void CZelmark::GetDisplayHardwareText(QString& out) const
{
    // Example: %g shows 2.5 as "2.5" and 3.0 as "3".
    out = m_displayHardware >= 0.0 ? Text(FormatString("%g", m_displayHardware)) : QStringLiteral("---");
}

void CZelmark::GetDisplaySoftwareText(QString& out) const
{
    out = m_displaySoftware >= 0.0 ? Text(FormatString("%g", m_displaySoftware)) : QStringLiteral("---");
}

int CZelmark::ParseDetailLine(const char* line, int length, bool fullSet)
{
    const std::string_view l = TextOf(line, length);
    uint32_t number = 0;
    double value = 0.0;
    // The device number and display lines are read only with fullSet; CDovrinak3 passes false.
    if (fullSet && StartsWithTwoOf(l, "Device Number")) {
        if (!IsNameEmpty() && ScanFields(l, "Device Number = %u", number) == 1)
            return SetDeviceNumber(number);
        return 0;
    }
    if (fullSet && StartsWithTwoOf(l, "Displayhardware")) {
        // The display lines need a valid version, so the Softwareversion line has to come before
        // them.
        if (!IsVersionValid())
            return 0;
        if (ScanFields(l, "Displayhardware = %lf", value) == 1 && SetDisplayHardware(value))
            return 1;
        // The software pattern is tried only when the hardware pattern or its 1..254 check fails.
        if (ScanFields(l, "Displaysoftware = %lf", value) == 1)
            return SetDisplaySoftware(value);
        return 0;
    }
    if (StartsWithTwoOf(l, "Serialnumber")) {
        if (IsNameEmpty())
            return 0;
        // The spelling "Serial Number" is taken only with fullSet.
        if (ScanFields(l, "Serialnumber = %u", number) == 1 ||
            (fullSet && ScanFields(l, "Serial Number = %u", number) == 1))
            return SetDeviceNumber(number);
        return 0;
    }
    if (StartsWithTwoOf(l, "Softwareversion")) {
        if (!IsNameEmpty() && ScanFields(l, "Softwareversion = %lf", value) == 1)
            return SetVersion(value);
        return 0;
    }
    return 0;
}

int CZelmark::ParseIdentLine(const char* line, int length)
{
    if (!line || length < 4)
        return 0;
    const std::string_view l = TextOf(line, length);
    if (StartsWithTwoOf(l, "zelmarkion")) {
        char typeText[81] = {};
        // This line carries no version; for CZelmark the version comes from a Softwareversion
        // detail line.
        if (length < 25 && ScanFields(l, "zelmarkion%80s", typeText) == 1)
            return SetType(QString::fromLatin1(typeText));
        return 0;
    }
    return ParseDetailLine(line, length, true);
}

void CZelmark2::Reset()
{
    CZelmark::Reset();
    m_z2Type.Clear();
}

int CZelmark2::SetType(const QString& typeText)
{
    return TakeName(m_z2Type.Parse(typeText) != 0, typeText);
}

int CZelmark2::ParseIdentLine(const char* line, int length)
{
    if (!line || length < 4)
        return 0;
    const std::string_view l = TextOf(line, length);
    if (StartsWithTwoOf(l, "zelmarkion")) {
        if (length > 80)
            return 0;
        char typeText[41] = {};
        double version = 0.0;
        // Lines of up to 40 characters carry the type and version. Longer ones, up to 80, also
        // carry the device number, and their HW value is matched but not among the three fields
        // counted.
        if (length <= 40) {
            if (ScanFields(l, "zelmarkion%40s V%lf", typeText, version) == 2 && SetType(QString::fromLatin1(typeText)))
                return SetVersion(version);
            return 0;
        }
        uint32_t number = 0;
        if (ScanFields(l, "zelmarkion%40s Num=%u, HW=%*lf, FW=V%lf-Update", typeText, number, version) == 3 &&
            SetType(QString::fromLatin1(typeText))) {
            // The number is stored before the version, so it is kept even when SetVersion refuses
            // the version.
            SetDeviceNumber(number);
            return SetVersion(version);
        }
        return 0;
    }
    return ParseDetailLine(line, length, true);
}

void CDovrinak3::Reset()
{
    CZelmark2::Reset();
    m_d3Type.Clear();
}

int CDovrinak3::SetType(const QString& typeText)
{
    return TakeName(m_d3Type.Parse(typeText) != 0, typeText);
}

int CDovrinak3::ParseIdentLine(const char* line, int length)
{
    if (!line || length < 4)
        return 0;
    const std::string_view l = TextOf(line, length);
    if (StartsWithTwoOf(l, "Dovrinak")) {
        char typeText[41] = {};
        double version = 0.0;
        if (length <= 40 && ScanFields(l, "Dovrinak%40s V%lf", typeText, version) == 2 &&
            SetType(QString::fromLatin1(typeText)))
            return SetVersion(version);
        return 0;
    }
    // Only these two detail lines are read, without fullSet, so display lines and "Serial Number"
    // are never taken.
    if (StartsWithTwoOf(l, "Serialnumber") || StartsWithTwoOf(l, "Softwareversion"))
        return ParseDetailLine(line, length, false);
    return 0;
}
