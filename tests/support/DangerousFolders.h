#pragma once
// Folders that neither Setup may replace nor Uninstall delete, laid out in a
// test's own home and machine prefix, each with a file that must survive.

#include "support/TestFiles.h"

#include <QDir>
#include <QFile>
#include <QList>
#include <QString>
#include <QStringList>

namespace TestSupport {

struct DangerousFolder {
    QString label;
    QString folder; // absolute, without a trailing "/"
    // Kept even when the user agrees to lose it (the guard's folders); the
    // others go only then.
    bool guarded = true;
    QStringList keep; // files that must survive, below folder

    void layOut() const
    {
        for (const QString& file : keep)
            WriteFile(folder + "/" + file, "keep");
    }
    bool kept() const
    {
        for (const QString& file : keep) {
            if (!QFile::exists(folder + "/" + file))
                return false;
        }
        return true;
    }
};

// The table for a home at root/home with the machine's folders below root/machine.
inline QList<DangerousFolder> DangerousFolders(const QString& root)
{
    const QString home = root + "/home";
    const QString machine = root + "/machine";
    return {
        {"a folder of other games", home + "/Games", false, {"OtherGame/save.dat", "notes.txt"}},
        {"a folder in the documents", home + "/Documents/thesis", false, {"thesis.odt"}},
        {"the documents", home + "/Documents", true, {"letter.odt"}},
        {"the home", home, true, {"notes.txt"}},
        {"the data home", home + "/.local/share", true, {"other-app/data.db"}},
        {"the ssh keys", home + "/.ssh", true, {"id_ed25519"}},
        {"inside the ssh keys", home + "/.ssh/old", true, {"id_rsa"}},
        {"the gnupg keys", home + "/.gnupg", true, {"pubring.kbx"}},
        {"the system's configuration", machine + "/etc/ssh", true, {"sshd_config"}},
        {"the system's documentation", machine + "/usr/share/doc", true, {"bash/README"}},
        {"the package database", machine + "/var/lib/dpkg", true, {"status"}},
        {"another user's home", machine + "/home/bob", true, {"thesis.odt"}},
        {"inside another user's home", machine + "/home/bob/Games", true, {"save.dat"}},
        {"the homes", machine + "/home", true, {"alice/notes.txt"}},
        {"the machine's programs", machine + "/opt", true, {"other/program"}},
    };
}

// Removes what DangerousFolders(root) laid out, where it is not the home's own.
inline void RemoveDangerousFolders(const QString& root)
{
    for (const char* folder : {"/machine/etc", "/machine/usr/share", "/machine/var/lib/dpkg", "/machine/home",
                               "/machine/opt/other", "/home/Games", "/home/Documents", "/home/.ssh", "/home/.gnupg",
                               "/home/.local/share/other-app"})
        QDir(root + folder).removeRecursively();
    QFile::remove(root + "/home/notes.txt");
}

} // namespace TestSupport
