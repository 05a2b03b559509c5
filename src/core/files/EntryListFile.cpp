#include "files/EntryListFile.h"

#include <QStringDecoder>
#include <QStringList>

#include <algorithm>
#include <array>
#include <utility>

#include "files/Csv.h"
#include "files/FileRead.h"
#include "files/RaceFiles.h"
#include "files/Win1252.h"
#include "model/PassingList.h"

namespace {

const QString kEntryListExtension = QStringLiteral(".deelnemers.csv");

// ---- Text ----

bool StartsWith(const QByteArray& bytes, std::initializer_list<unsigned char> prefix) {
    if (bytes.size() < static_cast<qsizetype>(prefix.size()))
        return false;
    qsizetype i = 0;
    for (const unsigned char b : prefix)
        if (static_cast<unsigned char>(bytes[i++]) != b)
            return false;
    return true;
}

bool IsStrayControl(char16_t u) {
    // Tabs and line breaks are structure; form feeds, vertical tabs and a DOS end-of-file mark turn up in old
    // exports and mean nothing.
    if (u == u'\t' || u == u'\n' || u == u'\r' || u == u'\f' || u == u'\v' || u == 0x1A)
        return false;
    return u < 0x20 || u == 0x7F;
}

enum class TDecodeFault { None, Binary };

struct TDecoded {
    QString Text;
    TDecodeFault Fault = TDecodeFault::None;
};

QString DecodeWith(QStringDecoder::Encoding encoding, QByteArrayView bytes, bool* failed = nullptr) {
    QStringDecoder decoder(encoding, QStringDecoder::Flag::Stateless);
    QString text = decoder(bytes);
    if (failed)
        *failed = decoder.hasError();
    return text;
}

// A byte-order mark decides; otherwise text that is valid UTF-8 is UTF-8 (plain ASCII reads the same either way),
// and anything else is what a Windows spreadsheet writes, Windows-1252.
TDecoded DecodeEntryText(const QByteArray& bytes) {
    TDecoded decoded;
    if (StartsWith(bytes, {0xEF, 0xBB, 0xBF})) {
        decoded.Text = DecodeWith(QStringDecoder::Utf8, QByteArrayView(bytes).sliced(3));
    } else if (StartsWith(bytes, {0xFF, 0xFE})) {
        decoded.Text = DecodeWith(QStringDecoder::Utf16LE, QByteArrayView(bytes).sliced(2));
    } else if (StartsWith(bytes, {0xFE, 0xFF})) {
        decoded.Text = DecodeWith(QStringDecoder::Utf16BE, QByteArrayView(bytes).sliced(2));
    } else {
        // Zero bytes: a spreadsheet's own format, an image, a time file; no text export has them.
        if (bytes.contains('\0')) {
            decoded.Fault = TDecodeFault::Binary;
            return decoded;
        }
        bool failed = false;
        decoded.Text = DecodeWith(QStringDecoder::Utf8, bytes, &failed);
        if (failed)
            decoded.Text = DecodeWin1252(bytes);
    }
    qsizetype controls = 0;
    for (const QChar c : std::as_const(decoded.Text))
        if (c.unicode() == 0 || IsStrayControl(c.unicode()))
            ++controls;
    if (decoded.Text.contains(QChar(0)) || controls * 100 > decoded.Text.size())
        decoded.Fault = TDecodeFault::Binary;
    return decoded;
}

// Control characters (the C1 ones come from Windows-1252's unused bytes) become blanks, and half a surrogate pair
// (only UTF-16 can hold one) the replacement character, so that every field can be written as UTF-8.
QString WithoutControls(QString text) {
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        const char16_t u = c.unicode();
        if (u < 0x20 || u == 0x7F || (u >= 0x80 && u <= 0x9F)) {
            text[i] = u' ';
        } else if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            ++i;
        } else if (c.isSurrogate()) {
            text[i] = QChar::ReplacementCharacter;
        }
    }
    return text;
}

// ---- Records ----

struct TRecord {
    int Line = 0; // where it starts, from 1
    QStringList Fields;
    bool Unclosed = false; // a quoted field ran to the end of the file

