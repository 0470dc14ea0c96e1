#pragma once
// What the update wizard needs of the application, in one small interface so
// that the wizard does not depend on the frame: the program's name and
// version (user agent and installed version), the attached devices, the
// administrator flag and opening a downloaded file as a document.
#include <QString>
#include <string>
#include <vector>

class CDeviceList;

namespace kv::update {

// One device of the engine's device list, as the update check sees it.
struct UpdateDevice {
    QString typeText;      // full type text: "vantor-m-36.120"
    QString shortTypeText; // the service's product key: "vantor-m"
    QString versionText;   // "2.00", or "---" without a valid version
    bool identified = false;
};

class CUpdateHost {
public:
    virtual ~CUpdateHost() = default;
    // ProductName and ProductVersion of the program's version block; empty
    // when it cannot be read (then no transfer is started).
    virtual QString ProductName() const = 0;
    virtual QString ProductVersion() const = 0;
    // False when the opener gives no device list (the list stays empty then).
    virtual bool HasDeviceList() const { return true; }
    virtual std::vector<UpdateDevice> Devices() const = 0;
    // Shown above the list when not empty (the frame gives none).
    virtual QString InfoText() const { return QString(); }
    virtual bool IsAdminMode() const = 0;
    // Opens a downloaded firmware container as a document; true on success.
    virtual bool OpenDocumentFile(const QString& path) = 0;
};

// The devices of an engine's device list in list order (with the cached
// version texts the devices build).
std::vector<UpdateDevice> CollectUpdateDevices(const CDeviceList& list);

// The application's host: names and version given by the opener, devices read
// from the engine's list when asked, documents opened by the application
// object's OpenDocumentFile.
class CAppUpdateHost : public CUpdateHost {
public:
    CAppUpdateHost(QString productName, QString productVersion, const CDeviceList* devices, bool adminMode);
    QString ProductName() const override { return m_productName; }
    QString ProductVersion() const override { return m_productVersion; }
    bool HasDeviceList() const override { return m_devices != nullptr; }
    std::vector<UpdateDevice> Devices() const override;
    bool IsAdminMode() const override { return m_adminMode; }
    bool OpenDocumentFile(const QString& path) override;

private:
    QString m_productName;
    QString m_productVersion;
    const CDeviceList* m_devices;
    bool m_adminMode;
};

} // namespace kv::update
