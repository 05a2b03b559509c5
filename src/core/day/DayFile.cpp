/*
 * Reads and writes the day file, a UTF-8 text of "key = value" lines. Day settings come first,
 * then [class] sections that list each class's practice, motos and red flags. ReadDayFile loads
 * the bytes, ParseDayFile decodes them, and a fresh TDayParser walks the lines once. The parser
 * builds a TDay and stops at the first error, naming the file and line; warnings that need the
 * whole file come after. DayFileBytes writes a TDay back in the layout the parser accepts, and the
 * path helpers resolve race files against the day file's folder.
 */
#include "day/DayFile.h"

#include "files/FileRead.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QStringDecoder>

// Only the argument is trimmed, since the parser stores names already trimmed. Matching ignores
// case, so [MX2] and [mx2] are the same class.
const TDayClass* TDay::FindClass(const QString& name) const {
    for (const TDayClass& dayClass : Classes)
        if (dayClass.Name.compare(name.trimmed(), Qt::CaseInsensitive) == 0)
            return &dayClass;
    return nullptr;
}

namespace {
const QString kDateFormat = QStringLiteral("yyyy-MM-dd");

class TDayParser {
public:
    TDayParser(const QString& fileName) : fileName_(fileName) {}

    // The warnings are added only once every line has parsed, since both checks need the complete
    // file. A failed parse returns no day and no warnings.
    TDayRead Parse(const QString& text) {
        TDayRead read = ParseLines(text);
        if (!read.Day)
            return read;
        if (!rulesLine_ && !pointsLine_)
            read.Warnings
                << QStringLiteral("%1: geen regels of punten genoemd: regels = internationaal genomen").arg(fileName_);
        for (const TDayClass& dayClass : read.Day->Classes)
            if (!dayClass.Practice && dayClass.Motos.empty())
                read.Warnings << QStringLiteral("%1:%2: klasse %3 heeft geen training en geen manche en telt niet mee")
                                     .arg(fileName_)
                                     .arg(dayClass.Line)
                                     .arg(dayClass.Name);
        return read;
    }

private:
    TDayRead ParseLines(const QString& text) {
        // Lines are numbered from 1 for messages. A trailing \r is cut, so files with CRLF line
        // ends parse the same.
        const QStringList lines = text.split(u'\n');
        for (qsizetype i = 0; i < lines.size(); ++i) {
            line_ = static_cast<int>(i) + 1;
            QString line = lines[i];
            if (line.endsWith(u'\r'))
                line.chop(1);
            line = line.trimmed();
            if (line.isEmpty() || line.startsWith(u'#'))
                continue;
            // The first failing line ends the parse, and the result carries only that error.
            if (!(line.startsWith(u'[') ? TakeSection(line) : TakeSetting(line)))
                return {std::nullopt, error_, {}};
        }
        return {day_, {}, {}};
    }

    // Returns false so each check can end with "return Fail(...)".
    bool Fail(const QString& message) {
        // One arg call: a "%1" in the folder's name or in the message is text, not a place for the next value.
        error_ = QStringLiteral("%1:%2: %3").arg(fileName_, QString::number(line_), message);
        return false;
    }

    bool TakeSection(const QString& line) {
        // A section needs a closing bracket and a non-blank name: "[]" and "[  ]" fail, and "[ MX2
        // ]" gives class MX2.
        if (!line.endsWith(u']') || line.size() < 3 || line.mid(1, line.size() - 2).trimmed().isEmpty())
            return Fail(QStringLiteral("een klasse staat als [NAAM] op een regel"));
        const QString name = line.mid(1, line.size() - 2).trimmed();
        // A name already used, in any case, fails with the line of the first one.
        if (const TDayClass* earlier = day_.FindClass(name))
            return Fail(QStringLiteral("klasse %1 staat er al (regel %2)").arg(name).arg(earlier->Line));
        // A new class starts with no practice and no motos; the race keys below it fill the last
        // class in the list.
        day_.Classes.push_back({name, std::nullopt, {}, line_});
        return true;
    }

