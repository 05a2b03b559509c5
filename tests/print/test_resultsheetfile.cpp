// The format a published sheet is written in: chosen by name or by the file's extension, and the bytes of each.

#include "ResultSheetFile.h"

#include "ResultSheetPdf.h"
#include "publish/ResultSheet.h"
#include "publish/ResultSheetCsv.h"
#include "publish/ResultSheetHtml.h"

#include <gtest/gtest.h>

#include <QGuiApplication>

namespace {

const QLocale kDutch(QLocale::Dutch, QLocale::Netherlands);

// Names match in any letter case but are not paths. A path goes by its last extension only, so
// "heat1.uitslag.csv" is CSV and "/map.csv/heat1" is nothing. .htm counts as HTML, and unknown or
// empty text gives no format.
TEST(SheetFormat, FromNameAndFromPath) {
    struct {
        const char* text;
        std::optional<TSheetFormat> byName;
        std::optional<TSheetFormat> byPath;
    } const cases[] = {
        {"html", TSheetFormat::Html, std::nullopt},
        {"CSV", TSheetFormat::Csv, std::nullopt},
        {"Pdf", TSheetFormat::Pdf, std::nullopt},
        {"/uitslagen/heat 1.html", std::nullopt, TSheetFormat::Html},
        {"heat1.HTM", std::nullopt, TSheetFormat::Html},
        {"heat1.uitslag.csv", std::nullopt, TSheetFormat::Csv},
        {"heat1.PDF", std::nullopt, TSheetFormat::Pdf},
        {"heat1.txt", std::nullopt, std::nullopt},
        {"/map.csv/heat1", std::nullopt, std::nullopt},
        {"", std::nullopt, std::nullopt},
        {"xlsx", std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(SheetFormatFromName(QString::fromUtf8(c.text)), c.byName);
        EXPECT_EQ(SheetFormatFromPath(QString::fromUtf8(c.text)), c.byPath);
    }
    // Each format's extension, appended to a bare name, must read back as that same format.
    for (TSheetFormat format : {TSheetFormat::Html, TSheetFormat::Csv, TSheetFormat::Pdf})
        EXPECT_EQ(SheetFormatFromPath(QStringLiteral("uitslag") + SheetFormatExtension(format)), format);
}

TEST(SheetFormat, EachFormatIsItsOwnWriter) {
    TResultSheet sheet;
    sheet.Title = QStringLiteral("Uitslag heat 1");
    TSheetRow row;
    row.Position = 1;
    row.StartNumber = QStringLiteral("7");
    row.Name = QStringLiteral("Andr\u00e9 Dupr\u00e9");
    row.Laps = 3;
    sheet.Overall.Ranked.push_back(row);
    // The HTML writer takes the Dutch locale, while the CSV writer is called without one.
    EXPECT_EQ(ResultSheetBytes(sheet, TSheetFormat::Html, kDutch), ResultSheetHtml(sheet, kDutch));
    EXPECT_EQ(ResultSheetBytes(sheet, TSheetFormat::Csv, kDutch), ResultSheetCsv(sheet));
    // The PDF carries its creation time, so only its kind is compared.
    EXPECT_TRUE(ResultSheetBytes(sheet, TSheetFormat::Pdf, kDutch).startsWith("%PDF-"));
}

} // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
