/*
 * Joins the current directory, read anew at each call, with the name.
 */
#include "settings/settingsfiles.h"

#include "files/pathrules.h"

namespace settings {

QString pathInCurrentDirectory(const QString &fileName)
{
    return paths::join(paths::currentDirectory(), fileName);
}

} // namespace settings
