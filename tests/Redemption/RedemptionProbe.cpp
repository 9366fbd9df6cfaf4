// Runs the loader from a module of its own, as the chart program or the add-in library would:
// built as a program and as a shared library, each copied by the tests into a folder of their
// making, where the loader must find the automation library by the module's own place.
#include <cstdio>
#include <cstring>
#include <string>

#include "Redemption/RedemptionLoader.h"
#include "Redemption/RedemptionUtils.h"

namespace {

// 0 when a MAPI utilities object was made; else 1 and the reason in error.
int Probe(std::string& locations, std::string& error)
{
    using namespace kelvara;
    InitializeRedemptionLoaderUnit();
    InitializeRedemptionUtilsUnit();
    locations = theRedemptionLoader()->DllLocation64Bit() + "|" + theRedemptionLoader()->DllLocation32Bit();
    int result = 0;
    try {
        olk::ComPtr<IMAPIUtils> utils = CreateMAPIUtils();
        result = utils && utils->Cleanup() == olk::S_OK ? 0 : 1;
    } catch (const std::exception& e) {
        error = e.what();
        result = 1;
    }
    FinalizeRedemptionLoaderUnit();
    return result;
}

}  // namespace

#ifdef KELVARA_PROBE_PROGRAM

// Writes the locations and the error as two lines into the file named by the first argument.
int main(int argc, char** argv)
{
    std::string locations, error;
    const int result = Probe(locations, error);
    if (argc > 1) {
        if (FILE* out = std::fopen(argv[1], "w")) {
            std::fprintf(out, "%s\n%s\n", locations.c_str(), error.c_str());
            std::fclose(out);
        }
    }
    return result;
}

#else

// Fills the two buffers (locations "64|32", and the error) and answers as the program does.
extern "C" __attribute__((visibility("default"))) int RedemptionProbe(char* locations, char* error,
                                                                      std::size_t size)
{
    std::string l, e;
    const int result = Probe(l, e);
    std::snprintf(locations, size, "%s", l.c_str());
    std::snprintf(error, size, "%s", e.c_str());
    return result;
}

#endif
