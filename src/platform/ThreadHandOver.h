// Qt hands a posted event to the receiving thread under its own futex-based lock, which
// ThreadSanitizer cannot see in the uninstrumented Qt library: it would report the event made on the
// sending thread and read on the receiving one as a race. The sender announces the hand-over before
// posting, the receiver accepts it before reading the event; outside ThreadSanitizer both cost nothing.
#pragma once

namespace kelvara::platform {

void AnnounceHandOver();
void AcceptHandOver();

}  // namespace kelvara::platform
