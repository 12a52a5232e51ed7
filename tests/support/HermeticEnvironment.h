#pragma once
// Every test process runs in a home of its own: HOME, the XDG folders, the
// temporary folder and the machine-wide prefix all point into one fresh
// folder that is removed at the end, so no test reads or writes the real
// user's files, registry, fonts or desktop. Child processes inherit it.

#include <QString>

namespace TestSupport {

// Sets up the environment; call before any Qt application object exists.
// Idempotent. Keeps the folder when TAV_KEEP_TEST_HOME is set.
void InstallHermeticEnvironment();

// The root of the hermetic folder tree.
QString HermeticRoot();

// The desktop session the test runs on (run-in-session.sh): "x11",
// "openbox", "wayland", "x11-scale2", or "offscreen".
QString TestSession();

// Where tests may put files worth looking at (screenshots): <build>/test-output/<name>.
QString TestOutputDir(const QString& name);

} // namespace TestSupport