    bool TakeSetting(const QString& line) {
        const qsizetype eq = line.indexOf(u'=');
        if (eq < 0)
            return Fail(QStringLiteral("regel zonder '=': %1").arg(line));
        // The key is everything before the first '=', with inner whitespace collapsed and
        // lowercased, so "Rode  Vlag Manche 2" matches. The value keeps any later '='.
        const QString key = line.left(eq).simplified().toLower();
        const QString value = line.mid(eq + 1).trimmed();
        // The moto number is limited to three digits, so toInt cannot overflow.
        static const QRegularExpression motoKey(QStringLiteral("^manche (\\d{1,3})$"));
        static const QRegularExpression redFlagKey(QStringLiteral("^rode vlag manche (\\d{1,3})$"));
        if (const QRegularExpressionMatch redFlag = redFlagKey.match(key); redFlag.hasMatch())
            return TakeRedFlag(key, value, redFlag.captured(1).toInt());
        if (key == u"training" || motoKey.match(key).hasMatch())
            return TakeRace(key, value, motoKey.match(key));
        // After the first [class] line only race keys are accepted, so every day setting must
        // stand above the classes.
        if (!day_.Classes.empty()) {
            // A typo in a race's key ("manche1", "traning") is an unknown key, not a setting in the wrong place.
            if (!IsDaySettingKey(key))
                return Fail(QStringLiteral("onbekende sleutel '%1' (in een klasse: training, manche N, rode vlag "
                                           "manche N)")
                                .arg(key));
            return Fail(QStringLiteral("'%1' hoort boven de eerste klasse").arg(key));
        }
        // "evenement" and "plaats" take any text and fall through to the return below. A setting
        // given twice keeps its last value.
        if (key == u"evenement")
            day_.Event = value;
        else if (key == u"plaats")
            day_.Place = value;
        else if (key == u"datum")
            return TakeDate(value);
        else if (key == u"regels")
            return TakePreset(value);
        else if (key == u"punten")
            return TakePoints(value);
        else if (key == u"minimum")
            return TakeMinimum(value);
        else if (key == u"scoren")
            return TakeScoring(value);
        else if (key == u"beslissing")
            return TakeTieBreaks(value);
        else if (key == u"startvolgorde manche 2")
            return TakeMoto2Order(value);
        else
            return Fail(QStringLiteral("onbekende sleutel '%1'").arg(key));
        return true;
    }

    bool TakeDate(const QString& value) {
        day_.Date = {};
        // An empty value is accepted and leaves the date invalid, the same as DayFileBytes writes
        // for a day without a date.
        if (value.isEmpty())
            return true;
        day_.Date = QDate::fromString(value, kDateFormat);
        if (!day_.Date.isValid())
            return Fail(QStringLiteral("datum '%1' is geen JJJJ-MM-DD").arg(value));
        return true;
    }

    static bool IsDaySettingKey(const QString& key) {
        // Must list the same keys as the chain in TakeSetting. A key missing here would be
        // reported as unknown inside a class rather than as misplaced.
        static const QStringList keys = {"evenement", "plaats",     "datum",
                                         "regels",    "punten",     "minimum",
                                         "scoren",    "beslissing", "startvolgorde manche 2"};
        return keys.contains(key);
    }

    // A named rule set and a points list of one's own exclude each other: one would silently overrule the other.
    bool RulesAndPointsBoth() {
        // The message points to whichever of the two came first; the clashing one is on line_.
        const int other = rulesLine_ ? rulesLine_ : pointsLine_;
        return Fail(
            QStringLiteral("regels en punten samen (regel %1): kies regels of een eigen puntenlijst").arg(other));
    }

    bool TakePreset(const QString& value) {
        if (pointsLine_)
            return RulesAndPointsBoth();
        rulesLine_ = line_;
        const std::optional<TDayRules> rules = DayRulesPreset(value);
        if (!rules)
            return Fail(QStringLiteral("onbekende regels '%1' (kies uit %2)")
                            .arg(value, DayRulesPresetNames().join(QStringLiteral(", "))));
        day_.Rules = *rules;
        return true;
    }

    bool TakePoints(const QString& value) {
        if (rulesLine_)
            return RulesAndPointsBoth();
        pointsLine_ = line_;
        QString error;
        // The current scoring flag is passed in, so a "scoren" line above "punten" survives the
        // new table.
        const std::optional<TPointsTable> table = PointsTableFromText(value, day_.Rules.Table.FinishersScore, &error);
        if (!table)
            return Fail(error);
        day_.Rules.Table = *table;
        return true;
    }