    bool IsBlank() const {
        return std::all_of(Fields.cbegin(), Fields.cend(), [](const QString& f) { return f.trimmed().isEmpty(); });
    }
};

class TRecordReader {
public:
    TRecordReader(const QString& text, QChar separator, qsizetype start, int line)
        : text_(text), sep_(separator), i_(start), line_(line) {}

    bool AtEnd() const { return i_ >= text_.size(); }

    // One record; a quoted field may span lines. A quote that is never closed would swallow the rest of the file,
    // so that record is given up and reading goes on at the line after the one it started on.
    TRecord Next() {
        const qsizetype start = i_;
        TRecord record;
        record.Line = line_;
        QString field;
        bool fieldStart = true;
        bool inQuotes = false;
        const qsizetype n = text_.size();
        for (;;) {
            if (i_ >= n) {
                if (inQuotes) {
                    SkipLine(start, record.Line);
                    record.Unclosed = true;
                    return record;
                }
                record.Fields << field;
                return record;
            }
            const QChar c = text_[i_];
            if (inQuotes) {
                if (c == u'"') {
                    if (i_ + 1 < n && text_[i_ + 1] == u'"') {
                        field += u'"';
                        i_ += 2;
                    } else {
                        inQuotes = false;
                        ++i_;
                    }
                    continue;
                }
                if (c == u'\n' || (c == u'\r' && !(i_ + 1 < n && text_[i_ + 1] == u'\n')))
                    ++line_;
                field += c;
                ++i_;
                continue;
            }
            if (c == sep_) {
                record.Fields << field;
                field.clear();
                fieldStart = true;
                ++i_;
                continue;
            }
            if (c == u'\r' || c == u'\n') {
                i_ += (c == u'\r' && i_ + 1 < n && text_[i_ + 1] == u'\n') ? 2 : 1;
                ++line_;
                record.Fields << field;
                return record;
            }
            // Blanks before an opening quote are a spreadsheet's padding, not part of the field.
            if (c == u'"' && (fieldStart || field.trimmed().isEmpty())) {
                field.clear();
                inQuotes = true;
                fieldStart = false;
                ++i_;
                continue;
            }
            field += c;
            fieldStart = false;
            ++i_;
        }
    }

private:
    void SkipLine(qsizetype start, int line) {
        qsizetype k = start;
        const qsizetype n = text_.size();
        while (k < n && text_[k] != u'\r' && text_[k] != u'\n')
            ++k;
        if (k < n)
            k += (text_[k] == u'\r' && k + 1 < n && text_[k + 1] == u'\n') ? 2 : 1;
        i_ = k;
        line_ = line + 1;
    }

    const QString& text_;
    const QChar sep_;
    qsizetype i_;
    int line_;
};

// ---- Separator ----

constexpr std::array<char16_t, 3> kSeparators = {u'\t', u';', u','};
constexpr int kSampleRecords = 30;

struct TSeparatorScore {
    int Lines = 0;  // sampled rows that have the usual field count
    int Fields = 0; // the usual field count
};

TSeparatorScore ScoreSeparator(const QString& text, QChar separator, qsizetype start, int line) {
    TRecordReader reader(text, separator, start, line);
    std::vector<int> counts;
    while (!reader.AtEnd() && static_cast<int>(counts.size()) < kSampleRecords) {
        const TRecord record = reader.Next();
        if (!record.Unclosed && !record.IsBlank())
            counts.push_back(static_cast<int>(record.Fields.size()));
    }
    TSeparatorScore best;
    for (const int fields : counts) {
        const int lines = static_cast<int>(std::count(counts.begin(), counts.end(), fields));
        if (fields >= 2 && (lines > best.Lines || (lines == best.Lines && fields > best.Fields)))
            best = {lines, fields};
    }
    return best;
}

