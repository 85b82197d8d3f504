#pragma once
// Names of worker threads. Linux keeps at most 15 bytes of a thread's name; the label a component shows keeps the
// full name.

#include <string>
#include <string_view>

namespace cvn {

// The label cut to 15 bytes, never inside a UTF-8 character.
std::string osThreadName(std::string_view label);

// Names the calling thread (shortened as above).
void nameCurrentThread(std::string_view label);

}  // namespace cvn
