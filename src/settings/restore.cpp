// Bringing the window back to the state the settings files record.
#include "components/browserview.h"
#include "components/sourceeditor.h"
#include "files/filelist.h"
#include "files/pathrules.h"
#include "settings/recordfile.h"
#include "settings/settingsfiles.h"
#include "window/controls.h"
#include "window/form1.h"
#include "window/twips.h"

#include <QComboBox>
#include <QFileInfo>

namespace {

const QString FreshStart = QStringLiteral("0");
const QString FolderOnly = QStringLiteral("1");

// A document path the restore cannot open is worth telling the user about,
// unless it names no document at all (nothing recorded, or a folder).
bool namesADocument(const QString &path)
{
    return !path.isEmpty() && !QFileInfo(path).isDir();
}

// A favorite's name as its menu item and its slot show it. A name of absurd length
// (a damaged favorite.ini can hold megabytes) is cut, never inside a character:
// laying it out whole would stall the window for many seconds. The favorite keeps
// its whole name.
QString shownName(const QString &name)
{
    constexpr qsizetype Longest = 200;
    if (name.size() <= Longest)
        return name;
    const qsizetype kept = name[Longest - 1].isHighSurrogate() ? Longest - 1 : Longest;
    return name.first(kept) + QStringLiteral("…");
}

} // namespace

void form1::RestoreState()
{
    ViewMode = ViewSplit;

    // From here on a failing statement is skipped and the next one runs.
    std::array<QString, 3> StateLines;
    RecordReader state;
    if (RecordReader::open(settings::pathInCurrentDirectory(settings::StateFileName), &state)) {
        for (QString &line : StateLines)
            state.readString(&line);
    }

    RecordReader favorites;
    if (RecordReader::open(settings::pathInCurrentDirectory(settings::FavoritesFileName),
                           &favorites)) {
        for (int slot = 0; slot < 5; ++slot)
            for (int field = 0; field < 4; ++field)
                favorites.readString(&Favorites[field][slot]);
    }

    showFavoriteNames();
    Combo2->setCurrentIndex(0);

    if (StateLines[0] == FreshStart) {
        StateLines[1] = paths::currentDirectory();
        StateLines[2] = paths::join(paths::currentDirectory(), QStringLiteral("readme.html"));
    }
    if (StateLines[2] == FolderOnly) {
        StateLines[1] = paths::currentDirectory();
        StateLines[2] = paths::currentDirectory();
    }

    Text1->setText(StateLines[2]);
    // No folder recorded (no property.ini, or an empty favorite recalled): both
    // lists show the current folder, as the platform's lists do until they are
    // pointed elsewhere, so every file operation has a real folder.
    const QString folder = StateLines[1].isEmpty() ? paths::currentDirectory() : StateLines[1];
    const Status folderShown = Dir1->setPath(folder);
    report(folderShown);
    const Status listed = File1->setPath(folder);
    if (folderShown)
        report(listed);
    // A recorded folder that is missing leaves the lists where they were; lists
    // that were never anywhere take the current folder.
    if (Dir1->Path().isEmpty())
        Dir1->setPath(paths::currentDirectory());
    if (File1->Path().isEmpty())
        File1->setPath(paths::currentDirectory());
    const Status loaded = RichTextBox1->LoadFile(StateLines[2]);
    if (namesADocument(StateLines[2]))
        report(loaded);
    if (loaded)
        reportDecoding(StateLines[2]);
    report(WebBrowser1->Navigate(paths::fileAddress(StateLines[2])));
    CurrentFile = StateLines[2];
    showSaveTarget();

    if (readPlacement())
        applyPlacement();

    Combo1->clear();
    Combo1->setEntries(File1->names());
}

void form1::RefreshAll()
{
    File1->Refresh();
    Drive1->Refresh();
    Dir1->Refresh();
    RestoreState();
}

void form1::showFavoriteNames()
{
    for (int slot = 0; slot < 5; ++slot)
        M2_[slot]->setText(shownName(Favorites[0][slot]));
    for (int slot = 0; slot < 5; ++slot)
        Combo2->setItemText(slot, shownName(Favorites[0][slot]));
}

bool form1::readPlacement()
{
    RecordReader placement;
    if (!RecordReader::open(settings::pathInCurrentDirectory(settings::PlacementFileName),
                            &placement))
        return false;
    // Each record is read on its own; one that does not convert leaves its
    // member as it was.
    const bool stateRead = placement.readInt16(&SavedState);
    const bool heightRead = placement.readInt32(&SavedHeight);
    const bool widthRead = placement.readInt32(&SavedWidth);
    return stateRead || heightRead || widthRead;
}

void form1::applyPlacement()
{
    // A state the window does not have is refused; so is a size while the
    // window is maximized or minimized.
    if (SavedState < 0 || SavedState > 2)
        return;
    setWindowState(windowStateFromRecord(SavedState));
    if (SavedState != 0)
        return;
    const QSize frame = frameGeometry().size() - size();
    resize(twips::toPixelsX(SavedWidth) - frame.width(), height());
    resize(width(), twips::toPixelsY(SavedHeight) - frame.height());
    if (!isVisible())
        m_pendingOuter = QSize(twips::toPixelsX(SavedWidth), twips::toPixelsY(SavedHeight));
}

void form1::fitPendingPlacement()
{
    if (!m_pendingOuter.isValid() || windowState() != Qt::WindowNoState)
        return;
    const QSize frame = frameGeometry().size() - size();
    if (frame.width() <= 0 && frame.height() <= 0)
        return; // no frame yet, or none at all
    const QSize inner = m_pendingOuter - frame;
    m_pendingOuter = QSize();
    resize(inner);
}

Qt::WindowStates form1::windowStateFromRecord(qint16 state) const
{
    switch (state) {
    case 1:
        return Qt::WindowMinimized;
    case 2:
        return Qt::WindowMaximized;
    default:
        return Qt::WindowNoState;
    }
}

qint16 form1::windowStateRecord() const
{
    if (windowState() & Qt::WindowMinimized)
        return 1;
    if (windowState() & Qt::WindowMaximized)
        return 2;
    return 0;
}
