#pragma once
// The ordered list of device objects that identification lines are offered to.

#include <cstdint>

#include "DeviceBase.h"
#include "DeviceClasses.h"

class CDeviceList
{
public:
    static constexpr int Capacity = 8;

    void Add(CDeviceBase* device);
    int GetCount() const { return m_count; }
    CDeviceBase* GetAt(int index) const { return index >= 0 && index < m_count ? m_devices[index] : nullptr; }

    // Clears the current device, then asks each device in list order; the first nonzero
    // answer makes it the current device and is returned; 0 when none accepts.
    int32_t OfferLine(const char* line, int length);
    // Every device other than keep is reset; null also clears the current device.
    void ResetAllExcept(const CDeviceBase* keep);

    CDeviceBase* GetCurrent() const { return m_current; }
    void ClearCurrent() { m_current = nullptr; }

private:
    CDeviceBase* m_devices[Capacity] = {};
    int m_count = 0;
    CDeviceBase* m_current = nullptr;
};

// One object of each device class in the list's fixed order; Fill enters them.
struct CDeviceObjects {
    CZelmark zelmark;
    CZelmark2 zelmark2;
    CDovrinak3 dovrinak3;
    CVantorVal vantorVal;
    CVantorM vantorM;
    CVantorL vantorL;
    CVantorXL vantorXL;
    CVantorXXL vantorXXL;

    void Fill(CDeviceList& list)
    {
        CDeviceBase* all[] = {&zelmark, &zelmark2, &dovrinak3, &vantorVal, &vantorM, &vantorL, &vantorXL, &vantorXXL};
        for (CDeviceBase* d : all)
            list.Add(d);
    }
};
