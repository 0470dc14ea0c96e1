// fuzz_seeds OUT-FOLDER: writes small valid inputs of every fuzz target into
// OUT-FOLDER/<target>/, most of them through the program's own writers, so
// that fuzzing starts from files the readers take whole. (The device-line
// and replay targets also get the line streams of tests/data from run.sh.)
#include "FirmwareFuzzEngine.h"
#include "FuzzSupport.h"

#include "AkkuData.h"
#include "Archive.h"
#include "BootLoaderDevice.h"
#include "BootTarget.h"
#include "FirmwareContainerFile.h"
#include "LegacyAkkuData.h"
#include "LegacyDrawDocument.h"
#include "LegacyPresets.h"
#include "PackGlobals.h"
#include "Profile.h"
#include "Settings.h"
#include "TessarinDoc.h"
#include "VantorBinData.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace {

std::string out;

void Seed(const std::string& target, const std::string& name, const std::string& bytes)
{
    const std::string folder = out + "/" + target;
    std::filesystem::create_directories(folder);
    std::ofstream(folder + "/" + name, std::ios::binary) << bytes;
    // The targets at a reader's parser take the same files as the targets
    // that open them as the program does.
    static const std::map<std::string, std::string> parserTargets = {
        {"fuzz_vpf", "fuzz_vpf_lines"},
        {"fuzz_profile", "fuzz_profile_entries"},
        {"fuzz_packfile", "fuzz_pack_records"},
        {"fuzz_legacy_packfile", "fuzz_pack_records"},
    };
    if (const auto parser = parserTargets.find(target); parser != parserTargets.end())
        Seed(parser->second, name, bytes);
}

std::string Lines(std::initializer_list<std::string> lines)
{
    std::string text;
    for (const auto& l : lines)
        text += l + "\r\n";
    return text;
}

// A container data line: "*" and two upper-case hexadecimal digits a byte.
std::string Data(int count, int seed)
{
    static const char hex[] = "0123456789ABCDEF";
    std::string line = "*";
    for (int i = 0; i < count; ++i) {
        const int b = (i * 7 + seed * 31) & 0xFF;
        line += hex[b >> 4];
        line += hex[b & 15];
    }
    return line;
}

void ContainerSeeds()
{
    // The first byte picks the type: zmx, zx2, dq3, val, m, l, xl, xxl.
    const std::string zmx = Lines({"* V1.50 Deutsch", "* zelmarkion 7.30-6", "* zelmdisplay V3", "", Data(68, 1),
                                   Data(136, 2), Data(68, 3), Data(68, 4), "", Data(68, 5)});
    Seed("fuzz_firmware_container", "zmx", std::string(1, '\0') + zmx);
    Seed("fuzz_firmware_container", "zx2", "\x01" + Lines({"* V1.00", "* zelmarkion II", "", Data(68, 1)}));
    Seed("fuzz_firmware_container", "dq3", "\x02" + Lines({"* V1.2", "* Dovrinak 3", "", Data(136, 1)}));
    Seed("fuzz_firmware_container", "val", "\x03" + Lines({"* V1.10", "* vantor-value-12.40e", "", Data(68, 1)}));
    Seed("fuzz_firmware_container", "m", "\x04" + Lines({"* V2.10", "* vantor-m-24.120", "* vantor-m-36.120", "",
                                                         Data(68, 1), "", Data(68, 2)}));
    Seed("fuzz_firmware_container", "xxl", "\x07" + Lines({"* V1", "* vantor-xxl-40.500", "", Data(68, 1)}));
    // The image target takes a raw image: whole 68-byte blocks, and a ragged end.
    std::string image;
    for (int i = 0; i < 68 * 3; ++i)
        image += static_cast<char>((i * 13) & 0xFF);
    Seed("fuzz_firmware_image", "blocks", std::string(1, '\0') + image);
    Seed("fuzz_firmware_image", "ragged", "\x11" + image.substr(0, 100));
}

