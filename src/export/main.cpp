// kalvitor-export: the lap chart of a race file as text, without a window.
#include "ChartText.h"
#include "LapChart.h"
#include "PassingList.h"
#include "StringGrid.h"
#include "TextMeasure.h"
#include "Win1252.h"

#include <QFile>

#include <cstdio>
#include <string>

namespace {
const char* const kUsage =
    "Gebruik: kalvitor-export [OPTIES] DOORKOMSTENLIJST\n"
    "\n"
    "Leest een doorkomstenlijst (een startnummer per regel, Windows-1252), bouwt de rondekaart zoals\n"
    "Kalvitor dat doet met realtime uit, en schrijft de hele kaart naar standaarduitvoer: een regel per\n"
    "rij, cellen gescheiden door een tab, elke regel afgesloten met CR LF.\n"
    "\n"
    "Opties:\n"
    "  -h, --help   deze tekst\n"
    "\n"
    "Afsluitstatus: 0 gelukt, 1 bestand niet te lezen, 2 verkeerd gebruik.\n";

int UsageError(const std::string& message) {
    std::fprintf(stderr, "kalvitor-export: %s\n", message.c_str());
    std::fprintf(stderr, "Probeer 'kalvitor-export --help'.\n");
    return 2;
}
} // namespace

int main(int argc, char** argv) {
    std::string path;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "-h" || arg == "--help") {
            std::fputs(kUsage, stdout);
            return 0;
        }
        if (arg.size() > 1 && arg[0] == '-')
            return UsageError("onbekende optie: " + arg);
        if (!path.empty())
            return UsageError("meer dan een bestand opgegeven");
        path = arg;
    }
    if (path.empty())
        return UsageError("geen doorkomstenlijst opgegeven");

    QFile file(QString::fromLocal8Bit(path.c_str()));
    if (!file.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "kalvitor-export: kan %s niet lezen: %s\n", path.c_str(),
                     file.errorString().toLocal8Bit().constData());
        return 1;
    }
    const QStringList lines = SplitPassingText(DecodeWin1252(file.readAll()));
    TStringGrid grid;
    const TFixedTextMeasure measure;
    BuildLapChart(grid, TStringListLines(lines), measure);
    const QByteArray out = EncodeWin1252(ChartAsTabText(grid));
    std::fwrite(out.constData(), 1, static_cast<size_t>(out.size()), stdout);
    return 0;
}
