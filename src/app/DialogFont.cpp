/*
 * Builds a dialog font whose family list starts with the asked family, followed by the fallback
 * faces in their order.
 */
#include "DialogFont.h"

#include <QStringList>

QFont DesignDialogFont(int pixelSize, bool bold, const QString& family) {
    QFont font;
    QStringList families{QStringLiteral("MS Sans Serif"), QStringLiteral("Microsoft Sans Serif"),
                         QStringLiteral("Arial"),         QStringLiteral("Liberation Sans"),
                         QStringLiteral("Nimbus Sans"),   QStringLiteral("Helvetica")};
    // Removing the family first keeps it from appearing twice; for example, "Arial" moves to the
    // front.
    families.removeAll(family);
    families.prepend(family);
    font.setFamilies(families);
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    return font;
}
