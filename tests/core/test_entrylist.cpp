// Entry list import against the shapes club secretaries' spreadsheets really produce, and the list kept beside
// the race read back.

#include "checks/Plausibility.h"
#include "files/EntryListFile.h"
#include "files/Win1252.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QStringEncoder>
#include <QStringList>
#include <QTemporaryDir>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

namespace {

QByteArray Utf8(const QString& text) {
    return text.toUtf8();
}
QByteArray Utf8Bom(const QString& text) {
    // Prefixes the UTF-8 byte order mark.
    return QByteArray("\xEF\xBB\xBF") + text.toUtf8();
}
QByteArray Cp1252(const QString& text) {
    return EncodeWin1252(text);
}
QByteArray Utf16LeBom(const QString& text) {
    QStringEncoder encoder(QStringEncoder::Utf16LE);
    // The encoder is built without the WriteBom flag, so the UTF-16LE byte order mark is added by
    // hand.
    return QByteArray("\xFF\xFE") + QByteArray(encoder(text));
}

// An entry written as "nr|name|club|class|machine"; trailing fields may be left off.
TEntry E(const QString& compact) {
    const QStringList f = compact.split(u'|');
    // QStringList::value gives an empty string past the end, so "101|Anna" leaves club, class and
    // machine empty.
    return TEntry{f.value(0), f.value(1), f.value(2), f.value(3), f.value(4)};
}

std::string Show(const TEntry& e) {
    // Joins all five fields so a mismatch prints every field in one line.
    return QStringList{e.StartNumber, e.Name, e.Club, e.Class, e.Machine}.join(u'|').toStdString();
}

struct TImportCase {
    // With the defaults, a case that gives only bytes and entries expects no problem lines, a
    // column mask of 0 and no error.
    TImportCase(const char* what, QByteArray bytes, std::vector<TEntry> entries, std::vector<int> problemLines = {},
                int columns = 0, QString error = {})
        : what(what), bytes(std::move(bytes)), entries(std::move(entries)), problemLines(std::move(problemLines)),
          columns(columns), error(std::move(error)) {}

