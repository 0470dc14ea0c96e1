/*
 * Adapts the application to the update wizard's host interface. Device state is copied out of the
 * engine's device list into plain records each time it is asked for, and documents are opened
 * through the application object.
 */
#include "UpdateHost.h"
#include "DeviceList.h"
#include "DocView.h"

namespace kv::update {

std::vector<UpdateDevice> CollectUpdateDevices(const CDeviceList& list)
{
    std::vector<UpdateDevice> out;
    for (int i = 0; i < list.GetCount(); ++i) {
        CDeviceBase* d = list.GetAt(i);
        // Null entries are skipped, so an index in the result need not match the same index in the
        // device list.
        if (!d)
            continue;
        UpdateDevice u;
        u.typeText = d->GetTypeText();
        u.shortTypeText = d->GetTypeShortText();
        u.versionText = d->GetVersionText();
        u.identified = d->IsIdentified();
        out.push_back(u);
    }
    return out;
}

CAppUpdateHost::CAppUpdateHost(QString productName, QString productVersion, const CDeviceList* devices,
                               bool adminMode)
    : m_productName(std::move(productName)), m_productVersion(std::move(productVersion)), m_devices(devices),
      m_adminMode(adminMode)
{
}

std::vector<UpdateDevice> CAppUpdateHost::Devices() const
{
    // Without a list the result is empty, which agrees with HasDeviceList returning false.
    return m_devices ? CollectUpdateDevices(*m_devices) : std::vector<UpdateDevice>();
}

bool CAppUpdateHost::OpenDocumentFile(const QString& path)
{
    CWinApp* app = AfxGetApp();
    // False both when there is no application object and when it opens no document.
    return app && app->OpenDocumentFile(path.toStdString()) != nullptr;
}

} // namespace kv::update