// The separator that splits most of the first rows into the same number of fields, two at least; on a tie the one
// giving more fields, then tab before `;` before `,` (names hold commas more often than the others).
std::optional<TSeparatorScore> ChooseSeparator(const QString& text, qsizetype start, int line, QChar& separator) {
    std::optional<TSeparatorScore> chosen;
    for (const char16_t candidate : kSeparators) {
        const TSeparatorScore score = ScoreSeparator(text, QChar(candidate), start, line);
        if (score.Lines == 0)
            continue;
        if (!chosen || score.Lines > chosen->Lines || (score.Lines == chosen->Lines && score.Fields > chosen->Fields)) {
            chosen = score;
            separator = QChar(candidate);
        }
    }
    return chosen;
}

// ---- Header ----

enum class TRole { None, Number, Name, FirstName, Infix, LastName, Club, Class, Machine };

// Letters only, lower case: "Nr.", "Start-nr" and "STARTNUMMER" all read as what they mean.
QString HeaderWord(const QString& field) {
    QString word;
    for (const QChar c : field)
        if (c.isLetter())
            word += c.toLower();
    return word;
}

TRole RoleOf(const QString& field) {
    static const QHash<QString, TRole> roles = {
        {QStringLiteral("nr"), TRole::Number},           {QStringLiteral("startnr"), TRole::Number},
        {QStringLiteral("startnummer"), TRole::Number},  {QStringLiteral("nummer"), TRole::Number},
        {QStringLiteral("rugnr"), TRole::Number},        {QStringLiteral("rugnummer"), TRole::Number},
        {QStringLiteral("naam"), TRole::Name},           {QStringLiteral("voornaam"), TRole::FirstName},
        {QStringLiteral("tussenvoegsel"), TRole::Infix}, {QStringLiteral("achternaam"), TRole::LastName},
        {QStringLiteral("club"), TRole::Club},           {QStringLiteral("team"), TRole::Club},
        {QStringLiteral("klasse"), TRole::Class},        {QStringLiteral("merk"), TRole::Machine},
        {QStringLiteral("machine"), TRole::Machine},
    };
    return roles.value(HeaderWord(field), TRole::None);
}

// Where each role's field stands in a row; -1 when the file has no such column.
struct TLayout {
    int Number = -1;
    int Name = -1;
    int FirstName = -1;
    int Infix = -1;
    int LastName = -1;
    int Club = -1;
    int Class = -1;
    int Machine = -1;

    bool HasName() const { return Name >= 0 || FirstName >= 0 || LastName >= 0; }
    int Columns() const {
        return (Club >= 0 ? TEntryList::ClubColumn : 0) | (Class >= 0 ? TEntryList::ClassColumn : 0) |
               (Machine >= 0 ? TEntryList::MachineColumn : 0);
    }
};

bool HasRole(const TRecord& record, TRole role) {
    return std::any_of(record.Fields.cbegin(), record.Fields.cend(),
                       [role](const QString& f) { return RoleOf(f) == role; });
}

bool HasAnyRole(const TRecord& record) {
    return std::any_of(record.Fields.cbegin(), record.Fields.cend(),
                       [](const QString& f) { return RoleOf(f) != TRole::None; });
}

TLayout LayoutFromHeader(const TRecord& header) {
    TLayout layout;
    for (int i = 0; i < static_cast<int>(header.Fields.size()); ++i) {
        int* slot = nullptr;
        switch (RoleOf(header.Fields[i])) {
        case TRole::Number:
            slot = &layout.Number;
            break;
        case TRole::Name:
            slot = &layout.Name;
            break;
        case TRole::FirstName:
            slot = &layout.FirstName;
            break;
        case TRole::Infix:
            slot = &layout.Infix;
            break;
        case TRole::LastName:
            slot = &layout.LastName;
            break;
        case TRole::Club:
            slot = &layout.Club;
            break;
        case TRole::Class:
            slot = &layout.Class;
            break;
        case TRole::Machine:
            slot = &layout.Machine;
            break;
        case TRole::None:
            break;
        }
        // The first column of a name wins; a second "Naam" is somebody else's business.
        if (slot && *slot < 0)
            *slot = i;
    }
    return layout;
}

TLayout HeaderlessLayout(int fields) {
    TLayout layout;
    layout.Number = 0;
    layout.Name = 1;
    layout.Club = fields >= 3 ? 2 : -1;
    layout.Class = fields >= 4 ? 3 : -1;
    return layout;
}

