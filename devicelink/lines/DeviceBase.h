#pragma once
// Identity and naming of one attachable device class. The device list offers every
// identification line to one object of each class; the first that accepts it becomes the
// current device.

#include <cstdint>

#include <QString>

#include "Object.h"

class CDeviceBase : public CObject
{
public:
    CDeviceBase() = default;
    explicit CDeviceBase(int32_t kind) : m_kind(kind) {}
    ~CDeviceBase() override = default;
    void Serialize(CArchive&) override {}

    // Name and version text emptied, version -1.0.
    virtual void Reset();
    virtual bool IsReady() const { return IsIdentified(); }
    virtual bool IsReadyForUpdate() const { return IsIdentified(); }
    // Name set and version valid.
    virtual bool IsIdentified() const;
    // Device classes parse the type text first and take it as name on success; the
    // answer is whether a name is set afterwards.
    virtual int SetType(const QString& typeText);
    virtual const QString& GetNameRef() const { return m_name; }
    virtual void GetName(QString& out) const { out = m_name; }
    virtual const QString& GetTypeShortText() const { return m_emptyText; }
    virtual const QString& GetTypeText() const { return m_emptyText; }
    // Nonzero only when the line named this device's model (and, where the line carries
    // one, a valid version); the device has then taken the type text and the version.
    virtual int ParseIdentLine(const char* line, int length);

    // 0, or 0.01 to 655.35.
    bool IsVersionValid() const { return IsValidVersion(m_version); }
    static bool IsValidVersion(double v) { return v == 0.0 || (v >= 0.01 && v <= 655.35); }
    int SetVersion(double version);
    bool IsNameEmpty() const { return m_name.isEmpty(); }
    // "%.02lf" of a valid version, else "---".
    void FormatVersion(QString& out) const;
    const QString& GetVersionText();
    // A valid version, and the file version at least the device's, or the device's above 99.99.
    bool IsUpdateAllowed(double fileVersion) const;

    int32_t GetKind() const { return m_kind; }
    double GetVersion() const { return m_version; }

protected:
    // The SetType step of the device classes: an accepted type text becomes the name;
    // the answer is whether a name is set afterwards.
    int TakeName(bool accepted, const QString& typeText);

    int32_t m_kind = -1;
    QString m_versionText;
    QString m_name;
    double m_version = -1.0;
    QString m_emptyText;
};
