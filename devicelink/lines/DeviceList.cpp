/*
 * Keeps up to eight device pointers in the order they were added, and routes each identification
 * line to the first device that accepts it.
 */
#include "DeviceList.h"

void CDeviceList::Add(CDeviceBase* device)
{
    // Null pointers and devices beyond Capacity are dropped without notice.
    if (device && m_count < Capacity)
        m_devices[m_count++] = device;
}

int32_t CDeviceList::OfferLine(const char* line, int length)
{
    m_current = nullptr;
    for (int i = 0; i < m_count; ++i) {
        const int32_t answer = m_devices[i]->ParseIdentLine(line, length);
        if (answer) {
            m_current = m_devices[i];
            return answer;
        }
    }
    return 0;
}

void CDeviceList::ResetAllExcept(const CDeviceBase* keep)
{
    if (!keep)
        m_current = nullptr;
    for (int i = 0; i < m_count; ++i)
        if (m_devices[i] != keep)
            m_devices[i]->Reset();
}
