// The forms of number the number helpers of the text layer read and write:
// which digits count and whether a decimal point may appear. The text layer
// knows nothing of scripts or operands; the language turns an operand's
// attribute flags into this (language/numberFlags.h).
#pragma once

namespace Parlune {

struct NumberForm {
    bool whole = false;  // only whole numbers: no decimal point
    bool pure = false;   // no decimal point, and a number may follow a letter or a point
    bool hex = false;    // hexadecimal digits (wins over oct and bin)
    bool oct = false;    // octal digits (wins over bin)
    bool bin = false;    // binary digits
};

}  // namespace Parlune
