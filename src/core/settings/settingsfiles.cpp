/*
 * Reads and writes the three settings files through RecordReader and RecordWriter, each reader
 * taking the records in the same order its writer puts them. A reader first opens the file and
 * returns that failure unchanged. After that, each record is read into its destination, and a
 * record that is missing or does not convert leaves the destination as the caller filled it.
 */
#include "settings/settingsfiles.h"

#include "files/pathrules.h"
#include "settings/recordfile.h"

namespace settings {

QString pathInCurrentDirectory(const QString &fileName)
{
    return paths::join(paths::currentDirectory(), fileName);
}

Status readStateFile(const QString &path, StateLines *lines)
{
    RecordReader records;
    if (Status opened = RecordReader::open(path, &records); !opened)
        return opened;
    // The read results are not checked: a short file leaves the later lines as they were, and the
    // call still succeeds.
    for (QString &line : *lines)
        records.readString(&line);
    return Status::success();
}

Status writeStateFile(const QString &path, const StateLines &lines)
{
    RecordWriter records;
    for (const QString &line : lines)
        records.addString(line);
    return records.writeTo(path);
}

Status readFavoritesFile(const QString &path, Favorites *favorites)
{
    RecordReader records;
    if (Status opened = RecordReader::open(path, &records); !opened)
        return opened;
    // The order is slot by slot, the same as the writer's, so record 5 is field 1 of slot 1.
    for (int slot = 0; slot < FavoriteSlots; ++slot)
        for (int field = 0; field < FavoriteFields; ++field)
            records.readString(&(*favorites)[field][slot]);
    return Status::success();
}

Status writeFavoritesFile(const QString &path, const Favorites &favorites)
{
    RecordWriter records;
    for (int slot = 0; slot < FavoriteSlots; ++slot)
        for (int field = 0; field < FavoriteFields; ++field)
            records.addString(favorites[field][slot]);
    return records.writeTo(path);
}

Status readPlacementFile(const QString &path, Placement *placement)
{
    RecordReader records;
    if (Status opened = RecordReader::open(path, &records); !opened)
        return opened;
    // Each record on its own: one that does not convert leaves its value as it was.
    const bool stateRead = records.readInteger(&placement->state);
    const bool heightRead = records.readInteger(&placement->height);
    const bool widthRead = records.readInteger(&placement->width);
    // Only all three records failing is an error; one record that converts is enough for success.
    if (!stateRead && !heightRead && !widthRead)
        return Status::failure(QStringLiteral("ウィンドウの位置を読めませんでした: %1").arg(path));
    return Status::success();
}

Status writePlacementFile(const QString &path, qint16 state, qint64 height, qint64 width)
{
    RecordWriter records;
    records.addNumber(state);
    records.addNumber(height);
    records.addNumber(width);
    return records.writeTo(path);
}

} // namespace settings