    const char* what;
    QByteArray bytes;
    std::vector<TEntry> entries; // empty: nothing may load
    // The reported line numbers in order, counting file lines from 1.
    std::vector<int> problemLines;
    // The expected Columns() mask, an OR of TEntryList column flags.
    int columns;
    QString error; // part of the message when nothing loads
};

std::vector<TImportCase> ImportCases() {
    // Short names, so each case writes its mask as club | klasse.
    const int club = TEntryList::ClubColumn, klasse = TEntryList::ClassColumn, merk = TEntryList::MachineColumn;
    return {
        {"UTF-8 without BOM, semicolons, accented names",
         Utf8(u"Nr;Naam;Club;Klasse\r\n7;Andr\u00e9 Dupr\u00e9;MC Oss;MX2\r\n12;S\u00f8ren Kj\u00e6r;MX Aarhus;"
              u"MX1\r\n31;Pawe\u0142 \u0141ukasz;KTM Team;MX1\r\n"_qs),
         {E(u"7|Andr\u00e9 Dupr\u00e9|MC Oss|MX2"_qs), E(u"12|S\u00f8ren Kj\u00e6r|MX Aarhus|MX1"_qs),
          E(u"31|Pawe\u0142 \u0141ukasz|KTM Team|MX1"_qs)},
         {},
         club | klasse},
        {"UTF-8 with BOM, commas, quoted fields holding commas and quotes",
         Utf8Bom(uR"(Startnr,Naam,Club
12,"Jansen, Jan","MC ""De Vlucht"", Oss"
14,"Pawe)"
                 u"\u0142"
                 uR"( Nowak",Team Gda)"
                 u"\u0144"
                 uR"(sk
)"_qs),
         {E(uR"(12|Jansen, Jan|MC "De Vlucht", Oss)"_qs), E(u"14|Pawe\u0142 Nowak|Team Gda\u0144sk"_qs)},
         {},
         club},
        {"Windows-1252, tabs, first and last name, team, bytes 0x80-0x9F",
         Cp1252(u"Startnummer\tVoornaam\tAchternaam\tTeam\tKlasse\r\n5\tJos\u00e9\tM\u00fcller\tAB\u0152 "
                u"Racing\tMX2\r\n9\tBj\u00f8rn\t\u0160imek\tZZ\tMX1\r\n"_qs),
         {E(u"5|Jos\u00e9 M\u00fcller|AB\u0152 Racing|MX2"_qs), E(u"9|Bj\u00f8rn \u0160imek|ZZ|MX1"_qs)},
         {},
         club | klasse},
        {"UTF-16 with BOM, tabs, as a spreadsheet's Unicode text",
         Utf16LeBom(u"Nr\tNaam\tMerk\n3\tPawe\u0142 W\u00f3jcik\tKTM\n4\tS\u00f8ren \u00c9tienne\tHusqvarna\n"_qs),
         {E(u"3|Pawe\u0142 W\u00f3jcik|||KTM"_qs), E(u"4|S\u00f8ren \u00c9tienne|||Husqvarna"_qs)},
         {},
         merk},
        {"no header: number, name, club, class",
         Utf8(u"7;Piet Pieters;MC Oss;MX2\n8;Klaas Vaak;MC Uden;MX1\n"_qs),
         {E(u"7|Piet Pieters|MC Oss|MX2"_qs), E(u"8|Klaas Vaak|MC Uden|MX1"_qs)},
         {},
         club | klasse},
        {"no header, two columns, commas", Utf8(u"101,Anna\n102,Bert\n"_qs), {E(u"101|Anna"_qs), E(u"102|Bert"_qs)}},
        {"header in another order with a machine column",
         Utf8(u"Klasse;Naam;Merk;Nummer;Club\nMX1;Jan;Yamaha;44;MC Oss\n"_qs),
         {E(u"44|Jan|MC Oss|MX1|Yamaha"_qs)},
         {},
         club | klasse | merk},
        {"header names with dots, case and an infix",
         Utf8(u"NR.;VOORNAAM;Tussenvoegsel;Achter-naam;Machine\n21;Jan;van der;Berg;Honda\n22;Els;;Bos;\n"_qs),
         {E(u"21|Jan van der Berg|||Honda"_qs), E(u"22|Els Bos"_qs)},
         {},
         merk},
        {"a quoted field spanning two lines keeps the line count",
         Utf8(u"Nr;Naam\n12;\"Jan\r\nJansen\"\n;Zonder nummer\n"_qs),
         {E(u"12|Jan Jansen"_qs)},
         {4}},
        {"missing and duplicate numbers, matched trimmed and case-insensitively",
         Utf8(u"Nr;Naam\n12a;Eerste\n 7 ;Zeven\n;Niemand\n12A ;Dubbel\n7;Ook dubbel\n13;Dertien\n"_qs),
         {E(u"12a|Eerste"_qs), E(u"7|Zeven"_qs), E(u"13|Dertien"_qs)},
         {4, 5, 6}},
        {"a title above the header, blank and empty rows skipped",
         Utf8(u"Deelnemers zomercross 2024;;\n;;\nStartnr;Naam;Club\n\n1;A;X\n;;\n2;B;Y\n"_qs),
         {E(u"1|A|X"_qs), E(u"2|B|Y"_qs)},
         {1},
         club},
        // Without the hint both separators split every row in two, and ";" would win.
        {"a spreadsheet's separator line",
         Utf8(u"sep=,\n5,Jan;Piet\n6,Kees;Klaas\n"_qs),
         {E(u"5|Jan;Piet"_qs), E(u"6|Kees;Klaas"_qs)}},
        {"old Mac line breaks", Utf8(u"Nr;Naam\r3;Drie\r4;Vier\r"_qs), {E(u"3|Drie"_qs), E(u"4|Vier"_qs)}},
        {"the flag is no start number", Utf8(u"Nr;Naam\nvlag;Vlaggenist\n9;Negen\n"_qs), {E(u"9|Negen"_qs)}, {2}},
        {"a quote never closed costs only its own line",
         Utf8(u"Nr;Naam\n5;\"Jan de Snelle\n6;Piet\n"_qs),
         {E(u"6|Piet"_qs)},
         {2}},
        {"an unknown header in words is skipped",
         Utf8(u"No.;Name;Country\n1;Ann;X\n2;Bob;Y\n"_qs),
         {E(u"1|Ann|X"_qs), E(u"2|Bob|Y"_qs)},
         {1},
         club},
        {"empty file", QByteArray(), {}, {}, 0, u"leeg"_qs},
        {"only blanks", Utf8(u"  \r\n\r\n"_qs), {}, {}, 0, u"leeg"_qs},
        {"a spreadsheet's own format",
         QByteArray("PK\x03\x04\x14\x00\x06\x00", 8) + QByteArray(200, 'x'),
         {},
         {},
         0,
         u"geen tekstbestand"_qs},
        {"control characters throughout",
         QByteArray("\x01\x02\x03;\x04\x05\n\x06\x07;\x08\x0e\n"),
         {},
         {},
         0,
         u"geen tekstbestand"_qs},
        {"one column of words", Utf8(u"Jan\nPiet\nKlaas\n"_qs), {}, {}, 0, u"Geen kolommen"_qs},
        {"a header without a number column", Utf8(u"Naam;Club\nJan;MC Oss\n"_qs), {}, {}, 0, u"startnummers"_qs},
        {"a header without a name column", Utf8(u"Nr;Club\n1;MC Oss\n"_qs), {}, {}, 0, u"namen"_qs},
        {"every row bad", Utf8(u"Nr;Naam\n;Jan\n;Piet\n"_qs), {}, {2, 3}, 0, u"geen deelnemers"_qs},
    };
}

