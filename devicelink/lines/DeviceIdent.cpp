/*
 * Turns banner lines, one per call, into a type code, a model text, a long model name and a
 * version. ParseBannerLine strips leading "H" groups, then picks a branch by how the line starts,
 * and hands the scanned fields to one of three model steps: controller or card, radio charger, or
 * charger. m_bannerState moves through three values: 1 after a line of ten H's, 2 after the exact
 * company line (which also resets the record), and 3 once any model line is seen. Balancer names
 * are accepted only in state 2, so the company line must come first. A nonzero return means a
 * model was identified.
 */
#include "DeviceIdent.h"

#include <cstring>
#include <string_view>

#include "FieldScan.h"

namespace {

using fieldscan::StartsWithTwoOf;
using fieldscan::TextOf;

// Type codes and line prefixes of the controllers, in the order the banner tries them.
struct ControllerForm {
    // The scan format; %80s fills the 81-byte buffer in ParseBannerLine and stops at the blank
    // before " V".
    const char* format;
    int32_t kind;
    // Short prefix stored in m_modelText; LongModelName expands it back to the banner form.
    const char* modelPrefix;
};
constexpr ControllerForm kControllerForms[] = {
    {"vantor-value-%80s V%lf", CDeviceIdent::TypeVantorValue, "van-val-"},
    {"vantor-m-%80s V%lf", CDeviceIdent::TypeVantorM, "van-m-"},
    {"vantor-l-%80s V%lf", CDeviceIdent::TypeVantorL, "van-l-"},
    {"vantor-xl-%80s V%lf", CDeviceIdent::TypeVantorXL, "van-xl-"},
    {"vantor-xxl-%80s V%lf", CDeviceIdent::TypeVantorXXL, "van-xxl-"},
};

// 'van-val-24.40e' -> 'vantor-value-24.40e', 'van-xl-36.250' -> 'vantor-xl-36.250'.
QString LongModelName(const std::string& modelText, bool valueModel)
{
    QString name = QString::fromLatin1(modelText.data(), static_cast<qsizetype>(modelText.size()));
    // "ue" goes in first, at 7: inserting "tor" first would shift that position by three. Example:
    // "van-val-24.40e" becomes "van-value-24.40e", then "vantor-value-24.40e".
    if (valueModel && name.size() >= 7)
        name.insert(7, QStringLiteral("ue"));
    if (name.size() >= 3)
        name.insert(3, QStringLiteral("tor"));
    return name;
}

} // namespace

// Relies on the header's member initializers: type code TypeNone, version 0, banner state 0.
CDeviceIdent::CDeviceIdent() = default;

void CDeviceIdent::Reset()
{
    m_typeCode = TypeNone;
    m_modelText.clear();
    m_longModelName.clear();
    m_versionText.clear();
    m_version = 0.0;
}

bool CDeviceIdent::IsBalancerModel() const
{
    // compare with a length compares only the leading characters, so this is a prefix test; a
    // shorter model text never matches.
    return m_modelText.compare(0, 7, "Terrune") == 0 || m_modelText.compare(0, 8, "Qarvenok") == 0;
}

bool CDeviceIdent::IsVersionInRange(bool wide) const
{
    // The wide limit is 655.35 and the narrow one 99.99; the 0 left by Reset or SetSoftwareNumber
    // is outside both.
    return m_version >= 1.0 && m_version <= (wide ? 655.35 : 99.99);
}

// Rebuilds the cached member on each call and returns a reference to it, so an earlier reference
// shows the latest build.
const QString& CDeviceIdent::BuildDisplayName()
{
    m_displayName.clear();
    // Stays empty unless both parts are set; the radio-charger, balancer and Dovrinak steps leave
    // the long name empty.
    if (!m_longModelName.isEmpty() && !m_versionText.isEmpty())
        m_displayName = m_longModelName + QStringLiteral(" V") + m_versionText;
    return m_displayName;
}

void CDeviceIdent::SetVersion(double version)
{
    // Also takes in the -1.0 of a lenient controller line, which lands in the else branch.
    // Example: 2.5 gives "2.50".
    if (version >= 1.0 && version <= 655.35) {
        m_versionText = QString::fromStdString(FormatString("%.02lf", version));
        m_version = version;
    } else {
        m_versionText.clear();
        m_version = 0.0;
    }
}

void CDeviceIdent::SetSoftwareNumber(uint32_t number)
{
    if (number >= 1 && number <= 254)
        m_versionText = QString::fromStdString(FormatString("%u", number));
    else
        m_versionText.clear();
    // A software number gives text only: 17 becomes "17", but the version stays 0 and fails
    // IsVersionInRange.
    m_version = 0.0;
}

