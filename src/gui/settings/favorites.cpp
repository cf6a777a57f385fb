// The five favorites: storing the selected document, and recalling one.
#include "files/filelist.h"
#include "files/pathrules.h"
#include "settings/settingsfiles.h"
#include "window/controls.h"
#include "window/form1.h"

#include <QComboBox>
#include <QLineEdit>

void form1::AddFavorite()
{
    if (Status listed = File1->Refresh(); !listed) {
        report(listed);
        return;
    }

    // From here on a failing statement is told and passed over.
    report(File1->setListIndex(Combo1->ListIndex()));
    DeriveFileFolder();
    Text1->setText(paths::join(m_fileFolder, File1->FileName()));

    // The slot is read afresh for each field, as the chooser stands.
    auto store = [this](int field, const QString &value) {
        const int slot = Combo2->currentIndex();
        if (slot >= 0 && slot < 5)
            m_favorites[field][slot] = value;
    };
    store(0, Text6->text());
    store(1, Dir1->Path());
    store(2, File1->Path());
    store(3, Text1->Text());

    m_settingsPath = settings::pathInCurrentDirectory(settings::FavoritesFileName);
    report(QStringLiteral("お気に入りを保存できませんでした"),
           settings::writeFavoritesFile(m_settingsPath, m_favorites));

    showFavoriteNames();
}

void form1::RecallFavorite(int slot)
{
    m_settingsPath = settings::pathInCurrentDirectory(settings::StateFileName);
    // The name stays out of property.ini: only where the favorite points.
    const settings::StateLines state = {m_favorites[1][slot], m_favorites[2][slot],
                                        m_favorites[3][slot]};
    if (Status written = settings::writeStateFile(m_settingsPath, state); !written) {
        report(QStringLiteral("お気に入りを呼び出せませんでした"), written);
        return;
    }
    RestoreState();
}
