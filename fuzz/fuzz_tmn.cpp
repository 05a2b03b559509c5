// The ".tmn" reader: one time-list entry per line, texts only.
#include "FuzzSupport.h"

#include "files/RaceFiles.h"

namespace {
bool SameTexts(const TTimeList& a, const TTimeList& b) {
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i].Text != b[i].Text || a[i].Record.has_value() != b[i].Record.has_value())
            return false;
    return true;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes = FuzzBytes(data, size);
    const TTimeList list = DecodeTimeNames(bytes);
    for (const TTimeEntry& entry : list) {
        FUZZ_REQUIRE(!entry.Record.has_value());
        FUZZ_REQUIRE(!entry.Text.contains(u'\r') && !entry.Text.contains(u'\n'));
    }

    // Written back, every byte but the line breaks returns, each entry ending in CR LF.
    QByteArray expected = CrLfBreaks(bytes);
    if (!bytes.isEmpty() && !bytes.endsWith('\r') && !bytes.endsWith('\n'))
        expected += "\r\n";
    const QByteArray written = EncodeTimeNames(list);
    FUZZ_REQUIRE(written == expected);
    FUZZ_REQUIRE(static_cast<size_t>(written.count("\r\n")) == list.size());
    FUZZ_REQUIRE(SameTexts(DecodeTimeNames(written), list));
    return 0;
}
