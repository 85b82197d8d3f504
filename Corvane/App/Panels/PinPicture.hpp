#pragma once
// A pin's picture, decoded by the program (which draws it) from the PNG the capture wrote.
#include "CVNKit/Foundation/Geometry.hpp"

namespace cvn {

class PinPicture {
public:
    virtual ~PinPicture() = default;
    // In points.
    virtual Size size() const = 0;
};

}  // namespace cvn