TEST(EntryListImport, RealWorldShapes) {
    for (const TImportCase& c : ImportCases()) {
        SCOPED_TRACE(c.what);
        const TEntryListImport result = ImportEntryList(c.bytes);
        std::vector<int> lines;
        for (const TEntryListProblem& p : result.Problems) {
            lines.push_back(p.Line);
            // Every message must begin with "Regel " and the same line number as its Line field.
            EXPECT_TRUE(p.Message.startsWith(QStringLiteral("Regel %1: ").arg(p.Line))) << p.Message.toStdString();
        }
        EXPECT_EQ(lines, c.problemLines);
        if (c.entries.empty()) {
            EXPECT_FALSE(result.List.has_value());
            EXPECT_TRUE(result.Error.contains(c.error)) << result.Error.toStdString();
            continue;
        }
        ASSERT_TRUE(result.List.has_value()) << result.Error.toStdString();
        EXPECT_TRUE(result.Error.isEmpty());
        const auto& got = result.List->Entries();
        ASSERT_EQ(got.size(), c.entries.size());
        for (size_t k = 0; k < got.size(); ++k)
            EXPECT_EQ(Show(got[k]), Show(c.entries[k]));
        // Columns() holds only the optional columns found; start number and name are not part of
        // the mask.
        EXPECT_EQ(result.List->Columns(), c.columns);
    }
}

TEST(EntryListImport, BadRowsAreNamedInPlainDutch) {
    const TEntryListImport result =
        ImportEntryList(Utf8(u"Nr;Naam\n12a;Eerste\n;Niemand\n12A;Dubbel\nVLAG;Vlag\n9;\"open\n"_qs));
    ASSERT_TRUE(result.List.has_value());
    const QStringList expected = {
        u"Regel 3: geen startnummer; deze regel is overgeslagen."_qs,
        u"Regel 4: startnummer 12A staat al op regel 2; deze regel is overgeslagen."_qs,
        u"Regel 5: \"VLAG\" kan geen startnummer zijn; deze regel is overgeslagen."_qs,
        u"Regel 6: een aanhalingsteken wordt niet gesloten; deze regel is overgeslagen."_qs,
    };
    QStringList got;
    for (const TEntryListProblem& p : result.Problems)
        got << p.Message;
    EXPECT_EQ(got, expected);
    // With few problems the text is just the messages joined by newlines.
    EXPECT_EQ(EntryListProblemText(result.Problems), expected.join(u'\n'));
}

