// Runs one of the shared ways out in a process of its own, for the tests:
//   fatal <marker>               FatalExit with code 5; the module end writes marker
//   restart <record> ...         RestartSelf("--language de"); the restarted copy writes its arguments to record
//   restart-elevated <record>    RestartSelf("--alluser", elevated); a started copy would write record
//   exit <code>                  ExitProcedure(code) without auto-delete
//   exit-autodelete <code>       ExitProcedure(code) with auto-delete
#include "installer_shared/InstallerShared.h"
#include "util/Tav.CommandLine.h"

#include <QCoreApplication>
#include <QFile>

namespace {

void writeFile(const QString& path, const QString& text)
{
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(text.toUtf8());
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = CommandLineArguments();
    if (HasSwitch("force")) {
        writeFile(arguments.at(arguments.indexOf("--force") + 2), arguments.join('|'));
        return 0;
    }
    const QString mode = arguments.value(0);
    const QString value = arguments.value(1);
    if (mode == "fatal") {
        SetModuleEndProcedure([value](int) { writeFile(value, "module end"); });
        FatalExit("Another instance of the installer is already running", 5);
    }
    if (mode == "restart")
        RestartSelf("--language de", false);
    if (mode == "restart-elevated")
        RestartSelf("--alluser", true);
    if (mode == "exit" || mode == "exit-autodelete") {
        ExitProcedure(value.toInt(), mode == "exit-autodelete");
        return 99; // ExitProcedure ends the process when there is no window
    }
    return 1;
}
