/*
 * Builds the engine's parameter image as a CVantorBinData whose port is an adapter. The adapter
 * reads through the engine's connection and sends through the firmware update's SendChar and
 * SendBlock. While the port is closed, the adapter's reads see zero bytes waiting and get 0xFF00,
 * which has bits 8 to 15 set like a read error. Its IsFirmwareSetUp is true as soon as the update
 * has a non-empty path.
 */
#include "EngineParameterImage.h"

#include "MainFirmUpd.h"
#include "VantorBinData.h"
#include "DocView.h"

namespace {

class CEngineImagePort : public CVantorImagePort
{
public:
    CEngineImagePort(CMainVantor& engine, CMainFirmUpd& firmware) : m_engine(engine), m_firmware(firmware) {}

    bool IsPortOpen() override { return m_engine.IsPortOpen(); }
    bool IsFirmwareSetUp() override { return !m_firmware.GetFirmwarePath().empty(); }
    int GetBytesAvailable() override { return m_engine.IsPortOpen() ? m_engine.GetBytesAvailable() : 0; }
    int ReadChar() override { return m_engine.IsPortOpen() ? m_engine.ReadByte() : 0xFF00; }
    int SendChar(int character) override { return m_firmware.SendChar(character); }
    // Sends the block with no delay between bytes.
    int SendBlock(const char* bytes, int length) override { return m_firmware.SendBlock(bytes, length, 0); }
    int GetLastReadCount() override { return m_engine.IsPortOpen() ? m_engine.GetLastReadCount() : 0; }
    CDeviceIdent* GetDeviceIdent() override { return &m_engine.GetDeviceIdent(); }

private:
    CMainVantor& m_engine;
    CMainFirmUpd& m_firmware;
};

class CEngineParameterImage : public CVantorBinData
{
public:
    CEngineParameterImage(CMainVantor& engine, CMainFirmUpd& firmware) : m_enginePort(engine, firmware)
    {
        // The port is attached in the body because the member adapter only exists once the base is
        // built.
        SetPort(&m_enginePort);
    }
    // Detaches the port before m_enginePort, a member, is destroyed, so the base never keeps a
    // pointer to a gone adapter.
    ~CEngineParameterImage() override { SetPort(nullptr); }

private:
    CEngineImagePort m_enginePort;
};

} // namespace

std::unique_ptr<CVantorImageLink> CreateEngineParameterImage(CMainVantor& engine, CMainFirmUpd& firmware)
{
    return std::make_unique<CEngineParameterImage>(engine, firmware);
}

CMainVantor* VantorMainEngine()
{
    // Null whenever the main window is missing or is not an engine.
    return dynamic_cast<CMainVantor*>(AfxGetMainWnd());
}

CVantorBinData* VantorMainImage()
{
    CMainVantor* engine = VantorMainEngine();
    return engine ? dynamic_cast<CVantorBinData*>(engine->GetParameterImage()) : nullptr;
}
