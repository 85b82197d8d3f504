#pragma once
// The highlighted row of the quick palette's list: Down and Up move it one row and stop at the ends (never
// wrapping), a new query puts it back on the first row, and a list that grew shorter keeps it on its last row.
// Down on an empty list leaves it at 0.
#include <cstddef>

namespace cvn {

class PaletteSelection {
public:
    std::size_t index() const { return index_; }

    // Each answers whether the row changed.
    bool down(std::size_t count);
    bool up();
    bool reset();
    // Kept inside a list of `count` rows.
    bool clamp(std::size_t count);
    // Onto a row of a list of `count` rows; a row outside it changes nothing.
    bool select(std::size_t row, std::size_t count);

private:
    bool set(std::size_t index);
    std::size_t index_ = 0;
};

}  // namespace cvn
