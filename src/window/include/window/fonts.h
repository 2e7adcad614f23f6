#pragma once

namespace rechtecke {

// Makes the Tahoma-compatible fonts that Debian ships with Wine available to
// the application, so that texts have the widths the window is laid out for.
// Returns false, and changes nothing, when they are not installed: Qt then
// falls back to the nearest font it has.
bool RegisterTahoma();

}  // namespace rechtecke
