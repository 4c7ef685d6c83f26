#pragma once

// 0, 1, 2 for 'x'/'X', 'y'/'Y', 'z'/'Z'; -1 for any other char: the axis
// names the popups and the scale handles are addressed with.
inline int axisIndex(char axis)
{
    switch (axis) {
    case 'x':
    case 'X':
        return 0;
    case 'y':
    case 'Y':
        return 1;
    case 'z':
    case 'Z':
        return 2;
    default:
        return -1;
    }
}