TEST(EntryListImport, ProblemTextStaysShortForAFileFullOfBadRows) {
    QString text = u"Nr;Naam\n1;Een\n"_qs;
    for (int i = 0; i < 500; ++i)
        text += u";Zonder nummer\n"_qs;
    const TEntryListImport result = ImportEntryList(Utf8(text));
    ASSERT_EQ(result.Problems.Count(), 500);
    ASSERT_EQ(result.Problems.Kept().size(), TEntryListProblems::kKept);
    const QStringList lines = EntryListProblemText(result.Problems).split(u'\n');
    // 500 bad rows keep only kKept messages. The text has 21 lines, and the last says 480 more, so
    // kKept is 20 and 500 - 20 = 480 rows are only counted.
    ASSERT_EQ(lines.size(), 21);
    EXPECT_EQ(lines.last(), u"... en nog 480 regels."_qs);
}

TEST(EntryListImport, TooLargeIsRefusedUnread) {
    QByteArray big = "Nr;Naam\n";
    // kMaxEntryListBytes bytes of 'x' plus the 8 header bytes exceed the limit, so the import must
    // refuse the file.
    big.append(QByteArray(kMaxEntryListBytes, 'x'));
    const TEntryListImport result = ImportEntryList(big);
    EXPECT_FALSE(result.List.has_value());
    EXPECT_TRUE(result.Error.contains(u"te groot"_qs));
}

TEST(EntryList, FindsAStartNumberAsTheChartWritesIt) {
    const TEntryListImport result = ImportEntryList(Utf8(u"Nr;Naam\n12a;Twaalf\n7;Zeven\n\u00e91;Accent\n"_qs));
    ASSERT_TRUE(result.List.has_value());
    const TEntryList& list = *result.List;
    // Find trims blanks and folds ASCII letters but otherwise matches the text exactly. "07" does
    // not find "7", "12" does not find "12a", and an empty text finds nothing.
    struct {
        QString typed;
        QString name; // empty: not found
    } cases[] = {
        {u"12a"_qs, u"Twaalf"_qs},
        {u"12A"_qs, u"Twaalf"_qs},
        {u" 12A  "_qs, u"Twaalf"_qs},
        {u"7"_qs, u"Zeven"_qs},
        {u"7 "_qs, u"Zeven"_qs},
        {u"12"_qs, {}},
        {u"07"_qs, {}},
        {u"\u00e91"_qs, u"Accent"_qs},
        {u"\u00c91"_qs, {}}, // only ASCII letters fold, as on the chart
        {{}, {}},
    };
    for (const auto& c : cases) {
        const TEntry* found = list.Find(c.typed);
        EXPECT_EQ(found ? found->Name : QString(), c.name) << c.typed.toStdString();
    }
    // IndexOf gives the position in Entries(): "7" is the second entry, so 1, and an absent number
    // gives -1.
    EXPECT_EQ(list.IndexOf(u"7"_qs), 1);
    EXPECT_EQ(list.IndexOf(u"8"_qs), -1);
}

// The check's entry filter matches start numbers as the entry list does.
TEST(EntryList, AFilterOfNumbersMatchesAsTheListDoes) {
    // " 3 " has blanks, so Add must trim it before the filter and Find are compared.
    const QStringList numbers = {u"12a"_qs, u"7"_qs, u" 3 "_qs, u"\u00e91"_qs};
    TEntryList list;
    for (const QString& number : numbers)
        ASSERT_TRUE(list.Add({number, {}, {}, {}, {}}));
    // The filter is built from the raw texts, blanks included, yet must agree with Find on every
    // typed text, including the trailing tab in "7\t".
    const TEntryFilter filter = EntryFilterFromNumbers({numbers.cbegin(), numbers.cend()});
    for (const QString& typed : {u"12a"_qs, u"12A"_qs, u" 12A "_qs, u"7\t"_qs, u"3"_qs, u"07"_qs, u"\u00c91"_qs,
                                 u"\u00e91"_qs, u""_qs, u"vlag"_qs})
        EXPECT_EQ(filter(typed), list.Find(typed) != nullptr) << typed.toStdString();
    EXPECT_TRUE(filter(u" 12A "_qs));
    EXPECT_FALSE(filter(u"07"_qs));
}

