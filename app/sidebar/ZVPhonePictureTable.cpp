/*
 * Turns a product type and colour code into a picture resource name by nested switches, without
 * state; an unlisted type, or an unlisted colour of type 7, gives an empty string.
 */
#include "sidebar/ZVPhonePictureTable.h"

QString ZVPhonePictureTable::imageNameForProductTypeColor(qint64 productType, qint64 color)
{
    switch (productType) {
    case 1:
    case 3:
        return QStringLiteral("phone_%1_%2")
            .arg(productType)
            .arg(color == 1 ? QStringLiteral("1") : QStringLiteral("other"));
    case 2:
        return color == 1 ? QStringLiteral("phone_2_1") : QStringLiteral("phone_2_default");
    case 4:
        return QStringLiteral("phone_4");
    case 5:
    case 6:
        // Type 6 borrows the names of type 5: type 6 in colour 4 gives phone_5_4.
        return color == 4 ? QStringLiteral("phone_5_4") : QStringLiteral("phone_5_other");
    case 7:
        switch (color) {
        case 1:
        case 4:
        case 5:
        case 6:
        case 7:
            return QStringLiteral("phone_7_%1").arg(color);
        default:
            return {};
        }
    default:
        return {};
    }
}
