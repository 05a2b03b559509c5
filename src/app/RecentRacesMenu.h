#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

class QAction;
class QMenu;
class TForm1;

// The races opened or saved last, as numbered items in the "&Bestand" menu just above "&Afsluiten". The list lives
// in the preferences, so every window and every run shares it; a race whose file has gone is taken off with a
// message when chosen.
class TRecentRacesMenu : public QObject {
    Q_OBJECT
public:
    TRecentRacesMenu(TForm1& form, QMenu& menu);

    QStringList Races() const;
    // Puts `path` at the top of the list.
    void Add(const QString& path);
    // The numbered item `index` (0 for the newest) was chosen.
    void OpenRecent(int index);

private:
    void Store(const QStringList& races);
    void Refresh();

    TForm1& form_;
    QMenu& menu_;
    QList<QAction*> items_;
    QAction* separator_ = nullptr;
};

// Gives the window's "&Bestand" menu its list of recent races.
TRecentRacesMenu* AddRecentRacesMenu(TForm1& form);
