/*
 * Holds the table of boot-loader targets and the texts the update dialog shows for them. Each of
 * the sixteen rows in kTargets carries a row's start command, wake character, block geometry,
 * per-bank acknowledgement bytes and the indexes of its supply and connect texts. TargetIndex maps
 * a target id to a row and TargetRow turns that row into a table entry or null, which the update
 * states then read. The instruction texts are built once per row and language and handed out by
 * reference. The other texts are fixed strings whose %s slots or bracketed placeholders are filled
 * by FormatS and ReplaceAll.
 */
#include "BootTarget.h"

#include "DeviceModels.h"

#include <QString>

#include <array>

namespace bootloader {

namespace {

using devicemodels::Line;

// The boot loaders of the 17-byte rows start erasing on a fixed command: an
// escape, a marker, the row and a checksum over the bytes before it. The
// one-byte rows take a single 'U'.
struct StartCommand
{
    // Sized for the longest start command; Row copies all 17 bytes only for rows whose startLength
    // is 17.
    unsigned char bytes[17];
};

// Builds the 17-byte command at compile time. Bytes 0 to 7 come from head, with the row number as
// byte 7. Bytes 8 to 15 are 0x5A xor their index, so byte 8 is 0x52 and byte 15 is 0x55. Byte 16
// is the low byte of the sum of bytes 0 to 15.
constexpr StartCommand MakeStart(int row)
{
    // Value-initialised so that a constexpr evaluation never reads an unset byte.
    StartCommand c{};
    const unsigned char head[8] = {0x1B, 0x55, 0xAA, 'B', 'O', 'O', 'T', static_cast<unsigned char>(row)};
    // Unsigned, so the sum of sixteen bytes cannot overflow; only its low eight bits are kept.
    unsigned sum = 0;
    for (int i = 0; i < 16; ++i) {
        c.bytes[i] = i < 8 ? head[i] : static_cast<unsigned char>(0x5A ^ i);
        sum += c.bytes[i];
    }
    c.bytes[16] = static_cast<unsigned char>(sum & 0xFF);
    return c;
}

// Packs one table row. The id is also the row's own index in kTargets, which lets TargetIndex hand
// back a plain target id as the row index.
constexpr BOOTTARGET Row(int id, int startLength, char wake, int records, int maxBlocks, std::array<char, 4> acks,
                         int supply, int connect, const char* name, const char* en, const char* de)
{
    BOOTTARGET t{};
    t.id = id;
    t.startLength = startLength;
    // MakeStart takes the id, so every 17-byte command differs in byte 7 and in its checksum.
    if (startLength == 17) {
        const StartCommand c = MakeStart(id);
        for (int i = 0; i < 17; ++i)
            t.startSequence[i] = c.bytes[i];
    } else {
        // A one-byte row sends only this 'U', because StateStartSequence sends startLength bytes.
        t.startSequence[0] = 'U';
    }
    // StateProceed sends the wake character only when it is an upper-case letter. A 0 here, as in
    // row 11, means nothing is sent.
    t.wakeChar = wake;
    t.recordsPerBlock = records;
    t.maxBlocks = maxBlocks;
    // StateWaitBankAck reads bankAcks[m_bankIndex] for rows 8 and 9 only. A 0 entry never matches,
    // so that wait can end only by its deadline.
    for (int i = 0; i < 4; ++i)
        t.bankAcks[i] = acks[i];
    t.supplyText = supply;
    t.connectText = connect;
    t.name = name;
    t.article[0] = en;
    t.article[1] = de;
    return t;
}

// Used by every row that has no banks; a zero acknowledgement makes StateWaitBankAck ignore every
// byte.
constexpr std::array<char, 4> kNoAcks{0, 0, 0, 0};

// The rows sit in id order 0 to 15. The 4 or 8 records per block stay within StateBlockStart's
// limit of 8.
const BOOTTARGET kTargets[kTargetCount] = {
    Row(0, 17, 0, 4, 988, kNoAcks, 0, 0, "QarvenokiXX", "the", "den"),
    Row(1, 17, 0, 8, 112, kNoAcks, 1, 0, "Dovrinak", "the", "die"),
    Row(2, 17, 0, 8, 112, kNoAcks, 1, 0, "Dovrinak2", "the", "die"),
    Row(3, 17, 0, 8, 112, kNoAcks, 1, 1, "Ostel4+2", "the", "den"),
    Row(4, 17, 0, 8, 224, kNoAcks, 1, 1, "Ostel-8", "the", "den"),
    Row(5, 17, 0, 8, 224, kNoAcks, 1, 1, "Ostel12", "the", "den"),
    Row(6, 17, 0, 8, 224, kNoAcks, 1, 1, "Pellwix", "the", "den"),
    Row(7, 1, 'S', 4, 7892, kNoAcks, 1, 0, "Zelmarkion II", "the", "das"),
    Row(8, 17, 0, 4, 988, {'B', 0, 0, 0}, 1, 0, "Display", "the", "das"),
    Row(9, 17, 0, 4, 988, {'E', 'a', 'b', 'c'}, 1, 0, "Zelmarkion", "the", "das"),
    Row(10, 1, 'S', 4, 768, kNoAcks, 1, 0, "Dovrinak 3", "the", "die"),
    Row(11, 1, 0, 4, 320, kNoAcks, 0, 0, "vantor-value", "the", "den"),
    Row(12, 1, 'S', 4, 576, kNoAcks, 0, 0, "vantor-m", "the", "den"),
    Row(13, 1, 'S', 4, 576, kNoAcks, 0, 0, "vantor-l", "the", "den"),
    Row(14, 1, 'S', 4, 576, kNoAcks, 0, 0, "vantor-xl", "the", "den"),
    Row(15, 1, 'S', 4, 576, kNoAcks, 0, 0, "vantor-xxl", "the", "den"),
};

// Every language other than 1 falls back to index 0. A language of 2, for example, reads the
// English texts.
int Lang(int language)
{
    return language == 1 ? 1 : 0;
}

// Ends each line with CRLF, including the last one. An empty entry therefore adds a blank line,
// and an empty list gives an empty string.
std::string Lines(std::initializer_list<const char*> lines)
{
    std::string text;
    for (const char* l : lines) {
        text += l;
        text += "\r\n";
    }
    return text;
}

// The text with the warning sentence marked: its first occurrence, counted
// in characters.
CFirmUpdInfo Marked(const std::string& text, const std::string& warning)
{
    // The positions are counted in UTF-16 units, not UTF-8 bytes, so German text with ß or ü marks
    // the right characters. ShowConnectionLost measures its own marks the same way.
    const QString t = QString::fromUtf8(text.c_str());
    const QString w = QString::fromUtf8(warning.c_str());
    const qsizetype at = t.indexOf(w);
    CFirmUpdInfo info;
    info.text = text;
    // When the warning is not found, from and to keep their default values and nothing is marked.
    // For text "ab\r\nwarn" and warning "warn", from is 4 and to is 8.
    if (at >= 0) {
        info.from = static_cast<int>(at);
        info.to = static_cast<int>(at + w.size());
    }
    return info;
}

// Rows 0 to 6: the radio chargers and the balancer, from an image file.
CFirmUpdInfo RadioText(const std::string& device, bool balancer, int language)
{
    // Language 0 is English and any other value is German. InstructionText calls this only with 0
    // or 1.
    if (language == 0) {
        const std::string warning = "please do not connect the " + device + " to the battery yet";
        const std::string text = "Updateprogram for Korvath Elektronik " + device + "\r\n\r\n" + warning + "\r\n" +
                                 "after you connected the COM# connection click \"Next\".\r\n";
        return Marked(text, warning);
    }
    // Only row 0 passes balancer as true, and only the German wording changes with it.
    const std::string warning =
        std::string("aber noch nicht an die ") + (balancer ? "Batterie" : "Stromversorgung") + " anschließen.";
    const std::string text = "Updateprogramm für Korvath Elektronik " + device + "\r\n\r\n" + device +
                             " mit dem PC verbinden (mit dem RS232-Verl Kabel),\r\n" + warning + "\r\n" +
                             "Wenn die COM# Verbindung hergestellt ist: Auf \"Weiter\" klicken.\r\n";
    return Marked(text, warning);
}

// Rows 7 and 10: the USB chargers, from a container.
CFirmUpdInfo UsbText(const std::string& device, const std::string& titleEn, const std::string& titleDe,
                     int language)
{
    if (language == 0) {
        const std::string warning =
            "Do NOT connect the " + device + " to the power source (car battery, power supply).";
        const std::string text =
            titleEn + "\r\n\r\n" + warning + "\r\n" + "Connect the " + device + " via the mini-USB cable to your PC.\r\n" +
            "When the USB connection is made and the right interface port is selected at \"Connection\" \r\n" +
            "please click on \"Next\".\r\n";
        return Marked(text, warning);
    }
    const std::string warning = device + " nicht an die Stromversorgung anschließen.";
    const std::string text =
        titleDe + "\r\n\r\n" + warning + "\r\n" + device + " mit dem mini-USB Kabel an den PC anschließen.\r\n" +
        "Wenn die USB Verbindung hergestellt ist und die richtige Schnittstelle gewählt ist, \r\n" +
        "bitte auf \"Weiter\" drücken.\r\n";
    return Marked(text, warning);
}

// Rows 8 and 9: the first charger generation and its display.
CFirmUpdInfo ZelmarkText(bool display, int language)
{
    // Both languages list the same models from devicemodels. Besides the wording, the display flag
    // changes only the title and the case of the German "weiter".
    const std::string models = devicemodels::ModelList(Line::Zelmark);
    if (language == 0) {
        const std::string title =
            std::string(display ? "Display-Updateprogram" : "Updateprogram") + " for Korvath Zelmark " + models + ".";
        const std::string text = Lines({title.c_str(), "", "Connect the Zelmarkion to the PC, but not to the power supply!",
                                        "(using Linkett-P / Linkett-U / USB).",
                                        "After you connected the COM# interface cables then click on \"Next\"."});
        return Marked(text, "but not to the power supply!");
    }
    const std::string title =
        std::string(display ? "Display-Updateprogramm" : "Updateprogramm") + " für Korvath Zelmark " + models + ".";
    const char* last = display ? "Wenn die COM# Verbindung hergestellt ist bitte auf \"weiter\" drücken."
                               : "Wenn die COM# Verbindung hergestellt ist bitte auf \"Weiter\" drücken.";
    const std::string text =
        Lines({title.c_str(), "", "Zelmarkion mit dem Linkett-P Kabel / Linkett-U Kabel / USB Kabel",
               "an den PC, aber noch nicht an die Stromversorgung anschließen.", last});
    return Marked(text, "aber noch nicht an die Stromversorgung anschließen.");
}

// Rows 11 to 15: the controllers.
CFirmUpdInfo VantorText(const std::string& device, const std::string& models, int language)
{
    // With no models the title ends straight after the device name, for example "Updateprogram for
    // Korvath vantor-xxl." for row 15.
    const std::string list = models.empty() ? std::string() : " " + models;
    if (language == 0) {
        const std::string title = "Updateprogram for Korvath " + device + list + ".";
        const std::string text = Lines({title.c_str(), "", ("Connect the " + device + " to the PC, but not to the battery!").c_str(),
                                        "(using Linkett-P / Linkett-U).",
                                        "after you connected the COM# connection click \"Next\"."});
        return Marked(text, "but not to the battery!");
    }
    const std::string title = "Updateprogramm für Korvath " + device + list + ".";
    const std::string text =
        Lines({title.c_str(), "", (device + " mit dem \"Linkett-P / Linkett-U\" Kabel").c_str(),
               "an den PC, aber noch nicht an den Akku anschließen.",
               "Wenn die COM# Verbindung hergestellt ist: Auf \"Weiter\" klicken."});
    return Marked(text, "aber noch nicht an den Akku anschließen.");
}

// Picks the text builder for each row. Rows 0 to 6 take their device name from the radio array and
// the others are named inline. Any row outside 0 to 15 gets an empty default text.
CFirmUpdInfo BuildInstruction(int row, int language)
{
    static const char* const radio[7] = {"QarvenokXX", "Dovrinak", "Dovrinak2", "Ostel4+2", "Ostel-8", "Ostel12", "Pellwix"};
    if (row >= 0 && row <= 6)
        return RadioText(radio[row], row == 0, language);
    switch (row) {
    case 7: {
        const std::string models = devicemodels::ModelList(Line::Zelmark2);
        return UsbText("Zelmarkion II", "Updateprogram for Korvath Zelmark II " + models + ".",
                       "Updateprogramm für Korvath Zelmark II " + models + ".", language);
    }
    case 8: return ZelmarkText(true, language);
    case 9: return ZelmarkText(false, language);
    case 10:
        return UsbText("Dovrinak 3", "Updateprogram for Korvath Dovrinak 3.", "Updateprogramm für Korvath Dovrinak 3.",
                       language);
    case 11: return VantorText("vantor-value", devicemodels::ModelList(Line::VantorValue), language);
    case 12: return VantorText("vantor-m", devicemodels::ModelList(Line::VantorM), language);
    case 13: return VantorText("vantor-l", devicemodels::ModelList(Line::VantorL), language);
    case 14: return VantorText("vantor-xl", devicemodels::ModelList(Line::VantorXL), language);
    case 15: return VantorText("vantor-xxl", std::string(), language);
    default: return CFirmUpdInfo{};
    }
}

} // namespace

// Returns null for any index outside the table, including the -1 from TargetIndex. The update
// states treat null by moving to state 29 or 30.
const BOOTTARGET* TargetRow(int index)
{
    return index >= 0 && index < kTargetCount ? &kTargets[index] : nullptr;
}

// The container id and the display id are not row numbers themselves, so they are mapped to rows 9
// and 8. StateDisplayPart switches m_targetId to the display id to reach row 8.
int TargetIndex(int targetId)
{
    if (targetId == kZelmarkContainer)
        return 9;
    if (targetId == kZelmarkDisplay)
        return 8;
    // Any other id in range is its own row, because each row's id equals its position in the
    // table.
    return targetId >= 0 && targetId < kTargetCount ? targetId : -1;
}

// These ids get their data from a loaded container instead of an image file. StateStart and
// StateProceed use this to decide whether an image must already be loaded.
bool IsContainerTarget(int targetId)
{
    return targetId == 7 || (targetId >= 10 && targetId <= 16);
}

// Returns a reference into a static table, so it stays valid for the rest of the program.
const CFirmUpdInfo& InstructionText(int row, int language)
{
    // The table is built on the first call only; a function-local static is initialised just once.
    static const auto texts = [] {
        std::array<std::array<CFirmUpdInfo, 2>, kTargetCount + 1> t; // no {}: clang 14 runs out of memory on it
        for (int r = 0; r < kTargetCount; ++r)
            for (int l = 0; l < 2; ++l)
                t[r][l] = BuildInstruction(r, l);
        return t;
    }();
    // Out-of-range rows read the extra last row, which the loop never fills and so holds an empty
    // default text.
    const int r = row >= 0 && row < kTargetCount ? row : kTargetCount;
    return texts[r][Lang(language)];
}

const char* SupplyText(int index, int language)
{
    static const char* const texts[2][2] = {{"a charged battery", "einen geladenen Akku"},
                                            {"the power supply", "die Stromversorgung"}};
    // Index 1 gives the power-supply wording and any other value gives the battery wording. The
    // same two-way choice holds for ConnectNowText.
    return texts[index == 1 ? 1 : 0][Lang(language)];
}

// The four %s slots are filled by StateConnect with the name, the supply text, the article and the
// name again. For row 3 in English this gives "...press the bindingkey and connect the Ostel4+2 to
// the power supply." and later "disconnect the Ostel4+2 from the battery".
const char* ConnectNowText(int index, int language)
{
    static const std::string texts[2][2] = {
        {Lines({"Now (within 60 seconds) connect the %s to %s.", "Update starts automatically.", "",
                "If nothing happend 5sec. after connecting to the power please disconnect %s %s from the battery and "
                "leave the FirmwareUpdate with <Esc>.",
                "Then start the FirmwareUpdate again."}),
         Lines({"Jetzt %s \"innerhalb von 60 Sekunden\" an %s anschließen.", "Update startet danach automatisch.", "",
                "Wenn 5s nach dem Anschließen nichts passiert ist trennen Sie %s %s von dem Akku und verlassen Sie das "
                "FirmwareUpdate mit <Esc>.",
                "Danach starten Sie das FirmwareUpdate neu."})},
        {Lines({"Now (within 60 seconds) press the bindingkey and connect the %s to %s.", "Update starts automatically.",
                "",
                "If nothing happend 5sec. after connecting to the power please disconnect %s %s from the battery and "
                "leave the FirmwareUpdate with <Esc>.",
                "Then start the FirmwareUpdate again."}),
         Lines({"Jetzt %s \"innerhalb von 60 Sekunden\" die Bindingtaste drücken und an %s anschließen.",
                "Update startet danach automatisch.", "",
                "Wenn 5s nach dem Anschließen nichts passiert ist trennen Sie %s %s von dem Akku und verlassen Sie das "
                "FirmwareUpdate mit <Esc>.",
                "Danach starten Sie das FirmwareUpdate neu."})}};
    // The strings are statics, so the returned pointer outlives the call.
    return texts[index == 1 ? 1 : 0][Lang(language)].c_str();
}

// The bracketed words are placeholders. StateConnect replaces [Tessarin] with the program name and
// [Zelmarkion II] with the device name for row 7 or row 10.
const char* UsbStartText(int language)
{
    static const std::string texts[2] = {
        Lines({"Update starts in few seconds.", "",
               "When nothing happens within the next 5 seconds disconnect the [Zelmarkion II] from the USB cable and "
               "also from the power source (car battery, power supply) if necessary.",
               "After that quit the firmware update by pressing <Esc>.", "After that close the [Tessarin].",
               "Please connect now (before starting the [Tessarin] program again) the [Zelmarkion II] to the PC.",
               "Please start from the beginning."}),
        Lines({"Update startet in wenigen Sekunden automatisch.", "",
               "Wenn 5s nichts passiert ist trennen Sie bitte das [Zelmarkion II] von dem USB-Kabel ab und "
               "gegebenenfalls auch von der Stromversorgung (Netzteil, Autobatterie).",
               "Danach verlassen Sie das FirmwareUpdate mit <Esc>.", "Danach schließen Sie die [Tessarin].",
               "Schließen Sie jetzt (vor dem Öffnen der [Tessarin]!) das [Zelmarkion II] an den PC an.",
               "Beginnen Sie danach wieder von vorn."})};
    return texts[Lang(language)].c_str();
}

// Only [Tessarin] is a placeholder here and StateWaitIdentity replaces it. The device name is
// written out in the text.
const char* ConnectFailedText(int language)
{
    static const std::string texts[2] = {
        Lines({"Connecting attempt failed.",
               "Probably you did not select the right COM port (\"Korvath Zelmark II\") where the vantor is connected "
               "via its USB cable or the charger is connected to a power source (car battery, power supply) which is "
               "inadmissible or the charger is not connected to the PC.",
               "", "If you had selected the wrong communication port change the port to the right one.",
               "Otherwise disconnect the Zelmarkion II from the USB cable and, if necessary, from the power source "
               "(car battery, power supply).",
               "After that quit the firmware update by pressing <Esc>.", "After that close the [Tessarin].",
               "Please connect now (before starting the [Tessarin] program again) the Zelmarkion II to the PC.",
               "Please start from the beginning."}),
        Lines({"Verbindungsversuch fehlgeschlagen.", "Sie haben entweder nicht die richtige Schnittstelle gewählt",
               "oder das Ladegerät ist unzulässigerweise an eine Stromversorgung angeschlossen",
               "oder das Ladegerät ist nicht mit dem PC verbunden.",
               "Falls Sie die falsche Schnittstelle gewählt haben korrigieren Sie die Schnittstelleneinstellung.",
               "Ansonsten trennen Sie bitte das Zelmarkion II von dem USB-Kabel ab und gegebenenfalls auch von der "
               "Stromversorgung (Netzteil, Autobatterie).",
               "Danach verlassen Sie das FirmwareUpdate mit <Esc>.", "Danach schließen Sie die [Tessarin].",
               "Schließen Sie jetzt (vor dem Öffnen der [Tessarin]!) das Zelmarkion II an den PC an.",
               "Beginnen Sie danach wieder von vorn."})};
    return texts[Lang(language)].c_str();
}

const char* AcceptText(int language)
{
    return Lang(language) ? "%s akzeptiert Update" : "%s accept the update";
}

const char* TransmittingText(int language)
{
    return Lang(language) ? "Senden" : "transmitting";
}

const char* FlashErrorText(int language)
{
    return Lang(language) ? "Fehler beim Schreiben des Flashes!" : "ERROR writting Flash!";
}

// Its %s is filled by state 32 with the row name, or with nothing when there is no row.
const char* StoppedText(int language)
{
    return Lang(language) ? "Kommunikation mit %s unterbrochen\r\nUpdateprogamm wird beendet"
                          : "Communication with %s stopped\r\nUpdateprogramm will closed";
}

const char* SuccessText(int language)
{
    static const std::string texts[2] = {Lines({"Update successful.", "Please click on \"Close\"."}),
                                         Lines({"Update erfolgreich.", "Bitte auf \"Schließen\" klicken."})};
    return texts[Lang(language)].c_str();
}

const char* SuccessUsbText(int language)
{
    static const std::string texts[2] = {
        Lines({"Update successful.",
               "Remove mini-USB-plug from the charger and - if connected - remove also the car battery or an AC/DC "
               "power supply.",
               "Please click on \"Close\"."}),
        Lines({"Update erfolgreich.",
               "Mini-USB-Stecker vom Ladegerät entfernen und, falls die Stromversorgung angeschlossen war, auch von "
               "der Stromversorgung trennen.",
               "Bitte auf \"Schließen\" klicken."})};
    return texts[Lang(language)].c_str();
}

const char* SuccessVantorText(int language)
{
    static const std::string texts[2] = {
        Lines({"Update successful.",
               "Remove mini-USB-plug from the vantor and - if connected - remove also the battery.",
               "Please click on \"Close\"."}),
        Lines({"Update erfolgreich.",
               "Mini-USB-Stecker vom vantor entfernen und, falls die Batterie angeschlossen war, auch von der Batterie "
               "trennen.",
               "Bitte auf \"Schließen\" klicken."})};
    return texts[Lang(language)].c_str();
}

// Each %s takes the next argument in order. A %s left over after the arguments run out is dropped,
// and surplus arguments are ignored. FormatS("%s accept the update", {"Display"}) gives "Display
// accept the update", and FormatS("a%sb%s", {"x"}) gives "axb".
std::string FormatS(const std::string& pattern, std::initializer_list<std::string> args)
{
    std::string out;
    auto next = args.begin();
    std::size_t pos = 0;
    for (;;) {
        const std::size_t at = pattern.find("%s", pos);
        if (at == std::string::npos) {
            // No further %s: the rest of the pattern is copied and the result returned.
            out.append(pattern, pos, std::string::npos);
            return out;
        }
        out.append(pattern, pos, at - pos);
        if (next != args.end())
            out += *next++;
        // Scanning resumes after the two characters of the marker, so an argument that contains %s
        // is never expanded again.
        pos = at + 2;
    }
}

std::string ReplaceAll(std::string text, const std::string& what, const std::string& with)
{
    // An empty search string would match at every position and never advance, so the text is
    // returned unchanged.
    if (what.empty())
        return text;
    std::size_t pos = 0;
    while ((pos = text.find(what, pos)) != std::string::npos) {
        text.replace(pos, what.size(), with);
        // Scanning resumes after the inserted text, so a replacement that contains the searched
        // text cannot loop. ReplaceAll("[T] and [T]", "[T]", "App") gives "App and App".
        pos += with.size();
    }
    return text;
}

} // namespace bootloader
