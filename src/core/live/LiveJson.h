#pragma once

#include <QByteArray>

struct TLiveDay;
struct TLiveRace;

// The live race as the JSON the pages and anyone's own screen read (the README describes it): one line, UTF-8,
// numbered `serial`, with the open day's sheets when `day` is there.
QByteArray LiveRaceJson(const TLiveRace& live, quint64 serial, const TLiveDay* day = nullptr);
