#pragma once

#include <QMetaType>

// The kinds of scene change the 3D view announces before it makes them; the
// view container records each as an undo command of the matching kind.
enum ChangeObject {
    changeMove = 0,
    changeRotate = 1,
    changeScale = 2,
    changeResetMove = 4,
    changeResetRotate = 5,
    changeResetScale = 6,
    changeLayFlat = 7,
    changeScaleToMax = 8,
    changeDelete = 9,
    changeClearPlatform = 10,
    changeLoadFile = 11,
    changeMultiply = 12,
    changeDualMerge = 13
};

Q_DECLARE_METATYPE(ChangeObject)
