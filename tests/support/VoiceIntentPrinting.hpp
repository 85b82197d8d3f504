#pragma once
// Readable voice intents in test failures.

#include <ostream>

#include "CVNKit/Services/Voice/VoiceCommandEngine.hpp"

namespace cvn::VoiceCommandRouter {

inline void PrintTo(const RoutedVoiceIntent& intent, std::ostream* os) {
    if (auto* action = intent.as<RoutedVoiceIntent::ExecuteAction>())
        *os << "executeAction(" << action->action.summaryTitle() << ", \"" << action->label << "\")";
    else if (auto* dictation = intent.as<RoutedVoiceIntent::TypeDictation>())
        *os << "typeDictation(\"" << dictation->text << "\")";
}

}  // namespace cvn::VoiceCommandRouter
