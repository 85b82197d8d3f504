#include "Corvane/App/Panels/PaletteSelection.hpp"

#include <algorithm>

namespace cvn {

bool PaletteSelection::set(std::size_t index) {
    if (index == index_) return false;
    index_ = index;
    return true;
}

bool PaletteSelection::down(std::size_t count) {
    if (count == 0) return false;
    return set(std::min(index_ + 1, count - 1));
}

bool PaletteSelection::up() {
    return set(index_ == 0 ? 0 : index_ - 1);
}

bool PaletteSelection::reset() {
    return set(0);
}

bool PaletteSelection::clamp(std::size_t count) {
    return set(count == 0 ? 0 : std::min(index_, count - 1));
}

bool PaletteSelection::select(std::size_t row, std::size_t count) {
    if (row >= count) return false;
    return set(row);
}

}  // namespace cvn