    bool TakeMinimum(const QString& value) {
        bool ok = false;
        const int points = value.toInt(&ok);
        if (!ok || points < 0 || points > 10000)
            return Fail(QStringLiteral("minimum: '%1' is geen aantal punten").arg(value));
        day_.Rules.Table.AtLeast = points;
        return true;
    }

    bool TakeScoring(const QString& value) {
        if (value.compare(u"geklasseerd", Qt::CaseInsensitive) == 0)
            day_.Rules.Table.FinishersScore = false;
        else if (value.compare(u"gefinisht", Qt::CaseInsensitive) == 0)
            day_.Rules.Table.FinishersScore = true;
        else
            return Fail(QStringLiteral("scoren: geklasseerd of gefinisht, niet '%1'").arg(value));
        return true;
    }

    bool TakeMoto2Order(const QString& value) {
        // "manche 1" is compared with inner whitespace collapsed and "training" as it stands, both
        // ignoring case.
        if (value.simplified().compare(u"manche 1", Qt::CaseInsensitive) == 0)
            day_.Moto2FromMoto1 = true;
        else if (value.compare(u"training", Qt::CaseInsensitive) == 0)
            day_.Moto2FromMoto1 = false;
        else
            return Fail(QStringLiteral("startvolgorde manche 2: training of manche 1, niet '%1'").arg(value));
        return true;
    }

    bool TakeTieBreaks(const QString& value) {
        TTieBreakOrder order;
        // Words are split on commas with empty parts skipped, so an empty value gives an empty
        // order. Each tie-break may appear once.
        for (const QString& word : value.split(u',', Qt::SkipEmptyParts)) {
            const std::optional<TTieBreak> tieBreak = TieBreakFromWord(word);
            if (!tieBreak)
                return Fail(QStringLiteral("onbekende beslissing '%1'").arg(word.trimmed()));
            if (std::find(order.begin(), order.end(), *tieBreak) != order.end())
                return Fail(QStringLiteral("beslissing '%1' staat er twee keer").arg(word.trimmed()));
            order.push_back(*tieBreak);
        }
        day_.Rules.TieBreaks = order;
        return true;
    }

    bool TakeRace(const QString& key, const QString& file, const QRegularExpressionMatch& moto) {
        if (day_.Classes.empty())
            return Fail(QStringLiteral("'%1' staat niet onder een klasse").arg(key));
        if (file.isEmpty())
            return Fail(QStringLiteral("'%1' zonder wedstrijdbestand").arg(key));
        // Duplicates are found on the cleaned path across all classes, so "a/../m1.x" and "m1.x"
        // clash. The class still keeps the file as written.
        const QString path = QDir::cleanPath(file);
        if (const auto it = races_.constFind(path); it != races_.cend())
            return Fail(QStringLiteral("%1 staat al in klasse %2 (regel %3)")
                            .arg(file, it->first, QString::number(it->second)));
        TDayClass& dayClass = day_.Classes.back();
        if (!moto.hasMatch()) {
            if (dayClass.Practice)
                return Fail(QStringLiteral("klasse %1 heeft al een training (regel %2)")
                                .arg(dayClass.Name)
                                .arg(dayClass.Practice->Line));
            dayClass.Practice = TDayRace{file, line_};
        } else {
            const int number = moto.captured(1).toInt();
            // Motos must be numbered 1, 2, 3 in order: after manche 1 and 2, a "manche 4" fails
            // because manche 3 is expected.
            const int expected = static_cast<int>(dayClass.Motos.size()) + 1;
            if (number != expected)
                return Fail(QStringLiteral("manche %1 verwacht, manche %2 gevonden").arg(expected).arg(number));
            dayClass.Motos.push_back({file, line_});
        }
        // A race is recorded only once accepted, so that a later duplicate can name its class and
        // line.
        races_.insert(path, {dayClass.Name, line_});
        return true;
    }

