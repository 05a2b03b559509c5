#pragma once

#include <QString>

// The version of this build, as the project declares it.
QString ProgramVersion();
// What `--version` prints: the program and its version, then the copyright and the licence in brief.
QString VersionText(const QString& program);
