/*
 * Keeps a fixed row of kMaxRecentRaces actions in the menu and fills them from the list held in
 * the preferences. The list is read afresh, through CleanRecentRaces, on each use. Refresh runs
 * when the menu is about to show and after every Store. Add runs on the window's raceFileChanged
 * signal. OpenRecent resolves the chosen number against the list as it stands at that moment, then
 * either opens the race through the form or drops a file that no longer exists.
 */
#include "RecentRacesMenu.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QMenu>

#include "MainRonde.h"
#include "MessageBoxes.h"
#include "Preferences.h"
#include "files/RecentRaces.h"

namespace {
const QString kRecentKey = QStringLiteral("RecentRaces");
constexpr int kShownPathLength = 60;

// A menu caption shows "&" as an access-key mark; a path may hold one.
QString MenuText(int number, const QString& path) {
    QString shown = QDir::toNativeSeparators(path);
    if (shown.size() > kShownPathLength)
        shown = shown.left(12) + QStringLiteral("...") + shown.right(kShownPathLength - 15);
    // The leading "&N" makes the item's number its access key; the path's own ampersands are
    // doubled so they show as text.
    return QStringLiteral("&%1 %2").arg(number).arg(shown.replace(u'&', QStringLiteral("&&")));
}
} // namespace

TRecentRacesMenu::TRecentRacesMenu(TForm1& form, QMenu& menu) : QObject(&form), form_(form), menu_(menu) {
    setObjectName(QStringLiteral("RecentRaces"));
    QAction* exit = form.findChild<QAction*>(QStringLiteral("Afsluiten1"));
    // The actions are made once and only shown, hidden or retitled afterwards; without an exit
    // action they are appended at the end of the menu.
    for (int i = 0; i < kMaxRecentRaces; ++i) {
        auto* item = new QAction(&form);
        item->setObjectName(QStringLiteral("Recent%1").arg(i + 1));
        // Only the index is captured, so a click opens whatever race holds that place in the list
        // when it is chosen.
        connect(item, &QAction::triggered, this, [this, i] { OpenRecent(i); });
        menu.insertAction(exit, item);
        items_ << item;
    }
    separator_ = menu.insertSeparator(exit);
    separator_->setObjectName(QStringLiteral("N5"));
    // Read each time the menu opens, so a race opened in another window shows here too.
    connect(&menu, &QMenu::aboutToShow, this, &TRecentRacesMenu::Refresh);
    connect(&form, &TForm1::raceFileChanged, this, &TRecentRacesMenu::Add);
    Refresh();
}

QStringList TRecentRacesMenu::Races() const {
    return CleanRecentRaces(Preferences::Open()->value(kRecentKey).toStringList());
}

void TRecentRacesMenu::Store(const QStringList& races) {
    Preferences::Open()->setValue(kRecentKey, races);
    Refresh();
}

void TRecentRacesMenu::Add(const QString& path) {
    // The path is made absolute and cleaned, so the stored entry does not depend on the working
    // directory.
    if (!path.isEmpty())
        Store(AddRecentRace(Races(), QDir::cleanPath(QFileInfo(path).absoluteFilePath())));
}

void TRecentRacesMenu::Refresh() {
    const QStringList races = Races();
    for (int i = 0; i < items_.size(); ++i) {
        const bool used = i < races.size();
        items_[i]->setVisible(used);
        items_[i]->setText(used ? MenuText(i + 1, races[i]) : QString());
        items_[i]->setStatusTip(used ? QDir::toNativeSeparators(races[i]) : QString());
    }
    separator_->setVisible(!races.isEmpty());
}

void TRecentRacesMenu::OpenRecent(int index) {
    // The list is read again because another window may have changed it since the menu was filled.
    const QStringList races = Races();
    if (index < 0 || index >= races.size())
        return;
    const QString path = races[index];
    // A missing file is dropped from the list, and the menu refreshes, before the message is
    // shown.
    if (!QFileInfo(path).isFile()) {
        Store(RemoveRecentRace(races, path));
        MessageBoxes::Inform(&form_, QStringLiteral("Het bestand %1 bestaat niet meer en is uit de lijst gehaald.")
                                         .arg(QDir::toNativeSeparators(path)));
        return;
    }
    form_.OpenRace(path);
}

TRecentRacesMenu* AddRecentRacesMenu(TForm1& form) {
    auto* menu = form.findChild<QMenu*>(QStringLiteral("Bestand1"));
    return menu ? new TRecentRacesMenu(form, *menu) : nullptr;
}
