// The settings reader: any bytes laid over a record, then the record's own 220-byte image read back.
#include "FuzzSupport.h"

#include "files/Settings.h"

#include <algorithm>
#include <array>

namespace {
// The file layout, written out here once more so the image is checked against the format rather than
// against the code that produced it.
struct TIntField {
    int offset;
    int size;
};
constexpr std::array<TIntField, 17> kIntFields = {{
    {0, 4},   // PrintSettingsMarker
    {36, 4},  // ScreenFontSize
    {40, 4},  // ScreenFontColor
    {44, 1},  // ScreenFontStyle
    {48, 4},  // ResultFlags
    {52, 4},  // MinLapPercent
    {56, 4},  // ExtraLaps
    {92, 4},  // PrintFontSize
    {96, 4},  // PrintFontColor
    {100, 1}, // PrintFontStyle
    {104, 4}, // PrintOrientation
    {108, 4}, // ResultColor
    {112, 4}, // ShadePercent
    {116, 4}, // MarginLeft
    {120, 4}, // MarginRight
    {124, 4}, // MarginTop
    {128, 4}, // MarginBottom
}};
constexpr TIntField kPrintFlagsField = {216, 4}; // the last field, up to the end of the record
struct TStringField {
    int offset;
    int capacity;
};
constexpr std::array<TStringField, 3> kStringFields = {{{4, 31}, {60, 31}, {132, 80}}}; // font names, own text

unsigned char At(const QByteArray& bytes, int k) {
    return static_cast<unsigned char>(bytes[k]);
}

// Byte k of the image after `input` was laid over a record whose image was `before`.
int ExpectedByte(const QByteArray& input, const QByteArray& before, int k) {
    auto merged = [&](int i) { return i < input.size() ? At(input, i) : At(before, i); };
    for (const TIntField& f : kIntFields)
        if (k >= f.offset && k < f.offset + f.size)
            return merged(k);
    if (k >= kPrintFlagsField.offset)
        return merged(k);
    for (const TStringField& f : kStringFields) {
        if (k < f.offset || k > f.offset + f.capacity)
            continue;
        const int length = std::min<int>(merged(f.offset), f.capacity);
        if (k == f.offset)
            return length;
        return k - f.offset <= length ? merged(k) : 0;
    }
    return 0; // padding
}

TSettingsRec Busy() {
    TSettingsRec rec = StartupSettings(TFontSpec{QStringLiteral("Courier New"), 12, 0x123456, fsBold | fsItalic});
    rec.PrintSettingsMarker = 2;
    rec.PrintFontName = QStringLiteral("Arial");
    rec.PrintFontSize = 10;
    rec.PrintFontColor = 0x80000008u;
    rec.PrintOrientation = 2;
    rec.ResultColor = 0xFF;
    rec.ShadePercent = 10;
    rec.MarginLeft = rec.MarginRight = rec.MarginTop = rec.MarginBottom = 15;
    rec.OwnText = QStringLiteral("Eerste manche, uitslag onder voorbehoud van de jury");
    rec.PrintFlags = pfColorResults | pfPageNumbers | pfDate;
    return rec;
}

void CheckOverlay(const TSettingsRec& base, const QByteArray& input) {
    TSettingsRec rec = base;
    OverlaySettingsBytes(rec, input);
    const QByteArray before = SettingsToBytes(base);
    const QByteArray image = SettingsToBytes(rec);
    FUZZ_REQUIRE(before.size() == kSettingsRecSize && image.size() == kSettingsRecSize);
    const QByteArray used = input.left(kSettingsRecSize);
    for (int k = 0; k < kSettingsRecSize; ++k)
        FUZZ_REQUIRE(At(image, k) == ExpectedByte(used, before, k));

    // What was written reads back to the same record, whatever record it is read over.
    for (TSettingsRec other : {TSettingsRec{}, Busy()}) {
        OverlaySettingsBytes(other, image);
        FUZZ_REQUIRE(other == rec);
        FUZZ_REQUIRE(SettingsToBytes(other) == image);
    }

    const TFontSpec screen = ScreenFontFromSettings(rec);
    FUZZ_REQUIRE(screen.Size >= kMinScreenFontPoints && screen.Size <= kMaxScreenFontPoints);
    FUZZ_REQUIRE(screen.Size == std::clamp<qint32>(rec.ScreenFontSize, kMinScreenFontPoints, kMaxScreenFontPoints));
    FUZZ_REQUIRE((screen.Style & ~(fsBold | fsItalic | fsUnderline | fsStrikeOut)) == 0);
    FUZZ_REQUIRE(screen.Name == rec.ScreenFontName && screen.Color == rec.ScreenFontColor);

    // A chosen font name longer than the file holds is cut before it is stored.
    TSettingsRec stored = rec;
    StoreScreenFont(stored, TFontSpec{rec.OwnText, rec.PrintFontSize, rec.PrintFontColor, rec.PrintFontStyle});
    FUZZ_REQUIRE(stored.ScreenFontName == rec.OwnText.left(kFontNameCapacity));
    TSettingsRec reread;
    OverlaySettingsBytes(reread, SettingsToBytes(stored));
    FUZZ_REQUIRE(reread == stored);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray input = FuzzBytes(data, size);
    CheckOverlay(StartupSettings(TFontSpec{QStringLiteral("DejaVu Sans"), 10, 0, 0}), input);
    CheckOverlay(Busy(), input);
    return 0;
}
