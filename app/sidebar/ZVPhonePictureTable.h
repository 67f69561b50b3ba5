#pragma once
// The maker's own phone pictures: one picture resource per model and colour.
// Product types 1 and 3 have a picture for colour code 1 and one for every
// other code; type 2 one for colour 1 and a default one; type 4 one picture;
// types 5 and 6 (one model) one for colour 4 and one for every other code;
// type 7 one each for colours 1, 4, 5, 6 and 7. Anything else has none, and
// the sidebar then looks the phone up in the remote picture list.

#include <QString>

class ZVPhonePictureTable
{
public:
    // The picture's resource name, empty when the table has none.
    static QString imageNameForProductTypeColor(qint64 productType, qint64 color);
};