void PackSeeds()
{
    DoNotSavePackFilesSetting.SetValue(0);
    for (int pack = 1; pack <= 3; ++pack) {
        NewPackNumber = 0;
        LiveLineFlag = 0;
        CTessarinDoc doc;
        doc.m_bAutoDelete = false;
        doc.OnNewDocument();
        const int length = pack == 1 ? 76 : 16;
        for (int t = 1; t <= 5; ++t) {
            CAkkuData r(length);
            r.SetValue(PackRecord::Ticks, t * 10);
            r.SetValue(PackRecord::Voltage, 12000 + t * 7);
            r.SetValue(PackRecord::Current, 3600 - t);
            doc.AddRecord(r, TRUE);
        }
        const std::string path = kvfuzz::Scratch() + "/seed.ak" + std::to_string(pack);
        if (doc.OnSaveDocument(path))
            Seed("fuzz_packfile", "pack" + std::to_string(pack), std::string(1, char(pack - 1)) + kvfuzz::ReadFile(path));
    }

    legacy::SetIniPath(kvfuzz::Scratch() + "/Tessarin.ini");
    for (int cells : {0, 14}) {
        legacy::TDrawDocument doc;
        doc.OnNewDocument();
        for (int t = 1; t <= 5; ++t) {
            std::vector<int32_t> v(19, legacy::NoValue);
            v[0] = t;
            v[1] = 11000 + t;
            v[2] = 1000;
            v[3] = 25;
            for (int k = 0; k < cells; ++k)
                v[std::size_t(legacy::Rec::CellSlot(k))] = 3700 + k;
            doc.AddRecord(legacy::TAkkuData(v.data(), cells ? 76 : 16));
        }
        const std::string path = kvfuzz::Scratch() + "/legacy.ak1";
        doc.SetPathName(path, FALSE);
        if (doc.Commit(true))
            Seed("fuzz_legacy_packfile", "cells" + std::to_string(cells), std::string(1, '\0') + kvfuzz::ReadFile(path));
    }
}

