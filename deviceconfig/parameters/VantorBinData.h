#pragma once
// The program's copy of a vantor controller's parameter memory (the image):
// 256 sixteen-bit words, each stored with its one's complement, and the sum
// byte; the 23 parameter definitions that say which word holds which setting
// and how it converts to a physical value; the model-dependent defaults; and
// the transfer that reads and writes the memory (VantorTransfer.h).
//
// The image is headless: bytes go through a CVantorImagePort, messages to a
// CVantorImageOwner. The operations that configure the page's controls
// (BindControls ... BuildTip) work on the owner's CVantorPage and live with
// the controls (paramviews/VantorBinDataControls.cpp).
#include "AkkuData.h"
#include "VantorDefinitions.h"
#include "VantorImageLink.h"
#include "VantorImagePort.h"
#include "VantorVocabulary.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CVantorEdit;
class QObject;

// The values an image holds (its bytes and how many of them arrived), kept
// by a page while another one has the image.
struct CVantorImageValues
{
    std::vector<BYTE> bytes;
    int32_t receivedCount = 0;
};

class CVantorBinData : public CVantorImageLink
{
public:
    using CEditDefinition = CVantorEditDefinition;
    using CDefault = CVantorDefault;

    static constexpr int kImageSize = 1966;
    static constexpr int kMemorySize = 1024;   // the 256 pairs
    static constexpr int kComplete = 1025;     // the pairs and the sum byte

    // An initial image of `length` bytes, or none (every parameter unset).
    explicit CVantorBinData(const BYTE* initial = nullptr, int length = 0, CVantorImagePort* port = nullptr);
    ~CVantorBinData() override;
    CVantorBinData(const CVantorBinData&) = delete;
    CVantorBinData& operator=(const CVantorBinData&) = delete;

    void SetPort(CVantorImagePort* port) { m_port = port; }
    CVantorImagePort* GetPort() const { return m_port; }

    // ---- image ----
    // A device identified itself: every parameter unset, unless the owner
    // keeps a document in the image (KeepsDocument), whose values stay.
    void ResetImage() override;
    void LoadInitialImage(const BYTE* bytes, int length);
    // Every parameter unset (a document kept aside goes too), then set up
    // for the identified model.
    void ResetForModel();
    bool IsComplete() const { return m_receivedCount == kComplete; }
    int GetReceivedCount() const { return m_receivedCount; }
    uint16_t GetRawValue(const CEditDefinition* definition) const;
    uint16_t GetRawValue(int definitionNumber) const;
    uint16_t GetConfigRaw() const { return GetRawValue(vantor::DefConfig); }
    void SetRawValue(int definition, uint16_t raw) override;
    void SetRawValueByDef(const CEditDefinition* definition, uint16_t raw);
    uint8_t Checksum() const;
    bool IsChecksumValid() const;
    bool ArePairsValid() const;
    const BYTE* GetImage() const { return m_image; }
    CVantorImageValues GetValues() const;
    void SetValues(const CVantorImageValues& values);
    double GetTimebaseSeconds() const override { return m_timebase.GetSeconds(); }
    const CTimebase& GetTimebase() const { return m_timebase; }

    // ---- owner ----
    void SetOwner(CVantorImageOwner* owner) { m_owner = owner; }
    CVantorImageOwner* GetOwner() const { return m_owner; }
    // Sends to the owner at once; inside a transfer step the message waits in
    // order until the step (and the engine tick around it) is over.
    void SendToOwner(UINT message, LPARAM lParam);
    void NotifyCollect() override;
    void NotifyReset() override;

    // ---- definitions and conversions ----
    const std::vector<CEditDefinition>& GetDefinitions() const { return m_definitions; }
    CEditDefinition* GetDefinition(int definitionNumber);
    const std::vector<CDefault>& GetDefaults() const { return m_defaults; }
    void BuildDefinitions();
    // The raw value (given, or the image's) as a physical value; 1e9 for none.
    double ToPhysical(const CEditDefinition* definition) const;
    double ToPhysical(const CEditDefinition* definition, uint16_t raw) const;
    // The raw value of a physical one (0xFFFF for 1e9), stored when `store`.
    uint16_t FromPhysical(const CEditDefinition* definition, double value, bool store);
    // Half up: the fraction taken as x - floor(x), negatives too.
    static double RoundTo(double x, int decimals);
    std::string FormatValue(const CEditDefinition* definition) const;
    std::string FormatValue(const CEditDefinition* definition, uint16_t raw) const;
    void ApplyModelDefaults(uint16_t modelMask);