TEST(EntryList, AddRefusesWhatCanNeverBeARider) {
    TEntryList list;
    // Add stores the trimmed number, so " 5 " is kept as "5".
    EXPECT_TRUE(list.Add(E(u" 5 |Vijf"_qs)));
    EXPECT_EQ(list.Entries().front().StartNumber, u"5"_qs);
    EXPECT_FALSE(list.Add(E(u"5|Nog eens"_qs)));
    EXPECT_FALSE(list.Add(E(u"  |Leeg"_qs)));
    // Besides a duplicate and a blank number, the flag word is refused, as in the import.
    EXPECT_FALSE(list.Add(E(u"Vlag|Vlag"_qs)));
    EXPECT_EQ(list.Size(), 1);
    // HasClasses turns true only once an entry with a class is added.
    EXPECT_FALSE(list.HasClasses());
    EXPECT_TRUE(list.Add(E(u"6|Zes||MX1"_qs)));
    EXPECT_TRUE(list.HasClasses());
}

TEST(EntryListFile, WrittenAsUtf8SemicolonsAndReadBackEqual) {
    TEntryList list;
    list.SetColumns(TEntryList::ClubColumn | TEntryList::ClassColumn | TEntryList::MachineColumn);
    // The fields hold quotes, semicolons, commas and a tab, and one start number is "Nr", which a
    // reader could take for a header.
    for (const TEntry& e :
         {E(u"7|Andr\u00e9 Dupr\u00e9|MC \"De Vlucht\"; Oss|MX2|KTM"_qs), E(u"12a|S\u00f8ren, Kj\u00e6r||MX1"_qs),
          E(u"31|Pawe\u0142 \u0141ukasz|Team\tGda\u0144sk||"_qs), E(u"Nr|Een nummer dat Nr heet"_qs)})
        ASSERT_TRUE(list.Add(e));
    const QByteArray bytes = EncodeEntryList(list);
    // The header names all three optional columns because SetColumns set all three flags, and the
    // file starts with the UTF-8 byte order mark.
    EXPECT_TRUE(bytes.startsWith("\xEF\xBB\xBFNr;Naam;Club;Klasse;Merk\r\n"));
    // A field holding a semicolon or quote is put in quotes, with inner quotes doubled.
    EXPECT_TRUE(bytes.contains(u"7;Andr\u00e9 Dupr\u00e9;\"MC \"\"De Vlucht\"\"; Oss\";MX2;KTM\r\n"_qs.toUtf8()));

    const TEntryListImport back = ImportEntryList(bytes);
    ASSERT_TRUE(back.List.has_value()) << back.Error.toStdString();
    EXPECT_TRUE(back.Problems.empty());
    // The tab inside a club name is a blank once read, as every imported field's blanks are.
    EXPECT_EQ(back.List->Entries()[2].Club, u"Team Gda\u0144sk"_qs);
    // Entry 2 is left out here because its tab reads back as a blank; the other entries must come
    // back whole.
    EXPECT_EQ(back.List->Entries()[0], list.Entries()[0]);
    EXPECT_EQ(back.List->Entries()[1], list.Entries()[1]);
    EXPECT_EQ(back.List->Entries()[3], list.Entries()[3]);
    EXPECT_EQ(back.List->Columns(), list.Columns());
}

// Each case that imports must re-import its own encoding with no problems and an equal list, and
// encoding that list again must give identical bytes.
TEST(EntryListFile, EveryImportedShapeSurvivesTheRoundTrip) {
    for (const TImportCase& c : ImportCases()) {
        const TEntryListImport first = ImportEntryList(c.bytes);
        if (!first.List)
            continue;
        SCOPED_TRACE(c.what);
        const QByteArray bytes = EncodeEntryList(*first.List);
        const TEntryListImport again = ImportEntryList(bytes);
        ASSERT_TRUE(again.List.has_value());
        EXPECT_TRUE(again.Problems.empty());
        EXPECT_TRUE(*again.List == *first.List);
        EXPECT_EQ(EncodeEntryList(*again.List), bytes);
    }
}

