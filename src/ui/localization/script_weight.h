#pragma once

#include <QFont>

namespace korvell {

// The weight of a text that may be Chinese. Chinese glyphs are dense: at the
// bold or semi-bold weight of the Latin text beside them they look far
// heavier, so while the Chinese localisation is active any weight above medium
// is drawn with the regular weight of the CJK font.
class ScriptWeight {
public:
    ScriptWeight() = delete;

    static QFont::Weight forLatin(QFont::Weight latinWeight);
    static void apply(QFont& font, QFont::Weight latinWeight) { font.setWeight(forLatin(latinWeight)); }
};

} // namespace korvell
