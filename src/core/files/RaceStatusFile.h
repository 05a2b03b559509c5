#pragma once

#include "model/RaceStatus.h"

#include <QByteArray>
#include <QString>

#include <optional>

// The officials' decisions of a race on disk: NAME.status.csv beside NAME.txt (and NAME.deelnemers.csv). UTF-8
// with BOM, `;`, CR LF, the header "Nr;Status;Plaatsen;Ronden;Seconden", one row per rider: "DSQ" or nothing, places
// and laps moved back, seconds added with a decimal comma; an empty field is 0.
QString RaceStatusFileName(const QString& racePath);

// The same bytes serve the file and the recovery journal.
QByteArray EncodeRaceStatus(const TRaceStatus& status);

struct TRaceStatusRead {
    std::optional<TRaceStatus> Status; // nothing: not a status file, see Error
    QString Error;                     // Dutch, names the line
};
TRaceStatusRead DecodeRaceStatus(const QByteArray& bytes);
// A file that is not there reads as no decisions at all.
TRaceStatusRead ReadRaceStatusFile(const QString& path);
