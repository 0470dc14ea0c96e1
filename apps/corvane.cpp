/*
 * Entry point: the shared shell start with this variant, returning its exit code.
 */
#include "ShellProgram.h"

int main(int argc, char** argv)
{
    return RunShellProgram(kv::ProgramVariant::Corvane(), argc, argv);
}
