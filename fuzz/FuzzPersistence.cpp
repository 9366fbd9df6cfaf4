/*
 * Gives a run its own folder tree, then loads documents three ways and demands a stable round
 * trip. LLVMFuzzerInitialize does the one-time setup, and CheckDocument is what the targets call
 * per input. fuzzRoot links the setup to the removal at exit.
 */
#include "FuzzPersistence.h"

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <string>

#include "CommonUtils/persistence/SerializableObject.h"
#include "PersistenceClasses.h"
#include "PersistenceRoundTrip.h"

using namespace kelvara;

namespace {

std::filesystem::path fuzzRoot;

void RemoveFuzzRoot()
{
    // The error_code overload does not report a failed removal by throwing; an exception leaving
    // an exit handler would terminate the process.
    std::error_code ignored;
    std::filesystem::remove_all(fuzzRoot, ignored);
}

// A fresh folder of this run for the trace, the logs and anything else the code writes: the
// temporary, home, XDG and Windows-named folders all point into it.
void UseFreshRoot()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "kelvara-fuzz-XXXXXX").string();
    // mkdtemp overwrites the six X characters in place, so from here on pattern holds the real
    // folder name.
    if (!::mkdtemp(pattern.data())) {
        std::perror("kelvara fuzz: cannot create a temporary folder");
        std::abort();
    }
    fuzzRoot = pattern;
    // Registered once fuzzRoot is set, so the handler has a path to remove. std::abort runs no
    // exit handlers, so a failed check leaves the folder behind.
    std::atexit(RemoveFuzzRoot);
    const std::pair<const char*, const char*> folders[] = {
        {"TEMP", "temp"},         {"TMP", "temp"},          {"HOME", "home"},
        {"XDG_DATA_HOME", "home/.local/share"}, {"XDG_CONFIG_HOME", "home/.config"},
        {"XDG_CACHE_HOME", "home/.cache"},      {"XDG_STATE_HOME", "home/.local/state"},
        {"LOCALAPPDATA", "home/.local/share"},  {"APPDATA", "home/.config"}};
    for (const auto& [name, relative] : folders) {
        const auto folder = fuzzRoot / relative;
        std::filesystem::create_directories(folder);
        setenv(name, folder.c_str(), 1);
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // The folders come first, so that the initialisation below already sees the redirected
    // variables.
    UseFreshRoot();
    InitializeSerializableUnit();
    test::RegisterFixtureClasses();
    return 0;
}

namespace kelvara::fuzz {

void CheckDocument(const std::string& bytes)
{
    for (const auto into : {test::LoadInto::NamedClass, test::LoadInto::Fixture, test::LoadInto::Registry}) {
        std::unique_ptr<TSerializableObject> loaded;
        try {
            loaded = test::LoadDocument(bytes, into);
        } catch (const std::exception&) {
            // A refusal ends only this way of loading; the same bytes may still load in the next
            // one.
            continue;
        }
        if (!loaded) continue;
        // Outside the try on purpose of the check: an exception while saving or reloading is not
        // accepted as a refusal.
        const std::string difference = test::RoundTripDifference(*loaded, into);
        if (!difference.empty()) {
            std::fprintf(stderr, "round trip broken (%s): %s\n",
                         into == test::LoadInto::NamedClass ? "as the class named"
                         : into == test::LoadInto::Fixture  ? "into the fixture"
                                                            : "into a file registry",
                         difference.c_str());
            std::abort();
        }
    }
}

}  // namespace kelvara::fuzz
