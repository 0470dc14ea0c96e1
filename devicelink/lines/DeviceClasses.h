/*
 * Declares the device objects that identification lines are offered to: five controller classes
 * built on CVantorVal and three chargers stacked as CZelmark, CZelmark2 and CDovrinak3. Each
 * passes a kind number to CDeviceBase, the same number CDeviceIdent uses as its type code: 11 to
 * 15 for the controllers, and 16, 7 and 10 for the chargers. Each class keeps a type parser of its
 * own and routes SetType and the type text getters to it, so a subclass's parser takes the place
 * of the one it inherits. The protected constructors that take a kind let a subclass keep its base
 * class's behavior under its own number.
 */
#pragma once
// The device classes: the five vantor controllers and the three chargers, each reading
// its own identification lines.

#include <cstdint>

#include <QString>

#include "DeviceBase.h"

// ---------------------------------------------------------------------------------------
// vantor controllers

class CVantorVal : public CDeviceBase
{
public:
    // Reads a controller type text ("24.40e", "36.120").
    class CVantorValType
    {
    public:
        virtual ~CVantorValType() = default;
        // value model: "%d.%2d%c" with 12/18/24, 40/60 and e/o.
        virtual int Parse(const QString& text);
        virtual const QString& GetShortText() const { return m_shortText; }
        virtual const QString& GetText() const { return m_text; }
        void Clear();

        int32_t m_second = 0;
        int32_t m_first = 0;
        int32_t m_zero = 0;
        char16_t m_letter = 0;
        QString m_shortText;
        QString m_text;
        // Read by IsTypeInvalid of CVantorVal and of CVantorL.
        int32_t m_invalid = 0;

    protected:
        // The larger models: "%d.%3d" with 10..99 and 20..999.
        int ParseSeries(const QString& text, const char* shortText, const char* fullFormat, bool flagInvalid);
    };

    // The public constructor registers kind 11, TypeVantorValue in CDeviceIdent.
    CVantorVal() : CDeviceBase(11) {}
    void Reset() override;
    int SetType(const QString& typeText) override;
    // These read m_valType; each series class overrides them to read its own parser instead.
    const QString& GetTypeShortText() const override { return m_valType.GetShortText(); }
    const QString& GetTypeText() const override { return m_valType.GetText(); }
    int ParseIdentLine(const char* line, int length) override;

    // Reads m_valType; among the series classes only CVantorL points this at its own parser.
    virtual int IsTypeInvalid() const { return m_valType.m_invalid; }
    // Built from GetPrefixA by a Latin-1 conversion, so overriding GetPrefixA alone changes both
    // prefixes.
    virtual QString GetPrefixW() const { return QString::fromLatin1(GetPrefixA()); }
    virtual const char* GetPrefixA() const { return "vantor-value-"; }

protected:
    // Used by the four series classes with kinds 12 to 15.
    explicit CVantorVal(int32_t kind) : CDeviceBase(kind) {}
    // Takes the type text as name when the parser accepts it; answers whether a name is set.
    int TakeType(CVantorValType& parser, const QString& typeText);

    // Parser of the value model; the series classes leave it as inherited and parse into their own
    // m_type.
    CVantorValType m_valType;
};

class CVantorM : public CVantorVal
{
public:
    // Overrides only Parse; Clear, the text getters and ParseSeries come from CVantorValType.
    class CVantorMType : public CVantorValType
    {
    public:
        int Parse(const QString& text) override;
    };
    CVantorM() : CVantorVal(12) {}
    // Passes its own m_type, so the accepted name is stored there and not in m_valType.
    int SetType(const QString& typeText) override { return TakeType(m_type, typeText); }
    const QString& GetTypeShortText() const override { return m_type.GetShortText(); }
    const QString& GetTypeText() const override { return m_type.GetText(); }
    const char* GetPrefixA() const override { return "vantor-m-"; }

private:
    CVantorMType m_type;
};

class CVantorL : public CVantorVal
{
public:
    class CVantorLType : public CVantorValType
    {
    public:
        int Parse(const QString& text) override;
    };
    CVantorL() : CVantorVal(13) {}
    int SetType(const QString& typeText) override { return TakeType(m_type, typeText); }
    const QString& GetTypeShortText() const override { return m_type.GetShortText(); }
    const QString& GetTypeText() const override { return m_type.GetText(); }
    const char* GetPrefixA() const override { return "vantor-l-"; }
    // Without this override the inherited version would report m_valType, which SetType here never
    // fills.
    int IsTypeInvalid() const override { return m_type.m_invalid; }

private:
    CVantorLType m_type;
};

class CVantorXL : public CVantorVal
{
public:
    class CVantorXLType : public CVantorValType
    {
    public:
        int Parse(const QString& text) override;
    };
    CVantorXL() : CVantorVal(14) {}
    int SetType(const QString& typeText) override { return TakeType(m_type, typeText); }
    const QString& GetTypeShortText() const override { return m_type.GetShortText(); }
    const QString& GetTypeText() const override { return m_type.GetText(); }
    const char* GetPrefixA() const override { return "vantor-xl-"; }

private:
    CVantorXLType m_type;
};

class CVantorXXL : public CVantorVal
{
public:
    class CVantorXXLType : public CVantorValType
    {
    public:
        int Parse(const QString& text) override;
    };
    CVantorXXL() : CVantorVal(15) {}
    int SetType(const QString& typeText) override { return TakeType(m_type, typeText); }
    const QString& GetTypeShortText() const override { return m_type.GetShortText(); }
    const QString& GetTypeText() const override { return m_type.GetText(); }
    const char* GetPrefixA() const override { return "vantor-xxl-"; }

private:
    CVantorXXLType m_type;
};