int32_t CDeviceIdent::SetCardOrControllerModel(const char* typeText, double version, int32_t kind)
{
    const std::size_t len = typeText ? std::strlen(typeText) : 0;
    // Rejects before Reset, so a type text of 0 or more than 6 characters leaves the record
    // unchanged.
    if (len == 0 || len > 6)
        return 0;
    Reset();
    int32_t result = 0;
    if (std::strcmp(typeText, "3") == 0 && kind == TypeDovrinak3) {
        m_modelText = FormatString("Dovrinak %s", typeText);
        m_typeCode = TypeDovrinak3;
        SetVersion(version);
        result = 1;
    }
    int32_t first = 0, second = 0;
    char letter = 0;
    // "24.40e" gives 3 fields (24, 40, 'e'); "36.120" gives 2.
    const int fields = ScanFields(typeText, "%d.%d%c", first, second, letter);
    if (fields == 3 && (first == 12 || first == 18 || first == 24) && (second == 40 || second == 60) &&
        (letter == 'e' || letter == 'o')) {
        m_modelText = FormatString("van-val-%s", typeText);
        m_typeCode = TypeVantorValue;
        m_longModelName = LongModelName(m_modelText, true);
        SetVersion(version);
        result = 1;
    }
    // The checks are not exclusive: under a series kind, "24.40e" passes this one too, and its
    // model text and code replace the value model's.
    if ((fields == 2 || fields == 3) && first >= 10 && first <= 99 && second >= 20 && second <= 999 &&
        kind >= TypeVantorM && kind <= TypeVantorXXL) {
        // The kind is already limited to M through XXL, so exactly one form supplies the prefix.
        for (const ControllerForm& form : kControllerForms) {
            if (form.kind == kind)
                m_modelText = FormatString("%s%s", form.modelPrefix, typeText);
        }
        m_typeCode = kind;
        m_longModelName = LongModelName(m_modelText, false);
        SetVersion(version);
        result = 1;
    }
    return result;
}

int32_t CDeviceIdent::SetRadioChargerModel(const char* name, double version)
{
    const std::size_t len = name ? std::strlen(name) : 0;
    // The negated test also turns away NaN; the version only gates acceptance and is never stored.
    if (len < 6 || len > 8 || !(version >= 1.0))
        return 0;
    Reset();
    struct Model {
        const char* name;
        int32_t code;
    };
    // "pellwix" shares the Marrask code; the model text keeps the name as read.
    static constexpr Model kModels[] = {
        {"ostel4+2", TypeOstel42}, {"ostel8", TypeOstel8}, {"ostel12", TypeOstel12},
        {"marrask", TypeMarrask},  {"pellwix", TypeMarrask},
    };
    for (const Model& m : kModels) {
        if (std::strcmp(name, m.name) == 0) {
            m_typeCode = m.code;
            m_modelText = name;
            return 1;
        }
    }
    return 0;
}

int32_t CDeviceIdent::SetZelmarkModel(const char* typeText)
{
    const std::size_t len = typeText ? std::strlen(typeText) : 0;
    int32_t lead = 0;
    // Example: "7.36-8" gives "zelm 7.36-8", with a blank for a single-digit lead, and "10.30-12"
    // gives "zelm10.30-12". Unlike the other steps, this one does not call Reset.
    if (len >= 6 && len <= 8 && ScanFields(typeText, "%d", lead) == 1 && (lead == 6 || lead == 7 || lead == 10)) {
        m_modelText = FormatString("zelm%s%s", lead < 10 ? " " : "", typeText);
        m_typeCode = TypeZelmark;
        return 1;
    }
    if (len >= 7 && len <= 10) {
        int32_t a = 0, b = 0, c = 0;
        // Example: "II-14.200" gives "zelm-14-200"; the current b is not checked against
        // Zelmark2Ratings here.
        if ((ScanFields(typeText, "II-%d.%d", a, b) == 2 || ScanFields(typeText, "%d-%d", a, b) == 2) && a == 14) {
            m_modelText = FormatString("zelm-%d-%d", 14, b);
            m_typeCode = TypeZelmark2;
            return 1;
        }
        // Example: "II-2x7.200" or "2x7-200" gives "zelm-2x7-200".
        if ((ScanFields(typeText, "II-%dx%d.%d", a, b, c) == 3 || ScanFields(typeText, "%dx%d-%d", a, b, c) == 3) &&
            a == 2 && b == 7) {
            m_modelText = FormatString("zelm-%dx%d-%d", a, b, c);
            m_typeCode = TypeZelmark2;
            return 1;
        }
    }
    return 0;
}

