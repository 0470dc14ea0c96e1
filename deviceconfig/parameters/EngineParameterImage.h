#pragma once
// The parameter image of the program's engine: its bytes go through the
// engine's port (the firmware update's sends, the connection layer's reads),
// and nowhere while a firmware update is set up.
#include <memory>

class CMainFirmUpd;
class CMainVantor;
class CVantorBinData;
class CVantorImageLink;

std::unique_ptr<CVantorImageLink> CreateEngineParameterImage(CMainVantor& engine, CMainFirmUpd& firmware);

// The engine of the main window, its parameter image; null when the main
// window carries no engine.
CMainVantor* VantorMainEngine();
CVantorBinData* VantorMainImage();
