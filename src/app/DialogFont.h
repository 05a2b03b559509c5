#pragma once

#include <QFont>

// "MS Sans Serif" at `pixelSize`, as the dialogs were laid out in. Where that face is missing, fonts of about
// its width come next, so labels placed by pixel still fit before the fields beside them; a wide default face
// would run into them.
QFont DesignDialogFont(int pixelSize = 11);
