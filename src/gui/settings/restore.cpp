// Bringing the window back to the state the settings files record.
#include "common/displaytext.h"
#include "components/browserview.h"
#include "components/sourceeditor.h"
#include "files/filelist.h"
#include "files/pathrules.h"
#include "settings/settingsfiles.h"
#include "window/controls.h"
#include "window/form1.h"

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

// A favorite's name as its slot in the chooser shows it: control characters (a
// tab, a line break) are shown as their visible pictures, so the name reads as
// typed on one line, and a name of absurd length is shortened. The favorite
// keeps its whole name.
QString shownName(const QString &name)
{
    QString shown = shortenedForDisplay(name, 200);
    for (QChar &c : shown) {
        if (c.unicode() < 0x20)
            c = QChar(0x2400 + c.unicode());
        else if (c.unicode() == 0x7f)
            c = QChar(0x2421);
    }
    return shown;
}

// The same name as a menu item's caption: an "&" is shown, not taken as the
// mark of a mnemonic.
QString menuCaption(const QString &name)
{
    QString caption = shownName(name);
    return caption.replace(u'&', QStringLiteral("&&"));
}

} // namespace

void form1::RestoreState()
{
    // The editor's text is about to be replaced by the recorded document's.
    keepDraftOnLeaving();
    m_viewMode = ViewSplit;

    // From here on a failing statement is skipped and the next one runs.
    settings::StateLines StateLines;
    settings::readStateFile(settings::pathInCurrentDirectory(settings::StateFileName), &StateLines);
    settings::readFavoritesFile(settings::pathInCurrentDirectory(settings::FavoritesFileName),
                                &m_favorites);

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
    if (loaded) {
        editorShows(StateLines[2]);
        reportDecoding(StateLines[2]);
        checkPage();
    }
    offerDraft(true);
    report(WebBrowser1->Navigate(paths::fileAddress(StateLines[2])));
    setCurrentFile(StateLines[2]);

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
        M2_[slot]->setText(menuCaption(m_favorites[0][slot]));
    for (int slot = 0; slot < 5; ++slot)
        Combo2->setItemText(slot, shownName(m_favorites[0][slot]));
}