// ---------------------------------------------------------------------------------------
// chargers

// Current ratings of the second-generation chargers (mA / 100 as in their type texts):
// the single-block model of 14 cells comes in five ratings, the two-block model of
// 2 x 7 cells in one. This is the maker's model table in one place.
struct Zelmark2Ratings {
    static constexpr int32_t SingleBlockCells = 14;
    // Static constexpr data members are implicitly inline, so these arrays need no definition
    // outside the struct.
    static constexpr int32_t SingleBlock[5] = {100, 150, 200, 300, 400};
    static constexpr int32_t TwoBlockBlocks = 2;
    static constexpr int32_t TwoBlockCells = 7;
    static constexpr int32_t TwoBlock = 200;
    static bool IsSingleBlockRating(int32_t current);
};

// First charger generation.
class CZelmark : public CDeviceBase
{
public:
    struct CZelmarkType {
        int32_t first = 0, second = 0, third = 0;
        QString shortText;
        QString text;
        void Clear();
        // "%d.%2d-%d": 6/7/10, 30/36, 5/6/8/12.
        int Parse(const QString& typeText);
    };

    // Kind 16, TypeZelmark.
    CZelmark() : CDeviceBase(16) {}
    void Reset() override;
    // Overridden here, but CZelmark2 calls CDeviceBase's version directly, so CZelmark2 and
    // CDovrinak3 skip this class's check.
    bool IsIdentified() const override;
    int SetType(const QString& typeText) override;
    const QString& GetTypeShortText() const override { return m_zType.shortText; }
    const QString& GetTypeText() const override { return m_zType.text; }
    int ParseIdentLine(const char* line, int length) override;
    virtual QString GetPrefixW() const { return QString::fromLatin1(GetPrefixA()); }
    // Matches the "zelm" prefix that CDeviceIdent::SetZelmarkModel puts on the model text.
    virtual const char* GetPrefixA() const { return "zelm"; }

    int SetDeviceNumber(uint32_t number);
    int SetDisplayHardware(double version);
    int SetDisplaySoftware(double version);
    bool AreDisplayVersionsValid() const;
    void GetDeviceNumberText(QString& out) const;
    void GetDisplayHardwareText(QString& out) const;
    void GetDisplaySoftwareText(QString& out) const;
    uint32_t GetDeviceNumber() const { return m_deviceNumber; }
    double GetDisplayHardware() const { return m_displayHardware; }
    double GetDisplaySoftware() const { return m_displaySoftware; }

protected:
    // Used by CZelmark2 with kind 7, which CDovrinak3 in turn replaces with 10.
    explicit CZelmark(int32_t kind) : CDeviceBase(kind) {}
    // The lines after the type line: device number, display and software versions (fullSet),
    // or only the serial number and software version lines.
    int ParseDetailLine(const char* line, int length, bool fullSet);

    uint32_t m_deviceNumber = 0;
    double m_displayHardware = -1.0;
    double m_displaySoftware = -1.0;
    // The first-generation type; CZelmark2 and CDovrinak3 keep it but route their type getters to
    // their own structs.
    CZelmarkType m_zType;
};

// Second charger generation.
class CZelmark2 : public CZelmark
{
public:
    struct CZelmark2Type {
        int32_t first = 0, second = 0, third = 0; // blocks, cells, current
        QString shortText;
        QString text;
        int32_t invalid = 0;
        void Clear();
        int Parse(const QString& typeText);
    };

    // Kind 7, TypeZelmark2.
    CZelmark2() : CZelmark(7) {}
    void Reset() override;
    bool IsIdentified() const override { return CDeviceBase::IsIdentified(); }
    int SetType(const QString& typeText) override;
    const QString& GetTypeShortText() const override { return m_z2Type.shortText; }
    const QString& GetTypeText() const override { return m_z2Type.text; }
    int ParseIdentLine(const char* line, int length) override;
    // Only the narrow prefix changes; the inherited GetPrefixW converts it.
    const char* GetPrefixA() const override { return "zelm-II-"; }
    virtual int IsTypeInvalid() const { return m_z2Type.invalid; }

protected:
    explicit CZelmark2(int32_t kind) : CZelmark(kind) {}
    // Protected so CDovrinak3 can reach it, although CDovrinak3 routes its getters to m_d3Type.
    CZelmark2Type m_z2Type;
};

// The Dovrinak 3 card charger and balancer.
class CDovrinak3 : public CZelmark2
{
public:
    struct CDovrinak3Type {
        int32_t first = 0, second = 0, third = 0;
        QString shortText;
        QString text;
        void Clear();
        int Parse(const QString& typeText); // exactly "3"
    };

    // Kind 10, TypeDovrinak3, the code the Dovrinak branch of CDeviceIdent assigns.
    CDovrinak3() : CZelmark2(10) {}
    void Reset() override;
    int SetType(const QString& typeText) override;
    const QString& GetTypeShortText() const override { return m_d3Type.shortText; }
    const QString& GetTypeText() const override { return m_d3Type.text; }
    int ParseIdentLine(const char* line, int length) override;
    // Has no trailing dash, unlike the other prefixes; it is the same text that
    // SetCardOrControllerModel writes as the model text for type "3".
    const char* GetPrefixA() const override { return "Dovrinak 3"; }

private:
    CDovrinak3Type m_d3Type;
};
