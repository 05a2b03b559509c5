#include "model/TextMeasure.h"

#include <algorithm>
#include <limits>

namespace {
// Runs up to this length are measured whole, as they always were.
constexpr qsizetype kMeasuredWhole = 64;
} // namespace

int EightsWidth(qsizetype count, const TTextMeasure& measure) {
    if (count <= kMeasuredWhole)
        return count > 0 ? measure.TextWidth(QString(count, u'8')) : 0;
    const qint64 piece = measure.TextWidth(QString(kMeasuredWhole, u'8'));
    const qint64 rest = count % kMeasuredWhole > 0 ? measure.TextWidth(QString(count % kMeasuredWhole, u'8')) : 0;
    const qint64 width = piece * (count / kMeasuredWhole) + rest;
    return static_cast<int>(std::min<qint64>(width, std::numeric_limits<int>::max() / 4));
}