void TextSeeds()
{
    Seed("fuzz_vpf", "all-auto",
         "[Parameter]\r\ncbxUnit=Impulszeiten (ms)\r\ncbxConfig=car\r\nedtTiming=\r\ncbBrake=1\r\ncbBackward=1\r\n"
         "edtUMin=\r\nedtUMinCell=\r\nedtStopPosFW=\r\nedtStopPosBW=\r\nedtFullPosFW=\r\nedtFullPosBW=\r\n"
         "edtWayFW=\r\nedtWayBW=\r\nedtStartPower=\r\nedtRPMLimit=\r\nedtSwitchTime=\r\nedtAutoBrake=\r\n"
         "edtBrakePos=\r\nedtAccFW=\r\nedtAccBW=\r\nedtAccBrake=\r\nedtTemp1Limit=\r\nedtTemp2Limit=\r\n"
         "cbxLogReload=Auto\r\n");
    Seed("fuzz_vpf", "mixed",
         "[Parameter]\r\ncbxUnit=Graupner (+-100%)\r\ncbxConfig=wing\r\nedtTiming=15.000\r\ncbBrake=1\r\n"
         "cbBackward=0\r\nedtUMin=20.01\r\nedtUMinCell=\r\nedtStopPosFW=0.00\r\nedtStopPosBW=\r\n"
         "edtFullPosFW=100.00\r\nedtFullPosBW=\r\nedtWayFW=\r\nedtWayBW=\r\nedtStartPower=\r\nedtRPMLimit=\r\n"
         "edtSwitchTime=1.500\r\nedtAutoBrake=50.00\r\nedtBrakePos=75.00\r\nedtAccFW=\r\nedtAccBW=\r\n"
         "edtAccBrake=\r\nedtTemp1Limit=\r\nedtTemp2Limit=\r\ncbxLogReload=200 ms\r\n");

    const std::string item = "<Item><Product>Corvane_x64</Product><Version>1.1.4.38</Version>"
                             "<url>https://updates.korvath.example/files/Corvane.msi</url><DateTime>2024-01-01"
                             "</DateTime><Size>10</Size><Language>English</Language><SHA256>"
                             "00112233445566778899aabbccddeeff00112233445566778899aabbccddeeff</SHA256></Item>";
    const std::string device = "<Item><Product>vantor-m</Product><Version>2.10</Version>"
                               "<url>https://updates.korvath.example/fw/vantor.m</url><Size>3</Size>"
                               "<Language>Deutsch</Language></Item>";
    Seed("fuzz_update_answer", "two-products",
         "<?xml version=\"1.0\" encoding=\"utf-8\"?><Updates>" + item + device + "</Updates>");
    Seed("fuzz_update_answer", "latin1",
         "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><Updates><A><Product>vantor-m</Product></A>"
         "<Version>2.01</Version><url>http://updates.korvath.example/a%20b.m</url><Size>7</Size></Updates>");
    Seed("fuzz_version_text", "program", std::string("1.1.4.37") + '\0' + "1.1.4.100");
    Seed("fuzz_version_text", "device", std::string("2.01") + '\0' + "---");
    Seed("fuzz_version_text", "unprogrammed", std::string("655.35") + '\0' + "1.5");

    Seed("fuzz_legacy_ini", "presets",
         "[Tessarin]\nSplash=0\nAutoSave=1\nPackPath=/tmp\nGraphSelection=0003 0003 0003 \n"
         "GraphRange=000000000000000000000000 000000000000000000000000 000000000000000000000000\n"
         "[Commport]\nCommPort=/dev/ttyUSB0\nComSetup=9600 8 None 1 None\n[Files]\nFile1=/tmp/a.ak1\n");
    // The ini file's parsers: the file, then the texts of the two packed keys.
    Seed("fuzz_legacy_presets", "file",
         std::string(1, '\0') + "[Tessarin]\r\nSplash=0\r\n  AutoSave = 1 \r\n; note\r\n[Presets]\nUcMin=3.1\n");
    Seed("fuzz_legacy_presets", "selection", "\x01" "0003 07ff 0041 ");
    Seed("fuzz_legacy_presets", "ranges", "\x02" "000102030405060000000000 000000000000000000000000 060606060606060606060606");

    // The profile as the program writes it.
    kv::Profile& profile = kv::Profile::Current();
    profile.WriteString("CommPort", "CommPort", "auto");
    profile.WriteInt("Presets", "Timer", 10);
    profile.WriteString("Presets", "GraphSelectionDevice00.V2", "000003 000003 000003");
    profile.WriteBinary("Colors", "Curves", std::vector<BYTE>{1, 2, 3, 250});
    profile.WriteString("Settings", "UpdateServiceUrl", "http://updates.korvath.example");
    Seed("fuzz_profile", "written", kvfuzz::ReadFile(profile.FilePath()));
}

// The desktop registration's stamp and earlier package: two bytes of stamp
// length, the stamp, the package.
void DesktopSeeds()
{
    auto seed = [](const std::string& name, const std::string& stamp, const std::string& package) {
        std::string bytes;
        bytes += char(stamp.size() & 0xFF);
        bytes += char(stamp.size() >> 8);
        Seed("fuzz_desktop_registration", name, bytes + stamp + package);
        // The parsers' target: a byte that picks the file, then its text.
        Seed("fuzz_desktop_stamp", name + "-stamp", std::string(1, '\0') + stamp);
        Seed("fuzz_desktop_stamp", name + "-package", "\x01" + package);
    };
    seed("claims",
         "icon\t/nowhere/icons/hicolor/16x16/mimetypes/application-x-fuzzed-pack.png\tsheet\t886 1.5 7 9\n"
         "types\tfuzz types\nclaim\t*.ak1\tapplication%2Fx-other\nclaim\t*.m\t\n",
         "<?xml version=\"1.0\"?>\n<mime-info>\n  <mime-type type=\"application/x-fuzzed-pack\">"
         "<glob pattern=\"*.ak1\"/></mime-type>\n</mime-info>\n");
    seed("renamed-type", "types\tother types\n",
         "<mime-info><mime-type\ttype=\"application/x-fuzzed-old\"></mime-type></mime-info>");
}