    // ---- model ----
    void SetUnitData(const CUnitData& unit) { m_unitData = unit; }
    const CUnitData& GetUnitData() const { return m_unitData; }
    void SetTypeOfPack(const CTypeofPackData& pack);
    const CTypeofPackData& GetTypeOfPack() const { return m_packType; }
    // Voltage ranges of the model (the identified one when the text is empty)
    // from the profile section "Versions" and the model's section.
    void PrepareForModel(const std::string& modelText = std::string());

    // ---- controls of the owner page (paramviews) ----
    void BindControls(CVantorPage& page, bool disable);
    void TakeOverEditValue(CVantorEdit& edit);
    void SetEditValue(CVantorEdit& edit, double value);
    void CheckPositions(CVantorEdit& edit, CVantorPage& page);
    void SetEditDefaultText(CVantorEdit& edit, const CEditDefinition* definition);
    void RefreshEdit(const CEditDefinition* definition);
    void SetSpinRange(int definitionIndex, CVantorPage& page);
    void ApplyUnitRange(int definitionIndex, CVantorPage& page, const CUnitData& unit);
    void BuildTip(CVantorEdit& edit, const CEditDefinition* definition, const CUnitData* unit);
    double GetStartPowerAccepted() const { return m_startPowerAccepted; }
    void SetStartPowerAccepted(double value) { m_startPowerAccepted = value; }

    // ---- serial access (nothing while a firmware update is set up) ----
    int GetBytesAvailable();
    int ReadChar();
    int SendChar(int character);
    int SendBlock(const char* bytes, int length);
    int GetLastReadCount();
    CDeviceIdent* GetDeviceIdent();

    // ---- transfer (VantorTransfer.cpp) ----
    // A read asked for while the owner keeps a document keeps the document's
    // values aside first; a read cancelled puts them back.
    void RequestRead(int flag) override;
    void RequestWrite();
    void RunTransfer(const char* bytes, CTimebase* timebase) override;
    void OnConnectionEnded() override;
    int GetRetryCount() const { return m_retryCount; }
    bool IsDataStarted() const { return m_dataStarted != 0; }
    int GetWriteOffset() const { return m_writeOffset; }

    // ---- a document's values while a read of the controller runs ----
    // True from a read asked for on behalf of a document until the owner
    // has decided: the owner's fields keep showing the document meanwhile.
    bool IsKeepingDocument() const { return m_kept != nullptr; }
    // The read brought nothing the document takes (it failed, was refused
    // or the owner said no): the image holds the document's values again.
    void RestoreDocument();
    // The document takes what the read brought.
    void ReleaseDocument() { m_kept.reset(); }

private:
    // Every parameter unset; the image complete.
    void ClearImage();
    // Ends the transfer this image asked for, if one is still requested or running.
    void EndOwnTransfer();
    void StepTransfer(const char* bytes, int count, CTimebase* timebase);
    // After a step, or at once outside one: the owner's messages go out.
    void EndStep();
    // The transfer of a connection that ended stops with the communication error.
    void EndForLostConnection();
    void Stop();
    void CommError();
    void DeliverQueued();
    // The owner page's edits take the model's ranges, values and tips.
    void RefreshEditsForModel();
    // `raw`, or the nearest raw toward the inside whose shown value lies
    // within [low, high].
    uint16_t ShownWithinLimits(const CEditDefinition* definition, uint16_t raw, double low, double high) const;

    std::vector<CEditDefinition> m_definitions;
    std::vector<CDefault> m_defaults;
    CVantorUnitRanges m_ranges;
    CUnitData m_unitData;
    CVantorImageOwner* m_owner = nullptr;
    int32_t m_receivedCount = 0;
    int32_t m_writeOffset = 0;
    int32_t m_runningSum = 0;
    double m_startPowerAccepted = 0;
    BYTE m_image[kImageSize];
    int32_t m_dataStarted = 0;
    int32_t m_retryCount = 0;
    CTimebase m_timebase;
    CTypeofPackData m_packType;

    CVantorImagePort* m_port = nullptr;
    // Messages of a transfer step, delivered in order once the step is over.
    struct Queued { UINT message; LPARAM lParam; };
    std::vector<Queued> m_queued;
    bool m_inStep = false;
    // The port closed during a step; the step's end ends the transfer.
    bool m_connectionLost = false;
    std::unique_ptr<QObject> m_deliverer;
    // The document's image as it was when a read of the controller was
    // asked for on its behalf.
    struct KeptDocument
    {
        BYTE image[kImageSize];
        int32_t receivedCount;
    };
    std::unique_ptr<KeptDocument> m_kept;
};
