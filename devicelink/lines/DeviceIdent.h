#pragma once
// Identification record of the attached device, built from its banner and the comment
// lines that follow it (the controller link hands them over without their "* ").

#include <cstdint>
#include <string>

#include <QString>

class CDeviceIdent
{
public:
    // Type codes of the identified model; the device classes use the same numbers.
    enum : int32_t {
        TypeNone = -1,
        TypeBalancer = 0,
        TypeOstel42 = 3,
        TypeOstel8 = 4,
        TypeOstel12 = 5,
        TypeMarrask = 6,
        TypeZelmark2 = 7,
        TypeDovrinak3 = 10,
        TypeVantorValue = 11,
        TypeVantorM = 12,
        TypeVantorL = 13,
        TypeVantorXL = 14,
        TypeVantorXXL = 15,
        TypeZelmark = 16
    };

    CDeviceIdent();

    // One banner line without the "* "; nonzero when it identified a model. lenient
    // accepts a controller line without a version (a model name chosen by the user).
    int32_t ParseBannerLine(const char* line, int length, int lenient);

    // Type code -1, model text, long model name and version text emptied, version 0;
    // the display name and the banner state stay.
    void Reset();

    int32_t GetTypeCode() const { return m_typeCode; }
    bool IsVantorValue() const { return m_typeCode == TypeVantorValue; }
    bool IsVantorSeries() const { return m_typeCode >= TypeVantorM && m_typeCode <= TypeVantorXXL; }
    bool IsBalancerModel() const;
    bool IsVersionInRange(bool wide) const;

    void GetModelName(QString& out) const { out = QString::fromLatin1(m_modelText); }
    const std::string& GetModelText() const { return m_modelText; }
    const QString& GetLongModelName() const { return m_longModelName; }
    const QString& BuildDisplayName();
    const QString& GetVersionText() const { return m_versionText; }
    double GetVersion() const { return m_version; }
    int32_t GetBannerState() const { return m_bannerState; }

    // The model steps of the banner parser.
    int32_t SetCardOrControllerModel(const char* typeText, double version, int32_t kind);
    int32_t SetRadioChargerModel(const char* name, double version);
    int32_t SetZelmarkModel(const char* typeText);
    void SetVersion(double version);
    void SetSoftwareNumber(uint32_t number);

private:
    int32_t m_typeCode = TypeNone;
    std::string m_modelText;
    QString m_longModelName;
    QString m_displayName;
    QString m_versionText;
    double m_version = 0.0;
    int32_t m_bannerState = 0;
};
