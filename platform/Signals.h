#pragma once
// Ending a run on the signals a user or the system sends to stop a program
// (SIGTERM, SIGINT, SIGHUP) through the program's own clean-up, so that a
// killed run leaves no work files behind.

#include <functional>

namespace Platform {

// From now on, the first SIGTERM, SIGINT or SIGHUP (the last two unless the
// process was started with them ignored, as nohup does) runs cleanUp once, on a
// thread of its own, and then ends the process by that same signal (so the
// parent still sees how it ended). The main thread goes on meanwhile: cleanUp
// must only touch what it alone removes. A later call replaces cleanUp.
void EndOnTerminationSignals(std::function<void()> cleanUp);

} // namespace Platform
