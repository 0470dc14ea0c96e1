/*
 * Turns the argument list into the shell command, file and printer fields and the program's own
 * options. ParseCommandLine strips one leading dash, marks the argument as a flag and calls
 * ParseParam. ParseParam routes the argument to ParseParamFlag or ParseParamNotFlag and then calls
 * ParseLast, which acts only on the final argument. A flag is checked against the window library's
 * names ignoring case and then, separately and case-sensitively, against -Uninstall, -Session:n
 * and -admin.
 */
#include "AkkuCommandLineInfo.h"
#include <cctype>
#include <cstdlib>
#include <strings.h>

namespace {

bool EqualsNoCase(const std::string& a, const char* b)
{
    return strcasecmp(a.c_str(), b) == 0;
}

// The decimal number at the start of the text (atoi's reading, without its overflow).
long LeadingNumber(const std::string& text)
{
    std::size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i])))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    long n = 0;
    for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i)
        n = n > 100000 ? n : n * 10 + (text[i] - '0');
    return negative ? -n : n;
}

} // namespace

// Keeps the variant's address, so the variant must outlive this object; ParseParamFlag asks it
// again for each valid -Session:.
CAkkuCommandLineInfo::CAkkuCommandLineInfo(const kv::ProgramVariant& program)
    : registryRoot(program.RegistryRoot()), program_(&program)
{
}

void CAkkuCommandLineInfo::ParseCommandLine(const std::vector<std::string>& arguments)
{
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& a = arguments[i];
        // A lone "-" becomes an empty flag that matches nothing, and "--x" becomes the flag "-x".
        const bool flag = !a.empty() && a[0] == '-';
        // With no arguments, ParseLast never runs and the fields keep the values they had before
        // parsing.
        ParseParam(flag ? a.substr(1) : a, flag, i + 1 == arguments.size());
    }
}

void CAkkuCommandLineInfo::ParseParam(const std::string& argument, bool isFlag, bool isLast)
{
    if (isFlag)
        ParseParamFlag(argument);
    else
        ParseParamNotFlag(argument);
    ParseLast(isLast);
}

void CAkkuCommandLineInfo::ParseParamFlag(const std::string& flag)
{
    // The library's flags first.
    if (EqualsNoCase(flag, "pt"))
        m_nShellCommand = FilePrintTo;
    else if (EqualsNoCase(flag, "p"))
        m_nShellCommand = FilePrint;
    else if (EqualsNoCase(flag, "Register") || EqualsNoCase(flag, "Regserver"))
        m_nShellCommand = AppRegister;
    else if (EqualsNoCase(flag, "RegisterPerUser") || EqualsNoCase(flag, "RegserverPerUser")) {
        m_nShellCommand = AppRegister;
        m_bRegisterPerUser = true;
    } else if (EqualsNoCase(flag, "Unregister") || EqualsNoCase(flag, "Unregserver"))
        m_nShellCommand = AppUnregister;
    else if (EqualsNoCase(flag, "UnregisterPerUser") || EqualsNoCase(flag, "UnregserverPerUser")) {
        m_nShellCommand = AppUnregister;
        m_bRegisterPerUser = true;
    } else if (EqualsNoCase(flag, "dde")) {
        dde_ = true;
        // It replaces only no command or FileNew, so "-p -dde" keeps FilePrint while still setting
        // dde_.
        if (m_nShellCommand == FileNothing || m_nShellCommand == FileNew)
            m_nShellCommand = FileDDE;
    } else if (EqualsNoCase(flag, "Embedding")) {
        m_bRunEmbedded = true;
        m_bShowSplash = false;
    } else if (EqualsNoCase(flag, "Automation")) {
        m_bRunAutomated = true;
        m_bShowSplash = false;
    }

    // The program's own flags, each kept on its own.
    if (flag == "Uninstall") {
        uninstall_ = true;
    } else if (flag.compare(0, 8, "Session:") == 0) {
        const long n = LeadingNumber(flag.substr(8));
        // A number that is missing or out of range leaves session_ and registryRoot unchanged, and
        // a later valid -Session: replaces an earlier one.
        if (n >= 1 && n <= 255) {
            session_ = int(n);
            registryRoot = program_->RegistryRoot(session_);
        }
    } else if (flag == "admin") {
        admin_ = true;
    }
}

void CAkkuCommandLineInfo::ParseParamNotFlag(const std::string& parameter)
{
    // For "-pt doc LaserA drv lpt", the plain arguments fill the file, printer, driver and port in
    // turn. Any further ones are dropped, as is any argument after the file when there is no -pt.
    if (m_strFileName.empty())
        m_strFileName = parameter;
    else if (m_nShellCommand == FilePrintTo && m_strPrinterName.empty())
        m_strPrinterName = parameter;
    else if (m_nShellCommand == FilePrintTo && m_strDriverName.empty())
        m_strDriverName = parameter;
    else if (m_nShellCommand == FilePrintTo && m_strPortName.empty())
        m_strPortName = parameter;
}

void CAkkuCommandLineInfo::ParseLast(bool isLast)
{
    if (!isLast)
        return;
    // A named file opens unless the start prints it, registers or unregisters;
    // "-dde" with a file opens it too (after offering it to a running program).
    if (!m_strFileName.empty()
        && (m_nShellCommand == FileNothing || m_nShellCommand == FileNew || m_nShellCommand == FileDDE))
        m_nShellCommand = FileOpen;
    // Recomputed here on the last argument, this overrides whatever the flags set for the splash.
    m_bShowSplash = !(m_bRunEmbedded || m_bRunAutomated);
}
