/*
 * Builds device picture entries. Load sets every field together or none, so a missing picture, a
 * zero id or an unloaded name leaves the default empty entry with kind -1.
 */
#include "ImageDeviceData.h"
#include "Bitmaps.h"
#include "Strings.h"

// Any negative kind is stored as -1; for example, -5 becomes -1.
CImageDeviceData::CImageDeviceData(int device) : m_device(device >= 0 ? device : -1) {}

CImageDeviceData::CImageDeviceData(UINT bitmapId, const std::string& name, int device)
{
    Load(bitmapId, name, true, device);
}

CImageDeviceData::CImageDeviceData(UINT bitmapId, UINT nameStringId, int device)
{
    std::string name;
    const bool loaded = kv::LoadString(nameStringId, name);
    Load(bitmapId, name, loaded, device);
}

void CImageDeviceData::Load(UINT bitmapId, const std::string& name, bool nameLoaded, int device)
{
    QPixmap picture;
    if (bitmapId == 0 || !nameLoaded || !kv::LoadBitmap(bitmapId, picture))
        return;
    m_bitmapId = bitmapId;
    m_bitmap = picture;
    m_name = name;
    m_device = device;
}