int32_t CDeviceIdent::ParseBannerLine(const char* line, int length, int lenient)
{
    std::string_view l = TextOf(line, length);
    // n counts the characters left; it drops by three per group, even past the end of l, and ends
    // the loop below 4.
    int n = length;
    // Lines may come with leading "H" groups of three characters ("H: ..."); each group
    // is dropped and the rest read again.
    while (true) {
        if (!line || n < 4)
            return 0;
        if (l.empty() || l[0] != 'H')
            break;
        // A line of exactly ten H's sets state 1 and identifies nothing.
        if (l == "HHHHHHHHHH" && n == 10) {
            m_bannerState = 1;
            return 0;
        }
        l = l.size() > 3 ? l.substr(3) : std::string_view();
        n -= 3;
    }

    if (StartsWithTwoOf(l, "Korvath Elektronik GmbH")) {
        // Only the exact line moves to state 2 and resets; longer lines with that start are passed
        // over.
        if (l == "Korvath Elektronik GmbH") {
            m_bannerState = 2;
            Reset();
        }
        return 0;
    }
    if (StartsWithTwoOf(l, "Software Version")) {
        std::string copy(l);
        for (char& c : copy)
            if (c == '.')
                c = ' ';
        int32_t number = 0;
        double version = 0.0;
        // The dots become blanks only in the copy; the second form is scanned from l, because its
        // %lf needs the decimal point.
        if (ScanFields(copy, "Software Version %d", number) == 1) {
            // Numbers outside 1..254 are ignored, which keeps any version set earlier.
            if (number >= 1 && number <= 254)
                SetSoftwareNumber(static_cast<uint32_t>(number));
        } else if (ScanFields(l, "Softwareversion = %lf", version) == 1) {
            SetVersion(version);
        }
        return 0;
    }
    if (StartsWithTwoOf(l, "Terrune") || StartsWithTwoOf(l, "Qarvenok") || StartsWithTwoOf(l, "Dovrinak")) {
        int32_t result = 0;
        if (m_bannerState == 2) {
            // Chosen by the first character. "Terrune 08" reads 8, and FormatString rebuilds the
            // same "Terrune 08".
            const char* const format = l[0] == 'Q' ? "Qarvenok %02u" : "Terrune %02u";
            uint32_t number = 0;
            if (ScanFields(l, format, number) == 1 && (number == 8 || number == 14)) {
                m_modelText = FormatString(format, number);
                m_typeCode = TypeBalancer;
                result = 1;
            }
        }
        m_version = 0.0;
        // Every model line clears the version and moves to state 3, so a later balancer line is no
        // longer accepted.
        m_bannerState = 3;
        char typeText[41] = {};
        double version = 0.0;
        // Example: "Dovrinak 3 V1.05" gives type "3" and version 1.05; a line longer than 40
        // characters is not scanned.
        if (n <= 40 && ScanFields(l, "Dovrinak%40s V%lf", typeText, version) == 2)
            result = SetCardOrControllerModel(typeText, version, TypeDovrinak3);
        return result;
    }
    if (StartsWithTwoOf(l, "ostel") || StartsWithTwoOf(l, "marrask") || StartsWithTwoOf(l, "pellwix")) {
        m_version = 0.0;
        m_bannerState = 3;
        char name[41] = {};
        double version = 0.0;
        // Example: "ostel8 V2.10" gives the name "ostel8" and the version 2.1.
        if (n < 30 && ScanFields(l, "%40s V%lf", name, version) == 2)
            return SetRadioChargerModel(name, version);
        return 0;
    }
    if (StartsWithTwoOf(l, "vantor")) {
        m_version = 0.0;
        m_bannerState = 3;
        if (n > 60)
            return 0;
        // The forms are tried in table order; a line of another family fails at the literal with 0
        // fields and moves on. In lenient mode, a line without " V" gives 1 field and the version
        // -1.0.
        for (const ControllerForm& form : kControllerForms) {
            char typeText[81] = {};
            double version = 0.0;
            const int fields = ScanFields(l, form.format, typeText, version);
            if (fields == 2 || (lenient && fields >= 1))
                return SetCardOrControllerModel(typeText, fields == 2 ? version : -1.0, form.kind);
        }
        return 0;
    }
    if (StartsWithTwoOf(l, "zelmarkion")) {
        m_version = 0.0;
        m_bannerState = 3;
        char typeText[41] = {};
        // %s skips blanks first, so "zelmarkion 7.36-8" gives "7.36-8".
        if (n <= 80 && ScanFields(l, "zelmarkion%40s", typeText) == 1)
            return SetZelmarkModel(typeText);
        return 0;
    }
    return 0;
}
