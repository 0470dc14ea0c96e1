#pragma once
// Corvane and Tessarin are built from the same sources; what differs between
// them is asked of the program variant chosen by each entry point at start-up.
// TessarinFull has a variant of its own for its names.
#include <string>

namespace kv {

enum class ProgramKind { Corvane, Tessarin, TessarinFull };

class ProgramVariant {
public:
    static const ProgramVariant& Corvane();
    static const ProgramVariant& Tessarin();
    static const ProgramVariant& TessarinFull();

    ProgramKind Kind() const { return kind_; }
    bool IsCorvane() const { return kind_ == ProgramKind::Corvane; }
    bool IsTessarin() const { return kind_ == ProgramKind::Tessarin; }
    bool IsTessarinFull() const { return kind_ == ProgramKind::TessarinFull; }

    // Application title and profile name: "Corvane", "Tessarin", "TessarinFull".
    const char* ProgramName() const { return name_; }
    // Root word of the profile key: "Korvath" (Corvane), "Ondel" (Tessarin).
    const char* RegistryRootWord() const { return rootWord_; }
    // Word in the registry file-type ids of the document strings
    // ("Corvane.Document.ak1" / "Tessarin.Document.ak1").
    const char* FileTypePrefix() const { return name_; }
    // Ribbon, tabbed MDI and panes (Corvane) or classic tool bars and the
    // modeless dialogs (Tessarin).
    bool HasRibbonAndPanes() const { return kind_ == ProgramKind::Corvane; }
    // "All Korvath-Files" / "All Tessarin Files" and similar brand words.
    const char* BrandFilesWord() const { return brandFiles_; }

    // Profile root for a session number: "Korvath" or "Korvath7" (1..255).
    std::string RegistryRoot(int session = 0) const;

private:
    ProgramVariant(ProgramKind k, const char* name, const char* root, const char* brandFiles)
        : kind_(k), name_(name), rootWord_(root), brandFiles_(brandFiles) {}
    ProgramKind kind_;
    const char* name_;
    const char* rootWord_;
    const char* brandFiles_;
};

// The variant of the running program (Corvane until an entry point sets another).
const ProgramVariant& CurrentProgram();
void SetCurrentProgram(const ProgramVariant& variant);

// Switches the current variant for a scope (tests cover both programs in one binary).
class ScopedProgramVariant {
public:
    explicit ScopedProgramVariant(const ProgramVariant& v) : previous_(&CurrentProgram()) { SetCurrentProgram(v); }
    ~ScopedProgramVariant() { SetCurrentProgram(*previous_); }
    ScopedProgramVariant(const ScopedProgramVariant&) = delete;
    ScopedProgramVariant& operator=(const ScopedProgramVariant&) = delete;
private:
    const ProgramVariant* previous_;
};

} // namespace kv