// The field as a name is shown: blanks around it and runs of blanks inside it count as one. Blanks before a field
// that would start a formula stay, as a spreadsheet keeps them: they are what keeps it text.
QString FieldAt(const TRecord& record, int column) {
    if (column < 0 || column >= record.Fields.size())
        return {};
    const QString raw = CsvFieldText(record.Fields[column]);
    const QString shown = WithoutControls(raw).simplified();
    qsizetype blanks = 0;
    while (blanks < raw.size() && (raw[blanks] == u' ' || raw[blanks] == u'\t'))
        ++blanks;
    if (blanks > 0 && StartsLikeFormula(shown))
        return raw.left(blanks) + shown;
    return shown;
}

QString NameOf(const TRecord& record, const TLayout& layout) {
    const QString name = FieldAt(record, layout.Name);
    if (!name.isEmpty())
        return name;
    QStringList parts;
    for (const int column : {layout.FirstName, layout.Infix, layout.LastName})
        if (const QString part = FieldAt(record, column); !part.isEmpty())
            parts << part;
    return parts.join(u' ');
}

TEntry EntryOf(const TRecord& record, const TLayout& layout) {
    TEntry entry;
    entry.StartNumber =
        WithoutControls(CsvFieldText(layout.Number < record.Fields.size() ? record.Fields[layout.Number] : QString()))
            .trimmed();
    entry.Name = NameOf(record, layout);
    entry.Club = FieldAt(record, layout.Club);
    entry.Class = FieldAt(record, layout.Class);
    entry.Machine = FieldAt(record, layout.Machine);
    return entry;
}

bool HasDigit(const QString& text) {
    return std::any_of(text.cbegin(), text.cend(), [](QChar c) { return c.isDigit(); });
}

// ---- Messages ----

TEntryListImport Refused(const QString& error, TEntryListProblems problems = {}) {
    TEntryListImport result;
    result.Error = error;
    result.Problems = std::move(problems);
    return result;
}

TEntryListProblem Problem(int line, const QString& what) {
    return {line, QStringLiteral("Regel %1: %2; deze regel is overgeslagen.").arg(line).arg(what)};
}

const QString kNotText = QStringLiteral("Dit is geen tekstbestand. Sla de deelnemerslijst in het rekenblad op als "
                                        "CSV (gescheiden door puntkomma's) of als tekst met tabs.");
const QString kNoColumns =
    QStringLiteral("Geen kolommen gevonden: een deelnemerslijst heeft op elke regel een startnummer en een naam, "
                   "gescheiden door een puntkomma, een komma of een tab.");
const QString kNoNumberColumn = QStringLiteral("In de kopregel staat geen kolom met startnummers (\"Nr\", "
                                               "\"Startnr\", \"Startnummer\" of \"Nummer\").");
const QString kNoNameColumn =
    QStringLiteral("In de kopregel staat geen kolom met namen (\"Naam\", of \"Voornaam\" en \"Achternaam\").");

} // namespace

// ---- Import ----

namespace {

// The rows of the file one at a time, blank rows left out: a list of millions of rows is never held as rows.
class TRows {
public:
    TRows(const QString& text, QChar separator, qsizetype start, int line, int usualFields)
        : reader_(text, separator, start, line), usualFields_(usualFields) {}

