#include "model/ProgramInfo.h"

QString ProgramVersion() {
    return QStringLiteral(KALVITOR_VERSION);
}

QString VersionText(const QString& program) {
    return program + u' ' + ProgramVersion() +
           QStringLiteral("\nCopyright (C) 2026 Kalvitor-team\n"
                          "Licentie GPLv3+: GNU GPL versie 3 of later <https://gnu.org/licenses/gpl.html>.\n"
                          "Dit is vrije software: u mag haar aanpassen en verder verspreiden.\n"
                          "Er is GEEN GARANTIE, voor zover de wet dat toestaat.\n");
}
