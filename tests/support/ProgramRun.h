// A program run to its end, with what it printed; and the mail host's ribbon markup made
// comparable across runs.
#pragma once

#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "support/ChildProcess.h"
#include "support/TestFiles.h"

namespace kelvara::test {

struct ProgramRun {
    int code = -1;
    std::string out, err;
};

// Runs argv to its end; its standard output and error pass through files in folder.
inline ProgramRun RunProgram(std::vector<std::string> argv, const std::filesystem::path& folder)
{
    const std::filesystem::path out = folder / "out.txt", err = folder / "err.txt";
    ChildProcess child(std::move(argv), out.string(), err.string());
    ProgramRun run;
    run.code = child.wait();
    run.out = ReadFile(out);
    run.err = ReadFile(err);
    return run;
}

// The ribbon markup with each control id's unique part (made anew at each start) replaced by "<id>".
inline std::string WithoutUniqueIds(const std::string& markup)
{
    return std::regex_replace(markup, std::regex("0[0-9A-F]{32}\""), "0<id>\"");
}

}  // namespace kelvara::test
