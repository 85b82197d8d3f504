#include "CVNKit/Foundation/ThreadName.hpp"

#include <pthread.h>

namespace cvn {

std::string osThreadName(std::string_view label) {
    constexpr std::size_t limit = 15;
    if (label.size() <= limit) return std::string(label);
    // Every queue of ours shares the reverse-domain prefix: drop it so the names stay apart.
    constexpr std::string_view ownPrefix = "com.corvane.";
    if (label.starts_with(ownPrefix) && label.size() > ownPrefix.size()) label.remove_prefix(ownPrefix.size());
    if (label.size() <= limit) return std::string(label);
    std::size_t cut = limit;
    // Back off continuation bytes (10xxxxxx) so the cut lands on the start of a character.
    while (cut > 0 && (static_cast<unsigned char>(label[cut]) & 0xC0) == 0x80) --cut;
    return std::string(label.substr(0, cut));
}

void nameCurrentThread(std::string_view label) {
    // Fails only for names over the limit, which osThreadName rules out.
    pthread_setname_np(pthread_self(), osThreadName(label).c_str());
}

}  // namespace cvn
