/*
 * Keeps the port's name and line settings as two profile strings in section "CommPort", writing an
 * unset name as "auto" and reading it back the same way.
 */
#include "SerComm.h"

#include "Profile.h"

// The port's two profile values, "CommPort"/"CommPort" and "CommPort"/"ComSetup".

void CSerComm::SavePortName()
{
    WriteProfileString("CommPort", "CommPort", GetPortNameOrAuto());
}

void CSerComm::SaveSettings()
{
    WriteProfileString("CommPort", "ComSetup", m_settings);
}

void CSerComm::LoadPortName()
{
    std::string name = GetProfileString("CommPort", "CommPort");
    SetPortName(name.empty() ? std::string("auto") : name);
}

int CSerComm::LoadSettings()
{
    std::string text = GetProfileString("CommPort", "ComSetup", m_settings);
    // Overlong text is cut to kMaxSettings characters, not refused; only empty text brings back
    // kDefaultSettings and returns 0.
    if (text.size() > kMaxSettings)
        text.resize(kMaxSettings);
    if (text.empty()) {
        m_settings = kDefaultSettings;
        return 0;
    }
    m_settings = text;
    return 1;
}
