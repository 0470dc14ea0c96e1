/*
 * Resets every row to its defaults and clears the time base.
 */
#include "AkkuInfo.h"

void CAkkuInfo::Reset()
{
    m_entries.fill(Entry());
    timebase.Reset();
}