TEST(EntryListFile, FormulaLikeFieldsAreWrittenAsTextAndReadBackAsTheyWere) {
    TEntryList list;
    list.SetColumns(TEntryList::ClubColumn);
    for (const TEntry& e : {E(u"1|=HYPERLINK(\"http://x\";\"klik\")|+cmd /C calc!A0"_qs), E(u"2|@SUM(1)|-2+3"_qs),
                            E(u"=3|'t Hooft|'=al tekst"_qs), E(u"4| =1+1|\t=1+1"_qs)})
        ASSERT_TRUE(list.Add(e));
    const QByteArray bytes = EncodeEntryList(list);
    const QStringList lines = QString::fromUtf8(bytes.mid(3)).split(u"\r\n"_qs);
    ASSERT_GE(lines.size(), 5);
    // No field a spreadsheet would start as a formula: each starts with a quote, an apostrophe or plain text.
    for (const QString& line : lines.mid(1, 4))
        for (const QString& field : line.split(u';'))
            EXPECT_FALSE(QStringLiteral("=+-@\t").contains(field.left(1))) << line.toStdString();
    // A leading '=' or '+' gets an apostrophe, and a field that needs quoting keeps the apostrophe
    // inside the quotes.
    EXPECT_EQ(lines[1].toStdString(),
              u"1;\"'=HYPERLINK(\"\"http://x\"\";\"\"klik\"\")\";'+cmd /C calc!A0"_qs.toStdString());
    // "'t Hooft" stays as it is, while "'=al tekst" gains a second apostrophe, so reading it back
    // gives the original.
    EXPECT_EQ(lines[3].toStdString(), u"'=3;'t Hooft;''=al tekst"_qs.toStdString());
    // A leading blank stays bare, while the tab field is quoted with an apostrophe inside.
    EXPECT_EQ(lines[4].toStdString(), u"4; =1+1;\"'\t=1+1\""_qs.toStdString());
    const TEntryListImport back = ImportEntryList(bytes);
    ASSERT_TRUE(back.List.has_value()) << back.Error.toStdString();
    // Reading back must undo every prefix, so each field equals what was added.
    ASSERT_EQ(back.List->Size(), list.Size());
    for (size_t k = 0; k < list.Entries().size(); ++k)
        EXPECT_EQ(Show(back.List->Entries()[k]), Show(list.Entries()[k]));
}

TEST(EntryListImport, ABlankBeforeAFormulaStaysSoTheFieldStaysText) {
    const TEntryListImport read =
        ImportEntryList(Utf8(u"Nr;Naam;Club\n1; =1+1;\t=2+2\n2;  Jan   Smit ;  MC Oss\n3;\t@SUM(1);-\n"_qs));
    ASSERT_TRUE(read.List.has_value()) << read.Error.toStdString();
    const auto& e = read.List->Entries();
    ASSERT_EQ(e.size(), 3u);
    EXPECT_EQ(e[0].Name, u" =1+1"_qs);
    EXPECT_EQ(e[0].Club, u"\t=2+2"_qs);
    // Blanks before harmless text go as before.
    EXPECT_EQ(e[1].Name, u"Jan Smit"_qs);
    EXPECT_EQ(e[1].Club, u"MC Oss"_qs);
    EXPECT_EQ(e[2].Name, u"\t@SUM(1)"_qs);
    // A lone "-" stays as it is.
    EXPECT_EQ(e[2].Club, u"-"_qs);
}

