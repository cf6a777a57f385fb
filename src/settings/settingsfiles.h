// Where the three settings files lie: the process's current directory, taken at
// each access.
#pragma once

#include <QString>

namespace settings {

inline const QString StateFileName = QStringLiteral("property.ini");
inline const QString FavoritesFileName = QStringLiteral("favorite.ini");
inline const QString PlacementFileName = QStringLiteral("DATA.ini");

// The current directory, the platform's separator and the name, used as built
// (a root current directory gives two separators in a row).
QString pathInCurrentDirectory(const QString &fileName);

} // namespace settings