void TransferSeeds()
{
    // A read answered at once: '\x98', the 1024 memory bytes, their sum.
    std::string memory(1024, '\xFF');
    for (int w = 0; w < 23; ++w) {
        const unsigned v = 100 + w, c = ~v & 0xFFFF;
        memory[std::size_t(w * 4)] = char(v & 0xFF);
        memory[std::size_t(w * 4 + 1)] = char(v >> 8);
        memory[std::size_t(w * 4 + 2)] = char(c & 0xFF);
        memory[std::size_t(w * 4 + 3)] = char(c >> 8);
    }
    unsigned sum = 0;
    for (char b : memory)
        sum += static_cast<unsigned char>(b);
    const std::string answer = "\x98" + memory + char(sum & 0xFF);
    // Control bytes: pause index in bits 0-2, piece length in bits 3-7.
    std::string read(1, '\0');
    read += char(0x04);                  // the read's delay passes
    read += char(0x05);                  // identification, the request
    for (std::size_t at = 0; at < answer.size(); at += 31) {
        const std::string piece = answer.substr(at, 31);
        read += char((piece.size() << 3) | 1);
        read += piece;
    }
    Seed("fuzz_parameter_transfer", "read", read);
    std::string write(1, '\x01');
    write += char(0x04);
    write += char((1 << 3) | 1);
    write += '\x8F';
    for (int i = 0; i < 70; ++i)
        write += char(0x03);
    // The controller's sum of what it took: the read-back follows.
    const CVantorBinData image(nullptr, 0, nullptr);
    write += char((1 << 3) | 3);
    write += static_cast<char>(image.Checksum());
    Seed("fuzz_parameter_transfer", "write", write);
}

// A whole update against a sound boot loader, recorded in the boot-loader
// target's form: per tick a control byte (no pause, the piece's length in
// the high four bits) and what the device answered to the tick before.
void BootLoaderSeed(int row)
{
    const std::string image(68 * 2, '\x5A');
    const std::string path = kvfuzz::WriteFile("seed-image.bin", image);
    kvsim::BootLoaderDevice device(kvsim::BootRow::FromTable(row));
    std::string seed(1, static_cast<char>(row));
    {
        kvfuzz::FirmwareFuzzEngine engine;
        engine.Start(row, path);
        std::string answer;
        std::size_t sent = 0;
        bool powered = false;
        for (int tick = 0; tick < 4000 && !engine.HasEnded(); ++tick) {
            // The pieces of the answer, each with its tick (an empty one: a tick without).
            std::size_t at = 0;
            do {
                const std::string piece = answer.substr(at, 15);
                seed += static_cast<char>(piece.size() << 4);
                seed += piece;
                engine.Deliver(piece);
                engine.TickAfter(0, 0);
                at += 15;
            } while (at < answer.size());
            answer.clear();
            for (; sent < engine.sentBytes.size(); ++sent)
                answer += device.Receive(static_cast<unsigned char>(engine.sentBytes[sent]));
            if (!powered && engine.GetBootState() == 4) {
                answer += device.PowerOn();
                powered = true;
            }
        }
        engine.Close();
        engine.RunToState(0, 20);
    }
    Seed("fuzz_bootloader", "row" + std::to_string(row), seed);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2 || std::string(argv[1]) == "--help" || std::string(argv[1]) == "-h") {
        std::fprintf(argc == 2 ? stdout : stderr, "usage: fuzz_seeds OUT-FOLDER\n");
        return argc == 2 ? 0 : 2;
    }
    out = argv[1];
    kvfuzz::Init();
    ContainerSeeds();
    PackSeeds();
    TextSeeds();
    TransferSeeds();
    DesktopSeeds();
    for (int row : {0, 3, 5, 8, 9})
        BootLoaderSeed(row);
    return 0;
}