    std::optional<TRecord> Next() {
        while (!reader_.AtEnd()) {
            TRecord record = reader_.Next();
            if (record.Unclosed || !record.IsBlank())
                return record;
        }
        return std::nullopt;
    }
    int UsualFields() const { return usualFields_; } // fields in most of the first rows

private:
    TRecordReader reader_;
    int usualFields_;
};

// A spreadsheet's hint line "sep=;" names the separator itself; otherwise the first rows tell.
std::optional<TRows> ReadRecords(const QString& text) {
    qsizetype start = 0;
    int line = 1;
    QChar separator;
    int usualFields = 0;
    const qsizetype firstBreak = text.indexOf(u'\n');
    const QString firstLine = text.left(firstBreak < 0 ? text.size() : firstBreak).trimmed();
    if (firstLine.size() == 5 && firstLine.startsWith(QStringLiteral("sep="), Qt::CaseInsensitive) &&
        std::find(kSeparators.begin(), kSeparators.end(), firstLine[4].unicode()) != kSeparators.end()) {
        separator = firstLine[4];
        start = firstBreak < 0 ? text.size() : firstBreak + 1;
        line = 2;
        usualFields = ScoreSeparator(text, separator, start, line).Fields;
    } else {
        const auto chosen = ChooseSeparator(text, start, line, separator);
        if (!chosen)
            return std::nullopt;
        usualFields = chosen->Fields;
    }
    return TRows(text, separator, start, line, usualFields);
}

// The rows a header is looked for in.
constexpr size_t kHeaderRows = 10;

struct TColumns {
    TLayout Layout;
    size_t FirstRow = 0; // the first row of riders
    TEntryListProblems Problems;
    QString Error; // the file is no entry list
};

// The header is the first row naming a start-number column; a title above it is skipped. Without one the columns
// are start number, name, club, class.
TColumns FindColumns(const std::vector<TRecord>& rows, int usualFields) {
    TColumns columns;
    for (size_t k = 0; k < rows.size() && k < kHeaderRows; ++k) {
        if (rows[k].Unclosed || !HasRole(rows[k], TRole::Number))
            continue;
        columns.Layout = LayoutFromHeader(rows[k]);
        if (!columns.Layout.HasName())
            columns.Error = kNoNameColumn;
        for (size_t above = 0; above < k; ++above)
            columns.Problems.Add([&] { return Problem(rows[above].Line, QStringLiteral("staat boven de kopregel")); });
        columns.FirstRow = k + 1;
        return columns;
    }
    if (!rows.empty() && HasAnyRole(rows.front())) {
        columns.Error = kNoNumberColumn;
        return columns;
    }
    if (usualFields < 2) {
        columns.Error = kNoColumns;
        return columns;
    }
    columns.Layout = HeaderlessLayout(usualFields);
    // A first row without a digit where the number should be is a header in words we do not know.
    if (!rows.empty() && !rows.front().Unclosed && !HasDigit(rows.front().Fields.value(0))) {
        columns.Problems.Add(
            [&] { return Problem(rows.front().Line, QStringLiteral("geen bekende kolomnamen en geen startnummer")); });
        columns.FirstRow = 1;
    }
    return columns;
}

class TRowLoader {
public:
    TRowLoader(const TColumns& columns, TEntryListProblems& problems) : layout_(columns.Layout), problems_(problems) {
        list_.SetColumns(layout_.Columns());
    }

    // A row that cannot be a rider is reported and left out.
    void Load(const TRecord& record) {
        if (record.Unclosed)
            return Skip(record.Line, [] { return QStringLiteral("een aanhalingsteken wordt niet gesloten"); });
        TEntry entry = EntryOf(record, layout_);
        if (entry.StartNumber.isEmpty())
            return Skip(record.Line, [] { return QStringLiteral("geen startnummer"); });
        if (IsFlagLine(entry.StartNumber))
            return Skip(record.Line,
                        [&] { return QStringLiteral("\"%1\" kan geen startnummer zijn").arg(entry.StartNumber); });
        const QString key = TEntryList::Key(entry.StartNumber);
        if (const auto seen = lineOf_.constFind(key); seen != lineOf_.cend())
            return Skip(record.Line, [&] {
                return QStringLiteral("startnummer %1 staat al op regel %2").arg(entry.StartNumber).arg(*seen);
            });
        lineOf_.insert(key, record.Line);
        list_.Add(std::move(entry));
    }

    TEntryList Take() { return std::move(list_); }

private:
    template <class TWhat> void Skip(int line, TWhat&& what) {
        problems_.Add([&] { return Problem(line, what()); });
    }

