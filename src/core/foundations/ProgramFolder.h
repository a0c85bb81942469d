#pragma once

#include <QString>

// Where the program keeps its installation: catalogue, settings, salutations, data folder,
// pictures and help. A folder beside the executable that holds an installation the user
// may change is used in place (the build, a copy in the home folder). An installed package
// keeps a read-only template instead, and every user works on an own copy of it.
namespace ProgramFolder {

// The user's own program folder: $XDG_DATA_HOME/Quillon, by default
// ~/.local/share/Quillon.
QString userDir();

// The template a package installs beside its executables: <bin>/../share/quillon.
QString templateDirFor(const QString& executableDir);

// True when the folder holds an installation, i.e. its catalogue Buttons.ini.
bool holdsInstallation(const QString& dir);

// The program folder for a program started from executableDir, ending in "/". The folder
// beside the executable when it holds an installation and is writable; otherwise the user
// folder, created from the template (or, without one, from the read-only installation
// beside the executable) when it does not exist yet. An existing user folder is never
// overwritten. Without any installation the executable's folder is returned, so the usual
// start-up messages name what is missing. A user folder that cannot be created is a
// QuillonError with the system's reason, and nothing is left of it.
QString choose(const QString& executableDir, const QString& templateDir, const QString& userDir);
QString choose(const QString& executableDir);

// Copies the template into target, which must not exist. The copy is made beside target
// and renamed into place in one step, so a run that fails or is interrupted midway leaves
// no half folder; when another program created target meanwhile, that one is kept.
void createFromTemplate(const QString& templateDir, const QString& target);

} // namespace ProgramFolder
