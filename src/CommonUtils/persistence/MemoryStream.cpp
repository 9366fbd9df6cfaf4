/*
 * Overwrites, extends and reads a byte string at a movable position, checking each read before the
 * position moves.
 */
#include "CommonUtils/persistence/MemoryStream.h"

#include "platform/Exception.h"
#include "platform/Format.h"

namespace kelvara {

namespace {
[[noreturn]] void Corrupted(std::size_t n)
{
    RaiseAssertionFailed(Format("Data Stream corrupted. Could not read requested data of size %d",
                           {static_cast<unsigned long long>(n)}), __FILE__, __LINE__);
}
}  // namespace

void MemoryStream::Write(std::string_view bytes)
{
    // Fills a gap with zero bytes; without this the subtraction below would wrap.
    if (position_ > data_.size()) data_.resize(position_);
    // With 10 bytes and position 8, writing 5 replaces 2, appends 3 and ends at 13.
    const std::size_t overlap = std::min(bytes.size(), data_.size() - position_);
    data_.replace(position_, overlap, bytes.data(), overlap);
    data_.append(bytes.data() + overlap, bytes.size() - overlap);
    position_ += bytes.size();
}

std::string_view MemoryStream::ReadBytes(std::size_t n)
{
    const std::string_view bytes = Peek(n);
    position_ += n;
    return bytes;
}

std::string_view MemoryStream::Peek(std::size_t n) const
{
    if (n > Remaining()) Corrupted(n);
    // The view points into data_, so a later Write can invalidate it.
    return std::string_view(data_).substr(position_, n);
}

}  // namespace kelvara
