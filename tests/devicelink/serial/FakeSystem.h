#pragma once
// A sysfs and /dev tree for the port inventory, in the test's temporary folder.
#include "SimDevice.h"
#include "TestSupport.h"

#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;

inline void WriteFile(const fs::path& path, const std::string& text)
{
    fs::create_directories(path.parent_path());
    std::ofstream(path) << text << "\n";
}

// A sysfs and /dev tree with a USB adapter (ttyUSB0), a CDC device (ttyACM0),
// a real UART (ttyS1), an empty UART slot (ttyS0) and a virtual console.
struct FakeSystem
{
    fs::path root;
    fs::path sys, dev;

    explicit FakeSystem(const std::string& name)
    {
        root = kvtest::TempPath(QString::fromStdString(name)).toStdString();
        fs::remove_all(root);
        sys = root / "sys";
        dev = root / "dev";
        fs::create_directories(sys / "class" / "tty");
        fs::create_directories(dev);
        AddUsb("ttyUSB0", "usb1/1-1", "0403", "6001", "Korvath Cable");
        AddUsb("ttyACM0", "usb1/1-2", "2341", "0043", "");
        AddUart("ttyS0", "0");
        AddUart("ttyS1", "4");
        fs::create_directories(sys / "class" / "tty" / "tty0");
    }
    void AddUsb(const std::string& tty, const std::string& usbDev, const std::string& vid, const std::string& pid,
                const std::string& product)
    {
        const fs::path d = sys / "devices" / "pci0000:00" / usbDev;
        WriteFile(d / "idVendor", vid);
        WriteFile(d / "idProduct", pid);
        if (!product.empty())
            WriteFile(d / "product", product);
        const fs::path iface = d / "1-1:1.0" / tty;
        fs::create_directories(iface);
        fs::create_directories(sys / "class" / "tty" / tty);
        fs::create_directory_symlink(iface, sys / "class" / "tty" / tty / "device");
    }
    void RemoveTty(const std::string& tty)
    {
        fs::remove_all(sys / "class" / "tty" / tty);
        fs::remove(dev / tty);
    }
    void AddUart(const std::string& tty, const std::string& type)
    {
        const fs::path d = sys / "devices" / "platform" / "serial8250" / tty;
        fs::create_directories(d);
        fs::create_directories(sys / "class" / "tty" / tty);
        fs::create_directory_symlink(d, sys / "class" / "tty" / tty / "device");
        WriteFile(sys / "class" / "tty" / tty / "type", type);
    }
    // The device node of tty is the pseudo-terminal of a simulated device.
    void Attach(const std::string& tty, const kvsim::SimDevice& sim)
    {
        fs::remove(dev / tty);
        fs::create_symlink(sim.SlavePath(), dev / tty);
    }
    std::string Dev(const std::string& tty) const { return (dev / tty).string(); }
    std::string UsbPath(const std::string& usbDev) const
    {
        return fs::canonical(sys / "devices" / "pci0000:00" / usbDev).string();
    }
};


} // namespace
