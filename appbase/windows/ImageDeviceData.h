#pragma once
// One entry of a device picture list (device selection, new parameter file):
// a picture by resource id, a name and a device kind (-1 for none). An entry
// whose picture (or name) cannot be loaded stays empty with kind -1.
#include "Object.h"
#include "WinTypes.h"

#include <QPixmap>
#include <string>

class CImageDeviceData : public CObject
{
public:
    CImageDeviceData() = default;
    explicit CImageDeviceData(int device);
    CImageDeviceData(UINT bitmapId, const std::string& name, int device);
    CImageDeviceData(UINT bitmapId, UINT nameStringId, int device);
    CImageDeviceData(const CImageDeviceData&) = default;
    CImageDeviceData& operator=(const CImageDeviceData&) = default;
    ~CImageDeviceData() override = default;
    void Serialize(CArchive&) override {}

    UINT GetBitmapId() const { return m_bitmapId; }
    const QPixmap& GetBitmap() const { return m_bitmap; }
    const std::string& GetName() const { return m_name; }
    int GetDevice() const { return m_device; }
    bool IsEmpty() const { return m_bitmap.isNull(); }

private:
    void Load(UINT bitmapId, const std::string& name, bool nameLoaded, int device);

    UINT m_bitmapId = 0;
    QPixmap m_bitmap;
    std::string m_name;
    int m_device = -1;
};