// Five million rows that are all left out: the import keeps only the first messages, so what it holds does not
// grow with the rows it skips.
TEST(EntryListImport, FiveMillionSkippedRowsKeepTwentyMessagesAndACount) {
    constexpr int kRows = 5'000'000;
    QByteArray bytes = "Nr;Naam\n1;Een\n";
    // Each row "1;\n" is 3 bytes, so this reserves exactly the 15,000,000 bytes the loop appends.
    bytes.reserve(bytes.size() + 3 * kRows);
    for (int i = 0; i < kRows; ++i)
        bytes += "1;\n";
    // The input must stay within the size limit, or the import would refuse it before reading any
    // rows.
    ASSERT_LE(bytes.size(), kMaxEntryListBytes);
    const TEntryListImport read = ImportEntryList(bytes);
    ASSERT_TRUE(read.List.has_value()) << read.Error.toStdString();
    EXPECT_EQ(read.List->Size(), 1);
    EXPECT_EQ(read.Problems.Count(), kRows);
    ASSERT_EQ(read.Problems.Kept().size(), TEntryListProblems::kKept);
    EXPECT_EQ(read.Problems.Kept().front().Message,
              u"Regel 3: startnummer 1 staat al op regel 2; deze regel is overgeslagen."_qs);
    const QStringList text = EntryListProblemText(read.Problems).split(u'\n');
    ASSERT_EQ(text.size(), 21);
    // 5,000,000 problems minus 20 kept gives 4,999,980.
    EXPECT_EQ(text.last(), u"... en nog 4999980 regels."_qs);
}

TEST(EntryListFile, LiesBesideTheRace) {
    // The extension is replaced, or added when there is none.
    EXPECT_EQ(EntryListFileName(u"/races/heat1.txt"_qs), u"/races/heat1.deelnemers.csv"_qs);
    EXPECT_EQ(EntryListFileName(u"/races/heat1"_qs), u"/races/heat1.deelnemers.csv"_qs);
    // Only the file name's extension is replaced, in any case; the dot in the folder name and the
    // blank in the file name stay.
    EXPECT_EQ(EntryListFileName(u"/my.races/heat 2.TXT"_qs), u"/my.races/heat 2.deelnemers.csv"_qs);
}

TEST(EntryListFile, ReadFromDiskOrWhyNot) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString good = folder.filePath(u"club.csv"_qs);
    QFile file(good);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Written as Windows-1252, which the reader must recognise without a byte order mark.
    file.write(Cp1252(u"Startnr;Naam\r\n12;Ren\u00e9\r\n;Zonder nummer\r\n"_qs));
    file.close();
    const TEntryListImport read = ReadEntryListFile(good);
    ASSERT_TRUE(read.List.has_value()) << read.Error.toStdString();
    EXPECT_EQ(read.List->Entries(), std::vector<TEntry>{E(u"12|Ren\u00e9"_qs)});
    ASSERT_EQ(read.Problems.Count(), 1);
    EXPECT_EQ(read.Problems.Kept()[0].Line, 3);

    // A missing file and a folder both fail with the same opening text and no list.
    for (const QString& unreadable : {folder.filePath(u"weg.csv"_qs), folder.path()}) {
        const TEntryListImport none = ReadEntryListFile(unreadable);
        EXPECT_FALSE(none.List.has_value());
        EXPECT_TRUE(none.Error.startsWith(u"Het bestand kan niet worden"_qs)) << none.Error.toStdString();
    }
}

TEST(StartNumberOrder, ByNumberThenByText) {
    // The twenty-digit number is above 2^64, roughly 1.8e19, so the order must not depend on
    // fitting it in a 64-bit integer.
    QStringList numbers = {
        u"12"_qs, u"7"_qs, u"12a"_qs, u"B"_qs, u"007"_qs, u"100"_qs, u"12B"_qs, u"a"_qs, u"99999999999999999999"_qs,
        u"8"_qs};
    std::sort(numbers.begin(), numbers.end(), StartNumberLess);
    // "007" and "7" are the same number; their own texts decide between them.
    const QStringList expected = {u"007"_qs, u"7"_qs,   u"8"_qs,   u"12"_qs,
                                  u"12a"_qs, u"12B"_qs, u"100"_qs, u"99999999999999999999"_qs,
                                  u"a"_qs,   u"B"_qs};
    // Texts starting with digits come first, by number value and then by text. Letters compare
    // without case, so "12a" < "12B" and "a" < "B", and pure texts come last.
    EXPECT_EQ(numbers, expected);
    for (const QString& a : numbers)
        EXPECT_FALSE(StartNumberLess(a, a));
}

} // namespace
