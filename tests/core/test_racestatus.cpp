/*
 * Checks the race-status model and its file. TRaceStatus keeps one decision per start number,
 * matching numbers without regard to letter case. It drops a rider whose decision has nothing left
 * and clamps penalties to their bounds. RiderDecisionText gives the words shown on the sheet, and
 * EncodeRaceStatus and DecodeRaceStatus turn a status into semicolon-separated UTF-8 bytes with a
 * header line and back, naming the line of anything refused. RaceStatusFileName places the file
 * beside the race file, and reading a missing file gives an empty status.
 */
#include "files/RaceStatusFile.h"
#include "model/RaceStatus.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <string>
#include <vector>

namespace {
// Fields go in the order start number, disqualified, penalty places, penalty laps, penalty
// milliseconds.
TRiderDecision Rider(const char* number, bool dsq, int places, int laps, int ms) {
    return {QString::fromUtf8(number), dsq, places, laps, ms};
}
} // namespace

TEST(RaceStatus, OneDecisionPerRiderAsTheChartMatchesThem) {
    TRaceStatus status;
    status.Set(Rider("12a", false, 2, 0, 0));
    status.Set(Rider("12A", true, 0, 0, 0)); // the same rider: replaced
    ASSERT_EQ(status.Riders().size(), 1u);
    EXPECT_TRUE(status.Find("12a")->Disqualified);
    status.Set(Rider("7", false, 0, 0, 10500));
    status.Set(Rider("12a", false, 0, 0, 0)); // nothing left: taken away
    ASSERT_EQ(status.Riders().size(), 1u);
    EXPECT_EQ(status.Find("12A"), nullptr);
    // -3 places is raised to 0 and 5000 laps is lowered to kMaxPenaltyLaps.
    status.Set(Rider("8", false, -3, 5000, 0)); // held to the bounds
    EXPECT_EQ(status.Find("8")->PenaltyPlaces, 0);
    EXPECT_EQ(status.Find("8")->PenaltyLaps, kMaxPenaltyLaps);
}

TEST(RaceStatus, ShownOnTheSheet) {
    struct Case {
        TRiderDecision status;
        const char* text;
    } cases[] = {
        {Rider("1", true, 0, 0, 0), "DSQ"},
        {Rider("1", false, 2, 0, 0), "2 pl. straf"},
        {Rider("1", false, 0, 1, 0), "1 rnd. straf"},
        {Rider("1", false, 0, 0, 10000), "10 s straf"},
        {Rider("1", false, 0, 0, 2500), "2,5 s straf"},
        {Rider("1", false, 3, 0, 30000), "3 pl. straf, 30 s straf"},
    };
    // Milliseconds are shown as seconds with a decimal comma, so 2500 gives "2,5 s". Several
    // penalties are joined with ", ", with places before seconds.
    for (const Case& c : cases)
        EXPECT_EQ(RiderDecisionText(c.status).toStdString(), c.text);
}

TEST(RaceStatusFile, RoundTripsThroughBytesAndTheFile) {
    TRaceStatus status;
    status.Set(Rider("12", true, 0, 0, 0));
    // A number holding the separator and quotes must come back unchanged, so such text cannot
    // split or shift the columns.
    status.Set(Rider("7;\"x\"", false, 2, 1, 12345));
    status.Set(Rider("Zoë", false, 0, 0, 500));
    const QByteArray bytes = EncodeRaceStatus(status);
    // The bytes open with the UTF-8 byte order mark and a CRLF-ended header, and a disqualified
    // rider's three penalty columns are left empty.
    EXPECT_TRUE(bytes.startsWith("\xEF\xBB\xBFNr;Status;Plaatsen;Ronden;Seconden\r\n12;DSQ;;;\r\n"));
    const TRaceStatusRead read = DecodeRaceStatus(bytes);
    ASSERT_TRUE(read.Status.has_value()) << read.Error.toStdString();
    EXPECT_EQ(*read.Status, status);

    QTemporaryDir dir;
    const QString race = dir.filePath("heat1.txt");
    // The race file's suffix is replaced by ".status.csv" in the same folder.
    EXPECT_EQ(RaceStatusFileName(race), dir.filePath("heat1.status.csv"));
    EXPECT_TRUE(ReadRaceStatusFile(RaceStatusFileName(race)).Status->IsEmpty()); // no file: no decisions
    QFile file(RaceStatusFileName(race));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    file.close();
    EXPECT_EQ(*ReadRaceStatusFile(RaceStatusFileName(race)).Status, status);
}

TEST(RaceStatusFile, WhatIsNoStatusListIsRefusedWithItsLine) {
    struct Case {
        const char* name;
        QByteArray bytes;
        std::string error; // empty: read
    } cases[] = {
        {"any line breaks, no BOM, a point for the decimal", "Nr;Status\n5;dsq\r7;;1;;2.5\n", ""},
        {"no header", "5;DSQ\r\n", "Regel 1: de kopregel \"Nr;Status;Plaatsen;Ronden;Seconden\" ontbreekt."},
        {"another status", "Nr;Status\r\n5;DNF\r\n", "Regel 2: status \"DNF\" is geen DSQ."},
        {"a penalty below zero", "Nr;Status;Plaatsen\r\n5;;-1\r\n", "Regel 2: een straf is geen getal of te groot."},
        {"no number", "Nr;Status\r\n;DSQ\r\n", "Regel 2: geen startnummer."},
        {"not UTF-8", "Nr;Status\r\n\xff;DSQ\r\n", "Het bestand is geen UTF-8-tekst."},
    };
    for (const Case& c : cases) {
        const TRaceStatusRead read = DecodeRaceStatus(c.bytes);
        // A read yields either a status or an error text: an empty expected error means the bytes
        // were accepted and Error stayed empty.
        EXPECT_EQ(read.Status.has_value(), c.error.empty()) << c.name;
        EXPECT_EQ(read.Error.toStdString(), c.error) << c.name;
    }
    // The header may list only the first columns. In row "7;;1;;2.5" the empty status means no
    // disqualification, and 2.5 seconds becomes 2500 ms.
    const TRaceStatusRead read = DecodeRaceStatus("Nr;Status\n5;dsq\r7;;1;;2.5\n");
    ASSERT_TRUE(read.Status);
    EXPECT_TRUE(read.Status->Find("5")->Disqualified);
    EXPECT_EQ(read.Status->Find("7")->PenaltyPlaces, 1);
    EXPECT_EQ(read.Status->Find("7")->PenaltyMs, 2500);
}
