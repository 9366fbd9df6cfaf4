// The icon file reader on arbitrary bytes, for every size selector: it must answer without a crash
// or a read outside the file, and an image it answers must have been decoded.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string_view>

#include "CommonOLK/ButtonPictures.h"
#include "FuzzTemp.h"
#include "platform/Registry.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    kelvara::fuzz::UseThrowAwayTemp();
    // An empty registry: the shell's icon size falls back to the wish's bytes.
    const auto registry = std::filesystem::temp_directory_path() / "kelvara-fuzz" / "registry";
    std::filesystem::create_directories(registry);
    kelvara::platform::SetRegistryFolder(registry.string());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace kelvara;
    const std::string_view file(reinterpret_cast<const char*>(data), size);
    const struct {
        int selector;
        std::uint32_t wish;
    } choices[] = {{iconWholeFile, 0},  {iconSystemSmall, 0}, {iconSystem, 32}, {icon16, 0},
                   {iconShellSize, 0x3030}, {iconByIndex, 0},   {iconByIndex, 1}};
    for (const auto& choice : choices) {
        QImage icon;
        if (LoadIconForSize(file, icon, choice.selector, choice.wish) && icon.isNull()) std::abort();
    }
    return 0;
}
