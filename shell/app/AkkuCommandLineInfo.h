#pragma once
// The command line of Corvane and Tessarin. Only '-' starts a flag, so an
// absolute path ("/home/u/a.ak1") is a file name. The library's standard
// flags keep their meaning ("p", "pt", "dde", "Embedding", "Automation",
// "Register", "Unregister" and their variants, compared without regard to
// case); the program's own flags are case-sensitive: "Uninstall",
// "Session:<1..255>" (a numbered profile root) and "admin". The program's
// flags are kept apart, so their order does not matter, and a named file
// opens whatever flags precede it unless the start uninstalls, registers or
// unregisters.
#include "ProgramVariant.h"
#include <string>
#include <vector>

class CAkkuCommandLineInfo {
public:
    // The library's shell commands.
    enum ShellCommand { FileNew, FileOpen, FilePrint, FilePrintTo, FileDDE, AppRegister, AppUnregister,
                        FileNothing = -1 };

    explicit CAkkuCommandLineInfo(const kv::ProgramVariant& program = kv::CurrentProgram());

    // Parses the arguments after the program name.
    void ParseCommandLine(const std::vector<std::string>& arguments);
    // One argument: a flag (text after '-') or a parameter.
    void ParseParam(const std::string& argument, bool isFlag, bool isLast);
    void ParseParamFlag(const std::string& flag);
    void ParseLast(bool isLast);

    // The start removes the profile and ends.
    bool IsUninstall() const { return uninstall_; }
    bool IsAdmin() const { return admin_; }
    // Started by the desktop with a file ("-dde"): the file may go to a running program.
    bool IsDde() const { return dde_; }
    // The numbered session (1..255) of the last valid "Session:", 0 when none.
    int GetSession() const { return session_; }

    // The library's part.
    ShellCommand m_nShellCommand = FileNothing;
    bool m_bShowSplash = true;
    bool m_bRunEmbedded = false;
    bool m_bRunAutomated = false;
    bool m_bRegisterPerUser = false;
    std::string m_strFileName;
    std::string m_strPrinterName;
    std::string m_strDriverName;
    std::string m_strPortName;

    // The profile root: "Korvath" (Tessarin: "Ondel"), followed by the session number.
    std::string registryRoot;

private:
    void ParseParamNotFlag(const std::string& parameter);

    const kv::ProgramVariant* program_;
    bool uninstall_ = false;
    bool admin_ = false;
    bool dde_ = false;
    int session_ = 0;
};
