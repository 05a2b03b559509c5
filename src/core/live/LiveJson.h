#pragma once

#include <QByteArray>

struct TLiveRace;

// The live race as the JSON the pages and anyone's own screen read (the README describes it): one line, UTF-8,
// numbered `serial`.
QByteArray LiveRaceJson(const TLiveRace& live, quint64 serial);
