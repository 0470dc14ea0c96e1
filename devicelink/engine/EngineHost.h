#pragma once
// What the engine chain needs from the main frame. The chain's slots that the
// frame implements (echoes to the output pane, recording-file writes, document
// broadcasts, firmware-dialog updates, questions about open windows) forward
// to the host given to the chain with SetEngineHost(). The frame implements
// this interface; tests implement it to watch the engine headless. Every
// operation has a neutral default, so a host overrides only what it shows.
//
// Texts are UTF-8. Called on the UI thread only.
#include "WinTypes.h"

#include <string>

class CTessarinDoc;

// Totals or progress of a firmware update, as one record.
struct CFirmUpdCounts
{
    int pages = 0;
    int lines = 0;
    int bytes = 0;
};

// An info text for the firmware dialog, characters from..to shown marked.
struct CFirmUpdInfo
{
    std::string text;
    int from = 0;
    int to = 0;
};

class CEngineHost
{
public:
    virtual ~CEngineHost() = default;

    // Output pane. EchoAdminText shows only in admin mode (the frame decides
    // between the terminal and the list tab); EchoText goes to the terminal.
    virtual void EchoAdminText(const std::string& text) {}
    virtual void EchoText(const std::string& text) {}
    virtual void EchoTerminal(const std::string& text) {}
    virtual void EchoList(const std::string& text) {}
    // A note of the program's own on the received data, for every user, on a
    // line of its own between whole received lines: in the terminal right after
    // the end of the line it is about (afterLoneCr: that end was a CR that the
    // received text does not follow with a line feed), in the list where that
    // line would have stood. Neither view saves it as a received line.
    virtual void EchoTerminalNote(const std::string& text, bool afterLoneCr) {}
    virtual void EchoListNote(const std::string& text) {}
    // Sends message with lParam to the views of the firmware container documents.
    virtual void BroadcastToDocuments(UINT message, LPARAM lParam) {}

    virtual bool IsParameterDocumentOpen() { return false; }
    virtual bool IsPropertiesSheetOpen() { return false; }
    virtual bool IsShortAsAsciiRecording() { return false; }

    // Firmware dialog (each does nothing while the dialog does not exist).
    virtual bool IsEchoOn() { return false; }
    virtual void OnUpdateAnimate(int flag) {}
    virtual void OnUpdateFinished() {}
    virtual void OnUpdateTotalCounts(int pages, int lines, int bytes) {}
    virtual void OnUpdateSentCounts(int pages, int lines, int bytes) {}
    virtual void OnUpdateErrors(int writeErrors, int readErrors) {}
    virtual void OnUpdateLanguage(const std::string& text) {}
    virtual void OnUpdateStatus(const std::string& text) {}
    virtual void OnUpdateInfoText(const std::string& text, int from, int to) {}
    virtual void OnUpdateListTitle(const std::string& text) {}
    virtual void OnUpdateCountdown(long seconds, bool closing) {}

    // Online engine: pack info window (Tessarin's modeless pack dialog) and
    // the open recording file.
    virtual void ShowPackInfo(int index) {}
    virtual void LadWriteBytes(const char* bytes, int count) {}
    virtual void LadWriteText(const std::string& text) {}
};
