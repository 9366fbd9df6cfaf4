/*
 * Orders sender before receiver for ThreadSanitizer by a release and an acquire on one shared
 * address; in other builds both functions are empty.
 */
#include "platform/ThreadHandOver.h"

#if defined(__SANITIZE_THREAD__)
extern "C" void __tsan_acquire(void* address);
extern "C" void __tsan_release(void* address);
#endif

namespace kelvara::platform {

#if defined(__SANITIZE_THREAD__)
namespace {
int handOver;
}
void AnnounceHandOver() { __tsan_release(&handOver); }
void AcceptHandOver() { __tsan_acquire(&handOver); }
#else
void AnnounceHandOver() {}
void AcceptHandOver() {}
#endif

}  // namespace kelvara::platform
