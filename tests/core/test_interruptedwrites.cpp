// Temporary files of a save killed halfway: gone at the next open or save of the race once no running write can own
// them, unless the file they were meant for is missing.

#include "files/InterruptedWrites.h"

#include "files/Settings.h"
#include "model/PassingList.h"
#include "model/TextMeasure.h"
#include "race/Race.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {
const QDateTime kNow(QDate(2024, 6, 15), QTime(12, 0));

void PutFile(const QString& path, const QByteArray& bytes, const QDateTime& modified) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    ASSERT_EQ(file.write(bytes), bytes.size());
    ASSERT_TRUE(file.flush()); // a later flush would date the file now
    ASSERT_TRUE(file.setFileTime(modified, QFileDevice::FileModificationTime));
}

QStringList Files(const QTemporaryDir& dir) {
    return QDir(dir.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}
} // namespace

TEST(InterruptedWrites, OnlyOldTemporariesOfExistingTargetsGo) {
    QTemporaryDir dir;
    const QString race = dir.filePath("race.txt");
    PutFile(race, "5\r\n", kNow.addDays(-1));
    PutFile(dir.filePath("race.txt.Ab12Cd"), "5\r", kNow.addSecs(-3600));        // killed an hour ago: goes
    PutFile(dir.filePath("race.txt.Zz99Yy"), "5", kNow.addSecs(-10));            // may be a write running now
    PutFile(dir.filePath("race.txt.bak"), "not ours", kNow.addDays(-9));         // not a temporary name
    PutFile(dir.filePath("race.txt.Ab12Cd7"), "not ours", kNow.addDays(-9));     // one letter too many
    PutFile(dir.filePath("race.tmn.Qq11Ww"), "the only copy", kNow.addDays(-9)); // race.tmn is missing: stays
    PutFile(dir.filePath("race.tim.Rr22Tt"), "being written", kNow.addSecs(-5)); // race.tim missing, but a write runs
    const TInterruptedWrites found =
        RemoveInterruptedWrites({race, dir.filePath("race.tmn"), dir.filePath("race.tim")}, kNow);
    EXPECT_EQ(found.Removed, QStringList({dir.filePath("race.txt.Ab12Cd")}));
    EXPECT_EQ(found.OnlyCopies, QStringList({dir.filePath("race.tmn.Qq11Ww")}));
    EXPECT_EQ(Files(dir), QStringList({"race.tim.Rr22Tt", "race.tmn.Qq11Ww", "race.txt", "race.txt.Ab12Cd7",
                                       "race.txt.Zz99Yy", "race.txt.bak"}));
}

TEST(InterruptedWrites, OpeningOrSavingARaceClearsWhatAKilledSaveLeft) {
    QTemporaryDir dir;
    const QString race = dir.filePath("race.txt");
    TFixedClock clock{45000.5};
    TTextPassingList passingList;
    TFixedTextMeasure measure;
    TRace writer{passingList, clock, QLocale(QLocale::Dutch, QLocale::Netherlands), measure};
    writer.New();
    passingList.Append(QStringLiteral("5\n"));
    ASSERT_TRUE(writer.Save(race).Ok());
    const QDateTime old = QDateTime::currentDateTime().addSecs(-3600);
    PutFile(dir.filePath("race.txt.Ab12Cd"), "5\r", old);
    const TSettingsRec settings = StartupSettings(TFontSpec{"Arial", 10, 0, 0});
    ASSERT_TRUE(writer.Open(race, settings).Ok());
    EXPECT_EQ(Files(dir), QStringList({"race.txt"}));

    PutFile(dir.filePath("race.txt.Ef34Gh"), "5\r", old);
    passingList.Append(QStringLiteral("6\n"));
    ASSERT_TRUE(writer.Save(race).Ok());
    EXPECT_EQ(Files(dir), QStringList({"race.txt"}));
}
