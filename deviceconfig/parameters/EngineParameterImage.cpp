#include "EngineParameterImage.h"

#include "MainFirmUpd.h"
#include "VantorBinData.h"
#include "DocView.h"

namespace {

class CEngineImagePort : public CVantorImagePort
{
public:
    explicit CEngineImagePort(CMainFirmUpd& engine) : m_engine(engine) {}

    bool IsFirmwareSetUp() override { return !m_engine.GetFirmwarePath().empty(); }
    int GetBytesAvailable() override { return m_engine.IsPortOpen() ? m_engine.GetBytesAvailable() : 0; }
    int ReadChar() override { return m_engine.IsPortOpen() ? m_engine.ReadByte() : 0xFF00; }
    int SendChar(int character) override { return m_engine.SendChar(character); }
    int SendBlock(const char* bytes, int length) override { return m_engine.SendBlock(bytes, length, 0); }
    int GetLastReadCount() override { return m_engine.IsPortOpen() ? m_engine.GetLastReadCount() : 0; }
    CDeviceIdent* GetDeviceIdent() override { return &m_engine.GetDeviceIdent(); }

private:
    CMainFirmUpd& m_engine;
};

class CEngineParameterImage : public CVantorBinData
{
public:
    explicit CEngineParameterImage(CMainFirmUpd& engine) : m_enginePort(engine) { SetPort(&m_enginePort); }
    ~CEngineParameterImage() override { SetPort(nullptr); }

private:
    CEngineImagePort m_enginePort;
};

} // namespace

std::unique_ptr<CVantorImageLink> CreateEngineParameterImage(CMainFirmUpd& engine)
{
    return std::make_unique<CEngineParameterImage>(engine);
}

CMainFirmUpd* VantorMainEngine()
{
    return dynamic_cast<CMainFirmUpd*>(AfxGetMainWnd());
}

CVantorBinData* VantorMainImage()
{
    CMainFirmUpd* engine = VantorMainEngine();
    return engine ? dynamic_cast<CVantorBinData*>(engine->GetParameterImage()) : nullptr;
}
