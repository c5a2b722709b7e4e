// The values of the settings that choose among numbered ways of working: how
// positions are reported for a text not in UTF-8, and which similarity
// measure the nearest search and the block comparison rate with. The settings
// stay plain int (they are read from and written to the settings file as
// numbers); these enums name their values.
#pragma once

namespace Parlune {

// The positionType setting: the positions of results over a text that came in
// another encoding than UTF-8 (for UTF-8 texts they are always byte offsets).
enum PositionType : int {
    POSITIONS_NONE = 1,   // none: both positions are reported as not set
    POSITIONS_BYTES = 2,  // byte offsets in the text's own encoding
    POSITIONS_CHARS = 3,  // character index, the first character 0
};

// The patternNearest and patternBlock settings: the similarity measure. The
// nearest search rates word by word or over a sliding window as each value
// says; the block comparison rates the whole text and knows only the Jaro
// family (any other value rates 0), where both Winkler values mean the same.
enum SimilarityMeasure : int {
    MEASURE_LEVENSHTEIN = 1,           // Levenshtein, word by word
    MEASURE_LEVENSHTEIN_PREFIX = 2,    // Levenshtein with a penalty for a different beginning, word by word
    MEASURE_LEVENSHTEIN_WINDOW = 3,    // Levenshtein over a sliding window
    MEASURE_JARO = 100,                // Jaro over a sliding window
    MEASURE_JARO_WINKLER = 101,        // Jaro-Winkler over a sliding window
    MEASURE_JARO_WINKLER_WORDS = 102,  // Jaro-Winkler, word by word
};

}  // namespace Parlune