    const TLayout& layout_;
    TEntryListProblems& problems_;
    TEntryList list_;
    QHash<QString, int> lineOf_;
};

// The riders from the first row on, the rows of the header search first and then the rest of the file.
TEntryList LoadRows(const std::vector<TRecord>& head, TRows& rest, const TColumns& columns,
                    TEntryListProblems& problems) {
    TRowLoader loader(columns, problems);
    for (size_t k = columns.FirstRow; k < head.size(); ++k)
        loader.Load(head[k]);
    while (const std::optional<TRecord> record = rest.Next())
        loader.Load(*record);
    return loader.Take();
}

} // namespace

TEntryListImport ImportEntryList(const QByteArray& bytes) {
    if (bytes.size() > kMaxEntryListBytes)
        return Refused(QStringLiteral("Het bestand is te groot voor een deelnemerslijst."));
    const TDecoded decoded = DecodeEntryText(bytes);
    if (decoded.Fault == TDecodeFault::Binary)
        return Refused(kNotText);
    if (decoded.Text.trimmed().isEmpty())
        return Refused(QStringLiteral("Het bestand is leeg."));
    std::optional<TRows> rows = ReadRecords(decoded.Text);
    if (!rows)
        return Refused(kNoColumns);
    std::vector<TRecord> head;
    while (head.size() < kHeaderRows)
        if (std::optional<TRecord> record = rows->Next())
            head.push_back(std::move(*record));
        else
            break;
    TColumns columns = FindColumns(head, rows->UsualFields());
    if (!columns.Error.isEmpty())
        return Refused(columns.Error);
    TEntryListProblems problems = std::move(columns.Problems);
    TEntryList list = LoadRows(head, *rows, columns, problems);
    if (list.IsEmpty())
        return Refused(QStringLiteral("Het bestand bevat geen deelnemers met een startnummer."), std::move(problems));
    TEntryListImport result;
    result.List = std::move(list);
    result.Problems = std::move(problems);
    return result;
}

TEntryListImport ReadEntryListFile(const QString& path) {
    // One byte over the limit is enough for the import to refuse a file that is too large.
    const TFileRead read = ReadRegularFile(path, kMaxEntryListBytes + 1, false);
    TEntryListImport unread;
    switch (read.Fault) {
    case TReadFault::None:
        return ImportEntryList(read.Bytes);
    case TReadFault::Open:
    case TReadFault::NotRegular:
    case TReadFault::TooLarge:
        unread.Error = QStringLiteral("Het bestand kan niet worden geopend (%1).").arg(read.Reason);
        break;
    case TReadFault::Read:
        unread.Error = QStringLiteral("Het bestand kan niet worden gelezen (%1).").arg(read.Reason);
        break;
    }
    return unread;
}

QByteArray EncodeEntryList(const TEntryList& list) {
    const int columns = list.Columns();
    QString text = QStringLiteral("Nr;Naam");
    if (columns & TEntryList::ClubColumn)
        text += QStringLiteral(";Club");
    if (columns & TEntryList::ClassColumn)
        text += QStringLiteral(";Klasse");
    if (columns & TEntryList::MachineColumn)
        text += QStringLiteral(";Merk");
    text += QStringLiteral("\r\n");
    for (const TEntry& e : list.Entries()) {
        text += CsvField(e.StartNumber) + u';' + CsvField(e.Name);
        if (columns & TEntryList::ClubColumn)
            text += u';' + CsvField(e.Club);
        if (columns & TEntryList::ClassColumn)
            text += u';' + CsvField(e.Class);
        if (columns & TEntryList::MachineColumn)
            text += u';' + CsvField(e.Machine);
        text += QStringLiteral("\r\n");
    }
    return QByteArray("\xEF\xBB\xBF") + text.toUtf8();
}

QString EntryListFileName(const QString& racePath) {
    return CompanionFileName(racePath, kEntryListExtension);
}

QString EntryListProblemText(const TEntryListProblems& problems) {
    QStringList lines;
    for (const TEntryListProblem& problem : problems)
        lines << problem.Message;
    if (const qint64 more = problems.Count() - static_cast<qint64>(problems.Kept().size()); more > 0)
        lines << QStringLiteral("... en nog %1 regels.").arg(more);
    return lines.join(u'\n');
}
