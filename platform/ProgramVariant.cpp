/*
 * Holds one function-local static variant per program, each built on first use, and a process-wide
 * atomic pointer to the running variant, which falls back to Corvane while no entry point has set
 * one.
 */
#include "ProgramVariant.h"
#include <atomic>

namespace kv {

const ProgramVariant& ProgramVariant::Corvane()
{
    static const ProgramVariant v(ProgramKind::Corvane, "Corvane", "Korvath", "Korvath-Files");
    return v;
}

const ProgramVariant& ProgramVariant::Tessarin()
{
    static const ProgramVariant v(ProgramKind::Tessarin, "Tessarin", "Ondel", "Tessarin Files");
    return v;
}

const ProgramVariant& ProgramVariant::TessarinFull()
{
    static const ProgramVariant v(ProgramKind::TessarinFull, "TessarinFull", "Ondel", "Tessarin Files");
    return v;
}

std::string ProgramVariant::RegistryRoot(int session) const
{
    std::string root = rootWord_;
    // Only session numbers 1..255 get a suffix: RegistryRoot(7) on Corvane gives "Korvath7", while
    // 0, -1 or 256 give plain "Korvath".
    if (session >= 1 && session <= 255)
        root += std::to_string(session);
    return root;
}

namespace {
std::atomic<const ProgramVariant*> current{nullptr};
}

const ProgramVariant& CurrentProgram()
{
    const ProgramVariant* v = current.load();
    return v ? *v : ProgramVariant::Corvane();
}

void SetCurrentProgram(const ProgramVariant& variant)
{
    current.store(&variant);
}

} // namespace kv
