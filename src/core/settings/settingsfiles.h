// The three settings files: where they lie (the process's current directory,
// taken at each access) and the layout of each, read and written side by side.
// Every file is a sequence of records (recordfile.h); a reader fills what it can
// and leaves a destination whose record is missing or does not convert as it was.
#pragma once

#include "common/status.h"

#include <QString>

#include <array>

namespace settings {

inline const QString StateFileName = QStringLiteral("property.ini");
inline const QString FavoritesFileName = QStringLiteral("favorite.ini");
inline const QString PlacementFileName = QStringLiteral("DATA.ini");

// The current directory, the platform's separator and the name, used as built
// (a root current directory gives two separators in a row).
QString pathInCurrentDirectory(const QString &fileName);

// property.ini: three strings, the folder tree's path, the file list's folder and
// the document. A first line "0" marks a fresh start, a third line "1" a folder
// without a document.
using StateLines = std::array<QString, 3>;
Status readStateFile(const QString &path, StateLines *lines);
Status writeStateFile(const QString &path, const StateLines &lines);

// favorite.ini: twenty strings, the five slots in order and within each slot its
// four fields: the name, the folder tree's path, the file list's folder and the
// document. Held as [field][slot]; fields 0 to 3 of slots 0 to 4 are used.
constexpr int FavoriteSlots = 5;
constexpr int FavoriteFields = 4;
using Favorites = std::array<std::array<QString, 6>, 6>;
Status readFavoritesFile(const QString &path, Favorites *favorites);
Status writeFavoritesFile(const QString &path, const Favorites &favorites);

// DATA.ini: three numbers, the window state (0 normal, 1 minimized, 2 maximized)
// and the outer height and width in twips. The sizes are read as 32-bit values,
// so that a window more than 32767 twips wide or high comes back too.
struct Placement {
    qint16 state = 0;
    qint32 height = 0;
    qint32 width = 0;
};
// Fails when the file cannot be read or none of its records converts.
Status readPlacementFile(const QString &path, Placement *placement);
Status writePlacementFile(const QString &path, qint16 state, qint64 height, qint64 width);

} // namespace settings
