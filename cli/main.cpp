// zandrel-cli: the cipher engine for scripts and batch jobs.
#include "cli/Program.h"
#include "system/Arguments.h"
#include "system/File.h"

int main(int argc, char** argv) {
    // First of all: a closed standard stream must not lend its number to a file.
    zsys::ReserveStandardStreams();
    return RunProgram(zsys::ProgramArguments(argc, argv));
}