    bool TakeRedFlag(const QString& key, const QString& value, int moto) {
        if (day_.Classes.empty())
            return Fail(QStringLiteral("'%1' staat niet onder een klasse").arg(key));
        TDayClass& dayClass = day_.Classes.back();
        // The moto must already be listed above, in the same class: "rode vlag manche 2" right
        // after "manche 1" fails.
        if (moto < 1 || moto > static_cast<int>(dayClass.Motos.size()))
            return Fail(QStringLiteral("%1: klasse %2 noemt geen manche %3 boven deze regel")
                            .arg(key, dayClass.Name, QString::number(moto)));
        TDayRace& race = dayClass.Motos[static_cast<size_t>(moto - 1)];
        // A RedFlagLap of 0 means no red flag, so a second red flag for the same moto is refused.
        if (race.RedFlagLap > 0)
            return Fail(QStringLiteral("manche %1 van klasse %2 heeft al een rode vlag (regel %3)")
                            .arg(QString::number(moto), dayClass.Name, QString::number(race.RedFlagLine)));
        bool ok = false;
        const int lap = value.toInt(&ok);
        if (!ok || lap < 1)
            return Fail(QStringLiteral("%1: '%2' is geen ronde (een geheel getal vanaf 1)").arg(key, value));
        race.RedFlagLap = lap;
        race.RedFlagLine = line_;
        return true;
    }

    QString fileName_;
    int line_ = 0;
    QString error_;
    int rulesLine_ = 0;  // where "regels" stands; 0 without
    int pointsLine_ = 0; // where "punten" stands; 0 without
    TDay day_;
    QHash<QString, std::pair<QString, int>> races_; // race file: its class and line
};
} // namespace

std::optional<TPointsTable> PointsTableFromText(const QString& value, bool finishersScore, QString* error) {
    if (value.trimmed().compare(u"laagste-som", Qt::CaseInsensitive) == 0) {
        TPointsTable table = PositionSumPoints();
        table.FinishersScore = finishersScore;
        return table;
    }
    TPointsTable table;
    table.FinishersScore = finishersScore;
    // The numbers are separated by spaces only. Each must be 0 to 10000, and the list must hold 1
    // to 1000 of them. With a null `error`, only nullopt reports a failure.
    for (const QString& word : value.split(u' ', Qt::SkipEmptyParts)) {
        bool ok = false;
        const int points = word.toInt(&ok);
        if (!ok || points < 0 || points > 10000) {
            if (error)
                *error = QStringLiteral("punten: '%1' is geen aantal punten").arg(word);
            return std::nullopt;
        }
        table.Points.push_back(points);
    }
    if (table.Points.empty() || table.Points.size() > 1000) {
        if (error)
            *error = QStringLiteral("punten: een lijst van 1 tot 1000 getallen of laagste-som");
        return std::nullopt;
    }
    return table;
}

TDayRead ParseDayFile(const QByteArray& bytes, const QString& fileName) {
    // Any invalid UTF-8 sequence sets hasError, and the whole file is refused instead of being
    // read with replacement characters.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(bytes);
    if (decoder.hasError())
        return {std::nullopt, QStringLiteral("%1: geen UTF-8-tekst").arg(fileName)};
    // A leading byte order mark is removed so it does not end up in the first line's key.
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    return TDayParser(fileName).Parse(text);
}

TDayRead ReadDayFile(const QString& path) {
    // A day file is a few dozen lines; anything far larger is not one. Only a regular file is read, so a FIFO under
    // the day's name cannot hang the tool.
    if (!QFileInfo::exists(path))
        return {std::nullopt, QStringLiteral("%1: dagbestand bestaat niet").arg(path)};
    const TFileRead read = ReadRegularFile(path, 1024 * 1024, true);
    if (read.Fault == TReadFault::TooLarge)
        return {std::nullopt, QStringLiteral("%1: te groot voor een wedstrijddag").arg(path)};
    if (!read.Ok())
        return {std::nullopt, QStringLiteral("%1: niet te lezen: %2").arg(path, read.Reason)};
    return ParseDayFile(read.Bytes, path);
}

