// The time to choose an image from an icon directory of n entries (up to the format's 65535), every
// one of the wanted size, so that the whole directory is scanned (linear in n); and to refuse a
// directory that claims more entries than the file holds (checked before any entry is read, so the
// same for every n).
#include <benchmark/benchmark.h>

#include <QBuffer>
#include <QImage>

#include <string>

#include "CommonOLK/ButtonPictures.h"

namespace kelvara {
namespace {

void AppendLittle(std::string& bytes, std::uint32_t value, int count)
{
    for (int i = 0; i < count; ++i)
        bytes += static_cast<char>((value >> (8 * i)) & 0xFF);
}

// n directory entries of 16 by 16 at 32 bits, all pointing at one PNG image behind the directory.
std::string IconFile(std::uint32_t n)
{
    QImage image(16, 16, QImage::Format_ARGB32);
    image.fill(qRgb(10, 20, 30));
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");

    std::string bytes;
    AppendLittle(bytes, 0, 2);
    AppendLittle(bytes, 1, 2);
    AppendLittle(bytes, n, 2);
    for (std::uint32_t i = 0; i < n; ++i) {
        bytes += std::string("\x10\x10\0\0", 4);
        AppendLittle(bytes, 1, 2);
        AppendLittle(bytes, 32, 2);
        AppendLittle(bytes, static_cast<std::uint32_t>(png.size()), 4);
        AppendLittle(bytes, 6 + 16 * n, 4);
    }
    return bytes + std::string(png.constData(), static_cast<std::size_t>(png.size()));
}

void BM_ChooseFromDirectory(benchmark::State& state)
{
    const std::string file = IconFile(static_cast<std::uint32_t>(state.range(0)));
    for (auto _ : state) {
        QImage icon;
        benchmark::DoNotOptimize(LoadIconForSize(file, icon, icon16, 0));
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_ChooseFromDirectory)->RangeMultiplier(4)->Range(16, 65535)->Complexity(benchmark::oN);

void BM_RefuseCutDirectory(benchmark::State& state)
{
    std::string file = IconFile(static_cast<std::uint32_t>(state.range(0)));
    file.replace(4, 2, "\xFF\xFF");
    file.resize(file.size() / 2);
    for (auto _ : state) {
        QImage icon;
        benchmark::DoNotOptimize(LoadIconForSize(file, icon, icon16, 0));
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_RefuseCutDirectory)->RangeMultiplier(4)->Range(16, 65535)->Complexity(benchmark::oN);

}  // namespace
}  // namespace kelvara

BENCHMARK_MAIN();
