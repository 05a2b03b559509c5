// The entry list reader: any bytes either load a list of distinct, findable riders or are refused with a message,
// and a loaded list read back from its own file is the same list.
#include "FuzzSupport.h"

#include "files/EntryListFile.h"
#include "model/PassingList.h"

#include <QSet>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const TEntryListImport imported = ImportEntryList(FuzzBytes(data, size));
    for (const TEntryListProblem& problem : imported.Problems)
        FUZZ_REQUIRE(problem.Line >= 1 && problem.Message.startsWith(QStringLiteral("Regel ")));
    if (!imported.List) {
        FUZZ_REQUIRE(!imported.Error.isEmpty());
        return 0;
    }
    const TEntryList& list = *imported.List;
    FUZZ_REQUIRE(imported.Error.isEmpty() && !list.IsEmpty());
    QSet<QString> keys;
    for (const TEntry& entry : list.Entries()) {
        FUZZ_REQUIRE(!entry.StartNumber.isEmpty() && entry.StartNumber == entry.StartNumber.trimmed());
        FUZZ_REQUIRE(!IsFlagLine(entry.StartNumber));
        FUZZ_REQUIRE(list.Find(entry.StartNumber) == &entry);
        const QString key = TEntryList::Key(entry.StartNumber);
        FUZZ_REQUIRE(!keys.contains(key));
        keys.insert(key);
        for (const QString* field : {&entry.StartNumber, &entry.Name, &entry.Club, &entry.Class, &entry.Machine})
            for (const QChar c : *field)
                FUZZ_REQUIRE(c.unicode() >= 0x20 && c.unicode() != 0x7F);
    }

    const QByteArray written = EncodeEntryList(list);
    const TEntryListImport again = ImportEntryList(written);
    FUZZ_REQUIRE(again.List.has_value() && again.Problems.empty());
    FUZZ_REQUIRE(*again.List == list);
    FUZZ_REQUIRE(EncodeEntryList(*again.List) == written);
    return 0;
}
