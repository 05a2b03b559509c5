#pragma once

#include <QFont>
#include <QString>

// `family` ("MS Sans Serif" unless told otherwise) at `pixelSize`, as the windows were designed in. Where that
// face is missing, faces with the metrics of the design come next ("Liberation Sans" stands in for "Arial"), so
// the windows look as designed; where none of them is there either, the windows grow to fit the face they get.
QFont DesignDialogFont(int pixelSize = 11, bool bold = false, const QString& family = QStringLiteral("MS Sans Serif"));