namespace {
QString RulesText(const TDayRules& rules) {
    // A rule set equal to a named preset is written as "regels = name" alone. Reading it back
    // gives the preset again, and the output never holds both regels and punten, which the parser
    // refuses.
    for (const QString& name : DayRulesPresetNames())
        if (DayRulesPreset(name) == rules)
            return QStringLiteral("regels = %1\n").arg(name);
    QString text;
    const TPointsTable& table = rules.Table;
    // A position-sum table gets no minimum line; a list table gets its points and its minimum.
    if (table.Kind == TPointsTable::TKind::PositionSum) {
        text += QStringLiteral("punten = laagste-som\n");
    } else {
        QStringList points;
        for (int value : table.Points)
            points << QString::number(value);
        text += QStringLiteral("punten = %1\n").arg(points.join(u' '));
        text += QStringLiteral("minimum = %1\n").arg(table.AtLeast);
    }
    text += QStringLiteral("scoren = %1\n").arg(table.FinishersScore ? u"gefinisht" : u"geklasseerd");
    QStringList words;
    for (TTieBreak tieBreak : rules.TieBreaks)
        words << TieBreakWord(tieBreak);
    // With no tie-breaks this writes "beslissing = " with an empty value, which TakeTieBreaks
    // reads back as an empty order.
    text += QStringLiteral("beslissing = %1\n").arg(words.join(QStringLiteral(", ")));
    return text;
}

// Values are one line each; a line break in a name would start a setting of its own.
QString OneLine(const QString& value) {
    // Trims and collapses every run of whitespace, line breaks included, into one space: "A\nB"
    // becomes "A B".
    return value.simplified();
}
} // namespace

QByteArray DayFileBytes(const TDay& day) {
    // The first line starts with '#', so the parser skips it as a comment.
    QString text = QStringLiteral("# Kalvitor wedstrijddag\n");
    text += QStringLiteral("evenement = %1\n").arg(OneLine(day.Event));
    // An invalid date is written empty, which TakeDate accepts as no date.
    text += QStringLiteral("datum = %1\n").arg(day.Date.isValid() ? day.Date.toString(kDateFormat) : QString());
    text += QStringLiteral("plaats = %1\n").arg(OneLine(day.Place));
    text += RulesText(day.Rules);
    if (day.Moto2FromMoto1)
        text += QStringLiteral("startvolgorde manche 2 = manche 1\n");
    // Classes follow all day settings, as the parser requires. Motos are numbered from 1 in list
    // order, and each red flag is written right after its moto, the order that TakeRace and
    // TakeRedFlag check.
    for (const TDayClass& dayClass : day.Classes) {
        text += QStringLiteral("\n[%1]\n").arg(OneLine(dayClass.Name));
        if (dayClass.Practice)
            text += QStringLiteral("training = %1\n").arg(dayClass.Practice->File);
        for (size_t m = 0; m < dayClass.Motos.size(); ++m) {
            text += QStringLiteral("manche %1 = %2\n").arg(m + 1).arg(dayClass.Motos[m].File);
            if (dayClass.Motos[m].RedFlagLap > 0)
                text += QStringLiteral("rode vlag manche %1 = %2\n").arg(m + 1).arg(dayClass.Motos[m].RedFlagLap);
        }
    }
    return text.toUtf8();
}

TFileWrite WriteDayFile(const QString& path, const TDay& day) {
    return WriteFileDurably(path, DayFileBytes(day));
}

QString DayRacePath(const QString& dayPath, const QString& file) {
    // A relative name is resolved from the day file's folder and cleaned: day /d/dag.txt with
    // "races/../m1.x" gives /d/m1.x. An absolute name stays as it is.
    return QDir::cleanPath(QFileInfo(dayPath).absoluteDir().filePath(file));
}

QString DayRaceName(const QString& dayPath, const QString& racePath) {
    // The inverse of DayRacePath: race /d/r/m1.x for day /d/dag.txt gives "r/m1.x".
    return QFileInfo(dayPath).absoluteDir().relativeFilePath(QFileInfo(racePath).absoluteFilePath());
}

QString MissingDayRace(const TDay& day, const QString& dayPath) {
    for (const TDayClass& dayClass : day.Classes) {
        // In each class the practice is checked before the motos. The first race whose path is not
        // an existing file gives a message with its line; an empty string means every race exists.
        std::vector<TDayRace> races = dayClass.Motos;
        if (dayClass.Practice)
            races.insert(races.begin(), *dayClass.Practice);
        for (const TDayRace& race : races)
            if (!QFileInfo(DayRacePath(dayPath, race.File)).isFile())
                return QStringLiteral("%1:%2: wedstrijdbestand %3 bestaat niet")
                    .arg(dayPath, QString::number(race.Line), race.File);
    }
    return {};
}
