// One change of the registry store (lock, re-read, change, write a temporary file, rename) in a
// user hive of a realistic size, and one typed read of it.
#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <filesystem>
#include <string>

#include "platform/Registry.h"

namespace kelvara::platform {
namespace {

// A hive in a fresh folder with the keys of the maker's programs and some values in each.
class BenchHive {
public:
    BenchHive()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "kelvara-bench-XXXXXX").string();
        folder_ = ::mkdtemp(pattern.data());
        SetRegistryFolder(folder_);
        TRegistry reg;
        for (int k = 0; k < 20; ++k) {
            reg.OpenKey("\\Software\\Quorvane\\Program" + std::to_string(k), true);
            for (int v = 0; v < 10; ++v) reg.WriteString("value" + std::to_string(v), "some text of a setting");
        }
    }
    ~BenchHive()
    {
        SetRegistryFolder({});
        std::filesystem::remove_all(folder_);
    }

private:
    std::string folder_;
};

void BM_RegistryChange(benchmark::State& state)
{
    BenchHive hive;
    TRegistry reg;
    reg.OpenKey("Software\\Quorvane\\Kelvapp", true);
    int n = 0;
    for (auto _ : state) reg.WriteInteger("updateDate", ++n);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_RegistryChange);

void BM_RegistryRead(benchmark::State& state)
{
    BenchHive hive;
    TRegistry reg;
    reg.OpenKey("Software\\Quorvane\\Kelvapp", true);
    reg.WriteInteger("updateDate", 46000);
    for (auto _ : state) benchmark::DoNotOptimize(reg.ReadInteger("updateDate"));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_RegistryRead);

}  // namespace
}  // namespace kelvara::platform

BENCHMARK_MAIN();
