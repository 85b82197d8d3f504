#pragma once
// How long ago a history row was copied, as the list shows it ("just now", "5 min ago", "3 d ago"), in English or
// Turkish. A time in the future (a clock set back) reads as "just now".
#include <string>

#include "CVNKit/Foundation/Date.hpp"
#include "CVNKit/Models/AppLanguage.hpp"

namespace cvn {

std::string relativeTime(Date then, Date now, AppLanguage language);

}  // namespace cvn
