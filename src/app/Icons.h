#pragma once

#include <QIcon>
#include <QString>

// The program's pictures, drawn from the SVG files in the resources.
QIcon KalvitorIcon(const QString& name);
