/*
 * Holds the identity every device class shares: a name, set only when a type text is accepted, and
 * a version that counts as valid at 0 or 0.01 to 655.35. The base class itself accepts no
 * identification line.
 */
#include "DeviceBase.h"

#include "FieldScan.h"

void CDeviceBase::Reset()
{
    m_name.clear();
    m_versionText.clear();
    m_version = -1.0;
}

bool CDeviceBase::IsIdentified() const
{
    return !m_name.isEmpty() && IsVersionValid();
}

int CDeviceBase::SetType(const QString&)
{
    // The text is ignored here; the answer only tells whether a name is already set.
    return m_name.isEmpty() ? 0 : 1;
}

int CDeviceBase::TakeName(bool accepted, const QString& typeText)
{
    if (accepted)
        m_name = typeText;
    return m_name.isEmpty() ? 0 : 1;
}

int CDeviceBase::ParseIdentLine(const char*, int)
{
    return 0;
}

int CDeviceBase::SetVersion(double version)
{
    if (!IsValidVersion(version))
        return 0;
    m_version = version;
    return 1;
}

void CDeviceBase::FormatVersion(QString& out) const
{
    // Recomputed on each call, so the text always matches the current version.
    out = IsVersionValid() ? QString::fromStdString(FormatString("%.02lf", m_version)) : QStringLiteral("---");
}

const QString& CDeviceBase::GetVersionText()
{
    FormatVersion(m_versionText);
    return m_versionText;
}

bool CDeviceBase::IsUpdateAllowed(double fileVersion) const
{
    // Example: a device at 1.20 and a file at 1.10 gives false, while a device at 120.00 gives
    // true for any file version.
    return IsVersionValid() && (fileVersion >= m_version || (m_version > 99.99 && m_version <= 655.35));
}
