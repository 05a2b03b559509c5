#pragma once

#include "model/DateTime.h"

#include <QString>

#include <optional>
#include <vector>

// One timed passing's record, as the ".tim" file keeps it.
struct TDataRec {
    TDateTime PassTime = 0;
    qint32 Reserved = 0; // never set here; kept as read from a file
    qint32 LineIndex = 0;
    qint32 LapNo = 0; // 0 for a flag record
};

// An entry of the time list: the start number as typed (or "vlag") and, normally, its record. Entries
// read from a ".tmn" file without a matching ".tim" record have none.
struct TTimeEntry {
    QString Text;
    std::optional<TDataRec> Record;
};

using TTimeList = std::vector<TTimeEntry>;
