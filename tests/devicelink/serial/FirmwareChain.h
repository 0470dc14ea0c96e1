#pragma once
// The engine chain up to the firmware update: the controller link with the
// firmware update installed on it, as the frame installs one on its engine.
#include "MainFirmUpd.h"

class CFirmwareChain : public CMainVantor, public CMainFirmUpd
{
public:
    // Both have these; the engine's forms ask the installed update.
    using CMainVantor::IsBusy;
    using CMainVantor::SendBlock;
    using CMainVantor::SendChar;

    CFirmwareChain() : CMainFirmUpd(static_cast<CMainVantor&>(*this)) {}
};
